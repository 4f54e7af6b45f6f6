#pragma once

#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

class QSqlDatabase;
class TServerDatabase;

// What a token is for: a portal bearer token, or a wire log-on's token that binds a new
// session of its workstation to the user again after a lost connection.
enum class TTokenPurpose { Portal, LogOn };

// The tokens the server hands out at log-on, kept in the database (user_tokens) so that every
// server of the database and a restarted one know them. Only the SHA-256 of a token is stored;
// tokens are never logged. A token ends with its revocation or when it was not used for the
// idle time-out. Each call runs on the caller's connection, outside any transaction of its own.
class TTokenStore
{
public:
    using TClock = std::function<qint64()>; // milliseconds since 1970, UTC

    struct TToken
    {
        QString User;
        QString Workstation;
        // Logged on with a password that must be changed: the token opens only that change.
        bool MustChangePassword = false;
    };

    explicit TTokenStore(const TServerDatabase& ADatabase);

    void SetIdleTimeout(qint64 AMs);
    // Replaces the clock (tests drive it).
    void SetClock(TClock AClock);

    // A new random token bound to the user (and, for a log-on token, the workstation).
    QString Issue(QSqlDatabase& ADb, TTokenPurpose APurpose, const QString& AUser,
                  const QString& AWorkstation = QString(), bool AMustChangePassword = false);
    // The token's binding, used now; nullopt when unknown, of another purpose, idle too long or
    // (a log-on token) presented by another workstation.
    std::optional<TToken> Use(QSqlDatabase& ADb, TTokenPurpose APurpose, const QString& AToken,
                              const QString& AWorkstation = QString());
    void SetMustChangePassword(QSqlDatabase& ADb, const QString& AToken, bool AValue);
    void Revoke(QSqlDatabase& ADb, const QString& AToken);
    // Ends every token of the purpose held by the user but AKeep (empty: all of them).
    void RevokeUser(QSqlDatabase& ADb, TTokenPurpose APurpose, const QString& AUser, const QString& AKeep = QString());

private:
    static QString Digest(const QString& AToken);
    qint64 Now(qint64* AIdleTimeoutMs = nullptr) const;

    const TServerDatabase& m_database;
    mutable QMutex m_mutex; // guards the clock and the time-out
    qint64 m_idleTimeoutMs = 8LL * 3600 * 1000;
    TClock m_clock;
};
