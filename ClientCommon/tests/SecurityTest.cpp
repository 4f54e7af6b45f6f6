/*
 * Checks the client's rights module against a live in-process server on a SQLite test database,
 * and compares its answers with the server's own. The fixture seeds roles and items, then replaces
 * the password form, warning box, site and clock with hooks that read its fields. A test sets
 * those fields, calls Check or CheckRoleGrant, and reads the outcome from the return value, the
 * message or the AUDIT rows. The hooks are process-wide, so SetUp and TearDown must stay in step.
 * The last two tests run without the fixture.
 */
#include "InProcessAppClient.h"
#include "PortalStandIn.h"
#include "TestDatabases.h"

#include "AppServer/PortalUsers.h"
#include "AppServer/ServerRights.h"
#include "AppServer/WriteCatalogue.h"
#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uCreditNoteRight.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "ClientCommon/uQuorvelSecurityManager.h"
#include "Common/qmErrorController.h"
#include "ClientCommon/uUser.h"
#include "Common/uAuditServiceHelper.h"
#include "Common/uNoteEntityKind.h"
#include "vcl/DateTime.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Roles: C inherits B, B inherits A. Items by key:
// 11 granted to A, 12 granted to C only, 13 without grants, 14 password granted to the branch,
// 15 audited with a warning, 16 audited with a demanded note, 17 granted to the branch.
const char* const SeedStatements[] = {
    "INSERT INTO SECROLE (SECROLEID, ROLENAME, EDITALLSITES, MASTERROLE) VALUES ('ROLE-A', 'Area', 0, '')",
    "INSERT INTO SECROLE (SECROLEID, ROLENAME, EDITALLSITES, MASTERROLE) VALUES ('ROLE-B', 'District', 0, 'ROLE-A')",
    "INSERT INTO SECROLE (SECROLEID, ROLENAME, EDITALLSITES, MASTERROLE) VALUES ('ROLE-C', 'Counter', 0, 'ROLE-B')",
    "INSERT INTO SECROLE (SECROLEID, ROLENAME, EDITALLSITES, MASTERROLE) VALUES ('ROLE-UP', 'ADMIN', 0, '')",
    "INSERT INTO SECROLE (SECROLEID, ROLENAME, EDITALLSITES, MASTERROLE) VALUES ('ROLE-ADMINS', 'Admins', 0, '')",
    "INSERT INTO SECCONITEMS (SECCONITEMID, PKEY, ITEMNAME, PWORD, AUDIT) VALUES ('i11', 11, 'frmT.ToA', 0, 0)",
    "INSERT INTO SECCONITEMS (SECCONITEMID, PKEY, ITEMNAME, PWORD, AUDIT) VALUES ('i12', 12, 'frmT.ToC', 0, 0)",
    "INSERT INTO SECCONITEMS (SECCONITEMID, PKEY, ITEMNAME, PWORD, AUDIT) VALUES ('i13', 13, 'frmT.Open', 0, 0)",
    "INSERT INTO SECCONITEMS (SECCONITEMID, PKEY, ITEMNAME, PWORD, AUDIT, FORMCAPTION, COMPCAPTION) "
    "VALUES ('i14', 14, 'frmT.Password', -1, -1, 'Test', 'Password')",
    "INSERT INTO SECCONITEMS (SECCONITEMID, PKEY, ITEMNAME, PWORD, AUDIT, WARNING) "
    "VALUES ('i15', 15, 'frmT.Warned', 0, -1, 'This cannot be undone.')",
    "INSERT INTO SECCONITEMS (SECCONITEMID, PKEY, ITEMNAME, PWORD, AUDIT, notes, notes_history_type_pkey) "
    "VALUES ('i16', 16, 'frmT.Noted', 0, -1, -1, 'NT1')",
    "INSERT INTO SECCONITEMS (SECCONITEMID, PKEY, ITEMNAME, PWORD, AUDIT) VALUES ('i17', 17, 'frmT.Branch', 0, 0)",
    "INSERT INTO SECROLEDEFS (SECROLEID, SECITEMID) VALUES ('ROLE-A', 11)",
    "INSERT INTO SECROLEDEFS (SECROLEID, SECITEMID) VALUES ('ROLE-C', 12)",
    "INSERT INTO SECROLEDEFS (SECROLEID, SECITEMID) VALUES ('ROLE-BRANCH', 14)",
    "INSERT INTO SECROLEDEFS (SECROLEID, SECITEMID) VALUES ('ROLE-BRANCH', 17)",
    "INSERT INTO SECROLEDEFS (SECROLEID, SECITEMID) VALUES ('ROLE-A', 15)",
    "INSERT INTO SECROLEDEFS (SECROLEID, SECITEMID) VALUES ('ROLE-A', 16)",
};

