/*
 * These tests drive the main window through its show sequence against a server in the same
 * process, with a scripted presenter standing in for the person at the dialogs. The fixture builds
 * server, client connection, lookups and presenter in that order. A test then queues rounds of
 * login attempts, shows the screen, and checks actions, menus, messages, audit rows and the
 * session's user. Because FormShow opens the login form itself, a test must queue its attempts and
 * register its entry points beforehand. The closing test needs no fixture and checks the
 * entry-point registry alone.
 */
#include "TestDatabases.h"
#include "TestSqliteFile.h"

#include "AppServer/AppServer.h"
#include "AppServer/PortalUserService.h"
#include "AppServer/PortalUsers.h"
#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "ClientCommon/uQuorvelSecurityManager.h"
#include "ClientCommon/uSessionUser.h"
#include "ClientCommon/uUser.h"
#include "ClientCommon/uWEX.h"
#include "Common/qmClasses.h"
#include "Common/qmSecurityAction.h"
#include "Common/qmSecurityManager.h"
#include "Common/qmServiceHelper.h"
#include "Common/uAuditServiceHelper.h"
#include "Common/uOpenQueriesServiceHelper.h"
#include "Common/uKTNSettingsConfigGroup.h"
#include "Common/uQuorvelAppClientDataLayer.h"
#include "Common/uQuorvelAppClientServiceHelperProxy.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelEnvironment.h"
#include "Eventing/MessagingClientImpl.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Source/help/uHelpSystem.h"
#include "Source/security/UfrmLogin.h"
#include "Source/security/UfrmNewPassword.h"
#include "Source/security/UfrmPassword.h"
#include "Source/shell/UfrmFrontScreen.h"
#include "Source/shell/uEntryPoints.h"
#include "Source/shell/uGenericThreadTimer.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwClientTransport.h"
#include "middleware/mwConnectionPool.h"
#include "middleware/mwKey.h"
#include "middleware/mwPooledSimpleClient.h"
#include "ui/Dialogs.h"
#include "vcl/IniFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// One set of entries for the login form. Site is matched against the item data of the site box, so
// it holds the site's code, such as NTH, and not the caption shown to the user. An empty Site
// stands for a user who chose none.
struct TAttempt
{
    QString User;
    QString Password;
    QString Site;
};

// The front screen over a real server (an in-process session that starts without a user, the
// portal's user service on the server's HTTP port), the program's ini files in a folder of the
// test's, and a presenter that types into the login form.
class FrontScreenTest : public testing::Test
{
protected:
    // The order matters: old singletons go first, the ini files and command line are in place
    // before anything reads them, the server runs before its HTTP port is asked for, and the
    // client connection is set before TGlobalCC takes the client.
    void SetUp() override
    {
        // The singletons belong to the process and not to the fixture, so whatever an earlier test
        // left behind is dropped before this one builds its own.
        FreeSingletonManager();
        // A test that ends logged on (its screen freed without a log-off) leaves no session
        // user to the next, which starts as the program does.
        TSessionUser::LogOff(nullptr);
        RegisterQuorvelClientErrorControllerUnit();
        QCoreApplication::setApplicationVersion(QStringLiteral("4.12.0.109"));
        QDir(m_dir.path()).mkdir(QStringLiteral("company"));
        QDir(m_dir.path()).mkdir(QStringLiteral("user"));
        // The company's ini file sends the user's ini file to a folder in the temporary directory.
        // Tests later read user/quorvel.ini there to see what the login form and the close
        // sequence stored, and the settings of the person running the tests are not touched.
        TIniFile(m_dir.filePath(QStringLiteral("company/quorvel.ini")))
            .WriteString(QStringLiteral("General"), QStringLiteral("OverrideUserIniFilePath"),
                         m_dir.filePath(QStringLiteral("user")));
        TCommandLine::SetArguments(
            {QStringLiteral("quorvel"), QStringLiteral("ishosted:1"),
             QStringLiteral("CompanyDataDirectory:") + m_dir.filePath(QStringLiteral("company"))});

        // The cache is reached through the class and not through a client object, so its contents
        // would otherwise carry over from the server of an earlier test.
        TMWClientQuery::ClearFieldDefsCache();
        const TMWKey key = TMWKey::Generate();
        // Data requests reach the server through the in-process endpoint, so Listen is off. HTTP
        // stays on because the portal's user service is reached by URL.
        TAppServerOptions o;
        o.Listen = false;
        o.HttpListen = true;
        o.DatabaseUrl = TestSqliteUrl(m_dir.filePath(QStringLiteral("server.db")));
        o.PasswordIterations = TestPasswordIterations;
        o.SyncCommits = TestSyncCommits;
        m_server = std::make_unique<TAppServer>(o, key);
        m_server->Init();
        m_server->Start();
        m_server->SeedDemoUsers();
        {
            // This connection serves the set-up alone. It gives both demo users a password the
            // tests can work out from the name, and stores the empty advert address.
            QSqlDatabase db = m_server->Database().Open(QStringLiteral("front-screen-test"));
            for (const char* user : {"admin", "branch"})
                TPortalUsers::SetPassword(m_server->Database(), db, QString::fromLatin1(user), Password(user), 1000);
            // No advert page: the display timer's tick stays off the network.
            m_server->Database().RunNative(db,
                                           QStringLiteral("INSERT INTO configuration (configuration_name, "
                                                          "configuration_value) VALUES ('WEB_ADVERT_LARGE_URL', '')"),
                                           {});
            // The handle is let go before the connection is closed by name: Qt wants no handle to
            // a named connection left when that connection is removed. The other helpers that open
            // a database here keep the same order.
            db = QSqlDatabase();
            TServerDatabase::Close(QStringLiteral("front-screen-test"));
        }
        // The transport gets the same key the server was built with, and a plain pointer to the
        // server. The server therefore has to exist for as long as the transport may send.
        m_transport.SetKey(key);
        m_transport.SetInProcessEndpoint(m_server.get());
        m_transport.SetRequestTimeout(20000);
        m_pool.Activate(QStringLiteral("test"));
        SetAppClientConnection(&m_pool, &m_client);
        RegisterQuorvelAppClientDataLayerUnit();
        RegisterQuorvelAppClientServiceHelperProxyUnit();
        RegisterQuorvelAppClientConfigManagerClass();

        // The settings are shared by the whole process, so they are copied before the functions
        // below replace some of them; TearDown writes the copy back.
        m_saved = OnlineServiceSettings();
        // The port is asked for after Start, and the finished address is captured by value, so the
        // function does not depend on this local variable later.
        const QString url = PortalUserServiceURL(QStringLiteral("127.0.0.1"), m_server->HttpPort());
        OnlineServiceSettings().WEXRestServiceURL = [url] { return url; };
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("c1"); };
        RegisterSecurityUnit();
        RegisterLoginFormsUnit();
        m_cc = std::make_unique<TGlobalCC>(nullptr, &m_client);

