#include "Eventing/quorvel.startup.h"
#include "Eventing/quorvel.timers.h"
#include "EventingTestSupport.h"

#include <QScopeGuard>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace {

class TCountingStartup : public TInterfacedObject, public IStartup
{
public:
    void Start() override { ++Starts; }
    void Stop() override {}
    int Starts = 0;
};

// A gate the test opens: a callback blocks in it until the test lets it go.
struct TGate
{
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Open = false;
    void Wait()
    {
        std::unique_lock lock(Mutex);
        Changed.wait(lock, [&] { return Open; });
    }
    void Release()
    {
        {
            std::lock_guard lock(Mutex);
            Open = true;
        }
        Changed.notify_all();
    }
};

} // namespace

TEST(StartupManager, KeepsRegistrationsUntilCleared)
{
    TStartupManager* m = TStartupManager::GetInstance();
    m->Clear();
    auto* s = new TCountingStartup;
    TIntf<IStartup> ref(s);
    m->Register(ref);
    m->Register(ref);
    ASSERT_EQ(m->Count(), 2);
    m->Item(1)->Start();
    EXPECT_EQ(s->Starts, 1);
    EXPECT_EQ(s->RefCount(), 3);
    m->Clear();
    EXPECT_EQ(m->Count(), 0);
    EXPECT_EQ(s->RefCount(), 1);
}

TEST(CallbackTimer, NewTimerIsDisabledWithOneSecondAndListed)
{
    const int before = TTimerManager::GetInstance()->Count();
    const TIntf<ICallbackTimer> t = TTimerManager::GetInstance()->CreateTimer();
    EXPECT_FALSE(t->GetEnabled());
    EXPECT_EQ(t->GetInterval(), 1000);
    EXPECT_EQ(TTimerManager::GetInstance()->Count(), before + 1);
    t->Stop();
}

TEST(CallbackTimer, SlowCallbackIsNeverEnteredTwiceAndFailuresTickAgain)
{
    TIntf<ICallbackTimer> t(new TQuorvelCallbackTimer);
    std::atomic<int> inside{0}, maxInside{0}, calls{0};
    QSemaphore release;
    // Whatever stops the test early, no callback is left waiting for its release.
    const auto releaseAll = qScopeGuard([&] { release.release(1000000); });
    t->SetInterval(1);
    t->SetCallback([&](ICallbackTimer*) {
        const int now = ++inside;
        maxInside = std::max(maxInside.load(), now);
        // Held until the test has seen this call running, many intervals: a second entry would show.
        release.acquire();
        --inside;
        ++calls;
        throw std::runtime_error("every tick fails");
    });
    t->Start();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(WaitUntil([&] { return inside.load() == 1 && calls.load() == i; })) << "call " << i;
        release.release();
    }
    ASSERT_TRUE(WaitUntil([&] { return calls.load() >= 5; }));
    t->Stop();
    release.release(1000000);
    t->WaitForCallback();
    EXPECT_EQ(maxInside.load(), 1);
    EXPECT_FALSE(t->GetEnabled());
}

TEST(CallbackTimer, StopInsideTheCallbackEndsTheTimer)
{
    TIntf<ICallbackTimer> t(new TQuorvelCallbackTimer);
    std::atomic<int> calls{0};
    t->SetInterval(1);
    t->SetCallback([&](ICallbackTimer* sender) {
        ++calls;
        sender->Stop();
    });
    t->Start();
    ASSERT_TRUE(WaitUntil([&] { return calls.load() == 1 && !t->GetEnabled(); }));
    EXPECT_TRUE(t->GetStopping());
    // Enabling again is what the end of a callback would do; a stopped timer stays off.
    EXPECT_EQ(calls.load(), 1);
}

TEST(CallbackTimer, NewIntervalAppliesToARunningTimer)
{
    TIntf<ICallbackTimer> t(new TQuorvelCallbackTimer);
    std::atomic<int> calls{0};
    t->SetCallback([&](ICallbackTimer*) { ++calls; });
    t->SetInterval(3600000);
    t->Start();
    t->SetInterval(1); // an hour's wait would fail the test; the new interval restarts it
    ASSERT_TRUE(WaitUntil([&] { return calls.load() >= 2; }));
    t->Stop();
}

TEST(TimerManager, StopAllReturnsOnlyAfterRunningCallbacksEnded)
{
    TTimerManager* m = TTimerManager::GetInstance();
    const TIntf<ICallbackTimer> t = m->CreateTimer();
    TGate gate;
    std::atomic<bool> entered{false}, finished{false};
    t->SetInterval(1);
    t->SetCallback([&](ICallbackTimer*) {
        entered = true;
        gate.Wait();
        finished = true;
    });
    t->Start();
    ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
    // The callback is let go once the stop has disabled the timer: StopAll is then waiting for it.
    std::thread releaser([&] {
        WaitUntil([&] { return !t->GetEnabled(); });
        gate.Release();
    });
    m->StopAll();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(m->Count(), 0);
    EXPECT_FALSE(t->GetEnabled());
    releaser.join();
}