// The rights module over a real server (data and audit through the in-process client, users
// through the portal stand-in of a second server on the same database).
class SecurityTest : public testing::Test
{
protected:
    // Rows and hooks are in place before TGlobalCC is built, so whatever it loads or creates
    // already finds them.
    void SetUp() override
    {
        // Both servers open the same database URL, so a password set through the portal belongs to
        // the same users whose roles and audit rows the application server reads.
        m_app = std::make_unique<TInProcessAppClient>(m_db.UrlText());
        m_portal = std::make_unique<TPortalStandIn>(m_db.UrlText());
        // The administrator made at the first start gets a password the test knows.
        m_portal->SetPassword(QStringLiteral("admin"), TPortalUsers::GeneratePassword());
        // The hook reads m_now at the moment of the call, so a test ages a user by moving m_now,
        // without waiting. It captures this fixture and has to be cleared before the fixture goes.
        TUser::UserClock() = [this] { return m_now; };
        for (const char* statement : SeedStatements)
            Run(QString::fromLatin1(statement));
        TdmSecurity::CurrentSite() = [] { return QStringLiteral("HQ"); };
        TdmSecurity::PasswordForm() = [this](const QStringList& AUsers, const QString&, QString& AName,
                                             QString& APassword) {
            // Counted before the answer is chosen, so a cancelled form counts as a prompt too.
            ++m_prompts;
            m_offeredUsers = AUsers;
            // An empty answer name plays the Cancel button: the form returns false and leaves the
            // name and password untouched.
            if (m_answerName.isEmpty())
                return false;
            AName = m_answerName;
            // Without an explicit answer the form gives the password the portal holds for that
            // name, so setting m_answerName to "branch" is enough for a correct logon. A test sets
            // m_answerPassword to make the logon fail.
            APassword = m_answerPassword.isEmpty() ? m_portal->Password(m_answerName) : m_answerPassword;
            return true;
        };
        TdmSecurity::WarningBox() = [this](const QString& AText) {
            // The text is kept whichever way the box is answered, so a test can check the wording
            // of a refused warning as well.
            m_warnings.append(AText);
            return m_answerYes;
        };
        // The factory must be registered before TGlobalCC is made and GetSecurity is called, as it
        // is what supplies the TdmSecurity under test.
        TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) -> TComponent* { return new TdmSecurity(AOwner); });
        m_cc = std::make_unique<TGlobalCC>(nullptr, &m_app->Client());
        m_cc->LoadLookupTables();
        m_security = GetSecurity();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use m_security
        // without a null check. TearDown still runs.
        ASSERT_NE(m_security, nullptr);
    }
    void TearDown() override
    {
        // TGlobalCC goes first because it was given a reference to the client inside m_app. The
        // servers are released last, after the singletons and hooks.
        m_cc.reset();
        TGlobalCC::RegisterRightsModuleClass(nullptr);
        // These hooks are static and outlive the fixture. One left set would call into a destroyed
        // object from whichever test runs next in the process.
        TdmSecurity::PasswordForm() = nullptr;
        TdmSecurity::WarningBox() = nullptr;
        TdmSecurity::NoteWindow() = nullptr;
        TdmSecurity::CurrentSite() = nullptr;
        TUser::UserClock() = nullptr;
        TUserManager::FreeInstance();
        TAuditServiceHelper::FreeInstance();
        m_portal.reset();
        m_app.reset();
    }

    // Executes the SQL on the server object directly, without passing through the rights module,
    // so seeding and reading back do not depend on the code under test.
    TResultSet Run(const QString& ASql) { return RunOnServer(m_app->Server(), ASql); }

    // Builds a user who counts as authenticated without any logon. For "ROLE-A" the id is
    // "U-ROLE-A" and the name "user of ROLE-A"; two tests insert profiles with exactly these
    // strings so that the server finds the same role. The role need not exist, which the
    // "ROLE-MISSING" cases use. Its validity runs on m_now, so a user made before the clock moves
    // can expire.
    TIntf<IUser> User(const QString& ARoleId)
    {
        TIntf<IUser> user(new TAuthenticatedUser([this] { return m_now; }));
        user->SetId(QStringLiteral("U-") + ARoleId);
        user->SetUserName(QStringLiteral("user of ") + ARoleId);
        user->SetPassword(QStringLiteral("secret"));
        user->SetRoleId(ARoleId);
        return user;
    }

    // "allowed", "refused" (false without a message) or the refusal's message.
    QString Check(const QString& AItem, bool AForceAudit = false)
    {
        try {
            // The prompt, entity and site are fixed, so outcomes differ by the item, the
            // force-audit flag, the users in play and the answers of the hooks.
            return m_security->CheckSecurityItem(AItem, QString(), QStringLiteral("prompt"), QStringLiteral("BOOKING"),
                                                 QStringLiteral("B1"), QStringLiteral("HQ"), false, false, AForceAudit)
                       ? QStringLiteral("allowed")
                       : QStringLiteral("refused");
        } catch (const Exception& e) {
            // The message is returned as the outcome, so the tests compare exact wording,
            // including letter case. Exceptions of other types are not caught and fail the test.
            return e.Message();
        }
    }

    // SUCCESS and ERRORMSG of the audit rows of an item, oldest first.
    QStringList AuditRows(const QString& AItem)
    {
        // A row becomes "result|message|user id|role name", for instance "ok||USR-BRANCH|Branch
        // Staff". Null columns turn into empty text, so "ok|||" is a success without message, user
        // or role. The item name is pasted into the SQL and must not contain a quote.
        QStringList rows;
        for (const QVariantList& r :
             Run(QStringLiteral(
                     "SELECT SUCCESS, ERRORMSG, USERID, ROLENAME FROM AUDIT WHERE ITEMNAME = '%1' ORDER BY DATETIME")
                     .arg(AItem))
                 .Rows)
            rows.append(QStringLiteral("%1|%2|%3|%4")
                            .arg(r[0].toInt() != 0 ? QStringLiteral("ok") : QStringLiteral("failed"), r[1].toString(),
                                 r[2].toString(), r[3].toString()));
        return rows;
    }

    // Declared first and so destroyed last: the servers below work on this database until they are
    // gone.
    TTestDatabase m_db{TSqlBackend::SQLite};
    std::unique_ptr<TInProcessAppClient> m_app;
    std::unique_ptr<TPortalStandIn> m_portal;
    // A TDateTime counts days, so the half is noon. The tests add minutes and seconds to this
    // fixed start and give the same result at any real time of day.
    TDateTime m_now{46000.5};
    std::unique_ptr<TGlobalCC> m_cc;
    // Not deleted here: the object is created with the TGlobalCC in m_cc as its owner, and
    // TearDown does not touch it after resetting m_cc.
    TdmSecurity* m_security = nullptr;
    int m_prompts = 0;
    QStringList m_offeredUsers;
    // Empty by default, so a test that sets no name gets a cancelled password form.
    QString m_answerName;
    QString m_answerPassword; // when set, answered in place of the user's own password
    bool m_answerYes = true;
    QStringList m_warnings;
};

