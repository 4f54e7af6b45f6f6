/*
 * Writes invoices to an export file through a template and delivers that file. BeginPosting
 * chooses template and folders, resets the totals and writes the header; PostInvoice writes the
 * detail records and adds to the totals; EndPosting writes the footer, copies the file out, notes
 * it in the manifest and uploads it if configured. The calls must come in that order, since they
 * share the export manager and the info item. TExportInvoiceItem is the view a template reads: it
 * answers from the invoice, or from the line it currently points at.
 */
#include "AccountingInterface/uCustomExportInvoicePostingController.h"

#include "AccountingInterface/UInvoiceDetails.h"
#include "AccountingInterface/uExportManager.h"
#include "AccountingInterface/uInvoiceItem.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uQuorvelPostingExportInfoManager.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Source/billing/uInvoiceManager.h"
#include "vcl/CodePage1252.h"

#include <QDir>
#include <QFile>

// ---------------------------------------------------------------- TExportInvoice

TExportInvoice::TExportInvoice(TqmBusinessComponent* AParent, TComponent* AOwner) : TInvoiceDetails(AParent, AOwner) {}

TExportInvoice::~TExportInvoice() = default;

// One item object serves all lines and is only moved to another index. A pointer from an earlier
// call therefore shows the new line after the next call, so finish with one line before asking for
// another. The invoice owns the item.
TExportInvoiceItem* TExportInvoice::GetItem(int AIndex)
{
    if (!m_item)
        m_item = std::make_unique<TExportInvoiceItem>(this);
    m_item->SetLineIndex(AIndex);
    return m_item.get();
}

int TExportInvoice::GetItemCount() const
{
    return ExportLines() ? ExportLines()->Count() : 0;
}

// ---------------------------------------------------------------- TExportInvoiceItem

TExportInvoiceItem::TExportInvoiceItem(TExportInvoice* AInvoice) : TComponent(nullptr), m_invoice(AInvoice) {}

// The line at the current index, or null when there is no list or the index is outside it: with
// three lines, 0 to 2 give a line and 3 gives null. The line getters test for null, so an invoice
// exported as a single record works even if it has no lines.
const TInvoiceItem* TExportInvoiceItem::Line() const
{
    const TInvoiceItemList* lines = m_invoice->ExportLines();
    return lines && m_lineIndex >= 0 && m_lineIndex < lines->Count() ? lines->GetItem(m_lineIndex) : nullptr;
}

// Type 14 carries booking and vehicle details on its lines. The getters that ask this read the
// line's Component fields for that type and the invoice's own fields for the others.
bool TExportInvoiceItem::Consolidated() const
{
    return m_invoice->GetInvoiceType() == 14;
}

// The pattern of the getters that depend on Consolidated: invoice value first, else the line's,
// else an empty value when there is no line.
QString TExportInvoiceItem::GetBookingNo() const
{
    if (!Consolidated())
        return m_invoice->BookingNo;
    const TInvoiceItem* line = Line();
    return line ? line->ComponentBookingNo : QString();
}

// Text that is not a whole number, or too large for an int, gives 0, as toInt does.
int TExportInvoiceItem::GetInvoiceNo() const
{
    return m_invoice->InvoiceNo.toInt();
}

QString TExportInvoiceItem::GetOriginalInvoiceNo() const
{
    return m_invoice->OriginalInvoiceNo;
}

QString TExportInvoiceItem::GetAccountNo() const
{
    return m_invoice->AccountNo;
}

QString TExportInvoiceItem::GetOrderNumber() const
{
    return m_invoice->OrderNumber;
}

QString TExportInvoiceItem::GetBillingAddress() const
{
    return m_invoice->BillingAddress;
}

QString TExportInvoiceItem::GetDescription() const
{
    return m_invoice->Description;
}

TDateTime TExportInvoiceItem::GetInvoiceDate() const
{
    return m_invoice->InvoiceDate;
}

// Calculated, not stored: one year after the invoice date, so 3 March 2024 gives 3 March 2025.
TDateTime TExportInvoiceItem::GetInvoiceDueDate() const
{
    return IncYear(m_invoice->InvoiceDate, 1);
}

Currency TExportInvoiceItem::GetTotalNet() const
{
    return m_invoice->TotalNet;
}

