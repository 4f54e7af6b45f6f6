#pragma once

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The report template file of each printed document.
class TReportConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetReportInternalInvoiceQuote()
    {
        return ReadString(QStringLiteral("REPORT_INTERNAL_INVOICE_QUOTE"), QStringLiteral("invoice\\proforma.fr3"));
    }
    void SetReportInternalInvoiceQuote(const QString& AValue)
    {
        WriteString(QStringLiteral("REPORT_INTERNAL_INVOICE_QUOTE"), AValue);
    }

protected:
    void RegisterSettings() override { RegisterSetting(QStringLiteral("REPORT_INTERNAL_INVOICE_QUOTE"), QuorvelDBSettings()); }
};
