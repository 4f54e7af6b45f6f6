/*
 * Runs periodic callbacks, each timer on a thread of its own, and keeps a list of timers that can
 * be stopped together. The setters change a shared state under its mutex and wake the thread,
 * which then works out its wait afresh. When an interval passes undisturbed, Run hands over to
 * Tick, which calls the callback with the mutex released.
 */
#include "Eventing/quorvel.timers.h"

#include <chrono>

TQuorvelCallbackTimer::TQuorvelCallbackTimer() : m_state(std::make_shared<TState>())
{
    m_state->Owner = this;
    // The thread starts last, when the state is complete, and sleeps until the timer is enabled.
    m_thread = std::thread(&TQuorvelCallbackTimer::Run, m_state);
}

TQuorvelCallbackTimer::~TQuorvelCallbackTimer()
{
    {
        std::lock_guard lock(m_state->Mutex);
        m_state->Quit = true;
        // A tick that has not read the owner yet must not pass on an object that is being
        // destroyed.
        m_state->Owner = nullptr;
    }
    m_state->Changed.notify_all();
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach(); // freed from inside its own callback: the thread ends by itself
    else
        m_thread.join();
}

void TQuorvelCallbackTimer::Run(std::shared_ptr<TState> AState)
{
    TState& s = *AState;
    std::unique_lock lock(s.Mutex);
    while (!s.Quit) {
        if (!s.Enabled) {
            // A spurious wake does no harm, as the loop tests the flags again.
            s.Changed.wait(lock);
            continue;
        }
        const quint64 generation = s.Generation;
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(s.Interval);
        // True means that something changed, so the wait starts over. With 1000 ms running,
        // SetInterval(200) after 400 ms moves the tick to 600 ms.
        if (s.Changed.wait_until(lock, due, [&] { return s.Quit || !s.Enabled || s.Generation != generation; }))
            continue;
        // Tick takes the same mutex, which is not recursive.
        lock.unlock();
        Tick(s);
        lock.lock();
    }
}

void TQuorvelCallbackTimer::Tick(TState& s)
{
    TTimerCallback callback;
    ICallbackTimer* sender = nullptr;
    {
        std::lock_guard lock(s.Mutex);
        if (s.Stopping) {
            s.Enabled = false;
            return;
        }
        if (s.InCallback)
            return;
        s.InCallback = true;
        // Copied so that the callback runs without the lock and may call the timer's own methods,
        // even SetCallback.
        callback = s.Callback;
        sender = s.Owner;
    }
    try {
        if (callback)
            callback(sender);
    } catch (...) {
        // A failing callback ticks again one interval later.
    }
    {
        std::lock_guard lock(s.Mutex);
        s.InCallback = false;
        if (s.Stopping)
            s.Enabled = false;
        else
            ++s.Generation; // the next interval counts from the end of this callback
    }
    s.Changed.notify_all();
}

bool TQuorvelCallbackTimer::GetEnabled()
{
    std::lock_guard lock(m_state->Mutex);
    return m_state->Enabled;
}

void TQuorvelCallbackTimer::SetEnabled(bool AValue)
{
    {
        std::lock_guard lock(m_state->Mutex);
        // Enabling a running timer again does not push back its next tick.
        if (m_state->Enabled == AValue)
            return;
        m_state->Enabled = AValue;
        ++m_state->Generation;
    }
    m_state->Changed.notify_all();
}

void TQuorvelCallbackTimer::SetInterval(int AMilliseconds)
{
    {
        std::lock_guard lock(m_state->Mutex);
        // Zero and negative intervals become 1 ms, so the thread cannot spin.
        m_state->Interval = qMax(1, AMilliseconds);
        ++m_state->Generation; // a running timer starts the new interval now
    }
    m_state->Changed.notify_all();
}

int TQuorvelCallbackTimer::GetInterval()
{
    std::lock_guard lock(m_state->Mutex);
    return m_state->Interval;
}

void TQuorvelCallbackTimer::SetCallback(TTimerCallback ACallback)
{
    std::lock_guard lock(m_state->Mutex);
    m_state->Callback = std::move(ACallback);
}

TTimerCallback TQuorvelCallbackTimer::GetCallback()
{
    std::lock_guard lock(m_state->Mutex);
    return m_state->Callback;
}

void TQuorvelCallbackTimer::WaitForCallback()
{
    if (m_thread.get_id() == std::this_thread::get_id())
        return; // asked from inside the callback, which cannot end while it waits
    std::unique_lock lock(m_state->Mutex);
    m_state->Changed.wait(lock, [&] { return !m_state->InCallback; });
}

void TQuorvelCallbackTimer::Stop()
{
    {
        std::lock_guard lock(m_state->Mutex);
        // Set before disabling: a tick already past its wait sees the flag and skips the callback.
        m_state->Stopping = true;
    }
    SetEnabled(false);
}

bool TQuorvelCallbackTimer::GetStopping()
{
    std::lock_guard lock(m_state->Mutex);
    return m_state->Stopping;
}

TTimerManager* TTimerManager::GetInstance()
{
    static TTimerManager* instance = new TTimerManager; // lives until the process ends
    return instance;
}

TIntf<ICallbackTimer> TTimerManager::CreateTimer()
{
    TIntf<ICallbackTimer> timer(new TQuorvelCallbackTimer);
    Add(timer);
    return timer;
}

void TTimerManager::Add(const TIntf<ICallbackTimer>& ATimer)
{
    QMutexLocker lock(&m_mutex);
    m_timers.append(ATimer);
}

void TTimerManager::StopAll()
{
    QList<TIntf<ICallbackTimer>> timers;
    {
        QMutexLocker lock(&m_mutex);
        timers.swap(m_timers);
    }
    // All are stopped before the first wait, so no later timer begins a callback while an earlier
    // one is waited for.
    for (const auto& t : timers)
        t->Stop();
    for (const auto& t : timers)
        t->WaitForCallback();
}

int TTimerManager::Count()
{
    QMutexLocker lock(&m_mutex);
    return int(m_timers.size());
}
