/*
 * Checks how the client starts, fails to connect and shuts down, by running its registration
 * functions against a fake connection and a counting configuration manager. Those functions leave
 * process-wide state behind (the application object, registered classes, singletons, crash
 * reporter settings), and the two fixtures undo it after a test. The other tests drive the
 * connecting dialog, the delayed flag reset, the unavailable connection and the error controller
 * directly.
 */
#include "ClientCommon/UfrmConnectingDialog.h"
#include "ClientCommon/uGlobalExceptionHandler.h"
#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "ClientCommon/uQuorvelServerConnection.h"
#include "Common/qmClasses.h"
#include "Common/uQVExceptions.h"
#include "Common/uVCLApplication.h"

#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

class GlobalExceptionHandlerTest : public ::testing::Test
{
protected:
    // The log folder and the dialog are replaced before the handler is installed, so an exception
    // reported from then on writes into the temporary folder and raises a count instead of opening
    // a window.
    void SetUp() override
    {
        TCrashReporter::SetLogFolder(dir.path());
        TCrashReporter::SetExceptionDialog([this](const TCrashExceptionRecord&) { ++dialogs; });
        RegisterGlobalExceptionHandlerUnit();
        InstallGlobalExceptionHandler();
    }
    void TearDown() override
    {
        TCrashReporter::Uninstall();
        // The callback captures the fixture, so it has to be gone before the fixture is destroyed.
        TCrashReporter::SetExceptionDialog(nullptr);
        TCrashReporter::SetTerminationMode(tmContinue);
        Application().Reset();
    }

    QTemporaryDir dir;
    int dialogs = 0;
};

TEST_F(GlobalExceptionHandlerTest, DialogOnlyWithoutEitherFlagAndTheLogAlways)
{
    struct Case
    {
        bool permanent;
        bool temporary;
        int dialogs;
    };
    const Case cases[] = {{true, false, 0}, {true, true, 0}, {false, true, 0}, {false, false, 1}};
    for (const Case& c : cases) {
        TGlobalExceptionHandler::PermanentSuppression = c.permanent;
        TGlobalExceptionHandler::TemporarySuppression = c.temporary;
        dialogs = 0;
        // Deleted so that the log found below was written by this case and not by the one before.
        QFile::remove(TCrashReporter::LogFileName());
        Application().HandleException(std::make_exception_ptr(EQVGroupException(QStringLiteral("group"))));
        EXPECT_EQ(dialogs, c.dialogs) << c.permanent << c.temporary;
        EXPECT_TRUE(QFileInfo::exists(TCrashReporter::LogFileName())) << c.permanent << c.temporary;
        EXPECT_TRUE(QFileInfo::exists(TCrashReporter::ZipFileName())) << c.permanent << c.temporary;
    }
}

TEST_F(GlobalExceptionHandlerTest, StartUpSetsThePermanentFlag)
{
    // SetUp has already registered and installed the handler, so the flag is expected without a
    // call in the test.
    EXPECT_TRUE(TGlobalExceptionHandler::PermanentSuppression);
    EXPECT_FALSE(TGlobalExceptionHandler::TemporarySuppression);
    SuppressExceptionDialogs();
    EXPECT_TRUE(TGlobalExceptionHandler::TemporarySuppression);
    ForceCrashReporterTermination();
    EXPECT_EQ(TCrashReporter::TerminationMode(), tmTerminate);
}

TEST(DelayedUninstallTest, ClearsTheTemporaryFlagAfterItsDelay)
{
    TGlobalExceptionHandler::TemporarySuppression = true;
    // A QPointer turns null when its object is deleted, which is how the test sees the thread free
    // itself; a plain pointer would dangle.
    QPointer<TDelayedUninstall> thread(new TDelayedUninstall(0));
    thread->start();
    QTRY_VERIFY_WITH_TIMEOUT(!TGlobalExceptionHandler::TemporarySuppression, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 5000); // it frees itself
}

