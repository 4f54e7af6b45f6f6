#pragma once

#include "vcl/Classes.h"
#include "vcl/DateTime.h"

#include <QStringList>
#include <memory>

class TMWClientQuery;

// Repairs the posted flags of day sheets from their invoices: a sheet's cash-customer and
// account-customer flags are posted when none of its invoices of that kind waits to be posted.
class TDMDaySheetFix : public TComponent
{
    Q_OBJECT
public:
    explicit TDMDaySheetFix(TComponent* AOwner = nullptr);
    ~TDMDaySheetFix() override;

    // "banking_header does not exist. Failed to update posted flags." for an unknown reference;
    // the header is written only when a flag changes.
    void FixDaySheet(const QString& ADaySheetRef);
    // Each reference in order; an error stops the rest, the earlier sheets stay repaired.
    void FixDaySheetList(const QStringList* ADaySheetRefs);

    // The headers of a site from the cut-off date on (filtered by adoqry_BankingHDRFilterRecord).
    void OpenSiteHeaders(const QString& ASiteID);
    TDateTime CutOffDate;
    TMWClientQuery* adoqry_BankingHDR;
    TMWClientQuery* adoqry_BankHDRRecord;
    TMWClientQuery* qryInvAccPosted;
    TMWClientQuery* qryInvCashPosted;
    TMWClientQuery* qryUnpostedPrimary;

private:
    void DataModuleCreate();
    bool adoqry_BankingHDRFilterRecord();
};
