/*
 * Looks up sources of business and keeps a loaded list of them in the manager.
 * GetSourceDescription first calls RefreshSources, which reloads the list when it is missing,
 * inactive or out of date, and then searches a copy of it. GetClientSourceID goes its own way: it
 * runs a query per call and touches neither the list nor its load time.
 */
#include "uSource.h"

#include "Common/qmUtils.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

void TSource::LoadAllSources()
{
    GetDataProvider()->OpenWithParams(
        GetDataProvider()->SelectDataset(QStringLiteral("TSource.LoadAllSources"), QString(), false), {});
}

QString TSource::GetDescription()
{
    return GetFieldAsString(QStringLiteral("Description"));
}

TSourceManager::TSourceManager(TComponent* AOwner) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject) {}

TSourceManager::~TSourceManager() = default;

TSourceManager* TSourceManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TSourceManager>();
}

QVariant TSourceManager::GetClientSourceID(const QString& AClientNo)
{
    // A null variant, so an unknown client can be told from one whose source is an empty text.
    QVariant result = QVariant::fromValue(nullptr);
    std::unique_ptr<TMWClientQuery> query(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TSourceManager.GetClientSourceID")));
    QuorvelDataLayer()->OpenQuery(query.get(), {AClientNo}, true, 0);
    if (query->IsEmpty())
        return result;
    // With the setting on, a booking_count of 1 gives "PREV" and 0 falls through to the client's
    // abbrev.
    if (QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientUsePreviousAsSourceAfterOneHire()
        && query->FieldByName(QStringLiteral("booking_count"))->AsInteger() > 0)
        return QStringLiteral("PREV");
    return query->FieldByName(QStringLiteral("abbrev"))->Value();
}

void TSourceManager::RefreshSources()
{
    const TDateTime now = Clock();
    // A list aged 300 seconds still counts as fresh, one aged 301 does not. A load time later than
    // now, as after the clock is set back, forces a reload.
    if (m_sources && m_sources->IsActive() && now.Value() >= m_loadedAt.Value()
        && SecondsBetween(now, m_loadedAt) <= 5 * 60)
        return;
    try {
        if (!m_sources)
            m_sources = std::make_unique<TSource>();
        m_sources->LoadAllSources();
        // Set after the load has succeeded, so a failed load does not make an old list look fresh.
        m_loadedAt = now;
    } catch (const std::exception& e) {
        throw ESourceManager(QStringLiteral("Unable to load all Sources: %1").arg(ExceptionMessage(e)));
    }
}

void TSourceManager::GetSourceDescription(const QString& ASourceKey, QString& AOut)
{
    AOut.clear();
    RefreshSources();
    TkbmMemTable copy;
    copy.LoadFromDataSet(m_sources->GetDataset(), mtcpoStructure);
    // The search moves the cursor of the local copy, not that of the shared list. An unknown key
    // leaves AOut empty.
    if (copy.Locate(QStringLiteral("SourcePKey"), ASourceKey, {loCaseInsensitive}))
        AOut = copy.FieldByName(QStringLiteral("Description"))->AsString();
}