        // Message boxes are answered with OK at once. Their texts stay in the presenter's
        // Messages, where MessageTexts reads them.
        m_presenter.OnMessage = [](const TMessageRequest&) { return mrOk; };
        // Answers a form by its type. The login form is played from the queued attempts, the
        // password re-entry from m_reentry, the password change from m_newPassword, and a form of
        // another type is cancelled.
        m_presenter.OnForm = [this](TForm& AForm) -> TModalResult {
            if (auto* login = qobject_cast<TfrmLogin*>(&AForm))
                return AnswerLogin(*login);
            if (auto* password = qobject_cast<TfrmPassword*>(&AForm)) {
                password->cbUserNames->setCurrentIndex(password->cbUserNames->findText(m_reentry.User));
                password->edPassword->setText(m_reentry.Password);
                password->pkOK->click();
                // The same mrNone is returned for a right and for a wrong password, so the outcome
                // comes from what the click on OK did to the form and not from this value.
                return mrNone;
            }
            if (auto* change = qobject_cast<TfrmNewPassword*>(&AForm)) {
                // An empty m_newPassword means the user declines the change. That is the starting
                // state, so a test has to set a password for the change to go through.
                if (m_newPassword.isEmpty())
                    return mrCancel;
                change->edNewPassword->setText(m_newPassword);
                change->edConNewPassword->setText(m_newPassword);
                change->pbOK->click();
                return mrNone;
            }
            return mrCancel;
        };
    }

    // Takes things down roughly against the order of SetUp: the screen, then the engine, then the
    // lookups and registrations, then the connection and the server. Code that still runs early in
    // the sequence finds what it uses in place.
    void TearDown() override
    {
        // The screen goes first because it works with the engine, the lookups and the connection
        // released below. A test that has already freed it loses nothing, since resetting an empty
        // pointer does nothing.
        m_screen.reset();
        StopEngine();
        m_cc.reset();
        UnregisterLoginFormsUnit();
        TGlobalCC::RegisterRightsModuleClass(nullptr);
        FreeSecurityManager();
        // Removes the entry points of this test from the shared registry. Their handlers often
        // capture local variables of the test body by reference, and those are gone by now, so the
        // handlers must not be run any more.
        m_entries.Clear();
        FreeQuorvelConfigManager();
        TQuorvelConfigManager::UnregisterConfigManagerClass();
        TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
        TCommandLine::Reset();
        OnlineServiceSettings() = m_saved;
        TUserManager::FreeInstance();
        TAuditServiceHelper::FreeInstance();
        TDisplayWEXUI::FreeInstance();
        TMessagingClient::FreeInstance();
        TEventEngine::FreeInstance();
        FreeQuorvelDataLayer();
        TOpenQueriesServiceHelper::FreeInstance();
        RegisterServiceHelperProxyClass({});
        // The pool and the client are members of the fixture, so the global pointers to them are
        // cleared before the fixture is destroyed.
        SetAppClientConnection(nullptr, nullptr);
        m_server->Stop();
        FreeSingletonManager();
    }

    static void StopEngine() { TEventEngine::GetInstance()->Stop(); }

    // Derives a user's password from the name, for example "pw of admin", so SetUp and the tests
    // agree without a table.
    static QString Password(const char* AUser) { return QStringLiteral("pw of ") + QString::fromLatin1(AUser); }

    // Plays one opening of the login form. It first records what the form offers, before anything
    // is typed, then enters the attempts of the next queued round and clicks OK after each, and
    // finally notes the result and the form's count of attempts.
    TModalResult AnswerLogin(TfrmLogin& ALogin)
    {
        m_siteChoices.clear();
        for (int i = 0; i < ALogin.cbSite->count(); ++i)
            m_siteChoices.append(ALogin.cbSite->itemData(i).toString());
        m_offeredUsers.clear();
        for (int i = 0; i < ALogin.cbUserNames->count(); ++i)
            m_offeredUsers.append(ALogin.cbUserNames->itemText(i));
        // Read before the first attempt is typed, so this is the name the form itself filled in.
        m_remembered = ALogin.cbUserNames->currentText();
        m_statusTexts.clear();
        // Each opening of the form uses up one round. With no round left the list is empty,
        // nothing is typed and the form ends as cancelled, so a log-on loop that opens the form
        // once more still gets an answer.
        const QList<TAttempt> attempts = m_attempts.isEmpty() ? QList<TAttempt>() : m_attempts.takeFirst();
        for (const TAttempt& a : attempts) {
            // Once the form has decided, the rest of the round is skipped. With four wrong
            // passwords queued, the third click cancels the form and the fourth attempt is not
            // typed.
            if (ALogin.ModalResult() != mrNone)
                break;
            ALogin.cbUserNames->setEditText(a.User);
            ALogin.edPassword->setText(a.Password);
            // A site that is not in the list gives index -1, which leaves the box without a
            // selection.
            ALogin.cbSite->setCurrentIndex(ALogin.cbSite->findData(a.Site));
            ALogin.btnOK->click();
            // Taken after the click, so entry n holds the status line as attempt n left it,
            // including the attempt that ended the form.
            m_statusTexts.append(ALogin.StatusPanel1->text());
        }
        // A form still undecided when its attempts run out counts as cancelled, as if the user had
        // given up.
        m_loginResult = ALogin.ModalResult() == mrNone ? mrCancel : ALogin.ModalResult();
        m_loginAttempts = ALogin.Attempts();
        return m_loginResult;
    }

    // Creates the screen and runs its show sequence by a direct call. The outer list has one entry
    // for each opening of the login form, the inner one the attempts made in it: {{a, b}} is one
    // form with two attempts, {{a}, {b}} is two forms with one attempt each.
    void Show(const QList<QList<TAttempt>>& AAttempts)
    {
        m_attempts = AAttempts;
        // m_screen is set before FormShow runs, because the presenter is called back during the
        // show and a test may look at the screen from there.
        m_screen = std::make_unique<TfrmFrontScreen>();
        m_screen->FormShow();
    }

    // The texts of the message boxes in the order they came up. They add up over the whole test
    // unless the test clears Messages, so a check for an exact list covers everything shown since
    // then.
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TMessageRequest& r : m_presenter.Messages)
            texts.append(r.Text);
        return texts;
    }

    // Counts the audited log-ons of a user, successful or failed, straight from the server's
    // database. The value -1 means that the query gave no row, which keeps that case apart from a
    // count of zero.
    int AuditRows(const QString& AUser, bool ASuccess)
    {
        QSqlDatabase db = m_server->Database().Open(QStringLiteral("front-screen-audit"));
        const TResultSet rs = m_server->Database().RunNative(
            db, QStringLiteral("SELECT COUNT(*) FROM AUDIT WHERE ITEMNAME = 'Logon' AND FULLNAME = ? AND SUCCESS = ?"),
            {AUser, ASuccess});
        db = QSqlDatabase();
        TServerDatabase::Close(QStringLiteral("front-screen-audit"));
        return rs.Rows.isEmpty() ? -1 : rs.Rows[0][0].toInt();
    }

    // A statement only a session with a user is served.
    bool SessionServesData()
    {
        try {
            const QVariantList reply = m_client
                                           .Request(QStringLiteral("INITIALIZE"), QString(),
                                                    QStringLiteral("REFRESH_DATA"), {QStringLiteral("Group")})
                                           .toList();
            // An answer counts as data if its first element is valid; an empty list does not. A
            // server that refuses with an exception is handled below and gives the same false.
            return !reply.isEmpty() && reply[0].isValid();
        } catch (const Exception&) {
            return false;
        }
    }

    // AAction must name an action the screen has created: Action returns null for an unknown name,
    // and the result is used here without a test.
    bool Enabled(const char* AAction) const { return m_screen->Action(QString::fromLatin1(AAction))->isEnabled(); }

    QTemporaryDir m_dir;
    // Members are destroyed from the last to the first, so the client goes before the pool, the
    // pool before the transport and the transport before the server it points to.
    std::unique_ptr<TAppServer> m_server;
    TMWClientTransport m_transport;
    TMWClientConnectionPool m_pool{&m_transport};
    TMWPooledSimpleClient m_client{&m_pool};
    TOnlineServiceSettings m_saved;
    std::unique_ptr<TGlobalCC> m_cc;
    // Declared before the scope object that takes a reference to it, so the presenter is still
    // there when the scope ends.
    TScriptedDialogPresenter m_presenter;
    TDialogPresenterScope m_presenterScope{m_presenter};
    std::unique_ptr<TfrmFrontScreen> m_screen;
    // The entry points a test registers, removed again in TearDown.
    TRegistrationList m_entries;
    // The rounds still to be played, the next one at the front; AnswerLogin takes them off as the
    // form opens.
    QList<QList<TAttempt>> m_attempts;
    // What is entered when an action asks for the password again. Site plays no part there.
    TAttempt m_reentry;
    QString m_newPassword;
    // The site codes, user names and status lines of the latest opening of the login form.
    // AnswerLogin empties them at the start, so they do not add up over several openings.
    QStringList m_siteChoices;
    QStringList m_offeredUsers;
    QStringList m_statusTexts;
    QString m_remembered;
    TModalResult m_loginResult = mrNone;
    int m_loginAttempts = 0;
};

