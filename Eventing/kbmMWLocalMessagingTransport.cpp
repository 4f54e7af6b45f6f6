/*
 * Queues posted messages and hands them one by one to a single callback on a thread of its own.
 * Posting, subscribing and reading state share one mutex, and a condition variable wakes the
 * thread in Run, which delivers once Listen has been called. Stop ends the thread, and the
 * destructor calls it.
 */
#include "Eventing/kbmMWLocalMessagingTransport.h"

// The thread starts here and sleeps until Listen; m_thread is the last member declared, so the
// mutex and queue it uses already exist.
TkbmMWLocalMessagingServerTransport::TkbmMWLocalMessagingServerTransport() : m_thread([this] { Run(); }) {}

TkbmMWLocalMessagingServerTransport::~TkbmMWLocalMessagingServerTransport()
{
    Stop();
}

void TkbmMWLocalMessagingServerTransport::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    if (!m_thread.joinable())
        return;
    // A callback may call Stop on the delivery thread, which cannot join itself and is detached
    // instead. Either way the thread is no longer joinable, so a second Stop returns above.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

QString TkbmMWLocalMessagingServerTransport::NodeID() const
{
    std::lock_guard lock(m_mutex);
    return m_nodeID;
}

void TkbmMWLocalMessagingServerTransport::SetNodeID(const QString& AValue)
{
    std::lock_guard lock(m_mutex);
    m_nodeID = AValue;
}

void TkbmMWLocalMessagingServerTransport::SetOnMessage(TMessageCallback ACallback)
{
    std::lock_guard lock(m_mutex);
    m_onMessage = std::move(ACallback);
}

void TkbmMWLocalMessagingServerTransport::Subscribe(const QString& ASubject)
{
    std::lock_guard lock(m_mutex);
    m_subscriptions.append(ASubject);
}

void TkbmMWLocalMessagingServerTransport::Listen()
{
    {
        std::lock_guard lock(m_mutex);
        m_listening = true;
    }
    m_changed.notify_all();
}

bool TkbmMWLocalMessagingServerTransport::IsListening() const
{
    std::lock_guard lock(m_mutex);
    return m_listening;
}

bool TkbmMWLocalMessagingServerTransport::Stopping() const
{
    std::lock_guard lock(m_mutex);
    return m_quit;
}

void TkbmMWLocalMessagingServerTransport::PostInbound(const TEventMessage& AMessage)
{
    {
        std::lock_guard lock(m_mutex);
        m_inbound.push_back(AMessage);
    }
    m_changed.notify_all();
}

void TkbmMWLocalMessagingServerTransport::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_quit || (m_listening && !m_inbound.empty()); });
        if (m_quit)
            return;
        const TEventMessage message = std::move(m_inbound.front());
        m_inbound.pop_front();
        bool wanted = false;
        for (const QString& s : m_subscriptions)
            wanted = wanted || SubjectMatches(s, message.Subject);
        // The callback is copied and run without the lock, so it may post or subscribe, or be
        // replaced meanwhile; std::mutex is not recursive.
        const TMessageCallback callback = m_onMessage;
        lock.unlock();
        if (wanted && callback) {
            try {
                callback(message);
            } catch (...) {
                // A message the callback cannot take is dropped; the next one is delivered.
            }
        }
        lock.lock();
    }
}

bool TkbmMWLocalMessagingServerTransport::SubjectMatches(const QString& ASubscription, const QString& ASubject)
{
    const QStringList want = ASubscription.split(u'.');
    const QStringList have = ASubject.split(u'.');
    for (qsizetype i = 0; i < want.size(); ++i) {
        // Tested before the length check: "A.>" accepts "A" at i = 1, where "A.*" fails. "A.*"
        // against "A.B.C" passes the loop and fails on 2 against 3 tokens.
        if (want[i] == QLatin1String(">") && i == want.size() - 1)
            return true;
        if (i >= have.size())
            return false;
        if (want[i] != QLatin1String("*") && want[i] != have[i])
            return false;
    }
    return want.size() == have.size();
}
