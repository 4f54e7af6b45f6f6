#pragma once

#include "vcl/Interfaces.h"

#include <QList>
#include <QMutex>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class ICallbackTimer;
using TTimerCallback = std::function<void(ICallbackTimer* Sender)>;

// A periodic callback off the main thread. The next tick comes one interval after the
// callback returned, never while it runs; exceptions of the callback are dropped.
class ICallbackTimer : public virtual IInterface
{
public:
    virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool AValue) = 0;
    virtual void SetInterval(int AMilliseconds) = 0;
    virtual int GetInterval() = 0;
    virtual void SetCallback(TTimerCallback ACallback) = 0;
    virtual TTimerCallback GetCallback() = 0;
    virtual void Start() = 0;
    virtual void WaitForCallback() = 0;
    virtual void Stop() = 0;
    virtual bool GetStopping() = 0;
};

// Each timer has its own thread, which waits out the interval and runs the tick.
class TQuorvelCallbackTimer : public TInterfacedObject, public ICallbackTimer
{
public:
    TQuorvelCallbackTimer();
    ~TQuorvelCallbackTimer() override;

    bool GetEnabled() override;
    void SetEnabled(bool AValue) override;
    void SetInterval(int AMilliseconds) override;
    int GetInterval() override;
    void SetCallback(TTimerCallback ACallback) override;
    TTimerCallback GetCallback() override;
    void Start() override { SetEnabled(true); }
    void WaitForCallback() override;
    void Stop() override;
    bool GetStopping() override;

private:
    // Shared with the timer's thread, which may outlive the object when the last reference
    // is dropped inside the callback.
    struct TState
    {
        std::mutex Mutex;
        std::condition_variable Changed;
        ICallbackTimer* Owner = nullptr;
        bool Stopping = false;
        bool InCallback = false;
        int Interval = 1000;
        TTimerCallback Callback;
        bool Enabled = false;
        quint64 Generation = 0; // moves on at every change, so a restart waits a full interval
        bool Quit = false;
    };
    static void Run(std::shared_ptr<TState> AState);
    static void Tick(TState& AState);

    std::shared_ptr<TState> m_state;
    std::thread m_thread;
};

// The process-wide maker and keeper of callback timers.
class TTimerManager
{
public:
    static TTimerManager* GetInstance();
    // A new timer, disabled, 1000 ms, already in the manager's list.
    TIntf<ICallbackTimer> CreateTimer();
    void Add(const TIntf<ICallbackTimer>& ATimer);
    // Stops every timer, waits until none is in its callback, then empties the list.
    void StopAll();
    int Count();

private:
    QMutex m_mutex;
    QList<TIntf<ICallbackTimer>> m_timers;
};
