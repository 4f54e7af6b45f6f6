/*
 * Starts the real client twice, once against a port nobody listens on and once against a server
 * living in the test's own thread, and judges it by its log lines and the way it ends. The first
 * run must count down and end by itself; the second is ended as soon as the main window is logged.
 * The server's events are served while TProgramFolder::Run waits, so the client can be answered
 * without a second thread.
 */
#include "ProgramFolder.h"

#include "AppServer/AppServer.h"
#include "middleware/mwKey.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Pointed at a server that does not answer.
TEST(StartupTest, UnreachableServerEndsWithTheCountdownAndNoMainWindow)
{
    TProgramFolder folder(ClosedPort());
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    const QString out = folder.Run(process);
    const qint64 elapsed = clock.elapsed();
    const QString err = QString::fromUtf8(process.readAllStandardError());

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << out.toStdString() << err.toStdString();
    const QStringList countdown{
        QStringLiteral("INFO Unable to find Server, shutting down in 3 seconds"),
        QStringLiteral("INFO Unable to find Server, shutting down in 2 seconds"),
        QStringLiteral("INFO Unable to find Server, shutting down in 1 second"),
    };
    // Each search starts behind the line found before, so the three lines must come in this order.
    // A missing line leaves the position where it was, and the next one is still looked for.
    qsizetype at = 0;
    for (const QString& line : countdown) {
        const qsizetype found = out.indexOf(line, at);
        EXPECT_GE(found, at) << line.toStdString() << "\n" << out.toStdString();
        at = found < 0 ? at : found + line.size();
    }
    EXPECT_GE(elapsed, 2900); // a second per step of the countdown
    EXPECT_TRUE(out.contains(QStringLiteral("the program ends without its main window"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Main window shown"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Unhandled exception"))) << out.toStdString();
}

// Against a real server: the program connects, reads its settings and writes its defaults
// before anyone has logged on, and shows the front screen, which asks for a log-on (the test
// ends the program there).
TEST(StartupTest, ConnectedStartShowsTheFrontScreen)
{
    QTemporaryDir serverDir;
    ASSERT_TRUE(serverDir.isValid());
    const QString keyFile = serverDir.filePath(QStringLiteral("installation.key"));
    TAppServerOptions o;
    // Port 0 lets the system choose; ListenPort gives the real port, which is why the folder is
    // set up only after Start.
    o.Port = 0;
    o.DatabaseUrl = QStringLiteral("sqlite:") + serverDir.filePath(QStringLiteral("server.db"));
    TAppServer server(o, TMWKey::GenerateFile(keyFile));
    server.Init();
    server.Start();

    TProgramFolder folder(server.ListenPort(), keyFile);
    QProcess process;
    // The program would stay open waiting for a log-on, so the log line is what ends the run.
    const QString out = folder.Run(process, QStringLiteral("Main window shown"));
    EXPECT_TRUE(
        out.contains(QStringLiteral("Connected to the application server at 127.0.0.1:%1").arg(server.ListenPort())))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Unhandled exception"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("No main window was created"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Main window shown"))) << out.toStdString();
}
