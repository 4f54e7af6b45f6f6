/*
 * Serves the posting window's calls: it draws posting numbers from database counters and imports
 * accounts from a packed table. Both import calls run the same class, which reads each row, finds
 * the client by account number, checks the values against the column widths and types, and then
 * updates, creates or leaves the records alone. A refused row becomes a line of the reply while
 * the other rows go on, and the accepted ones are committed together at the end. An exception ends
 * the whole import before that commit.
 */
#include "AppServer/PostingServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/ColumnFit.h"
#include "AppServer/ServerTransaction.h"
#include "AppServer/ServerValues.h"
#include "contracts/PostingServiceContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace {

namespace Posting = PostingServiceContract;

// All four calls are registered with this one item, so changing it changes who may draw numbers as
// well as who may import.
const QString PostingItem = QStringLiteral("frmFrontScreen.acPostingApplication");
// The width of POSTING_LOG_CONTEXT.
constexpr int ContextWidth = 50;

// One statement draws the number: the counter row's lock (PostgreSQL) or the write lock
// (SQLite) keeps concurrent callers apart. A counter that is missing or behind the table
// starts after the highest stored number.
qlonglong Draw(TServiceContext& ctx, const QString& ACounter, const QString& AHighestStored,
               const QVariantList& AHighestValues)
{
    // The values follow the order of the question marks: the counter's name first, then those
    // inside the nested query. That query is pasted into the statement as text, so anything a
    // caller supplies belongs in AHighestValues.
    QVariantList values{ACounter};
    values += AHighestValues;
    // The proposed value is the highest stored number plus one. With 10 stored, a counter at 7
    // jumps to 11, and one at 12 goes on to 13; with no rows and no counter the first number is 1.
    // As the counter moves on by itself, two draws before any log row is written still differ.
    const TResultSet rs = ctx.Server.Database().RunNative(
        ctx.Db,
        QStringLiteral("INSERT INTO unique_sequence (sequence_name, last_value) VALUES (?, COALESCE((%1), 0) + 1) "
                       "ON CONFLICT (sequence_name) DO UPDATE SET last_value = CASE WHEN unique_sequence.last_value "
                       ">= excluded.last_value THEN unique_sequence.last_value + 1 ELSE excluded.last_value END "
                       "RETURNING last_value")
            .arg(AHighestStored),
        values);
    if (rs.Rows.isEmpty())
        throw Exception(QStringLiteral("The counter %1 gave no number").arg(ACounter));
    return rs.Rows[0][0].toLongLong();
}

QVariant nextPostingLogNo(TServiceContext& ctx, const QVariantList&)
{
    return QVariant(
        Draw(ctx, QStringLiteral("POSTING_LOG_NO"), QStringLiteral("SELECT MAX(POSTING_LOG_NO) FROM POSTING_LOG"), {}));
}

QVariant nextOutputReferenceNo(TServiceContext& ctx, const QVariantList& args)
{
    const QString context = At(args, Posting::NextOutputReferenceNo::Arg::Context).toString();
    if (context.trimmed().isEmpty())
        throw Exception(QStringLiteral("An output reference number needs a posting context"));
    // A longer context could not be stored whole in the log, and the search for its highest number
    // would then miss its rows.
    if (context.size() > ContextWidth)
        throw Exception(
            QStringLiteral("The posting context %1 is longer than %2 characters").arg(context).arg(ContextWidth));
    // Each context has its own counter, named by prefix and context, and its own highest number.
    // The context is used untrimmed in both places, so one with a leading space counts separately.
    return QVariant(Draw(
        ctx, QStringLiteral("POSTING_OUTPUT_REFERENCE_NO:") + context,
        QStringLiteral("SELECT MAX(OUTPUT_REFERENCE_NO) FROM POSTING_LOG WHERE POSTING_LOG_CONTEXT = ?"), {context}));
}

// ------------------------------------------------------------------ the accounts import

// One import table row as the server reads it.
struct TImportedAccount
{
    QString AccountNo, Name, Address1, Address2, Town, County, PostCode, Contact, Telephone, Fax, Terms,
        Email, SourceSite;
    int OnHold = 0;
    Currency Balance, CreditLimit;
    bool OnlyBalances = false, AllDataExceptBalances = false;
};

