/*
 * Runs the client's main routine in-process against a temporary program folder and a local HTTP
 * server, then checks what it did and what it left behind. The call does not return until the
 * message loop ends, so the ini files and the stored PIN are written beforehand. Two timers set up
 * earlier do the test's work inside the loop: one looks up the modules and resumes the polling,
 * the other closes the window once a request has arrived. The expectations at the end compare what
 * was seen during the loop with what still exists after it.
 */
#include "LocalHttpServer.h"

#include "ClientCommon/UdmFastReportExports.h"
#include "ClientCommon/UdmServerSettings.h"
#include "Common/uCrashReporter.h"
#include "Common/uVCLApplication.h"
#include "Source/shell/uQuorvelClientMain.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "vcl/IniFiles.h"

#include <QScopeGuard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

// The main routine makes the server-settings module for the run: the first activation of
// the main window (the front screen's part, played here by the test) starts the poll, whose
// first check asks the discovery service for the stored PIN while the loop runs.
namespace {

// Stands in for the configuration manager (which needs a server) and counts the passes.
class TCountingConfigManager : public TQuorvelAppClientConfigManager
{
public:
    void WriteDefaultSettings() override { ++Passes; }
    int Passes = 0;
};

} // namespace

TEST(QuorvelClientMainTest, TheServerSettingsPollRunsWhileTheLoopRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TCrashReporter::SetLogFolder(dir.path());
    TLocalHttpServer farm([](const TLocalHttpServer::Request&) {
        return TLocalHttpServer::Text(R"({"externalIp": "127.0.0.1", "port": 1, "minClientVersion": "null"})");
    });
    QDir(dir.path()).mkdir(QStringLiteral("user"));
    TIniFile programIni(dir.filePath(QStringLiteral("quorvel.ini")));
    programIni.WriteString("General", "OverrideUserIniFilePath", dir.filePath(QStringLiteral("user")));
    programIni.WriteString("General", "OverrideFarmURL", farm.Url());
    TIniFile(dir.filePath(QStringLiteral("user/quorvel.ini"))).WriteString("MAIN", "PIN_NO", "P1");

    Application().Reset();
    // The main routine deletes the window itself; QPointer then turns null, so the watch timer
    // cannot close a freed widget.
    QPointer<QWidget> window;
    auto mainWindow = [&window] {
        window = new QWidget();
        return window.data();
    };
    QPointer<TdmServerSettings> module;
    bool activated = false;
    bool exportsMade = false;
    // A zero-delay shot still needs a running event loop, so it fires after the main routine has
    // made its modules.
    QTimer::singleShot(0, [&] {
        activated = true;
        exportsMade = TdmFastReportExports::Instance() != nullptr;
        module = TdmServerSettings::Instance();
        if (module)
            module->ResumeSettingsPolling();
    });
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Ends the loop when a request has arrived, when the module is missing after the lookup,
        // or after 20 seconds, so that a poll that never asks fails the test instead of hanging
        // it.
        if (!farm.Requests().isEmpty() || (activated && !module) || clock.elapsed() > 20000)
            if (window)
                window->close();
    });
    watch.start(5);

    auto* manager = new TCountingConfigManager();
    // The guard also runs when a fatal assertion below returns early.
    const auto freeManager = qScopeGuard([] { FreeQuorvelConfigManager(); });
    QuorvelClientMain(dir.path(), mainWindow);
    EXPECT_EQ(manager->Passes, 1) << "the default-settings pass of the main routine";

    EXPECT_TRUE(activated);
    // Fatal, because the next line takes the first element and the list must not be empty there.
    ASSERT_EQ(farm.Requests().size(), 1) << "no check while the loop ran";
    EXPECT_TRUE(farm.Requests().first().Target.endsWith("/getCompanyDetailsByPinNo/P1"));
    EXPECT_TRUE(module.isNull()) << "the module lives as long as the loop";
    EXPECT_EQ(TdmServerSettings::Instance(), nullptr);
    EXPECT_TRUE(exportsMade) << "the report exports are made at start-up";
    EXPECT_EQ(TdmFastReportExports::Instance(), nullptr) << "and freed with the loop";
    TCrashReporter::Uninstall();
    Application().Reset();
}
