/*
 * Logs on users of different roles and sends the server the same writes and service calls, to pin
 * down who may do what. A check usually has three sides: the answer the client gets, the rows that
 * are in the tables afterwards, and the AUDIT row that a refusal leaves. The helpers return the
 * server's message as a text, empty on success, so that allowed and refused calls can stand in one
 * list of cases. Demo users have to be seeded before anyone logs on, and counts are read on the
 * server, past the rights under test. Two tests need no server and check how statements are taken
 * apart.
 */
#include "ServerFixture.h"

#include "AppServer/PortalUsers.h"
#include "AppServer/ReportServer.h"
#include "AppServer/WriteCatalogue.h"

#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"
#include "vcl/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The one message for a lack of rights. The audit queries below look for the same text in
// ERRORMSG, so the two have to change together.
const QString Refused = QStringLiteral("You do not have permission!");

// The password is set on the server first, so the user must exist already. A failed log-on throws
// and ends the test. The client should come in without a user, from NewClient(true, false), and is
// handed back to the caller, who owns it.
std::unique_ptr<TTestClient> logOnAs(TAppServer& server, std::unique_ptr<TTestClient> c, const QString& user)
{
    const QString password = QStringLiteral("known password of ") + user;
    SetTestPassword(server, user, password);
    c->Pool.Call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"), {user, password});
    return c;
}

