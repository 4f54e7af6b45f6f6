#pragma once

#include "Common/uQuorvelDataLayer.h"

#include "vcl/DateTime.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TMWClientQuery;

// Writes tag answers for many entities at once, in batches of 500, in one transaction.
class TTagClient
{
public:
    static constexpr int BatchSize = 500;

    TTagClient();
    ~TTagClient();

    // AEntityIDs: comma text of keys; ATagValues: comma text of TAG_SETUP_ID=action pairs,
    // action an answer value or "DELETE". True when done; database errors propagate.
    bool BulkUpdate(const QString& AEntityIDs, const QString& ATagValues);

    // The datasets prepared, one per batch, kept until the object ends.
    const QList<TMWClientQuery*>& Datasets() const { return m_datasets; }
    // The one resolve of the changed datasets; the data layer's unless replaced.
    std::function<bool(const TResolveArray&)> Resolve;
    // The moment answers are dated with.
    std::function<TDateTime()> Clock = [] { return ::Now(); };

private:
    QList<TMWClientQuery*> m_datasets;
};
