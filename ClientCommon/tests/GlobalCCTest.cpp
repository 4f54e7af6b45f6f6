/*
 * Checks the client's shared data object, TGlobalCC, along with the dataset helpers and the user
 * log-on code used beside it. The lookup tests run against an in-process application server over
 * an SQLite test database: rows are changed with RunOnServer first, then loaded through the client
 * and compared. The log-on tests start a server with HTTP open and point the online service
 * settings at it, using the passwords that server returned. The rights module factory, service
 * settings, user clock, password prompt and log-on token are process-wide state, so the code that
 * sets them also puts them back.
 */
#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include "AppServer/PortalUserService.h"
#include "ClientCommon/UdmBaseDataClass.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uUser.h"
#include "Common/uMemTableDefinition.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ClientCommon/uWEXHttp.h"
#include "ui/Dialogs.h"
#include "vcl/StringList.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// The rights module of the tests: a company user list given without the portal.
class TTestRightsModule : public TComponent, public IGlobalCCRightsModule
{
public:
    explicit TTestRightsModule(TComponent* AOwner) : TComponent(AOwner), m_users(new TUser(this))
    {
        // This active user with one site becomes the single row of mtUserNonArchived in the lookup
        // test.
        m_users->LoadFromJSON({{QStringLiteral("id"), QStringLiteral("U1_c1")},
                               {QStringLiteral("username"), QStringLiteral("Ann Lee")},
                               {QStringLiteral("roleId"), QStringLiteral("ROLE-ADMIN")},
                               {QStringLiteral("active"), true},
                               {QStringLiteral("siteIds"), QJsonArray{QStringLiteral("HQ_c1")}}});
        // The user name here is the text "null", so the full name has to come from the first and
        // last name: the lookup test expects "Bob Ray". Being inactive, this user shows up there
        // with ARCHIVED = -1.
        m_users->LoadFromJSON({{QStringLiteral("id"), QStringLiteral("U2_c1")},
                               {QStringLiteral("username"), QStringLiteral("null")},
                               {QStringLiteral("firstName"), QStringLiteral("Bob")},
                               {QStringLiteral("lastName"), QStringLiteral("Ray")},
                               {QStringLiteral("active"), false}});
    }
    TUser* GetUsers() override { return m_users; }

private:
    TUser* m_users;
};

// Gives each test its own database, server and global object. The members are declared in the
// order they depend on each other, so the default destruction order also takes the global object
// down first and the database last.
class GlobalCCTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Registered before the global object is built, so that the factory is in place whenever
        // that object makes its rights module.
        TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TTestRightsModule(AOwner); });
        m_app = std::make_unique<TInProcessAppClient>(m_db.UrlText());
        // The global object keeps working through the client inside m_app, so m_app must exist
        // first and outlive it.
        m_cc = std::make_unique<TGlobalCC>(nullptr, &m_app->Client());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the global object goes before the client it uses. The factory is
        // cleared last so that it does not carry over into tests that do not register it.
        m_cc.reset();
        m_app.reset();
        TGlobalCC::RegisterRightsModuleClass(nullptr);
    }

    TTestDatabase m_db{TSqlBackend::SQLite};
    std::unique_ptr<TInProcessAppClient> m_app;
    std::unique_ptr<TGlobalCC> m_cc;
};

TEST_F(GlobalCCTest, CreationFillsTheTaskStatusesThePolicyTablesAndTheCreditLimitTexts)
{
    // An ASSERT, because moving to the last row and reading it means nothing if the rows are not
    // there.
    ASSERT_EQ(m_cc->mtTaskStatus->RecordCount(), 4);
    m_cc->mtTaskStatus->Last();
    EXPECT_EQ(m_cc->mtTaskStatus->FieldByName(QStringLiteral("STATUS"))->AsString(), QStringLiteral("COMPLETED"));
    EXPECT_EQ(m_cc->qGroups->RecordCount(), 2);
    // The password column must not reach the client's user query. FindField gives null for a
    // missing field, where FieldByName would raise an exception.
    EXPECT_FALSE(m_cc->qSecUser->Fields().FindField(QStringLiteral("PWD")));
    QString warning, error;
    m_cc->GetCreditLimitMessages(warning, error);
    EXPECT_EQ(warning,
              QStringLiteral("This booking will take the Account over its Credit Limit. Do you wish to proceed?"));
    EXPECT_EQ(error,
              QStringLiteral("This booking will take the Account over its Credit Limit. Do you wish to override?"));
    // The defaults were written back to the set-up row.
    TGlobalCC again(nullptr, &m_app->Client());
    // The second object has datasets of its own, so the text it reads after Open comes from the
    // server and not from the memory of m_cc.
    again.qryCreditManagement->Open();
    EXPECT_EQ(again.qryCreditManagement->FieldByName(QStringLiteral("CREDIT_LIMIT_ERROR"))->AsString(), error);
}

