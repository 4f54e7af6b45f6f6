/*
 * Keeps the live sessions in one table under a mutex, keyed by a random token that Create hands
 * out and the other calls look up. Use renews a session's idle time and ties the calling
 * connection to it, while Find just reads. Idle sessions leave when Create sweeps the table or Use
 * meets one; others go through Remove or with their last connection. TakeKeys draws on a refilling
 * budget in the session and, before log-on, on a second one per peer.
 */
#include "AppServer/Sessions.h"

#include "vcl/Exceptions.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <openssl/rand.h>

TSessionManager::TSessionManager() : m_clock([] { return QDeadlineTimer::current().deadline(); }) {}

// The caller holds m_mutex, as this walks the table without locking.
void TSessionManager::Expire(qint64 now)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (now - it->LastUsed > m_idleTimeoutMs)
            it = m_sessions.erase(it);
        else
            ++it;
    }
}

QString TSessionManager::Create(const QString& clientName, quint64 connection)
{
    QByteArray raw(24, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), int(raw.size())) != 1)
        throw Exception(QStringLiteral("No random bytes for a session"));
    Entry e;
    e.Session.Token = QString::fromLatin1(raw.toHex());
    e.Session.ClientName = clientName;
    e.Connections.insert(connection);
    QMutexLocker lock(&m_mutex);
    e.LastUsed = m_clock();
    Expire(e.LastUsed);
    m_sessions.insert(e.Session.Token, e);
    return e.Session.Token;
}

std::optional<TSession> TSessionManager::Use(const QString& token, quint64 connection)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock();
    auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return std::nullopt;
    // An idle time of exactly the time-out still counts as live.
    if (now - it->LastUsed > m_idleTimeoutMs) {
        m_sessions.erase(it);
        return std::nullopt;
    }
    it->LastUsed = now;
    it->Connections.insert(connection);
    return it->Session;
}

std::optional<TSession> TSessionManager::Find(const QString& token) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_sessions.constFind(token);
    // Being const, this leaves a timed-out entry in place for Use or Create to erase.
    if (it == m_sessions.constEnd() || m_clock() - it->LastUsed > m_idleTimeoutMs)
        return std::nullopt;
    return it->Session;
}

void TSessionManager::SetUser(const QString& token, const QString& user)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_sessions.find(token);
    if (it != m_sessions.end())
        it->Session.User = user;
}

int TSessionManager::CountBeforeLogOn(const QString& token)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_sessions.find(token);
    return it == m_sessions.end() ? 0 : ++it->CallsBeforeLogOn;
}

double TSessionManager::TKeyBucket::Available(qint64 now, int perMinute) const
{
    if (Level < 0)
        return perMinute;
    // With 10000 a minute, a level of 4000 from 30 seconds ago gives 4000 + 5000 = 9000, capped at
    // 10000.
    return qMin<double>(perMinute, Level + double(qMax<qint64>(0, now - At)) * perMinute / 60000.0);
}

bool TSessionManager::TakeKeys(const QString& token, const QString& peer, int count)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_sessions.find(token);
    if (it == m_sessions.end() || count < 0)
        return false;
    const qint64 now = m_clock();
    const bool anonymous = it->Session.User.isEmpty();
    // A dropped peer loses nothing, as a new bucket starts full. The sweep comes before the
    // pointer below is taken, since erasing could leave it dangling.
    if (anonymous && m_peerKeys.size() > 4096) {
        // A peer whose budget is whole again is remembered no longer.
        for (auto p = m_peerKeys.begin(); p != m_peerKeys.end();)
            p = p->Available(now, KeysPerMinuteBeforeLogOn) >= KeysPerMinuteBeforeLogOn ? m_peerKeys.erase(p)
                                                                                        : std::next(p);
    }
    TKeyBucket* byPeer = anonymous ? &m_peerKeys[peer] : nullptr;
    const double ownLeft = it->Keys.Available(now, KeysPerMinute);
    const double peerLeft = byPeer ? byPeer->Available(now, KeysPerMinuteBeforeLogOn) : ownLeft;
    // Both budgets are tested before either is written, so a refusal takes from neither.
    if (count > ownLeft || count > peerLeft)
        return false;
    it->Keys = {ownLeft - count, now};
    if (byPeer)
        *byPeer = {peerLeft - count, now};
    return true;
}

void TSessionManager::Remove(const QString& token)
{
    QMutexLocker lock(&m_mutex);
    m_sessions.remove(token);
}

void TSessionManager::ConnectionEnded(quint64 connection)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        // remove() is false for a session this connection did not carry, which therefore stays.
        if (it->Connections.remove(connection) && it->Connections.isEmpty())
            it = m_sessions.erase(it);
        else
            ++it;
    }
}

int TSessionManager::Count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_sessions.size());
}
