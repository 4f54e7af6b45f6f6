/*
 * Runs the client import and the client export around steps that derived controllers supply. An
 * import asks for confirmation, lets ImportAccounts gather records through AddImportedAccount,
 * which validates them and appends them to one memory table, and then FinishImport sends that
 * table in a single call and shows the counts. An export opens the query, reads its rows into one
 * reused record and hands them to ExportAccount between BeginExport and EndExport, logging as it
 * goes. The import table lives from the first accepted account until FinishImport ends.
 */
#include "AccountingInterface/uAccountPostingController.h"

#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uAccountsPostingServiceHelper.h"
#include "AccountingInterface/uClientDetails.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uPostingLog.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/controls/UfrmExtendedInformationDlg.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <QScopeGuard>

namespace {

// The kind asked of the memory table manager. AddImportedAccount fills the columns by name, so the
// table of this kind has to contain them.
constexpr quint8 AccountsImportKind = 4;

// A column the query lacks reads as empty text instead of failing the row.
QString AccountText(TDataSet* AQuery, const char* AField)
{
    TField* f = AQuery->FindField(QString::fromLatin1(AField));
    return f ? f->AsString() : QString();
}

// A missing column and a null value both give a default Currency.
Currency AccountMoney(TDataSet* AQuery, const char* AField)
{
    TField* f = AQuery->FindField(QString::fromLatin1(AField));
    return f && !f->IsNull() ? f->AsCurrency() : Currency();
}

} // namespace

TAccountPostingController::TAccountPostingController(TComponent* AOwner, TPostingConfiguration* AConfiguration)
    : TFinancialComponentPostingController(AOwner, AConfiguration)
{
}

// Defaulted here because the header only forward-declares the types its unique_ptr members hold,
// and deleting them needs the full definitions.
TAccountPostingController::~TAccountPostingController() = default;

// Creates the helper on first use and keeps it for the controller's life; callers must not delete
// the pointer.
TAccountsPostingServiceHelper* TAccountPostingController::ServiceHelper()
{
    if (!m_serviceHelper)
        m_serviceHelper = std::make_unique<TAccountsPostingServiceHelper>();
    return m_serviceHelper.get();
}

// Makes a client record and not a plain account, so the virtual Validate called during an export
// checks the name and ACRef. The caller owns it.
std::unique_ptr<TClientDetails> TAccountPostingController::NewAccountDetails()
{
    return std::make_unique<TClientDetails>();
}

bool TAccountPostingController::ConfirmAction(const QString& AQuestion)
{
    QStringList header;
    // Without a configuration the question is still asked, just with no header lines.
    if (Configuration())
        Configuration()->WriteLogHeader(header);
    return ShowExtendedInformationDlg(AQuestion, header, true, QString()) == mrOk;
}

// Normalises the record in place before checking it. Trimming comes first, so a name of blanks
// only is empty by the time Validate sees it: " ab12 " in ACRef becomes "AB12", while "   " in
// Name makes a client record throw. EmailAddress is left exactly as it came, and Terms and the
// class code are trimmed but keep their case.
void TAccountPostingController::ValidateAccount(TAccountDetails* AAccount)
{
    for (QString* text : {&AAccount->ACRef, &AAccount->Name, &AAccount->Street1, &AAccount->Street2, &AAccount->Town,
                          &AAccount->County, &AAccount->Contact, &AAccount->Telephone, &AAccount->Fax,
                          &AAccount->Postcode5, &AAccount->Terms})
        *text = text->trimmed();
    // The record's own class code, which hides the base's in a client record.
    QString& classCode = [&]() -> QString& {
        if (auto* client = dynamic_cast<TClientDetails*>(AAccount))
            return client->CustomerClassCode;
        return AAccount->CustomerClassCode;
    }();
    // classCode is a reference, so this trims the field inside the record and not a copy.
    classCode = classCode.trimmed();
    for (QString* text : {&AAccount->ACRef, &AAccount->Name, &AAccount->Street1, &AAccount->Street2, &AAccount->Town,
                          &AAccount->County, &AAccount->Postcode5, &AAccount->Contact, &AAccount->Telephone,
                          &AAccount->Fax, &AAccount->Analysis1, &AAccount->NameName2})
        *text = text->toUpper();
    AAccount->Validate();
}

