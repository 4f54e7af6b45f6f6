/*
 * Tests the server functions behind posting to the accounts: drawing log and reference numbers,
 * and importing account data from a memory table. Small helpers wrap each request, store log rows
 * directly, and build the import table in the layout the server expects. The tests then compare
 * the reply's counts with the rows found in the database. Two of them run clients at once on two
 * servers to show that numbers and new accounts are not handed out twice. The last part of several
 * tests checks that callers without the posting right are refused.
 */
#include "ServerFixture.h"

#include "AppServer/ServerValues.h"
#include "contracts/ClientServiceContract.h"
#include "contracts/PostingServiceContract.h"
#include "memtable/FieldDefs.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwExceptions.h"
#include "vcl/Currency.h"

#include <QMutex>

#include <algorithm>
#include <QSet>

namespace {

namespace Posting = PostingServiceContract;

// Sends the request with no arguments, since log numbers form one series for every context.
int DrawLogNo(TTestClient& AClient)
{
    const TServiceFunction& f = Posting::NextPostingLogNo::Call;
    return AClient.Client.Request(f.Service(), f.Version(), f.Function(), {}).toInt();
}

// Draws from the series that belongs to AContext, so the same number can be given once in each
// context.
int DrawReference(TTestClient& AClient, const QString& AContext)
{
    const TServiceFunction& f = Posting::NextOutputReferenceNo::Call;
    return AClient.Client
        .Request(f.Service(), f.Version(), f.Function(), Posting::NextOutputReferenceNo::Args(AContext))
        .toInt();
}

// Writes a log row past the drawing functions, which lets a test put stored numbers ahead of the
// counters or provoke a clash. The values are bound in the order of the columns.
void StoreLog(TAppServer& AServer, const QString& AKey, int ALogNo, const QString& AContext, int AReference)
{
    RunOnServer(AServer,
                QStringLiteral("INSERT INTO POSTING_LOG (POSTING_LOG_ID, POSTING_LOG_NO, POSTING_LOG_CONTEXT, "
                               "POSTING_LOG_TEXT, OUTPUT_REFERENCE_NO) VALUES (?, ?, ?, '', ?)"),
                {AKey, ALogNo, AContext, AReference});
}

// Builds the set from AFirst to ALast with both ends included. A set ignores the order in which
// concurrent clients received their numbers, and it is empty when ALast is below AFirst.
QSet<int> Range(int AFirst, int ALast)
{
    QSet<int> all;
    for (int i = AFirst; i <= ALast; ++i)
        all.insert(i);
    return all;
}

} // namespace

// A draw has to go past both the earlier draws and the highest stored row. The log number looks at
// the rows of all contexts, the reference at those of its own.
TEST_P(ServerTest, PostingNumbersStartAfterTheHighestStoredRowOfTheirContext)
{
    auto c = NewClient();
    // Nothing stored: the first run of any context gets 1 and 1.
    EXPECT_EQ(DrawLogNo(*c), 1);
    EXPECT_EQ(DrawReference(*c, QStringLiteral("SageAccounts")), 1);
    // Rows written by an earlier version, past the counters: the draws go on after them, and a
    // context's reference after its own rows only.
    StoreLog(*m_server, QStringLiteral("a"), 40, QStringLiteral("TemplateInvoiceExport"), 7);
    StoreLog(*m_server, QStringLiteral("b"), 41, QStringLiteral("SQLExport"), 30);
    // The highest stored log number is 41, written by another context than the first row, so the
    // next draw is 42.
    EXPECT_EQ(DrawLogNo(*c), 42);
    // The highest stored reference of this context is 7, which gives 8. The second draw gives 9
    // though no row with 8 was stored, so the counter remembers what it handed out.
    EXPECT_EQ(DrawReference(*c, QStringLiteral("TemplateInvoiceExport")), 8);
    EXPECT_EQ(DrawReference(*c, QStringLiteral("TemplateInvoiceExport")), 9);
    // No row was stored for this context, but its number 1 has been drawn already.
    EXPECT_EQ(DrawReference(*c, QStringLiteral("SageAccounts")), 2);
    EXPECT_EQ(DrawReference(*c, QStringLiteral("SageInvoiceExport")), 1);
    // Contexts are told apart exactly.
    EXPECT_EQ(DrawReference(*c, QStringLiteral("sqlexport")), 1);
    // Still one past the stored 30: the draw under the lower-case spelling went to a series of its
    // own.
    EXPECT_EQ(DrawReference(*c, QStringLiteral("SQLExport")), 31);
}

