/*
 * Gathers the outcome of a posting run document by document and, at its end, turns it into one
 * text that goes to both a log file and a POSTING_LOG row. The manager passes each call on to the
 * logger of that kind of run; BeginLog starts the run, the Log methods add items in memory, and
 * WriteLogFile closes it by asking the derived logger for its summary. The loggers share the
 * manager's single dataset of log rows, but each holds its own items and times. Nothing reaches
 * disk or server before WriteLogFile.
 */
#include "AccountingInterface/uPostingLog.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uQuorvelBusinessObject.h"
#include "contracts/PostingServiceContract.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"
#include "vcl/ScopeExit.h"
#include "vcl/StringList.h"
#include "vcl/Variants.h"

#include <QDir>
#include <QFile>

namespace {

namespace Posting = PostingServiceContract;

// The order of the fields is the order of the columns. Quoting is left to TStringList, so a field
// "INV 7" comes out in double quotes and keeps its blank within one column.
QString CommaText(const QStringList& AFields)
{
    TStringList list;
    for (const QString& field : AFields)
        list.Add(field);
    return list.CommaText();
}

QString BoolText(bool AValue)
{
    return AValue ? QStringLiteral("True") : QStringLiteral("False");
}

// The file of a log written in this second; a second log of the same second gets "_2" and so
// on. Made exclusively, so two processes cannot take the same name.
QString CreateLogFile(const QString& AStem, const QStringList& ALines)
{
    // The join puts a line break between lines only, so the next statement adds the last one: "a"
    // and "b" become "a", CR LF, "b", CR LF. The file is opened without text mode, so these bytes
    // are written unchanged.
    QByteArray text = ALines.join(QStringLiteral("\r\n")).toUtf8();
    text += "\r\n";
    // For n = 1 the name is the stem with ".log", for n = 2 the stem with "_2.log". There is no
    // upper limit; the loop ends by returning or throwing.
    for (int n = 1;; ++n) {
        const QString name = AStem + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".log");
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // write may only fill the buffer of QFile, so a full disk can first show at the flush;
            // both are checked before the name is returned.
            if (file.write(text) != text.size() || !file.flush())
                throw EInOutError(QStringLiteral("Cannot write the posting log %1: %2").arg(name, file.errorString()));
            return name;
        }
        // A file that exists means the name is taken and the next number is tried. If there is
        // none, the open failed for another reason, such as a missing folder or right, which a new
        // number would not cure; without this throw the loop would never end.
        if (!file.exists())
            throw EInOutError(QStringLiteral("Cannot create the posting log %1: %2").arg(name, file.errorString()));
    }
}

} // namespace

// --- items

QString TInvoicePostingLogItem::GetLine() const
{
    // These eight fields must stay in the order of the heading line in
    // TInvoiceLogger::WriteSummary, which is written separately.
    return CommaText({BoolText(Successful), InvoiceNumber, DateToStr(InvoiceDate), CurrToStr(NetAmount),
                      CurrToStr(VATAmount), CurrToStr(GrossAmount), InvoiceType, ErrorMessage});
}

QString TPaymentPostingLogItem::GetLine() const
{
    // The order matches the heading in TPaymentLogger::WriteSummary; change both together.
    return CommaText({BoolText(Successful), ReceiptNo, DateToStr(PaymentDate), CurrToStr(Total), ErrorMessage});
}

QString TAccountPostingLogItem::GetLine() const
{
    // Serves client and supplier items alike; the heading over the number column comes from
    // GetNumberHeading of the logger.
    return CommaText({BoolText(Successful), AccountNumber, ErrorMessage});
}

QString TSQLPostingLogItem::GetLine() const
{
    return CommaText({BoolText(Successful), ErrorMessage});
}

// --- uPostingLog::TLogger

