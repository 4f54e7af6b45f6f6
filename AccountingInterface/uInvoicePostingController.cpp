/*
 * Turns selected invoices and payments into accounts postings. Invoice ids are fetched in batches;
 * each row is loaded into one reused details object, copied with its coded lines into an export
 * invoice and handed to the posting manager. A separate step adds registration affixes and can
 * split an export invoice into an invoice and a credit note before posting. An Exception from a
 * single document goes into the shared error list and the run continues; the log is written and
 * the errors shown at the end. The batch queries, current invoice id and error list are members,
 * so runs must not overlap.
 */
#include "AccountingInterface/uInvoicePostingController.h"

#include "AccountingInterface/UDMDBCON.h"
#include "AccountingInterface/UInvoiceDetails.h"
#include "AccountingInterface/UNominalList.h"
#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uPostingLog.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/GlobConfig.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/controls/UfrmExtendedInformationDlg.h"
#include "Source/tariffs/uDescItems.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QScopeGuard>

#include <cmath>

namespace {
// Upper limit on the ids in one SQL in-list: a run of 2500 invoices takes three rounds of 1000,
// 1000 and 500.
constexpr int BatchSize = 1000;
constexpr int ConsolidatedInvoice = 14;

// The inner join leaves out items whose Item_Ref has no DESCITEM row, while the outer join keeps
// items without an invoice header, with a null reg_no. Rows for the whole batch come back together
// and are narrowed to one invoice by the filter on ItemQuery.
const QString ItemQuerySQL = QStringLiteral(
    "select \"Invoice Item\".\"InvoiceNo\", DESCITEM.Item_Ref, \"Invoice Item\".\"Description\", "
    "\"Invoice Item\".\"NoOfItems\", \"Invoice Item\".\"NetPerItem\", \"Invoice Item\".\"NetTotal\", "
    "\"Invoice Item\".\"VATRate\", \"Invoice Item\".\"VatAmount\", \"Invoice Item\".\"GrossTotal\", "
    "DESCITEM.Description as item_ref_desc, cih.REGISTRATION_NO as reg_no "
    "from \"Invoice Item\" join DESCITEM on DESCITEM.Item_Ref = \"Invoice Item\".\"Item_Ref\" "
    "left outer join \"Invoice Header\" cih on \"Invoice Item\".\"InvoiceNo\" = cih.INVOICE_ID "
    "where \"Invoice Item\".\"InvoiceNo\" in (%1) order by \"Invoice Item\".\"InvoiceNo\", \"Invoice Item\".\"InvoiceItem\"");

bool AccountsIniSwitch(const char* AKey)
{
    return IniReadBoolWriteDefault(TDMDBCON::ProgramIniFile(), QStringLiteral("Accounts"), QString::fromLatin1(AKey),
                                   false);
}

bool MergeConsolidatedNominals()
{
    return QuorvelAppClientConfigManager()->PostingConfigGroup()->GetPostingMergeNominalsForConsoldiatedInvoice();
}

QString Text(TDataSet* AData, const char* AField)
{
    return AData->FieldByName(QString::fromLatin1(AField))->AsString();
}
} // namespace

TInvoicePostingController::TInvoicePostingController(TComponent* AOwner, TPostingConfiguration* AConfiguration)
    : TFinancialComponentPostingController(AOwner, AConfiguration)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    // Both queries are created in one loop through pointers to the members. This object becomes
    // their Qt parent and deletes them with itself, so they must not be deleted elsewhere.
    for (TMWClientQuery** q : {&BatchQuery, &ItemQuery}) {
        *q = dl->CreateRawQuery(false);
        (*q)->setParent(this);
        dl->ConfigureClientQuery(*q);
    }
    ItemQuery->SetOnFilterRecord([this](TDataSet* AData, bool& AAccept) {
        AAccept = AData->FieldByName(QStringLiteral("InvoiceNo"))->AsString() == CurrentInvoiceID;
    });
}

