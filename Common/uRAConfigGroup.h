#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// What the rental agreement prints for account clients.
class TRAConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    // 1 never, 2 before the hire only, 3 after the hire only, 4 both.
    QM_SETTING_RW(int, RentalAgreementPrintChargesOnAccount, "RENTAL_AGREEMENT_PRINT_CHARGES_ON_ACCOUNT",
                  QuorvelDBSettings, 3)

private:
    const TConfigKeys m_registeredOnly{
        this, QuorvelDBSettings(), {"RENTAL_AGREEMENT_TYPE_LIST_ADDRESS", "RENTAL_AGREEMENTS_FOR_BOOKING_ADDRESS"}};
};
