/*
 * Tests the client's connection module against a real server on loopback, with a fresh database,
 * key and ini files for each test. The ini is written first, since TdmDBFuncs takes its server
 * address from it when constructed; Connect() then runs the attempts while the main thread serves
 * the connecting dialog. The sleep hooks count virtual milliseconds, so long waits finish at once
 * and can be checked exactly. Other tests stop or replace the server to cover reconnecting, log-on
 * binding, key batches, load balancer replies, upgrade rollback and the handling of unhandled
 * errors.
 */
#include "ClientLogCapture.h"
#include "LocalHttpServer.h"
#include "TestDatabases.h"
#include "TestSqliteFile.h"

#include "AppServer/AppServer.h"
#include "ClientCommon/UdmDBFuncs.h"
#include "Common/uVCLApplication.h"
#include "ClientCommon/UfrmConnectingDialog.h"
#include "ClientCommon/UfrmPinNo.h"
#include "ClientCommon/uSessionUser.h"
#include "AppServer/PortalUsers.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwConnectionPool.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwKey.h"
#include "middleware/mwPooledSimpleClient.h"
#include "ui/Dialogs.h"
#include "vcl/FormatSettings.h"
#include "vcl/IniFiles.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>

namespace {

// A program folder whose user ini points the client at a server of its own on loopback,
// over a fresh SQLite file, sharing a generated installation key.
class DBFuncsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("user"));
        const QString keyFile = m_dir.filePath(QStringLiteral("keys/quorvel.key"));
        // The key is generated into the file the program ini names below, so the client reads the
        // same key the server is started with.
        m_key = TMWKey::GenerateFile(keyFile);
        TIniFile programIni(m_dir.filePath(QStringLiteral("QuorvelClient.ini")));
        programIni.WriteString("General", "OverrideUserIniFilePath", m_dir.filePath(QStringLiteral("user")));
        programIni.WriteString("AppSvr", "KeyFile", keyFile);
        StartServer(0);
        // Port 0 lets the system choose a free port. The real number is known only after the
        // start, so the override is written last.
        Override(QStringLiteral("127.0.0.1"), m_server->ListenPort());
    }
    void TearDown() override
    {
        // Tests may have reset the server already, hence the null check.
        if (m_server)
            m_server->Stop();
    }
    void StartServer(quint16 APort, bool AHttp = false)
    {
        TAppServerOptions o;
        o.Port = APort;
        // The database file is the same on each call, so a server started later in a test finds
        // the users and rows of the one before it.
        o.DatabaseUrl = TestSqliteUrl(m_dir.filePath(QStringLiteral("server.db")));
        o.PasswordIterations = TestPasswordIterations;
        o.SyncCommits = TestSyncCommits;
        o.HttpListen = AHttp;
        m_server = std::make_unique<TAppServer>(o, m_key);
        m_server->Init();
        m_server->Start();
    }
    // Call this before NewDBFuncs(): the module has its address as soon as it is constructed and
    // would not notice a later change.
    void Override(const QString& AHost, int APort)
    {
        TIniFile userIni(m_dir.filePath(QStringLiteral("user/quorvel.ini")));
        userIni.WriteString("OVERRIDE", "OVERRIDE_FARM", "1");
        userIni.WriteString("OVERRIDE", "OVERRIDE_SERVER_IP", AHost);
        userIni.WriteInteger("OVERRIDE", "OVERRIDE_SERVER_PORT", APort);
    }
    std::unique_ptr<TdmDBFuncs> NewDBFuncs()
    {
        auto db = std::make_unique<TdmDBFuncs>(nullptr, m_dir.path());
        // ConnectSleep covers the pauses between connect attempts and WaitSleep those a load
        // balancer asks for. They are counted apart so that a test can tell which kind of waiting
        // took place. Both capture the fixture.
        db->ConnectSleep = [this](int ms) { m_virtualMs += ms; };
        db->WaitSleep = [this](int ms) { m_waitedMs += ms; };
        return db;
    }

    QTemporaryDir m_dir;
    TMWKey m_key;
    std::unique_ptr<TAppServer> m_server;
    // Atomic because the connect thread adds to it while the dialog's timer callbacks and the test
    // read it.
    std::atomic<int> m_virtualMs{0};
    std::atomic<int> m_waitedMs{0};
};

