#pragma once

#include "Eventing/quorvel.eventing.h"

#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The engine's in-process messaging hub: an inbound queue and a delivery thread that hands
// every queued message matching one of its subscriptions to the message callback, in order.
// Subject matching: tokens separated by "."; "*" matches one token, a final ">" the rest of
// the subject, including nothing ("A.>" matches "A" and "A.B.C").
class TkbmMWLocalMessagingServerTransport
{
public:
    using TMessageCallback = std::function<void(const TEventMessage& AMessage)>;

    TkbmMWLocalMessagingServerTransport();
    ~TkbmMWLocalMessagingServerTransport();

    QString NodeID() const;
    void SetNodeID(const QString& AValue);
    void SetOnMessage(TMessageCallback ACallback);
    void Subscribe(const QString& ASubject);
    // Messages wait in the queue until the hub listens.
    void Listen();
    // Always listening once started.
    bool IsListening() const;
    void PostInbound(const TEventMessage& AMessage);
    // Ends delivery: a message being handed over finishes first. Called again, it does nothing.
    void Stop();
    // True while the delivery thread is stopping: a wait for the main thread gives up.
    bool Stopping() const;
    // The delivery thread's id, to tell whether a call comes from it.
    std::thread::id DeliveryThreadID() const { return m_thread.get_id(); }

    static bool SubjectMatches(const QString& ASubscription, const QString& ASubject);

private:
    void Run();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TEventMessage> m_inbound;
    QStringList m_subscriptions;
    TMessageCallback m_onMessage;
    QString m_nodeID;
    bool m_listening = false;
    bool m_quit = false;
    std::thread m_thread;
};
