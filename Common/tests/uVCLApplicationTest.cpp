#include "Common/uVCLApplication.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>
#include <gtest/gtest.h>

// Terminating before the message loop runs (a start-up that ends: the PIN form cancelled, no
// server) keeps the loop from starting, and leaves every later modal loop of the process working.
TEST(VCLApplicationTest, TerminatingBeforeTheLoopRunsLeavesLaterModalLoopsWorking)
{
    Application().Reset();
    const auto reset = qScopeGuard([] { Application().Reset(); });
    Application().Terminate();
    EXPECT_TRUE(Application().Terminated());
    Application().Run(); // returns at once: terminated

    for (int round = 0; round < 2; ++round) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
        EXPECT_EQ(loop.exec(), 7) << "round " << round << ": the loop ran until it was ended";
    }
}