QString Status(int n)
{
    // This is the status as it is logged, on a single line: two spaces stand where the
    // controller's own text has a line break and a space.
    return QStringLiteral("Connecting to Quorvel Server,  attempt %1 of 5").arg(n);
}

// Presses "Cancel connect" when the connecting dialog shows a status ending in the text.
bool TickCancelWhenShowing(const QString& AText)
{
    // Returns false while no dialog shows the text, so a timer can call this again and again until
    // the right attempt is on screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<TfrmConnectingDialog*>(w))
            if (dialog->Status().endsWith(AText)) {
                // The button is found by its object name. If it is renamed, findChild returns null
                // and the click crashes.
                dialog->findChild<QPushButton*>(QStringLiteral("btnCancelConnect"))->click();
                return true;
            }
    return false;
}

TEST_F(DBFuncsTest, ConnectsToTheOverrideServer)
{
    TClientLogCapture capture;
    // Deliberately different formats, set before the module is made, so that the checks below see
    // its construction replace them.
    FormatSettings().ShortTimeFormat = QStringLiteral("h:nn AM/PM");
    FormatSettings().ShortDateFormat = QStringLiteral("m/d/yyyy");
    auto db = NewDBFuncs();
    EXPECT_EQ(FormatSettings().ShortTimeFormat, QStringLiteral("hh:nn")) << "fixed by the module";
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(db->ServerAddress(), QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(db->Connect());
    EXPECT_TRUE(db->ConnectionPool()->Active());
    const QString server = QStringLiteral("127.0.0.1:%1").arg(db->ServerPort());
    const QStringList info = capture.Messages("INFO");
    // An assertion rather than an expectation, because the lines below index into the list and
    // would run past its end.
    ASSERT_EQ(info.size(), 3) << info.join(u'\n').toStdString();
    EXPECT_TRUE(info[0].startsWith(QLatin1String("The server is set in "))
                && info[0].endsWith(QStringLiteral(": ") + server))
        << info[0].toStdString();
    EXPECT_EQ(info[1], Status(1));
    EXPECT_EQ(info[2], QStringLiteral("Connected to the application server at ") + server);
    EXPECT_EQ(TQuorvelServerData::Instance().Kind, QChar(u'Q'));
    EXPECT_TRUE(TQuorvelServerData::Instance().Accepting);
    EXPECT_GT(double(db->LastConnected()), 0.0);
}

TEST_F(DBFuncsTest, KeysComeInBatchesOfAHundred)
{
    auto db = NewDBFuncs();
    ASSERT_TRUE(db->Connect());
    // Logged on: before log-on a session draws only a few batches.
    LogOnTestUser(*m_server, *db->ConnectionPool());
    // The prefix read here takes the place of the "ZZ" passed to GetNextID; without this hook the
    // passed text itself becomes the prefix.
    db->ReadIdPrefix = [] { return QStringLiteral("AB"); };
    // The server's key counter: every batch moves it on by the batch's size.
    auto drawOne = [&] {
        // Draws a batch of one, which reveals the counter but also uses up a number. The
        // calculation below allows for that.
        return db->PooledClient()
            ->Request(QStringLiteral("GlobalFuncsService"), QString(), QStringLiteral("getNextPkBatch"), {1})
            .toInt();
    };
    const int before = drawOne();
    QStringList keys;
    for (int i = 0; i < 250; ++i) {
        QString id;
        db->GetNextID(QStringLiteral("ZZ"), id);
        keys.append(id);
    }
    const int after = drawOne();
    // If the first draw returned 1000, the three batches are 1001 to 1100, 1101 to 1200 and 1201
    // to 1300, and the last draw gives 1301: 1301 - 1001 = 300. The 250th key is 1250; the
    // remaining fifty numbers stay with the client.
    EXPECT_EQ(after - (before + 1), 3 * 100) << "three batch calls for 250 keys";
    const int first = before + 1;
    EXPECT_EQ(keys[0], QStringLiteral("AB%1").arg(first));
    EXPECT_EQ(keys[99], QStringLiteral("AB%1").arg(first + 99));
    EXPECT_EQ(keys[100], QStringLiteral("AB%1").arg(first + 100)) << "the next batch follows on the server";
    EXPECT_EQ(keys[249], QStringLiteral("AB%1").arg(first + 249));
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 250);
}