// Appends one row to the import table, for ImportAccounts to call per account. The record itself
// is changed too, because validation trims and upper-cases it.
void TAccountPostingController::AddImportedAccount(TAccountDetails* AAccount)
{
    // Done before the table is touched: a refused account throws here and leaves no half-filled
    // row behind.
    ValidateAccount(AAccount);
    // Created by the first accepted account. FinishImport therefore treats a missing table like an
    // empty one.
    if (!m_importTable)
        m_importTable.reset(MemTableManager()->CreateMemTable(AccountsImportKind));
    TkbmMemTable* t = m_importTable.get();
    if (!t->Active())
        t->Open();
    // Null for a plain account. The two fields that a client record hides are read through this
    // pointer further down, since AAccount would give the base's values.
    auto* client = dynamic_cast<TClientDetails*>(AAccount);
    QString siteID;
    GetCurrentSiteID(siteID);
    TPostingConfiguration* configuration = Configuration();
    t->Append();
    // Sets by column name in the row that Append opened; the values are kept only once Post has
    // run.
    auto set = [t](const char* AField, const QVariant& AValue) {
        t->FieldByName(QString::fromLatin1(AField))->SetValue(AValue);
    };
    set("Account No", AAccount->ACRef);
    set("Name", AAccount->Name);
    set("Address 1", AAccount->Street1);
    set("Address 2", AAccount->Street2);
    set("Town", AAccount->Town);
    set("County", AAccount->County);
    set("Post Code", AAccount->Postcode5);
    set("contact_name", AAccount->Contact);
    set("Telephone No", AAccount->Telephone);
    set("Fax No", AAccount->Fax);
    set("on_hold", AAccount->OnHold ? -1 : 0);
    // The amounts go through the Currency setter and not through the QVariant of the lambda above.
    t->FieldByName(QStringLiteral("Balance"))->SetAsCurrency(AAccount->Balance);
    t->FieldByName(QStringLiteral("credit_limit"))->SetAsCurrency(AAccount->CreditLimit);
    set("ExportBalanceAndCreditLimit", configuration && configuration->GetImportOnlyBalanceAndCreditLimit());
    set("ExportAllData", configuration && configuration->GetImportAllDataExceptBalanceAndCreditLimit());
    set("source_pkey", AAccount->Source_pkey);
    set("Terms", AAccount->Terms);
    set("DirectDebitFlag", client ? client->DirectDebitFlag : AAccount->DirectDebitFlag);
    set("CustomerClassCode", client ? client->CustomerClassCode : AAccount->CustomerClassCode);
    set("Source Site", siteID);
    set("Email_Address", AAccount->EmailAddress);
    t->Post();
}

// The default target is the full import. A derived controller can send the table elsewhere and
// still pass its answer through TakeReply.
void TAccountPostingController::SendImportTable(TDataSet* ATable, int& AChanged, int& ACreated, int& AUnchanged,
                                                int& AErrors, QString& AErrorText)
{
    TakeReply(ServiceHelper()->ImportAccounts(ATable), AChanged, ACreated, AUnchanged, AErrors, AErrorText);
}

// The four counts are all int references in the order changed, created, unchanged, errors, which
// is not the order of the reply's fields. A swapped pair would compile and only show as wrong
// figures in the summary.
void TAccountPostingController::TakeReply(const TAccountsImportReply& AReply, int& AChanged, int& ACreated,
                                          int& AUnchanged, int& AErrors, QString& AErrorText)
{
    AChanged = AReply.Changed;
    ACreated = AReply.Created;
    AUnchanged = AReply.Unchanged;
    AErrors = AReply.Errors;
    AErrorText = AReply.ErrorText;
}

void TAccountPostingController::FinishImport()
{
    // Declared before the check below, so the table is freed on each way out: nothing to import, a
    // failed send or success. It runs at the end of the method, which keeps RecordCount readable
    // for the summary.
    const auto freeTable = qScopeGuard([this] { m_importTable.reset(); });
    if (!m_importTable || m_importTable->RecordCount() == 0)
        throw EAccountPostingController(QStringLiteral("Nothing to import."));
    ShowInfo(QStringLiteral("Importing accounts. Please wait..."), false);
    int changed = 0, created = 0, unchanged = 0, errors = 0;
    QString errorText;
    {
        // The inner block takes the waiting message away before the result dialog opens, also when
        // the send throws.
        const auto hide = qScopeGuard([this] { HideInfo(); });
        SendImportTable(m_importTable.get(), changed, created, unchanged, errors, errorText);
    }
    const QString crlf = QStringLiteral("\r\n");
    // One line per figure, each closed by a line break so that the server's error text starts on a
    // line of its own.
    QString text = QStringLiteral("Processed %1").arg(m_importTable->RecordCount()) + crlf
                   + QStringLiteral("Unchanged %1").arg(unchanged) + crlf + QStringLiteral("Changed %1").arg(changed)
                   + crlf + QStringLiteral("Created %1").arg(created) + crlf + QStringLiteral("Errors %1").arg(errors)
                   + crlf;
    if (!errorText.isEmpty())
        text += errorText;
    QStringList lines = text.split(crlf);
    // The closing line break leaves an empty last part after the split. Without error text the six
    // parts shrink to the five figures.
    if (lines.last().isEmpty())
        lines.removeLast();
    ShowExtendedInformationDlg(QStringLiteral("Client import complete."), lines, false, QString());
}

bool TAccountPostingController::ImportClients(bool AImportAll)
{
    if (!ConfirmAction(QStringLiteral("Are you sure you want to Import Clients?")))
        return false;
    // What an import that did not finish gathered is not sent with this one.
    if (m_importTable && m_importTable->Active())
        m_importTable->EmptyTable();
    // Fills the table through AddImportedAccount. If it throws, FinishImport is skipped and the
    // rows stay until the next confirmed import empties them.
    ImportAccounts(AImportAll);
    FinishImport();
    return true;
}

