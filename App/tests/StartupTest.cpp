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

} // namespace

// The real executable, in a folder of its own with a console logger beside it, pointed at
// a server that does not answer.
TEST(StartupTest, UnreachableServerEndsWithTheCountdownAndNoMainWindow)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString exe = home.filePath(QStringLiteral("quorvel"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_EXECUTABLE), exe));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    WriteFile(home.filePath(QStringLiteral("QuorvelLogger.config")),
              "log4j.rootLogger=DEBUG, out\n"
              "log4j.appender.out=org.apache.log4j.ConsoleAppender\n"
              "log4j.appender.out.layout=org.apache.log4j.PatternLayout\n"
              "log4j.appender.out.layout.ConversionPattern=%p %m%n\n");
    QDir(home.path()).mkpath(QStringLiteral("user"));
    WriteFile(home.filePath(QStringLiteral("QuorvelClient.ini")),
              "[General]\nOverrideUserIniFilePath=" + home.filePath(QStringLiteral("user")).toUtf8() + "\n");
    WriteFile(home.filePath(QStringLiteral("user/quorvel.ini")),
              "[OVERRIDE]\nOVERRIDE_FARM=1\nOVERRIDE_SERVER_IP=127.0.0.1\nOVERRIDE_SERVER_PORT="
                  + QByteArray::number(ClosedPort()) + "\n");

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home.path());
    QElapsedTimer clock;
    clock.start();
    process.start(exe, {});
    ASSERT_TRUE(process.waitForFinished(120000)) << "the program did not end";
    const qint64 elapsed = clock.elapsed();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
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