TEST_F(GlobalCCTest, LoadLookupTablesFillsTheTablesFiltersSortsAndAddsTheEmptyLockReason)
{
    m_cc->LoadLookupTables();
    // Groups and sites each come as a full table and one without archived rows. The counts differ
    // by one in both cases, 4 against 3 and 5 against 4, so a filter that stops working shows up
    // at once.
    EXPECT_EQ(m_cc->mtGroup->RecordCount(), 4);
    EXPECT_EQ(m_cc->mtGroupNonArchived->RecordCount(), 3);
    EXPECT_EQ(m_cc->mtSite->RecordCount(), 5);
    EXPECT_EQ(m_cc->mtSiteNonArchived->RecordCount(), 4);
    EXPECT_EQ(m_cc->mtRates->RecordCount(), 4); // STANDARD, STD, VANS, WEEKEND
    EXPECT_EQ(m_cc->mtMakeModel->RecordCount(), 3);
    // The six rows include the blank one that is added on the client. It must sort first, with
    // both id and name empty, as the next checks show.
    ASSERT_EQ(m_cc->mtLockReasons->RecordCount(), 6);
    m_cc->mtLockReasons->First();
    EXPECT_EQ(m_cc->mtLockReasons->Fields()[0]->AsString(), QString());
    EXPECT_EQ(m_cc->mtLockReasons->Fields()[1]->AsString(), QString());
    // The chart and the VOR diary find a reason's colour by its id.
    ASSERT_TRUE(m_cc->mtLockReasons->Locate(QStringLiteral("BOOKING_LOCK_REASON_ID"), QStringLiteral("DAMAGE")));
    EXPECT_EQ(m_cc->mtLockReasons->FieldByName(QStringLiteral("REASON_NAME"))->AsString(),
              QStringLiteral("Vehicle damaged"));
    EXPECT_EQ(m_cc->mtLockReasons->FieldByName(QStringLiteral("ALLOC_CHART_COLOUR"))->AsInteger(), 255);
    // The user tables below are filled from the rights module, so its two users explain the counts
    // of 2 and 1.
    ASSERT_TRUE(m_cc->RightsModule());
    EXPECT_EQ(m_cc->mtSecUserDefs->RecordCount(), 2);
    EXPECT_EQ(m_cc->mtUserNonArchived->RecordCount(), 1);
    m_cc->mtSecUserDefs->Last();
    EXPECT_EQ(m_cc->mtSecUserDefs->FieldByName(QStringLiteral("FULLNAME"))->AsString(), QStringLiteral("Bob Ray"));
    // Flags are stored as integers with -1 for true, so "active": false in the JSON turns into
    // ARCHIVED = -1.
    EXPECT_EQ(m_cc->mtSecUserDefs->FieldByName(QStringLiteral("ARCHIVED"))->AsInteger(), -1);
    EXPECT_EQ(m_cc->qGroupQuestions->RecordCount(), 1);

    // The list is quoted and separated by commas, in the form an SQL IN list takes. It names all
    // five rows of mtSite, not just the four that are not archived.
    EXPECT_EQ(m_cc->GetSiteIDList(), QStringLiteral("'HQ', 'NTH', 'OLD', 'STH', 'WEB'"));
    EXPECT_EQ(m_cc->GetSiteName(QStringLiteral("NTH")), QStringLiteral("Northam Branch"));
    // GetSiteName respects case and returns an empty string when nothing matches, so "nth" does
    // not find NTH.
    EXPECT_EQ(m_cc->GetSiteName(QStringLiteral("nth")), QString());
    // IsVirtualSite, unlike GetSiteName, ignores case: "web" finds WEB. An unknown site counts as
    // not virtual and raises no exception.
    EXPECT_TRUE(m_cc->IsVirtualSite(QStringLiteral("web")));
    EXPECT_FALSE(m_cc->IsVirtualSite(QStringLiteral("NTH")));
    EXPECT_FALSE(m_cc->IsVirtualSite(QStringLiteral("NOPE")));
}