TInvoicePostingController::~TInvoicePostingController() = default;

void TInvoicePostingController::BeginPosting(bool, const QString&, const QString&, const QString&) {}

void TInvoicePostingController::EndPosting() {}

std::unique_ptr<TInvoiceDetails> TInvoicePostingController::NewInvoiceDetails()
{
    return std::make_unique<TInvoiceDetails>();
}

QString TInvoicePostingController::GetInvoiceNumberDigits(const QString& AInvoiceNo)
{
    return TInvoiceManager::TrimInvoiceNoSuffix(AInvoiceNo);
}

// The filter set in the constructor compares rows with CurrentInvoiceID. Switching it off and on
// around the change makes it apply with the new id, so one open result set serves each invoice of
// the batch in turn. Call this before reading ItemQuery for an invoice.
void TInvoicePostingController::SetCurrentInvoiceID(const QString& AInvoiceID)
{
    ItemQuery->SetFiltered(false);
    CurrentInvoiceID = AInvoiceID;
    ItemQuery->SetFiltered(true);
}

TNominalList* TInvoicePostingController::NominalList()
{
    if (!m_nominalList)
        m_nominalList = new TNominalList(this);
    return m_nominalList;
}

void TInvoicePostingController::ShowRunErrors(const QString& AHeading, const QString& ALogFile)
{
    if (ErrorList.isEmpty())
        return;
    ShowExtendedInformationDlg(AHeading, ErrorList, false, ALogFile);
    ErrorList.clear();
}

// Consumes up to BatchSize ids from the front of AInvoiceIDs, which is what brings the caller's
// loop to an end. Both queries are closed before their SQL is replaced, and both get the same ids,
// so the items match the invoices of the batch. Opening them is left to the caller.
void TInvoicePostingController::PrepareBatchQueries(QStringList& AInvoiceIDs)
{
    const qsizetype take = std::min<qsizetype>(BatchSize, AInvoiceIDs.size());
    const QString ids = JoinQuotedIDs(AInvoiceIDs.mid(0, take));
    AInvoiceIDs.remove(0, take);
    QString batch = QuorvelDataLayer()->GetQueryText(QStringLiteral("TInvoicePostingController.BatchInvoiceQuerySQL"));
    BatchQuery->Close();
    BatchQuery->SetSQL(batch.replace(QStringLiteral("**INVOICE_IDS**"), ids));
    ItemQuery->Close();
    ItemQuery->SetSQL(ItemQuerySQL.arg(ids));
}