// Both users go through the same fixture. The log-off at the end of a round takes the user from
// the session, which is why the second round can again demand a session that serves no data.
TEST_F(FrontScreenTest, ShowLoadsTheLookupsLogsOnAndEnablesTheMenusByTheRoleOfTheUser)
{
    // The expected site texts include the five blanks the status bar's text ends with.
    struct TCase
    {
        const char* User;
        const char* Site;
        const char* SiteText;
        bool SetupEnabled; // granted to administrators only
    };
    const TCase cases[] = {
        {"admin", "HQ", "Site: Head Office (HQ)     ", true},
        {"branch", "NTH", "Site: Northam Branch (NTH)     ", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.User);
        int opened = 0;
        // The registry takes one handler for an action and throws on a second, so the entries of
        // the previous round are removed before the same names are registered again.
        m_entries.Clear();
        m_entries.Add(
            TEntryPointRegistry::Instance().Register(QStringLiteral("acBooking"), [&opened](QWidget*) { ++opened; }));
        m_entries.Add(
            TEntryPointRegistry::Instance().Register(QStringLiteral("acSetup"), [&opened](QWidget*) { ++opened; }));
        m_entries.Add(TEntryPointRegistry::Instance().Register(QStringLiteral("acExtensions"), [](QWidget*) {}));
        ASSERT_FALSE(SessionServesData()) << "a new session serves no data";
        Show({{{QString::fromLatin1(c.User), Password(c.User), QString::fromLatin1(c.Site)}}});

        EXPECT_TRUE(m_presenter.Forms.contains(QStringLiteral("frmLogin")));
        EXPECT_EQ(m_loginResult, mrOk);
        EXPECT_TRUE(m_siteChoices.contains(QStringLiteral("NTH")));
        EXPECT_FALSE(m_siteChoices.contains(QStringLiteral("OLD"))) << "archived sites are not offered";
        EXPECT_EQ(m_offeredUsers, (QStringList{QStringLiteral("admin"), QStringLiteral("branch")}));
        EXPECT_TRUE(m_screen->LoggedOn());
        EXPECT_EQ(m_screen->SiteText(), QString::fromLatin1(c.SiteText));
        EXPECT_EQ(m_screen->VersionText(), QStringLiteral("Version: 4.12.0.109"));
        EXPECT_EQ(TSessionUser::UserName(), QString::fromLatin1(c.User));
        EXPECT_TRUE(SessionServesData());
        // The lookups came with the log-on: groups and roles need a user on the server.
        EXPECT_GT(GlobalCC()->mtGroup->RecordCount(), 0);
        EXPECT_EQ(GlobalCC()->mtSecRole->RecordCount(), 2);
        // The users: the portal's list for the administrator, the server's copy for the others.
        EXPECT_TRUE(GlobalCC()->mtSecUserDefs->Locate(QStringLiteral("FULLNAME"), QStringLiteral("admin")));
        EXPECT_TRUE(GlobalCC()->mtUserNonArchived->Locate(QStringLiteral("FULLNAME"), QStringLiteral("branch")));
        EXPECT_EQ(GlobalCC()->GetThisSiteID(), QString::fromLatin1(c.Site));
        ASSERT_NE(GetSecurity(), nullptr);
        EXPECT_EQ(GetSecurity()->GetLoggedInUser()->GetUserName(), QString::fromLatin1(c.User));

        // An action needs both an entry point and a grant. acSetup is registered for both users,
        // so its difference comes from rights alone, while acTariffs stays off even for the
        // administrator because nothing is registered for it.
        EXPECT_TRUE(Enabled("acBooking"));
        EXPECT_EQ(Enabled("acSetup"), c.SetupEnabled);
        // The extensions screen is offered, under its own rights item.
        EXPECT_TRUE(m_screen->Action(QStringLiteral("acExtensions"))->isVisible());
        EXPECT_TRUE(Enabled("acExtensions"));
        EXPECT_FALSE(Enabled("acTariffs")) << "no screen is registered for it";
        EXPECT_FALSE(Enabled("acFile_Logon"));
        EXPECT_TRUE(Enabled("acFile_LogOff"));
        EXPECT_TRUE(Enabled("acFile_Exit"));
        EXPECT_TRUE(m_screen->Menu(QStringLiteral("Tools"))->isEnabled());
        m_screen->Action(QStringLiteral("acBooking"))->trigger();
        EXPECT_EQ(opened, 1);
        // One log-on leaves exactly one audit row. The count is taken by user name, so the first
        // round does not disturb the second.
        EXPECT_EQ(AuditRows(QString::fromLatin1(c.User), true), 1);

        // Logging off ends the session's user and shows the login form again.
        m_attempts = {{}};
        // No attempt is queued, so the login form that the log-off opens is cancelled and the
        // screen stays logged off for the checks below.
        m_screen->Action(QStringLiteral("acFile_LogOff"))->trigger();
        EXPECT_FALSE(m_screen->LoggedOn());
        EXPECT_EQ(m_screen->SiteText(), QStringLiteral("Logged Off     "));
        EXPECT_TRUE(TSessionUser::UserName().isEmpty());
        EXPECT_FALSE(SessionServesData());
        EXPECT_EQ(m_remembered, QString::fromLatin1(c.User)) << "the last log-on is offered again";
        m_screen.reset();
        // Without this, the login form of the first round would satisfy the check for frmLogin in
        // the second.
        m_presenter.Forms.clear();
    }
}