namespace uPostingLog {

TLogger::~TLogger() = default;

void TLogger::BeginLog()
{
    // Done first: if reading the rows throws, the items and StartTime of the run before are still
    // untouched.
    m_manager.RefreshPostingLogs();
    m_items.clear();
    StartTime = Now();
    EndTime = TDateTime();
}

std::unique_ptr<TPostingLogItem> TLogger::NewItem() const
{
    return CreateItem();
}

// Takes ownership and ignores null, so the loops over the items can dereference without a check.
// The item must be of this logger's own class, because the invoice and payment summaries cast it
// without testing.
void TLogger::AddItem(std::unique_ptr<TPostingLogItem> AItem)
{
    if (AItem)
        m_items.push_back(std::move(AItem));
}

void TLogger::CountResults(int& ASucceeded, int& AFailed) const
{
    ASucceeded = 0;
    AFailed = 0;
    // The conditional picks which counter to increment, so outcomes true, false, true give 2 and
    // 1. The two counts add up to the number of items.
    for (const auto& item : m_items)
        ++(item->Successful ? ASucceeded : AFailed);
}

// Meaningful only once WriteLogFile has set EndTime; during the run EndTime is still zero.
int TLogger::GetDurationSeconds() const
{
    return int(SecondsBetween(EndTime, StartTime));
}

void TLogger::WriteSummaryHead(QStringList& ALines) const
{
    ALines << QStringLiteral("Export Summary") << QStringLiteral("Date of Export: ") + DateTimeToStr(EndTime)
           << QStringLiteral("Duration of Export: %1 seconds").arg(GetDurationSeconds());
}

// Lists the items in the order they were added, failed ones included.
void TLogger::WriteItemLines(QStringList& ALines) const
{
    for (const auto& item : m_items)
        ALines << item->GetLine();
}

QString TLogger::WriteLogFile(const QString& AContext, int AOutputReferenceNo)
{
    // Set up before the first step that can throw, and run only after the summary has read the
    // items. After a failure the items are gone, so a second call would write a summary without
    // them.
    const auto emptyItems = ScopeExit([this] { m_items.clear(); });
    // Taken once, so that the summary, the file name and the row all carry the same end time.
    EndTime = Now();
    const QString folder = TQuorvelEnvironment::GetCompanyDataDirectory() + GetFolder();
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Cannot create the folder %1").arg(folder));
    QStringList lines;
    WriteSummary(lines);
    // The file comes before the row: if drawing the number or sending the row throws, the file
    // stays on disk and the caller gets the exception instead of its name.
    const QString fileName = CreateLogFile(folder + GetFilePrefix() + DateTimeToFileStamp(EndTime), lines);
    // The line break added here matches the one CreateLogFile appends, so row and file hold the
    // same text.
    m_manager.AddPostingLog(m_manager.GetNextPostingLogNo(), AContext, StartTime, EndTime,
                            lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), AOutputReferenceNo);
    return fileName;
}

} // namespace uPostingLog

// --- the loggers

void TInvoiceLogger::LogInvoice(bool ASuccessful, const QString& AInvoiceNumber, TDateTime AInvoiceDate, Currency ANet,
                                Currency AVAT, Currency AGross, const QString& AInvoiceType,
                                const QString& AErrorMessage)
{
    // Failed invoices are stored with their amounts too; WriteSummary decides what counts towards
    // the totals.
    auto item = std::make_unique<TInvoicePostingLogItem>();
    item->Successful = ASuccessful;
    item->InvoiceNumber = AInvoiceNumber;
    item->InvoiceDate = AInvoiceDate;
    item->NetAmount = ANet;
    item->VATAmount = AVAT;
    item->GrossAmount = AGross;
    item->InvoiceType = AInvoiceType;
    item->ErrorMessage = AErrorMessage;
    AddItem(std::move(item));
}

