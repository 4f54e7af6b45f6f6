/*
 * Declares two readable and writable settings for interim bills, both kept in QuorvelDBSettings,
 * with false and 0 as their defaults.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// Interim bills.
class TInterimBillingConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QM_SETTING_RW(bool, AllowAmendSumOfBillsFinalInvoice, "ALLOW_AMEND_SUM_OF_BILLS_FINAL_INVOICE", QuorvelDBSettings,
                  false)
    QM_SETTING_RW(quint8, InterimBillPopulateRegistrationNo, "INTERIM_BILL_POPULATE_REGISTRATION_NO", QuorvelDBSettings,
                  quint8(0))
};