// A grant is inherited upwards along MASTERROLE. For ROLE-C and item 11 the chain is C, B, A, and
// A holds the grant, so C is allowed; ROLE-A has no master and gains nothing from C's grant on
// item 12.
TEST_F(SecurityTest, TheGrantCheckFollowsMasterRolesAndAdministratorNames)
{
    struct TCase
    {
        const char* Role;
        int Item;
        int Code;
    };
    // Administrators are told by the role's name, not its id: ROLE-UP passes because it is named
    // "ADMIN", while "Admins" is refused, so a name that merely starts alike is not enough.
    const TCase cases[] = {
        {"ROLE-C", 11, TdmSecurity::rcAllowed}, // granted to A, C is below B below A
        {"ROLE-B", 11, TdmSecurity::rcAllowed},
        {"ROLE-A", 12, TdmSecurity::rcNoPermission}, // a grant to C does not reach A
        {"ROLE-C", 12, TdmSecurity::rcAllowed},
        {"ROLE-BRANCH", 11, TdmSecurity::rcNoPermission},
        {"ROLE-BRANCH", 13, TdmSecurity::rcNoPermission}, // an item without grants is closed
        {"ROLE-ADMIN", 13, TdmSecurity::rcAllowed},       // but not to an administrator
        {"ROLE-BRANCH", 0, TdmSecurity::rcNoPermission},  // an unknown item likewise
        {"ROLE-ADMIN", 12, TdmSecurity::rcAllowed},       // "Administrator"
        {"ROLE-UP", 12, TdmSecurity::rcAllowed},          // "ADMIN"
        {"ROLE-ADMINS", 12, TdmSecurity::rcNoPermission},
        {"ROLE-MISSING", 13, TdmSecurity::rcNoPermission},
    };
    for (const TCase& c : cases) {
        // A fresh record with just the key set: the grant check is exercised apart from passwords,
        // warnings and auditing.
        TAuditCheckRec rec;
        rec.ItemKey = c.Item;
        EXPECT_EQ(m_security->CheckRoleGrant(User(QString::fromLatin1(c.Role)), rec), c.Code)
            << c.Role << " " << c.Item;
    }
    TAuditCheckRec rec;
    rec.ItemKey = 13;
    EXPECT_EQ(m_security->CheckRoleGrant(nullptr, rec), TdmSecurity::rcUserNotValid);
    // An administrator is used because the table above shows that role allowed on item 13. When
    // the same check fails 31 minutes later, the user's age is the cause and not a missing grant.
    TIntf<IUser> expired = User(QStringLiteral("ROLE-ADMIN"));
    m_now = IncMinute(m_now, 31);
    EXPECT_EQ(m_security->CheckRoleGrant(expired, rec), TdmSecurity::rcUserNotValid);
}