// Empty when the call went through, else the server's message.
QString call(TTestClient& c, const QString& AService, const QString& AVersion, const QString& AFunction,
             const QVariantList& AArgs)
{
    // The reply itself is dropped: these tests only ask whether a call went through.
    try {
        c.Client.Request(AService, AVersion, AFunction, AArgs);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// Sends the statement alone. Statements with parameters go through executeWith further down.
QString execute(TTestClient& c, const QString& ASql)
{
    return call(c, QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("EXECUTE"), {ASql});
}

// The same service's function for statements that return rows. The tests use it to send a write by
// the way meant for reading.
QString open(TTestClient& c, const QString& ASql)
{
    return call(c, QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("OPEN"), {ASql});
}

// One new row through the resolver, as a window's save sends it.
QString resolveInsert(TTestClient& c, const QString& ATable, const QString& AKey, const QStringList& AFields,
                      const QVariantList& AValues)
{
    // The select lists the fields in the order of AFields, so that AppendRecord can match AValues
    // by position. The names go into the SQL unquoted, so this helper only suits names without
    // blanks; resolveNew takes the whole select for the others.
    TMWClientQuery q;
    q.SetClient(&c.Client);
    q.SetSQL(QStringLiteral("select %1 from %2 where 1 = 0").arg(AFields.join(QStringLiteral(", ")), ATable));
    q.SetTableName(ATable);
    q.SetKeyFields(AKey);
    try {
        q.Open();
        q.AppendRecord(AValues);
        TMWClientTransactionResolver resolver(&c.Client);
        resolver.Resolve({&q});
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// A new row through the resolver, the dataset opened by the given (empty) select.
QString resolveNew(TTestClient& c, const QString& ASelect, const QString& ATable, const QString& AKey,
                   const QVariantList& AValues)
{
    // AValues must follow the order of the columns in ASelect. Table and key are given plain,
    // without the quotes that the select needs around names such as "Booking No".
    TMWClientQuery q;
    q.SetClient(&c.Client);
    q.SetSQL(ASelect);
    q.SetTableName(ATable);
    q.SetKeyFields(AKey);
    try {
        q.Open();
        q.AppendRecord(AValues);
        TMWClientTransactionResolver resolver(&c.Client);
        resolver.Resolve({&q});
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// Fields of one stored row changed through the resolver, as a window's save sends them.
QString resolveUpdate(TTestClient& c, const QString& ASelect, const QString& ATable, const QString& AKey,
                      const QList<QPair<QString, QVariant>>& ASet)
{
    // ASelect has to return the row to change together with its key, and each field named in ASet.
    // Should it return several rows, only the first is changed, because the dataset stands there
    // after Open.
    TMWClientQuery q;
    q.SetClient(&c.Client);
    q.SetSQL(ASelect);
    q.SetTableName(ATable);
    q.SetKeyFields(AKey);
    try {
        q.Open();
        // This text equals neither the empty one nor the refusal, so a row that was never set up
        // fails the check whichever answer is expected.
        if (q.IsEmpty())
            return QStringLiteral("no row to change");
        q.Edit();
        for (const auto& [field, value] : ASet)
            q.FieldByName(field)->SetAsVariant(value);
        q.Post();
        TMWClientTransactionResolver resolver(&c.Client);
        resolver.Resolve({&q});
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// Runs on the server itself, without any user's rights. It returns the first value of the first
// row as a number and 0 when there is no row, so it serves to read a single stored number as well.
int count(TAppServer& server, const QString& ASql)
{
    return RunOnServer(server, ASql).Rows.value(0).value(0).toInt();
}

} // namespace

// Each write the branch role's windows never make is refused whole, with the client's
// message and an AUDIT row; a session without a user is refused too; an administrator's
// same save goes through.
TEST_P(ServerTest, WritesOutsideTheUsersRightsAreRefusedAndAudited)
{
    m_server->SeedDemoUsers();
    auto admin = logOnAs(*m_server, NewClient(true, false), QStringLiteral("admin"));
    auto branch = logOnAs(*m_server, NewClient(true, false), QStringLiteral("branch"));
    // A session that has connected but has no user behind it.
    auto keyOnly = NewClient(true, false);
    struct TCase
    {
        const char* What;
        std::function<QString(TTestClient&, int)> Save; // the save, with a number for new keys
        const char* Stored;                             // counts what the save stores
    };
    // In each case only the rights differ between the three sessions. The list covers plain
    // statements, upserts, saves through the resolver and the function for opening rows, since a
    // rule kept on one way only would leave the others open.
    const TCase cases[] = {
        {"a tariff by statement",
         [](TTestClient& c, int n) {
             return execute(c, QStringLiteral("INSERT INTO TARIFF (Tariff_No) VALUES ('T-%1')").arg(n));
         },
         "SELECT COUNT(*) FROM TARIFF WHERE Tariff_No LIKE 'T-%'"},
        {"a VAT rate by the resolver",
         [](TTestClient& c, int n) {
             return resolveInsert(
                 c, QStringLiteral("VAT_RATE"), QStringLiteral("VAT_RATE_ID"),
                 {QStringLiteral("VAT_RATE_ID"), QStringLiteral("VAT_PERIOD_ID"), QStringLiteral("TAX_CODE")},
                 {QStringLiteral("V-%1").arg(n), QStringLiteral("P1"), QStringLiteral("S")});
         },
         "SELECT COUNT(*) FROM VAT_RATE WHERE VAT_RATE_ID LIKE 'V-%'"},
        {"a method of payment by an upsert",
         [](TTestClient& c, int n) {
             // An upsert can change a row that exists, so it needs the right just as an update
             // does, even though the new key makes it a plain insert here.
             return execute(
                 c, QStringLiteral("INSERT INTO MethodOfPayment (MOD_IP, \"Method of Payment\") VALUES ('M-%1', 'X') "
                                   "ON CONFLICT (MOD_IP) DO UPDATE SET \"Method of Payment\" = 'Y'")
                        .arg(n));
         },
         "SELECT COUNT(*) FROM MethodOfPayment WHERE MOD_IP LIKE 'M-%'"},
        {"a site renamed",
         [](TTestClient& c, int n) {
             return execute(
                 c, QStringLiteral("UPDATE \"Site Details\" SET \"Site Name\" = 'Renamed %1' WHERE \"Site ID\" = 'HQ'")
                        .arg(n));
         },
         "SELECT COUNT(*) FROM \"Site Details\" WHERE \"Site Name\" LIKE 'Renamed%'"},
        {"the company renamed",
         [](TTestClient& c, int n) {
             return execute(c, QStringLiteral("UPDATE COMPANY_DETAILS SET COMPANY_NAME = 'Renamed company %1'").arg(n));
         },
         "SELECT COUNT(*) FROM COMPANY_DETAILS WHERE COMPANY_NAME LIKE 'Renamed company%'"},
        {"the setup changed by the resolver",
         [](TTestClient& c, int n) {
             // The select has no condition because the setup is taken as one row, found again for
             // the update by its PKey.
             return resolveUpdate(c, QStringLiteral("SELECT PKey, CREDIT_LIMIT_ERROR FROM Setup"),
                                  QStringLiteral("Setup"), QStringLiteral("PKey"),
                                  {{QStringLiteral("CREDIT_LIMIT_ERROR"), QStringLiteral("Changed %1").arg(n)}});
         },
         "SELECT COUNT(*) FROM Setup WHERE CREDIT_LIMIT_ERROR LIKE 'Changed%'"},
        {"the branch user made an administrator",
         [](TTestClient& c, int) {
             // The administrator's turn really gives the branch user the other role. The case
             // after this one still expects the branch session to be refused, so an open session
             // keeps the rights it had at log-on.
             return execute(
                 c, QStringLiteral("UPDATE SECUSERDEFS SET SECROLEID = 'ROLE-ADMIN' WHERE USERID = 'USR-BRANCH'"));
         },
         "SELECT COUNT(*) FROM SECUSERDEFS WHERE USERID = 'USR-BRANCH' AND SECROLEID = 'ROLE-ADMIN'"},
        {"a write hidden in a statement opened for rows",
         [](TTestClient& c, int n) {
             // The function asked for rows does not matter: what counts is the table that the
             // statement writes to.
             return open(c, QStringLiteral("INSERT INTO TARIFF (Tariff_No) VALUES ('O-%1')").arg(n));
         },
         "SELECT COUNT(*) FROM TARIFF WHERE Tariff_No LIKE 'O-%'"},
    };
    // Goes up with every save, not with every case, so no two sessions use the same key and a
    // clash of keys cannot be taken for a refusal.
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const QString stored = QString::fromLatin1(c.Stored);
        const int before = count(*m_server, stored);
        // Counted anew for each case because the rows of the earlier refusals stay in the table.
        const int audits =
            count(*m_server, QStringLiteral("SELECT COUNT(*) FROM AUDIT WHERE SUCCESS = 0 AND FULLNAME = 'branch' "
                                            "AND ERRORMSG = 'You do not have permission!'"));
        // The branch comes before the administrator, whose save really changes the rows that are
        // counted.
        EXPECT_EQ(c.Save(*branch, ++n), Refused);
        EXPECT_EQ(count(*m_server, stored), before);
        EXPECT_EQ(
            count(*m_server, QStringLiteral("SELECT COUNT(*) FROM AUDIT WHERE SUCCESS = 0 AND FULLNAME = 'branch' "
                                            "AND ERRORMSG = 'You do not have permission!'")),
            audits + 1);
        // Any message will do here: a session without a user may be turned away with another text
        // than a user who lacks the right.
        EXPECT_FALSE(c.Save(*keyOnly, ++n).isEmpty());
        EXPECT_EQ(count(*m_server, stored), before);
        // The administrator's success proves that the statement itself is valid, so the refusal
        // above came from the rights and not from a mistake in the SQL.
        EXPECT_EQ(c.Save(*admin, ++n), QString());
        EXPECT_GT(count(*m_server, stored), before);
    }
}

// The ACRISS codes window's save needs the window's own set-up item: the vehicle groups' item
// alone does not do.
TEST_P(ServerTest, TheAcrissCodesAreSavedOnlyByAUserWithTheirSetupItem)
{
    m_server->SeedDemoUsers();
    // Grants the vehicle groups' item to the branch role, found by its name because the key is not
    // known here. It has to happen before the branch logs on, so that the session holds the item
    // when it is refused.
    RunOnServer(
        *m_server,
        QStringLiteral("INSERT INTO SECROLEDEFS (SECROLEID, SECITEMID) SELECT 'ROLE-BRANCH', PKEY FROM SECCONITEMS "
                       "WHERE ITEMNAME = 'frmFrontScreen.acSetupVehicleGroups'"));
    auto admin = logOnAs(*m_server, NewClient(true, false), QStringLiteral("admin"));
    auto branch = logOnAs(*m_server, NewClient(true, false), QStringLiteral("branch"));
    const QString select = QStringLiteral("select * from ACRISS_CODE where ACRISS_CODE_PKEY = 'ac-1'");
    const QString stored = QStringLiteral("SELECT HOI_MIN_AGE FROM ACRISS_CODE WHERE ACRISS_CODE_PKEY = 'ac-1'");
    // Both ways of writing are tried, the resolver's save and a plain statement, and the count
    // that follows must show the value untouched by either.
    EXPECT_EQ(resolveUpdate(*branch, select, QStringLiteral("ACRISS_CODE"), QStringLiteral("ACRISS_CODE_PKEY"),
                            {{QStringLiteral("HOI_MIN_AGE"), 30}}),
              Refused);
    EXPECT_EQ(
        execute(*branch, QStringLiteral("UPDATE ACRISS_CODE SET HOI_MIN_AGE = 31 WHERE ACRISS_CODE_PKEY = 'ac-1'")),
        Refused);
    // The helper reads the stored value itself here, not a number of rows: 21 is what the row
    // holds before anyone with the right has saved.
    EXPECT_EQ(count(*m_server, stored), 21);
    EXPECT_EQ(resolveUpdate(*admin, select, QStringLiteral("ACRISS_CODE"), QStringLiteral("ACRISS_CODE_PKEY"),
                            {{QStringLiteral("HOI_MIN_AGE"), 30}}),
              QString());
    EXPECT_EQ(count(*m_server, stored), 30);
}

// The audit trail and the logs of record only grow, whoever asks.
TEST_P(ServerTest, TheLogsOfRecordTakeNewRowsOnly)
{
    m_server->SeedDemoUsers();
    auto admin = logOnAs(*m_server, NewClient(true, false), QStringLiteral("admin"));
    // One known row to watch: if any statement below got through, its text or its time would
    // change or the row would be gone.
    RunOnServer(*m_server, QStringLiteral("INSERT INTO AUDIT (AUDIT_PKEY, DATETIME, ITEMNAME) VALUES ('A-1', 1, 'x')"));
    // The spellings vary on purpose: a quoted name in lower case, a comment in place of the blank,
    // an upsert that would change an old row. "SET 1 = 1" is no valid SQL, so the rights message
    // for it shows that the check comes before the database sees the statement.
    for (const char* sql : {"DELETE FROM AUDIT", "UPDATE AUDIT SET ITEMNAME = 'y'", "delete from \"audit\" where 1 = 1",
                            "DELETE/**/FROM AUDIT", "DELETE FROM BOOKING_HISTORY", "UPDATE INVOICE_LOG SET 1 = 1",
                            "INSERT INTO AUDIT (AUDIT_PKEY, DATETIME) VALUES ('A-1', 2) ON CONFLICT (AUDIT_PKEY) DO "
                            "UPDATE SET DATETIME = 2"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(execute(*admin, QString::fromLatin1(sql)), Refused);
    }
    // Both values are asked for because the upsert aimed at the time and the update at the item's
    // name.
    EXPECT_EQ(count(*m_server, QStringLiteral("SELECT COUNT(*) FROM AUDIT WHERE ITEMNAME = 'x' AND DATETIME = 1")), 1);
    // A booking's history takes a new row from a user of the booking windows.
    auto branch = logOnAs(*m_server, NewClient(true, false), QStringLiteral("branch"));
    // The history is a log of record too, so an insert is let through where the delete in the list
    // above was refused even to the administrator.
    EXPECT_EQ(execute(*branch, QStringLiteral("INSERT INTO BOOKING_HISTORY (ID) VALUES ('H-1')")), QString());
}

// Service functions that name their item refuse a user without it.
TEST_P(ServerTest, ServicesThatNameTheirItemRefuseOtherRoles)
{
    m_server->SeedDemoUsers();
    auto branch = logOnAs(*m_server, NewClient(true, false), QStringLiteral("branch"));
    struct TCase
    {
        const char* Service;
        const char* Function;
    };
    // An empty function name calls the service's only or default function. The three cases cover a
    // whole service and single functions of others.
    const TCase cases[] = {
        {"BILLING_RUN_SERVICE", ""},
        {"QuorvelDBConfigRepositoryService", "DrawCounter"},
        {"srvSecurity", "OPEN"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Service);
        const int before = count(*m_server, QStringLiteral("SELECT COUNT(*) FROM AUDIT WHERE SUCCESS = 0"));
        // The calls carry no arguments, so the refusal has to come before the service looks at
        // them: otherwise the answer would be a complaint about the arguments.
        EXPECT_EQ(call(*branch, QString::fromLatin1(c.Service), QString(), QString::fromLatin1(c.Function), {}),
                  Refused);
        // Each refused call leaves exactly one row, here counted without regard to the user
        // because nobody else is at work in this test.
        EXPECT_EQ(count(*m_server, QStringLiteral("SELECT COUNT(*) FROM AUDIT WHERE SUCCESS = 0")), before + 1);
    }
}

// The report list is the report viewer's: a role without the viewer is refused it, though it
// still learns the server's name.
TEST_P(ServerTest, TheReportListIsGivenOnlyToTheReportViewersRoles)
{
    m_server->SeedDemoUsers();
    struct TCase
    {
        const char* User;
        const char* Variable;
        bool Refused;
    };
    // The second case shows that the refusal hangs on the variable asked for and not on the
    // function, which the branch may call.
    const TCase cases[] = {
        {"branch", "SERVER_REPORTS_LIST", true},
        {"branch", "SERVER_NAME", false},
        {"admin", "SERVER_REPORTS_LIST", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.User) + " " + c.Variable);
        auto client = logOnAs(*m_server, NewClient(true, false), QString::fromLatin1(c.User));
        const QString answer = call(*client, QStringLiteral("kbmMWFastReportsService"), QString(),
                                    QStringLiteral("GET_SERVER_VARIABLE"), {QString::fromLatin1(c.Variable)});
        // c.Refused is the flag of the case, while the plain name is the message declared at the
        // top.
        EXPECT_EQ(answer, c.Refused ? Refused : QString());
    }
}

// A layout that names its items is run by the server only for a user who holds one of them;
// one that names none is run for any logged-on user.
TEST_P(ServerTest, AReportThatNamesItsRightsIsRunOnlyForTheirHolders)
{
    m_server->SeedDemoUsers();
    // The folder and its files are deleted when this object goes out of scope, so it has to live
    // as long as the server may read layouts from it.
    QTemporaryDir folder;
    // Writes a minimal layout with one line of text. ARights is pasted between the report's name
    // and its bands, so it must be empty or a complete JSON entry that ends with a comma.
    const auto layout = [&](const char* AName, const char* ARights) {
        QFile file(folder.filePath(QString::fromLatin1(AName)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(R"({"format": "quorvel-report", "reports": [{"name": "R", )") + ARights
                   + R"("bands": [{"kind": "title", "height": 10, "objects": [
                      {"type": "text", "x": 0, "y": 0, "w": 50, "h": 8, "text": "Hello"}]}]}]})");
    };
    // This layout asks for the report viewer's item, which the branch role does not hold. The
    // other one has no rights entry at all, not an empty list.
    layout("guarded.fr3", R"("rights": ["frmFrontScreen.actRunReportViewer"], )");
    layout("open.fr3", "");
    m_server->ReportServer().SetFolder(folder.path());
    struct TCase
    {
        const char* User;
        const char* Report;
        bool Refused;
    };
    // The branch runs the open layout through the same call that refuses it the guarded one, so
    // the difference can only lie in the layout's own entry.
    const TCase cases[] = {
        {"branch", "guarded.fr3", true},
        {"branch", "open.fr3", false},
        {"admin", "guarded.fr3", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.User) + " " + c.Report);
        auto client = logOnAs(*m_server, NewClient(true, false), QString::fromLatin1(c.User));
        const QString answer = call(*client, QStringLiteral("kbmMWFastReportsService"), QString(),
                                    QStringLiteral("RUN_REPORT"),
                                    {QString::fromLatin1(c.Report), QVariantList(), QString(), QString()});
        EXPECT_EQ(answer, c.Refused ? Refused : QString());
    }
}

