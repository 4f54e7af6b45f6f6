/*
 * Runs a Python SMTP relay as a child process and reads its standard output line by line: the
 * first line is the port, and each later one is a message as a JSON object. The constructor starts
 * the child and takes the port line, WaitForMessages gathers the rest, and the destructor closes
 * the child's input and kills it if it has not ended after five seconds.
 */
#include "StrictSmtpRelay.h"

#include "ExternalReader.h"

#include <QDeadlineTimer>
#include <QJsonDocument>

TStrictSmtpRelay::TStrictSmtpRelay()
{
    m_missing = MissingPythonModules({QStringLiteral("aiosmtpd")});
    if (!m_missing.isEmpty())
        return;
    m_process.start(DebianPython(), {QStringLiteral(QUORVEL_APPSERVER_DIR "/tests/strict_smtp_relay.py")});
    QDeadlineTimer deadline(20000);
    // Output may come in pieces, so one wake-up need not bring a whole line; a child that exits
    // early ends the wait at once.
    while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    m_port = m_process.canReadLine() ? m_process.readLine().trimmed().toInt() : 0;
    if (m_port == 0)
        m_missing =
            QStringLiteral("The relay did not start: %1").arg(QString::fromUtf8(m_process.readAllStandardError()));
}

TStrictSmtpRelay::~TStrictSmtpRelay()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

// ACount counts from the relay's start, since m_messages keeps what earlier calls read.
QList<QJsonObject> TStrictSmtpRelay::WaitForMessages(int ACount)
{
    QDeadlineTimer deadline(20000);
    while (m_messages.size() < ACount && !deadline.hasExpired()) {
        while (m_process.canReadLine())
            m_messages << QJsonDocument::fromJson(m_process.readLine()).object();
        if (m_messages.size() >= ACount || m_process.state() == QProcess::NotRunning)
            break;
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return m_messages;
}