TEST_P(ServerTest, TheStoredNumbersOfAPostingRunAreHeldOnce)
{
    StoreLog(*m_server, QStringLiteral("a"), 1, QStringLiteral("SQLExport"), 1);
    // The log number 1 is taken, and a different context does not make it free.
    EXPECT_ANY_THROW(StoreLog(*m_server, QStringLiteral("b"), 1, QStringLiteral("SageAccounts"), 1));
    // Here the log number is new, but the pair of context and reference exists already.
    EXPECT_ANY_THROW(StoreLog(*m_server, QStringLiteral("c"), 2, QStringLiteral("SQLExport"), 1));
    // Reference 1 may occur again in another context. Log number 2 is still free because the
    // refused row above left nothing behind.
    StoreLog(*m_server, QStringLiteral("d"), 2, QStringLiteral("SageAccounts"), 1);
}

TEST_P(ServerTest, ConcurrentPostingRunsOnTwoServersDrawDistinctNumbers)
{
    auto second = NewServer();
    // The second server works on the same data as the first, so its draws come from the same
    // series.
    second->Start();
    QMutex mutex;
    QList<int> logNos;
    QList<int> references;
    constexpr int Draws = 10;
    // Each server is listed twice, which makes four clients, two per server. The function runs for
    // them at the same time.
    RunAtOnce(m_key, {m_server.get(), second.get(), m_server.get(), second.get()}, [&](TTestClient& c, int) {
        for (int i = 0; i < Draws; ++i) {
            const int logNo = DrawLogNo(c);
            const int reference = DrawReference(c, QStringLiteral("TemplateInvoiceExport"));
            // The lock covers just the shared lists. Both draws happen before it is taken, so the
            // requests of the clients can really overlap.
            const QMutexLocker lock(&mutex);
            logNos.append(logNo);
            references.append(reference);
        }
    });
    // Forty draws, forty numbers, none twice and none skipped.
    EXPECT_EQ(QSet<int>(logNos.begin(), logNos.end()), Range(1, 4 * Draws));
    EXPECT_EQ(QSet<int>(references.begin(), references.end()), Range(1, 4 * Draws));
}

TEST_P(ServerTest, PostingNumbersNeedAContextAndThePostingRight)
{
    auto c = NewClient();
    // A null context, a blank one and one of 51 characters are each refused, and no number is
    // returned.
    EXPECT_THROW(DrawReference(*c, QString()), EMWServerError);
    EXPECT_THROW(DrawReference(*c, QStringLiteral("   ")), EMWServerError);
    EXPECT_THROW(DrawReference(*c, QString(51, u'x')), EMWServerError);
    // This client has not logged on, so it lacks the posting right, even with a context that would
    // otherwise be accepted.
    auto anonymous = NewClient(true, false);
    EXPECT_THROW(DrawLogNo(*anonymous), EMWServerError);
    EXPECT_THROW(DrawReference(*anonymous, QStringLiteral("SQLExport")), EMWServerError);
}

