/*
 * Gives the criteria dialogs their row sources through one replaceable pointer that is not owned
 * here. The cache is asked for anew on each call, so one created or freed later is noticed without
 * registering again.
 */
#include "Source/criteria/uCriteriaLookups.h"

#include "ClientCommon/uGlobalCC.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

namespace {

ICriteriaLookups* lookups = nullptr;

} // namespace

ICriteriaLookups::~ICriteriaLookups() = default;

ICriteriaLookups* CriteriaLookups()
{
    return lookups;
}

void SetCriteriaLookups(ICriteriaLookups* ALookups)
{
    lookups = ALookups;
}

TDataSet* TGlobalCCCriteriaLookups::ManagedSites(const QString& ASiteID)
{
    TGlobalCC* cache = GlobalCC();
    if (!cache)
        return nullptr;
    // Must run before the query is handed out. The dataset is shared, so a call for another site
    // also changes what an earlier caller holds.
    cache->OpenManagedSites(ASiteID);
    return cache->qManageSites;
}

TDataSet* TGlobalCCCriteriaLookups::Sites()
{
    return GlobalCC() ? GlobalCC()->mtSite : nullptr;
}

TDataSet* TGlobalCCCriteriaLookups::Groups(bool AHideArchived)
{
    TGlobalCC* cache = GlobalCC();
    if (!cache)
        return nullptr;
    return AHideArchived ? cache->mtGroupNonArchived : cache->mtGroup;
}

TDataSet* TGlobalCCCriteriaLookups::Rates()
{
    return GlobalCC() ? GlobalCC()->mtRates : nullptr;
}