// Runs the whole selection once the user confirms. AInvoiceIDs is taken by value because the
// batches use it up. The result is false only when the dialog is declined; failed invoices still
// give true, so the caller has to compare APostedIDs with what it passed in.
bool TInvoicePostingController::PostSelectedInvoices(TInvoiceDetails* ADetails, QStringList& APostedIDs,
                                                     QStringList* ACashSheetIDs, QStringList AInvoiceIDs,
                                                     bool AIgnoreAuditDuplicates, QProgressBar* AProgress)
{
    QStringList header;
    if (Configuration())
        Configuration()->WriteLogHeader(header);
    const QString question = (Verify ? QStringLiteral("Verify") : QStringLiteral("Post")) + QStringLiteral(" Selected Invoices?");
    if (ShowExtendedInformationDlg(question, header, true, QString()) != mrOk)
        return false;
    ErrorList.clear();
    if (AProgress) {
        AProgress->setRange(0, int(AInvoiceIDs.size()));
        AProgress->setValue(0);
    }
    TPostingLogManager* log = PostingLogManager();
    log->BeginInvoiceLog();
    const QString context = ContextName();
    OutputReferenceNo = log->GetNextOutputReferenceNo(context);
    TqmPostingManager* manager = PostingManager();
    bool first = true;
    while (!AInvoiceIDs.isEmpty()) {
        PrepareBatchQueries(AInvoiceIDs);
        const auto close = qScopeGuard([this] {
            BatchQuery->Close();
            ItemQuery->Close();
        });
        manager->OpenQueryWithParams(BatchQuery, {});
        manager->OpenQueryWithParams(ItemQuery, {});
        // BeginPosting takes values from the data, so it has to wait until the first batch is
        // open, and the flag keeps later batches from calling it again. If that batch has no rows,
        // it gets false and empty strings and no field is read.
        if (first) {
            first = false;
            const bool empty = BatchQuery->IsEmpty();
            BatchQuery->First();
            BeginPosting(!empty && BatchQuery->FieldByName(QStringLiteral("Cust is an Account"))->AsInteger() != 0,
                         empty ? QString() : Text(BatchQuery, "Site ID"),
                         empty ? QString() : Text(BatchQuery, "Site Name"),
                         empty ? QString() : Text(BatchQuery, "Cash Sheet Id"));
        }
        for (BatchQuery->First(); !BatchQuery->Eof(); BatchQuery->Next()) {
            if (AProgress) {
                AProgress->setValue(AProgress->value() + 1);
                // Lets the progress bar repaint during the loop. Other pending events run here as
                // well, so code reached from them must not touch the batch queries.
                QCoreApplication::processEvents();
            }
            const QString id = Text(BatchQuery, "INVOICE_ID");
            SetCurrentInvoiceID(id);
            if (BuildExportInvoice(ADetails, id, AIgnoreAuditDuplicates, BatchQuery, ItemQuery)) {
                // Ids are returned in quoted form for use in SQL. ACashSheetIDs gets one entry per
                // posted invoice in the same order, so a sheet with three invoices appears three
                // times.
                APostedIDs.append(TQuorvelDataLayer::SQLQuotedValue(id));
                if (ACashSheetIDs)
                    ACashSheetIDs->append(Text(BatchQuery, "Cash Sheet Id"));
            }
        }
    }
    EndPosting();
    QString logFile;
    log->WriteInvoiceLog(context, OutputReferenceNo, logFile);
    ShowRunErrors(QStringLiteral("The following errors occured while posting invoices:"), logFile);
    return true;
}