void TAccountPostingController::ExportClients()
{
    // Created without an owner, so the unique_ptr alone frees it. ExportAccounts opens it only
    // after the user has confirmed.
    std::unique_ptr<TMWClientQuery> query(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("UAccountExport.qryCustomers")));
    ExportAccounts(query.get());
}

// ExportAccounts reuses one record for all rows, so the fields read here are assigned on each
// call, with an empty value where the column is missing. That keeps one client's details from
// reaching the next.
void TAccountPostingController::ReadClientRow(TAccountDetails* AAccount, TDataSet* AQuery)
{
    AAccount->ACRef = AccountText(AQuery, "Account No");
    AAccount->Name = AccountText(AQuery, "Name");
    AAccount->Street1 = AccountText(AQuery, "Contact Address1");
    AAccount->Street2 = AccountText(AQuery, "Contact Address2");
    AAccount->Town = AccountText(AQuery, "Contact Town");
    AAccount->County = AccountText(AQuery, "Contact County");
    AAccount->Postcode5 = AccountText(AQuery, "Contact Post Code");
    AAccount->Contact = AccountText(AQuery, "Contact Name");
    AAccount->Telephone = AccountText(AQuery, "Contact Telephone No");
    AAccount->Fax = AccountText(AQuery, "Contact Fax No");
    AAccount->EmailAddress = AccountText(AQuery, "EMail");
    AAccount->CreditLimit = AccountMoney(AQuery, "Credit Limit");
    AAccount->Balance = AccountMoney(AQuery, "Balance");
    AAccount->Terms = AccountText(AQuery, "Terms");
    AAccount->Analysis1 = QStringLiteral("HIRE");
    TField* onHold = AQuery->FindField(QStringLiteral("On Hold"));
    // Any non-zero number means on hold; null or a missing column means not on hold.
    AAccount->OnHold = onHold && !onHold->IsNull() && onHold->AsInteger() != 0;
}

void TAccountPostingController::ExportAccounts(TMWClientQuery* AQuery)
{
    if (!ConfirmAction(QStringLiteral("Are you sure you want to Export Clients?")))
        return;
    TPostingLogManager* log = PostingLogManager();
    const QString context = ContextName();
    // Taken once per run and used again below to write the log under the same number.
    OutputReferenceNo = log->GetNextOutputReferenceNo(context);
    log->BeginAccountLog();
    const QString crlf = QStringLiteral("\r\n");
    int count = 0, rows = 0;
    bool begun = false;
    QString errorText;
    // A failure of the run itself (the query, the file, the copy) is reported with the others
    // at the end, so the log and the summary are never skipped.
    auto report = [&](const std::exception& AError) { errorText += crlf + QString::fromUtf8(AError.what()); };
    try {
        std::unique_ptr<TClientDetails> account = NewAccountDetails();
        // Guards run in reverse order: the query is closed first, then the progress display is
        // hidden, whether the loop ends or throws.
        const auto hide = qScopeGuard([this] { HideProgress(); });
        PostingManager()->OpenQueryWithParams(AQuery, {});
        const auto close = qScopeGuard([AQuery] { AQuery->Close(); });
        rows = AQuery->RecordCount();
        ShowProgress(rows, 0, 0);
        BeginExport();
        // Set only after BeginExport has returned, so EndExport is not called for an export that
        // never started.
        begun = true;
        for (AQuery->First(); !AQuery->Eof(); AQuery->Next()) {
            StepProgress();
            // A row that throws is logged and skipped, and the loop goes on. With three rows of
            // which one throws, the summary reads "Exported 2/3 records".
            try {
                ReadClientRow(account.get(), AQuery);
                account->Validate();
                ExportAccount(account.get());
                ++count;
                log->LogAccount(true, account->ACRef, QString());
            } catch (const std::exception& e) {
                const QString message = QString::fromUtf8(e.what());
                errorText += crlf + QStringLiteral("The following error occured while importing an account :") + message;
                log->LogAccount(false, account->ACRef, message);
            }
        }
    } catch (const std::exception& e) {
        report(e);
    }
    // EndExport also runs when the loop broke off part way, and its own failure joins the error
    // text.
    if (begun) {
        try {
            EndExport();
        } catch (const std::exception& e) {
            report(e);
        }
    }
    QString logFile;
    log->WriteAccountLog(context, OutputReferenceNo, logFile);
    // Messages were added with a leading line break, so the split skips the empty part it causes.
    // If the query could not be opened, both numbers are 0.
    ShowExtendedInformationDlg(QStringLiteral("Exported %1/%2 records").arg(count).arg(rows),
                               errorText.split(crlf, Qt::SkipEmptyParts), false, logFile);
    if (!errorText.isEmpty())
        MessageDlg(errorText.trimmed(), mtError, {mbOK});
}