namespace {

// An import table laid out as the client's memory table of kind 4 makes it.
struct TAccountsImportRow
{
    // The order of the fields is the order in which the tests list their values in braces. Fields
    // left out keep their defaults, which means zero amounts and no flag set.
    QString AccountNo, Name, Town, Contact, Terms;
    Currency Balance, Limit;
    int OnHold = 0;
    // These fill the columns ExportBalanceAndCreditLimit and ExportAllData. The second column's
    // name says less than it does: it takes over everything but the balances.
    bool OnlyBalances = false, AllDataExceptBalances = false;
};

// Builds the table a client would send and returns it as bytes. The columns that no test varies,
// such as the address and the source, get fixed values.
QByteArray AccountsImportTable(const QList<TAccountsImportRow>& ARows)
{
    TkbmMemTable t;
    // Adds a text column of 255 characters. That is wide enough for the 80 character name in one
    // test to reach the server uncut and be refused there.
    auto text = [&t](const char* AName) { t.FieldDefs().Add(QString::fromLatin1(AName), ftString, 255); };
    for (const char* name : {"Account No", "Name", "Address 1", "Address 2", "Town", "County", "Post Code",
                             "contact_name", "Telephone No", "Fax No"})
        text(name);
    t.FieldDefs().Add(QStringLiteral("on_hold"), ftSmallint);
    t.FieldDefs().Add(QStringLiteral("Balance"), ftCurrency);
    t.FieldDefs().Add(QStringLiteral("credit_limit"), ftCurrency);
    t.FieldDefs().Add(QStringLiteral("ExportBalanceAndCreditLimit"), ftBoolean);
    t.FieldDefs().Add(QStringLiteral("ExportAllData"), ftBoolean);
    text("source_pkey");
    text("Terms");
    t.FieldDefs().Add(QStringLiteral("DirectDebitFlag"), ftBoolean);
    text("CustomerClassCode");
    text("Source Site");
    text("Email_Address");
    t.Open();
    // The values are matched to the columns by position, 21 of each, so a column added or moved
    // above needs the same change here.
    for (const TAccountsImportRow& r : ARows)
        t.AppendRecord({r.AccountNo, r.Name, QStringLiteral("1 High St"), QString(), r.Town, QString(), QStringLiteral("NM1 1AA"),
                        r.Contact, QStringLiteral("01234"), QString(), r.OnHold, QVariant::fromValue(r.Balance),
                        QVariant::fromValue(r.Limit), r.OnlyBalances, r.AllDataExceptBalances, QStringLiteral("oracle"),
                        r.Terms, false, QString(), QStringLiteral("HQ"), QString()});
    return t.SaveToByteArray();
}

struct TAccountsImportReply
{
    // The counts start at -1, which cannot be mistaken for a real count of zero.
    int Unchanged = -1, Changed = -1, Created = -1, Errors = -1;
    QString Text;
};

// Calls either the full import or the update of limits, whichever AFunction names. Both take the
// same table and answer in the same layout, so the arguments and the reply positions of
// ImportAccounts serve for both.
TAccountsImportReply AccountsImport(TTestClient& AClient, const TServiceFunction& AFunction, const QByteArray& ATable)
{
    using Reply = Posting::ImportAccounts::Reply;
    const QVariantList r =
        AClient.Client.Request(AFunction.Service(), AFunction.Version(), AFunction.Function(),
                               Posting::ImportAccounts::Args(ATable))
            .toList();
    // A reply of another size would shift the positions read below.
    EXPECT_EQ(r.size(), CountOf<Reply>());
    return {At(r, Reply::Unchanged).toInt(), At(r, Reply::Changed).toInt(), At(r, Reply::Created).toInt(),
            At(r, Reply::Errors).toInt(), At(r, Reply::ErrorText).toString()};
}

// Converts decimal text without going through a double. A text that cannot be read marks the test
// as failed but does not stop it.
Currency AccountsAmount(const char* AText)
{
    return [&] {
        Currency c;
        EXPECT_TRUE(Currency::TryParse(QString::fromLatin1(AText), c)) << AText;
        return c;
    }();
}

} // namespace