Currency TExportInvoiceItem::GetTotalVAT() const
{
    return m_invoice->TotalVAT;
}

Currency TExportInvoiceItem::GetTotalNetAndTotalVAT() const
{
    return m_invoice->TotalNetAndTotalVAT;
}

QString TExportInvoiceItem::GetNotes_1() const
{
    return m_invoice->Notes_1;
}

QString TExportInvoiceItem::GetNotes_2() const
{
    return m_invoice->Notes_2;
}

QString TExportInvoiceItem::GetNotes_3() const
{
    return m_invoice->Notes_3;
}

QString TExportInvoiceItem::GetRegistration_Number() const
{
    if (!Consolidated())
        return m_invoice->RegistrationNumber;
    const TInvoiceItem* line = Line();
    return line ? line->ComponentInvoiceRegistrationNo : QString();
}

QString TExportInvoiceItem::GetCurrentRegNo() const
{
    if (!Consolidated())
        return m_invoice->CurrentRegNo;
    const TInvoiceItem* line = Line();
    return line ? line->ComponentCurrentRegNo : QString();
}

QString TExportInvoiceItem::GetQuorAccountName() const
{
    return m_invoice->AccountCustomerName;
}

QString TExportInvoiceItem::GetQuorAccountFullName() const
{
    return m_invoice->AccountCustomerFullName;
}

QString TExportInvoiceItem::GetQuorAccountNameName2() const
{
    return m_invoice->AccountCustomerNameName2;
}

QString TExportInvoiceItem::GetQuorAccountAddress1() const
{
    return m_invoice->AccountAddress1;
}

QString TExportInvoiceItem::GetQuorAccountAddress2() const
{
    return m_invoice->AccountAddress2;
}

QString TExportInvoiceItem::GetQuorAccountTown() const
{
    return m_invoice->AccountTown;
}

QString TExportInvoiceItem::GetQuorAccountCounty() const
{
    return m_invoice->AccountCounty;
}

QString TExportInvoiceItem::GetQuorAccountPostcode() const
{
    return m_invoice->AccountPostcode;
}

QString TExportInvoiceItem::GetSiteID() const
{
    return m_invoice->SiteID;
}

QString TExportInvoiceItem::GetRANumber() const
{
    return m_invoice->RentalAgreementNumber;
}

QString TExportInvoiceItem::GetDaySheetNumber() const
{
    return m_invoice->DaySheetNumber;
}

TDateTime TExportInvoiceItem::GetCheckInDate() const
{
    return m_invoice->CheckInDate;
}

// The type's name comes from the invoice manager, not from a field of the invoice.
QString TExportInvoiceItem::GetFinancialComponentType() const
{
    return TInvoiceManager::GetInvoiceTypeName(m_invoice->GetInvoiceType());
}

QString TExportInvoiceItem::GetVehicleCostCentreRef() const
{
    return m_invoice->VehicleCostCentreRef;
}

// Set by PostInvoice before the record is written; all records of one invoice carry the same
// number.
int TExportInvoiceItem::GetInvoiceExportSequenceNo() const
{
    return m_sequenceNo;
}

// From the current line, whatever the invoice type. In a single-record export that is the first
// line, since PostInvoice then asks for item 0 only.
QString TExportInvoiceItem::GetNominalCode() const
{
    const TInvoiceItem* line = Line();
    return line ? line->NominalCode : QString();
}

QString TExportInvoiceItem::GetDetails() const
{
    const TInvoiceItem* line = Line();
    return line ? line->ItemRef : QString();
}

QString TExportInvoiceItem::GetDepartment() const
{
    const TInvoiceItem* line = Line();
    return line ? line->Department : QString();
}

QString TExportInvoiceItem::GetAnalysis1() const
{
    const TInvoiceItem* line = Line();
    return line ? line->Analysis1 : QString();
}

QString TExportInvoiceItem::GetAnalysis2() const
{
    const TInvoiceItem* line = Line();
    return line ? line->Analysis2 : QString();
}

QString TExportInvoiceItem::GetAnalysis3() const
{
    const TInvoiceItem* line = Line();
    return line ? line->Analysis3 : QString();
}

QString TExportInvoiceItem::GetAnalysis4() const
{
    const TInvoiceItem* line = Line();
    return line ? line->Analysis4 : QString();
}

