/*
 * Turns each posted invoice into one line of quoted values in the day's file of its site.
 * BeginPosting prepares the folder and picks a free file name, PostInvoice builds, validates and
 * writes one record, and EndPosting closes the file or deletes it when nothing was written. The
 * open file is the state shared between these calls, and writing without it raises an exception.
 * Building also sorts the charge lines and gives them their texts.
 */
#include "AccountingInterface/CustomExport/uMNQExportInvoicePostingController.h"

#include "AccountingInterface/GlobExport.h"
#include "AccountingInterface/UDMQuorvelDB.h"
#include "AccountingInterface/uInvoiceItem.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"
#include "vcl/StrUtils.h"

#include <QDir>
#include <QFileInfo>

TMNQ_ExportRecord::TMNQ_ExportRecord(TqmBusinessComponent* AParent, TComponent* AOwner)
    : TInvoiceDetails(AParent, AOwner)
{
}

TMNQ_ExportRecord::~TMNQ_ExportRecord() = default;

TMNQExportInvoicePostingController::TMNQExportInvoicePostingController(TComponent* AOwner,
                                                                       TPostingConfiguration* AConfiguration)
    : TInvoicePostingController(AOwner, AConfiguration)
{
}

TMNQExportInvoicePostingController::~TMNQExportInvoicePostingController() = default;

TMNQPostingConfiguration* TMNQExportInvoicePostingController::MNQConfiguration() const
{
    // The cast gives null for a missing configuration as well as for one of another kind, and both
    // end in the exception.
    auto* configuration = dynamic_cast<TMNQPostingConfiguration*>(Configuration());
    if (!configuration)
        throw EMNQExportInvoicePostingController(
            QStringLiteral("The posting configuration is not a customer-specific export configuration"));
    return configuration;
}

void TMNQExportInvoicePostingController::BeginPosting(bool ACustIsAnAccount, const QString& ASiteID,
                                                      const QString& ASiteName, const QString& ACashSheetID)
{
    TInvoicePostingController::BeginPosting(ACustIsAnAccount, ASiteID, ASiteName, ACashSheetID);
    // Lets go of a file left from an earlier run. If one of the steps below fails, there is no
    // open file and PostInvoice refuses to write.
    m_exportFile.reset();
    const QString exportFolder = MNQConfiguration()->GetExportDirectory();
    // Cut to eight characters first and cleaned afterwards, so the result can be shorter: "North
    // Yard Depot" gives "North Ya" and then "NorthYa".
    QString shortName = ASiteName.left(8);
    shortName.remove(u' ');
    // The site's name becomes a folder and a file name: it never leads out of the export folder.
    shortName.remove(u'/');
    shortName.remove(u'\\');
    shortName.remove(u'.');
    const QString siteFolder = IncludeTrailingPathDelimiter(exportFolder) + shortName;
    // Creates one level only, so the export folder itself must exist already.
    if (!QFileInfo(siteFolder).isDir() && !QDir().mkdir(siteFolder))
        throw EMNQExportInvoicePostingController(QStringLiteral("Unable to create export folder: ") + siteFolder);

    // The list of sites is written by the shared data module if there is one, otherwise by a
    // temporary one that lives until this method returns.
    std::unique_ptr<TDMQuorvelDB> ownModule;
    TDMQuorvelDB* module = DMQuorvelDB();
    if (!module) {
        ownModule = std::make_unique<TDMQuorvelDB>();
        module = ownModule.get();
    }
    module->WriteSitesFile(exportFolder);

    const QString baseName = shortName.left(3) + FormatDateTime(QStringLiteral("ddmm"), Now());
    const QString folder = IncludeTrailingPathDelimiter(siteFolder);
    QString file = folder + baseName + QStringLiteral(".csv");
    // Each round tests the name built in the round before. The plain name is tried first, then A
    // to Z; when Z exists too, the letter has moved past Z and the run stops, so a day holds at
    // most 27 files.
    for (char letter = 'A'; QFileInfo::exists(file); ++letter) {
        // An earlier export of the day is never replaced: it may not have been collected yet.
        if (letter > 'Z')
            throw EMNQExportInvoicePostingController(
                QStringLiteral("Too many files. \"%1\" exists already; nothing was exported and no file was replaced.")
                    .arg(file));
        file = folder + baseName + QLatin1Char(letter) + QStringLiteral(".csv");
    }
    m_exportFile = std::make_unique<TExportFile>(file, true, false);
}

