/*
 * Loads the regions that sites are grouped into and gives access to the shared region manager.
 */
#include "Source/organisation/uRegion.h"

#include "Common/uQuorvelDataProvider.h"

void TRegion::LoadAll()
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TRegion.All"), QString(), false);
        p->OpenWithParams(ds, {});
    } catch (const Exception& e) {
        throw ERegionManager(QStringLiteral("Unable to load Opening Hours Region: %1").arg(e.Message()));
    }
}

TRegionManager* TRegionManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TRegionManager>();
}

std::unique_ptr<TRegion> TRegionManager::NewRegion()
{
    // The cast is unchecked and holds only because CreateBusinessObject makes a TRegion; keep the
    // two in step. The caller owns the result.
    return std::unique_ptr<TRegion>(static_cast<TRegion*>(CreateBusinessObject()));
}

TRegionManager* RegionManager()
{
    return TRegionManager::GetInstance();
}