// Builds the export lines in one of two ways. A consolidated invoice whose nominals are not to be
// merged gets one line per row of a separate component query; other invoices get one line per
// source line. AExport must already hold its department code, which is copied onto each line.
void TInvoicePostingController::FillExportLines(TInvoiceDetails& ADetails, TExportInvoice& AExport)
{
    // The rent reference goes into each code lookup. It is RENT unless the source lines contain
    // RENTCINS; with both present, the one that comes last wins.
    QString rentRef = QStringLiteral("RENT");
    for (const auto& line : ADetails.SourceLines())
        if (line->ItemRef == QLatin1String("RENT") || line->ItemRef == QLatin1String("RENTCINS"))
            rentRef = line->ItemRef;
    const int type = ADetails.GetInvoiceType();
    TInvoiceItemList* lines = AExport.ExportLines();
    // Call this after ItemRef is set, because StockCode is taken from it and an empty StockCode
    // fails TInvoiceItem::Validate.
    auto common = [&](TInvoiceItem& AItem) {
        AItem.StockCode = AItem.ItemRef;
        AItem.Department = AExport.DepartmentCode;
        AItem.Analysis1 = AExport.Analysis1;
        AItem.Analysis2 = AExport.Analysis2;
        AItem.Analysis3 = AExport.Analysis3;
        AItem.Analysis4 = AExport.Analysis4;
        AItem.Analysis5 = AExport.Analysis5;
        AItem.Analysis6 = AExport.Analysis6;
    };
    if (type == ConsolidatedInvoice && !MergeConsolidatedNominals()) {
        TQuorvelDataLayer* dl = QuorvelDataLayer();
        std::unique_ptr<TMWClientQuery> q(
            dl->CreateQuery(nullptr, QStringLiteral("TInvoicePostingController.OpenConsolidatedLines")));
        PostingManager()->OpenQueryWithParams(q.get(), {ADetails.InvoiceID});
        for (q->First(); !q->Eof(); q->Next()) {
            TInvoiceItem item;
            item.ItemRef = Text(q.get(), "Item_Ref");
            item.Description = Text(q.get(), "Description");
            // The last argument of the lookup below tells whether the line is without a VAT rate:
            // a rate of 20 passes false, 0 passes true. Registration and booking come from the
            // component row here, not from the invoice.
            const double rate = q->FieldByName(QStringLiteral("VATRate"))->AsFloat();
            NominalList()->GetNominalCode(ADetails.SiteID, item.ItemRef, rentRef, quint8(type),
                                          Text(q.get(), "REGISTRATION_NO"), Text(q.get(), "BookingNo"),
                                          item.NominalCode, item.TaxCode, !(rate > 0));
            item.ComponentInvoice = true;
            item.ComponentInvoiceRegistrationNo = Text(q.get(), "REGISTRATION_NO");
            item.ComponentItemRefDescription = Text(q.get(), "item_ref_desc");
            item.ComponentFromDate = q->FieldByName(QStringLiteral("FromDate"))->AsDateTime();
            item.ComponentToDate = q->FieldByName(QStringLiteral("ToDate"))->AsDateTime();
            item.ComponentModelName = Text(q.get(), "Model");
            item.ComponentAllocChartVehicleModel = item.ComponentModelName;
            item.ComponentStrippedRegNo = Text(q.get(), "STRIPPED_REG_NO");
            item.ComponentStrippedCurrentRegNo = Text(q.get(), "STRIPPED_CURRENT_REG_NO");
            item.ComponentMake = Text(q.get(), "Make");
            item.ComponentMakeAllocChartModel = item.ComponentMake + QLatin1Char(' ') + item.ComponentModelName;
            item.ComponentBookingNo = Text(q.get(), "Booking No");
            item.ComponentCurrentRegNo = Text(q.get(), "CURRENT_REG_NO");
            common(item);
            item.UnitPrice = q->FieldByName(QStringLiteral("NetPerItem"))->AsCurrency();
            item.Quantity = q->FieldByName(QStringLiteral("NoOfItems"))->AsInteger();
            item.Net = q->FieldByName(QStringLiteral("NetTotal"))->AsCurrency();
            item.VAT = q->FieldByName(QStringLiteral("VatAmount"))->AsCurrency();
            item.VATRate = rate;
            lines->AddCopy(item);
        }
        return;
    }
    for (const auto& source : ADetails.SourceLines()) {
        TInvoiceItem item;
        item.ItemRef = source->ItemRef;
        item.Description = source->Description;
        NominalList()->GetNominalCode(ADetails.SiteID, item.ItemRef, rentRef, quint8(type),
                                      ADetails.RegistrationNumber, ADetails.BookingNo, item.NominalCode,
                                      item.TaxCode, !(source->VATRate > 0));
        common(item);
        item.UnitPrice = source->UnitPrice;
        item.Quantity = source->Quantity;
        item.Net = source->Net;
        item.VAT = source->VAT;
        // The source line's rate travels as on consolidated lines; 0 would misstate taxed lines.
        item.VATRate = source->VATRate;
        item.ItemRefDescription = source->ItemRefDescription;
        item.RegNo = source->RegNo;
        lines->AddCopy(item);
    }
}