TEST_F(DBFuncsTest, AFailedBatchDrawHandsOutNoKey)
{
    m_server->Stop();
    auto db = NewDBFuncs();
    db->ReadIdPrefix = [] { return QStringLiteral("AB"); };
    // Repeated because a failed draw must not leave a half-prepared batch behind from which the
    // second or third call would hand out a number. The caller's variable also has to stay
    // untouched.
    for (int i = 0; i < 3; ++i) {
        QString id = QStringLiteral("unset");
        EXPECT_THROW(db->GetNextID(QStringLiteral("ZZ"), id), EdmDBFuncs) << "draw " << i;
        EXPECT_EQ(id, QStringLiteral("unset")) << "draw " << i;
    }
}

TEST_F(DBFuncsTest, ConnectOffTheMainThreadReportsOnlyAStandingConnection)
{
    auto db = NewDBFuncs();
    auto fromAnotherThread = [&] {
        // Starts as true so that the false expected first must come from Connect() itself.
        bool result = true;
        std::thread t([&] { result = db->Connect(); });
        t.join();
        return result;
    };
    EXPECT_FALSE(fromAnotherThread()) << "not connected yet";
    // A real attempt series would have added its waits here; zero shows that the call returned at
    // once.
    EXPECT_EQ(m_virtualMs, 0) << "no connect ran there";
    ASSERT_TRUE(db->Connect());
    EXPECT_TRUE(fromAnotherThread());
}

TEST_F(DBFuncsTest, ThisSiteComesFromTheLookupCache)
{
    auto db = NewDBFuncs();
    QString site = QStringLiteral("unset");
    // Without a hook the site becomes an empty text. It is overwritten and not left at "unset", so
    // callers do not keep an old value.
    db->GetThisSiteID(site);
    EXPECT_EQ(site, QString()) << "no cache yet";
    db->ReadThisSiteID = [] { return QStringLiteral("HQ"); };
    db->GetThisSiteID(site);
    EXPECT_EQ(site, QStringLiteral("HQ"));
}

TEST_F(DBFuncsTest, DefaultPrefixWithoutTheSetting)
{
    auto db = NewDBFuncs();
    ASSERT_TRUE(db->Connect());
    QString id;
    db->GetNextID(QStringLiteral("ZZ"), id);
    EXPECT_TRUE(id.startsWith(QLatin1String("ZZ")));
    // toInt() gives 0 for text that is not a number, so this also proves that everything after the
    // two prefix letters is a number.
    EXPECT_GT(id.mid(2).toInt(), 0);
}

TEST_F(DBFuncsTest, RefusedConnectMakesFiveAttemptsFiveSecondsApartThenCountsDown)
{
    // The port is noted while the server still exists. Nobody listens on it afterwards, so each
    // connect is refused quickly instead of timing out.
    const quint16 port = m_server->ListenPort();
    m_server->Stop();
    m_server.reset();
    Override(QStringLiteral("127.0.0.1"), port);
    TClientLogCapture capture;
    auto db = NewDBFuncs();
    // Tick "Cancel connect" once the fifth attempt shows, so the countdown ends at once.
    QTimer tick;
    // Connect() keeps the main thread busy but processes its events, so this timer still fires
    // inside the call and can press the button in the dialog.
    QObject::connect(&tick, &QTimer::timeout, [] { TickCancelWhenShowing(QStringLiteral("attempt 5 of 5")); });
    tick.start(1);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(db->Connect());
    // Measured in real time: the 20 seconds between attempts are virtual, and the countdown is cut
    // short by the cancel.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(m_virtualMs, 4 * 5000);
    EXPECT_EQ(capture.Messages("INFO").filter(QStringLiteral("Connecting to")),
              (QStringList{Status(1), Status(2), Status(3), Status(4), Status(5)}));
    EXPECT_FALSE(db->ConnectionPool()->Active());
    EXPECT_EQ(db->ServerAddress(), QStringLiteral("127.0.0.1")) << "without a load balancer the address stays";
}

