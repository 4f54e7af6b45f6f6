#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

// The SMTP relay of strict_smtp_relay.py (Debian's aiosmtpd and Python's e-mail package under
// its strict policy): what a user's own mail software reads of each message it takes.
class TStrictSmtpRelay
{
public:
    TStrictSmtpRelay();
    ~TStrictSmtpRelay();
    // Empty when the relay runs, else why not (for GTEST_SKIP).
    QString Missing() const { return m_missing; }
    QString Url() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(m_port); }
    // The messages once at least ACount have come, or what there is after 20 s.
    QList<QJsonObject> WaitForMessages(int ACount);

private:
    QProcess m_process;
    QString m_missing;
    int m_port = 0;
    QList<QJsonObject> m_messages;
};