// One rights model checked twice: for every item and every role of the seed (the
// demonstration roles and this test's inherited roles), the client's grant check and the
// server's answer for a user of that role agree; an unknown item is refused by both.
TEST_F(SecurityTest, TheClientAndTheServerGiveTheSameAnswerForEveryItemAndRole)
{
    const QList<QVariantList> roles = Run(QStringLiteral("SELECT SECROLEID FROM SECROLE")).Rows;
    QList<QVariantList> items = Run(QStringLiteral("SELECT PKEY, ITEMNAME FROM SECCONITEMS")).Rows;
    // The client looks an item up by key and the server by name, so the unknown item needs both:
    // key 0 and a name no row carries.
    items.append({0, QStringLiteral("frmT.NotKnownAnywhere")});
    // The test's own statements add five roles, so more than five proves the demonstration roles
    // are there too. Without these guards a short seed would let the loops pass while comparing
    // little.
    ASSERT_GT(roles.size(), 5);
    ASSERT_GT(items.size(), 300);
    // The server is asked by user name, so it needs a profile row tying "user of X" to role X. The
    // names must match those User() builds.
    for (const QVariantList& role : roles)
        Run(QStringLiteral("INSERT INTO portal_user_profiles (user_name, user_id, role_id, site_id, mobile_user, "
                           "restrict_home_site) VALUES ('user of %1', 'U-%1', '%1', 'HQ', 0, 0)")
                .arg(role[0].toString()));
    const QString name = QStringLiteral("agreement");
    int allowed = 0, refused = 0;
    {
        QSqlDatabase db = m_app->Server().Database().Open(name);
        for (const QVariantList& role : roles) {
            const QString roleId = role[0].toString();
            for (const QVariantList& item : items) {
                TAuditCheckRec rec;
                rec.ItemKey = item[0].toInt();
                // Codes other than rcAllowed all count as a refusal, since the server's answer is
                // a plain yes or no.
                const bool client = m_security->CheckRoleGrant(User(roleId), rec) == TdmSecurity::rcAllowed;
                const bool server = TServerRights::Holds(m_app->Server().Database(), db,
                                                         QStringLiteral("user of ") + roleId, item[1].toString());
                EXPECT_EQ(client, server) << roleId.toStdString() << " " << item[1].toString().toStdString();
                (client ? allowed : refused)++;
            }
        }
    }
    // Closed after the inner block on purpose: a Qt connection should not be removed while a
    // QSqlDatabase handle to it is still alive.
    TServerDatabase::Close(name);
    // Both answers occur: the table is not all one way.
    EXPECT_GT(allowed, 0);
    EXPECT_GT(refused, 0);
}