TEST_F(GlobalCCTest, SetThisSiteIDStoresOnlyAKnownSite)
{
    m_cc->LoadLookupTables();
    m_cc->SetThisSiteID(QStringLiteral("HQ"));
    EXPECT_TRUE(m_cc->ThisSiteIsCRes());
    m_cc->SetThisSiteID(QStringLiteral("NTH"));
    EXPECT_FALSE(m_cc->ThisSiteIsCRes());
    EXPECT_TRUE(m_cc->ThisSiteReimbursesExcess());
    // A try block in place of EXPECT_THROW lets the test compare the message too. FAIL is reached
    // when no exception comes.
    try {
        m_cc->SetThisSiteID(QStringLiteral("XX"));
        FAIL() << "an unknown site was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("SetThisSiteID : Invalid Site ID"));
    }
    // The refused id must leave the earlier one in place, so the check comes before the value is
    // stored.
    EXPECT_EQ(m_cc->GetThisSiteID(), QStringLiteral("NTH"));
}

TEST_F(GlobalCCTest, EstimatedMileageCountsWholeDaysHalvesToEven)
{
    m_cc->LoadLookupTables();
    // A whole number is midnight in TDateTime, and adding c.Days moves the end by that many days.
    const TDateTime start(46000.0);
    struct
    {
        // Group A counts 60 miles a day, with at least one day. So 0 days gives 60; 2.5 rounds to
        // the even 2 and gives 120, where rounding halves up would give 180; 3.5 rounds to 4 and
        // gives 240; 1.2 rounds to 1 and gives 60.
        double Days;
        int Miles;
    } cases[] = {{0, 60}, {2.5, 120}, {3.5, 240}, {1.2, 60}};
    for (const auto& c : cases)
        EXPECT_EQ(m_cc->GetEstimatedMileage(QStringLiteral("A"), start, TDateTime(46000.0 + c.Days)), c.Miles)
            << c.Days;
    // An unknown group gives 0, while a known group gets the one-day minimum for the same empty
    // period.
    EXPECT_EQ(m_cc->GetEstimatedMileage(QStringLiteral("NOPE"), start, start), 0);
}

TEST(GlobalCCElementTest, AnEmptyOrMissingElementLeavesTheTableAsItIs)
{
    // Local objects do the work of the fixture here. They are destroyed in reverse order: the
    // global object, then the server, then the database.
    TTestDatabase db(TSqlBackend::SQLite);
    TInProcessAppClient app(db.UrlText());
    TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TTestRightsModule(AOwner); });
    TGlobalCC cc(nullptr, &app.Client());
    cc.LoadLookupTables();
    const int sites = cc.mtSite->RecordCount();
    // A server without the table answers an empty element: drop the table and refresh.
    QSqlDatabase conn = app.Server().Database().Open(QStringLiteral("drop-sites"));
    app.Server().Database().RunNative(conn, QStringLiteral("DROP TABLE \"Site Details\""), {});
    // Qt expects no QSqlDatabase copy to be holding a connection when it is removed, so the local
    // handle is replaced by an empty one before Close.
    conn = QSqlDatabase();
    TServerDatabase::Close(QStringLiteral("drop-sites"));
    // The refresh raises an exception, but the sites loaded earlier must still be there. Clearing
    // the table before the answer is known to be good would break this.
    EXPECT_ANY_THROW(cc.RefreshSites());
    EXPECT_EQ(cc.mtSite->RecordCount(), sites);
    TGlobalCC::RegisterRightsModuleClass(nullptr);
}

