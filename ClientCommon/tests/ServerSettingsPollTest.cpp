/*
 * Checks when TdmServerSettings polls the discovery service and what its replies make it do. The
 * fixture serves the current value of reply over loopback HTTP, points the ini files of a
 * temporary folder at that server, and replaces the module's clock and restart hook. A test
 * therefore moves time by changing now and reads the outcome from the timer, the recorded
 * requests, the restart count and the scripted messages. The last test drives TdmDBFuncs through a
 * failing connect and counts the requests that causes.
 */
#include "LocalHttpServer.h"

#include "ClientCommon/UdmDBFuncs.h"
#include "ClientCommon/UdmServerSettings.h"
#include "ClientCommon/UfrmConnectingDialog.h"
#include "ui/Dialogs.h"
#include "vcl/IniFiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

namespace {

// TDateTime counts in days, so a minute is 1/1440 of one.
constexpr double Minute = 1.0 / (24 * 60);

// The poll against a discovery double, on a clock of the test's own.
class ServerSettingsPollTest : public ::testing::Test
{
protected:
    // The server must be up before its URL can be written, and the ini files must be complete
    // before the module is built from the folder.
    void SetUp() override
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("user"));
        m_farm.emplace([this](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(reply); });
        for (const char* ini : {"QuorvelClient.ini", "quorvel.ini"})
            TIniFile(m_dir.filePath(QLatin1String(ini)))
                .WriteString("General", "OverrideUserIniFilePath", m_dir.filePath(QStringLiteral("user")));
        TIniFile(m_dir.filePath(QStringLiteral("quorvel.ini")))
            .WriteString("General", "OverrideFarmURL", m_farm->Url());
        TIniFile(m_dir.filePath(QStringLiteral("user/quorvel.ini"))).WriteString("MAIN", "PIN_NO", "P1");
        QCoreApplication::setApplicationVersion(QStringLiteral("4.12.0.109"));
        m_module.emplace(nullptr, m_dir.path());
        // Starting the clock at the module's own first check time makes that check due at once,
        // which is why the first resume picks the 10 ms interval.
        now = double(m_module->NextCheck());
        m_module->Now = [this] { return TDateTime(now); };
        m_module->Restart = [this] { ++restarts; };
    }
    void TearDown() override
    {
        // Members declared later are destroyed first, so without this reset the module would
        // outlive the presenter and its scope.
        m_module.reset();
        QCoreApplication::setApplicationVersion(QString());
    }
    void RunEvents(int AMilliseconds) { QTest::qWait(AMilliseconds); }

    QTemporaryDir m_dir;
    QByteArray reply = R"({"externalIp": "127.0.0.1", "port": 1, "minClientVersion": "4.12.0.109"})";
    std::optional<TLocalHttpServer> m_farm;
    double now = 0;
    std::optional<TdmServerSettings> m_module;
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope{presenter};
    int restarts = 0;
};

TEST_F(ServerSettingsPollTest, FirstActivationChecksAfterTenMilliseconds)
{
    EXPECT_FALSE(m_module->timGetSettings->isActive()) << "dormant until a main window is active";
    m_module->ResumeSettingsPolling();
    EXPECT_EQ(m_module->timGetSettings->interval(), 10);
    // Waits at most 100 rounds of 5 ms, about half a second, and leaves as soon as a request is
    // recorded.
    for (int i = 0; i < 100 && m_farm->Requests().isEmpty(); ++i)
        RunEvents(5);
    ASSERT_EQ(m_farm->Requests().size(), 1);
    EXPECT_TRUE(m_farm->Requests().first().Target.endsWith("/getCompanyDetailsByPinNo/P1"));
    EXPECT_EQ(m_module->timGetSettings->interval(), TdmServerSettings::PollInterval);
    EXPECT_TRUE(m_module->timGetSettings->isActive());
    EXPECT_DOUBLE_EQ(double(m_module->NextCheck()), now + 5 * Minute);
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(presenter.Messages.isEmpty());
}

// The refresh at time t puts the next check at t + 5 min. Resuming at t + 4 min is early and keeps
// the normal interval; resuming at t + 6 min is overdue and gets the 10 ms one.
TEST_F(ServerSettingsPollTest, ActivationBeforeTheNextCheckWaitsForTheInterval)
{
    m_module->RefreshSettings();
    m_module->PauseSettingsPolling();
    EXPECT_FALSE(m_module->timGetSettings->isActive());
    now += 4 * Minute;
    m_module->ResumeSettingsPolling();
    EXPECT_EQ(m_module->timGetSettings->interval(), TdmServerSettings::PollInterval);
    m_module->PauseSettingsPolling();
    now += 2 * Minute;
    m_module->ResumeSettingsPolling();
    EXPECT_EQ(m_module->timGetSettings->interval(), 10);
}

TEST_F(ServerSettingsPollTest, OnlyANewerRequiredClientRestartsTheClient)
{
    struct Case
    {
        QByteArray Reply;
        int Restarts;
    };
    const Case cases[] = {
        {R"({"minClientVersion": "4.12.0.110"})", 1},
        {R"({"minClientVersion": "4.12.0.108"})", 0}, // an older minimum is met already
        {R"({"minClientVersion": "4.12"})", 0},       // no version
        {"", 0},                                      // an empty reply says nothing of versions
        {"<html>gateway</html>", 0},
    };
    for (const Case& c : cases) {
        // The server reads this member at each request, so the new text is what the next
        // CheckSettings receives.
        reply = c.Reply;
        restarts = 0;
        presenter.Messages.clear();
        m_module->CheckSettings();
        EXPECT_EQ(restarts, c.Restarts) << c.Reply.constData();
        EXPECT_EQ(presenter.Messages.size(), c.Restarts) << c.Reply.constData();
        if (c.Restarts) {
            // value(0) gives a default message when none was shown, so a missing message fails the
            // comparison instead of indexing past the end.
            EXPECT_EQ(presenter.Messages.value(0).Text,
                      QStringLiteral("Quorvel needs to update, it will now be restarted"));
        }
    }
}

TEST_F(ServerSettingsPollTest, TheConnectThreadRefreshesBeforeEveryAttempt)
{
    TIniFile userIni(m_dir.filePath(QStringLiteral("user/quorvel.ini")));
    userIni.WriteString("OVERRIDE", "OVERRIDE_FARM", "1");
    userIni.WriteInteger("OVERRIDE", "OVERRIDE_SERVER_PORT", 1);
    userIni.WriteString("OVERRIDE", "OVERRIDE_SERVER_IP", "127.0.0.1");
    TdmDBFuncs db(nullptr, m_dir.path());
    db.ConnectSleep = [](int) {};
    // The countdown after the fifth attempt is cut short by the dialog's button.
    QTimer tick;
    // Connect() does not return to the test until it has given up, so the button can be pressed
    // only from a timer that fires in the event loop running inside it.
    QObject::connect(&tick, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TfrmConnectingDialog*>(w))
                if (dialog->Status().endsWith(QLatin1String("attempt 5 of 5")))
                    if (auto* box = w->findChild<QAbstractButton*>(QStringLiteral("btnCancelConnect")))
                        box->click();
    });
    tick.start(1);
    EXPECT_FALSE(db.Connect());
    EXPECT_EQ(m_farm->Requests().size(), 5);
}

} // namespace