// Runs the whole check, not just the grant, and pairs each outcome with its audit row. A grant
// alone may not suffice: the branch holds frmT.Password but is refused when the form is cancelled.
// The reverse also occurs: frmT.Noted is allowed while its audit row says failed.
TEST_F(SecurityTest, EachResultCodeComesFromItsGrantAndIsAudited)
{
    m_security->SetLoggedInUser(User(QStringLiteral("ROLE-BRANCH")));
    struct TCase
    {
        const char* Item;
        const char* LoggedInRole; // nullptr: nobody has logged on
        const char* AnswerName;   // the password form's answer; empty: cancelled
        bool WarningYes;
        const char* Outcome;
        const char* Audit; // the item's audit rows; empty: none
    };
    // The order matters. The first frmT.Unknown case registers the item that the next one finds,
    // and the declined frmT.Warned case supplies the first warning text, which is checked at the
    // end.
    const TCase cases[] = {
        {"frmT.Branch", "ROLE-BRANCH", "", true, "allowed", ""},                      // 0
        {"frmT.ToA", "ROLE-BRANCH", "", true, "You do not have permission!", ""},     // 2
        {"frmT.ToA", "ROLE-MISSING", "", true, "User Security Level not set!", ""},   // 2, no role
        {"frmT.Unknown", "ROLE-BRANCH", "", true, "You do not have permission!", ""}, // registered, no grants
        {"frmT.Unknown", "ROLE-ADMIN", "", true, "allowed", ""},
        {"frmT.Password", "ROLE-BRANCH", "", true, "User not authorised", "failed|Could not logon||"}, // 5
        {"frmT.Noted", "ROLE-A", "", true, "allowed", "failed|||"},                                    // 6
        {"frmT.Warned", "ROLE-A", "", false, "Warning Aborted", "failed|Warning Aborted||"},           // 7
        {"frmT.Warned", "ROLE-A", "", true, "allowed", "ok|||"},                                       // 0 after Yes
        {"frmT.Open", nullptr, "", true, "refused", ""},                                               // 8
        {"", nullptr, "", true, "allowed", "ok|||"},                                                   // empty name
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Item);
        // frmT.ToA and frmT.Warned occur twice, so rows of an earlier case would otherwise be
        // counted in a later one.
        Run(QStringLiteral("DELETE FROM AUDIT"));
        // A blank user name stands for nobody logged on. Cases with a null role keep it blank; the
        // others replace the user with a new one straight away.
        m_security->GetLoggedInUser()->SetUserName(QString());
        if (c.LoggedInRole)
            m_security->SetLoggedInUser(User(QString::fromLatin1(c.LoggedInRole)));
        m_answerName = QString::fromLatin1(c.AnswerName);
        m_answerYes = c.WarningYes;
        EXPECT_EQ(Check(QString::fromLatin1(c.Item)), QString::fromLatin1(c.Outcome));
        const QString audit = QString::fromLatin1(c.Audit);
        // No expected audit means an empty list. A list holding one empty string would be a
        // different value and would not match.
        EXPECT_EQ(AuditRows(QString::fromLatin1(c.Item)), audit.isEmpty() ? QStringList() : QStringList{audit});
    }
    // The unknown item is registered once, for the setup to grant.
    EXPECT_EQ(
        Run(QStringLiteral("SELECT COUNT(*) FROM SECCONITEMS WHERE ITEMNAME = 'frmT.Unknown'")).Rows[0][0].toInt(), 1);
    Check(QStringLiteral("frmT.Unknown"));
    EXPECT_EQ(
        Run(QStringLiteral("SELECT COUNT(*) FROM SECCONITEMS WHERE ITEMNAME = 'frmT.Unknown'")).Rows[0][0].toInt(), 1);
    // The item's WARNING text comes first and the module appends the question. Using value(0)
    // gives an empty string, and so a normal test failure, if no warning was shown.
    EXPECT_EQ(m_warnings.value(0), QStringLiteral("This cannot be undone.\n\rContinue?"));
}

