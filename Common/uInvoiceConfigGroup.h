/*
 * Declares the invoice settings, all of them kept in QuorvelDBSettings. Most have typed accessors,
 * while a few keys are only registered. Those keys sit in lists of their own between the settings,
 * because members are initialised in declaration order and moving one would change the sequence of
 * the keys. One default is not a constant but a function that asks the e-mail group for its sender
 * address.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// Invoices, purchase invoices, consolidated invoices and batch e-mailing of invoices.
class TInvoiceConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    // From here to the consolidation settings the defaults are false, so each option stays off
    // until a value is stored.
    QM_SETTING_RW(bool, AllowDeleteFinalInvoiceIfDaysheeted, "ALLOW_DELETE_FINAL_INVOICE_IF_DAYSHEETED",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, AllowDeleteFinalInvoiceIfPrinted, "ALLOW_DELETE_FINAL_INVOICE_IF_PRINTED", QuorvelDBSettings,
                  false)
    QM_SETTING_RW(bool, ManualPurchaseInvoiceNumbers, "MANUAL_PURCHASE_INVOICE_NUMBERS", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, AllowRechargeTotalNetOnPurchaseInvoices, "ALLOW_RECHARGE_TOTAL_NET_ON_PURCHASE_INVOICES",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, PurchaseInvoiceAllowRechargeCategorisation, "PURCHASE_INVOICE_ALLOW_RECHARGE_CATEGORISATION",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, ConsolidatedInvoiceAllTypesCanBeConsolidated,
                  "CONSOLIDATED_INVOICE_ALL_TYPES_CAN_BE_CONSOLIDATED", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, ConsolidatedInvoiceConsolidateByClientNotSite,
                  "CONSOLIDATED_INVOICE_CONSOLIDATE_BY_CLIENT_NOT_SITE", QuorvelDBSettings, false)

private:
    // Registered without an accessor, so this class offers no typed way to read or write it.
    const TConfigKeys m_zeroGross{this, QuorvelDBSettings(), {"GENERATE_ZERO_GROSS_INVOICE"}};

public:
    // Defaults to true, unlike the consolidation settings above.
    QM_SETTING_RW(bool, ConsolidatedInvoicePreviewAfterGenerated, "CONSOLIDATED_INVOICE_PREVIEW_AFTER_GENERATED",
                  QuorvelDBSettings, true)

private:
    const TConfigKeys m_exportAfter{this, QuorvelDBSettings(), {"CONSOLIDATED_INVOICE_PRODUCE_EXPORT_AFTER_GENERATED"}};

public:
    QM_SETTING_RW(bool, InvoiceDefaultSearchToLoggedInSite, "INVOICE_DEFAULT_SEARCH_TO_LOGGED_IN_SITE",
                  QuorvelDBSettings, false)

private:
    const TConfigKeys m_interimDescription{
        this, QuorvelDBSettings(), {"INTERIM_BILLING_USE_MODIFIED_DESCRIPTION_FOR_THESE_ITEMS"}};

public:
    // The defaults differ within this run: the outstanding balance is off, while the four batch
    // e-mail switches that follow are on.
    QM_SETTING_RW(bool, InvoiceDisplayOutstandingBalance, "INVOICE_DISPLAY_OUTSTANDING_BALANCE", QuorvelDBSettings,
                  false)
    QM_SETTING_RW(bool, BatchEmailCCAccountEmailAddress, "BATCH_EMAIL_CC_ACCOUNT_EMAIL_ADDRESS", QuorvelDBSettings,
                  true)
    QM_SETTING_RW(bool, BatchEmailCCFromAddress, "BATCH_EMAIL_CC_FROM_ADDRESS", QuorvelDBSettings, true)
    QM_SETTING_RW(bool, BatchEmailFallbackToClientEmailAddress, "BATCH_EMAIL_FALLBACK_TO_CLIENT_EMAIL_ADDRESS",
                  QuorvelDBSettings, true)
    QM_SETTING_RW(bool, BatchEmailSendFromSiteAddress, "BATCH_EMAIL_SEND_FROM_SITE_ADDRESS", QuorvelDBSettings, true)
    // Defaults to the installation's default sender address.
    QM_SETTING_RW(QString, BatchEmailGlobalFromSiteAddress, "BATCH_EMAIL_GLOBAL_FROM_SITE_ADDRESS", QuorvelDBSettings,
                  [this] { return DefaultFromEmailAddress(); })
    QM_SETTING_RW(QString, BatchEmailGlobalFromSiteName, "BATCH_EMAIL_GLOBAL_FROM_SITE_NAME", QuorvelDBSettings,
                  QString())
    QM_SETTING_R(bool, InvoiceAllowNegativeAmounts, "INVOICE_ALLOW_NEGATIVE_AMOUNTS", QuorvelDBSettings, false)

private:
    // Called by the lambda that supplies the default of BatchEmailGlobalFromSiteAddress. It can
    // return an empty text, so that setting may have no address even with its default applied.
    QString DefaultFromEmailAddress() const;
};
