/*
 * Sets up a temporary folder that holds a copy of the client with its ini files, logger
 * configuration and report layouts, and runs that copy in it. The constructor writes everything
 * the program reads at its start, so the server's port must be known by then; Run can then start
 * the program with a screen, home and data folder of its own. Nothing of the user's own settings
 * is touched, and the folder goes away with the object.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

// A failed open ends only this function: the caller goes on, with the failure recorded. An
// existing file is replaced.
void WriteFile(const QString& AName, const QByteArray& AText)
{
    QFile file(AName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << AName.toStdString();
    file.write(AText);
}

// Port 0 lets the system pick a free port, which is released again before it is returned. Another
// process may take it in between, so callers that start a server on it must be ready to try again.
quint16 ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// The checks are expectations because a constructor cannot use GoogleTest's fatal assertions.
TProgramFolder::TProgramFolder(quint16 AServerPort, const QString& AKeyFile)
{
    EXPECT_TRUE(m_home.isValid());
    m_exe = m_home.filePath(QStringLiteral("quorvel"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(QUORVEL_EXECUTABLE), m_exe));
    QFile::setPermissions(m_exe, QFile::permissions(m_exe) | QFileDevice::ExeOwner);
    // The local report layouts the program reads beside itself.
    const QDir built = QFileInfo(QStringLiteral(QUORVEL_EXECUTABLE)).dir();
    for (const QString& layout : built.entryList({QStringLiteral("*.rav"), QStringLiteral("*.fr3")}, QDir::Files))
        EXPECT_TRUE(QFile::copy(built.filePath(layout), m_home.filePath(layout))) << layout.toStdString();
    WriteFile(m_home.filePath(QStringLiteral("QuorvelLogger.config")),
              "log4j.rootLogger=DEBUG, out\n"
              "log4j.appender.out=org.apache.log4j.ConsoleAppender\n"
              "log4j.appender.out.layout=org.apache.log4j.PatternLayout\n"
              "log4j.appender.out.layout.ConversionPattern=%p %m%n\n");
    QDir(m_home.path()).mkpath(QStringLiteral("user"));
    QByteArray programIni =
        "[General]\nOverrideUserIniFilePath=" + m_home.filePath(QStringLiteral("user")).toUtf8() + "\n";
    // Without a key file the section is left out altogether, rather than written with an empty
    // value.
    if (!AKeyFile.isEmpty())
        programIni += "[AppSvr]\nKeyFile=" + AKeyFile.toUtf8() + "\n";
    WriteFile(m_home.filePath(QStringLiteral("QuorvelClient.ini")), programIni);
    WriteFile(m_home.filePath(QStringLiteral("user/quorvel.ini")),
              "[OVERRIDE]\nOVERRIDE_FARM=1\nOVERRIDE_SERVER_IP=127.0.0.1\nOVERRIDE_SERVER_PORT="
                  + QByteArray::number(AServerPort) + "\n");
}

QString TProgramFolder::Run(QProcess& AProcess, const QString& AUntil, const QMap<QString, QString>& AEnvironment,
                            int ATimeoutMs) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A 1600x1000 screen, as a clerk's desk has: the windows are seen at the size they meet.
    const QString screen = m_home.filePath(QStringLiteral("screen.json"));
    WriteFile(screen,
              "{\"screens\": [{\"name\": \"desk\", \"x\": 0, \"y\": 0, \"width\": 1600, \"height\": 1000, "
              "\"dpi\": 96, \"dpr\": 1}]}");
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen);
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    // Added last, so a caller's value replaces one set above.
    for (auto it = AEnvironment.constBegin(); it != AEnvironment.constEnd(); ++it)
        env.insert(it.key(), it.value());
    AProcess.setProcessEnvironment(env);
    AProcess.setWorkingDirectory(m_home.path());
    AProcess.start(m_exe, {});
    QElapsedTimer clock;
    clock.start();
    QString out;
    // The events run here may see the end first: the state says when it is over.
    while (AProcess.state() != QProcess::NotRunning && clock.elapsed() < ATimeoutMs) {
        AProcess.waitForFinished(20);
        QCoreApplication::processEvents();
        // Read on every turn, since AUntil is looked for in all the output so far and the test may
        // need the text even when the program is killed.
        out += QString::fromUtf8(AProcess.readAllStandardOutput());
        if (!AUntil.isEmpty() && out.contains(AUntil)) {
            AProcess.kill();
            AProcess.waitForFinished(10000);
        }
    }
    if (AProcess.state() != QProcess::NotRunning) {
        ADD_FAILURE() << "the program did not end within " << ATimeoutMs / 1000 << " s";
        AProcess.kill();
        AProcess.waitForFinished(10000);
    }
    // Picks up what was written between the last turn of the loop and the end of the process.
    out += QString::fromUtf8(AProcess.readAllStandardOutput());
    return out;
}
