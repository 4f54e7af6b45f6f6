#pragma once

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The accounts-posting options.
class TPostingConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("Accounts"); }

    bool GetReplaceInvoicePrefix() { return ReadBool(QStringLiteral("ReplaceInvoicePrefix"), true); }
    void SetReplaceInvoicePrefix(bool AValue) { WriteBool(QStringLiteral("ReplaceInvoicePrefix"), AValue); }
    QString GetDefaultPostingConfigurationFileName()
    {
        return ReadString(QStringLiteral("DefaultPostingConfigurationFileName"), QString());
    }
    // Defaults to the installation's DefaultPostingConfigurationFileName.
    QString GetAccountsDefaultPostingConfigFileName()
    {
        return ReadString(QStringLiteral("ACCOUNTS_DEFAULT_POSTING_CONFIG_FILE_NAME"),
                          GetDefaultPostingConfigurationFileName());
    }
    void SetAccountsDefaultPostingConfigFileName(const QString& AValue)
    {
        WriteString(QStringLiteral("ACCOUNTS_DEFAULT_POSTING_CONFIG_FILE_NAME"), AValue);
    }
    bool GetIgnoreAuditDuplicates() { return ReadBool(QStringLiteral("IgnoreAuditDuplicates"), true); }
    int GetNextTemplatePostingNo() { return ReadInteger(QStringLiteral("NEXT_TEMPLATE_POSTING_NO"), 0); }
    void SetNextTemplatePostingNo(int AValue) { WriteInteger(QStringLiteral("NEXT_TEMPLATE_POSTING_NO"), AValue); }
    int GetNextInvoiceExportSequenceNo() { return ReadInteger(QStringLiteral("NEXT_INVOICE_EXPORT_SEQUENCE_NO"), 0); }
    void SetNextInvoiceExportSequenceNo(int AValue)
    {
        WriteInteger(QStringLiteral("NEXT_INVOICE_EXPORT_SEQUENCE_NO"), AValue);
    }
    bool GetPostingSageDoAfterPostCheck() { return ReadBool(QStringLiteral("PostingSageDoAfterPostCheck"), true); }
    void SetPostingSageDoAfterPostCheck(bool AValue) { WriteBool(QStringLiteral("PostingSageDoAfterPostCheck"), AValue); }
    bool GetPostingMergeNominalsForConsoldiatedInvoice()
    {
        return ReadBool(QStringLiteral("POSTING_MERGE_NOMINALS_FOR_CONSOLDIATED_INVOICE"), true);
    }
    void SetPostingMergeNominalsForConsoldiatedInvoice(bool AValue)
    {
        WriteBool(QStringLiteral("POSTING_MERGE_NOMINALS_FOR_CONSOLDIATED_INVOICE"), AValue);
    }
    bool GetPostingCustomNominalsEnabled() { return ReadBool(QStringLiteral("POSTING_CUSTOM_NOMINALS_ENABLED"), false); }
    int GetPostingMaxNominalCodeLength() { return ReadInteger(QStringLiteral("POSTING_MAX_NOMINAL_CODE_LENGTH"), 8); }
    bool GetSageUseCustomerOrderNo() { return ReadBool(QStringLiteral("SAGE_USE_CUSTOMER_ORDER_NO"), true); }
    void SetSageUseCustomerOrderNo(bool AValue) { WriteBool(QStringLiteral("SAGE_USE_CUSTOMER_ORDER_NO"), AValue); }

protected:
    void RegisterSettings() override
    {
        for (const char* key : {"ReplaceInvoicePrefix", "DefaultPostingConfigurationFileName", "IgnoreAuditDuplicates"})
            RegisterSetting(QString::fromLatin1(key), QuorvelIniSettings());
        for (const char* key : {"ACCOUNTS_DEFAULT_POSTING_CONFIG_FILE_NAME", "NEXT_TEMPLATE_POSTING_NO",
                                "NEXT_INVOICE_EXPORT_SEQUENCE_NO", "PostingSageDoAfterPostCheck",
                                "POSTING_MERGE_NOMINALS_FOR_CONSOLDIATED_INVOICE", "POST_CONSOLIDATED_WITHOUT_MERGING",
                                "POSTING_CUSTOM_NOMINALS_ENABLED", "POSTING_MAX_NOMINAL_CODE_LENGTH",
                                "SAGE_USE_CUSTOMER_ORDER_NO"})
            RegisterSetting(QString::fromLatin1(key), QuorvelDBSettings());
    }
};
