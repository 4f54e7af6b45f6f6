/*
 * Groups the payment, deposit and card settings, all bound to the database repository. Settings
 * with an accessor state their type and default, while the refund and minimal-card keys go into
 * TConfigKeys members that carry only key texts. The class switches between public and private
 * because the accessors are for callers and those key members are not. Declaration order is also
 * construction order for the members, so moving a block changes when it is built.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// Payments, deposits and card details.
class TPaymentSettingsConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    // Defaults to true, unlike the settings that follow up to the private block, which start as
    // false or empty.
    QM_SETTING_R(bool, CreditCardDetailsMandatory, "CREDIT_CARD_DETAILS_MANDATORY", QuorvelDBSettings, true)
    QM_SETTING_R(bool, AllowMoreThanOneBankedDeposit, "ALLOW_MORE_THAN_ONE_BANKED_DEPOSIT", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, DisablePaymentsForAccountCustomers, "DISABLE_PAYMENTS_FOR_ACCOUNT_CUSTOMERS", QuorvelDBSettings,
                  false)
    QM_SETTING_R(bool, CreditCardNoteMandatorySettingName, "CREDIT_CARD_NOTE_MANDATORY_SETTING_NAME", QuorvelDBSettings,
                 false)
    QM_SETTING_R(bool, PaymentMaestroCardStartDateMandatory, "PAYMENT_MAESTRO_CARD_START_DATE_MANDATORY",
                 QuorvelDBSettings, false)
    QM_SETTING_R(bool, PaymentAllowPartRefundOfDeposit, "PAYMENT_ALLOW_PART_REFUND_OF_DEPOSIT", QuorvelDBSettings,
                 false)
    QM_SETTING_RW(bool, PaymentEnsurePaymentIsTakenBeforeCheckout, "PAYMENT_ENSURE_PAYMENT_IS_TAKEN_BEFORE_CHECKOUT",
                  QuorvelDBSettings, false)
    QM_SETTING_R(bool, PaymentSplitInsurancePayments, "PAYMENT_SPLIT_INSURANCE_PAYMENTS", QuorvelDBSettings, false)
    QM_SETTING_R(QString, PaymentInsuranceItemCategoryID, "PAYMENT_INSURANCE_ITEM_CATEGORY_ID", QuorvelDBSettings,
                 QString())

private:
    // These four keys have no typed accessor in this class. Passing this is possible here because
    // the base class is complete before any member is constructed.
    const TConfigKeys m_refunds{
        this,
        QuorvelDBSettings(),
        {"PAYMENT_REFUND_SELECTED_PAYMENT_ONLY", "PAYMENT_REFUND_UPTO_TOTAL_OF_SELECTED_PAYMENT_METHOD",
         "PAYMENT_REFUND_BY_USED_METHOD_OF_PAYMENT_ONLY", "PAYMENT_NEW_PAYMENT"}};

public:
    // A held deposit is allowed by default, whereas the write-off method beside it has to be
    // switched on.
    QM_SETTING_R(bool, PaymentAllowHeldDeposit, "PAYMENT_ALLOW_HELD_DEPOSIT", QuorvelDBSettings, true)
    QM_SETTING_R(bool, PaymentWriteOffMethodEnabled, "PAYMENT_WRITE_OFF_METHOD_ENABLED", QuorvelDBSettings, false)

private:
    // Kept apart from m_refunds, and constructed after it.
    const TConfigKeys m_minimalCard{this, QuorvelDBSettings(), {"PAYMENT_STORE_MINIMAL_CARD_DETAILS"}};

public:
    // Card numbers show only masked unless the company turns this off.
    QM_SETTING_R(bool, OCD, "OCD", QuorvelDBSettings, true)
    QM_SETTING_R(bool, PaymentUseWEXPayments, "PAYMENT_USE_WEX_PAYMENTS", QuorvelDBSettings, false)
};
