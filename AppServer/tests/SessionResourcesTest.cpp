#include "ServerFixture.h"

#include "middleware/mwClientQuery.h"

#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <dirent.h>
#include <unistd.h>
#include <thread>

namespace {

class SessionResourcesTest : public ServerTest
{};

// The descriptors this process holds: all of them, and those on the SQLite database's files.
struct TDescriptors
{
    int All = 0;
    int OnDatabase = 0;
};

TDescriptors descriptors(const QString& databasePath)
{
    TDescriptors d;
    const QByteArray base = QFileInfo(databasePath).canonicalFilePath().toLocal8Bit();
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return d;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        ++d.All;
        char target[4096];
        const ssize_t n = ::readlinkat(::dirfd(dir), e->d_name, target, sizeof target - 1);
        if (n > 0 && !base.isEmpty() && QByteArray(target, int(n)).startsWith(base))
            ++d.OnDatabase;
    }
    ::closedir(dir);
    return d;
}

// Not more than before, in all and on the database.
bool atMost(const TDescriptors& now, const TDescriptors& before)
{
    return now.All <= before.All && now.OnDatabase <= before.OnDatabase;
}

std::ostream& operator<<(std::ostream& os, const TDescriptors& d)
{
    return os << d.All << " descriptors, " << d.OnDatabase << " on the database";
}

TEST_P(SessionResourcesTest, ABurstOfSessionsGivesBackItsDescriptors)
{
    const QString path = GetParam() == TSqlBackend::SQLite ? m_db->Url().Path : QString();
    auto selectOne = [](TTestClient& c) {
        TMWClientQuery q;
        q.SetClient(&c.Client);
        q.SetSQL(QStringLiteral("select count(*) as n from demo_items"));
        q.Open();
        return q.FieldByName(QStringLiteral("n"))->AsInteger();
    };
    // What the server keeps for good (its threads, a first connection) is made before counting.
    {
        auto warm = NewClient();
        ASSERT_EQ(selectOne(*warm), 0);
    }
    auto settled = [&](const TDescriptors& target) {
        QTest::qWaitFor([&] { return m_server->Sessions().Count() == 0 && atMost(descriptors(path), target); }, 10000);
        return descriptors(path);
    };
    const TDescriptors before = settled(descriptors(path));
    ASSERT_EQ(m_server->Sessions().Count(), 0);
    // Sessions held at once, then sessions made and ended side by side in threads.
    std::vector<std::unique_ptr<TTestClient>> burst;
    for (int i = 0; i < 150; ++i) {
        burst.push_back(NewClient());
        ASSERT_EQ(selectOne(*burst.back()), 0);
    }
    EXPECT_EQ(m_server->Sessions().Count(), 150);
    burst.clear();
    EXPECT_PRED2(atMost, settled(before), before) << "after the sessions held at once";
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 60; ++i) {
                try {
                    TTestClient c(m_key, m_server->ListenPort());
                    c.Pool.Activate(QStringLiteral("test"));
                    LogOnTestUser(*m_server, c.Pool);
                    selectOne(c);
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_PRED2(atMost, settled(before), before) << "after the sessions made side by side";
    EXPECT_EQ(m_server->Sessions().Count(), 0);
}

// A peer that keeps its connection but never calls again (gone without a word): once its
// session has timed out, the connection and what it holds are given back.
TEST_P(SessionResourcesTest, ASilentConnectionEndsWithItsSession)
{
    TAppServerOptions o;
    o.Port = 0;
    o.DatabaseUrl = m_db->UrlText();
    o.PasswordIterations = TestPasswordIterations;
    o.SyncCommits = TestSyncCommits;
    // Long enough that a loaded machine does not end the session between the log-on and the query.
    o.SessionIdleTimeoutMs = 2000;
    TAppServer server(o, m_key);
    server.Start();
    const QString path = GetParam() == TSqlBackend::SQLite ? m_db->Url().Path : QString();
    const TDescriptors before = descriptors(path);
    {
        TTestClient silent(m_key, server.ListenPort());
        silent.Pool.Activate(QStringLiteral("silent"));
        LogOnTestUser(server, silent.Pool);
        TMWClientQuery q;
        q.SetClient(&silent.Client);
        q.SetSQL(QStringLiteral("select count(*) as n from demo_items"));
        q.Open();
        EXPECT_EQ(server.Sessions().Count(), 1);
        EXPECT_FALSE(atMost(descriptors(path), before)) << "the connection holds nothing to give back";
        QTest::qWaitFor([&] { return server.Sessions().Count() == 0; }, 15000);
        EXPECT_EQ(server.Sessions().Count(), 0);
        // The client's own socket is still open here: on the database file only the server's side counts.
        QTest::qWaitFor([&] { return descriptors(path).OnDatabase <= before.OnDatabase; }, 5000);
        EXPECT_EQ(descriptors(path).OnDatabase, before.OnDatabase);
    }
    server.Stop();
}

INSTANTIATE_TEST_SUITE_P(Backends, SessionResourcesTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