QString TExportInvoiceItem::GetAnalysis5() const
{
    const TInvoiceItem* line = Line();
    return line ? line->Analysis5 : QString();
}

QString TExportInvoiceItem::GetAnalysis6() const
{
    const TInvoiceItem* line = Line();
    return line ? line->Analysis6 : QString();
}

// Written as 1 or 0, while the info item's ExportType uses -1 and 0 for the same distinction.
int TExportInvoiceItem::GetAccountCustomer() const
{
    return m_invoice->CustIsAnAccount ? 1 : 0;
}

// Without a line this is 0, so a template cannot tell a missing line from a tax code of 0.
int TExportInvoiceItem::GetTaxCode() const
{
    const TInvoiceItem* line = Line();
    return line ? line->TaxCode : 0;
}

QString TExportInvoiceItem::GetStockCode() const
{
    const TInvoiceItem* line = Line();
    return line ? line->StockCode : QString();
}

Currency TExportInvoiceItem::GetNet() const
{
    const TInvoiceItem* line = Line();
    return line ? line->Net : Currency();
}

Currency TExportInvoiceItem::GetVAT() const
{
    const TInvoiceItem* line = Line();
    return line ? line->VAT : Currency();
}

int TExportInvoiceItem::GetChargeVAT() const
{
    const TInvoiceItem* line = Line();
    return line ? line->GetChargeVat() : 0;
}

QString TExportInvoiceItem::GetInvoiceLineDescription() const
{
    const TInvoiceItem* line = Line();
    return line ? line->Description : QString();
}

// Counted from 1, unlike the line index, because PostInvoice sets it to i + 1.
int TExportInvoiceItem::GetItemLineNumber() const
{
    return m_itemLineNumber;
}

// Invoice 1042, third line gives "1042-3". It builds on GetInvoiceNo, so an invoice number that is
// not numeric puts 0 in front of the dash.
QString TExportInvoiceItem::GetUniqueLineId() const
{
    return QString::number(GetInvoiceNo()) + QLatin1Char('-') + QString::number(m_itemLineNumber);
}

QString TExportInvoiceItem::GetVehicleCategoryType() const
{
    return m_invoice->VehicleCategoryType;
}

// Net plus VAT of this line alone. PostInvoice adds it to the run's total when lines are exported
// singly.
Currency TExportInvoiceItem::GetGross() const
{
    const TInvoiceItem* line = Line();
    return line ? Currency(line->Net + line->VAT) : Currency();
}

QString TExportInvoiceItem::GetInvoiceItemRegNo() const
{
    const TInvoiceItem* line = Line();
    return line ? line->RegNo : QString();
}

// The invoice owns this item, so the pointer is good for as long as the item is.
TExportInvoice* TExportInvoiceItem::GetParentExportInvoice() const
{
    return m_invoice;
}

QString TExportInvoiceItem::GetStrippedRegNo() const
{
    if (!Consolidated())
        return m_invoice->StrippedRegNo;
    const TInvoiceItem* line = Line();
    return line ? line->ComponentStrippedRegNo : QString();
}

QString TExportInvoiceItem::GetStrippedCurrentRegNo() const
{
    if (!Consolidated())
        return m_invoice->StrippedCurrentRegNo;
    const TInvoiceItem* line = Line();
    return line ? line->ComponentStrippedCurrentRegNo : QString();
}

// A consolidated invoice without a current line gives the zero date, not today's.
TDateTime TExportInvoiceItem::GetInvoiceFromDate() const
{
    if (!Consolidated())
        return m_invoice->InvoiceFromDate;
    const TInvoiceItem* line = Line();
    return line ? line->ComponentFromDate : TDateTime(0.0);
}

TDateTime TExportInvoiceItem::GetInvoiceToDate() const
{
    if (!Consolidated())
        return m_invoice->InvoiceToDate;
    const TInvoiceItem* line = Line();
    return line ? line->ComponentToDate : TDateTime(0.0);
}

QString TExportInvoiceItem::GetVehicleMake() const
{
    if (!Consolidated())
        return m_invoice->VehicleMake;
    const TInvoiceItem* line = Line();
    return line ? line->ComponentMake : QString();
}

