/*
 * Opens one stored rate card in the modal editor form, first loading the rates and regions that
 * the caller did not pass. A missing card raises an error before the form is created, so
 * ShowTariff gets a loaded card from here.
 */
#include "Source/tariffs/uKTNTariffUIManager.h"

#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/tariffs/fKTNTariff.h"
#include "Source/tariffs/uKTNTariff.h"
#include "Source/tariffs/uKTNTariffManager.h"

#include <memory>

int TKTNTariffUIManager::OpenTariff(const QString& ARateCardKey, TKTNTariffRate* ARates,
                                    TQuorvelBusinessObject* ARegions)
{
    // Declared outside the if block because ARates points into it: the loaded rates must live
    // until ShowTariff returns. The regions below follow the same pattern, and lists passed in
    // stay with the caller.
    std::unique_ptr<TKTNTariffRate> rates;
    if (!ARates) {
        rates = TKTNTariffManager::GetInstance()->NewTariffRate();
        rates->LoadAllKTNTariffRates(true);
        ARates = rates.get();
    }
    std::unique_ptr<TQuorvelBusinessObject> regions;
    if (!ARegions) {
        regions = std::make_unique<TQuorvelBusinessObject>();
        TQuorvelDataProvider* p = regions->GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TRegion.All"), QString(), false), {});
        ARegions = regions.get();
    }
    std::unique_ptr<TKTNTariff> tariff = TKTNTariffManager::GetInstance()->NewTariff();
    tariff->LoadKTNTariffsByTariffID(ARateCardKey, true);
    if (tariff->IsEmpty())
        throw EKTNTariffUIManager(QStringLiteral("Unable to find tariff \"%1\"").arg(ARateCardKey));
    return ShowTariff(tariff.get(), ARates, ARegions);
}

int TKTNTariffUIManager::ShowTariff(TKTNTariff* ATariff, TKTNTariffRate* ARates, TQuorvelBusinessObject* ARegions)
{
    TfrmKTNTariff form;
    return form.Execute(ATariff, ARates, ARegions);
}