TEST(BaseDataClassTest, AddWhereFilterQuotesAndJoins)
{
    // An empty value adds no filter. A plain value is compared with "=" and its quote doubled,
    // O'Neil becoming 'O''Neil'. A value with * or % uses LIKE, with * turned into %: Sm* becomes
    // 'Sm%'. Several fields are joined by OR inside one outer pair of brackets, so that an AND
    // with an earlier condition covers the whole group.
    struct Case
    {
        QString Start;
        QStringList Fields;
        QString Value;
        QString Expected;
    } cases[] = {
        {QString(), {QStringLiteral("NAME")}, QString(), QString()},
        {QString(),
         {QStringLiteral("NAME")},
         QStringLiteral("O'Neil"),
         QStringLiteral(" WHERE ((\"T\".\"NAME\" = 'O''Neil'))")},
        {QString(),
         {QStringLiteral("A"), QStringLiteral("B")},
         QStringLiteral("Sm*"),
         QStringLiteral(" WHERE ((\"T\".\"A\" LIKE 'Sm%') OR (\"T\".\"B\" LIKE 'Sm%'))")},
        {QStringLiteral(" WHERE (x)"),
         {QStringLiteral("A")},
         QStringLiteral("5%"),
         QStringLiteral(" WHERE (x) AND ((\"T\".\"A\" LIKE '5%'))")},
    };
    for (const Case& c : cases) {
        // AddWhereFilter changes its first argument in place, so each case works on a copy.
        QString where = c.Start;
        TdmBaseDataClass::AddWhereFilter(where, c.Fields, QStringLiteral("T"), c.Value);
        EXPECT_EQ(where, c.Expected) << c.Value.toStdString();
    }
}

TEST(BaseDataClassTest, PostAndNullToZeroInts)
{
    std::unique_ptr<TkbmMemTable> t(MemTableManager()->NewMemTable(false));
    // Three kinds of field show which nulls become zero: currency and integer do, boolean does
    // not.
    MemTableManager()->AddFieldDef(t.get(), QStringLiteral("AMOUNT"), 0, ftCurrency);
    MemTableManager()->AddFieldDef(t.get(), QStringLiteral("COUNT"), 0, ftInteger);
    MemTableManager()->AddFieldDef(t.get(), QStringLiteral("FLAG"), 0, ftBoolean);
    // NullToZeroInts asserts that the table is being edited. It is refused on a closed table here,
    // and again below on an open one in browse state.
    EXPECT_THROW(TdmBaseDataClass::NullToZeroInts(t.get()), EAssertionFailed);
    t->Open();
    t->AppendRecord({QVariant(), QVariant(), QVariant()});
    EXPECT_THROW(TdmBaseDataClass::NullToZeroInts(t.get()), EAssertionFailed);
    TdmBaseDataClass::PostDataset(t.get()); // browse state: nothing happens
    EXPECT_TRUE(t->FieldByName(QStringLiteral("AMOUNT"))->IsNull());
    // Now the row is in edit state, so PostDataset fills the empty number fields with zero before
    // it posts and returns the table to browse state.
    TdmBaseDataClass::EditDataset(t.get());
    TdmBaseDataClass::PostDataset(t.get());
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->FieldByName(QStringLiteral("AMOUNT"))->AsInteger(), 0);
    // A null integer field can also read as 0, so IsNull is what tells a stored zero from an empty
    // field.
    EXPECT_FALSE(t->FieldByName(QStringLiteral("COUNT"))->IsNull());
    EXPECT_TRUE(t->FieldByName(QStringLiteral("FLAG"))->IsNull());
}

