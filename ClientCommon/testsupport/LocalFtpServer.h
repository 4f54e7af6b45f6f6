/*
 * Runs a Python FTP server as a child process and talks to it through its output streams: standard
 * output carries the port, standard error the command log. The constructor blocks until the port
 * line has arrived or the wait fails, so the object can be used at once when Port is not 0. The
 * destructor ends the process before the temporary folder it serves is removed.
 */
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Debian's pyftpdlib on a free loopback port, serving one user over a folder of the test.
class TLocalFtpServer
{
public:
    static inline const QString User = QStringLiteral("exports");
    static inline const QString Secret = QStringLiteral("ftp-s3cret-pw");

    explicit TLocalFtpServer(bool ATls = false)
    {
        QDir(m_root.path()).mkpath(QStringLiteral("in"));
        QStringList args{QStringLiteral(QUORVEL_FTP_TEST_SERVER), m_root.path(), User, Secret};
        if (ATls)
            args << QStringLiteral("--tls");
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        QByteArray out;
        while (!out.contains('\n') && m_process.waitForReadyRead(20000))
            out += m_process.readAllStandardOutput();
        // "PORT 40021" and a line break give 40021. Without such a line, after a timeout or an
        // early exit, the port stays 0.
        if (out.startsWith("PORT "))
            m_port = out.mid(5).trimmed().toInt();
    }
    ~TLocalFtpServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    static bool Available()
    {
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QStringLiteral("import pyftpdlib, OpenSSL")});
        return probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }
    int Port() const { return m_port; }
    QString Path(const QString& ARelative) const { return m_root.filePath(ARelative); }
    // The server's log of commands, once it holds AUntil (or after 10 s without it).
    QString Log(const QString& AUntil)
    {
        QDeadlineTimer deadline(10000);
        for (;;) {
            // Output is added to what earlier calls collected, so a later call still sees the old
            // lines.
            m_log += QString::fromUtf8(m_process.readAllStandardError());
            if (m_log.contains(AUntil) || deadline.hasExpired())
                return m_log;
            m_process.waitForReadyRead(100);
        }
    }

private:
    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
    QString m_log;
};