void TInvoiceLogger::WriteSummary(QStringList& ALines)
{
    int succeeded = 0;
    int failed = 0;
    CountResults(succeeded, failed);
    Currency net, vat, gross;
    // Only successful invoices are summed. With one of net 100 exported and one of net 50 failed,
    // the counts are 1 and 1 and the net total is 100, while both still appear in the item lines.
    for (const auto& item : Items())
        if (item->Successful) {
            const auto& invoice = static_cast<const TInvoicePostingLogItem&>(*item);
            net += invoice.NetAmount;
            vat += invoice.VATAmount;
            gross += invoice.GrossAmount;
        }
    WriteSummaryHead(ALines);
    // The empty string makes a blank line between the totals and the table; the heading after it
    // names the columns of TInvoicePostingLogItem::GetLine.
    ALines << QStringLiteral("Number of Successfully Exported Invoices: %1").arg(succeeded)
           << QStringLiteral("Number of Failed Exported Invoices: %1").arg(failed)
           << QStringLiteral("Net Total of Successfully Exported Invoices: ") + CurrToStr(net)
           << QStringLiteral("VAT Total of Successfully Exported Invoices: ") + CurrToStr(vat)
           << QStringLiteral("Gross Total of Successfully Exported Invoices: ") + CurrToStr(gross) << QString()
           << QStringLiteral(
                  "SUCCESSFUL, INVOICE_NUMBER, INVOICE_DATE, NET_AMOUNT, VAT_AMOUNT, GROSS_AMOUNT, INVOICE_TYPE, ERROR "
                  "MESSAGE");
    WriteItemLines(ALines);
}

void TPaymentLogger::LogPayment(bool ASuccessful, const QString& AReceiptNo, TDateTime APaymentDate, Currency ATotal,
                                const QString& AErrorMessage)
{
    auto item = std::make_unique<TPaymentPostingLogItem>();
    item->Successful = ASuccessful;
    item->ReceiptNo = AReceiptNo;
    item->PaymentDate = APaymentDate;
    item->Total = ATotal;
    item->ErrorMessage = AErrorMessage;
    AddItem(std::move(item));
}

void TPaymentLogger::WriteSummary(QStringList& ALines)
{
    int succeeded = 0;
    int failed = 0;
    CountResults(succeeded, failed);
    Currency total;
    // As with invoices, a failed payment is counted and listed but adds nothing to the total.
    for (const auto& item : Items())
        if (item->Successful)
            total += static_cast<const TPaymentPostingLogItem&>(*item).Total;
    WriteSummaryHead(ALines);
    ALines << QStringLiteral("Number of Successfully Exported Payments: %1").arg(succeeded)
           << QStringLiteral("Number of Failed Exported Payments: %1").arg(failed)
           << QStringLiteral("Total of Successfully Exported Payments: ") + CurrToStr(total) << QString()
           << QStringLiteral("SUCCESSFUL, RECEIPT_NO, PAYMENT_DATE, TOTAL, ERROR MESSAGE");
    WriteItemLines(ALines);
}

void TSQLLogger::LogSQLRecord(bool ASuccessful, const QString& AErrorMessage)
{
    auto item = std::make_unique<TSQLPostingLogItem>();
    item->Successful = ASuccessful;
    item->ErrorMessage = AErrorMessage;
    AddItem(std::move(item));
}

void TSQLLogger::WriteSummary(QStringList& ALines)
{
    int succeeded = 0;
    int failed = 0;
    CountResults(succeeded, failed);
    WriteSummaryHead(ALines);
    // A record carries no amount or number, so the summary has counts only, and the table two
    // columns.
    ALines << QStringLiteral("Number of Successfully Exported Records : %1").arg(succeeded)
           << QStringLiteral("Number of Failed Exported Records %1").arg(failed) << QString()
           << QStringLiteral("SUCCESSFUL, ERROR MESSAGE");
    WriteItemLines(ALines);
}

void TAccountLogger::LogAccount(bool ASuccessful, const QString& AAccountNumber, const QString& AErrorMessage)
{
    // Created through the virtual method, as this code serves both clients and suppliers and each
    // has its own item class. Both derive from TAccountPostingLogItem, which makes the cast below
    // valid.
    auto item = CreateItem();
    auto& account = static_cast<TAccountPostingLogItem&>(*item);
    account.Successful = ASuccessful;
    account.AccountNumber = AAccountNumber;
    account.ErrorMessage = AErrorMessage;
    AddItem(std::move(item));
}