// Authentication against the portal's user service stand-in of a real server.
class UserAuthenticationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TAppServerOptions o;
        // HTTP is the one listener switched on, because the user service is reached through a URL.
        o.Listen = false;
        o.HttpListen = true;
        o.DatabaseUrl = m_db.UrlText();
        o.PasswordIterations = TestPasswordIterations;
        o.SyncCommits = TestSyncCommits;
        m_server = std::make_unique<TAppServer>(o, TMWKey::Generate());
        // Init returns the administrator's password and SeedDemoUsers returns name and password
        // pairs. Keeping them in one map lets the tests log on without fixed passwords.
        m_passwords.insert(QStringLiteral("admin"), m_server->Init());
        m_server->Start();
        for (const auto& u : m_server->SeedDemoUsers())
            m_passwords.insert(u.first, u.second);
        // The settings are copied before the next lines overwrite them, so TearDown can restore
        // what was there.
        m_saved = OnlineServiceSettings();
        const QString url = PortalUserServiceURL(QStringLiteral("127.0.0.1"), m_server->HttpPort());
        OnlineServiceSettings().WEXRestServiceURL = [url] { return url; };
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("c1"); };
        // The clock reads m_now at every call, so a test moves time by changing that member. The
        // lambda holds a pointer to this fixture and must not outlive it.
        TUser::UserClock() = [this] { return m_now; };
    }
    void TearDown() override
    {
        // The clock and the prompt may refer to the fixture or to a test's local variables, so
        // they are cleared before those go away. The user manager is a single shared instance;
        // freeing it here makes the next test start with a new one.
        TUserHTTPServiceCall::SetLoggedOnToken(QString());
        TUser::UserClock() = nullptr;
        TUser::NewPasswordPrompt() = nullptr;
        OnlineServiceSettings() = m_saved;
        TUserManager::FreeInstance();
        m_server->Stop();
    }

    TTestDatabase m_db{TSqlBackend::SQLite};
    std::unique_ptr<TAppServer> m_server;
    QHash<QString, QString> m_passwords;
    TOnlineServiceSettings m_saved;
    // Noon of a fixed day, the half being half a day, so the validity checks do not depend on the
    // real time.
    TDateTime m_now{46000.5};
};

