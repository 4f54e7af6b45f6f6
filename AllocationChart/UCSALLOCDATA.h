#pragma once

#include "vcl/Classes.h"
#include "vcl/DateTime.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TkbmMemTable;
class TMWPooledSimpleClient;

// Fetches the banded charts' vehicles with their 56 half-day segments from the server into a
// chart table, as deltas: the vehicles changed since the last fetch of the same date and site,
// and the registrations deleted since.
class TCSALLOCDATA : public TComponent
{
    Q_OBJECT
public:
    using TRequest = std::function<QVariant(const QVariantList& AArgs)>;

    explicit TCSALLOCDATA(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TCSALLOCDATA() override;

    // True when rows were added, changed or deleted; an empty site means all sites.
    bool GetData(TkbmMemTable* AChart, const QString& ASiteID, TDateTime ADate);
    // The raw rows of MT1 expanded into the chart table.
    void ExpandSegments(TkbmMemTable* AChart);

    TDateTime DataStamp() const { return m_dataStamp; }
    TDateTime DeletionStamp() const { return m_deletionStamp; }
    TkbmMemTable* MT1() const { return m_mt1.get(); }
    // The server call; replaced by tests that answer by hand.
    void SetRequest(TRequest ARequest) { m_request = std::move(ARequest); }

    // The chart table's 20 leading fields, then "<APrefix>A1", "<APrefix>P1" … "<APrefix>P28",
    // and its "PrimaryKey" index on RegistrationNo.
    static void DefineChartTable(TkbmMemTable* AChart, const QString& APrefix = QString());
    static TDateTime NoStamp();

private:
    TMWPooledSimpleClient* m_client;
    TRequest m_request;
    TDateTime m_date;
    QString m_siteID;
    TDateTime m_dataStamp;
    TDateTime m_deletionStamp;
    std::unique_ptr<TkbmMemTable> m_mt1;
    std::unique_ptr<TkbmMemTable> m_deleted;
    bool m_fetched = false;
};
