/*
 * Drives the server's security service, rights tables and permission tables with client requests,
 * for each parameter of the ServerTest fixture. The helpers turn a call's outcome into a string,
 * empty when it went through and otherwise the error's message, so one EXPECT_EQ can tell
 * acceptance from refusal. The rights tests seed the demonstration users first, then log clients
 * on with different rights, and send the same kind of change through the resolver and as plain
 * statements. Steps build on the rows that earlier steps left or failed to leave, so their order
 * matters.
 */
#include "ServerFixture.h"

#include "AppServer/PortalUsers.h"

#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"
#include "vcl/Exceptions.h"

namespace {

// Only a server error counts as a refusal here; any other exception leaves the helper and fails
// the test. The arguments go out as given, so a test can also send fewer than the usual three.
QString checkItem(TTestClient& c, const QVariantList& args)
{
    try {
        c.Client.Request(QStringLiteral("srvSecurity"), QString(), QStringLiteral("CHECKSECITEM"), args);
    } catch (const EMWServerError& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST_P(ServerTest, AnUnknownSecurityItemIsRegisteredOnceWithoutDemands)
{
    auto c = NewClient();
    EXPECT_EQ(checkItem(*c, {QStringLiteral("frmBooking.Extend"), QStringLiteral("Booking"), QStringLiteral("Extend")}),
              QString());
    // The same name with other captions is accepted but must change nothing: the row read back
    // below still has "Extend" as its COMPCAPTION.
    EXPECT_EQ(checkItem(*c, {QStringLiteral("frmBooking.Extend"), QStringLiteral("Other"), QStringLiteral("Other")}),
              QString());
    // This item is seeded already, so the captions "x" and "y" must not replace its own.
    EXPECT_EQ(checkItem(*c, {QStringLiteral("frmBooking.LockVehicle"), QStringLiteral("x"), QStringLiteral("y")}),
              QString());
    // A name of blanks is refused. Only the presence of a message is checked, not its wording.
    EXPECT_FALSE(checkItem(*c, {QStringLiteral("  ")}).isEmpty());

    auto q = std::make_unique<TMWClientQuery>();
    q->SetClient(&c->Client);
    q->SetSQL(QStringLiteral(
        "select * from SECCONITEMS where ITEMNAME in ('frmBooking.Extend', 'frmBooking.LockVehicle') order by PKEY"));
    q->Open();
    // Three accepted calls named two different items, so a third row would mean a repeated name
    // was registered twice. The sort by PKEY puts the seeded item first.
    ASSERT_EQ(q->RecordCount(), 2);
    // The seeded item keeps its demands; the new one takes the next key and none.
    EXPECT_EQ(q->FieldByName(QStringLiteral("FORMCAPTION"))->AsString(), QStringLiteral("Booking"));
    EXPECT_NE(q->FieldByName(QStringLiteral("AUDIT"))->AsInteger(), 0);
    const int seededKey = q->FieldByName(QStringLiteral("PKEY"))->AsInteger();
    q->Next();
    EXPECT_EQ(q->FieldByName(QStringLiteral("ITEMNAME"))->AsString(), QStringLiteral("frmBooking.Extend"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("COMPCAPTION"))->AsString(), QStringLiteral("Extend"));
    // A greater key is enough; seededKey + 1 would fail if other items were seeded after this one.
    EXPECT_GT(q->FieldByName(QStringLiteral("PKEY"))->AsInteger(), seededKey);
    EXPECT_EQ(q->FieldByName(QStringLiteral("PWORD"))->AsInteger(), 0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("notes"))->AsInteger(), 0);

    // Without a user nothing is registered.
    auto anonymous = NewClient(true, false);
    EXPECT_FALSE(checkItem(*anonymous, {QStringLiteral("frmX.Y"), QString(), QString()}).isEmpty());
}

TEST_P(ServerTest, TheLookupOfSecurityItemsKeepsThePasswordFlag)
{
    auto c = NewClient();
    // The reply holds one packed table for each name asked for, in the same order: 0 is
    // SECCONITEMS, 1 is SECURITY_SECUSER.
    const QVariantList reply = c->Client
                                   .Request(QStringLiteral("INITIALIZE"), QString(), QStringLiteral("REFRESH_DATA"),
                                            {QStringLiteral("SECCONITEMS"), QStringLiteral("SECURITY_SECUSER")})
                                   .toList();
    TkbmMemTable items;
    items.LoadFromByteArray(reply.value(0).toByteArray());
    // Locate also moves to the record it finds, and the PWORD read below depends on that, hence
    // the ASSERT.
    ASSERT_TRUE(items.Locate(QStringLiteral("ITEMNAME"), QStringLiteral("frmFrontScreen.SecuritySetup")));
    EXPECT_NE(items.FieldByName(QStringLiteral("PWORD"))->AsInteger(), 0);
    TkbmMemTable users;
    users.LoadFromByteArray(reply.value(1).toByteArray());
    // The password column has to be absent from the reply altogether; an empty value in it would
    // not do.
    EXPECT_EQ(users.FindField(QStringLiteral("PWD")), nullptr);
}

namespace {

// Sets a known password for a demonstration user and logs a new client on as that user.
std::unique_ptr<TTestClient> logOnAs(TAppServer& server, std::unique_ptr<TTestClient> c, const QString& user)
{
    // The password follows from the name, as in "known password of admin", so each user gets a
    // different one.
    const QString password = QStringLiteral("known password of ") + user;
    {
        // The inner block ends the life of this handle before Close, since Qt wants no handle in
        // use when a named connection is removed. Each call opens the same name again, so it must
        // be closed each time.
        QSqlDatabase db = server.Database().Open(QStringLiteral("rights-test"));
        TPortalUsers::SetPassword(server.Database(), db, user, password, 1000);
    }
    TServerDatabase::Close(QStringLiteral("rights-test"));
    c->Pool.Call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"), {user, password});
    return c;
}

// Empty when the resolve of one new grant went through, else the server's message.
QString addGrant(TTestClient& c, const QString& ARole, int AItem)
{
    TMWClientQuery q;
    q.SetClient(&c.Client);
    q.SetSQL(QStringLiteral("select SECROLEID, SECITEMID, PKEY from SECROLEDEFS"));
    // The table name and key field tell the resolver where the appended record belongs.
    q.SetTableName(QStringLiteral("SECROLEDEFS"));
    q.SetKeyFields(QStringLiteral("PKEY"));
    try {
        q.Open();
        // The values follow the column order of the select. The key is made from the item, "#3"
        // for item 3, so grants of different items do not collide.
        q.AppendRecord({ARole, AItem, QStringLiteral("#%1").arg(AItem)});
        TMWClientTransactionResolver resolver(&c.Client);
        resolver.Resolve({&q});
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

QString execute(TTestClient& c, const QString& ASql)
{
    try {
        // Sends the statement straight to the query service, without the resolver. An empty result
        // means it was accepted, even if it touched no row.
        c.Client.Request(QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("EXECUTE"), {ASql});
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// Opens a statement through the security service, as the setup's audit search does.
QString openAudit(TTestClient& c, const QString& ASql)
{
    TMWClientQuery q;
    q.SetClient(&c.Client);
    // Sends the query to the security service instead of the one a TMWClientQuery uses by default,
    // so it must be set before Open.
    q.SetQueryService(QStringLiteral("srvSecurity"));
    q.SetQueryServiceVersion(QString());
    q.SetSQL(ASql);
    try {
        q.Open();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// FIRST 500 is Firebird's way of limiting rows; SQLite and PostgreSQL do not parse it as written.
const QString AuditSearch = QStringLiteral(" SELECT FIRST 500 * from AUDIT WHERE  (AUDIT.DATETIME >= 0) ");

} // namespace

TEST_P(ServerTest, TheRightsModelChangesOnlyThroughTheResolverForAHolderOfTheSetupRight)
{
    // The users must exist before logOnAs can set their passwords.
    m_server->SeedDemoUsers();
    auto admin = logOnAs(*m_server, NewClient(true, false), QStringLiteral("admin"));
    auto branch = logOnAs(*m_server, NewClient(true, false), QStringLiteral("branch"));
    // The empty salt and hash are placeholders; logOnAs gives this user a password right after.
    RunOnServer(*m_server,
                QStringLiteral("INSERT INTO portal_users (user_name, password_salt, password_hash, iterations, "
                               "created_at, is_active) VALUES ('norole', '', '', 1, 0, -1)"));
    auto plain = logOnAs(*m_server, NewClient(true, false), QStringLiteral("norole")); // no role at the portal

    const QString refused = QStringLiteral("You do not have permission!");
    EXPECT_EQ(addGrant(*plain, QStringLiteral("ROLE-BRANCH"), 3), refused);
    EXPECT_EQ(addGrant(*branch, QStringLiteral("ROLE-BRANCH"), 3), refused); // the setup item is the administrators'
    // The very record that was refused twice now goes through, so the refusals came from who asked
    // and not from the grant itself.
    EXPECT_EQ(addGrant(*admin, QStringLiteral("ROLE-BRANCH"), 3), QString());
    EXPECT_EQ(openAudit(*plain, AuditSearch), refused);
    EXPECT_EQ(openAudit(*admin, AuditSearch), QString());
    // The security service opens nothing but the audit search.
    EXPECT_FALSE(openAudit(*admin, QStringLiteral("select * from SECUSERDEFS")).isEmpty());

    // Client statements only read the rights tables, whoever sends them; the catalogue is
    // not written through the resolver either.
    for (const char* sql : {"UPDATE SECROLE SET ROLENAME = 'x'", "DELETE FROM SECROLEDEFS",
                            "INSERT INTO SECCONITEMS (SECCONITEMID, PKEY, ITEMNAME) VALUES ('x', 99, 'x.y')"}) {
        SCOPED_TRACE(sql);
        // The sender holds the setup right, so a refusal here is due to the way the change is
        // sent.
        EXPECT_FALSE(execute(*admin, QString::fromLatin1(sql)).isEmpty());
    }
    // The same client may still update another table, so the ban covers certain tables and not
    // every writing statement.
    EXPECT_EQ(execute(*admin, QStringLiteral("UPDATE SECUSERDEFS SET INITIALS = 'A' WHERE USERID = 'USR-ADMIN'")),
              QString());
    {
        TMWClientQuery q;
        q.SetClient(&admin->Client);
        q.SetSQL(QStringLiteral("select query_name, query_str, dev_completed from queries"));
        q.SetTableName(QStringLiteral("queries"));
        q.SetKeyFields(QStringLiteral("query_name"));
        // Open and AppendRecord stay outside EXPECT_THROW, so only a refusal of the resolve can
        // satisfy it.
        q.Open();
        q.AppendRecord({QStringLiteral("Injected.Query"), QStringLiteral("select 1"), 1});
        TMWClientTransactionResolver resolver(&admin->Client);
        EXPECT_THROW(resolver.Resolve({&q}), Exception);
    }

    // A grant of the setup item to the branch role lets its users keep the rights model.
    RunOnServer(*m_server, QStringLiteral("INSERT INTO SECROLEDEFS (SECROLEID, SECITEMID) VALUES ('ROLE-BRANCH', 2)"));
    // The branch client has not logged on again since it was refused, so the new grant must take
    // effect within a running session.
    EXPECT_EQ(addGrant(*branch, QStringLiteral("ROLE-BRANCH"), 99), QString());
}

namespace {

// Empty when the resolve of one new policy group went through, else the server's message.
QString addPolicyGroup(TTestClient& c, int AId)
{
    TMWClientQuery q;
    q.SetClient(&c.Client);
    q.SetSQL(QStringLiteral("select GROUPID, GROUPNAME, DESCRIPTION from SECURITY_GROUPS"));
    q.SetTableName(QStringLiteral("SECURITY_GROUPS"));
    q.SetKeyFields(QStringLiteral("GROUPID"));
    try {
        q.Open();
        // Id 11 becomes "Group 11" with an empty description.
        q.AppendRecord({AId, QStringLiteral("Group %1").arg(AId), QString()});
        TMWClientTransactionResolver resolver(&c.Client);
        resolver.Resolve({&q});
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST_P(ServerTest, ThePermissionPolicyChangesOnlyThroughTheResolverForAHolderOfTheSetupRight)
{
    m_server->SeedDemoUsers();
    auto admin = logOnAs(*m_server, NewClient(true, false), QStringLiteral("admin"));
    auto branch = logOnAs(*m_server, NewClient(true, false), QStringLiteral("branch"));

    // Id 10 is used for this refused attempt alone, so the list at the end would show it if it had
    // been written.
    EXPECT_EQ(addPolicyGroup(*branch, 10), QStringLiteral("You do not have permission!"));
    EXPECT_EQ(addPolicyGroup(*admin, 11), QString());
    for (const char* sql : {"DELETE FROM SECURITY_GROUPS", "UPDATE SECURITY_SECUSER SET ENABLED = 0",
                            "INSERT INTO SECURITY_GROUPACCESS (GROUPNAME, PERMISSION) VALUES ('Branch', 'x')",
                            "INSERT INTO SECURITY_USERACCESS (LOGINNAME, PERMISSION) VALUES ('branch', 'x')",
                            "INSERT INTO SECURITY_GROUPMEMBERS (USERNAME, GROUPNAME) VALUES ('branch', 'x')",
                            "INSERT INTO SECURITY_PERMISSIONS (PERMISSION) VALUES ('x')"}) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(execute(*admin, QString::fromLatin1(sql)).isEmpty());
    }
    // The branch user reads the groups here, which needs no setup right.
    TMWClientQuery q;
    q.SetClient(&branch->Client);
    q.SetSQL(QStringLiteral("select GROUPID from SECURITY_GROUPS order by GROUPID"));
    q.Open();
    QList<int> ids;
    for (q.First(); !q.Eof(); q.Next())
        ids.append(q.FieldByName(QStringLiteral("GROUPID"))->AsInteger());
    // Groups 1 and 2 were there before and 11 is the administrator's. The missing 10 shows that
    // the refused resolve wrote nothing, and the others that the DELETE removed nothing.
    EXPECT_EQ(ids, (QList<int>{1, 2, 11}));
}