// The daily work of a branch: a client, a booking with its vehicle and charge, an invoice and
// a payment are saved by the branch role as before.
TEST_P(ServerTest, TheBranchRoleKeepsItsDailyWrites)
{
    m_server->SeedDemoUsers();
    auto branch = logOnAs(*m_server, NewClient(true, false), QStringLiteral("branch"));
    // Sent as a plain statement. The booking that follows goes through the resolver instead,
    // because the server must be able to tell which site a new booking belongs to.
    EXPECT_EQ(execute(*branch, QStringLiteral("INSERT INTO \"Client\" (\"Client No\") VALUES ('C-R1')")), QString());
    // A booking of the branch's own site, saved as the booking window saves it.
    EXPECT_EQ(
        resolveNew(*branch,
                   QStringLiteral("SELECT \"Booking No\", \"Client No\", \"InvoiceSite\" FROM \"Booking\" WHERE 1 = 0"),
                   QStringLiteral("Booking"), QStringLiteral("Booking No"),
                   {QStringLiteral("B-R1"), QStringLiteral("C-R1"), QStringLiteral("NTH")}),
        QString());
    // The booking was made for NTH, the branch's site, a moment ago, which is what allows this
    // change by the same user.
    EXPECT_EQ(resolveUpdate(
                  *branch,
                  QStringLiteral("SELECT \"Booking No\", \"Client No\" FROM \"Booking\" WHERE \"Booking No\" = 'B-R1'"),
                  QStringLiteral("Booking"), QStringLiteral("Booking No"),
                  {{QStringLiteral("Client No"), QStringLiteral("C-R2")}}),
              QString());
    EXPECT_EQ(count(*m_server, QStringLiteral("SELECT COUNT(*) FROM \"Booking\" WHERE \"Client No\" = 'C-R2'")), 1);
    // The booking has no charge lines, so nothing is deleted: the point is that the statement is
    // allowed. Its condition names a booking of the branch's own site.
    EXPECT_EQ(execute(*branch, QStringLiteral("DELETE FROM CHRGLINE WHERE Booking_No = 'B-R1'")), QString());
    EXPECT_EQ(count(*m_server, QStringLiteral("SELECT COUNT(*) FROM \"Booking\" WHERE \"Booking No\" = 'B-R1'")), 1);
    // The branch cashes up: its day sheet is drawn up.
    EXPECT_EQ(call(*branch, QStringLiteral("SVC_BKINVMAN"), QString(), QStringLiteral("BUILDDAYSHEET"),
                   {QStringLiteral("NTH")}),
              QString());
}

namespace {

// A booking, its vehicle row, an invoice and an open day sheet at each of Head Office and
// the branch's site.
void arrangeSiteRows(TAppServer& AServer)
{
    // The site's code is part of every key: NTH gets booking B-NTH, vehicle row V-NTH, invoice
    // I-NTH and day sheet S-NTH. The tests address the rows by these names.
    for (const char* site : {"HQ", "NTH"}) {
        const QString s = QString::fromLatin1(site);
        RunOnServer(AServer,
                    QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", \"InvoiceSite\", \"OriginatingSite\") "
                                   "VALUES ('B-%1', '%1', '%1')")
                        .arg(s));
        // The vehicle row is tied to the booking by BookingNo, and it is through the booking that
        // its owner can be found.
        RunOnServer(AServer, QStringLiteral("INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"PUSite\") "
                                            "VALUES ('V-%1', 'B-%1', '%1')")
                                 .arg(s));
        // Type 3 is a plain invoice, which a branch may make for its own site. The credit note
        // cases use 11 and 12.
        RunOnServer(AServer, QStringLiteral("INSERT INTO \"Invoice Header\" (INVOICE_ID, \"Type\", \"Site_ID\") "
                                            "VALUES ('I-%1', 3, '%1')")
                                 .arg(s));
        // 0 marks the sheet as not posted yet; posting it sets the column to -1.
        RunOnServer(AServer, QStringLiteral("INSERT INTO \"Banking Header\" (\"Banking Sheet Ref\", \"Site ID\", "
                                            "\"Cash Cust Invs Posted\") VALUES ('S-%1', '%1', 0)")
                                 .arg(s));
    }
}

QString bookingSelect(const QString& ABooking)
{
    // Holds the order reference and both site columns because the cases change them, and
    // resolveUpdate can only set fields that the select returns.
    return QStringLiteral(
               "SELECT \"Booking No\", \"Order Ref\", \"InvoiceSite\", \"OriginatingSite\" FROM \"Booking\" "
               "WHERE \"Booking No\" = '%1'")
        .arg(ABooking);
}

QString invoiceInsert(TTestClient& c, const QString& AId, int AType, const QString& ASite)
{
    // The three values follow the select's columns: key, type and site.
    return resolveNew(c, QStringLiteral("SELECT INVOICE_ID, \"Type\", \"Site_ID\" FROM \"Invoice Header\" WHERE 1 = 0"),
                      QStringLiteral("Invoice Header"), QStringLiteral("INVOICE_ID"), {AId, AType, ASite});
}

} // namespace

