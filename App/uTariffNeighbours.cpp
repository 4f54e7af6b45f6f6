// The tariff screens' entries and the site list of the fuel-price grid.
#include "uTariffNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "Source/organisation/uSite.h"
#include "Source/organisation/uSiteManager.h"
#include "Source/tariffs/uContractUIManager.h"
#include "Source/tariffs/uFuelPrice.h"
#include "Source/tariffs/uGraceDayConfigurationUIManager.h"
#include "Source/tariffs/uGroupAvailabilityUIManager.h"
#include "Source/tariffs/uKTNAutoScheme.h"
#include "Source/tariffs/uTariffUIManager.h"
#include "memtable/DataSet.h"

namespace {

// The site list of the shared records for the site fuel-price grid.
class TFuelPriceSites : public IFuelPriceSites
{
public:
    // Copies each site's id and name into a plain list, in the order the site records come, so the
    // result does not depend on the record set freed on return.
    QList<TSiteEntry> GetAllSites() override
    {
        QList<TSiteEntry> sites;
        std::unique_ptr<TSite> all = TSiteManager::GetInstance()->GetAllSites();
        // Without a record set the loop is skipped and the grid gets an empty list. First() is
        // needed because the set may not stand on its first record.
        if (all)
            for (all->First(); !all->Eof(); all->Next())
                sites.append({all->GetSiteID(), all->GetSiteName()});
        return sites;
    }
};
// The registered lambda returns this object's address, so it must outlive the register function.
TFuelPriceSites fuelPriceSites;

} // namespace

void RegisterTariffNeighbours(TRegistrations& registrations)
{
    // The entries here fetch their manager inside the lambda, so it is first needed when the user
    // picks the entry.
    registrations.Entry(QStringLiteral("actGraceDayConfigurations"), [](QWidget*) {
        TGraceDayConfigurationUIManager::GetInstance()->MaintainGraceDayConfigurations();
    });
    registrations.Entry(QStringLiteral("acSetup_GroupAvailability"),
                        [](QWidget*) { TGroupAvailabilityUIManager::GetInstance()->ShowGroupAvailability(); });
    registrations.Entry(QStringLiteral("acSetup_ContractTypes"),
                        [](QWidget*) { TContractTypeUIManager::GetInstance()->ShowContractTypes(); });
    // The fuel-price grid reaches the site records through this interface, which keeps the tariff
    // code free of the site manager.
    registrations.Interface<IFuelPriceSites>([] { return &fuelPriceSites; });
    registrations.Entry(QStringLiteral("acKTN_AutoSchemeSetup"),
                        [](QWidget*) { TKTNAutoSchemeManager::GetInstance()->ShowAutoSchemeSetup(); });
    registrations.Entry(QStringLiteral("acTariffs"), [](QWidget*) { TTariffUIManager::GetInstance()->ShowTariffs(); });
    registrations.Entry(QStringLiteral("acTariffTemplates"),
                        [](QWidget*) { TTariffUIManager::GetInstance()->ShowTariffTemplateList(); });
}
