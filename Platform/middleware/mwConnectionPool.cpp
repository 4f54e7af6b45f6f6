/*
 * Runs client calls over a bounded set of reusable channels that share one logged-on session. A
 * call takes a channel with Acquire, exchanges one request without holding the mutex and hands the
 * channel back to Release. The mutex guards the lists, the busy count, the session and the
 * generation, which tells channels of an earlier activation from current ones. Signals are emitted
 * with the mutex unlocked, because a directly connected slot may call back into the pool.
 */
#include "vcl/ScopeExit.h"
#include "middleware/mwConnectionPool.h"

#include "middleware/mwExceptions.h"
#include "middleware/mwMessages.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QScopeGuard>

TMWClientConnectionPool::TMWClientConnectionPool(TMWClientTransport* transport, QObject* parent)
    : QObject(parent), m_transport(transport)
{}

TMWClientConnectionPool::~TMWClientConnectionPool()
{
    Deactivate();
    QMutexLocker lock(&m_mutex);
    m_dead.clear();
}

bool TMWClientConnectionPool::Active() const
{
    QMutexLocker lock(&m_mutex);
    return m_active;
}

int TMWClientConnectionPool::OpenConnectionCount() const
{
    QMutexLocker lock(&m_mutex);
    // Busy includes slots reserved in Acquire for connections that are still being opened.
    return int(m_idle.size()) + m_busy;
}

void TMWClientConnectionPool::Watch(TMWChannel* channel)
{
    // The direct connection runs OnLost in whichever thread emits Lost, so OnLost has to take the
    // mutex itself.
    connect(
        channel, &TMWChannel::Lost, this, [this, channel] { OnLost(channel); }, Qt::DirectConnection);
}

void TMWClientConnectionPool::OnLost(TMWChannel* channel)
{
    bool report = false;
    {
        QMutexLocker lock(&m_mutex);
        // A channel in use is not in this list; its call still owns it, and Release drops it once
        // it is broken. The loss is reported in both cases.
        for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
            if (it->get() == channel) {
                // It cannot be freed here: this runs in the channel's own thread.
                m_dead.push_back(std::move(*it));
                m_idle.erase(it);
                break;
            }
        }
        if (m_active && !m_lostReported) {
            m_lostReported = true;
            report = true;
        }
    }
    if (report)
        emit ConnectionLost();
}

void TMWClientConnectionPool::Activate(const QString& clientName)
{
    if (Active())
        return;
    std::unique_ptr<TMWChannel> channel = m_transport->OpenChannel();
    TMWRequest logOn;
    logOn.kind = TMWRequest::LogOn;
    logOn.args = {clientName, 1};
    // The exchange runs unlocked, so a slow server does not block other users of the pool for the
    // whole request time-out.
    const TMWReply reply = TMWReply::Decode(channel->Exchange(logOn.Encode(), m_transport->RequestTimeout()));
    if (reply.status != TMWReply::Ok || reply.value.metaType().id() != QMetaType::QString)
        throw EMWException(QStringLiteral("The server refused the session: %1").arg(reply.value.toString()),
                           MWErrConnectFailed);
    // Declared outside the locked block, so the dead channels are destroyed after the mutex is
    // released.
    std::vector<std::unique_ptr<TMWChannel>> dead;
    {
        QMutexLocker lock(&m_mutex);
        dead.swap(m_dead);
        m_session = reply.value.toString();
        m_active = true;
        m_lostReported = false;
        // Starting from 0, Activate, Deactivate, Activate gives 1, 2, 3. A channel acquired under
        // 1 and released under 3 no longer matches and is closed instead of pooled.
        ++m_generation;
        Watch(channel.get());
        m_idle.push_back(std::move(channel));
    }
}

void TMWClientConnectionPool::Deactivate()
{
    std::vector<std::unique_ptr<TMWChannel>> closing;
    {
        QMutexLocker lock(&m_mutex);
        m_active = false;
        m_session.clear();
        ++m_generation;
        closing.swap(m_idle);
        for (auto& c : m_dead)
            closing.push_back(std::move(c));
        m_dead.clear();
        // All waiters in Acquire must wake, see that the pool is inactive and raise
        // MWErrNoConnection; otherwise they could wait for ever.
        m_freed.wakeAll();
    }
    // The channels are disconnected and destroyed without the mutex, which OnLost may be waiting
    // for in another thread.
    for (auto& c : closing)
        c->disconnect(this);
}

