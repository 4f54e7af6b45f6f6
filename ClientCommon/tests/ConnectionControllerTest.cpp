/*
 * Checks the retry loop that connects to the server: up to five attempts, five seconds apart,
 * stopped early by success, an abort or a cancel. TVirtualClockRun replaces the controller's sleep
 * with a counter, so waits cost no real time and each attempt can be stamped with its virtual
 * time. Attempts and waits run on the connect thread while statuses are shown on the main thread,
 * so state touched by both is atomic or locked. A test sets its callbacks, calls Run() and then
 * compares attempt times, statuses and the final clock.
 */
#include "ClientCommon/uConnectionController.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// A controller on a virtual clock: the connect thread's waits advance it at once.
struct TVirtualClockRun
{
    // Atomic because the connect thread advances it during waits while the test's thread reads it.
    std::atomic<int> Now{0};
    std::mutex Lock;
    QList<int> AttemptTimes;
    QStringList Statuses;
    // Called at every step of a wait with the clock's time (the connect thread).
    std::function<void(int)> DuringWait;
    // Declared last so that it is destroyed first: its callbacks capture this object and use the
    // members above.
    TConnectionController Controller;

    explicit TVirtualClockRun(std::function<void(int Attempt, bool& Connected, QString& Message, bool& Abort)> AAttempt)
    {
        // The clock moves before DuringWait is called, so a callback sees the time at the end of
        // the step and can cancel at an exact moment.
        Controller.ThreadSleep = [this](int ms) {
            Now += ms;
            if (DuringWait)
                DuringWait(Now);
        };
        Controller.OnStatus = [this](TConnectionController&, const QString& text, bool&) { Statuses.append(text); };
        Controller.OnAttempt = [this, AAttempt](TConnectionController&, bool& connected, QString& message,
                                                bool& abort) {
            std::lock_guard lock(Lock);
            // Recorded before the callback runs, so an attempt that throws is still counted, and
            // the list's size gives the attempt number starting at 1.
            AttemptTimes.append(Now);
            AAttempt(int(AttemptTimes.size()), connected, message, abort);
        };
    }
};

QString Status(int n)
{
    return QStringLiteral("Connecting to Quorvel Server,\r\n attempt %1 of 5").arg(n);
}

} // namespace

TEST(ConnectionControllerTest, FiveAttemptsFiveSecondsApartWhenNoneConnects)
{
    TVirtualClockRun run([](int, bool&, QString&, bool&) {});
    EXPECT_FALSE(run.Controller.Run());
    EXPECT_EQ(run.AttemptTimes, (QList<int>{0, 5000, 10000, 15000, 20000}));
    EXPECT_EQ(run.Statuses, (QStringList{Status(1), Status(2), Status(3), Status(4), Status(5)}));
    EXPECT_EQ(run.Controller.AttemptsLeft(), 0);
    // Five attempts have four waits between them: 4 * 5000 = 20000.
    EXPECT_EQ(run.Now, 20000) << "no wait after the fifth attempt";
}

TEST(ConnectionControllerTest, SecondAttemptConnects)
{
    TVirtualClockRun run([](int attempt, bool& connected, QString&, bool&) { connected = attempt == 2; });
    EXPECT_TRUE(run.Controller.Run());
    EXPECT_EQ(run.AttemptTimes, (QList<int>{0, 5000}));
    EXPECT_EQ(run.Statuses, (QStringList{Status(1), Status(2)}));
}

TEST(ConnectionControllerTest, AbortStopsTheAttemptsAndKeepsItsMessage)
{
    TVirtualClockRun run([](int, bool&, QString& message, bool& abort) {
        message = QStringLiteral("Account suspended");
        abort = true;
    });
    EXPECT_FALSE(run.Controller.Run());
    EXPECT_EQ(run.AttemptTimes.size(), 1);
    EXPECT_TRUE(run.Controller.Aborted());
    // An abort also counts as a cancel, so code that asks just for Cancel() stops as well.
    EXPECT_TRUE(run.Controller.Cancel());
    EXPECT_EQ(run.Controller.StatusText(), QStringLiteral("Account suspended"));
    EXPECT_EQ(run.Now, 0);
}