void TAccountLogger::WriteSummary(QStringList& ALines)
{
    int succeeded = 0;
    int failed = 0;
    CountResults(succeeded, failed);
    WriteSummaryHead(ALines);
    // The first arg fills the kind and the second the count: for the client logger with 3
    // successes the line ends "Exported Accounts: 3".
    ALines << QStringLiteral("Number of Successfully Exported %1: %2").arg(GetKindName()).arg(succeeded)
           << QStringLiteral("Number of Failed Exported %1: %2").arg(GetKindName()).arg(failed) << QString()
           << QStringLiteral("SUCCESSFUL, ") + GetNumberHeading() + QStringLiteral(", ERROR MESSAGE");
    WriteItemLines(ALines);
}

// --- TPostingLogManager

TPostingLogManager::TPostingLogManager(TComponent* AOwner)
    : TQmComponentManager(AOwner, staticMetaObject),
      m_clientLogger(std::make_unique<TClientLogger>(*this)),
      m_supplierLogger(std::make_unique<TSupplierLogger>(*this)),
      m_invoiceLogger(std::make_unique<TInvoiceLogger>(*this)),
      m_paymentLogger(std::make_unique<TPaymentLogger>(*this)),
      m_sqlLogger(std::make_unique<TSQLLogger>(*this)),
      m_postingLogs(QuorvelDataLayer()->CreateQuery(this, QStringLiteral("TPostingLogManager.LoadAllPostingLogs")))
{}

TPostingLogManager::~TPostingLogManager() = default;

TPostingLogManager* TPostingLogManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TPostingLogManager>();
}

void TPostingLogManager::LogInvoice(bool ASuccessful, const QString& AInvoiceNumber, TDateTime AInvoiceDate,
                                    Currency ANet, Currency AVAT, Currency AGross, const QString& AInvoiceType,
                                    const QString& AErrorMessage)
{
    m_invoiceLogger->LogInvoice(ASuccessful, AInvoiceNumber, AInvoiceDate, ANet, AVAT, AGross, AInvoiceType,
                                AErrorMessage);
}

void TPostingLogManager::LogPayment(bool ASuccessful, const QString& AReceiptNo, TDateTime APaymentDate,
                                    Currency ATotal, const QString& AErrorMessage)
{
    m_paymentLogger->LogPayment(ASuccessful, AReceiptNo, APaymentDate, ATotal, AErrorMessage);
}

// The account methods of the manager use the client logger throughout. A supplier run has no such
// shortcuts and goes through SupplierLogger().
void TPostingLogManager::LogAccount(bool ASuccessful, const QString& AAccountNumber, const QString& AErrorMessage)
{
    m_clientLogger->LogAccount(ASuccessful, AAccountNumber, AErrorMessage);
}

void TPostingLogManager::LogSQLRecord(bool ASuccessful, const QString& AErrorMessage)
{
    m_sqlLogger->LogSQLRecord(ASuccessful, AErrorMessage);
}

// ALogFileName is assigned only on success; if writing throws, the caller's string keeps its
// former value.
void TPostingLogManager::WriteInvoiceLog(const QString& AContext, int AOutputReferenceNo, QString& ALogFileName)
{
    ALogFileName = m_invoiceLogger->WriteLogFile(AContext, AOutputReferenceNo);
}

void TPostingLogManager::WritePaymentLog(const QString& AContext, int AOutputReferenceNo, QString& ALogFileName)
{
    ALogFileName = m_paymentLogger->WriteLogFile(AContext, AOutputReferenceNo);
}