// The portal's entries follow the company's setting once it can be read; a menu left without
// entries is not offered.
// A guarded entry whose item the seed does not know is granted to no role and so stays off
// for every role but the administrators: each one the front screen offers is seeded.
TEST_F(FrontScreenTest, EveryGuardedEntryNamesASeededItem)
{
    // The constructor creates the actions, so their rights items can be checked without a log-on
    // and FormShow is not called.
    m_screen = std::make_unique<TfrmFrontScreen>();
    QSet<QString> seeded;
    {
        QSqlDatabase db = m_server->Database().Open(QStringLiteral("front-screen-items"));
        for (const QVariantList& row :
             m_server->Database().RunNative(db, QStringLiteral("SELECT ITEMNAME FROM SECCONITEMS"), {}).Rows)
            seeded.insert(row.value(0).toString());
        db = QSqlDatabase();
        TServerDatabase::Close(QStringLiteral("front-screen-items"));
    }
    QStringList unknown;
    // A rights item is stored under the screen's object name, a dot and the action's item name,
    // for example frmFrontScreen.acBooking. Actions that do not check security need no item and
    // are passed over.
    for (TqmSecurityAction* action : m_screen->Actions())
        if (action->CheckSecurity() && !seeded.contains(m_screen->objectName() + u'.' + action->GetItemName()))
            unknown.append(action->objectName());
    // The missing names are joined into one text, so a failure lists them together instead of
    // stopping at the first.
    EXPECT_EQ(unknown.join(u' ').toStdString(), "");
    // A known item written out in full pins down the form of the key used above: renaming the
    // screen object would change the prefix and show up here.
    EXPECT_TRUE(seeded.contains(QStringLiteral("frmFrontScreen.acBooking")));
}

TEST_F(FrontScreenTest, ThePortalEntriesShowOnlyWhenTheSettingAllowsThemAndNoMenuOpensEmpty)
{
    // The setting says whether to hide, so "False" is the value that shows the entries. With no
    // row stored they are hidden, the same as with "True".
    const struct
    {
        const char* Name;
        const char* Setting; // nullptr: not stored, the default hides them
        bool Shown;
    } cases[] = {{"default", nullptr, false}, {"hidden", "True", false}, {"shown", "False", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            QSqlDatabase db = m_server->Database().Open(QStringLiteral("front-screen-wex"));
            // The row of the previous case is removed first, which also produces the state in
            // which the setting is not stored.
            m_server->Database().RunNative(
                db, QStringLiteral("DELETE FROM configuration WHERE configuration_name = 'WEX_HIDE_FUNCTIONALITY'"),
                {});
            if (c.Setting)
                m_server->Database().RunNative(
                    db,
                    QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) "
                                   "VALUES ('WEX_HIDE_FUNCTIONALITY', ?)"),
                    {QString::fromLatin1(c.Setting)});
            db = QSqlDatabase();
            TServerDatabase::Close(QStringLiteral("front-screen-wex"));
        }
        // Starts as true so that the check below also fails when the login form did not come up at
        // all.
        bool shownAtLogin = true;
        const auto answer = m_presenter.OnForm;
        // Wraps the fixture's answer to look at the entry at the moment the login form opens, when
        // the company's settings cannot be read yet. The form is then answered as usual.
        m_presenter.OnForm = [&](TForm& AForm) {
            if (qobject_cast<TfrmLogin*>(&AForm))
                shownAtLogin = m_screen->Action(QStringLiteral("acDisplayQvlweb"))->isVisible();
            return answer(AForm);
        };
        m_attempts = {{{QStringLiteral("admin"), Password("admin"), QStringLiteral("HQ")}}};
        m_screen = std::make_unique<TfrmFrontScreen>();
        m_screen->FormShow();
        // The wrapper refers to local variables of this round, so the fixture's own handler is put
        // back before an assertion can leave the test.
        m_presenter.OnForm = answer;
        ASSERT_TRUE(m_screen->LoggedOn());
        EXPECT_FALSE(shownAtLogin) << "nothing is known of the setting before log-on";
        EXPECT_EQ(m_screen->Action(QStringLiteral("acDisplayQvlweb"))->isVisible(), c.Shown);
        // The View Setup menu follows the setting because a menu with no visible entry is hidden
        // itself. View Invoices has entries that do not depend on the setting and stays.
        EXPECT_EQ(m_screen->Menu(QStringLiteral("View Setup"))->menuAction()->isVisible(), c.Shown);
        EXPECT_TRUE(m_screen->Menu(QStringLiteral("View Invoices"))->menuAction()->isVisible());
        m_screen.reset();
    }
}