QString TExportInvoiceItem::GetAllocChartVehicleModel() const
{
    if (!Consolidated())
        return m_invoice->VehicleModel;
    const TInvoiceItem* line = Line();
    return line ? line->ComponentAllocChartVehicleModel : QString();
}

QString TExportInvoiceItem::GetMakeModel() const
{
    if (!Consolidated())
        return m_invoice->MakeAllocChartModel;
    const TInvoiceItem* line = Line();
    return line ? line->ComponentMakeAllocChartModel : QString();
}

QString TExportInvoiceItem::GetMakeAllocChartModel() const
{
    if (!Consolidated())
        return m_invoice->MakeAllocChartModel;
    const TInvoiceItem* line = Line();
    return line ? line->ComponentMakeAllocChartModel : QString();
}

QString TExportInvoiceItem::GetClientNo() const
{
    return m_invoice->ClientNo;
}

QString TExportInvoiceItem::GetCashAccountNomCode() const
{
    return m_invoice->CashAccountNomCode;
}

QString TExportInvoiceItem::GetRemarks() const
{
    return m_invoice->Remarks;
}

// ---------------------------------------------------------------- the controller

namespace {

// Decides the sign in PostInvoice: types 3 and 10 add to the run's total, the others are taken
// off.
bool IsSalesType(int AType)
{
    return AType == 3 || AType == 10;
}

} // namespace

TTemplateExportInvoicePostingController::TTemplateExportInvoicePostingController(TComponent* AOwner,
                                                                                 TPostingConfiguration* AConfiguration)
    : TInvoicePostingController(AOwner, AConfiguration)
{
}

TTemplateExportInvoicePostingController::~TTemplateExportInvoicePostingController() = default;

// The one way to the configuration in this controller. Because the cast also fails on null, a
// missing configuration and one of another kind raise the same exception, and callers need no
// check of their own.
TTemplatePostingConfiguration* TTemplateExportInvoicePostingController::TemplateConfiguration() const
{
    auto* configuration = dynamic_cast<TTemplatePostingConfiguration*>(Configuration());
    if (!configuration)
        throw ETemplateExportInvoicePostingControllerException(
            QStringLiteral("The posting configuration is not a template configuration"));
    return configuration;
}

bool TTemplateExportInvoicePostingController::ShouldSplitInvoice()
{
    return TemplateConfiguration()->GetSplitInvoiceCreditNote();
}

bool TTemplateExportInvoicePostingController::ShouldMergeNominals()
{
    return TemplateConfiguration()->GetMergeNominalCodes();
}

void TTemplateExportInvoicePostingController::CreateExportManager(bool AAccountMode)
{
    TTemplatePostingConfiguration* configuration = TemplateConfiguration();
    m_exportManager = std::make_unique<TExportManager>(nullptr);
    const QString accountTemplate = configuration->GetInvoiceAccountClientsTemplatePath();
    // Account mode needs both the request and a template path of its own. Without that path the
    // run falls back to the general template, and the folder choices here and in EndPosting
    // follow, since they test this flag and not the argument.
    m_accountMode = AAccountMode && !accountTemplate.isEmpty();
    m_templateIndex = m_exportManager->AddTemplate(m_accountMode ? accountTemplate
                                                                 : configuration->GetTemplateInvoicesTemplatePath());
    // The work file's folder. In account mode an empty account archive falls back to the general
    // one, so the account template can be set without a separate archive.
    const QString accountArchive = configuration->GetAccountInvoiceExportArchivePath();
    m_exportManager->SetExportFolder(PreparedExportFolder(m_accountMode && !accountArchive.isEmpty()
                                                              ? accountArchive
                                                              : configuration->GetExportDirectoryArchive()));
}

// Throws until BeginPosting has created the manager, which stops PostInvoice from writing without
// a template.
TExportManager* TTemplateExportInvoicePostingController::GetExportManager() const
{
    if (!m_exportManager)
        throw ETemplateExportInvoicePostingControllerException(QStringLiteral("Export Manager not instanciated"));
    return m_exportManager.get();
}