TEST_F(DBFuncsTest, CancelConnectStopsFurtherAttemptsAtOnce)
{
    const quint16 port = m_server->ListenPort();
    m_server->Stop();
    m_server.reset();
    Override(QStringLiteral("127.0.0.1"), port);
    TClientLogCapture capture;
    auto db = NewDBFuncs();
    // The second wait holds at its first step until the box is ticked on the dialog.
    std::mutex lock;
    std::condition_variable ticked;
    bool cancelled = false;
    db->ConnectSleep = [&](int ms) {
        m_virtualMs += ms;
        // The first wait ends at 5000, and one step of 250 brings the clock to 5250. The connect
        // thread is held there, so the clock cannot run on while the main thread looks for the
        // dialog.
        if (m_virtualMs == 5250) {
            std::unique_lock l(lock);
            // The predicate covers a notification that came before the wait began. The 30 second
            // limit turns a button that is never found into a failed check instead of a hanging
            // test.
            ticked.wait_for(l, std::chrono::seconds(30), [&] { return cancelled; });
        }
    };
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Both conditions are needed: the wait must be held at its first step and the dialog must
        // already show the second attempt. The click comes before the release, so the cancel is in
        // place when the sleep returns.
        if (m_virtualMs == 5250 && TickCancelWhenShowing(QStringLiteral("attempt 2 of 5"))) {
            std::lock_guard l(lock);
            cancelled = true;
            ticked.notify_all();
        }
    });
    tick.start(1);
    EXPECT_FALSE(db->Connect());
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(m_virtualMs, 5250) << "the wait ended at the step of the cancel";
    EXPECT_EQ(capture.Messages("INFO").filter(QStringLiteral("Connecting to")), (QStringList{Status(1), Status(2)}));
    EXPECT_TRUE(capture.Messages("INFO").filter(QStringLiteral("shutting down")).isEmpty())
        << "a cancelled connect has no countdown";
}

TEST_F(DBFuncsTest, ReconnectsAfterTheServerDropsTheConnection)
{
    auto db = NewDBFuncs();
    ASSERT_TRUE(db->Connect());
    // The new server has to use the old port, because the client goes back to the address it
    // already has.
    const quint16 port = m_server->ListenPort();
    m_server->Stop();
    m_server.reset();
    StartServer(port);

    QElapsedTimer clock;
    clock.start();
    QVariant reply;
    while (clock.elapsed() < 10000) {
        // The reconnect is answered on the main thread, so events must be processed between the
        // tries; a loop that merely slept would never see the connection return.
        QCoreApplication::processEvents();
        try {
            reply = db->PooledClient()->Request(QStringLiteral("RetrieveServerVersion"), QString(), QString());
            // An empty answer counts as not connected, so the loop goes on until a real version
            // arrives or ten seconds have passed.
            if (!reply.toByteArray().isEmpty())
                break;
        } catch (const Exception&) {}
        QThread::msleep(20);
    }
    EXPECT_FALSE(reply.toByteArray().isEmpty()) << "no reconnect";
    EXPECT_TRUE(db->ConnectionPool()->Active());
}

// The rows of the security roles, which the server serves only to a session carrying a user;
// empty when the call is refused or the connection is not back yet.
QString RoleRows(TdmDBFuncs& ADb)
{
    try {
        TMWClientQuery q;
        q.SetClient(ADb.PooledClient());
        q.SetSQL(QStringLiteral("select SECROLEID from SECROLE"));
        q.Open();
        // Returned as text so that no answer differs from an answer without rows: a served but
        // empty table gives "0", which is not an empty string.
        return QString::number(q.RecordCount());
    } catch (const Exception&) {
        return QString();
    }
}