TEST_F(UserAuthenticationTest, TheRightPasswordGivesAUserValidForThirtyMinutes)
{
    const TIntf<IUser> user = TUserManager::GetInstance()->Authenticate(
        QStringLiteral("branch"), m_passwords.value(QStringLiteral("branch")), QStringLiteral("NTH"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->GetId(), QStringLiteral("USR-BRANCH"));
    EXPECT_EQ(user->GetRoleId(), QStringLiteral("ROLE-BRANCH"));
    EXPECT_TRUE(user->IsValid());
    // The limit itself still counts as valid: logged on at 12:00:00, the user is valid at 12:30:00
    // and no longer at 12:30:01.
    m_now = IncMinute(m_now, 30);
    EXPECT_TRUE(user->IsValid());
    m_now = IncSecond(m_now, 1);
    EXPECT_FALSE(user->IsValid());
}

TEST_F(UserAuthenticationTest, WrongPasswordsInactiveUsersAndOtherSitesAreRefused)
{
    // Turns both outcomes into text, the exception's message or "no exception", so that one
    // comparison covers refusals and successes alike.
    auto refused = [&](const QString& AUser, const QString& APassword, const QString& ASite) {
        try {
            TUserManager::GetInstance()->Authenticate(AUser, APassword, ASite);
            return QStringLiteral("no exception");
        } catch (const Exception& e) {
            return e.Message();
        }
    };
    EXPECT_EQ(refused(QStringLiteral("branch"), QStringLiteral("wrong"), QString()),
              QStringLiteral("User not Authorised"));
    // A support account is never tried again under another name.
    EXPECT_EQ(refused(QStringLiteral("Quorvel"), QStringLiteral("x"), QString()),
              QStringLiteral("User not Authorised"));

    // With this flag set, the administrator may log on at the home site alone, which is HQ in the
    // seeded data. That is why NTH is refused below and HQ is accepted with the same password.
    RunOnServer(*m_server,
                QStringLiteral("UPDATE portal_user_profiles SET restrict_home_site = -1 WHERE user_name = 'admin'"));
    RunOnServer(*m_server, QStringLiteral("UPDATE portal_users SET is_active = 0 WHERE user_name = 'branch'"));
    // The password is right here, so the refusal comes from the inactive state and has a message
    // of its own.
    EXPECT_EQ(refused(QStringLiteral("branch"), m_passwords.value(QStringLiteral("branch")), QString()),
              QStringLiteral("You are no longer an active user."));
    EXPECT_EQ(refused(QStringLiteral("admin"), m_passwords.value(QStringLiteral("admin")), QStringLiteral("NTH")),
              QStringLiteral("You are not allowed to login into the selected site."));
    EXPECT_EQ(refused(QStringLiteral("admin"), m_passwords.value(QStringLiteral("admin")), QStringLiteral("HQ")),
              QStringLiteral("no exception"));
}

TEST_F(UserAuthenticationTest, APasswordEqualToTheUserNameMustBeChanged)
{
    const TIntf<IUser> admin =
        TUserManager::GetInstance()->Authenticate(QStringLiteral("admin"), m_passwords.value(QStringLiteral("admin")));
    // Nobody else's token resets a password: none, or the user's own without the old one.
    EXPECT_THROW(TUser::ChangePassword(QStringLiteral("USR-BRANCH"), QStringLiteral("BRANCH")), Exception);
    // An administrator's token sets another user's password without the old one. The new password
    // differs from the user name "branch" just in case, which still counts as equal to it.
    ASSERT_TRUE(TUser::ChangePassword(QStringLiteral("USR-BRANCH"), QStringLiteral("BRANCH"), admin->GetToken()));
    // No prompt is set at this point, so a log-on that requires a new password cannot finish and
    // raises an exception.
    EXPECT_THROW(TUserManager::GetInstance()->Authenticate(QStringLiteral("branch"), QStringLiteral("BRANCH")),
                 Exception);
    int asked = 0;
    bool changed = false;
    // The new-password form changes the password with the token of that log-on.
    TUser::NewPasswordPrompt() = [&](const TIntf<IUser>& AUser) {
        // The prompt gets the user who has just logged on and reports whether the password was
        // changed. SetPassword keeps the user object in step with the server, which is why
        // GetPassword returns the new value afterwards.
        ++asked;
        changed = TUser::ChangePassword(AUser->GetId(), QStringLiteral("Changed-99"), AUser->GetToken());
        AUser->SetPassword(QStringLiteral("Changed-99"));
        return changed;
    };
    const TIntf<IUser> user =
        TUserManager::GetInstance()->Authenticate(QStringLiteral("branch"), QStringLiteral("BRANCH"));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(changed);
    EXPECT_EQ(user->GetPassword(), QStringLiteral("Changed-99"));
    // With the prompt removed, this log-on succeeds only if the new password no longer calls for a
    // change.
    TUser::NewPasswordPrompt() = nullptr;
    EXPECT_TRUE(TUserManager::GetInstance()->Authenticate(QStringLiteral("branch"), QStringLiteral("Changed-99")));
    // That token changes nothing more without the old password.
    EXPECT_THROW(TUser::ChangePassword(QStringLiteral("USR-BRANCH"), QStringLiteral("Again-1"), user->GetToken()),
                 Exception);
}

TEST_F(UserAuthenticationTest, TheCompanyUsersAndDesktopUsersComeFromThePortal)
{
    // The list is the administrator's: without a token, or with branch's, the portal refuses it.
    TQuorvelUser refused;
    EXPECT_THROW(refused.LoadUsersForCompany(), Exception);
    const TIntf<IUser> branch = TUserManager::GetInstance()->Authenticate(QStringLiteral("branch"),
                                                                          m_passwords.value(QStringLiteral("branch")));
    TUserHTTPServiceCall::SetLoggedOnToken(branch->GetToken());
    EXPECT_THROW(refused.LoadUsersForCompany(), Exception);
    // A refused load must leave the dataset empty, with no partial rows.
    EXPECT_TRUE(refused.CurrentDataSet()->IsEmpty());
    const TIntf<IUser> admin =
        TUserManager::GetInstance()->Authenticate(QStringLiteral("admin"), m_passwords.value(QStringLiteral("admin")));
    TUserHTTPServiceCall::SetLoggedOnToken(admin->GetToken());
    TQuorvelUser users;
    users.LoadUsersForCompany();
    EXPECT_EQ(users.CurrentDataSet()->RecordCount(), 2);
    users.CurrentDataSet()->First();
    EXPECT_EQ(users.GetFullName(), QStringLiteral("admin"));
    EXPECT_EQ(users.GetOwnSite(), QStringLiteral("HQ"));
    // The portal's list carries no passwords, so the field stays empty even for the administrator.
    EXPECT_TRUE(users.GetPword().isEmpty());
    // The caller owns the returned list, hence the unique_ptr.
    std::unique_ptr<TStringList> names(
        TUserManager::GetInstance()->GetUserNamesByPrivilege(QStringLiteral("quorvel-desktop-access")));
    EXPECT_EQ(names->Count(), 2);

    TQuorvelUser fresh;
    fresh.LoadFromJSON(
        {{QStringLiteral("id"), QStringLiteral("#9")}, {QStringLiteral("username"), QStringLiteral("dan east west")}});
    // Takes the first letter of each word in upper case: "dan east west" gives DEW.
    fresh.MakeInitials();
    EXPECT_EQ(fresh.GetInitials(), QStringLiteral("DEW"));
    // A new user needs the initial password its administrator chose.
    EXPECT_THROW(fresh.CreateOnPortal(), Exception);
}

TEST_F(GlobalCCTest, ManagedSitesStartWithTheLogOnSiteAndNameEachSiteOnce)
{
    // The seed has head office manage NTH and STH; a pair is stored once, and HQ also manages itself.
    RunOnServer(
        m_app->Server(),
        QStringLiteral("INSERT INTO SITE_MANAGE (SITE_MANAGE_ID, SITE_ID, MANAGED_SITE_ID) VALUES ('m4', 'HQ', 'HQ')"));
    // Loaded after the insert, so that the pair in which HQ manages itself is part of the tables.
    m_cc->LoadLookupTables();
    const TOnlineServiceSettings saved = OnlineServiceSettings();
    // The company key is what the portal form of a site id ends with: HQ becomes HQ_c1.
    OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("c1"); };
    struct TCase
    {
        const char* Site;
        bool PortalKeys;
        const char* Expected;
    };
    // The log-on site comes first even when it manages nothing, as with NTH. HQ is both the log-on
    // site and one of its own managed sites here, but must be named once.
    const TCase cases[] = {
        {"NTH", false, "NTH"}, // manages no site
        {"HQ", false, "HQ,NTH,STH"},
        {"HQ", true, "HQ_c1,NTH_c1,STH_c1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        m_cc->SetThisSiteID(QString::fromLatin1(c.Site));
        EXPECT_EQ(m_cc->GetManagedSiteIDs(c.PortalKeys), QString::fromLatin1(c.Expected));
    }
    // This fixture does not save the service settings, so the test restores them itself.
    OnlineServiceSettings() = saved;
}

TEST_F(GlobalCCTest, GroupQuestionsStopAtTheFirstAnswerThatIsNotYes)
{
    // Questions and their links to a group are separate tables; a question is asked for grp-x
    // because of its link row.
    RunOnServer(m_app->Server(),
                QStringLiteral("INSERT INTO GROUP_QUESTIONS (GROUP_QUESTIONS_PKEY, QUESTION) VALUES "
                               "('gq-2', 'Is the driver over 25?'), ('gq-3', 'Has the deposit been taken?')"));
    RunOnServer(m_app->Server(),
                QStringLiteral("INSERT INTO GROUP_QUESTIONS_LINK (GROUP_QUESTIONS_LINK_PKEY, GROUP_QUESTIONS_PKEY, "
                               "GROUP_PKEY) VALUES ('gql-2', 'gq-2', 'grp-x'), ('gql-3', 'gq-3', 'grp-x')"));
    m_cc->LoadLookupTables();
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    // The scripted answers are used up in order, one for each question shown.
    presenter.Answers = {mrYes, mrYes};
    EXPECT_NO_THROW(m_cc->CheckGroupQuestions(QStringLiteral("grp-x")));
    EXPECT_EQ(presenter.Messages.size(), 2);
    // A group without linked questions passes without a dialog, so the message count stays at 2.
    EXPECT_NO_THROW(m_cc->CheckGroupQuestions(QStringLiteral("grp-none")));
    EXPECT_EQ(presenter.Messages.size(), 2);

    presenter.Messages.clear();
    // The first answer is No, so the second question must not appear: one message is recorded and
    // the Yes stays unused.
    presenter.Answers = {mrNo, mrYes};
    try {
        m_cc->CheckGroupQuestions(QStringLiteral("grp-x"));
        ADD_FAILURE() << "a No was taken";
    } catch (const uWEXHttp::EQVException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to Check Out Booking due to answering No to a Group Question!"));
    }
    EXPECT_EQ(presenter.Messages.size(), 1);
}

TEST_F(GlobalCCTest, TheBrokerSchemeIsTheSitesOwnWhenItHasOne)
{
    // Set before the tables are loaded, so the lookup finds the site's own scheme.
    RunOnServer(m_app->Server(),
                QStringLiteral("UPDATE \"Site Details\" SET BROKER_SCHEME_ID = 'SCHEME-N' WHERE \"Site ID\" = 'NTH'"));
    m_cc->LoadLookupTables();
    EXPECT_EQ(m_cc->GetBrokerSchemeID(QStringLiteral("NTH")), QStringLiteral("SCHEME-N"));
}

TEST_F(GlobalCCTest, TheCountryAndVehicleCodeListsAreServedAndKept)
{
    TkbmMemTable* countries = m_cc->GetISOCountries();
    ASSERT_GT(countries->RecordCount(), 0);
    // The second call returns the same table. The global object keeps it, so callers must not
    // delete it.
    EXPECT_EQ(m_cc->GetISOCountries(), countries);
    countries->First();
    EXPECT_EQ(countries->FieldByName(QStringLiteral("ISO_COUNTRY_PKEY"))->AsString(), QStringLiteral("DE"));
    TkbmMemTable* codes = m_cc->GetAcrissCodes();
    TkbmMemTable* broker = m_cc->GetKTNAcrissCodes();
    EXPECT_EQ(codes->RecordCount(), 6);
    // The broker list is a part of the full one, the 4 of 6 codes whose group flag is -1.
    ASSERT_EQ(broker->RecordCount(), 4);
    for (broker->First(); !broker->Eof(); broker->Next())
        EXPECT_EQ(broker->FieldByName(QStringLiteral("KTN_ACRISS_GROUP"))->AsInteger(), -1);
    EXPECT_EQ(m_cc->GetKTNAcrissCodes(), broker);
    // Building the broker list must not filter or shorten the full list, which callers may be
    // holding.
    EXPECT_EQ(codes->RecordCount(), 6);
}

TEST_F(GlobalCCTest, ReloadUserDefsCopiesTheUsersThatAreNotArchived)
{
    // The three users cover each state of the flag: 0 and NULL both count as not archived and are
    // copied, while -1 is left out.
    RunOnServer(m_app->Server(),
                QStringLiteral("INSERT INTO SECUSERDEFS (USERID, FULLNAME, SECROLEID, OWNSITE, INITIALS, ARCHIVED) "
                               "VALUES ('U7', 'Cy Day', 'ROLE-BRANCH', 'NTH', 'CD', 0), "
                               "('U8', 'Di Eve', 'ROLE-BRANCH', 'NTH', 'DE', -1), "
                               "('U9', 'Ed Fox', NULL, NULL, NULL, NULL)"));
    m_cc->ReloadUserDefs();
    QStringList names;
    for (m_cc->mtSecUserDefs->First(); !m_cc->mtSecUserDefs->Eof(); m_cc->mtSecUserDefs->Next())
        names.append(m_cc->mtSecUserDefs->FieldByName(QStringLiteral("FULLNAME"))->AsString());
    EXPECT_TRUE(names.contains(QStringLiteral("Cy Day")));
    EXPECT_TRUE(names.contains(QStringLiteral("Ed Fox")));
    EXPECT_FALSE(names.contains(QStringLiteral("Di Eve")));
    // The source query is closed once its rows are copied; mtSecUserDefs holds its own data from
    // then on.
    EXPECT_FALSE(m_cc->qrySecUserDefs->Active());
}

} // namespace