void TTemplateExportInvoicePostingController::BeginPosting(bool ACustIsAnAccount, const QString& ASiteID,
                                                           const QString& ASiteName, const QString& ACashSheetID)
{
    TInvoicePostingController::BeginPosting(ACustIsAnAccount, ASiteID, ASiteName, ACashSheetID);
    // Dropped before the new one is made: if the configuration check in CreateExportManager
    // throws, no manager of an earlier run is left for PostInvoice to write to.
    m_exportManager.reset();
    CreateExportManager(ACustIsAnAccount);
    // The item belongs to the info manager and is fetched, not created, here. Its line count and
    // total are therefore reset for this run, or earlier figures could end up in the footer.
    m_infoItem = QuorvelPostingExportInfoManager()->Item();
    m_infoItem->NumberDetailLines = 0;
    m_infoItem->FinancialTotal = Currency();
    m_infoItem->ExportType = ACustIsAnAccount ? -1 : 0;

    TExportTemplate* exportTemplate = m_exportManager->Templates(m_templateIndex);
    // The file name is built in steps, each working on the last one's result: date tags, day sheet
    // number, export number. With export number 57, "<%exportno%>" becomes "57". The name must be
    // complete before the header below is exported.
    QString fileName = ExpandDateTags(exportTemplate->ExportFileName(), Now());
    fileName.replace(QLatin1String("<%daysheetno%>"), ACashSheetID);
    fileName.replace(QLatin1String("<%exportno%>"), QString::number(OutputReferenceNo));
    exportTemplate->SetExportFileName(ExpandExportNoTags(OutputReferenceNo, fileName));

    // Drawn on the server so that two workstations never share a number; otherwise unused.
    TPostingConfigGroup* group = QuorvelAppClientConfigManager()->PostingConfigGroup();
    group->DrawNextTemplatePostingNo();
    m_currentSequenceNo = 0;
    // The header record sees the info item only, as no invoice is at hand yet. Name and totals
    // have to be set before this call.
    exportTemplate->Export({m_infoItem}, QStringLiteral("Headerfields"), true);
}

// Returns true or throws; it has no false result. The two flags are ignored, as their missing
// names show.
bool TTemplateExportInvoicePostingController::PostInvoice(TInvoiceDetails* AExportInvoice, bool, bool)
{
    TExportManager* manager = GetExportManager();
    const int type = AExportInvoice->GetInvoiceType();
    // Both refusals, this one and the cast below, come before a sequence number is drawn, so a
    // refused invoice uses none up.
    if (type == 15 || type == 16)
        throw ETemplateExportInvoicePostingControllerException(
            QStringLiteral("Purchase Invoice and Purchase Credit Note Template Export not yet available."));
    auto* invoice = dynamic_cast<TExportInvoice*>(AExportInvoice);
    if (!invoice)
        throw ETemplateExportInvoicePostingControllerException(QStringLiteral("The invoice is not an export invoice"));
    const bool exportLines = TemplateConfiguration()->GetExportInvoiceLines();
    // With line export off the invoice makes one record. With it on, an invoice without lines
    // makes no record and leaves the totals alone.
    const int count = exportLines ? invoice->GetItemCount() : 1;
    // The drawn number is the stored one, which the draw advances: the invoice takes the one above.
    m_currentSequenceNo = QuorvelAppClientConfigManager()->PostingConfigGroup()->DrawNextInvoiceExportSequenceNo() + 1;
    TExportTemplate* exportTemplate = manager->Templates(m_templateIndex);
    for (int i = 0; i < count; ++i)
    {
        // Moves the shared item to line i. Its sequence and line numbers must then be set before
        // Export reads them.
        TExportInvoiceItem* item = invoice->GetItem(i);
        item->SetInvoiceExportSequenceNo(m_currentSequenceNo);
        item->SetItemLineNumber(i + 1);
        // The last argument is true for the invoice's final record only. The info item goes along
        // as it stood before this record was counted.
        exportTemplate->Export({m_infoItem, item}, QStringLiteral("Detailfields"), i == count - 1);
        m_infoItem->NumberDetailLines += 1;
        // One record for the whole invoice: its gross total, not its first line's.
        const Currency gross = exportLines ? item->GetGross() : invoice->TotalNetAndTotalVAT;
        // The total is signed: a type 3 invoice of 120.00 followed by a type outside 3 and 10 of
        // 50.00 leaves 70.00. EndPosting turns the sign into an indicator.
        if (IsSalesType(type))
            m_infoItem->FinancialTotal += gross;
        else
            m_infoItem->FinancialTotal -= gross;
    }
    return true;
}