TEST_F(FrontScreenTest, TheMobileDailyDiaryShowsOnlyWhenTheSignedInSiteUsesTheMobileApplication)
{
    // Covers the four outcomes of the test function: none set, yes, no, and an exception. An
    // exception counts as "not a mobile site" and must not stop the log-on, which is asserted in
    // each case.
    const struct
    {
        const char* Name;
        std::function<bool()> Test;
        bool Shown;
    } cases[] = {{"no test registered", nullptr, false},
                 {"a mobile site", [] { return true; }, true},
                 {"not a mobile site", [] { return false; }, false},
                 {"the list cannot be read", []() -> bool { throw Exception(QStringLiteral("no session")); }, false}};
    // The function is shared by the whole process. The guard clears it even when an ASSERT returns
    // early, so later tests do not find a function from this one.
    const auto restore = qScopeGuard([] { TfrmFrontScreen::MobileSiteTest() = nullptr; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmFrontScreen::MobileSiteTest() = c.Test;
        m_attempts = {{{QStringLiteral("admin"), Password("admin"), QStringLiteral("HQ")}}};
        m_screen = std::make_unique<TfrmFrontScreen>();
        m_screen->FormShow();
        ASSERT_TRUE(m_screen->LoggedOn());
        EXPECT_EQ(m_screen->Action(QStringLiteral("acViewMobileDailyDiary"))->isVisible(), c.Shown);
        // The other mobile entries keep the menu there either way.
        EXPECT_TRUE(m_screen->Action(QStringLiteral("acWhereAreMyDrivers"))->isVisible());
        m_screen.reset();
    }
}

TEST_F(FrontScreenTest, TheThirdWrongPasswordCancelsTheLoginAndOnlyFileAndHelpStayUsable)
{
    // Both actions get an entry point, so after the failed login the difference between them comes
    // from being logged off and not from a missing screen.
    m_entries.Add(TEntryPointRegistry::Instance().Register(QStringLiteral("acHelp_About"), [](QWidget*) {}));
    m_entries.Add(TEntryPointRegistry::Instance().Register(QStringLiteral("acBooking"), [](QWidget*) {}));
    const TAttempt wrong{QStringLiteral("branch"), QStringLiteral("guess"), QStringLiteral("NTH")};
    // Four attempts are queued against a limit of three. That three status lines and three audit
    // rows follow shows that the form closed before the fourth.
    Show({{wrong, wrong, wrong, wrong}});

    EXPECT_EQ(m_loginResult, mrCancel);
    EXPECT_EQ(m_loginAttempts, 3);
    // The count goes to 2 and then to 1. The third failure cancels the form without writing a new
    // status line, so the text of the second is read again.
    EXPECT_EQ(m_statusTexts, (QStringList{QStringLiteral("2 attempts left"), QStringLiteral("1 attempts left"),
                                          QStringLiteral("1 attempts left")}));
    EXPECT_EQ(MessageTexts(), (QStringList{QStringLiteral("Username and Password not found."),
                                           QStringLiteral("Username and Password not found.")}))
        << "no message box for the third";
    // The third failure is audited like the others, although it brings up no message box.
    EXPECT_EQ(AuditRows(QStringLiteral("branch"), false), 3);
    EXPECT_FALSE(m_screen->LoggedOn());
    EXPECT_EQ(m_screen->SiteText(), QStringLiteral("Logged Off     "));
    EXPECT_TRUE(TSessionUser::UserName().isEmpty());
    EXPECT_FALSE(SessionServesData());
    EXPECT_TRUE(Enabled("acFile_Logon"));
    EXPECT_TRUE(Enabled("acFile_Exit"));
    EXPECT_TRUE(Enabled("acHelp_About"));
    EXPECT_FALSE(Enabled("acFile_LogOff"));
    EXPECT_FALSE(Enabled("acBooking"));
    EXPECT_TRUE(m_screen->Menu(QStringLiteral("File"))->isEnabled());
    EXPECT_TRUE(m_screen->Menu(QStringLiteral("Help"))->isEnabled());
    EXPECT_FALSE(m_screen->Menu(QStringLiteral("Tools"))->isEnabled());
    // The cancelled form still remembers the typed name and the site for the next start.
    TIniFile ini(m_dir.filePath(QStringLiteral("user/quorvel.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Logon"), QStringLiteral("Username"), QString()), QStringLiteral("branch"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Logon"), QStringLiteral("Site"), QString()), QStringLiteral("NTH"));
}

TEST_F(FrontScreenTest, ARightPasswordAfterAWrongOneLogsOnAndAMissingSiteIsNoAttempt)
{
    // The first attempt fails on the password and is counted. The second has the right password
    // but no site, which brings up a message and costs nothing. The third succeeds, so the count
    // stays at 1.
    Show({{{QStringLiteral("admin"), QStringLiteral("guess"), QStringLiteral("HQ")},
           {QStringLiteral("admin"), Password("admin"), QString()},
           {QStringLiteral("admin"), Password("admin"), QStringLiteral("HQ")}}});
    EXPECT_EQ(m_loginResult, mrOk);
    EXPECT_EQ(m_loginAttempts, 1);
    EXPECT_EQ(m_statusTexts.value(0), QStringLiteral("2 attempts left"));
    EXPECT_EQ(MessageTexts(), (QStringList{QStringLiteral("Username and Password not found."),
                                           QStringLiteral("Choose the site you are logging on at.")}));
    EXPECT_TRUE(m_screen->LoggedOn());
}

TEST_F(FrontScreenTest, APasswordEqualToTheUserNameMustBeChangedBeforeTheLogOn)
{
    {
        QSqlDatabase db = m_server->Database().Open(QStringLiteral("front-screen-reset"));
        // The password differs from the user name in its capital letter, so the rule is shown to
        // ignore case.
        TPortalUsers::SetPassword(m_server->Database(), db, QStringLiteral("branch"), QStringLiteral("Branch"), 1000);
        db = QSqlDatabase();
        TServerDatabase::Close(QStringLiteral("front-screen-reset"));
    }
    // Cancelling the change refuses the log-on.
    Show({{{QStringLiteral("branch"), QStringLiteral("Branch"), QStringLiteral("NTH")}}});
    // m_newPassword is still empty here, so the presenter cancels the change form.
    EXPECT_TRUE(m_presenter.Forms.contains(QStringLiteral("frmNewPassword")));
    EXPECT_TRUE(MessageTexts().contains(QStringLiteral("You must change your password before logging in!")));
    EXPECT_FALSE(m_screen->LoggedOn());
    m_screen.reset();

    // From now on the presenter fills in both fields of the change form. The user still logs on
    // with the old password, since the cancelled change above left it in force.
    m_newPassword = QStringLiteral("a new branch password");
    Show({{{QStringLiteral("branch"), QStringLiteral("Branch"), QStringLiteral("NTH")}}});
    EXPECT_TRUE(m_screen->LoggedOn());
    EXPECT_EQ(TSessionUser::UserName(), QStringLiteral("branch"));
    EXPECT_TRUE(SessionServesData()) << "the session took the new password";
}

TEST_F(FrontScreenTest, RivalScoringsAsksTheAccessCodeAndTheEDIEntryFollowsItsSetting)
{
    // Runs one statement on a connection of its own and closes it again, so the test keeps no
    // connection open on the server's database while the screen works.
    const auto run = [this](const QString& ASql, const QVariantList& AValues) {
        QSqlDatabase db = m_server->Database().Open(QStringLiteral("front-screen-rival"));
        m_server->Database().RunNative(db, ASql, AValues);
        db = QSqlDatabase();
        TServerDatabase::Close(QStringLiteral("front-screen-rival"));
    };
    run(QStringLiteral("INSERT INTO secret_setting (configuration_name, configuration_value) VALUES "
                       "('RIVAL_SCORING_ACCESS_CODE', 'YXV')"),
        {});
    int opened = 0;
    m_entries.Add(TEntryPointRegistry::Instance().Register(QStringLiteral("acSetup_RivalScorings"),
                                                           [&opened](QWidget*) { ++opened; }));
    Show({{{QStringLiteral("admin"), Password("admin"), QStringLiteral("HQ")}}});
    ASSERT_TRUE(m_screen->LoggedOn());
    EXPECT_FALSE(m_screen->Action(QStringLiteral("acFODEDISetup"))->isVisible()) << "FOD_EDI_ENABLED False";
    QString typed;
    QStringList prompts;
    // Stands in for the input box: it notes the prompt, returns the current value of typed and
    // reports the box as confirmed. Since typed is captured by reference, the test sets a new
    // answer before each trigger.
    m_presenter.OnInput = [&](const QString& APrompt, QString& AValue) {
        prompts << APrompt;
        AValue = typed;
        return true;
    };
    typed = QStringLiteral("abc");
    m_screen->Action(QStringLiteral("acSetup_RivalScorings"))->trigger();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(MessageTexts().contains(QStringLiteral("Incorrect password.")));
    // Differs from the stored code in case alone and is accepted, while the other word above was
    // refused.
    typed = QStringLiteral("yxv");
    m_screen->Action(QStringLiteral("acSetup_RivalScorings"))->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(prompts.value(0), QStringLiteral("Please enter the Rival Scoring password"));
    m_screen.reset();

    // Deleting before inserting leaves one row for the setting whatever was stored before. The new
    // value is then picked up by the show sequence of a new screen.
    run(QStringLiteral("DELETE FROM configuration WHERE configuration_name = 'FOD_EDI_ENABLED'"), {});
    run(QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) VALUES "
                       "('FOD_EDI_ENABLED', 'True')"),
        {});
    Show({{{QStringLiteral("admin"), Password("admin"), QStringLiteral("HQ")}}});
    ASSERT_TRUE(m_screen->LoggedOn());
    EXPECT_TRUE(m_screen->Action(QStringLiteral("acFODEDISetup"))->isVisible());
}

TEST_F(FrontScreenTest, ARefusedPasswordReentryRefusesThatActionOnlyAndTheNextOneWorks)
{
    int opened = 0;
    m_entries.Add(TEntryPointRegistry::Instance().Register(QStringLiteral("acSetup_Security"),
                                                           [&opened](QWidget*) { ++opened; }));
    Show({{{QStringLiteral("admin"), Password("admin"), QStringLiteral("HQ")}}});
    ASSERT_TRUE(m_screen->LoggedOn());
    ASSERT_TRUE(Enabled("acSetup_Security"));
    // Kept to show that a refused re-entry leaves the status bar as it was.
    const QString site = m_screen->SiteText();
    // An existing user with a wrong password: the name is found in the form's list, so the refusal
    // is due to the password.
    m_reentry = {QStringLiteral("admin"), QStringLiteral("not the password"), QString()};
    m_screen->Action(QStringLiteral("acSetup_Security"))->trigger();

    EXPECT_TRUE(m_presenter.Forms.contains(QStringLiteral("frmPassword")));
    EXPECT_TRUE(MessageTexts().contains(QStringLiteral("User not Authorised")));
    EXPECT_EQ(opened, 0) << "the refused action did not run";
    // A re-entry checks another log-on while someone is logged on, so these checks make sure that
    // its failure changes neither the session's user nor the security manager's.
    EXPECT_EQ(TSessionUser::UserName(), QStringLiteral("admin"));
    EXPECT_TRUE(SessionServesData()) << "the connection keeps its user";
    EXPECT_TRUE(m_screen->LoggedOn());
    EXPECT_EQ(m_screen->SiteText(), site);
    EXPECT_TRUE(Enabled("acFile_LogOff"));
    EXPECT_EQ(GetSecurity()->GetLoggedInUser()->GetUserName(), QStringLiteral("admin"));

    // The same action with the right password goes through on the same binding.
    m_reentry.Password = Password("admin");
    m_screen->Action(QStringLiteral("acSetup_Security"))->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(SessionServesData());
}

// After a lost connection the new session is bound to the logged-on user again; when the server
// refuses (here: the user was made inactive meanwhile), the screen logs off and shows the login
// form with the reason, and the next log-on works.
TEST_F(FrontScreenTest, ARefusedBindingOfTheNewSessionLogsOffAndShowsTheLoginFormWithTheReason)
{
    Show({{{QStringLiteral("branch"), Password("branch"), QStringLiteral("NTH")}}});
    ASSERT_TRUE(m_screen->LoggedOn());
    // The screen has set a handler for refused bindings. The test calls it by hand further down,
    // which would throw if it were empty.
    ASSERT_TRUE(static_cast<bool>(TSessionUser::BindingRefused()));
    // Drops the connection, opens a new one and binds it to the logged-on user. The result is
    // empty on success and otherwise the reason for the refusal.
    const auto reconnect = [this] {
        m_pool.Deactivate();
        m_pool.Activate(QStringLiteral("test"));
        return TSessionUser::Rebind(&m_client);
    };
    EXPECT_EQ(reconnect(), QString());
    EXPECT_TRUE(SessionServesData()) << "the new session took the user";

    const auto setActive = [this](int AValue) {
        QSqlDatabase db = m_server->Database().Open(QStringLiteral("front-screen-active"));
        m_server->Database().RunNative(
            db, QStringLiteral("UPDATE portal_users SET is_active = ? WHERE user_name = 'branch'"), {AValue});
        db = QSqlDatabase();
        TServerDatabase::Close(QStringLiteral("front-screen-active"));
    };
    // The user is inactive just while the binding is tried. The active state is stored as -1 here.
    setActive(0);
    const QString refusal = reconnect();
    setActive(-1);
    ASSERT_FALSE(refusal.isEmpty());
    EXPECT_FALSE(SessionServesData());
    // The log-on at the start has already listed frmLogin, so the list is emptied for the check
    // that the form comes up again.
    m_presenter.Forms.clear();
    // Queued before the handler is called, because the login form opens and is answered inside
    // that call.
    m_attempts = {{{QStringLiteral("admin"), Password("admin"), QStringLiteral("HQ")}}};
    // By the time the call returns, the old user is logged off, the reason has been shown and the
    // administrator is logged on, so the checks can follow directly.
    TSessionUser::BindingRefused()(refusal);

    EXPECT_TRUE(MessageTexts().contains(refusal));
    EXPECT_TRUE(m_presenter.Forms.contains(QStringLiteral("frmLogin")));
    EXPECT_TRUE(m_screen->LoggedOn());
    EXPECT_EQ(TSessionUser::UserName(), QStringLiteral("admin"));
    EXPECT_TRUE(SessionServesData());
}

// Logged off, Help › Website and Help › Updates stay usable, with their entries as the program
// registers them: the company's addresses are read before anyone logs on and go to the browser.
TEST_F(FrontScreenTest, LoggedOffTheWebsiteAndUpdatesOpenTheCompanysAddresses)
{
    QStringList opened;
    // The opener is shared by the whole process. It is replaced so that the addresses are
    // collected and no browser starts, and the guard puts the old one back however the test ends.
    const TWEXBrowser::TOpener savedOpener = TWEXBrowser::Opener();
    const auto restore = qScopeGuard([savedOpener] { TWEXBrowser::Opener() = savedOpener; });
    TWEXBrowser::Opener() = [&opened](const QUrl& AUrl) {
        opened.append(AUrl.toString());
        return true;
    };
    m_entries.Add(TEntryPointRegistry::Instance().Register(QStringLiteral("acHelp_QuorvelWebsite"),
                                                           [](QWidget*) { THelpSystem::OpenWebsite(); }));
    m_entries.Add(TEntryPointRegistry::Instance().Register(QStringLiteral("acHelp_QuorvelUpdates"),
                                                           [](QWidget*) { THelpSystem::OpenUpdates(); }));
    // With no round queued the login form is cancelled, so the screen is shown but nobody is
    // logged on.
    Show({});
    ASSERT_FALSE(m_screen->LoggedOn());
    ASSERT_EQ(m_screen->SiteText(), QStringLiteral("Logged Off     "));
    EXPECT_TRUE(Enabled("acHelp_QuorvelWebsite"));
    EXPECT_TRUE(Enabled("acHelp_QuorvelUpdates"));
    // Messages from the show are dropped, so the empty list expected below speaks for the two
    // actions alone.
    m_presenter.Messages.clear();
    m_screen->Action(QStringLiteral("acHelp_QuorvelWebsite"))->trigger();
    m_screen->Action(QStringLiteral("acHelp_QuorvelUpdates"))->trigger();
    EXPECT_EQ(MessageTexts(), QStringList());
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://www.quorvel.example/"),
                                   QStringLiteral("https://www.quorvel.example/updates/")}));
}

