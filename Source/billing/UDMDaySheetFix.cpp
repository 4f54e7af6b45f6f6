/*
 * Sets the two posted flags of a day sheet header by checking whether any of its invoices still
 * wait to be posted. FixDaySheet opens the header and one query per customer kind with the same
 * sheet reference, reads an empty invoice query as "all posted", and writes the header back only
 * when a flag differs. FixDaySheetList repeats this for a list of references. OpenSiteHeaders
 * stands apart: it lists a site's headers through a filter that reads CutOffDate, so the date has
 * to be set before the call.
 */
#include "Source/billing/UDMDaySheetFix.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uInvoiceManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Exceptions.h"

#include <QScopeGuard>

TDMDaySheetFix::TDMDaySheetFix(TComponent* AOwner) : TComponent(AOwner)
{
    setObjectName(QStringLiteral("DMDaySheetFix"));
    DataModuleCreate();
}

TDMDaySheetFix::~TDMDaySheetFix() = default;

void TDMDaySheetFix::DataModuleCreate()
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    adoqry_BankingHDR = dl->CreateQuery(this, QStringLiteral("UDMDaySheetFix.adoqry_BankingHDR"));
    adoqry_BankHDRRecord = dl->CreateQuery(this, QStringLiteral("UDMDaySheetFix.adoqry_BankHDRRecord"));
    qryInvAccPosted = dl->CreateQuery(this, QStringLiteral("UDMDaySheetFix.qryInvAccPosted"));
    qryInvCashPosted = dl->CreateQuery(this, QStringLiteral("UDMDaySheetFix.qryInvCashPosted"));
    // Both queries are narrowed to the postable invoice types. An invoice of another type would
    // otherwise count as waiting and hold its sheet's flag at unposted.
    for (TMWClientQuery* q : {qryInvAccPosted, qryInvCashPosted})
        q->SetSQL(TQuorvelDataLayer::AddWhereClause(q->SQL(), TInvoiceManager::GetPostableTypesFilter(), true));
    qryUnpostedPrimary = dl->CreateQuery(this, QStringLiteral("UDMDaySheetFix.qryUnpostedPrimary"));
    adoqry_BankingHDR->SetOnFilterRecord(
        [this](TDataSet*, bool& AAccept) { AAccept = adoqry_BankingHDRFilterRecord(); });
}

bool TDMDaySheetFix::adoqry_BankingHDRFilterRecord()
{
    return adoqry_BankingHDR->FieldByName(QStringLiteral("Date"))->AsDateTime().Value() >= CutOffDate.Value();
}

void TDMDaySheetFix::OpenSiteHeaders(const QString& ASiteID)
{
    adoqry_BankingHDR->Close();
    QuorvelDataLayer()->OpenQuery(adoqry_BankingHDR, {ASiteID}, true, 0);
    adoqry_BankingHDR->SetFiltered(true);
}

void TDMDaySheetFix::FixDaySheet(const QString& ADaySheetRef)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    const QString ref = ADaySheetRef.trimmed();
    adoqry_BankHDRRecord->Close();
    dl->OpenQuery(adoqry_BankHDRRecord, {ref}, true, 0);
    // Closes the header on every way out, including the exceptions thrown below.
    const auto closeHeader = qScopeGuard([this] { adoqry_BankHDRRecord->Close(); });
    if (adoqry_BankHDRRecord->IsEmpty())
        throw Exception(QStringLiteral("banking_header does not exist. Failed to update posted flags."));
    for (TMWClientQuery* q : {qryInvAccPosted, qryInvCashPosted}) {
        q->Close();
        dl->OpenQuery(q, {ref}, true, 0);
    }
    // A sheet that has no invoices of a kind at all also gives an empty query, so that kind counts
    // as done.
    const bool accountDone = qryInvAccPosted->IsEmpty();
    const bool cashDone = qryInvCashPosted->IsEmpty();
    TField* cash = adoqry_BankHDRRecord->FieldByName(QStringLiteral("Cash Cust Invs Posted"));
    TField* account = adoqry_BankHDRRecord->FieldByName(QStringLiteral("Acc Cust Invs Posted"));
    // The stored flags are compared as zero or non-zero, so a stored 1 and a stored -1 both mean
    // posted and do not cause a write.
    if (cashDone != (cash->AsInteger() != 0) || accountDone != (account->AsInteger() != 0)) {
        adoqry_BankHDRRecord->Edit();
        cash->SetAsInteger(cashDone ? -1 : 0);
        account->SetAsInteger(accountDone ? -1 : 0);
        // The date stands only while both kinds are done. With cash done and account still
        // waiting, the flags become -1 and 0 and the date is cleared.
        TField* postedOn = adoqry_BankHDRRecord->FieldByName(QStringLiteral("Posted To Acc Date"));
        if (cashDone && accountDone)
            postedOn->SetAsDateTime(Date());
        else
            postedOn->Clear();
        adoqry_BankHDRRecord->Post();
        dl->ResolveDatasets({adoqry_BankHDRRecord});
    }
}

void TDMDaySheetFix::FixDaySheetList(const QStringList* ADaySheetRefs)
{
    if (!ADaySheetRefs)
        return;
    for (const QString& ref : *ADaySheetRefs)
        if (!ref.trimmed().isEmpty())
            FixDaySheet(ref);
}