bool TMNQExportInvoicePostingController::PostInvoice(TInvoiceDetails* AExportInvoice, bool, bool)
{
    if (!m_exportFile)
        throw EMNQExportInvoicePostingController(QStringLiteral("TMNQ_Export.PostInvoice: FExportFile is nil"));
    TMNQ_ExportRecord record;
    BuildExportRecord(AExportInvoice, &record);
    // Validation has to come before writing: a refused invoice then leaves no half record behind,
    // and the run can go on with the next one.
    ValidateExportRecord(&record);
    WriteExportRecord(&record);
    return true;
}

void TMNQExportInvoicePostingController::EndPosting()
{
    TInvoicePostingController::EndPosting();
    // No file means the run never got as far as opening one, so there is nothing to close.
    if (!m_exportFile)
        return;
    // Removes the file of a run in which every invoice was refused, which also frees its name for
    // the next run.
    m_exportFile->DeleteIfEmpty();
    m_exportFile.reset();
}

bool TMNQExportInvoicePostingController::PostPayment(TPaymentDetails*)
{
    throw EMNQExportInvoicePostingController(
        QStringLiteral("Receipts are not exported by the customer-specific export."));
}

// The bases 0, 20 and 40 keep the groups apart, and within a group an earlier position sorts
// first: RENT gives 1, CDW 21, ADDRV 41. The search is case-sensitive, so "rent" falls to 99.
int TMNQExportInvoicePostingController::GetItemOrderKey(const QString& AItemRef)
{
    qsizetype at = AItemRef.indexOf(QLatin1String("RENT"));
    if (at >= 0)
        return int(at) + 1;
    at = AItemRef.indexOf(QLatin1String("CDW"));
    if (at >= 0)
        return 20 + int(at) + 1;
    at = AItemRef.indexOf(QLatin1String("ADDRV"));
    if (at >= 0)
        return 40 + int(at) + 1;
    return 99;
}

QString TMNQExportInvoicePostingController::SlotText(const TInvoiceItem& ALine, int ADaysHire)
{
    const QString& ref = ALine.ItemRef;
    const bool rent = ref.contains(QLatin1String("RENT"));
    // Rent wins when a reference contains both texts, the same precedence as in GetItemOrderKey.
    const bool cdw = !rent && ref.contains(QLatin1String("CDW"));
    if (rent || cdw) {
        // Without days of hire there is no day rate to show: the line keeps its item.
        if (ADaysHire <= 0)
            return ref;
        // The rate is the line's net over the days of hire: 175 over 7 days reads "7 days @" and
        // 25 in the currency format. An uneven rate is rounded for display only; the amount in the
        // slot remains the full net.
        const Currency perDay = ALine.Net / Currency(ADaysHire);
        const QString text = QString::number(ADaysHire)
                             + (ADaysHire == 1 ? QStringLiteral(" day @ ") : QStringLiteral(" days @ "))
                             + CurrToStrF(perDay, ffCurrency, 2);
        return rent ? text : QStringLiteral("Insurance ") + text;
    }
    if (ref.contains(QLatin1String("ADDRV")))
        return QStringLiteral("Additional Driver");
    return ref;
}