TEST_P(ServerTest, TheAccountsImportCreatesUpdatesAndCountsEachRowByItsAccountNumber)
{
    auto c = NewClient();
    // This account number exists already, so the row updates it, while the next one is unknown and
    // creates an account.
    const TAccountsImportRow north{QStringLiteral("#C1002"), QStringLiteral("NORTHAM LOGISTICS LTD"), QStringLiteral("NORTHAM"),
                           QStringLiteral("SAM HOLLIS"), QStringLiteral("28 Net"), AccountsAmount("120.50"), AccountsAmount("6000")};
    const TAccountsImportRow fresh{QStringLiteral("NEW01"), QStringLiteral("NEW HAULAGE"), QStringLiteral("SOUTHAM"),
                           QStringLiteral("JO"), QStringLiteral("Immediate"), AccountsAmount("-15.25"), AccountsAmount("250")};
    // The three rows from here on cannot be imported: one has no name, one has only blanks as its
    // number, and one has a name of 80 characters.
    const TAccountsImportRow nameless{QStringLiteral("NEW02"), QString(), QStringLiteral("X"), QString(), QString(), {}, {}};
    const TAccountsImportRow blank{QStringLiteral("  "), QStringLiteral("NO NUMBER"), QString(), QString(), QString(), {}, {}};
    const TAccountsImportRow tooLong{QStringLiteral("NEW03"), QString(80, u'N'), QString(), QString(), QString(), {}, {}};
    TAccountsImportReply r = AccountsImport(*c, Posting::ImportAccounts::Call, AccountsImportTable({north, fresh, nameless, blank, tooLong}));
    // The counts add up to the five rows sent, 1 changed, 1 created and 3 in error, so a bad row
    // does not hold back the good ones.
    EXPECT_EQ(r.Unchanged, 0);
    EXPECT_EQ(r.Changed, 1);
    EXPECT_EQ(r.Created, 1);
    EXPECT_EQ(r.Errors, 3);
    // The error text holds one line per refused row, with a line break between them and none at
    // the end, otherwise the split would give a fourth, empty entry.
    const QStringList lines = r.Text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << r.Text.toStdString();
    // Rows are counted from 1 over the whole table, good ones included, so the first bad row is
    // number 3.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Row 3 (NEW02)"))) << lines[0].toStdString();
    // The number made of two blanks is reported as empty.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Row 4 ()"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral("Name does not fit"))) << lines[2].toStdString();

    // The existing account took the values, its money exactly.
    TResultSet a = RunOnServer(*m_server, QStringLiteral("SELECT \"Balance\", \"Credit Limit\", \"Terms\", c.\"Contact Town\" "
                                                         "FROM \"Account\" a JOIN \"Client\" c ON c.\"Client No\" = a.\"Client No\" "
                                                         "WHERE a.\"Account No\" = '#C1002'"));
    ASSERT_EQ(a.Rows.size(), 1);
    EXPECT_EQ(MoneyOf(a.Rows[0][0]), AccountsAmount("120.50"));
    EXPECT_EQ(MoneyOf(a.Rows[0][1]), AccountsAmount("6000"));
    EXPECT_EQ(a.Rows[0][2].toString(), QStringLiteral("28 Net"));
    EXPECT_EQ(a.Rows[0][3].toString(), QStringLiteral("NORTHAM"));
    // The new one is a company client with its account under a drawn client number.
    TResultSet n = RunOnServer(*m_server, QStringLiteral("SELECT c.\"Client No\", c.\"Name\", c.\"Client Type\", c.\"Account No\", "
                                                         "a.\"Balance\", a.\"Credit Limit\" FROM \"Account\" a JOIN \"Client\" c "
                                                         "ON c.\"Client No\" = a.\"Client No\" WHERE a.\"Account No\" = 'NEW01'"));
    ASSERT_EQ(n.Rows.size(), 1);
    // The client number is drawn by the server and starts with '#'; the account number NEW01 is
    // kept as sent and stored with the client too.
    EXPECT_TRUE(n.Rows[0][0].toString().startsWith(u'#'));
    EXPECT_EQ(n.Rows[0][1].toString(), QStringLiteral("NEW HAULAGE"));
    EXPECT_EQ(n.Rows[0][2].toString(), QStringLiteral("C"));
    EXPECT_EQ(n.Rows[0][3].toString(), QStringLiteral("NEW01"));
    EXPECT_EQ(MoneyOf(n.Rows[0][4]), AccountsAmount("-15.25"));
    EXPECT_EQ(MoneyOf(n.Rows[0][5]), AccountsAmount("250"));
    // The refused rows left no account behind. The row without a number cannot be looked up this
    // way.
    EXPECT_EQ(RunOnServer(*m_server, QStringLiteral("SELECT COUNT(*) FROM \"Account\" WHERE \"Account No\" IN ('NEW02', 'NEW03')"))
                  .Rows[0][0].toInt(), 0);

    // The same rows again: both unchanged, nothing created twice.
    r = AccountsImport(*c, Posting::ImportAccounts::Call, AccountsImportTable({north, fresh}));
    // A row whose values equal the stored ones counts as unchanged, so repeating an import is
    // harmless and gives an empty error text.
    EXPECT_EQ(r.Unchanged, 2);
    EXPECT_EQ(r.Changed, 0);
    EXPECT_EQ(r.Created, 0);
    EXPECT_EQ(r.Errors, 0);
    EXPECT_TRUE(r.Text.isEmpty());
}

