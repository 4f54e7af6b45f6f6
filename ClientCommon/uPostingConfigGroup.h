#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The accounts-posting options and counters.
class TPostingConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("Accounts"); }

    QM_SETTING_RW(bool, ReplaceInvoicePrefix, "ReplaceInvoicePrefix", QuorvelIniSettings, true)
    QM_SETTING_R(QString, DefaultPostingConfigurationFileName, "DefaultPostingConfigurationFileName",
                 QuorvelIniSettings, QString())
    // Defaults to the installation's DefaultPostingConfigurationFileName.
    QM_SETTING_RW(QString, AccountsDefaultPostingConfigFileName, "ACCOUNTS_DEFAULT_POSTING_CONFIG_FILE_NAME",
                  QuorvelDBSettings, [this] { return GetDefaultPostingConfigurationFileName(); })
    QM_SETTING_R(bool, IgnoreAuditDuplicates, "IgnoreAuditDuplicates", QuorvelIniSettings, true)

private:
    // The counters are known settings, but only the Draw operations below take a number: a
    // read, add one and write from a client could hand two postings the same number.
    const TConfigKeys m_counters{
        this, QuorvelDBSettings(), {"NEXT_TEMPLATE_POSTING_NO", "NEXT_INVOICE_EXPORT_SEQUENCE_NO"}};

public:
    QM_SETTING_RW(bool, PostingSageDoAfterPostCheck, "PostingSageDoAfterPostCheck", QuorvelDBSettings, true)
    QM_SETTING_RW(bool, PostingMergeNominalsForConsoldiatedInvoice, "POSTING_MERGE_NOMINALS_FOR_CONSOLDIATED_INVOICE",
                  QuorvelDBSettings, true)

private:
    const TConfigKeys m_registeredOnly{this, QuorvelDBSettings(), {"POST_CONSOLIDATED_WITHOUT_MERGING"}};

public:
    QM_SETTING_R(bool, PostingCustomNominalsEnabled, "POSTING_CUSTOM_NOMINALS_ENABLED", QuorvelDBSettings, false)
    QM_SETTING_R(int, PostingMaxNominalCodeLength, "POSTING_MAX_NOMINAL_CODE_LENGTH", QuorvelDBSettings, 8)
    QM_SETTING_RW(bool, SageUseCustomerOrderNo, "SAGE_USE_CUSTOMER_ORDER_NO", QuorvelDBSettings, true)

    // The counter's number for this posting, taken and advanced on the server in one
    // statement, so two workstations never get the same number.
    int DrawNextTemplatePostingNo();
    int DrawNextInvoiceExportSequenceNo();
};