// A missing column, a null and a field of blanks all read as an empty string, so the import table
// may leave columns out.
QString ImportText(TDataSet& ATable, const char* AField)
{
    TField* f = ATable.FindField(QString::fromLatin1(AField));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

TImportedAccount ReadImportRow(TDataSet& ATable)
{
    TImportedAccount a;
    a.AccountNo = ImportText(ATable, "Account No");
    a.Name = ImportText(ATable, "Name");
    a.Address1 = ImportText(ATable, "Address 1");
    a.Address2 = ImportText(ATable, "Address 2");
    a.Town = ImportText(ATable, "Town");
    a.County = ImportText(ATable, "County");
    a.PostCode = ImportText(ATable, "Post Code");
    a.Contact = ImportText(ATable, "contact_name");
    a.Telephone = ImportText(ATable, "Telephone No");
    a.Fax = ImportText(ATable, "Fax No");
    a.Terms = ImportText(ATable, "Terms");
    a.Email = ImportText(ATable, "Email_Address");
    a.SourceSite = ImportText(ATable, "Source Site");
    auto field = [&ATable](const char* AName) { return ATable.FindField(QString::fromLatin1(AName)); };
    // Stored flags are -1 or 0, so any other number that is not zero is turned into -1 here.
    // Otherwise Differs would see a change between 1 and -1.
    if (TField* f = field("on_hold"))
        a.OnHold = !f->IsNull() && f->AsInteger() != 0 ? -1 : 0;
    if (TField* f = field("Balance"))
        a.Balance = f->IsNull() ? Currency() : f->AsCurrency();
    if (TField* f = field("credit_limit"))
        a.CreditLimit = f->IsNull() ? Currency() : f->AsCurrency();
    // Without these two columns both flags stay false, which Apply takes as a full import.
    if (TField* f = field("ExportBalanceAndCreditLimit"))
        a.OnlyBalances = !f->IsNull() && f->AsBoolean();
    if (TField* f = field("ExportAllData"))
        a.AllDataExceptBalances = !f->IsNull() && f->AsBoolean();
    return a;
}

// A column as the schema spells it: quoted unless it is upper case alone (PostgreSQL folds an
// unquoted name to lower case, as the schema created it).
QString ImportColumn(const char* AName)
{
    const QString name = QString::fromLatin1(AName);
    // "EMAIL_ADDRESS" stays bare, while "EMail" and "Client No" are quoted for their lower case
    // letters or space.
    for (QChar c : name)
        if (!(c.isUpper() || c.isDigit() || c == u'_'))
            return QStringLiteral("\"%1\"").arg(name);
    return name;
}

// A column and the value the import writes into it.
struct TImportWrite
{
    const char* Column;
    QVariant Value;
};

// Who may use the posting window may import accounts; the rows are checked against the
// columns before anything is written, so a refused row is reported, never cut short.
class TAccountsImport
{
public:
    TAccountsImport(TServiceContext& ACtx, bool ALimitsOnly) : m_ctx(ACtx), m_limitsOnly(ALimitsOnly) {}

    // Meant to run once for each object, since the counts and error lines are members that start
    // at zero and are not reset.
    QVariantList Run(const QVariant& ATable)
    {
        if (ATable.typeId() != QMetaType::QByteArray || ATable.toByteArray().isEmpty())
            throw Exception(QStringLiteral("The accounts import needs its import table"));
        TkbmMemTable table;
        table.LoadFromByteArray(ATable.toByteArray());
        table.Open();
        TServerTransaction transaction(m_ctx);
        // Two imports at once would both create an account that neither finds.
        transaction.Claim(QStringLiteral("SVC_POSTINGSERVICE.ACCOUNTS"));
        // Rows count from 1 and refused ones count too, so the number in an error line is the
        // row's place in the import table.
        int row = 0;
        for (table.First(); !table.Eof(); table.Next()) {
            ++row;
            const TImportedAccount account = ReadImportRow(table);
            const QString error = Apply(account);
            if (!error.isEmpty()) {
                ++m_errors;
                m_errorText << QStringLiteral("Row %1 (%2): %3").arg(row).arg(account.AccountNo, error);
            }
        }
        transaction.Commit();
        using Reply = PostingServiceContract::ImportAccounts::Reply;
        // The four counts add up to the rows read, since Apply either raises one of the first
        // three or returns an error.
        return Packed<Reply>({{Reply::Unchanged, m_unchanged},
                              {Reply::Changed, m_changed},
                              {Reply::Created, m_created},
                              {Reply::Errors, m_errors},
                              {Reply::ErrorText, m_errorText.join(QStringLiteral("\r\n"))}});
    }

private:
    // Uses the connection of the context, so these statements see what earlier rows wrote. An
    // account number that comes twice in one import is therefore created by the first row and
    // found by the second.
    TResultSet Run(const QString& ASql, const QVariantList& AValues = {})
    {
        return m_ctx.Server.Database().RunNative(m_ctx.Db, ASql, AValues);
    }

    // Empty when every value fits; else why the first one does not.
    QString Misfit(const char* ATable, const QList<TImportWrite>& AWrites) const
    {
        const TColumnFit& columns = m_ctx.Server.Database().Columns();
        for (const TImportWrite& w : AWrites) {
            const TColumnFit::TColumn* column = columns.Find(QString::fromLatin1(ATable), QString::fromLatin1(w.Column));
            // A column without a known definition is passed over here, not refused.
            if (!column)
                continue;
            const QString why = TColumnFit::Misfit(*column, w.Value);
            if (!why.isEmpty())
                return QStringLiteral("%1 does not fit: %2").arg(QString::fromLatin1(w.Column), why);
        }
        return QString();
    }

    // Whether any stored value differs from the one to write (money compared exactly).
    bool Differs(const char* ATable, const QString& AClientNo, const QList<TImportWrite>& AWrites)
    {
        QStringList columns;
        // The select list keeps the order of AWrites, so the column at index i below belongs to
        // the write at index i. The list must not be empty, which Apply tests before calling.
        for (const TImportWrite& w : AWrites)
            columns << ImportColumn(w.Column);
        const TResultSet rs = Run(QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"Client No\" = ?")
                                      .arg(columns.join(QStringLiteral(", ")), QString::fromLatin1(ATable)),
                                  {AClientNo});
        if (rs.Rows.isEmpty())
            return true;
        for (int i = 0; i < AWrites.size(); ++i) {
            const QVariant& stored = rs.Rows[0].value(i);
            const QVariant& value = AWrites[i].Value;
            // The type of the new value picks the comparison. A stored null differs from a money
            // amount or number of 0, so the 0 gets written; for text, null and empty count as
            // equal, and an empty import field does not touch a null column.
            if (value.userType() == qMetaTypeId<Currency>()) {
                if (stored.isNull() || MoneyOf(stored) != value.value<Currency>())
                    return true;
            } else if (value.typeId() == QMetaType::Int) {
                if (stored.isNull() || stored.toInt() != value.toInt())
                    return true;
            } else if (stored.isNull() ? !value.toString().isEmpty() : stored.toString() != value.toString()) {
                return true;
            }
        }
        return false;
    }

    // Called only after Differs found a change, so UPDATEDAT keeps its old time when an import
    // repeats the stored values.
    void Update(const char* ATable, const QString& AClientNo, const QList<TImportWrite>& AWrites)
    {
        QStringList sets;
        QVariantList values;
        for (const TImportWrite& w : AWrites) {
            sets << ImportColumn(w.Column) + QStringLiteral(" = ?");
            values << w.Value;
        }
        sets << QStringLiteral("UPDATEDAT = ?");
        values << QVariant::fromValue(Now());
        // Last, because the client number fills the question mark of the WHERE clause after those
        // of the SET list.
        values << AClientNo;
        Run(QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"Client No\" = ?")
                .arg(QString::fromLatin1(ATable), sets.join(QStringLiteral(", "))),
            values);
    }

    // Account number and source site are not in this list: Create adds them for a new client, and
    // a later import leaves them unchanged.
    static QList<TImportWrite> ClientDetails(const TImportedAccount& A)
    {
        return {{"Name", A.Name},
                {"Contact Address1", A.Address1},
                {"Contact Address2", A.Address2},
                {"Contact Town", A.Town},
                {"Contact County", A.County},
                {"Contact Post Code", A.PostCode},
                {"Contact Name", A.Contact},
                {"Contact Telephone No", A.Telephone},
                {"Contact Fax No", A.Fax},
                {"EMail", A.Email}};
    }
    static QList<TImportWrite> AccountDetails(const TImportedAccount& A)
    {
        return {{"Terms", A.Terms}, {"On Hold", A.OnHold}};
    }
    static QList<TImportWrite> Limits(const TImportedAccount& A)
    {
        return {{"Balance", QVariant::fromValue(A.Balance)}, {"Credit Limit", QVariant::fromValue(A.CreditLimit)}};
    }

    // Returns an empty text when the row was taken and otherwise the reason for refusal. Every
    // refusal comes before the row's first write, so a refused row leaves neither table half
    // changed.
    QString Apply(const TImportedAccount& A)
    {
        if (A.AccountNo.isEmpty())
            return QStringLiteral("the account number is empty");
        const TResultSet holders =
            Run(QStringLiteral("SELECT \"Client No\" FROM \"Account\" WHERE \"Account No\" = ?"), {A.AccountNo});
        // With several holders there is no telling which client the row means, so none is changed.
        if (holders.Rows.size() > 1)
            return QStringLiteral("the account number is held by more than one client");
        if (holders.Rows.isEmpty()) {
            if (m_limitsOnly)
                return QStringLiteral("no client holds this account number");
            return Create(A);
        }
        const QString clientNo = holders.Rows[0][0].toString();
        // Either flag limits the import to its part; neither or both import every part.
        const bool details = m_limitsOnly ? false : A.AllDataExceptBalances || !A.OnlyBalances;
        const bool limits = m_limitsOnly ? true : A.OnlyBalances || !A.AllDataExceptBalances;
        QList<TImportWrite> client, account;
        if (details) {
            // The name matters only when details are written; a row that brings just balances may
            // leave it empty.
            if (A.Name.isEmpty())
                return QStringLiteral("the name is empty");
            client = ClientDetails(A);
            account = AccountDetails(A);
        }
        if (limits)
            account += Limits(A);
        QString why = Misfit("Client", client);
        if (why.isEmpty())
            why = Misfit("Account", account);
        if (!why.isEmpty())
            return why;
        // The two tables are compared apart, so a new credit limit updates the account and leaves
        // the client's UPDATEDAT alone. An empty list counts as no difference.
        const bool clientDiffers = !client.isEmpty() && Differs("Client", clientNo, client);
        const bool accountDiffers = !account.isEmpty() && Differs("Account", clientNo, account);
        if (!clientDiffers && !accountDiffers) {
            ++m_unchanged;
            return QString();
        }
        if (clientDiffers)
            Update("Client", clientNo, client);
        if (accountDiffers)
            Update("Account", clientNo, account);
        // Counts the row once, even when both tables were written.
        ++m_changed;
        return QString();
    }

    QString Create(const TImportedAccount& A)
    {
        if (A.Name.isEmpty())
            return QStringLiteral("the name is empty");
        QList<TImportWrite> client = ClientDetails(A);
        // The account number goes into both tables; later imports find the client through the one
        // in "Account".
        client += QList<TImportWrite>{{"Account No", A.AccountNo}, {"Source Site", A.SourceSite}};
        QList<TImportWrite> account = AccountDetails(A) + Limits(A);
        account += QList<TImportWrite>{{"Account No", A.AccountNo}, {"CONTACT_NAME", A.Contact}, {"EMAIL_ADDRESS", A.Email}};
        QString why = Misfit("Client", client);
        if (why.isEmpty())
            why = Misfit("Account", account);
        if (!why.isEmpty())
            return why;
        // A client number of the record keys, drawn inside this transaction.
        const TResultSet key = Run(QStringLiteral("UPDATE key_sequence SET next_value = next_value + 1 "
                                                  "WHERE sequence_name = 'GLOBAL' RETURNING next_value"));
        if (key.Rows.isEmpty())
            throw Exception(QStringLiteral("The key sequence is missing"));
        const QString clientNo = QStringLiteral("#") + QString::number(key.Rows[0][0].toLongLong() - 1);
        // Taken once, so both records and their separate date and time columns carry the same
        // moment.
        const TDateTime now = Now();
        Insert("Client", client,
               {{"Client No", clientNo},
                {"Client Type", QStringLiteral("C")},
                {"CREATED_AT", QVariant::fromValue(now)},
                {"UPDATEDAT", QVariant::fromValue(now)},
                {"NoVATClient", 0},
                {"Temporary Contact", 0},
                {"Mandatory", 0},
                {"Zero Authorised Drivers", 0},
                {"ID2 Not Mandatory", 0},
                {"VOR Type", 0},
                {"Need_CRES", 0},
                {"ClientStatus", 0},
                {"InvoiceInAdvance", 0},
                {"OL_Exempt", 0},
                {"PBByBKProportion", 0},
                {"WeekEndsAsGradceDays", 0},
                {"RETAIL_CLIENT", 0},
                {"ORDER_REF_MANDATORY", 0},
                {"DEFAULT_COI", 0},
                {"CONSOLIDATED_INVOICING_ENABLED", 0}});
        // Uses the same client number as the row above; Differs and Update later reach both tables
        // through it.
        Insert("Account", account,
               {{"Client No", clientNo},
                {"CREATEDAT", QVariant::fromValue(now)},
                {"UPDATEDAT", QVariant::fromValue(now)},
                {"CreationDate", QVariant::fromValue(now.DatePart())},
                {"CreationTime", QVariant::fromValue(now.TimePart())},
                {"Dial HQ", 0},
                {"RetailClient", 0},
                {"ENFORCE_CREDIT_CHECK", -1},
                {"BOOKED_TOTAL", QVariant::fromValue(Currency())},
                {"ON_HIRE_TOTAL", QVariant::fromValue(Currency())},
                {"INVOICED_NOT_POSTED", QVariant::fromValue(Currency())}});
        ++m_created;
        return QString();
    }

    void Insert(const char* ATable, const QList<TImportWrite>& AValues, const QList<TImportWrite>& AMore)
    {
        QStringList columns, marks;
        QVariantList values;
        // Columns, marks and values grow together, so each mark meets its own value. A column may
        // stand in only one of the two lists, as SQL refuses an insert that names it twice. The
        // second list has not been through Misfit, so it should hold values set by the code.
        for (const QList<TImportWrite>* list : {&AValues, &AMore})
            for (const TImportWrite& w : *list) {
                columns << ImportColumn(w.Column);
                marks << QStringLiteral("?");
                values << w.Value;
            }
        Run(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                .arg(QString::fromLatin1(ATable), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);
    }

    TServiceContext& m_ctx;
    bool m_limitsOnly;
    int m_unchanged = 0, m_changed = 0, m_created = 0, m_errors = 0;
    QStringList m_errorText;
};

QVariant importAccounts(TServiceContext& ctx, const QVariantList& args)
{
    return TAccountsImport(ctx, false).Run(At(args, Posting::ImportAccounts::Arg::Table));
}

// Writes only balance and credit limit. An account number nobody holds is reported as an error, so
// the count of created clients stays 0.
QVariant updateAccountLimits(TServiceContext& ctx, const QVariantList& args)
{
    return TAccountsImport(ctx, true).Run(At(args, Posting::UpdateAccountLimits::Arg::Table));
}

} // namespace

void RegisterPostingServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    services.Register(Posting::NextPostingLogNo::Call, nextPostingLogNo, TServiceRight::AnyOf({PostingItem}));
    services.Register(Posting::NextOutputReferenceNo::Call, nextOutputReferenceNo, TServiceRight::AnyOf({PostingItem}));
    services.Register(Posting::ImportAccounts::Call, importAccounts, TServiceRight::AnyOf({PostingItem}));
    services.Register(Posting::UpdateAccountLimits::Call, updateAccountLimits, TServiceRight::AnyOf({PostingItem}));
}