// Loads one invoice, copies it into an export invoice, checks it and posts it. An Exception at any
// of these steps becomes a line in ErrorList and a false result, so one bad invoice does not stop
// the run. The outcome is logged either way.
bool TInvoicePostingController::BuildExportInvoice(TInvoiceDetails* ADetails, const QString& AInvoiceID,
                                                   bool AIgnoreAuditDuplicates, TDataSet* ABatch, TDataSet* AItems)
{
    auto exportInvoice = std::make_unique<TExportInvoice>();
    bool success = false;
    QString errorLine;
    try {
        try {
            ADetails->LoadFromDataset(AInvoiceID, ABatch, AItems);
        } catch (const Exception& e) {
            // The id is put into the message because the outer handler prefixes the export
            // invoice's number, which has not been copied yet at this stage.
            throw Exception(QStringLiteral("Error Initializing invoice \"%1\" :%2").arg(AInvoiceID, e.Message()));
        }
        TExportInvoice& x = *exportInvoice;
        TInvoiceDetails& d = *ADetails;
        x.IsFinalInvoice = d.IsFinalInvoice;
        x.InvoiceID = d.InvoiceID;
        x.Notes_2 = d.OriginalInvoiceNo;
        x.OriginalInvoiceNo = d.OriginalInvoiceNo;
        x.SetInvoiceType(d.GetInvoiceType());
        x.InvoiceNo = d.InvoiceNo;
        if (x.InvoiceNo.isEmpty())
            throw EInvoiceNumberInvalid(QStringLiteral("Invalid invoice number ") + x.InvoiceNo);
        x.AccountNo = d.AccountNo;
        x.BookingNo = d.BookingNo;
        // The placeholder is set before the cut, so the length limit applies to it as well. That
        // limit depends on the invoice type: with a limit of 10, a 12-character order number loses
        // its last 2 characters.
        x.OrderNumber = d.OrderNumber.isEmpty() ? QStringLiteral("N/A") : d.OrderNumber;
        x.OrderNumber = x.OrderNumber.left(TInvoiceDetails::MaxOrderNumberLength(d.GetInvoiceType()));
        x.InvoiceDate = d.InvoiceDate;
        x.RequiredGroup = d.RequiredGroup;
        x.TotalNet = d.TotalNet;
        x.TotalVAT = d.TotalVAT;
        x.TotalNetAndTotalVAT = d.TotalNetAndTotalVAT;
        x.RegistrationNumber = d.RegistrationNumber;
        x.CurrentRegNo = d.CurrentRegNo;
        x.VehicleCostCentreRef = d.VehicleCostCentreRef;
        x.AccountCustomerName = d.AccountCustomerName;
        x.AccountCustomerFullName = d.AccountCustomerFullName;
        x.AccountCustomerNameName2 = d.AccountCustomerNameName2;
        x.AccountAddress1 = d.AccountAddress1;
        x.AccountAddress2 = d.AccountAddress2;
        x.AccountTown = d.AccountTown;
        x.AccountCounty = d.AccountCounty;
        x.AccountPostcode = d.AccountPostcode;
        x.SiteID = d.SiteID;
        x.CustIsAnAccount = d.CustIsAnAccount;
        x.RentalAgreementNumber = d.RentalAgreementNumber;
        x.DaySheetNumber = d.DaySheetNumber;
        x.CheckInDate = d.CheckInDate;
        x.DepartmentCode = d.DepartmentCode;
        x.ChargeFromDate = d.ChargeFromDate;
        x.ChargeToDate = d.ChargeToDate;
        x.VehicleModel = d.VehicleModel;
        x.DriverName = d.DriverName;
        x.SiteNominalCode = d.SiteNominalCode;
        x.DaysHire = d.DaysHire;
        x.VehicleDeptCode = d.VehicleDeptCode;
        x.VehicleCategoryType = d.VehicleCategoryType;
        x.StrippedRegNo = d.StrippedRegNo;
        x.StrippedCurrentRegNo = d.StrippedCurrentRegNo;
        x.InvoiceFromDate = d.InvoiceFromDate;
        x.InvoiceToDate = d.InvoiceToDate;
        x.VehicleMake = d.VehicleMake;
        x.MakeModel = d.MakeModel;
        x.MakeAllocChartModel = d.MakeAllocChartModel;
        x.ClientNo = d.ClientNo;
        x.CashAccountNomCode = d.CashAccountNomCode;
        x.Remarks = d.Remarks;
        // Has to follow the header copy, since DepartmentCode is read from x, and to come before
        // Validate, so that the lines exist when the invoice is checked.
        FillExportLines(d, x);
        const bool postCashClientsAddress = DMDBCONPostCashClientsAddress() && !x.CustIsAnAccount;
        x.Validate(GetMaxAccountNoLength());
        success = PostingManager()->PostInvoice(&x, postCashClientsAddress, AIgnoreAuditDuplicates);
    } catch (const Exception& e) {
        errorLine = QStringLiteral("Invoice No ") + exportInvoice->InvoiceNo + QStringLiteral(" : ") + e.Message();
        ErrorList.append(errorLine);
        success = false;
    }
    PostingLogManager()->LogInvoice(success, exportInvoice->InvoiceNo, exportInvoice->InvoiceDate,
                                    exportInvoice->TotalNet, exportInvoice->TotalVAT,
                                    exportInvoice->TotalNetAndTotalVAT,
                                    TInvoiceManager::GetInvoiceTypeName(exportInvoice->GetInvoiceType()), errorLine);
    return success;
}