// Head office's rows are head office's: the branch (NTH, which manages no other site) is
// refused every change of another site's rows and the credit notes, with the client's message
// and an AUDIT row, and nothing is stored; an administrator's same change goes through.
TEST_P(ServerTest, ABranchChangesOnlyItsOwnSitesRowsAndMakesNoCreditNotes)
{
    m_server->SeedDemoUsers();
    // The rows are put in place on the server, past the rights, so Head Office's rows exist before
    // the branch tries to touch them.
    arrangeSiteRows(*m_server);
    auto admin = logOnAs(*m_server, NewClient(true, false), QStringLiteral("admin"));
    auto branch = logOnAs(*m_server, NewClient(true, false), QStringLiteral("branch"));
    struct TCase
    {
        const char* What;
        std::function<QString(TTestClient&, int)> Write; // with a number for new values
        const char* Stored;                              // counts what the write stores
    };
    // The cases run in this order on shared rows. Each is first refused to the branch and then
    // carried out by the administrator, so a later case meets the state that the earlier ones
    // left.
    const TCase cases[] = {
        {"Head Office's day sheet drawn up",
         [](TTestClient& c, int) {
             // The sheet is asked for by its site, so the service can compare the argument with
             // the user's site before it does any work.
             return call(c, QStringLiteral("SVC_BKINVMAN"), QString(), QStringLiteral("BUILDDAYSHEET"),
                         {QStringLiteral("HQ")});
         },
         "SELECT COUNT(*) FROM \"Banking Header\" WHERE \"Site ID\" = 'HQ'"},
        {"Head Office's day sheet posted",
         [](TTestClient& c, int) {
             // Here the argument is the sheet's reference and says nothing reliable about the
             // site: the server has to look up whose sheet S-HQ is.
             return call(c, QStringLiteral("SVC_BKINVMAN"), QString(), QStringLiteral("MARK_DAYSHEET_POSTED"),
                         {QStringLiteral("S-HQ")});
         },
         "SELECT COUNT(*) FROM \"Banking Header\" WHERE \"Banking Sheet Ref\" = 'S-HQ' AND \"Cash Cust Invs Posted\" = "
         "-1"},
        {"Head Office's booking changed",
         [](TTestClient& c, int n) {
             return resolveUpdate(c, bookingSelect(QStringLiteral("B-HQ")), QStringLiteral("Booking"),
                                  QStringLiteral("Booking No"),
                                  {{QStringLiteral("Order Ref"), QStringLiteral("PO-%1").arg(n)}});
         },
         "SELECT COUNT(*) FROM \"Booking\" WHERE \"Order Ref\" LIKE 'PO-%'"},
        {"the vehicle row of Head Office's booking changed",
         [](TTestClient& c, int n) {
             // The select returns the booking's number but not its site, so the owner must be
             // found by way of booking B-HQ.
             return resolveUpdate(c,
                                  QStringLiteral("SELECT \"BKVeh\", \"BookingNo\", \"Delivery Comments\" FROM "
                                                 "\"BookVehicle\" WHERE \"BKVeh\" = 'V-HQ'"),
                                  QStringLiteral("BookVehicle"), QStringLiteral("BKVeh"),
                                  {{QStringLiteral("Delivery Comments"), QStringLiteral("D-%1").arg(n)}});
         },
         "SELECT COUNT(*) FROM \"BookVehicle\" WHERE \"Delivery Comments\" LIKE 'D-%'"},
        {"a booking changed by a statement, whose rows cannot be told",
         [](TTestClient& c, int n) {
             // The booking named is the branch's own, B-NTH, and the statement is refused all the
             // same. A branch changes bookings through the resolver, which sends single rows.
             return execute(
                 c, QStringLiteral("UPDATE \"Booking\" SET \"Order Ref\" = 'PS-%1' WHERE \"Booking No\" = 'B-NTH'")
                        .arg(n));
         },
         "SELECT COUNT(*) FROM \"Booking\" WHERE \"Order Ref\" LIKE 'PS-%'"},
        {"Head Office's invoice changed",
         [](TTestClient& c, int n) {
             return resolveUpdate(
                 c, QStringLiteral("SELECT INVOICE_ID, \"Notes\" FROM \"Invoice Header\" WHERE INVOICE_ID = 'I-HQ'"),
                 QStringLiteral("Invoice Header"), QStringLiteral("INVOICE_ID"),
                 {{QStringLiteral("Notes"), QStringLiteral("N-%1").arg(n)}});
         },
         "SELECT COUNT(*) FROM \"Invoice Header\" WHERE \"Notes\" LIKE 'N-%'"},
        {"an invoice made for Head Office",
         [](TTestClient& c, int n) {
             // A new row has no stored owner to look up, so the site given in the row itself
             // decides.
             return invoiceInsert(c, QStringLiteral("I-N%1").arg(n), 3, QStringLiteral("HQ"));
         },
         "SELECT COUNT(*) FROM \"Invoice Header\" WHERE INVOICE_ID LIKE 'I-N%'"},
        {"a credit note of the branch's own site",
         [](TTestClient& c, int n) {
             // Site and user match here. It is the type 11 alone that brings the refusal.
             return invoiceInsert(c, QStringLiteral("C-N%1").arg(n), 11, QStringLiteral("NTH"));
         },
         "SELECT COUNT(*) FROM \"Invoice Header\" WHERE INVOICE_ID LIKE 'C-N%'"},
        {"a plain invoice of the branch's site turned into a sundry credit note",
         [](TTestClient& c, int) {
             // The invoice I-NTH is the branch's own and of a type it may make, so the new value
             // of the type has to be checked and not just the stored one.
             return resolveUpdate(
                 c, QStringLiteral("SELECT INVOICE_ID, \"Type\" FROM \"Invoice Header\" WHERE INVOICE_ID = 'I-NTH'"),
                 QStringLiteral("Invoice Header"), QStringLiteral("INVOICE_ID"), {{QStringLiteral("Type"), 12}});
         },
         "SELECT COUNT(*) FROM \"Invoice Header\" WHERE INVOICE_ID = 'I-NTH' AND \"Type\" = 12"},
        // Last: the administrator's move makes the booking the branch's.
        {"Head Office's booking moved to the branch",
         [](TTestClient& c, int) {
             // The new values would make the row the branch's own, so a check of the new sites
             // alone would let it through: the stored site has to count as well.
             return resolveUpdate(c, bookingSelect(QStringLiteral("B-HQ")), QStringLiteral("Booking"),
                                  QStringLiteral("Booking No"),
                                  {{QStringLiteral("InvoiceSite"), QStringLiteral("NTH")},
                                   {QStringLiteral("OriginatingSite"), QStringLiteral("NTH")}});
         },
         "SELECT COUNT(*) FROM \"Booking\" WHERE \"Booking No\" = 'B-HQ' AND \"InvoiceSite\" = 'NTH'"},
    };
    const QString audits = QStringLiteral(
        "SELECT COUNT(*) FROM AUDIT WHERE SUCCESS = 0 AND FULLNAME = 'branch' "
        "AND ERRORMSG = 'You do not have permission!'");
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const QString stored = QString::fromLatin1(c.Stored);
        const int before = count(*m_server, stored);
        const int refusals = count(*m_server, audits);
        // The branch's attempt must come first, for after the administrator's turn the count would
        // no longer show whether the branch had stored anything.
        EXPECT_EQ(c.Write(*branch, ++n), Refused);
        EXPECT_EQ(count(*m_server, stored), before);
        EXPECT_EQ(count(*m_server, audits), refusals + 1);
        EXPECT_EQ(c.Write(*admin, ++n), QString());
        EXPECT_GT(count(*m_server, stored), before);
    }
}

// The branch's own site stays the branch's: its booking, the booking's vehicle row, a plain
// invoice and its own day sheet.
TEST_P(ServerTest, ABranchKeepsItsOwnSitesRows)
{
    m_server->SeedDemoUsers();
    arrangeSiteRows(*m_server);
    auto branch = logOnAs(*m_server, NewClient(true, false), QStringLiteral("branch"));
    // The counterpart of the refusals above, with the same selects and helpers: only the site in
    // the keys differs.
    EXPECT_EQ(resolveUpdate(*branch, bookingSelect(QStringLiteral("B-NTH")), QStringLiteral("Booking"),
                            QStringLiteral("Booking No"), {{QStringLiteral("Order Ref"), QStringLiteral("PO-OWN")}}),
              QString());
    EXPECT_EQ(resolveUpdate(*branch,
                            QStringLiteral("SELECT \"BKVeh\", \"BookingNo\", \"Delivery Comments\" FROM "
                                           "\"BookVehicle\" WHERE \"BKVeh\" = 'V-NTH'"),
                            QStringLiteral("BookVehicle"), QStringLiteral("BKVeh"),
                            {{QStringLiteral("Delivery Comments"), QStringLiteral("OWN")}}),
              QString());
    EXPECT_EQ(invoiceInsert(*branch, QStringLiteral("I-OWN"), 3, QStringLiteral("NTH")), QString());
    // The sheet S-NTH was put in place as not posted, so the count at the end can tell whether the
    // call did its work.
    EXPECT_EQ(call(*branch, QStringLiteral("SVC_BKINVMAN"), QString(), QStringLiteral("MARK_DAYSHEET_POSTED"),
                   {QStringLiteral("S-NTH")}),
              QString());
    // An empty message only says that nothing was refused. These counts show that the changes were
    // really stored.
    EXPECT_EQ(count(*m_server, QStringLiteral("SELECT COUNT(*) FROM \"Booking\" WHERE \"Order Ref\" = 'PO-OWN'")), 1);
    EXPECT_EQ(
        count(*m_server, QStringLiteral("SELECT COUNT(*) FROM \"BookVehicle\" WHERE \"Delivery Comments\" = 'OWN'")),
        1);
    EXPECT_EQ(count(*m_server, QStringLiteral("SELECT COUNT(*) FROM \"Invoice Header\" WHERE INVOICE_ID = 'I-OWN'")),
              1);
    EXPECT_EQ(
        count(*m_server, QStringLiteral("SELECT COUNT(*) FROM \"Banking Header\" WHERE \"Banking Sheet Ref\" = 'S-NTH' "
                                        "AND \"Cash Cust Invs Posted\" = -1")),
        1);
}

// The site rule is its own check, not the items': a role that holds the site details but
// does not edit all sites writes its home site's and its managed sites' details only.
TEST_P(ServerTest, SiteDetailsAreWrittenForTheSitesAUserManages)
{
    m_server->SeedDemoUsers();
    // EDITALLSITES is 0, which keeps the role bound to its sites. With it set, the check that this
    // test is about would not come into play.
    RunOnServer(*m_server, QStringLiteral("INSERT INTO SECROLE (SECROLEID, ROLENAME, EDITALLSITES, MASTERROLE) "
                                          "VALUES ('ROLE-SITE', 'Site Manager', 0, '')"));
    // The role gets the item for the site details, so the check of items passes and whatever is
    // refused below is refused for the site.
    RunOnServer(
        *m_server,
        QStringLiteral("INSERT INTO SECROLEDEFS (SECROLEID, SECITEMID) SELECT 'ROLE-SITE', PKEY FROM SECCONITEMS "
                       "WHERE ITEMNAME = 'frmFrontScreen.acSetupSiteDetails'"));
    {
        const QString name = NewConnectionName();
        // The handle has to be let go before the connection is closed by its name, because Qt does
        // not allow a connection to be removed while a QSqlDatabase still refers to it. The inner
        // block keeps both names out of the rest of the test.
        QSqlDatabase db = m_server->Database().Open(name);
        TPortalUsers::CreateUser(m_server->Database(), db, QStringLiteral("manager"), QStringLiteral("x"));
        db = QSqlDatabase();
        TServerDatabase::Close(name);
    }
    // The profile ties the new user to the role and makes HQ the home site. Without it the user
    // could log on but would have no role.
    RunOnServer(*m_server,
                QStringLiteral("INSERT INTO portal_user_profiles (user_name, user_id, role_id, site_id, mobile_user, "
                               "restrict_home_site) VALUES ('manager', 'U-MANAGER', 'ROLE-SITE', 'HQ', 0, 0)"));
    // Takes one of the sites that HQ manages away from it, so that NTH and STH differ in nothing
    // but this link. It is done before the log-on, so that the session starts from this state.
    RunOnServer(*m_server, QStringLiteral("DELETE FROM SITE_MANAGE WHERE SITE_ID = 'HQ' AND MANAGED_SITE_ID = 'STH'"));
    auto manager = logOnAs(*m_server, NewClient(true, false), QStringLiteral("manager"));
    // The new name holds the site's code, so the count afterwards finds the renamed sites by their
    // common beginning.
    auto rename = [&](const char* ASite) {
        return resolveUpdate(
            *manager,
            QStringLiteral("SELECT \"Site ID\", \"Site Name\" FROM \"Site Details\" WHERE \"Site ID\" = '%1'")
                .arg(QLatin1String(ASite)),
            QStringLiteral("Site Details"), QStringLiteral("Site ID"),
            {{QStringLiteral("Site Name"), QStringLiteral("Renamed %1").arg(QLatin1String(ASite))}});
    };
    EXPECT_EQ(rename("HQ"), QString());  // the home site
    EXPECT_EQ(rename("NTH"), QString()); // managed by HQ
    EXPECT_EQ(rename("STH"), Refused);   // no longer managed
    // Two sites, HQ and NTH: the refused change of STH has left no trace.
    EXPECT_EQ(
        count(*m_server, QStringLiteral("SELECT COUNT(*) FROM \"Site Details\" WHERE \"Site Name\" LIKE 'Renamed%'")),
        2);
    // A statement cannot say whose rows it changes: refused to a user bound to sites.
    EXPECT_EQ(
        execute(*manager, QStringLiteral("UPDATE \"Site Details\" SET \"Site Name\" = 'X' WHERE \"Site ID\" = 'HQ'")),
        Refused);
}