TEST_P(ServerTest, AnAccountsImportFlagLimitsItToItsPart)
{
    auto c = NewClient();
    // Name, town and terms all differ from the stored ones, so anything taken over despite the
    // flag would show in the checks below.
    TAccountsImportRow onlyLimits{QStringLiteral("#C1002"), QStringLiteral("RENAMED LTD"), QStringLiteral("ELSEWHERE"), QString(),
                          QStringLiteral("28 Net"), AccountsAmount("99.99"), AccountsAmount("1000")};
    onlyLimits.OnlyBalances = true;
    TAccountsImportReply r = AccountsImport(*c, Posting::ImportAccounts::Call, AccountsImportTable({onlyLimits}));
    EXPECT_EQ(r.Changed, 1);
    TResultSet a = RunOnServer(*m_server, QStringLiteral("SELECT a.\"Balance\", a.\"Terms\", c.\"Name\" FROM \"Account\" a "
                                                         "JOIN \"Client\" c ON c.\"Client No\" = a.\"Client No\" "
                                                         "WHERE a.\"Client No\" = '#C1002'"));
    EXPECT_EQ(MoneyOf(a.Rows[0][0]), AccountsAmount("99.99"));
    // The terms and the name are still those from before the import, although the row carried
    // others.
    EXPECT_EQ(a.Rows[0][1].toString(), QStringLiteral("30 days"));
    EXPECT_EQ(a.Rows[0][2].toString(), QStringLiteral("NORTHAM LOGISTICS LTD"));

    // The same row with the flags swapped: now the details count and the money must be left alone.
    TAccountsImportRow onlyDetails = onlyLimits;
    onlyDetails.OnlyBalances = false;
    onlyDetails.AllDataExceptBalances = true;
    // A balance different from the stored one is needed here, since an equal one could not show
    // whether it was written.
    onlyDetails.Balance = AccountsAmount("1.00");
    r = AccountsImport(*c, Posting::ImportAccounts::Call, AccountsImportTable({onlyDetails}));
    EXPECT_EQ(r.Changed, 1);
    a = RunOnServer(*m_server, QStringLiteral("SELECT a.\"Balance\", a.\"Terms\", c.\"Name\" FROM \"Account\" a "
                                              "JOIN \"Client\" c ON c.\"Client No\" = a.\"Client No\" "
                                              "WHERE a.\"Client No\" = '#C1002'"));
    // The balance is the one from the first import and not 1.00, while terms and name have now
    // been taken over.
    EXPECT_EQ(MoneyOf(a.Rows[0][0]), AccountsAmount("99.99"));
    EXPECT_EQ(a.Rows[0][1].toString(), QStringLiteral("28 Net"));
    EXPECT_EQ(a.Rows[0][2].toString(), QStringLiteral("RENAMED LTD"));
}

TEST_P(ServerTest, UpdatingAccountLimitsChangesOnlyExistingAccountsMoney)
{
    auto c = NewClient();
    // The name is sent but must not reach the client, because this function deals with balance and
    // limit alone.
    const TAccountsImportRow north{QStringLiteral("#C1002"), QStringLiteral("DUMMY"), QString(), QString(), QString(),
                           AccountsAmount("150.00"), AccountsAmount("2000")};
    const TAccountsImportRow unknown{QStringLiteral("NOBODY"), QStringLiteral("DUMMY"), QString(), QString(), QString(),
                             AccountsAmount("1"), AccountsAmount("2")};
    // An unknown account number is an error here, whereas the full import would create an account
    // for it.
    TAccountsImportReply r = AccountsImport(*c, Posting::UpdateAccountLimits::Call, AccountsImportTable({north, unknown}));
    EXPECT_EQ(r.Changed, 1);
    EXPECT_EQ(r.Created, 0);
    EXPECT_EQ(r.Errors, 1);
    EXPECT_TRUE(r.Text.contains(QStringLiteral("NOBODY")));
    TResultSet a = RunOnServer(*m_server, QStringLiteral("SELECT a.\"Balance\", a.\"Credit Limit\", c.\"Name\" FROM \"Account\" a "
                                                         "JOIN \"Client\" c ON c.\"Client No\" = a.\"Client No\" "
                                                         "WHERE a.\"Client No\" = '#C1002'"));
    EXPECT_EQ(MoneyOf(a.Rows[0][0]), AccountsAmount("150.00"));
    EXPECT_EQ(MoneyOf(a.Rows[0][1]), AccountsAmount("2000"));
    EXPECT_EQ(a.Rows[0][2].toString(), QStringLiteral("NORTHAM LOGISTICS LTD"));
    EXPECT_EQ(RunOnServer(*m_server, QStringLiteral("SELECT COUNT(*) FROM \"Account\" WHERE \"Account No\" = 'NOBODY'"))
                  .Rows[0][0].toInt(), 0);
    // Sending the same amounts again finds nothing to change, as with the full import.
    r = AccountsImport(*c, Posting::UpdateAccountLimits::Call, AccountsImportTable({north}));
    EXPECT_EQ(r.Unchanged, 1);
    EXPECT_EQ(r.Changed, 0);
}