void TPostingLogManager::WriteAccountLog(const QString& AContext, int AOutputReferenceNo, QString& ALogFileName)
{
    ALogFileName = m_clientLogger->WriteLogFile(AContext, AOutputReferenceNo);
}

void TPostingLogManager::WriteSQLLog(const QString& AContext, int AOutputReferenceNo, QString& ALogFileName)
{
    ALogFileName = m_sqlLogger->WriteLogFile(AContext, AOutputReferenceNo);
}

// The loggers do not draw this number themselves; the caller obtains it and hands it to the Write
// method of the run.
int TPostingLogManager::GetNextOutputReferenceNo(const QString& AContext)
{
    TQuorvelServiceHelper helper;
    return VarAsInteger(
        helper.Call(Posting::NextOutputReferenceNo::Call, Posting::NextOutputReferenceNo::Args(AContext)));
}

// WriteLogFile calls this only after its file is written, so a failed file draws no number.
int TPostingLogManager::GetNextPostingLogNo()
{
    TQuorvelServiceHelper helper;
    return VarAsInteger(helper.Call(Posting::NextPostingLogNo::Call, {}));
}

// Does nothing while the dataset is active, so the rows may be as old as the last read;
// RefreshPostingLogs forces a new one.
void TPostingLogManager::OpenWhenNeeded()
{
    if (!m_postingLogs->Active())
        QuorvelDataLayer()->OpenQuery(m_postingLogs, {}, true, rlkTenThousand);
}

void TPostingLogManager::AddPostingLog(int ALogNo, const QString& AContext, TDateTime AStartTime, TDateTime AEndTime,
                                       const QString& AText, int AOutputReferenceNo)
{
    OpenWhenNeeded();
    // A refused row is dropped with the rows read before, so no later send repeats it.
    auto dropUnsent = ScopeExit([this] { m_postingLogs->Close(); });
    // The row's primary key is generated here, apart from the POSTING_LOG_NO, which the caller
    // passes in.
    QString key;
    TQuorvelBusinessObject::GeneratePkey(key);
    m_postingLogs->Append();
    m_postingLogs->FieldByName(QStringLiteral("POSTING_LOG_ID"))->SetAsString(key);
    m_postingLogs->FieldByName(QStringLiteral("POSTING_LOG_NO"))->SetAsInteger(ALogNo);
    m_postingLogs->FieldByName(QStringLiteral("POSTING_LOG_START_DATE_TIME"))->SetAsDateTime(AStartTime);
    m_postingLogs->FieldByName(QStringLiteral("POSTING_LOG_END_DATE_TIME"))->SetAsDateTime(AEndTime);
    m_postingLogs->FieldByName(QStringLiteral("POSTING_LOG_CONTEXT"))->SetAsString(AContext);
    m_postingLogs->FieldByName(QStringLiteral("POSTING_LOG_TEXT"))->SetAsString(AText);
    m_postingLogs->FieldByName(QStringLiteral("OUTPUT_REFERENCE_NO"))->SetAsInteger(AOutputReferenceNo);
    // Post completes the row in the client dataset; ResolveDatasets then sends it to the server. A
    // throw from either leaves the guard armed, which closes the dataset.
    m_postingLogs->Post();
    QuorvelDataLayer()->ResolveDatasets({m_postingLogs});
    // Reached only when the row was accepted: the dataset stays open with the new row in it and
    // need not be read again.
    dropUnsent.Dismiss();
}

void TPostingLogManager::RefreshPostingLogs()
{
    // Without the close, OpenWhenNeeded would find the dataset active and keep the old rows.
    m_postingLogs->Close();
    OpenWhenNeeded();
}

// The dataset stays the manager's: callers must not delete it. It is the same one that BeginLog
// closes and reopens and AddPostingLog appends to, so a position held in it does not last across
// those calls.
TDataSet* TPostingLogManager::GetPostingLogs()
{
    OpenWhenNeeded();
    return m_postingLogs;
}

TPostingLogManager* PostingLogManager()
{
    return TPostingLogManager::GetInstance();
}