// The event queue is worked by every client's event engine: a logged-on user without a role
// writes it; a session without a user does not.
TEST_P(ServerTest, TheEventQueueIsWrittenByAnyLoggedOnUser)
{
    {
        // Only the account is made, with no profile row, so this user has no role and no site.
        const QString name = NewConnectionName();
        QSqlDatabase db = m_server->Database().Open(name);
        TPortalUsers::CreateUser(m_server->Database(), db, QStringLiteral("norole"), QStringLiteral("x"));
        db = QSqlDatabase();
        TServerDatabase::Close(name);
    }
    auto noRole = logOnAs(*m_server, NewClient(true, false), QStringLiteral("norole"));
    auto keyOnly = NewClient(true, false);
    // One text for both sessions, with just the event's key put in, so that the user behind the
    // session is the only other difference.
    const QString insert = QStringLiteral(
        "INSERT INTO evt_event (event_id, event_type, event_sub_type, event_due, event_status, created) "
        "VALUES ('%1', 1, 0, 46000, 1, 46000)");
    EXPECT_EQ(execute(*noRole, insert.arg(QStringLiteral("E-1"))), QString());
    // The update is tried too, because an event engine does not only add events but also moves on
    // the state of those it works on.
    EXPECT_EQ(execute(*noRole, QStringLiteral("UPDATE evt_event SET event_status = 2 WHERE event_id = 'E-1'")),
              QString());
    EXPECT_FALSE(execute(*keyOnly, insert.arg(QStringLiteral("E-2"))).isEmpty());
    // Asks for the new state, so this one count proves both the insert and the update.
    EXPECT_EQ(
        count(*m_server, QStringLiteral("SELECT COUNT(*) FROM evt_event WHERE event_id = 'E-1' AND event_status = 2")),
        1);
    EXPECT_EQ(count(*m_server, QStringLiteral("SELECT COUNT(*) FROM evt_event WHERE event_id = 'E-2'")), 0);
    // Anyone stops at the event queue: the user without a role still saves no booking.
    EXPECT_EQ(execute(*noRole, QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\") VALUES ('B-N1')")), Refused);
}

// A guard that names an item nobody was granted would open its table or service to every
// role, and one the server does not know would shut it to all: each item the catalogue and
// the registrations of services, procedures and data packages name is known and granted to
// some role.
TEST_P(ServerTest, EveryItemGuardingAWriteOrAServiceIsKnownAndGrantedToARole)
{
    // Gathers the names from two sources, the entries for tables and the registrations for calls,
    // because a guard can be wrong in either.
    QStringList items;
    for (const TWriteCatalogue::TEntry& entry : m_server->WriteCatalogue().Entries())
        items += entry.Items;
    // The names from the registrations go through the catalogue's Expand before they are looked up
    // among the known items.
    items += m_server->WriteCatalogue().Expand(m_server->Services().RightItems() + m_server->Procedures().RightItems()
                                               + m_server->DataPackages().RightItems());
    items.removeDuplicates();
    // This entry stands for any logged-on user and is no item of its own, so it would be reported
    // below as granted to nobody.
    items.removeAll(TWriteCatalogue::AnyUser());
    // Without this an empty list would pass, and the test would prove nothing.
    ASSERT_GT(items.size(), 30);
    QStringList loose;
    // The join needs both halves: an item that is not in SECCONITEMS and one that no role holds
    // each give a count of 0 and land in the list.
    for (const QString& item : items)
        if (count(*m_server,
                  QStringLiteral("SELECT COUNT(*) FROM SECCONITEMS i JOIN SECROLEDEFS d ON d.SECITEMID = i.PKEY "
                                 "WHERE i.ITEMNAME = '%1'")
                      .arg(item))
            == 0)
            loose << item;
    // Comparing the joined names with an empty text, and not just a number with 0, makes a failure
    // print the items at fault.
    EXPECT_EQ(loose.join(u' ').toStdString(), "");
}

TEST(WriteCatalogueTest, TheTablesAStatementWritesAreFoundWhereverTheyStand)
{
    // Each case gives a statement and the writes it must be found to make, in the order in which
    // they stand in the text.
    struct TCase
    {
        const char* Sql;
        const char* Writes; // table:c (changes rows) or table:i, space-separated
    };
    // The first three hold the words of a write without making one: in a table's name position, in
    // a lock clause, in a string and in a comment. REPLACE and "do update" turn an insert into a
    // change of old rows, so they count as "c". The schema before a name is dropped, and a doubled
    // quote inside a quoted name stands for one.
    const TCase cases[] = {
        {"select * from AUDIT", ""},
        {"select * from Booking for update", ""},
        {"select 'delete from AUDIT' from x -- update AUDIT", ""},
        {"insert into AUDIT (a) values (1)", "AUDIT:i"},
        {"INSERT OR REPLACE INTO AUDIT (a) VALUES (1)", "AUDIT:c"},
        {"insert into AUDIT (a) values (1) on conflict (a) do update set a = 2", "AUDIT:c"},
        {"update only public.\"Site Details\" set x = 1", "Site Details:c"},
        {"DELETE/**/FROM\n\"AU\"\"DIT\"", "AU\"DIT:c"},
        {"with d as (delete from AUDIT returning *) insert into TARIFF select * from d", "AUDIT:c TARIFF:i"},
        {"update Booking set a = (select b from x for no key update)", "Booking:c"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sql);
        QStringList found;
        // ChangesRows parts writes that can alter or remove stored rows from plain inserts. The
        // logs of record rest on this difference, as they take only the second kind.
        for (const TTableWrite& w : TWriteCatalogue::WritesOf(QString::fromUtf8(c.Sql)))
            found.append(w.Table + (w.ChangesRows ? QStringLiteral(":c") : QStringLiteral(":i")));
        EXPECT_EQ(found.join(u' '), QString::fromUtf8(c.Writes));
    }
    // A write whose table cannot be told is refused rather than let by.
    EXPECT_THROW(TWriteCatalogue::WritesOf(QStringLiteral("delete AUDIT")), Exception);
    // A bracket stands where the table's name belongs, so there is no table whose rights could be
    // checked.
    EXPECT_THROW(TWriteCatalogue::WritesOf(QStringLiteral("insert (select 1)")), Exception);
}

TEST(WriteCatalogueTest, TheRowsOfAnUpdateOrDeleteAreToldByItsConditionOrNotAtAll)
{
    // Rows is the expected result as one text. An empty one means that the statement's rows must
    // be reported as not known.
    struct TCase
    {
        const char* Sql;
        const char* Rows; // "from | where | set columns", or "" when not told
    };
    // The parts are cut at the outermost level: the "where" inside the brackets of a subquery and
    // the one inside a string are passed over. The alias is kept with the table, as the condition
    // may use it, but it is dropped from the column's name: "i.NetTotal" gives NetTotal. A closing
    // semicolon does not belong to the condition.
    const TCase cases[] = {
        {"update \"BookVehicle\" set \"Status\" = 'CHECKED IN' where \"BKVeh\" = :bkVeh",
         "\"BookVehicle\" | \"BKVeh\" = :bkVeh | Status"},
        {"DELETE FROM CHRGLINE WHERE Booking_No = 'B1' RETURNING *", "CHRGLINE | Booking_No = 'B1' |"},
        {"delete from CHRGLINE", "CHRGLINE |  |"},
        {"update \"Invoice Item\" i set \"Description\" = (select x from y where z = 1), i.NetTotal = 2 where (a = 1) "
         "or b = 2;",
         "\"Invoice Item\" i | (a = 1) or b = 2 | Description NetTotal"},
        {"update CHRGLINE set Booking_No = 'B2' where Line_No = 'where'", "CHRGLINE | Line_No = 'where' | Booking_No"},
        // Rows joined from another table, a row tuple, a part of the rows, an insert, two writes.
        {"update CHRGLINE set Line_No = 1 from \"Booking\" b where b.\"Booking No\" = Booking_No", ""},
        {"delete from CHRGLINE using \"Booking\" b where b.x = 1", ""},
        {"update CHRGLINE set (Line_No, Tariff_No) = (1, 2) where Booking_No = 'B1'", ""},
        {"update or replace CHRGLINE set Line_No = 1", ""},
        {"delete from CHRGLINE where Booking_No = 'B1' limit 1", ""},
        {"insert into CHRGLINE (Booking_No) values ('B1')", ""},
        {"with d as (delete from CHRGLINE returning *) update CHRGLINE set Line_No = 1", ""},
        {"update \"Booking\" set x = 1", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sql);
        const QString sql = QString::fromUtf8(c.Sql);
        // Picks the table to ask about from the statement's text, with CHRGLINE for all others.
        // The last case writes to "Booking" and is therefore asked about a table that it does not
        // touch, which must give nothing.
        const QString table = sql.contains(QLatin1String("Invoice Item"))  ? QStringLiteral("Invoice Item")
                              : sql.contains(QLatin1String("BookVehicle")) ? QStringLiteral("BookVehicle")
                                                                           : QStringLiteral("CHRGLINE");
        const TWriteCatalogue::TStatementRows rows = TWriteCatalogue::RowsOf(sql, table);
        // Trimming takes off the blank that an empty list of columns leaves at the end, as for a
        // delete. A delete without a condition is still known: its empty middle part means all
        // rows of the table.
        EXPECT_EQ(rows.Known
                      ? QStringLiteral("%1 | %2 | %3").arg(rows.From, rows.Where, rows.SetColumns.join(u' ')).trimmed()
                      : QString(),
                  QString::fromUtf8(c.Rows));
    }
}

