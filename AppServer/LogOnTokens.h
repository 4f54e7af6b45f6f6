#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

// The tokens a wire session's log-on hands out, so that a client whose connection was lost binds
// its new session to the same user again without keeping the password. Each token is bound to
// the user and the workstation it was issued to and ends with the log-off or after the idle
// time-out. Only a digest of each token is kept; tokens are never logged.
class TLogOnTokens
{
public:
    using TClock = std::function<qint64()>;   // milliseconds, steady

    TLogOnTokens();

    void SetIdleTimeout(qint64 AMs) { m_idleTimeoutMs = AMs; }
    // Replaces the clock (tests drive it).
    void SetClock(TClock AClock) { m_clock = std::move(AClock); }

    QString Issue(const QString& AUser, const QString& AWorkstation);
    // The user the token is bound to, used now; nullopt when the token is unknown, idle too
    // long or presented by another workstation.
    std::optional<QString> Use(const QString& AToken, const QString& AWorkstation);
    void Revoke(const QString& AToken);

private:
    struct TEntry
    {
        QString User;
        QString Workstation;
        qint64 LastUsed = 0;
    };
    static QByteArray Digest(const QString& AToken);
    void Expire(qint64 ANow);

    QMutex m_mutex;
    QHash<QByteArray, TEntry> m_tokens;
    qint64 m_idleTimeoutMs = 8LL * 3600 * 1000;
    TClock m_clock;
};