TEST(ConnectionControllerTest, CancelInTheStatusEndsTheAttemptsAfterTheOneItAnnounces)
{
    // The status shows while its attempt runs: that attempt goes ahead, no wait and no
    // further attempt follow.
    TVirtualClockRun run([](int, bool&, QString&, bool&) {});
    // Replaces the recorder installed by the constructor, so it has to append the text itself.
    run.Controller.OnStatus = [&](TConnectionController&, const QString& text, bool& cancel) {
        run.Statuses.append(text);
        cancel = true;
    };
    EXPECT_FALSE(run.Controller.Run());
    EXPECT_EQ(run.AttemptTimes, QList<int>{0});
    EXPECT_EQ(run.Statuses, QStringList{Status(1)});
    EXPECT_EQ(run.Now, 0);
    EXPECT_TRUE(run.Controller.Cancel());
}

TEST(ConnectionControllerTest, TheAttemptRunsWhileItsStatusIsStillShowing)
{
    // The first status holds the main thread until its attempt has run: a hand-over that
    // waited for the status would see no attempt before the deadline.
    std::atomic<bool> attempted{false};
    bool attemptedDuringTheStatus = false;
    TVirtualClockRun run([&](int attempt, bool& connected, QString&, bool&) {
        attempted = true;
        connected = attempt == 2;
    });
    run.Controller.OnStatus = [&](TConnectionController&, const QString& text, bool&) {
        run.Statuses.append(text);
        if (run.Statuses.size() > 1)
            return;
        // This deadline runs in real time, because the virtual clock does not move while an
        // attempt is awaited.
        QDeadlineTimer deadline(5000);
        while (!attempted && !deadline.hasExpired())
            QThread::msleep(1);
        // Taken at the end of the first status; reading the value after Run() would show true even
        // if the attempt had come later.
        attemptedDuringTheStatus = attempted;
    };
    EXPECT_TRUE(run.Controller.Run());
    EXPECT_TRUE(attemptedDuringTheStatus);
    EXPECT_EQ(run.AttemptTimes, (QList<int>{0, 5000}));
    EXPECT_EQ(run.Statuses, (QStringList{Status(1), Status(2)})) << "every attempt's status still shows, in order";
}

TEST(ConnectionControllerTest, CancelDuringAWaitEndsItAndStopsFurtherAttempts)
{
    TVirtualClockRun run([](int, bool&, QString&, bool&) {});
    run.DuringWait = [&](int now) {
        // The equality needs a wait step that lands on exactly 7000, two seconds into the second
        // wait; a step length that skips it would never cancel.
        if (now == 7000)
            run.Controller.RequestCancel();
    };
    EXPECT_FALSE(run.Controller.Run());
    EXPECT_EQ(run.AttemptTimes, (QList<int>{0, 5000}));
    EXPECT_EQ(run.Now, 7000) << "the wait ends at the step of the cancel";
    EXPECT_EQ(run.Statuses, (QStringList{Status(1), Status(2)}));
}

TEST(ConnectionControllerTest, AFailedRefreshBeforeAnAttemptDoesNotSkipIt)
{
    TVirtualClockRun run([](int attempt, bool& connected, QString&, bool&) { connected = attempt == 3; });
    int refreshes = 0;
    // The exception is thrown before each of the three attempts, and the third still connects. A
    // refresh is a help to the attempt and not a condition for it.
    run.Controller.BeforeAttempt = [&] {
        ++refreshes;
        throw std::runtime_error("discovery down");
    };
    EXPECT_TRUE(run.Controller.Run());
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(run.AttemptTimes, (QList<int>{0, 5000, 10000}));
}

TEST(ConnectionControllerTest, AnAttemptThatRaisesCountsAsFailed)
{
    TVirtualClockRun run([](int attempt, bool& connected, QString&, bool&) {
        // The exception must stay inside the controller: if it left the connect thread's function,
        // the program would be terminated.
        if (attempt == 1)
            throw std::runtime_error("transport");
        connected = true;
    });
    EXPECT_TRUE(run.Controller.Run());
    EXPECT_EQ(run.AttemptTimes, (QList<int>{0, 5000}));
}