void TMNQExportInvoicePostingController::BuildExportRecord(TInvoiceDetails* AInvoice, TMNQ_ExportRecord* ARecord)
{
    ARecord->InvoiceNo = AInvoice->InvoiceNo;
    ARecord->InvoiceDate = AInvoice->InvoiceDate;
    ARecord->AccountNo = AInvoice->AccountNo;
    ARecord->OrderNumber = AInvoice->OrderNumber;
    ARecord->RequiredGroup = AInvoice->RequiredGroup;
    ARecord->RegistrationNumber = AInvoice->RegistrationNumber;
    ARecord->VehicleModel = AInvoice->VehicleModel;
    ARecord->DriverName = AInvoice->DriverName;
    ARecord->TotalNet = AInvoice->TotalNet;
    ARecord->TotalVAT = AInvoice->TotalVAT;
    ARecord->TotalNetAndTotalVAT = AInvoice->TotalNetAndTotalVAT;
    ARecord->SiteNominalCode = AInvoice->SiteNominalCode;
    ARecord->ChargePeriod = FormatDateTime(QStringLiteral("dd/mm/yy"), AInvoice->ChargeFromDate) + QStringLiteral(" to ")
                            + FormatDateTime(QStringLiteral("dd/mm/yy"), AInvoice->ChargeToDate);
    TInvoiceItemList* lines = AInvoice->ExportLines();
    // Sorts the invoice's own list, so the caller's invoice keeps the new order afterwards.
    if (lines)
        lines->SortBy([](const TInvoiceItem& ALine) { return GetItemOrderKey(ALine.ItemRef); });
    // The true number of lines, even above 27. The loop below fills no more than 27 slots, so this
    // count is how ValidateExportRecord notices that lines would be lost.
    ARecord->Count = lines ? lines->Count() : 0;
    for (int n = 0; n < TMNQ_ExportRecord::MaxLines; ++n) {
        TNominalRecord& slot = ARecord->Lines[std::size_t(n)];
        // Every slot is cleared first, so a record used again keeps nothing from the invoice
        // before.
        slot = TNominalRecord();
        if (!lines || n >= lines->Count())
            continue;
        const TInvoiceItem& line = *lines->GetItem(n);
        slot.Amount = line.Net;
        slot.Text = SlotText(line, AInvoice->DaysHire);
    }
}

void TMNQExportInvoicePostingController::ValidateExportRecord(TMNQ_ExportRecord* ARecord)
{
    if (ARecord->InvoiceNo.isEmpty())
        throw Exception(QStringLiteral("Error: InvoiceNumber is empty"));
    // Exactly 27 lines still fit; 28 are refused as a whole rather than cut off.
    if (ARecord->Count > TMNQ_ExportRecord::MaxLines)
        throw Exception(QStringLiteral("Error: There are more than %1billing items").arg(TMNQ_ExportRecord::MaxLines));
}

// The order of the calls is the column order of the file: 14 values, then 27 pairs of text and
// amount, 68 fields in each record however many lines the invoice has.
void TMNQExportInvoicePostingController::WriteExportRecord(TMNQ_ExportRecord* ARecord)
{
    if (!m_exportFile)
        throw EMNQExportInvoicePostingController(QStringLiteral("TMNQ_Export.PostRecord: FExportFile is nil"));
    TExportFile& f = *m_exportFile;
    const auto comma = TExportTerminator::Comma;
    auto text = [&f, comma](const QString& AValue) { f.OutputCommaField(AValue, comma, true); };
    text(ARecord->InvoiceNo);
    text(FormatDateTime(QStringLiteral("ddmmyy"), ARecord->InvoiceDate));
    text(ARecord->AccountNo);
    text(ARecord->OrderNumber);
    text(ARecord->ChargePeriod);
    text(ARecord->RequiredGroup);
    text(QStringLiteral("Reg No. ") + ARecord->RegistrationNumber);
    text(QStringLiteral("To Hire of ") + ARecord->VehicleModel);
    text(QStringLiteral("Driver :  ") + ARecord->DriverName);
    text(CurrToStr(ARecord->TotalNet));
    text(CurrToStr(ARecord->TotalVAT));
    text(CurrToStr(ARecord->TotalNetAndTotalVAT));
    text(ARecord->SiteNominalCode);
    text(QString::number(ARecord->Count));
    for (int n = 1; n <= TMNQ_ExportRecord::MaxLines; ++n) {
        const TNominalRecord& slot = ARecord->Lines[std::size_t(n - 1)];
        // Unused slots are written as empty text, not as a zero amount.
        const bool filled = n <= ARecord->Count;
        text(filled ? slot.Text : QString());
        const QString amount = filled ? CurrToStr(slot.Amount) : QString();
        // Only an unused last slot ends without a comma. With 3 lines the record closes with two
        // empty fields, with 27 lines a comma follows the last amount.
        if (n < TMNQ_ExportRecord::MaxLines || filled)
            text(amount);
        else
            f.OutputCommaField(amount, TExportTerminator::None, true);
    }
    // Ends the line, so the next invoice of the run starts a new record.
    f.Terminate();
}