TEST(ShutdownCountdownTest, CancelConnectEndsTheCountdown)
{
    TfrmConnectingDialog dialog;
    QStringList shown;
    // A zero timer fires once the event loop runs, which happens inside ShowShutdownCountdown, so
    // the status is read and the button clicked while the countdown is on show.
    QTimer::singleShot(0, &dialog, [&] {
        shown << dialog.Status();
        dialog.findChild<QPushButton*>(QStringLiteral("btnCancelConnect"))->click();
    });
    QElapsedTimer clock;
    clock.start();
    ShowShutdownCountdown(dialog);
    // Well below the three seconds announced, so it was the click and not the end of the countdown
    // that returned control.
    EXPECT_LT(clock.elapsed(), 900);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Unable to find Server, shutting down in 3 seconds")});
}

// Every status the dialog shows fits inside it: no line is cut at the top or the bottom.
TEST(ConnectingDialogTest, ShowsTheWholeTextAndARealCancelButton)
{
    TfrmConnectingDialog dialog;
    const QStringList texts{
        QStringLiteral("Connecting to Quorvel Server,\r\n attempt 1 of 5"),
        QStringLiteral("Unable to find Server, shutting down in 1 second"),
        QStringLiteral("A much longer status text that a load balancer might send back, which wraps onto "
                       "several lines in a dialog only 360 pixels wide"),
    };
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("lblStatus"));
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("btnCancelConnect"));
    ASSERT_TRUE(label && button);
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        dialog.SetStatus(text);
        EXPECT_EQ(dialog.Status(), text);
        // The first text holds a carriage return: Status() must give it back unchanged while the
        // label shows the text without it.
        EXPECT_FALSE(label->text().contains(u'\r'));
        // heightForWidth is the height the wrapped text needs at the label's present width; a
        // lower label would cut off lines.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_TRUE(dialog.rect().contains(label->geometry()));
        EXPECT_TRUE(dialog.rect().contains(button->geometry()));
    }
    EXPECT_EQ(button->text(), QStringLiteral("Cancel connect"));
    int requests = 0;
    QObject::connect(&dialog, &TfrmConnectingDialog::CancelRequested, [&] { ++requests; });
    EXPECT_FALSE(dialog.CancelConnect());
    // Sends a mouse press and release to the widget, where the countdown test calls click() on the
    // button.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(dialog.CancelConnect());
    EXPECT_EQ(requests, 1);
}

// A connection whose answer is fixed when it is made. With true it connects and numbers its keys,
// AB1 then AB2; with false Connect returns false and GetNextID throws before it touches the id. It
// is a component so that its owner frees it.
class TFakeConnection : public TComponent, public IQuorvelServerConnection
{
public:
    TFakeConnection(TComponent* owner, bool answer) : TComponent(owner), m_answer(answer) {}
    bool Connect() override
    {
        ++Calls();
        return m_answer;
    }
    void GetNextID(const QString& prefix, QString& id) override
    {
        if (!m_answer)
            throw Exception(QStringLiteral("no batch"));
        id = prefix + QString::number(++m_keys);
    }
    void GetThisSiteID(QString& id) override { id = QStringLiteral("HQ"); }
    // Static because the connection is made inside the registration, where the test holds no
    // object to ask. The count is not reset, so a test compares it with a value taken beforehand.
    static int& Calls()
    {
        static int n = 0;
        return n;
    }

private:
    bool m_answer;
    int m_keys = 0;
};

// Stands in for the configuration manager (which needs a server) and counts the passes.
class TCountingConfigManager : public TQuorvelAppClientConfigManager
{
public:
    void WriteDefaultSettings() override { ++Passes; }
    int Passes = 0;
};

class ClientApplicationTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        UnregisterQuorvelAppClientApplicationUnit();
        RegisterServerConnectionClass(nullptr);
        RegisterQuorvelApplicationClass(nullptr);
        Application().Reset();
        FreeSingletonManager();
    }
    static void UseConnection(bool answer)
    {
        // The answer is captured by value, since the factory is called after this function has
        // returned.
        RegisterServerConnectionClass([answer](TComponent* owner) { return new TFakeConnection(owner, answer); });
    }
};

TEST_F(ClientApplicationTest, ConnectedStartUpKeepsTheApplicationRunning)
{
    UseConnection(true);
    const int calls = TFakeConnection::Calls();
    // The test hands this object to nobody, yet the application returns it below: constructing a
    // manager is enough to make it the current one.
    auto* manager = new TCountingConfigManager();
    EXPECT_TRUE(RegisterQuorvelAppClientApplicationUnit());
    EXPECT_EQ(TFakeConnection::Calls(), calls + 1);
    EXPECT_EQ(manager->Passes, 1); // the default-settings pass after connecting
    EXPECT_EQ(QuorvelAppClientApplication()->GetConfigManager(), manager);
    EXPECT_FALSE(Application().Terminated());
    TQuorvelAppClientApplication* application = QuorvelAppClientApplication();
    EXPECT_EQ(application->GetTitle(), QStringLiteral("QuorVel V4"));
    EXPECT_EQ(application->GetDBFuncs(), application->GetDBFuncs());

    SetCurrentSiteID(QStringLiteral("site-1"));
    EXPECT_EQ(application->GetCurrentSiteID(), QStringLiteral("site-1"));
    EXPECT_EQ(application->GetClientCurrentSiteID(), QStringLiteral("site-1"));
    SetCurrentSiteID(QString());

    // Keys come from the connection module, through the framework's own accessor too.
    EXPECT_EQ(application->GetNextID(QStringLiteral("AB")), QStringLiteral("AB1"));
    // AB2 after AB1 shows that both accessors reach the same connection and its one counter.
    EXPECT_EQ(QuorvelApplication()->GetNextID(QStringLiteral("AB")), QStringLiteral("AB2"));

    // The cast crosses from the interface to the component side of the object, because a QPointer
    // can watch only a QObject.
    QPointer<TComponent> connection(dynamic_cast<TFakeConnection*>(application->GetDBFuncs()));
    UnregisterQuorvelAppClientApplicationUnit();
    EXPECT_TRUE(connection.isNull()); // freed with the application object
}

TEST_F(ClientApplicationTest, FailedConnectTerminatesTheApplication)
{
    UseConnection(false);
    EXPECT_FALSE(RegisterQuorvelAppClientApplicationUnit());
    EXPECT_TRUE(Application().Terminated());
    EXPECT_THROW(QuorvelAppClientApplication()->GetNextID(QStringLiteral("AB")), Exception) << "no key without a batch";
    EXPECT_EQ(TQuorvelConfigManager::Instance(), nullptr); // no manager without a server
}

TEST(UnavailableServerConnectionTest, HandsOutNoKeys)
{
    TUnavailableServerConnection connection;
    QString id = QStringLiteral("unset");
    EXPECT_THROW(connection.GetNextID(QStringLiteral("AB"), id), Exception);
    // The caller's id must stay as it was, so that a caught exception leaves no half-made key
    // behind.
    EXPECT_EQ(id, QStringLiteral("unset"));
}

TEST(ClientErrorControllerTest, StartUpRegistersTheClientControllerOnce)
{
    // Clears the singletons first, so that the first registration succeeds whatever ran before and
    // the second one is the duplicate.
    FreeSingletonManager();
    RegisterQuorvelClientErrorControllerUnit();
    TQmComponent component;
    EXPECT_NE(dynamic_cast<TQuorvelClientErrorController*>(component.ErrorController()), nullptr);
    EXPECT_THROW(RegisterQuorvelClientErrorControllerUnit(), EErrorControllerManager);
    FreeSingletonManager();
}
