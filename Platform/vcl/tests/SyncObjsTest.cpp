/*
 * Checks with real threads that the critical section admits its owner again, keeps other threads
 * out, and is released by its guard.
 */
#include "vcl/SyncObjs.h"

#include <gtest/gtest.h>
#include <thread>

TEST(SyncObjsTest, CriticalSectionIsReentrantAndExcludesOtherThreads)
{
    TCriticalSection cs;
    cs.Enter();
    ASSERT_TRUE(cs.TryEnter()); // the same thread again
    {
        TCriticalSectionGuard guard(cs);
        bool otherGotIt = true;
        // Joining before the flag is read makes the plain bool free of a data race.
        std::thread([&] { otherGotIt = cs.TryEnter(); }).join();
        EXPECT_FALSE(otherGotIt);
    }
    // One Leave for each explicit entry; the guard has already undone its own.
    cs.Leave();
    cs.Leave();

    bool otherGotIt = false;
    std::thread([&] {
        otherGotIt = cs.TryEnter();
        if (otherGotIt)
            cs.Leave();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(SyncObjsTest, GuardSerialisesUpdates)
{
    TCriticalSection cs;
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            TCriticalSectionGuard guard(cs);
            TCriticalSectionGuard nested(cs);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
}