// A logged-on user's connection dropped by the server: the reconnect binds the new session to
// the user with the log-on's token, also on a new server of the same database, unless the token
// has ended meanwhile, when the refusal is handed on (the front screen logs off) or, with no one
// to take it, ends the log-on.
TEST_F(DBFuncsTest, AReconnectBindsTheNewSessionToTheLoggedOnUserOrHandsOnTheRefusal)
{
    // Each row describes what happens to the server and the token, followed by what must hold
    // afterwards. NewServer replaces the server object, while its opposite stops and starts the
    // same one. RowsAfter says whether the reconnected session is served as a user again.
    const struct
    {
        const char* Name;
        bool NewServer;
        bool TokenEnded;
        bool Handler;
        bool RowsAfter;
        const char* Refusal;
        const char* UserAfter;
    } cases[] = {
        {"same server", false, false, true, true, "", "admin"},
        {"new server on the same database", true, false, true, true, "", "admin"},
        {"token ended meanwhile", true, true, true, false, "The log-on has ended: please log on again", "admin"},
        {"token ended meanwhile, nobody to tell", true, true, false, false, "", ""},
    };
    // A server whose port stays the same across its restart.
    const quint16 port = m_server->ListenPort();
    m_server->Stop();
    m_server.reset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StartServer(port);
        const QString password = QStringLiteral("the admin's password");
        {
            // The connection has a name of its own, and the handle is cleared before Close,
            // because Qt wants no copy of a QSqlDatabase in use when its connection is removed.
            QSqlDatabase sql = m_server->Database().Open(QStringLiteral("dbfuncs-rebind"));
            TPortalUsers::SetPassword(m_server->Database(), sql, QStringLiteral("admin"), password, 1000);
            sql = QSqlDatabase();
            TServerDatabase::Close(QStringLiteral("dbfuncs-rebind"));
        }
        QStringList refusals;
        // The handler captures the local list, so it must be taken out before the list goes. The
        // guard below is declared after the list and therefore runs before it is destroyed, also
        // when an assertion leaves the test early.
        if (c.Handler)
            TSessionUser::BindingRefused() = [&refusals](const QString& AReason) { refusals.append(AReason); };
        const auto cleanUp = qScopeGuard([] {
            TSessionUser::BindingRefused() = nullptr;
            TSessionUser::LogOff(nullptr);
        });
        auto db = NewDBFuncs();
        ASSERT_TRUE(db->Connect());
        // Shows that rows are refused without a user, so rows after the reconnect can be taken as
        // proof that the new session is bound to one.
        ASSERT_TRUE(RoleRows(*db).isEmpty()) << "a session without a user is served nothing";
        TSessionUser::LogOn(db->PooledClient(), QStringLiteral("admin"), password);
        ASSERT_FALSE(RoleRows(*db).isEmpty());

        // The token is removed while the old connection still stands. The session goes on working,
        // and the loss shows when the reconnect presents the token.
        if (c.TokenEnded)
            RunOnServer(*m_server, QStringLiteral("DELETE FROM user_tokens"));
        if (c.NewServer) {
            m_server->Stop();
            m_server.reset();
            StartServer(port);
        } else {
            m_server->Stop();
            m_server->Start();
        }
        // The loss is answered in the main thread, as the program does.
        QString rows;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Rows are not asked for until the pool is active again, since a query on a lost
            // connection would fail for a different reason.
            if (!db->ConnectionPool()->Active())
                continue;
            // Another round of events lets a binding or refusal that was queued during the
            // reconnect take effect before the outcome is judged.
            QCoreApplication::processEvents();
            // Three outcomes end the wait: rows are served, a refusal was handed to the handler,
            // or the user name is empty because the log-on was ended.
            if (!(rows = RoleRows(*db)).isEmpty() || !refusals.isEmpty() || TSessionUser::UserName().isEmpty())
                break;
        }
        EXPECT_TRUE(db->ConnectionPool()->Active()) << "no reconnect";
        EXPECT_FALSE(Application().Terminated());
        // With the token ended and a handler set, no rows come, one refusal is recorded and
        // "admin" stays until the handler's owner logs off. Without a handler the user name is
        // cleared instead.
        EXPECT_EQ(!rows.isEmpty(), c.RowsAfter) << rows.toStdString();
        EXPECT_EQ(refusals.join(u'|'), QString::fromLatin1(c.Refusal));
        EXPECT_EQ(TSessionUser::UserName(), QString::fromLatin1(c.UserAfter));
        // The client goes before its server, so stopping the server is not taken for another lost
        // connection.
        db.reset();
        m_server->Stop();
        m_server.reset();
    }
    StartServer(port);
}