// The broker network's entries are refused unless their character of KTN_MANAGE is "1"; Apply and
// Company Details, once done, hide the broker network menu (the entries as the program registers
// them, the form each opens counted).
TEST_F(FrontScreenTest, BrokerNetworkEntriesFollowTheirCharacterOfKTNManageAndCompanyDetailsHidesTheMenu)
{
    // Collects the names of the actions whose handler ran to its end.
    QStringList opened;
    // Position counts from 1, as the call to RequireKTNManage expects it; the test subtracts 1
    // when it changes the character in the string.
    const struct
    {
        const char* Action;
        int Position; // 0: no character guards it
        bool HidesTheMenu;
    } entries[] = {{"acKTN_Apply", 0, true},
                   {"acKTN_CompanyDetails", 4, true},
                   {"acKTN_GroupDetails", 5, false},
                   {"acKTN_AcrissCodes", 10, false}};
    for (const auto& e : entries) {
        // Copied because the handler outlives this loop. It holds the position and the name by
        // value, and opened by reference.
        const int position = e.Position;
        const QString action = QString::fromLatin1(e.Action);
        m_entries.Add(TEntryPointRegistry::Instance().Register(action, [position, action, &opened](QWidget*) {
            // A refusal leaves the handler by an exception, so the name is not added and the
            // screen shows the reason as a message.
            if (position > 0)
                QuorvelConfigManager()->KTNSettingsConfigGroup()->RequireKTNManage(position);
            opened.append(action);
        }));
    }
    Show({{{QStringLiteral("admin"), Password("admin"), QStringLiteral("HQ")}}});
    ASSERT_TRUE(m_screen->LoggedOn());
    QAction* menu = m_screen->Menu(QStringLiteral("Broker Network"))->menuAction();
    const QString refusal = QStringLiteral(
        "This functionality should now be managed from KTNDesktop Application. "
        "Please contact Quorvel support for more information.");
    for (const auto& e : entries) {
        for (const QChar flag : {u'0', u'1'}) {
            SCOPED_TRACE(std::string(e.Action) + " with " + char(flag.unicode()));
            // Ten ones, with just the character of the tested entry set to the flag. For position
            // 4 and flag 0 this gives 1110111111, so a check that read a neighbouring character
            // would let the entry through and fail the test.
            QString manage(10, u'1');
            if (e.Position > 0)
                manage[e.Position - 1] = flag;
            {
                QSqlDatabase db = m_server->Database().Open(QStringLiteral("front-screen-ktn"));
                m_server->Database().RunNative(
                    db, QStringLiteral("DELETE FROM configuration WHERE configuration_name = 'KTN_MANAGE'"), {});
                m_server->Database().RunNative(
                    db,
                    QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) "
                                   "VALUES ('KTN_MANAGE', ?)"),
                    {manage});
                db = QSqlDatabase();
                TServerDatabase::Close(QStringLiteral("front-screen-ktn"));
            }
            // An earlier round may have hidden the menu, so it is shown again before the next one
            // is judged.
            menu->setVisible(true);
            opened.clear();
            m_presenter.Messages.clear();
            // The action is enabled whatever the setting holds. The character is looked at when
            // the action runs, which is why changing the row while the screen is open takes
            // effect.
            ASSERT_TRUE(Enabled(e.Action));
            m_screen->Action(QString::fromLatin1(e.Action))->trigger();
            // Apply has no character of its own, so it is allowed with both flags.
            const bool allowed = e.Position == 0 || flag == u'1';
            EXPECT_EQ(opened, allowed ? QStringList{QString::fromLatin1(e.Action)} : QStringList());
            EXPECT_EQ(MessageTexts(), allowed ? QStringList() : QStringList{refusal});
            // The menu is hidden after an entry that hides it has really run. Company Details with
            // flag 0 is refused, so the menu stays; with flag 1 it goes.
            EXPECT_EQ(menu->isVisible(), !(allowed && e.HidesTheMenu));
        }
    }
}