// Posts one export invoice, whole or in two parts. The affixes are written into the caller's own
// lines, so a second call with the same object would add them twice. They go on before the split,
// so both parts inherit them through the copied lines.
bool TInvoicePostingController::PostExportInvoice(TInvoiceDetails* AExportInvoice, bool APostCashClientsAddress,
                                                  bool AIgnoreAuditDuplicates)
{
    if (!AExportInvoice->RegistrationNumber.isEmpty())
        AExportInvoice->ExportLines()->AddDescriptionAffixes(
            AccountsIniSwitch("PrefixRegistrationNumber") ? AExportInvoice->RegistrationNumber : QString(),
            AccountsIniSwitch("SuffixRegistrationNumber") ? AExportInvoice->RegistrationNumber : QString());
    if (!ShouldSplitInvoice())
        return PostInvoice(AExportInvoice, APostCashClientsAddress, AIgnoreAuditDuplicates);
    std::unique_ptr<TExportInvoice> invoicePart, creditPart;
    SplitInvoice(AExportInvoice, invoicePart, AccountsIniSwitch("ConcatenateItemRefs"), creditPart);
    bool ok = true;
    if (invoicePart)
        ok = PostInvoice(invoicePart.get(), APostCashClientsAddress, AIgnoreAuditDuplicates);
    // The credit note refers to its invoice by number, so it is held back when the invoice part
    // failed. A part that does not exist counts as success.
    if (ok && creditPart)
        ok = PostInvoice(creditPart.get(), APostCashClientsAddress, AIgnoreAuditDuplicates);
    return ok;
}

