#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "vcl/DateTime.h"

#include <QMutex>

#include <functional>
#include <memory>

class TSite;

// The process-wide site list: a cache of all sites reloaded when it is more than 15 whole
// minutes old, handed out as copies.
class TSiteManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TSiteManager(TComponent* AOwner = nullptr);
    ~TSiteManager() override;

    static TSiteManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override;

    std::unique_ptr<TSite> NewSite();
    // A copy of the whole cached list on the row of ASiteID; nullptr when there is none or
    // the copy fails. A failed reload passes on.
    std::unique_ptr<TSite> GetSite(const QString& ASiteID);
    // "Site Name" of the cached row; '' for an unknown id.
    QString GetSiteName(const QString& ASiteID);
    // Every site, fresh from the server; nullptr when there is none or the load fails.
    std::unique_ptr<TSite> GetAllSites();
    // Forgets the cached list; the next question reloads it. Called when sites are saved.
    void DropCachedSites();

    std::function<TDateTime()> Clock = [] { return ::Now(); };

private:
    void RefreshSites();

    std::unique_ptr<TSite> m_sites;
    TDateTime m_loadedAt;
    QMutex m_lock;
};

TSiteManager* SiteManager();