std::unique_ptr<TMWChannel> TMWClientConnectionPool::Acquire(quint64& generation)
{
    // Declared before the lock and so destroyed after it: channels parked by OnLost are freed
    // here, in a caller's thread, with the mutex released.
    std::vector<std::unique_ptr<TMWChannel>> dead;
    QMutexLocker lock(&m_mutex);
    dead.swap(m_dead);
    // A time-out of 0 becomes -1, which never expires. One deadline covers all rounds of the loop,
    // so waking without getting a channel does not extend the wait.
    QDeadlineTimer deadline(m_waitTimeoutMs > 0 ? qint64(m_waitTimeoutMs) : -1);
    for (;;) {
        if (!m_active)
            throw EMWException(QStringLiteral("Not connected to the server"), MWErrNoConnection);
        // Read again in each round, since the pool may have been deactivated and activated during
        // the wait.
        generation = m_generation;
        if (!m_idle.empty()) {
            std::unique_ptr<TMWChannel> c = std::move(m_idle.back());
            m_idle.pop_back();
            ++m_busy;
            return c;
        }
        if (m_busy < m_maxConnections) {
            // The slot is reserved before unlocking. With a limit of 8 and 7 busy, the next caller
            // already sees 8 and waits instead of opening a ninth connection.
            ++m_busy;
            lock.unlock();
            try {
                std::unique_ptr<TMWChannel> c = m_transport->OpenChannel();
                QMutexLocker relock(&m_mutex);
                Watch(c.get());
                return c;
            } catch (const EMWException& e) {
                bool report = false;
                {
                    QMutexLocker relock(&m_mutex);
                    // The reserved slot goes back, and one waiter may now try to open a connection
                    // itself.
                    --m_busy;
                    m_freed.wakeOne();
                    // A failure that began under an earlier generation says nothing about the
                    // present session, so it is not reported.
                    if (m_active && generation == m_generation && !m_lostReported) {
                        m_lostReported = true;
                        report = true;
                    }
                }
                if (report)
                    emit ConnectionLost();
                // Whatever code the transport gave, the caller gets MWErrConnectionLost.
                throw EMWException(e.Message(), MWErrConnectionLost);
            }
        }
        if (!m_freed.wait(&m_mutex, deadline))
            throw EMWException(QStringLiteral("No free connection to the server"), MWErrTimeout);
    }
}

// Must run once for each channel Acquire returned, or the busy count drifts from the real number.
void TMWClientConnectionPool::Release(std::unique_ptr<TMWChannel> channel, quint64 generation)
{
    QMutexLocker lock(&m_mutex);
    --m_busy;
    if (channel && !channel->IsBroken() && m_active && generation == m_generation)
        m_idle.push_back(std::move(channel));
    else if (channel)
        channel->disconnect(this);
    m_freed.wakeOne();
    lock.unlock();
    // A channel that is not kept closes here, outside the lock.
}

QVariant TMWClientConnectionPool::Call(const QString& service, const QString& version, const QString& function,
                                       const QVariantList& args, const TMWChannel::PieceSink& onPiece)
{
    quint64 generation = 0;
    std::unique_ptr<TMWChannel> channel = Acquire(generation);
    TMWRequest request;
    request.kind = TMWRequest::Call;
    {
        // Deactivate may clear the session at any moment, so it is copied under the lock.
        QMutexLocker lock(&m_mutex);
        request.session = m_session;
    }
    request.service = service;
    request.version = version;
    request.function = function;
    request.args = args;
    TMWReply reply;
    QByteArray collected;
    {
        // The guard returns the channel even when Exchange or Decode throws. Its block ends before
        // the status is handled, so no slot is held while ConnectionLost is emitted.
        auto release = qScopeGuard([&] { Release(std::move(channel), generation); });
        const TMWChannel::PieceSink collect = [&collected](const QByteArray& piece) { collected += piece; };
        reply = TMWReply::Decode(
            channel->Exchange(request.Encode(), m_transport->RequestTimeout(), onPiece ? onPiece : collect));
    }
    switch (reply.status) {
    case TMWReply::Ok:
        // Only filled when the caller gave no onPiece. The last piece comes as the reply value, so
        // pieces "ab" and "cd" with the value "ef" return "abcdef"; a value that is not bytes
        // cannot complete them.
        if (!collected.isEmpty()) {
            if (reply.value.metaType().id() != QMetaType::QByteArray)
                throw EMWException(QStringLiteral("Malformed reply"), MWErrProtocol);
            return QVariant(collected + reply.value.toByteArray());
        }
        return reply.value;
    case TMWReply::ServerError: throw EMWServerError(reply.value.toString());
    case TMWReply::SessionRefused:
    // An unknown status is handled like a refused session.
    default: {
        bool report = false;
        {
            QMutexLocker lock(&m_mutex);
            if (m_active && generation == m_generation && !m_lostReported) {
                m_lostReported = true;
                report = true;
            }
        }
        if (report)
            emit ConnectionLost();
        throw EMWException(QStringLiteral("The server no longer knows this session"), MWErrConnectionLost);
    }
    }
}