// Totals of 100, 20 and -30 give an invoice part with two lines and a credit note with one; 100
// and 20 give an invoice part only, and -30 alone a credit note only. An output pointer is set
// just when its part exists, so the caller has to test both. The lines are copied first, so
// merging does not alter those of AExportInvoice.
void TInvoicePostingController::SplitInvoice(TInvoiceDetails* AExportInvoice,
                                             std::unique_ptr<TExportInvoice>& AInvoicePart,
                                             bool AConcatenateItemRefs,
                                             std::unique_ptr<TExportInvoice>& ACreditNotePart)
{
    TInvoiceItemList copy(AExportInvoice->ExportLines());
    const int type = AExportInvoice->GetInvoiceType();
    // For a consolidated invoice the separate setting has to be on too. Without it FillExportLines
    // made one line per component, and merging here would collapse them again.
    const bool merge = ShouldMergeNominals() && !(type == ConsolidatedInvoice && !MergeConsolidatedNominals());
    if (merge) {
        if (!m_descItems) {
            m_descItems = TDescItemManager::GetInstance()->NewDescItem();
            m_descItems->LoadAllDescItems(true);
        }
        copy.MergeByNominalCode(AConcatenateItemRefs, m_descItems.get());
    }
    int positive = 0, negative = 0, zero = 0;
    // Counted after merging, because merging can change the outcome: 50 and -80 on one nominal
    // code become a single line of -30, so no invoice part is made.
    copy.CountBySign(positive, negative, zero);
    auto part = [&](bool ANegative) {
        auto result = std::make_unique<TExportInvoice>();
        result->CopyHeaderFrom(*AExportInvoice);
        TInvoiceItemList* lines = result->ExportLines();
        lines->Clear();
        // Each part takes the full set and then drops the lines of the wrong sign, which leaves
        // the shared copy intact for the other part.
        for (int i = 0; i < copy.Count(); ++i)
            lines->AddCopy(*copy.GetItem(i));
        lines->KeepBySign(ANegative);
        return result;
    };
    // The second condition covers invoices whose lines all total zero, or that have no lines: they
    // still yield an invoice part.
    if (positive > 0 || negative == 0) {
        AInvoicePart = part(false);
        AInvoicePart->InvoiceDetailsType = TInvoiceDetails::idtInvoice;
    }
    if (negative > 0) {
        // Done after the invoice part took its copies, so only the credit note lines get the
        // invoice number in front. AInvoicePart is set here, because a positive count created it
        // above.
        if (positive > 0)
            copy.AddDescriptionAffixes(AInvoicePart->InvoiceNo, QString());
        ACreditNotePart = part(true);
        ACreditNotePart->SetInvoiceType(type == 3 ? 11 : 12);
        ACreditNotePart->InvoiceDetailsType = TInvoiceDetails::idtCreditNote;
    }
    // With two documents the credit note needs a number of its own; a part that stands alone is
    // not given a new one.
    if (AInvoicePart && ACreditNotePart) {
        TqmPostingManager* manager = PostingManager();
        manager->LoadSiteDetails(AExportInvoice->SiteID);
        const QString issued = InvoiceManager()->GetNextInvoiceNumber(nullptr, AExportInvoice->SiteID, false, false);
        // A numbering that issues nothing would send a credit note without a number.
        if (issued.isEmpty())
            throw EInvoiceNumberInvalid(QStringLiteral("Invalid invoice number ") + issued);
        // Set before the notes below, which quote both numbers. Neither part has been posted yet,
        // so an exception up to here leaves both unsent.
        ACreditNotePart->InvoiceNo = manager->GetAccountsInvoiceNo(issued);
        AInvoicePart->Notes_1 = QStringLiteral("Ref. Credit Note ") + ACreditNotePart->InvoiceNo;
        ACreditNotePart->Notes_1 = QStringLiteral("Ref. Invoice ") + AInvoicePart->InvoiceNo;
    }
}

// True when there was nothing to do or everything was posted. AFailed is the number of ids minus
// those posted, so 10 ids with 7 posted give 3. Invoices for which the batch query returned no row
// count as failed, and so does the whole selection when the user declines.
bool TInvoicePostingController::PostInvoices(TInvoice* AInvoices, QProgressBar* AProgress, int& APosted,
                                             int& AFailed)
{
    APosted = AFailed = 0;
    if (AInvoices->IsEmpty())
        return true;
    std::unique_ptr<TInvoiceDetails> details = NewInvoiceDetails();
    details->ClientAccountRefEnabled =
        QuorvelAppClientConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientAccountRefEnabled();
    QStringList ids;
    for (AInvoices->First(); !AInvoices->Eof(); AInvoices->Next())
        ids.append(TQuorvelDataLayer::SQLQuotedValue(AInvoices->GetInvoiceID()));
    QStringList posted, cashSheets;
    PostSelectedInvoices(details.get(), posted, &cashSheets, ids, DMDBCONIgnoreAuditDuplicates(), AProgress);
    APosted = int(posted.size());
    AFailed = int(ids.size()) - APosted;
    return AFailed == 0;
}