namespace {

// Rows of each kind a booking's and an invoice's tables hold, for site ASite under ATag: a
// returned booking with its vehicle row, a charge line and a billing schedule, a booking on
// hire, a vehicle's statistics, a finalised booking with its vehicle row, an invoice with one line and an archived report, an
// unnumbered invoice and an unnumbered interim bill.
void arrangeOwnedRows(TAppServer& AServer, const QString& ATag, const QString& ASite)
{
    // The tag follows a letter for the kind of row: with N-b the returned booking is BN-b, the one
    // on hire EN-b and the finalised one FN-b, while JN-b and PN-b are the unnumbered invoice and
    // the interim bill. The kinds are kept apart because the cases need rows in different states.
    const QStringList statements = {
        QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", \"InvoiceSite\", \"OriginatingSite\", \"Status\") "
                       "VALUES ('B%1', '%2', '%2', 'RETURNED')"),
        QStringLiteral("INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"PUSite\", \"Status\") VALUES ('V%1', "
                       "'B%1', '%2', 'OUT')"),
        QStringLiteral("INSERT INTO CHRGLINE (Charge_Line_Rec_ID, Booking_No) VALUES ('C%1', 'B%1')"),
        QStringLiteral("INSERT INTO \"Invoice Header\" (INVOICE_ID, \"Type\", \"Site_ID\", \"ClientNo\") VALUES "
                       "('I%1', 3, '%2', 'CL1')"),
        QStringLiteral("INSERT INTO \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Description\") VALUES ('L%1', "
                       "'I%1', 'line')"),
        QStringLiteral("INSERT INTO \"Invoice Header\" (INVOICE_ID, \"Type\", \"Site_ID\", \"Invs Posted\") VALUES "
                       "('J%1', 3, '%2', 0)"),
        QStringLiteral("INSERT INTO \"Invoice Header\" (INVOICE_ID, \"Type\", \"Site_ID\", \"Invs Posted\") VALUES "
                       "('P%1', 1, '%2', 0)"),
        QStringLiteral("INSERT INTO schedule (SCHEDULE_ID, SCHEDULE_STATE, RELATED_ITEM_ID, RELATED_ITEM_TYPE) VALUES "
                       "('S%1', 1, 'B%1', 'BOOKING')"),
        QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", \"InvoiceSite\", \"OriginatingSite\", \"Status\") "
                       "VALUES ('E%1', '%2', '%2', 'ON HIRE')"),
        QStringLiteral("INSERT INTO \"Vehicle Stats\" (\"Registration No\") VALUES ('R%1')"),
        QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", \"InvoiceSite\", \"OriginatingSite\", \"Status\") "
                       "VALUES ('F%1', '%2', '%2', 'FINALISED')"),
        QStringLiteral("INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"PUSite\", \"Status\") VALUES ('W%1', "
                       "'F%1', '%2', 'FINALISED')"),
        QStringLiteral("INSERT INTO REPORT_ARCHIVE (REPORT_ARCHIVE_ID, RELATED_ITEM_ID, REPORT_TYPE) VALUES ('A%1', "
                       "'I%1', 'invoice')"),
    };
    // The statements run in the order of the list, which puts a booking or an invoice in place
    // before the rows that refer to it.
    for (const QString& sql : statements)
        RunOnServer(AServer, sql.arg(ATag, ASite));
}

// A short tag of the rows a user works on at a site (keys are 10 characters at most).
QString tagOf(const char* ASite, const char* AUser)
{
    // Made of the first letters: HQ and "branch" give "H-b", NTH and "admin" give "N-a". Every
    // pair of site and user thus works on rows of its own, and one user's change cannot spoil what
    // the other is checked for.
    return QString(QLatin1Char(ASite[0])) + u'-' + QLatin1Char(AUser[0]);
}

QString siteOfTag(const QString& ATag)
{
    // Reads the site back from the tag's first letter. Anything that does not begin with H is
    // taken as NTH, which is enough for the two sites in use.
    return ATag.startsWith(u'H') ? QStringLiteral("HQ") : QStringLiteral("NTH");
}

// A batch of invoices as the invoice list sends it: one row with the invoice's key in AField.
QVariant invoiceBatch(const QString& AField, const QString& AInvoiceId)
{
    // The table is given the address of the format, so the format is declared first and is
    // destroyed last.
    TkbmBinaryStreamFormat format;
    TkbmMemTable batch;
    batch.SetAllDataFormat(&format);
    // The fields must be defined before Open. Their name varies because the services do not agree
    // on it: one batch carries the key as ITEM_ID and another as INVOICE_ID.
    batch.FieldDefs().Add(AField, ftString, 38, false);
    batch.FieldDefs().Add(QStringLiteral("EMAILED"), ftBoolean, 0, false); // the mailer's answer
    batch.Open();
    batch.Append();
    batch.FieldByName(AField)->SetAsString(AInvoiceId);
    batch.Post();
    return batch.SaveToVariant();
}

QString executeWith(TTestClient& c, const QString& ASql, const QVariantList& ANames, const QVariantList& AValues)
{
    // With ANames empty the values are bound in the order in which the parameters stand in the
    // statement.
    return call(c, QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("EXECUTE"),
                {ASql, ANames, AValues});
}

} // namespace

