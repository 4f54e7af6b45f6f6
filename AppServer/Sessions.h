#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The sessions of one server. A session opens with the log-on a client makes on its first
// connection (the frames already proved the installation key); a user joins it when they log
// on through the portal user service. Further connections of the same client join it by its
// token, which only travels under connection keys. A session ends when the last connection
// that carries it ends, or when it has not been used for the idle time-out.
struct TSession
{
    QString Token;
    QString ClientName;
    QString User;   // empty until a user logs on
};

class TSessionManager
{
public:
    using TClock = std::function<qint64()>;   // milliseconds, steady

    TSessionManager();

    void SetIdleTimeout(qint64 ms) { m_idleTimeoutMs = ms; }
    // Replaces the clock (tests drive it).
    void SetClock(TClock clock) { m_clock = std::move(clock); }

    // A new session carried by the connection.
    QString Create(const QString& clientName, quint64 connection);
    // The session, used now by the connection (which carries it from now on); nullopt when
    // there is none or it has timed out.
    std::optional<TSession> Use(const QString& token, quint64 connection);
    std::optional<TSession> Find(const QString& token) const;
    void SetUser(const QString& token, const QString& user);
    // Counts one more call of the session before a user logged on; the count so far.
    int CountBeforeLogOn(const QString& token);
    void Remove(const QString& token);
    // The connection ended: a session no other connection carries ends with it.
    void ConnectionEnded(quint64 connection);
    int Count() const;

private:
    struct Entry
    {
        TSession Session;
        QSet<quint64> Connections;
        qint64 LastUsed = 0;
        int CallsBeforeLogOn = 0;
    };
    void Expire(qint64 now);

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_sessions;
    qint64 m_idleTimeoutMs = 8LL * 3600 * 1000;
    TClock m_clock;
};