TEST_F(FrontScreenTest, CloseStoresTheWindowStateAndStopsTheTimers)
{
    Show({{{QStringLiteral("admin"), Password("admin"), QStringLiteral("HQ")}}});
    // The checks need the engine's timer, which belongs to the concrete class. The plain pointer
    // stays valid because the singleton is not freed before TearDown.
    auto* engine = dynamic_cast<TInternalEventEngine*>(TEventEngine::GetInstance().get());
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->GetNodeID().isEmpty()) << "the engine has a node id";
    // The engine starts on a thread of its own.
    QElapsedTimer clock;
    // Waits up to ten seconds for the timer and keeps handling events meanwhile, so work handed to
    // this thread can run. The loop ends on either condition, and the assertion after it tells
    // them apart.
    clock.start();
    while (!engine->Timer()->GetEnabled() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(engine->Timer()->GetEnabled());
    ASSERT_NE(m_screen->DisplayTimer(), nullptr);
    // 900000 milliseconds are 15 minutes.
    EXPECT_EQ(m_screen->DisplayTimer()->IntervalMs(), 900000);

    // The window is maximized so that the close has a state to store; the ini file is expected to
    // hold "2" for it.
    m_screen->showMaximized();
    // Escape leaves the program running; only the close runs the close sequence.
    QTest::keyClick(m_screen.get(), Qt::Key_Escape);
    EXPECT_TRUE(m_screen->isVisible());
    EXPECT_TRUE(engine->Timer()->GetEnabled());
    EXPECT_TRUE(m_screen->close());
    EXPECT_FALSE(engine->Timer()->GetEnabled());
    // The wait is ten seconds against an interval of 15 minutes, so a thread that slept through
    // its interval after the close would fail here.
    EXPECT_TRUE(m_screen->DisplayTimer()->wait(10000)) << "the display timer ends at once";
    TIniFile ini(m_dir.filePath(QStringLiteral("user/quorvel.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("CustomUI"), QStringLiteral("WindowState"), QString()),
              QStringLiteral("2"));
}

TEST_F(FrontScreenTest, TheWindowPaintsItsMenusToolBarAndStatusBar)
{
    Show({{{QStringLiteral("admin"), Password("admin"), QStringLiteral("HQ")}}});
    // A given size makes sure the window is wide and high enough for the points that are probed in
    // the picture.
    m_screen->resize(1100, 700);
    m_screen->show();
    // Lets the layout and painting requested by show take place before the positions are read.
    QCoreApplication::processEvents();
    const QImage shot = m_screen->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QStringList menus;
    // The captions carry accelerator marks, which are removed so that the list can be written as
    // the user reads it.
    for (QAction* a : m_screen->MainMenu()->actions())
        menus.append(StripAccelerators(a->text()));
    EXPECT_EQ(menus, (QStringList{QStringLiteral("File"), QStringLiteral("View"), QStringLiteral("Invoices"),
                                  QStringLiteral("Interim Billing"), QStringLiteral("Management"),
                                  QStringLiteral("Tools"), QStringLiteral("Tracker"), QStringLiteral("Help")}));
    EXPECT_TRUE(m_screen->MainMenu()->isVisible());
    EXPECT_GT(m_screen->MainMenu()->height(), 0);
    // The menu bar row is painted (not one flat colour) and the panel below is white.
    const int menuRow = m_screen->MainMenu()->geometry().center().y();
    // Looks at every second pixel along the middle of the menu bar. A bar without captions would
    // give a single colour, while text brings in further shades.
    QSet<QRgb> colours;
    for (int x = 0; x < shot.width(); x += 2)
        colours.insert(shot.pixel(x, menuRow));
    EXPECT_GT(colours.size(), 2);
    // A point just inside the panel's corner, converted to the window's coordinates because the
    // picture shows the whole window.
    const QPoint panel = m_screen->Panel1->mapTo(m_screen.get(), QPoint(4, 4));
    EXPECT_EQ(QColor(shot.pixel(panel)), QColor(Qt::white));
    // With the variable set to a path, the picture is also saved there for viewing; otherwise no
    // file is written.
    if (const QString path = qEnvironmentVariable("QUORVEL_SCREENSHOT"); !path.isEmpty())
        shot.save(path);
}

// Uses a registry of its own instead of the shared instance, so it neither sees nor disturbs
// entries registered elsewhere.
TEST(EntryPointRegistryTest, AnActionHasOneHandlerAndAnUnknownOneRunsNothing)
{
    TEntryPointRegistry registry;
    int runs = 0;
    // The returned object stands for the registration and has to be kept: resetting it further
    // down takes the handler out again.
    TRegistration tariffs = registry.Register(QStringLiteral("acTariffs"), [&runs](QWidget*) { ++runs; });
    // A second handler for the same action and an empty name are both refused with an exception.
    // The casts mark the returned registration as deliberately not kept.
    EXPECT_THROW(static_cast<void>(registry.Register(QStringLiteral("acTariffs"), [](QWidget*) {})), Exception);
    EXPECT_THROW(static_cast<void>(registry.Register(QString(), [](QWidget*) {})), Exception);
    // Run reports whether a handler was found, so an unknown name gives false and does not throw.
    EXPECT_TRUE(registry.Run(QStringLiteral("acTariffs"), nullptr));
    EXPECT_FALSE(registry.Run(QStringLiteral("acBooking"), nullptr));
    // One run in total: the refused second registration did not replace the first handler, and the
    // unknown action ran nothing.
    EXPECT_EQ(runs, 1);
    tariffs.Reset();
    EXPECT_FALSE(registry.IsRegistered(QStringLiteral("acTariffs")));
    EXPECT_FALSE(registry.Run(QStringLiteral("acTariffs"), nullptr));
}

} // namespace