// A row of a booking's or an invoice's tables is its owner's: the branch (NTH) changes those
// of its own site's bookings and invoices, by statement, through the resolver and through the
// booking and invoice services and procedures, and is refused Head Office's with the client's message and an AUDIT row,
// nothing stored; an administrator changes both.
TEST_P(ServerTest, TheRowsOfABookingOrInvoiceAndItsServicesFollowTheOwnersSite)
{
    m_server->SeedDemoUsers();
    auto admin = logOnAs(*m_server, NewClient(true, false), QStringLiteral("admin"));
    auto branch = logOnAs(*m_server, NewClient(true, false), QStringLiteral("branch"));
    // OwnSiteOnly lets the branch work on NTH's rows and not on HQ's. NeverForABranch refuses it
    // both, for writes that do not let the server tell whose rows they touch.
    enum TExpect { OwnSiteOnly, NeverForABranch };
    struct TCase
    {
        const char* What;
        std::function<QString(TTestClient&, const QString& ATag)> Write;
        // It may go up or down, as some writes delete rows. Where it is nullptr, only the answer
        // and the audit are checked.
        const char* Effect; // a count the write changes; %1 is the tag; nullptr: none to see
        TExpect Expect = OwnSiteOnly;
    };
    const TCase cases[] = {
        {"the check-in statement of a vehicle row, named parameter",
         [](TTestClient& c, const QString& t) {
             // The row is known only by the parameter's value, so the server has to apply the
             // statement's condition with that value to find the vehicle row and then its booking.
             return executeWith(
                 c, QStringLiteral("update \"BookVehicle\" set \"Status\" = 'CHECKED IN' where \"BKVeh\" = :bkVeh"),
                 {QStringLiteral("bkVeh")}, {QStringLiteral("V") + t});
         },
         "SELECT COUNT(*) FROM \"BookVehicle\" WHERE \"BKVeh\" = 'V%1' AND \"Status\" = 'CHECKED IN'"},
        {"a charge line deleted by statement",
         [](TTestClient& c, const QString& t) {
             return execute(c, QStringLiteral("DELETE FROM CHRGLINE WHERE Booking_No = 'B%1'").arg(t));
         },
         "SELECT COUNT(*) FROM CHRGLINE WHERE Booking_No = 'B%1'"},
        {"an invoice line changed by statement, positional parameters with one before the condition",
         [](TTestClient& c, const QString& t) {
             // The first value belongs to the new description and the second to the condition.
             // Whoever looks up the row's owner has to skip the first, or the search would be for
             // a line with the key "by statement".
             return executeWith(
                 c, QStringLiteral("update \"Invoice Item\" set \"Description\" = :d where \"InvoiceItem\" = :k"), {},
                 {QStringLiteral("by statement"), QStringLiteral("L") + t});
         },
         "SELECT COUNT(*) FROM \"Invoice Item\" WHERE \"InvoiceItem\" = 'L%1' AND \"Description\" = 'by statement'"},
        {"an invoice line changed through the resolver",
         [](TTestClient& c, const QString& t) {
             return resolveUpdate(
                 c,
                 QStringLiteral("SELECT \"InvoiceItem\", \"InvoiceNo\", \"Description\" FROM \"Invoice Item\" "
                                "WHERE \"InvoiceItem\" = 'L%1'")
                     .arg(t),
                 QStringLiteral("Invoice Item"), QStringLiteral("InvoiceItem"),
                 {{QStringLiteral("Description"), QStringLiteral("resolved")}});
         },
         "SELECT COUNT(*) FROM \"Invoice Item\" WHERE \"InvoiceItem\" = 'L%1' AND \"Description\" = 'resolved'"},
        {"an invoice line added through the resolver",
         [](TTestClient& c, const QString& t) {
             // The new line has no owner of its own yet: the invoice named in its second value
             // decides.
             return resolveNew(
                 c,
                 QStringLiteral(
                     "SELECT \"InvoiceItem\", \"InvoiceNo\", \"Description\" FROM \"Invoice Item\" WHERE 1 = 0"),
                 QStringLiteral("Invoice Item"), QStringLiteral("InvoiceItem"),
                 {QStringLiteral("N") + t, QStringLiteral("I") + t, QStringLiteral("new")});
         },
         "SELECT COUNT(*) FROM \"Invoice Item\" WHERE \"InvoiceItem\" = 'N%1'"},
        {"an unnumbered invoice cancelled",
         [](TTestClient& c, const QString& t) {
             // The key travels with SQL quotes around it, as in 'JN-b', because this service takes
             // a text of quoted keys. The other services with quotes in their arguments below do
             // the same.
             return call(c, QStringLiteral("CancelInvoice"), QString(), QString(), {QStringLiteral("'J%1'").arg(t)});
         },
         "SELECT COUNT(*) FROM \"Invoice Header\" WHERE INVOICE_ID = 'J%1'"},
        {"an interim bill rejected",
         [](TTestClient& c, const QString& t) {
             return call(c, QStringLiteral("REJECT_PART_BILLS_SERVICE"), QString(), QString(),
                         {QStringLiteral("'P%1'").arg(t)});
         },
         "SELECT COUNT(*) FROM \"Invoice Header\" WHERE INVOICE_ID = 'P%1'"},
        {"a finalised booking checked in",
         [](TTestClient& c, const QString& t) {
             // Takes the booking and its vehicle row as two arguments, both from the finalised set
             // that no other case uses.
             return call(c, QStringLiteral("BOOKINGSERVICE"), QString(), QStringLiteral("CHECKIN_FINALISE_BOOKING"),
                         {QStringLiteral("'F%1'").arg(t), QStringLiteral("'W%1'").arg(t)});
         },
         "SELECT COUNT(*) FROM \"Booking\" WHERE \"Booking No\" = 'F%1' AND \"Status\" = 'CHECKED IN'"},
        {"a booking's billing schedule reset",
         [](TTestClient& c, const QString& t) {
             return call(c, QStringLiteral("RESET_SCHEDULE"), QString(), QString(), {QStringLiteral("'S%1'").arg(t)});
         },
         "SELECT COUNT(*) FROM schedule WHERE SCHEDULE_ID = 'S%1' AND SCHEDULE_STATE = 2"},
        {"invoices marked printed",
         [](TTestClient& c, const QString& t) {
             return call(c, QStringLiteral("MarkInvoicesPrinted"), QString(), QString(),
                         {invoiceBatch(QStringLiteral("ITEM_ID"), QStringLiteral("I") + t)});
         },
         "SELECT COUNT(*) FROM \"Invoice Header\" WHERE INVOICE_ID = 'I%1' AND \"Printed\" = 'P'"},
        {"invoices e-mailed",
         [](TTestClient& c, const QString& t) {
             // The call has to go through, but what becomes of the mails is not visible in a table
             // that the test could count, so there is no effect to compare.
             return call(c, QStringLiteral("EMAIL_INVOICE_REPORTS"), QString(), QString(),
                         {invoiceBatch(QStringLiteral("INVOICE_ID"), QStringLiteral("I") + t)});
         },
         nullptr},
        {"the booking's final invoice asked for",
         [](TTestClient& c, const QString& t) {
             return call(c, QStringLiteral("SVC_BKINVMAN"), QString(), QStringLiteral("CreateFinalBookingInvoice"),
                         {QStringLiteral("B") + t, QString()});
         },
         nullptr},
        {"the site's invoices consolidated",
         [](TTestClient& c, const QString& t) {
             // The site is an argument of its own here, next to the client and the invoice, and it
             // has to fit the tag for the call to be consistent.
             return call(c, QStringLiteral("ConsolidateInvoices"), QString(), QString(),
                         {QStringLiteral("CL1"), 0.0, 0.0, 0.0, QStringLiteral("I") + t, siteOfTag(t)});
         },
         nullptr},
        {"a booking's status set by the status updater, with its vehicle row",
         [](TTestClient& c, const QString& t) {
             // The booking is RETURNED from the start, so the effect is looked for in the vehicle
             // row. That row has another status by now, and although no vehicle status is passed,
             // it is expected to follow the booking's.
             return executeWith(
                 c,
                 QStringLiteral("EXECUTE PROCEDURE booking_status_updater(:i_status, :i_book_no, :i_book_vehicle_no, "
                                ":i_reg_no, :i_vehicle_status, null, null)"),
                 {QStringLiteral("i_status"), QStringLiteral("i_book_no"), QStringLiteral("i_book_vehicle_no"),
                  QStringLiteral("i_reg_no"), QStringLiteral("i_vehicle_status")},
                 {QStringLiteral("RETURNED"), QStringLiteral("B") + t, QStringLiteral("V") + t, QVariant(),
                  QVariant()});
         },
         "SELECT COUNT(*) FROM \"BookVehicle\" WHERE \"BKVeh\" = 'V%1' AND \"Status\" = 'RETURNED'"},
        {"a booking's vehicle checked in, with the vehicle's statistics",
         [](TTestClient& c, const QString& t) {
             // The effect adds two counts, one for the vehicle row and one for the statistics, and
             // goes from 0 to 2 when both have taken the mileage 1234.
             return executeWith(
                 c, QStringLiteral("execute procedure VEHICLE_CHECK_IN(:iregNo, :bkVehId, :ifuel, :iMileage)"),
                 {QStringLiteral("iregNo"), QStringLiteral("bkVehId"), QStringLiteral("ifuel"),
                  QStringLiteral("iMileage")},
                 {QStringLiteral("R") + t, QStringLiteral("V") + t, QStringLiteral("8"), 1234});
         },
         "SELECT (SELECT COUNT(*) FROM \"BookVehicle\" WHERE \"BKVeh\" = 'V%1' AND \"CI Mileage\" = 1234) + "
         "(SELECT COUNT(*) FROM \"Vehicle Stats\" WHERE \"Registration No\" = 'R%1' AND \"Miles to Date\" = 1234)"},
        {"a booking's charges priced again",
         [](TTestClient& c, const QString& t) {
             return call(c, QStringLiteral("RECALC_BOOKING_SERVICE"), QString(), QString(),
                         {QStringLiteral("B") + t, true});
         },
         nullptr},
        {"a booking on hire moved onto interim billing",
         [](TTestClient& c, const QString& t) {
             // The booking on hire starts without a schedule, so any schedule row found for it
             // afterwards was made by this call.
             return call(c, QStringLiteral("BOOKING_INTERIM_BILLING_ENABLER_SERVICE"), QString(), QString(),
                         {QStringLiteral("'E%1'").arg(t)});
         },
         "SELECT COUNT(*) FROM schedule WHERE RELATED_ITEM_ID = 'E%1'"},
        {"an invoice's archived report deleted",
         [](TTestClient& c, const QString& t) {
             // The single argument is a list of pairs, each with the related item's key and the
             // report's type. Here it holds one pair.
             return call(c, QStringLiteral("DELETE_REPORT_BY_RELATED_ITEM_ID_AND_TYPE_SERVICE"), QString(), QString(),
                         {QVariant(QVariantList{QVariantList{QStringLiteral("I") + t, QStringLiteral("invoice")}})});
         },
         "SELECT COUNT(*) FROM REPORT_ARCHIVE WHERE RELATED_ITEM_ID = 'I%1' AND REPORT_TYPE = 'invoice'"},
        // Whose rows these are cannot be told from the statement.
        {"a charge line added by statement",
         [](TTestClient& c, const QString& t) {
             // An insert has no condition by which stored rows could be looked up, so it is
             // refused even for a booking of the branch's own site. Through the resolver, as in
             // the case of the invoice line, the owner is known.
             return execute(
                 c,
                 QStringLiteral("INSERT INTO CHRGLINE (Charge_Line_Rec_ID, Booking_No) VALUES ('X%1', 'B%1')").arg(t));
         },
         "SELECT COUNT(*) FROM CHRGLINE WHERE Charge_Line_Rec_ID = 'X%1'", NeverForABranch},
        {"a vehicle row moved to another booking by statement",
         [](TTestClient& c, const QString& t) {
             // The target is the administrator's booking at the other site: the tag N-b leads to
             // H-a. The effect counts the row as long as it is still with its first booking, so it
             // falls from 1 to 0 when the move succeeds.
             const QString other = t.startsWith(u'H') ? QStringLiteral("N-a") : QStringLiteral("H-a");
             return execute(c,
                            QStringLiteral("UPDATE \"BookVehicle\" SET \"BookingNo\" = 'B%1' WHERE \"BKVeh\" = 'V%2'")
                                .arg(other, t));
         },
         "SELECT COUNT(*) FROM \"BookVehicle\" WHERE \"BKVeh\" = 'V%1' AND \"BookingNo\" = 'B%1'", NeverForABranch},
    };
    const QString audits = QStringLiteral(
        "SELECT COUNT(*) FROM AUDIT WHERE SUCCESS = 0 AND FULLNAME = 'branch' "
        "AND ERRORMSG = 'You do not have permission!'");
    // The same cases run for both users. Branch tells the loop which of them the site rule applies
    // to.
    struct TActor
    {
        const char* Name;
        TTestClient* Client;
        bool Branch;
    };
    const TActor actors[] = {{"branch", branch.get(), true}, {"admin", admin.get(), false}};
    // Makes four sets of rows, N-b, N-a, H-b and H-a, once before all cases. The cases run one
    // after the other on the same sets, so a case has to start from what the earlier ones left.
    for (const char* site : {"NTH", "HQ"})
        for (const TActor& a : actors)
            arrangeOwnedRows(*m_server, tagOf(site, a.Name), QString::fromLatin1(site));
    for (const TCase& c : cases)
        for (const char* site : {"NTH", "HQ"})
            for (const TActor& a : actors) {
                const QString tag = tagOf(site, a.Name);
                SCOPED_TRACE(QStringLiteral("%1, %2 on %3")
                                 .arg(QLatin1String(c.What), QLatin1String(a.Name), QLatin1String(site))
                                 .toStdString());
                // The branch on NTH is refused only the cases marked NeverForABranch, on HQ it is
                // refused all of them, and the administrator none.
                const bool refused =
                    a.Branch && (c.Expect == NeverForABranch || QLatin1String(site) != QLatin1String("NTH"));
                const QString effect = c.Effect ? QString::fromLatin1(c.Effect).arg(tag) : QString();
                const int before = c.Effect ? count(*m_server, effect) : 0;
                // Taken right before the write, so that the number can be compared exactly
                // whatever the earlier cases added.
                const int refusals = count(*m_server, audits);
                const QString answer = c.Write(*a.Client, tag);
                if (refused) {
                    EXPECT_EQ(answer, Refused);
                    EXPECT_EQ(count(*m_server, audits), refusals + 1);
                    if (c.Effect)
                        EXPECT_EQ(count(*m_server, effect), before);
                } else {
                    EXPECT_EQ(answer, QString());
                    // A write that is allowed must not leave a row of refusal either.
                    EXPECT_EQ(count(*m_server, audits), refusals);
                    if (c.Effect)
                        EXPECT_NE(count(*m_server, effect), before);
                }
            }
}

