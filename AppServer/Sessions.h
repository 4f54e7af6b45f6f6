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
    QString User; // empty until a user logs on
};

class TSessionManager
{
public:
    using TClock = std::function<qint64()>; // milliseconds, steady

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
    // Takes count record keys from what the session may draw (KeysPerMinute, refilled
    // steadily); before a user logs on also from what its peer address may draw. False, with
    // nothing taken, when that is spent: no session, nor a peer without a user, can spend the
    // key space.
    bool TakeKeys(const QString& token, const QString& peer, int count);
    static constexpr int KeysPerMinute = 100000;
    static constexpr int KeysPerMinuteBeforeLogOn = 10000; // of one peer address
    void Remove(const QString& token);
    // The connection ended: a session no other connection carries ends with it.
    void ConnectionEnded(quint64 connection);
    int Count() const;

private:
    // What may still be drawn: up to a minute's worth, refilled steadily.
    struct TKeyBucket
    {
        double Level = -1; // -1: full, never used
        qint64 At = 0;
        double Available(qint64 now, int perMinute) const;
    };
    struct Entry
    {
        TSession Session;
        QSet<quint64> Connections;
        qint64 LastUsed = 0;
        int CallsBeforeLogOn = 0;
        TKeyBucket Keys;
    };
    void Expire(qint64 now);

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_sessions;
    QHash<QString, TKeyBucket> m_peerKeys; // peers without a user
    qint64 m_idleTimeoutMs = 8LL * 3600 * 1000;
    TClock m_clock;
};