TEST_P(ServerTest, TheAccountsImportNeedsThePostingRightAndATable)
{
    auto c = NewClient();
    // This client has the right, so it is the empty byte array, which holds no table at all, that
    // is refused.
    EXPECT_THROW(AccountsImport(*c, Posting::ImportAccounts::Call, QByteArray()), EMWServerError);
    auto anonymous = NewClient(true, false);
    // The table sent here has its columns but no rows.
    EXPECT_THROW(AccountsImport(*anonymous, Posting::ImportAccounts::Call, AccountsImportTable({})), EMWServerError);
    EXPECT_THROW(AccountsImport(*anonymous, Posting::UpdateAccountLimits::Call, AccountsImportTable({})), EMWServerError);
    // The branch role does not post to the accounts: its session changes no account.
    m_server->SeedDemoUsers();
    // The password is set by the test after the demo users are created, so the logon does not
    // depend on the one they come with.
    const QString password = QStringLiteral("known password of branch");
    SetTestPassword(*m_server, QStringLiteral("branch"), password);
    auto branch = NewClient(true, false);
    // The client is created without a logon and logs on here as the branch user, so that its
    // session has that user's rights.
    branch->Pool.Call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                      {QStringLiteral("branch"), password});
    // Logged on: a clients' function answers the branch user.
    const TServiceFunction& photo = ClientServiceContract::PhotoPresent::Call;
    // This call proves that the logon worked. Without it, the refusals below could come from a
    // missing session and would say nothing about the role.
    EXPECT_NO_THROW(branch->Client.Request(photo.Service(), photo.Version(), photo.Function(),
                                           ClientServiceContract::PhotoPresent::Args(QStringLiteral("#C1002"))));
    const QByteArray table = AccountsImportTable({{QStringLiteral("#C1002"), QStringLiteral("DUMMY"), QString(), QString(),
                                                   QString(), AccountsAmount("1"), AccountsAmount("2")}});
    EXPECT_THROW(AccountsImport(*branch, Posting::ImportAccounts::Call, table), EMWServerError);
    EXPECT_THROW(AccountsImport(*branch, Posting::UpdateAccountLimits::Call, table), EMWServerError);
    // The table offered a limit of 2, so the stored 5000 shows that neither refused call wrote
    // anything.
    EXPECT_EQ(MoneyOf(RunOnServer(*m_server, QStringLiteral("SELECT \"Credit Limit\" FROM \"Account\" WHERE \"Client No\" = '#C1002'"))
                          .Rows[0][0]),
              AccountsAmount("5000"));
}

TEST_P(ServerTest, TwoImportsAtOnceOnTwoServersCreateANewAccountOnce)
{
    auto second = NewServer();
    second->Start();
    // Both clients send the same bytes, built once before they start and only read by them.
    const QByteArray table = AccountsImportTable({{QStringLiteral("TWICE01"), QStringLiteral("TWICE HAULAGE"), QString(),
                                                   QString(), QString(), AccountsAmount("10"), AccountsAmount("100")}});
    QMutex mutex;
    QList<int> created;
    RunAtOnce(m_key, {m_server.get(), second.get()}, [&](TTestClient& c, int) {
        const TAccountsImportReply r = AccountsImport(c, Posting::ImportAccounts::Call, table);
        // The import itself runs outside the lock, so the two requests can meet on the server.
        const QMutexLocker lock(&mutex);
        created.append(r.Created);
    });
    // Either client may win, so the counts are sorted before they are compared. The result must be
    // one 0 and one 1, in whatever order they arrived.
    std::sort(created.begin(), created.end());
    EXPECT_EQ(created, QList<int>({0, 1}));
    // The replies alone could agree while two rows exist, so the table is counted as well.
    EXPECT_EQ(RunOnServer(*m_server, QStringLiteral("SELECT COUNT(*) FROM \"Account\" WHERE \"Account No\" = 'TWICE01'"))
                  .Rows[0][0].toInt(), 1);
}