// The final invoices of a branch's run: another site's booking is refused alone, with its
// AUDIT row and its error line, while the branch's own booking is worked.
TEST_P(ServerTest, ABranchsFinalInvoiceRunLeavesOtherSitesBookings)
{
    m_server->SeedDemoUsers();
    auto branch = logOnAs(*m_server, NewClient(true, false), QStringLiteral("branch"));
    auto admin = logOnAs(*m_server, NewClient(true, false), QStringLiteral("admin"));
    // The bookings hold nothing but their sites and their status, so neither can be invoiced: what
    // tells them apart is the reason given in the error table.
    for (const char* site : {"HQ", "NTH"})
        RunOnServer(
            *m_server,
            QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", \"InvoiceSite\", \"OriginatingSite\", \"Status\") "
                           "VALUES ('F-%1', '%1', '%1', 'FINALISED')")
                .arg(QLatin1String(site)));
    // Counts only the error lines that speak of rights. A booking that failed for another reason
    // is not found by it.
    const QString refusedRows = QStringLiteral(
        "SELECT COUNT(*) FROM booking_invoice_error WHERE \"ErrorMsg\" = 'You do not have permission!' "
        "AND \"BookingNo\" = '%1'");
    const QString audits = QStringLiteral(
        "SELECT COUNT(*) FROM AUDIT WHERE SUCCESS = 0 AND FULLNAME = 'branch' "
        "AND ERRORMSG = 'You do not have permission!'");
    const int refusals = count(*m_server, audits);
    // The run as a whole succeeds although one of its bookings is refused: such a refusal goes
    // into the error table and not into the answer.
    EXPECT_EQ(call(*branch, QStringLiteral("SVC_BKINVMAN"), QString(), QStringLiteral("CREATEFINALINVOICES"), {}),
              QString());
    // The two counts belong together: the line on rights is there for Head Office's booking and
    // must not be there for the branch's.
    EXPECT_EQ(count(*m_server, refusedRows.arg(QStringLiteral("F-HQ"))), 1);
    EXPECT_EQ(count(*m_server, refusedRows.arg(QStringLiteral("F-NTH"))), 0);
    // The branch's own booking was worked: it fails on its own account, not on the rights.
    EXPECT_EQ(
        count(*m_server, QStringLiteral("SELECT COUNT(*) FROM booking_invoice_error WHERE \"BookingNo\" = 'F-NTH'")),
        1);
    // One refused booking makes one audit row, and the branch's own failed booking adds none.
    EXPECT_EQ(count(*m_server, audits), refusals + 1);
    EXPECT_EQ(call(*admin, QStringLiteral("SVC_BKINVMAN"), QString(), QStringLiteral("CREATEFINALINVOICES"), {}),
              QString());
    // The branch's run left one such line for F-HQ. After the administrator's run it is gone, so a
    // new run does not keep the old errors of a booking.
    EXPECT_EQ(count(*m_server, refusedRows.arg(QStringLiteral("F-HQ"))), 0);
}

// A setting is added or changed with the setup's item; before log-on only the start-up
// defaults are added; no client writes a secret.
TEST_P(ServerTest, SettingsAreChangedOnlyByTheSetupsUsers)
{
    m_server->SeedDemoUsers();
    auto admin = logOnAs(*m_server, NewClient(true, false), QStringLiteral("admin"));
    auto branch = logOnAs(*m_server, NewClient(true, false), QStringLiteral("branch"));
    auto keyOnly = NewClient(true, false);
    // Put in place on the server so that changing an existing setting can be tested apart from
    // adding a new one.
    RunOnServer(*m_server, QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) "
                                          "VALUES ('RIGHTS_TEST_STORED', 'stored')"));
    // The closing 0 is the service's third argument and is the same in all cases.
    auto write = [](TTestClient& c, const char* AKey, const char* AValue) {
        return call(c, QStringLiteral("QuorvelDBConfigRepositoryService"), QString(), QStringLiteral("WriteSetting"),
                    {QString::fromLatin1(AKey), QString::fromLatin1(AValue), 0});
    };
    auto value = [this](const char* AKey) {
        const TResultSet rs = RunOnServer(*m_server,
                                          QStringLiteral("SELECT configuration_value FROM configuration "
                                                         "WHERE configuration_name = ?"),
                                          {QString::fromLatin1(AKey)});
        return rs.Rows.isEmpty() ? QStringLiteral("<none>") : rs.Rows[0][0].toString();
    };
    // After is what the table must hold once the call has returned, whether it was accepted or
    // not.
    struct TCase
    {
        TTestClient* Client;
        const char* Key;
        const char* Value;
        bool Taken;
        const char* After;
    };
    // The order matters: the attempts on RIGHTS_TEST_STORED without the right come first and must
    // find "stored" unchanged, before the administrator changes it. The access code is refused to
    // the administrator too, so holding the setup's item is not enough for a secret.
    const TCase cases[] = {
        {keyOnly.get(), "RIGHTS_TEST_NEW", "default", false, "<none>"},
        {keyOnly.get(), "RIGHTS_TEST_STORED", "changed", false, "stored"},
        {keyOnly.get(), "RIVAL_SCORING_ACCESS_CODE", "guess", false, "<none>"},
        {branch.get(), "RIGHTS_TEST_STORED", "changed", false, "stored"},
        {branch.get(), "RIVAL_SCORING_ACCESS_CODE", "guess", false, "<none>"},
        {branch.get(), "RIGHTS_TEST_OTHER", "default", false, "<none>"},
        {admin.get(), "RIGHTS_TEST_STORED", "changed", true, "changed"},
        {admin.get(), "RIGHTS_TEST_OTHER", "chosen", true, "chosen"},
        {admin.get(), "RIVAL_SCORING_ACCESS_CODE", "chosen", false, "<none>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + " " + c.Value);
        const QString answer = write(*c.Client, c.Key, c.Value);
        // Only whether there is a message is compared, because the reasons differ: no user, no
        // right, or a name that may not be written. The text is printed when the check fails.
        EXPECT_EQ(answer.isEmpty(), c.Taken) << answer.toStdString();
        EXPECT_EQ(value(c.Key), QString::fromLatin1(c.After));
    }
    // For a user without the right the exact message is expected, which the loop above does not
    // check.
    EXPECT_EQ(write(*branch, "RIGHTS_TEST_STORED", "again"), Refused);
}

// Before log-on a session draws a few key batches at most.
TEST_P(ServerTest, KeyBatchesBeforeLogOnAreFew)
{
    // Connected but not logged on. The limit has to hold for this one session over all its calls,
    // so the client is made once, outside the loop.
    auto keyOnly = NewClient(true, false);
    int drawn = 0;
    for (int i = 0; i < 10; ++i)
        if (call(*keyOnly, QStringLiteral("GlobalFuncsService"), QString(), QStringLiteral("getNextPkBatch"), {})
                .isEmpty())
            ++drawn;
    // Some batches must be given even without a user, so a server that refused all ten would fail
    // here. The next line sets the upper bound: at most 3 of the 10 calls may succeed.
    EXPECT_GT(drawn, 0);
    EXPECT_LE(drawn, 3);
    // A logged-on user makes the same ten calls and none may be refused, which shows that the
    // limit belongs to the session without a user and not to the service.
    auto user = NewClient();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(call(*user, QStringLiteral("GlobalFuncsService"), QString(), QStringLiteral("getNextPkBatch"), {}),
                  QString());
}