// Posts receipts one by one. Those already marked as posted are left out by the query, so the
// caller finds them neither in APostedReceiptNos nor among the errors.
void TInvoicePostingController::PostPayments(const QStringList& AReceiptNos, QStringList& APostedReceiptNos,
                                             QStringList* ABankingSheets, QProgressBar* AProgress)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> q(dl->CreateQuery(nullptr, QStringLiteral("TfrmPayments.LoadPaymentsToPost")));
    q->SetSQL(TQuorvelDataLayer::AddWhereClause(
        q->SQL(),
        // A receipt another workstation posted meanwhile is not posted twice.
        QStringLiteral("p.\"Receipt No\" in (%1) and coalesce(p.\"Posted_to_Accounts\", 0) = 0")
            .arg(JoinQuotedIDs(AReceiptNos)),
        true));
    PostingManager()->OpenQueryWithParams(q.get(), {});
    // Leaving here keeps an empty selection from starting a log or drawing a reference number.
    if (q->IsEmpty())
        return;
    ErrorList.clear();
    TPostingLogManager* log = PostingLogManager();
    log->BeginPaymentLog();
    const QString context = ContextName();
    OutputReferenceNo = log->GetNextOutputReferenceNo(context);
    q->First();
    // Called once with the site of the first row, even if later rows belong to other sites; each
    // payment carries its own SiteID.
    BeginPayments(Text(q.get(), "Site ID"));
    for (; !q->Eof(); q->Next()) {
        TPaymentDetails payment;
        payment.AccountRef = Text(q.get(), "Account Reference");
        payment.PaymentDate = q->FieldByName(QStringLiteral("Date"))->AsDateTime();
        payment.ReceiptNo = Text(q.get(), "Receipt No");
        payment.BankAccountNo = Text(q.get(), "bank_account_no");
        payment.PaymentType = Text(q.get(), "Type");
        payment.NominalCode = Text(q.get(), "Nominal A/C Ref");
        payment.NetAmount = q->FieldByName(QStringLiteral("Net Amount"))->AsCurrency();
        payment.Details = Text(q.get(), "Details");
        payment.SiteID = Text(q.get(), "Site ID");
        payment.AccountName = Text(q.get(), "account_name");
        payment.Address1 = Text(q.get(), "address_1");
        payment.Address2 = Text(q.get(), "address_2");
        payment.Town = Text(q.get(), "town");
        payment.County = Text(q.get(), "county");
        payment.Postcode = Text(q.get(), "postcode");
        payment.Email = Text(q.get(), "email");
        payment.Telephone = Text(q.get(), "telephone");
        QString error;
        bool ok = false;
        // The try block covers a single receipt, so after an Exception ok stays false and the loop
        // moves on. A plain false from PostPayment leaves error empty and adds nothing to
        // ErrorList here.
        try {
            ok = PostPayment(&payment);
        } catch (const Exception& e) {
            error = QStringLiteral("Receipt No ") + payment.ReceiptNo + QStringLiteral(" : ") + e.Message();
            ErrorList.append(error);
        }
        if (ok) {
            APostedReceiptNos.append(TQuorvelDataLayer::SQLQuotedValue(payment.ReceiptNo));
            if (ABankingSheets)
                ABankingSheets->append(Text(q.get(), "Banking Sheet Ref"));
        }
        log->LogPayment(ok, payment.ReceiptNo, payment.PaymentDate, payment.NetAmount, error);
        // Only advances from the current value; unlike in the invoice run, the range and starting
        // value are left to the caller.
        if (AProgress)
            AProgress->setValue(AProgress->value() + 1);
    }
    EndPayments();
    QString logFile;
    log->WritePaymentLog(context, OutputReferenceNo, logFile);
    ShowRunErrors(QStringLiteral("The following errors occured while posting payments:"), logFile);
}
