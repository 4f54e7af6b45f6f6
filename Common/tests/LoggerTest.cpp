/*
 * Drives the process-wide logger and reads back the lines it writes through a TLogCapture. The
 * fixture replaces the timer clock with its own counter, so elapsed times are exact and no test
 * has to wait. The logger outlives each test, so the clock is put in before and taken out after.
 */
#include "CommonTestSupport.h"

#include "Common/quorvel.common.logging.h"

#include <QFileInfo>
#include <gtest/gtest.h>

class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        logger = TQuorvelLogger::GetLogger();
        // The clock reads the fixture's now at each call, so a test moves time by assigning to it.
        logger->SetClock([this] { return now; });
    }
    // The lambda holds a pointer to this fixture, which is destroyed after the test while the
    // logger lives on.
    void TearDown() override { logger->SetClock(nullptr); }

    TLogger* logger = nullptr;
    int now = 0;
};

TEST_F(LoggerTest, MissingConfigurationFileDoesNotStopLogging)
{
    EXPECT_FALSE(QFileInfo::exists(TQuorvelLogger::ConfigFileName()));
    EXPECT_TRUE(TQuorvelLogger::ConfigFileName().endsWith(QStringLiteral("/QuorvelLogger.config")));
    TLogCapture capture;
    EXPECT_EQ(TQuorvelLogger::GetLogger(), logger);
    logger->Info(QStringLiteral("still here"));
    EXPECT_EQ(capture.Messages(QStringLiteral("INFO")), QStringList{QStringLiteral("still here")});
}

TEST_F(LoggerTest, LogKindSelectsTheLevel)
{
    TLogCapture capture;
    const QString expected[] = {QStringLiteral("DEBUG"), QStringLiteral("INFO"),  QStringLiteral("WARN"),
                                QStringLiteral("ERROR"), QStringLiteral("FATAL"), QStringLiteral("OFF"),
                                QStringLiteral("OFF")};
    const int kinds[] = {0, 1, 2, 3, 4, 5, -1};
    for (int kind : kinds)
        logger->Log(kind, QString::number(kind));
    // Stops here on a wrong count, since the loop below indexes seven lines.
    ASSERT_EQ(capture.Lines().size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(capture.Lines()[i].Level, expected[i]) << "kind " << kinds[i];
        EXPECT_EQ(capture.Lines()[i].Message, QString::number(kinds[i]));
    }
}

TEST_F(LoggerTest, StopTimerOfAnUnknownNameSaysSo)
{
    TLogCapture capture;
    logger->StopTimer(QStringLiteral("never"), QStringLiteral("load"));
    EXPECT_EQ(capture.Messages(QStringLiteral("DEBUG")), QStringList{QStringLiteral("Invalid Name : never - load")});
}

TEST_F(LoggerTest, TimersRestartAndIgnoreCase)
{
    TLogCapture capture;
    now = 1000;
    logger->StartTimer(QStringLiteral("Open"));
    now = 5000;
    logger->StartTimer(QStringLiteral("OPEN")); // the same timer, restarted
    now = 5250;
    logger->StopTimer(QStringLiteral("open"), QStringLiteral("first"));
    now = 6000;
    logger->StopTimer(QStringLiteral("Open"), QStringLiteral("second")); // runs on from the stop
    // 250 is 5250 - 5000, counted from the restart and not from 1000. 750 is 6000 - 5250, because
    // stopping also restarts. The line shows the name as passed to StopTimer, not as first
    // started.
    EXPECT_EQ(capture.Messages(QStringLiteral("DEBUG")),
              (QStringList{QStringLiteral("open Method took Log : 250 - first"),
                           QStringLiteral("Open Method took Log : 750 - second")}));
}

// An empty name is ignored by both calls; stopping does not even write the "Invalid Name" line.
TEST_F(LoggerTest, EmptyTimerNameDoesNothing)
{
    TLogCapture capture;
    logger->StartTimer(QString());
    logger->StopTimer(QString(), QStringLiteral("x"));
    EXPECT_TRUE(capture.Lines().isEmpty());
}
