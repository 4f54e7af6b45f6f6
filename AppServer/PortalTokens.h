#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

// The tokens the portal user service hands out at log-on, each bound to the user who logged
// on. Only a digest of each token is kept, and only while it is used within the idle time-out;
// tokens are never logged.
class TPortalTokens
{
public:
    using TClock = std::function<qint64()>;   // milliseconds, steady

    struct TToken
    {
        QString User;
        // Logged on with a password that must be changed: the token opens only that change.
        bool MustChangePassword = false;
    };

    TPortalTokens();

    void SetIdleTimeout(qint64 AMs) { m_idleTimeoutMs = AMs; }
    // Replaces the clock (tests drive it).
    void SetClock(TClock AClock) { m_clock = std::move(AClock); }

    // A new random token for the user.
    QString Issue(const QString& AUser, bool AMustChangePassword);
    // The token's binding, used now; nullopt when unknown or idle too long.
    std::optional<TToken> Use(const QString& AToken);
    void SetMustChangePassword(const QString& AToken, bool AValue);
    void Revoke(const QString& AToken);
    // Ends every token of the user but AKeep (empty: all of them), as a new password must.
    void RevokeUser(const QString& AUser, const QString& AKeep = QString());

private:
    struct TEntry
    {
        TToken Token;
        qint64 LastUsed = 0;
    };
    static QByteArray Digest(const QString& AToken);
    void Expire(qint64 ANow);

    QMutex m_mutex;
    QHash<QByteArray, TEntry> m_tokens;
    qint64 m_idleTimeoutMs = 8LL * 3600 * 1000;
    TClock m_clock;
};