// The half hour counts from the entry of the password, not from its last use: the check at 29
// minutes needs no prompt, yet two minutes later, at 31, the form appears again.
TEST_F(SecurityTest, AReEnteredPasswordHoldsForThirtyMinutesUnlessAListedFormCutsIt)
{
    m_security->SetLoggedInUser(User(QStringLiteral("ROLE-BRANCH")));
    m_answerName = QStringLiteral("branch");
    EXPECT_EQ(Check(QStringLiteral("frmT.Password")), QStringLiteral("allowed"));
    EXPECT_EQ(m_prompts, 1);
    EXPECT_TRUE(m_offeredUsers.contains(QStringLiteral("branch")));
    // The audit names the user who entered the password at the form, USR-BRANCH, and not the
    // logged-in user, whose id is U-ROLE-BRANCH.
    EXPECT_EQ(AuditRows(QStringLiteral("frmT.Password")), QStringList{QStringLiteral("ok||USR-BRANCH|Branch Staff")});
    m_now = IncMinute(m_now, 29);
    EXPECT_EQ(Check(QStringLiteral("frmT.Password")), QStringLiteral("allowed"));
    EXPECT_EQ(m_prompts, 1);
    m_now = IncMinute(m_now, 2);
    EXPECT_EQ(Check(QStringLiteral("frmT.Password")), QStringLiteral("allowed"));
    EXPECT_EQ(m_prompts, 2);

    // An unlisted form changes nothing; the front screen ends the authority 5 seconds later.
    m_security->ApplyFormTimeout(QStringLiteral("frmBooking"));
    // Six seconds is longer than the five a listed form leaves, so a user still valid here shows
    // that frmBooking started no short timeout.
    m_now = IncSecond(m_now, 6);
    EXPECT_TRUE(m_security->GetRememberedUser()->IsValid());
    m_security->ApplyFormTimeout(QStringLiteral("frmFrontScreen"));
    // After the front screen the user is valid at 4 seconds and no longer at 4 + 2 = 6. The second
    // password entry is just seconds old, so the half hour cannot be the reason.
    m_now = IncSecond(m_now, 4);
    EXPECT_TRUE(m_security->GetRememberedUser()->IsValid());
    m_now = IncSecond(m_now, 2);
    EXPECT_FALSE(m_security->GetRememberedUser()->IsValid());
}

TEST_F(SecurityTest, ARememberedUserWithoutTheGrantLetsAnotherUserInButStaysRemembered)
{
    m_security->SetLoggedInUser(User(QStringLiteral("ROLE-BRANCH")));
    m_answerName = QStringLiteral("branch");
    ASSERT_EQ(Check(QStringLiteral("frmT.Password")), QStringLiteral("allowed"));
    // Force audit asks for a password on an item without PWORD; the branch user lacks the grant.
    m_answerName = QStringLiteral("admin");
    // The remembered branch user is still valid but has no grant on item 11, so the form opens a
    // second time and the administrator answers it. That logon serves this check and its audit row
    // without displacing the remembered user.
    EXPECT_EQ(Check(QStringLiteral("frmT.ToA"), true), QStringLiteral("allowed"));
    EXPECT_EQ(m_prompts, 2);
    EXPECT_EQ(m_security->GetRememberedUser()->GetUserName(), QStringLiteral("branch"));
    EXPECT_EQ(AuditRows(QStringLiteral("frmT.ToA")), QStringList{QStringLiteral("ok||USR-ADMIN|Administrator")});
    // A wrong password is refused with the authentication's message and audited.
    m_answerPassword = QStringLiteral("wrong");
    // Past the half hour the remembered branch user no longer counts.
    m_now = IncMinute(m_now, 31);
    EXPECT_EQ(Check(QStringLiteral("frmT.ToA"), true), QStringLiteral("User not Authorised"));
    // Index 1 because the administrator's success above is the older row. The audit text differs
    // from the message shown to the user.
    EXPECT_EQ(AuditRows(QStringLiteral("frmT.ToA")).value(1), QStringLiteral("failed|Could not logon||"));
}

