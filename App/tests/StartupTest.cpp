#include "AppServer/AppServer.h"
#include "middleware/mwKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void WriteFile(const QString& name, const QByteArray& text)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write(text);
}

// A loopback port that nothing listens on.
quint16 ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// The real executable in a folder of its own, with a console logger beside it and its
// server named by the user ini override.
class TProgramFolder
{
public:
    TProgramFolder(quint16 serverPort, const QString& keyFile = QString())
    {
        EXPECT_TRUE(m_home.isValid());
        m_exe = m_home.filePath(QStringLiteral("quorvel"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QUORVEL_EXECUTABLE), m_exe));
        QFile::setPermissions(m_exe, QFile::permissions(m_exe) | QFileDevice::ExeOwner);
        WriteFile(m_home.filePath(QStringLiteral("QuorvelLogger.config")),
                  "log4j.rootLogger=DEBUG, out\n"
                  "log4j.appender.out=org.apache.log4j.ConsoleAppender\n"
                  "log4j.appender.out.layout=org.apache.log4j.PatternLayout\n"
                  "log4j.appender.out.layout.ConversionPattern=%p %m%n\n");
        QDir(m_home.path()).mkpath(QStringLiteral("user"));
        QByteArray programIni = "[General]\nOverrideUserIniFilePath=" + m_home.filePath(QStringLiteral("user")).toUtf8() + "\n";
        if (!keyFile.isEmpty())
            programIni += "[AppSvr]\nKeyFile=" + keyFile.toUtf8() + "\n";
        WriteFile(m_home.filePath(QStringLiteral("QuorvelClient.ini")), programIni);
        WriteFile(m_home.filePath(QStringLiteral("user/quorvel.ini")),
                  "[OVERRIDE]\nOVERRIDE_FARM=1\nOVERRIDE_SERVER_IP=127.0.0.1\nOVERRIDE_SERVER_PORT="
                      + QByteArray::number(serverPort) + "\n");
    }

    QString Path(const QString& name) const { return m_home.filePath(name); }

    // Runs the program to its end, letting this thread's events run meanwhile (a server of the
    // test may live in it). With AUntil, the program is ended once its output holds that text;
    // the output read so far is returned.
    QString Run(QProcess& process, const QString& AUntil = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_home.path());
        process.start(m_exe, {});
        QElapsedTimer clock;
        clock.start();
        QString out;
        // The events run here may see the end first: the state says when it is over.
        while (process.state() != QProcess::NotRunning && clock.elapsed() < 120000) {
            process.waitForFinished(20);
            QCoreApplication::processEvents();
            out += QString::fromUtf8(process.readAllStandardOutput());
            if (!AUntil.isEmpty() && out.contains(AUntil)) {
                process.kill();
                process.waitForFinished(10000);
            }
        }
        out += QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.state(), QProcess::NotRunning) << "the program did not end";
        return out;
    }

private:
    QTemporaryDir m_home;
    QString m_exe;
};

} // namespace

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
    qsizetype at = 0;
    for (const QString& line : countdown) {
        const qsizetype found = out.indexOf(line, at);
        EXPECT_GE(found, at) << line.toStdString() << "\n" << out.toStdString();
        at = found < 0 ? at : found + line.size();
    }
    EXPECT_GE(elapsed, 2900);   // a second per step of the countdown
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
    o.Port = 0;
    o.DatabaseUrl = QStringLiteral("sqlite:") + serverDir.filePath(QStringLiteral("server.db"));
    TAppServer server(o, TMWKey::GenerateFile(keyFile));
    server.Init();
    server.Start();

    TProgramFolder folder(server.ListenPort(), keyFile);
    QProcess process;
    const QString out = folder.Run(process, QStringLiteral("Main window shown"));
    EXPECT_TRUE(out.contains(QStringLiteral("Connected to the application server at 127.0.0.1:%1").arg(server.ListenPort())))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Unhandled exception"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("No main window was created"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Main window shown"))) << out.toStdString();
}