void TTemplateExportInvoicePostingController::EndPosting()
{
    TInvoicePostingController::EndPosting();
    TExportManager* manager = GetExportManager();
    TTemplatePostingConfiguration* configuration = TemplateConfiguration();
    // The footer shows an amount without a sign and a letter beside it: -30.00 becomes 30.00 with
    // "C", while zero and above keep their value with "D". This changes the shared item, so it has
    // to come after the last invoice and before the footer.
    if (m_infoItem->FinancialTotal >= Currency())
        m_infoItem->TotalDebitCreditIndicator = QStringLiteral("D");
    else
    {
        m_infoItem->TotalDebitCreditIndicator = QStringLiteral("C");
        m_infoItem->FinancialTotal = -m_infoItem->FinancialTotal;
    }
    TExportTemplate* exportTemplate = manager->Templates(m_templateIndex);
    exportTemplate->Export({m_infoItem}, QStringLiteral("Footerfields"), true);
    QString workFileName, exportFileName;
    // Closes the export and supplies two names: the work file's in the export folder and the one
    // the delivered file gets.
    exportTemplate->FinishExport(workFileName, exportFileName);

    const QString accountPath = configuration->GetAccountInvoiceExportPath();
    // Same rule as for the archive: the account path counts only in account mode and only if it is
    // set.
    const QString destination =
        PreparedExportFolder(m_accountMode && !accountPath.isEmpty() ? accountPath : configuration->GetExportDirectory());
    // Joined without adding a separator, so the export folder has to end in one. The target goes
    // through QDir::filePath, which adds it where needed.
    const QString workFile = manager->GetExportFolder() + workFileName;
    const QString target = QDir(destination).filePath(exportFileName);
    // A copy that does not arrive fails the run, so nothing is marked posted; the work file stays.
    CopyExportFile(workFile, target);
    // Written only once the copy has arrived. The upload comes later, so if it throws, the copied
    // file and the manifest line are already there.
    WriteManifestLine(exportFileName);

    // No settings, or FTP switched off, ends the run with the local copy. The upload sends the
    // work file under the export file's name, not the copy just made.
    TFTPSettings* ftp = configuration->GetFTPSettings();
    if (ftp && ftp->GetFTPEnabled())
        UploadExportFile(workFile, exportFileName, ftp->GetFTPHost(), ftp->GetFTPUserID(), ftp->GetFTPPassword(), false,
                         ftp->GetFTPHostPath(), ftp->GetFTPPort());
}

// Adds one line about the delivered file to the manifest; an empty path means that no manifest is
// kept.
void TTemplateExportInvoicePostingController::WriteManifestLine(const QString& AExportFileName)
{
    const QString path = TemplateConfiguration()->GetTemplateExportFileManifestPath();
    if (path.isEmpty())
        return;
    // The manifest never fails the run, but a line it lacks is logged with the reason.
    QString failure;
    try {
        // Opened for appending, so the lines of earlier runs stay; the QFile closes itself when
        // the block is left.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            failure = file.errorString();
        } else {
            // Read once, so date and time belong to the same moment even around midnight.
            const TDateTime now = Now();
            // Three fields: False, the file name and a text such as Created On 05/03/2024 at
            // 14:07. Both values go in with a single arg call, so a "%2" inside a file name is not
            // taken for a placeholder.
            const QString line =
                QStringLiteral("False,%1,%2\r\n")
                    .arg(ExportQuoted(AExportFileName),
                         ExportQuoted(QStringLiteral("Created On ") + ExportDateText(QStringLiteral("dd/mm/yyyy"), now)
                                      + QStringLiteral(" at ") + ExportDateText(QStringLiteral("hh:nn"), now)));
            // QFile buffers what is written, so a full disk may only show at the flush; both
            // results are checked.
            if (file.write(ToCodePage1252(line)) < 0 || !file.flush())
                failure = file.errorString();
        }
    } catch (const Exception& e) {
        // An exception is turned into the same failure text as a file error, which keeps it from
        // reaching EndPosting and stopping the upload.
        failure = e.Message();
    }
    if (!failure.isEmpty())
        qWarning("The export manifest %s has no line for %s: %s", qPrintable(path), qPrintable(AExportFileName),
                 qPrintable(failure));
}
