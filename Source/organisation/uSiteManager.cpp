/*
 * Keeps one shared list of all sites so that a lookup by id need not go to the server each time.
 * GetSite and GetSiteName take the lock, refresh the list if it is stale and then read it.
 * GetAllSites bypasses the cache and so needs no lock.
 */
#include "Source/organisation/uSiteManager.h"

#include "Source/organisation/uSite.h"
#include "memtable/DataSet.h"
#include "memtable/kbmMemTable.h"

#include <QMutexLocker>

TSiteManager::TSiteManager(TComponent* AOwner) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject) {}

TSiteManager::~TSiteManager() = default;

TSiteManager* TSiteManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TSiteManager>();
}

TQuorvelBusinessObject* TSiteManager::CreateBusinessObject()
{
    return new TSite();
}

std::unique_ptr<TSite> TSiteManager::NewSite()
{
    return std::make_unique<TSite>();
}

void TSiteManager::DropCachedSites()
{
    // QMutex is not recursive by default, so a call from code that already holds m_lock would
    // hang.
    QMutexLocker lock(&m_lock);
    m_sites.reset();
}

// The caller must hold m_lock, because this may replace the shared list and its load time.
void TSiteManager::RefreshSites()
{
    const TDateTime now = Clock();
    // Whole minutes are compared: a list loaded at 10:00:00 is still used at 10:15:59 and is
    // reloaded at 10:16:00.
    if (m_sites && m_sites->IsActive() && MinutesBetween(m_loadedAt, now) <= 15)
        return;
    if (!m_sites)
        m_sites = NewSite();
    m_sites->LoadAllSites(true);
    // Set only after the load has succeeded, so a failed load does not count as fresh.
    m_loadedAt = now;
}

std::unique_ptr<TSite> TSiteManager::GetSite(const QString& ASiteID)
{
    QMutexLocker lock(&m_lock);
    RefreshSites();
    try {
        auto* cached = qobject_cast<TkbmCustomMemTable*>(m_sites->GetDataset());
        if (!cached)
            return nullptr;
        std::unique_ptr<TSite> copy = NewSite();
        copy->LoadAllSites(false);
        copy->LoadFromVariant(SaveToVariant(cached));
        if (!copy->GetDataset()->Locate(QStringLiteral("Site ID"), ASiteID, TLocateOptions(loCaseInsensitive)))
            return nullptr;
        return copy;
    } catch (const std::exception&) {
        return nullptr;
    }
}

QString TSiteManager::GetSiteName(const QString& ASiteID)
{
    QMutexLocker lock(&m_lock);
    RefreshSites();
    TDataSet* ds = m_sites->GetDataset();
    const QVariant name = ds->Lookup(QStringLiteral("Site ID"), ASiteID, QStringLiteral("Site Name"));
    return name.isNull() || !name.isValid() ? QString() : name.toString();
}

std::unique_ptr<TSite> TSiteManager::GetAllSites()
{
    try {
        std::unique_ptr<TSite> sites = NewSite();
        sites->LoadAllSites(true);
        if (sites->IsEmpty())
            return nullptr;
        return sites;
    } catch (const std::exception&) {
        return nullptr;
    }
}

TSiteManager* SiteManager()
{
    return TSiteManager::GetInstance();
}