TEST_F(DBFuncsTest, AServerThatDoesNotComeBackEndsTheProgramAfterTheCountdown)
{
    auto db = NewDBFuncs();
    ASSERT_TRUE(db->Connect());
    m_server->Stop();
    m_server.reset();
    TClientLogCapture capture;
    // The clerk gives up at the first attempt, so the countdown ends at once.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [] { TickCancelWhenShowing(QStringLiteral("attempt 1 of 5")); });
    tick.start(1);
    // The first call after the server went finds the connection lost.
    EXPECT_ANY_THROW(db->PooledClient()->Request(QStringLiteral("RetrieveServerVersion"), QString(), QString()));
    QElapsedTimer clock;
    clock.start();
    // The reconnect and the end of the program both come from events, so the loop keeps processing
    // them, for at most 20 seconds.
    while (!Application().Terminated() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(Application().Terminated());
    EXPECT_FALSE(db->ConnectionPool()->Active());
    EXPECT_FALSE(
        capture.Messages("ERROR").filter(QStringLiteral("could not be made again: the program ends")).isEmpty());
}

// The connection module at start-up: after an upgraded client's first start that never reached
// its server, the previous client is put back and started instead; a connect proves an upgrade.
TEST_F(DBFuncsTest, AStartAfterAnUnprovenUpgradeGoesBackAndAConnectProvesOne)
{
    // Thrown in place of ending the process. The exception leaves the constructor at the point
    // where the real program would stop, so nothing after the halt runs.
    struct THalted
    {};
    // The module looks for files named after the running executable, here the test program, inside
    // the folder it was given. The marker and the previous client's file are derived from the same
    // name.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString marker = m_dir.filePath(program + QStringLiteral(".upgrade"));
    const auto write = [](const QString& AFile, const QByteArray& AText) {
        QFile file(AFile);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(AText) == AText.size();
    };
    const auto read = [](const QString& AFile) {
        QFile file(AFile);
        // A missing file gives a text of its own, so it cannot be confused with an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    // These hooks are static and shared by the whole process, so the old values are kept and put
    // back by the guard even if an assertion ends the test.
    const auto previousHalt = TfrmPinNo::Halt;
    const auto previousStart = TfrmPinNo::StartProgram;
    QStringList started;
    TfrmPinNo::Halt = [] { throw THalted(); };
    TfrmPinNo::StartProgram = [&started](const QString& AProgram) {
        started.append(AProgram);
        return true;
    };
    const auto restore = qScopeGuard([&] {
        TfrmPinNo::Halt = previousHalt;
        TfrmPinNo::StartProgram = previousStart;
    });
    ASSERT_TRUE(write(m_dir.filePath(program), "new client"));
    ASSERT_TRUE(write(m_dir.filePath(QStringLiteral("Old") + program), "old client"));

    // The upgraded client's first start connects: the upgrade stands.
    ASSERT_TRUE(write(marker, "installed"));
    {
        // Constructing the module leaves the marker in place. The first successful Connect()
        // removes it, and from then on a restart does not go back to the old client.
        auto db = NewDBFuncs();
        EXPECT_TRUE(QFile::exists(marker)) << "not proven before it has connected";
        ASSERT_TRUE(db->Connect());
        EXPECT_FALSE(QFile::exists(marker));
    }
    EXPECT_EQ(read(m_dir.filePath(program)), "new client");

    // Its first start did not get that far: the next start puts the previous client back.
    ASSERT_TRUE(write(marker, "installed"));
    // A start that ends without connecting. It is made and destroyed here so that the next
    // construction finds an upgrade that had its chance and was not proven.
    NewDBFuncs().reset();
    EXPECT_THROW(NewDBFuncs(), THalted);
    EXPECT_EQ(read(m_dir.filePath(program)), "old client");
    // One start, under the ordinary program path: the old client has been put back under the
    // current name and is not run from its "Old" copy.
    EXPECT_EQ(started, QStringList{m_dir.filePath(program)});
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(DBFuncsTest, ShuttingDownBlocksConnect)
{
    m_server->Stop();
    auto db = NewDBFuncs();
    db->SetShuttingDown(true);
    // True is returned although the server is stopped and nothing is connected. It keeps callers
    // from starting a retry during shutdown, so it must not be read as proof of a connection here.
    EXPECT_TRUE(db->Connect());
    EXPECT_EQ(m_virtualMs, 0);
}

TEST_F(DBFuncsTest, ConnectsThroughTheServersLoadBalancer)
{
    m_server->Stop();
    StartServer(0, true);
    // The scheme is in capitals on purpose: an address counts as a load balancer whatever the case
    // of its "http".
    Override(QStringLiteral("HTTP://127.0.0.1:%1").arg(m_server->HttpPort()), m_server->ListenPort());
    auto db = NewDBFuncs();
    ASSERT_TRUE(db->Connect());
    // The transport uses the host from the balancer's reply, not the URL from the ini.
    EXPECT_EQ(db->Transport()->Host(), QStringLiteral("127.0.0.1"));
}

TEST_F(DBFuncsTest, LoadBalancerReplies)
{
    struct Case
    {
        const char* Name;
        QList<QByteArray> Replies; // in order; the last repeats
        int Status;
        bool Abort;
        const char* Host;
        const char* Message;
        int WaitedMs;
    };
    // The replies are key=value pairs. RESULT=1 takes the host at once, 2 takes it after
    // WAITPENDING seconds, and 3 waits and then asks again: two replies of 2 seconds followed by a
    // host give 2000 + 2000 = 4000 ms. A 2 without a numeric wait ends in "No server found".
    // Anything unreadable, an unknown result or an HTTP error aborts with the general message.
    const Case cases[] = {
        {"host", {"RESULT=1;HOST=a"}, 200, false, "a", "", 0},
        {"host after a wait", {"RESULT=2;HOST=b;WAITPENDING=3"}, 200, false, "b", "", 3000},
        {"ask again twice",
         {"RESULT=3;WAITPENDING=2", "RESULT=3;WAITPENDING=2", "RESULT=1;HOST=a"},
         200,
         false,
         "a",
         "",
         4000},
        {"wait missing", {"RESULT=2;HOST=a"}, 200, true, "", "No server found", 0},
        {"wait not a number", {"RESULT=2;HOST=a;WAITPENDING=x"}, 200, true, "", "No server found", 0},
        {"suspended", {"RESULT=SUSPENDED;MESSAGE=Account on hold"}, 200, true, "SUSPENDED", "Account on hold", 0},
        {"empty", {""}, 200, true, "", "Cannot connect to the Server", 0},
        {"garbage", {"\x01\x02;;==;RESULT"}, 200, true, "", "Cannot connect to the Server", 0},
        {"unknown result", {"RESULT=9;HOST=a"}, 200, true, "", "Cannot connect to the Server", 0},
        {"server error", {"RESULT=1;HOST=a"}, 500, true, "", "Cannot connect to the Server", 0},
    };
    for (const Case& c : cases) {
        std::atomic<int> served{0};
        TLocalHttpServer balancer([&](const TLocalHttpServer::Request&) {
            // Counts the requests and stops at the last reply, so a client that asks more often
            // than planned gets the last one again instead of an index past the list.
            const int i = served++;
            return TLocalHttpServer::Text(c.Replies[qMin(i, int(c.Replies.size()) - 1)], c.Status);
        });
        auto db = NewDBFuncs();
        // The counter belongs to the fixture, so it is cleared to keep one case's waiting out of
        // the next.
        m_waitedMs = 0;
        db->SetServer(balancer.Url(), 3010, QString());
        bool abort = false;
        QString message, host = QStringLiteral("unset");
        db->ResolveServerAddress(abort, message, host);
        EXPECT_EQ(abort, c.Abort) << c.Name;
        // After "No server found" the host has no agreed value, so it is left out of the
        // comparison.
        if (!(c.Abort && QByteArray(c.Message) == "No server found")) {
            EXPECT_EQ(host, QString::fromLatin1(c.Host)) << c.Name;
        }
        EXPECT_EQ(message, QString::fromLatin1(c.Message)) << c.Name;
        EXPECT_EQ(m_waitedMs, c.WaitedMs) << c.Name;
        // The port sent to the balancer is the configured one, 3010, not the port the balancer
        // itself listens on.
        EXPECT_EQ(balancer.Requests().first().Target, "/LoadBalancer/ConnectionString?port=3010") << c.Name;
    }
}

TEST_F(DBFuncsTest, LoadBalancerAddressWithOrWithoutSlashAndUnreachable)
{
    auto db = NewDBFuncs();
    // With or without the closing slash, the path must be joined by exactly one.
    db->SetServer(QStringLiteral("http://h:81/farm/"), 3011, QString());
    EXPECT_EQ(db->LoadBalancerURL(), QStringLiteral("http://h:81/farm/LoadBalancer/ConnectionString?port=3011"));
    db->SetServer(QStringLiteral("http://h:81/farm"), 3011, QString());
    EXPECT_EQ(db->LoadBalancerURL(), QStringLiteral("http://h:81/farm/LoadBalancer/ConnectionString?port=3011"));

    QString url;
    {
        // The server lives just for this block. Its URL is well formed, but nobody listens there
        // once the block ends.
        TLocalHttpServer closed([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(""); });
        url = closed.Url();
    }
    db->SetServer(url, 3010, QString());
    bool abort = false;
    QString message, host;
    db->ResolveServerAddress(abort, message, host);
    EXPECT_TRUE(abort);
    EXPECT_EQ(message, QStringLiteral("Cannot connect to the Server"));
}

TEST_F(DBFuncsTest, FailedTryMovesToTheLoadBalancerOnlyWhenThereIsOne)
{
    m_server->Stop();
    m_server.reset();
    auto db = NewDBFuncs();
    // Nothing is expected to listen on port 1, so the attempt fails. The third argument is the
    // balancer's address, which the module switches to for the next attempt.
    db->SetServer(QStringLiteral("127.0.0.1"), 1, QStringLiteral("http://lb.invalid/"));
    TConnectionController controller;
    bool connected = false, abort = false;
    QString message;
    // Called directly and not through the controller's Run(), so exactly one attempt is made and
    // the new address is not tried yet.
    db->ConnectAttempt(controller, connected, message, abort);
    EXPECT_FALSE(connected);
    EXPECT_EQ(db->ServerAddress(), QStringLiteral("http://lb.invalid/"));
}

TEST_F(DBFuncsTest, UnhandledErrors)
{
    auto db = NewDBFuncs();
    TScriptedDialogPresenter presenter;
    // While the scope lives, message boxes go to the presenter, which records them instead of
    // blocking the test on a modal dialog.
    TDialogPresenterScope scope(presenter);
    struct Case
    {
        QString Message;
        QString Shown;
    };
    // A full stop is added to a message ending in a letter. One that already ends in a full stop
    // or a bracket stays as it is, and an empty message is still shown, without a lone full stop.
    const Case cases[] = {
        {"Record not found", "Record not found."},
        {"Done.", "Done."},
        {"Bad value (x)", "Bad value (x)"},
        {"", ""},
    };
    // A TDateTime counts days, so 60.0 / 86400.0 is one minute. That puts the last connect outside
    // the ten seconds in which errors are dropped.
    db->SetLastConnected(TDateTime(double(Now()) - 60.0 / 86400.0));
    for (const Case& c : cases) {
        presenter.Messages.clear();
        db->ApplicationEventsException(std::make_exception_ptr(Exception(c.Message)));
        ASSERT_EQ(presenter.Messages.size(), 1) << c.Message.toStdString();
        EXPECT_EQ(presenter.Messages[0].Text, c.Shown);
        EXPECT_EQ(presenter.Messages[0].DlgType, mtError);
    }
    presenter.Messages.clear();
    // A timeout from the middleware does not mean that the connection is gone, so it brings
    // neither a message nor a reconnect. The lost-connection code is treated differently, as the
    // next test shows.
    db->ApplicationEventsException(std::make_exception_ptr(EMWException(QStringLiteral("timeout"), MWErrTimeout)));
    EXPECT_TRUE(presenter.Messages.isEmpty()) << "middleware errors are not shown";
    EXPECT_EQ(m_virtualMs, 0) << "nor answered with a reconnect";

    db->SetLastConnected(Now());
    db->ApplicationEventsException(std::make_exception_ptr(Exception(QStringLiteral("early"))));
    EXPECT_TRUE(presenter.Messages.isEmpty()) << "errors within 10 s of a connect are dropped";
}

TEST_F(DBFuncsTest, LostConnectionErrorReconnects)
{
    auto db = NewDBFuncs();
    ASSERT_TRUE(db->Connect());
    // The pool is switched off while the server keeps running, so the state matches a lost
    // connection and the reconnect can succeed at the first attempt. The error code alone starts
    // it.
    db->ConnectionPool()->Deactivate();
    db->ApplicationEventsException(
        std::make_exception_ptr(EMWException(QStringLiteral("lost"), TdmDBFuncs::ConnectionLostErrorCode)));
    EXPECT_TRUE(db->ConnectionPool()->Active());
}

} // namespace
