#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QVariant>

#include <functional>
#include <memory>

VCL_DECLARE_EXCEPTION(ESourceManager, Exception)

// The sources of business ("Source"), keyed by "SourcePKey".
class TSource : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("SourcePKey"); }
    void LoadAllSources();
    QString GetDescription();
};

// Keeps the source list for five minutes and answers the source of a client's booking.
class TSourceManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TSourceManager(TComponent* AOwner = nullptr);
    ~TSourceManager() override;

    static TSourceManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TSource(); }

    // The moment "now" of the cache; the system clock unless a caller drives it.
    std::function<TDateTime()> Clock = [] { return ::Now(); };

    // "PREV" for a client with an earlier hire when CLIENT_USE_PREVIOUS_AS_SOURCE_AFTER_ONE_HIRE
    // is on, else the client's own source; Null for an unknown client.
    static QVariant GetClientSourceID(const QString& AClientNo);
    void GetSourceDescription(const QString& ASourceKey, QString& AOut);
    // ESourceManager "Unable to load all Sources: %s" when the list cannot be loaded.
    void RefreshSources();

private:
    std::unique_ptr<TSource> m_sources;
    TDateTime m_loadedAt = 0;
};
