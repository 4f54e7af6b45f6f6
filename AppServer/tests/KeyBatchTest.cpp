#include "ServerFixture.h"

#include "AppServer/Sessions.h"
#include "middleware/mwExceptions.h"

#include <QDeadlineTimer>

namespace {

// A session manager on a clock the test moves.
struct TManualClock
{
    qint64 Now = 1000000;
};

} // namespace

TEST(KeyBudget, NoSessionAndNoPeerWithoutAUserCanSpendTheKeySpace)
{
    TManualClock clock;
    TSessionManager sessions;
    sessions.SetClock([&clock] { return clock.Now; });
    const QString user = sessions.Create(QStringLiteral("client"), 1);
    sessions.SetUser(user, QStringLiteral("test"));
    // A logged-on session: a minute's worth at once, then it refills steadily.
    EXPECT_TRUE(sessions.TakeKeys(user, QStringLiteral("10.0.0.1"), TSessionManager::KeysPerMinute));
    EXPECT_FALSE(sessions.TakeKeys(user, QStringLiteral("10.0.0.1"), 1));
    clock.Now += 30000;
    EXPECT_FALSE(sessions.TakeKeys(user, QStringLiteral("10.0.0.1"), TSessionManager::KeysPerMinute / 2 + 1));
    EXPECT_TRUE(sessions.TakeKeys(user, QStringLiteral("10.0.0.1"), TSessionManager::KeysPerMinute / 2));
    // Another logged-on session of the same peer has its own.
    const QString other = sessions.Create(QStringLiteral("client"), 2);
    sessions.SetUser(other, QStringLiteral("test"));
    EXPECT_TRUE(sessions.TakeKeys(other, QStringLiteral("10.0.0.1"), 100));

    // Before log-on new sessions of one peer share its budget; another peer keeps its own.
    int batches = 0;
    for (int i = 0; i < 1000; ++i) {
        const QString anonymous = sessions.Create(QStringLiteral("client"), quint64(100 + i));
        if (!sessions.TakeKeys(anonymous, QStringLiteral("10.0.0.2"), 100))
            break;
        ++batches;
    }
    EXPECT_EQ(batches, TSessionManager::KeysPerMinuteBeforeLogOn / 100);
    const QString elsewhere = sessions.Create(QStringLiteral("client"), 5000);
    EXPECT_TRUE(sessions.TakeKeys(elsewhere, QStringLiteral("10.0.0.3"), 100));
    clock.Now += 60000;
    const QString later = sessions.Create(QStringLiteral("client"), 5001);
    EXPECT_TRUE(sessions.TakeKeys(later, QStringLiteral("10.0.0.2"), 100));
    EXPECT_FALSE(sessions.TakeKeys(QStringLiteral("no such session"), QStringLiteral("10.0.0.2"), 1));
}

class KeyBatchTest : public ServerTest
{};

TEST_P(KeyBatchTest, BeforeLogOnBatchesAreSmallAndOnePeerCannotSpendTheKeys)
{
    auto draw = [](TTestClient& c, int count) {
        try {
            return c.Client
                .Request(QStringLiteral("GlobalFuncsService"), QString(), QStringLiteral("getNextPkBatch"), {count})
                .toLongLong();
        } catch (const EMWServerError&) {
            return -1LL;
        }
    };
    const qlonglong start =
        RunOnServer(*m_server, QStringLiteral("SELECT next_value FROM key_sequence WHERE sequence_name = 'GLOBAL'"))
            .Rows.value(0)
            .value(0)
            .toLongLong();
    // The budget refills with time; the session clock stands still, so that a slow machine
    // does not refill it as fast as the loop below draws.
    const qint64 frozen = QDeadlineTimer::current().deadline();
    m_server->Sessions().SetClock([frozen] { return frozen; });
    auto first = NewClient(true, false);
    EXPECT_EQ(draw(*first, 100000), -1);
    EXPECT_EQ(draw(*first, 101), -1);
    EXPECT_GE(draw(*first, 100), start);
    // Session after session of one peer, each drawing what it may before log-on.
    int refused = 0;
    for (int i = 0; i < TSessionManager::KeysPerMinuteBeforeLogOn / 300 + 2 && refused == 0; ++i) {
        auto c = NewClient(true, false);
        for (int b = 0; b < 3; ++b)
            refused += draw(*c, 100) < 0 ? 1 : 0;
    }
    EXPECT_GT(refused, 0);
    const qlonglong after =
        RunOnServer(*m_server, QStringLiteral("SELECT next_value FROM key_sequence WHERE sequence_name = 'GLOBAL'"))
            .Rows.value(0)
            .value(0)
            .toLongLong();
    // A minute's worth and the first session's batch, drawn on the same peer budget.
    EXPECT_LE(after - start, TSessionManager::KeysPerMinuteBeforeLogOn + 100);
    // A user who logs on still draws keys.
    auto user = NewClient();
    EXPECT_GE(draw(*user, 100), after);
}

INSTANTIATE_TEST_SUITE_P(Backends, KeyBatchTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