// The credit-note menus are offered by the items the server's refusal of a credit note names:
// for every seeded role the client offers them exactly when the server would store one; the
// branch is offered none, the administrator all.
TEST_F(SecurityTest, CreditNotesAreOfferedToTheRolesTheServerLetsMakeThem)
{
    QStringList serverItems = m_app->Server().WriteCatalogue().Expand({QStringLiteral("@creditnotes")});
    QStringList clientItems = CreditNoteItems();
    // List equality depends on order, and here just the set of names matters, so both sides are
    // sorted first.
    serverItems.sort();
    clientItems.sort();
    EXPECT_EQ(clientItems, serverItems);

    // The registration is process-wide and another test may have made it already, so it is done
    // only when missing. This lets the tests run in any order or alone.
    if (!TqmErrorControllerManager::GetInstance()->ErrorControllerClass())
        RegisterQuorvelClientErrorControllerUnit();
    // Frees a manager left by earlier code, so that the next call creates one of the class given
    // here.
    FreeSecurityManager();
    SecurityManager(&TQuorvelSecurityManager::staticMetaObject);
    // Frees the manager on every way out, including the early return of a failed ASSERT below.
    const auto freeManager = qScopeGuard([] { FreeSecurityManager(); });
    EXPECT_FALSE(MayMakeCreditNotes()) << "nobody has logged on";

    const QList<QVariantList> roles = Run(QStringLiteral("SELECT SECROLEID FROM SECROLE")).Rows;
    ASSERT_GT(roles.size(), 2);
    for (const QVariantList& role : roles)
        Run(QStringLiteral("INSERT INTO portal_user_profiles (user_name, user_id, role_id, site_id, mobile_user, "
                           "restrict_home_site) VALUES ('user of %1', 'U-%1', '%1', 'HQ', 0, 0)")
                .arg(role[0].toString()));
    const QString name = QStringLiteral("credit-notes");
    {
        QSqlDatabase db = m_app->Server().Database().Open(name);
        for (const QVariantList& role : roles) {
            const QString roleId = role[0].toString();
            m_security->SetLoggedInUser(User(roleId));
            // The client answers for the logged-in user and the server for the profile of the same
            // role. Holding any one of the items is enough on the server's side.
            EXPECT_EQ(MayMakeCreditNotes(), TServerRights::HoldsAny(m_app->Server().Database(), db,
                                                                    QStringLiteral("user of ") + roleId, serverItems))
                << roleId.toStdString();
        }
    }
    TServerDatabase::Close(name);
    // Fixed expectations for two known roles, since the comparison above would also pass if both
    // sides were wrong in the same way.
    m_security->SetLoggedInUser(User(QStringLiteral("ROLE-BRANCH")));
    EXPECT_FALSE(MayMakeCreditNotes());
    m_security->SetLoggedInUser(User(QStringLiteral("ROLE-ADMIN")));
    EXPECT_TRUE(MayMakeCreditNotes());
}

// Uses no fixture, so no rights module is registered here. Within one process this relies on
// SecurityTest's TearDown having removed its own. Without a module the manager must answer no
// instead of letting the caller in.
TEST(SecurityManagerTest, TheProgramManagerRefusesWithoutARightsModule)
{
    if (!TqmErrorControllerManager::GetInstance()->ErrorControllerClass())
        RegisterQuorvelClientErrorControllerUnit();
    FreeSecurityManager();
    TqmSecurityManager* manager = SecurityManager(&TQuorvelSecurityManager::staticMetaObject);
    EXPECT_STREQ(manager->metaObject()->className(), "TQuorvelSecurityManager");
    EXPECT_FALSE(manager->HasAccess(nullptr));
    FreeSecurityManager();
}

// Matching ignores case, a leading space and trailing text, so " vehicle 12" gives 2. Where two
// words compete, booking wins over credit ("BOOKING CREDIT" is 1) and credit over invoice
// ("invoice credit" is 5). Empty or unknown topics give 0.
TEST(NotesManagerTest, TheEntityKindOfATopic)
{
    const std::pair<const char*, int> cases[] = {
        {" vehicle 12", 2},   {"CLIENT", 3},         {"booking", 1}, {"BOOKING CREDIT", 1}, {"Credit note", 5},
        {"sales invoice", 4}, {"invoice credit", 5}, {"", 0},        {"tariff", 0}};
    for (const auto& [topic, kind] : cases)
        EXPECT_EQ(TNoteEntityKind::OfTopic(QString::fromLatin1(topic)), kind) << topic;
}

} // namespace
