#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"

class TKTNTariff;
class TKTNTariffRate;
class TQuorvelBusinessObject;

VCL_DECLARE_EXCEPTION(EKTNTariffUIManager, EQuorvelUIManager)

// The way into the rate-card editor.
class TKTNTariffUIManager : public TQuorvelUIManagerOf<TKTNTariffUIManager, EKTNTariffUIManager>
{
    Q_OBJECT
public:
    explicit TKTNTariffUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    // Loads the rate card (and the rates and regions when not given) and shows it;
    // EKTNTariffUIManager "Unable to find tariff "<key>"" when there is none. The modal result.
    int OpenTariff(const QString& ARateCardKey, TKTNTariffRate* ARates, TQuorvelBusinessObject* ARegions);
    int ShowTariff(TKTNTariff* ATariff, TKTNTariffRate* ARates, TQuorvelBusinessObject* ARegions);
};
