// The hire cycle through the real server on PostgreSQL: N clients, each on its own TCP
// connection and logged-on session, repeat quote → read → on hire → closed → the on-hire count
// (with a key batch every hundred bookings) for a number of seconds. Reports service calls per
// second and their latency percentiles. Run by hand with the test services up (it takes a
// fresh database from QUORVEL_TEST_PG_URL and drops it):
//   hire_cycle_bench [--clients N] [--seconds S] [--servers 1|2]
#include "ServerFixture.h"
#include "TestDatabases.h"

#include "vcl/DateTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Looks for the name's first occurrence and converts the argument after it. The fallback is
// returned when the name is absent or is the last argument. Text that is not a number gives 0
// through toInt, which the callers' lower bound of 1 then raises.
int option(const QStringList& args, const QString& name, int fallback)
{
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int clients = qMax(1, option(args, QStringLiteral("--clients"), 20));
    const int seconds = qMax(1, option(args, QStringLiteral("--seconds"), 60));
    const int serverCount = qBound(1, option(args, QStringLiteral("--servers"), 1), 2);
    TTestDatabase database(TSqlBackend::PostgreSQL);
    if (!database.Available()) {
        std::fprintf(stderr, "hire_cycle_bench: %s\n", TTestDatabase::SkipReason());
        return 2;
    }
    // Servers and clients must hold the same key, so one is generated for the run and handed to
    // all of them.
    const TMWKey key = TMWKey::Generate();
    std::vector<std::unique_ptr<TAppServer>> servers;
    for (int s = 0; s < serverCount; ++s) {
        TAppServerOptions o;
        // Port 0 lets the system pick a free port, so two servers can run in one process; the
        // clients ask ListenPort() for the number chosen.
        o.Port = 0;
        o.DatabaseUrl = database.UrlText();
        servers.push_back(std::make_unique<TAppServer>(o, key));
        // Both servers work on the same database, so Init runs once, on the first server and
        // before it starts.
        if (s == 0)
            servers[0]->Init();
        servers.back()->Start();
    }
    CreateTestUser(*servers[0]);

    const QString query = QStringLiteral("KBMMW_QUERY"), version = QStringLiteral("kbmMW_1.0");
    std::atomic_bool failed{false};
    std::atomic<qint64> cycles{0};
    QMutex mutex;
    std::vector<qint64> latenciesNs;
    QElapsedTimer wall;
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    std::atomic_bool go{false};
    for (int t = 0; t < clients; ++t) {
        // t is captured by value because the loop goes on changing it; the other captures are
        // locals of main that outlive the threads through the joins below. Clients are dealt out
        // in turn: with two servers, clients 0, 2, 4 use the first and 1, 3, 5 the second.
        threads.emplace_back([&, t] {
            TAppServer& server = *servers[size_t(t % serverCount)];
            TTestClient c(key, server.ListenPort());
            // Latencies gather in a list of the thread's own, so the mutex is taken once at the
            // end and never between timed calls.
            std::vector<qint64> mine;
            try {
                c.Pool.Activate(QStringLiteral("bench"));
                LogOnTestUser(server, c.Pool);
                // Counted only after logging on, which keeps connection and logon out of the
                // measured time.
                ++ready;
                while (!go)
                    std::this_thread::yield();
                // A request that throws leaves before push_back, so only calls that returned have
                // a latency.
                auto timed = [&](const QString& service, const QString& v, const QString& function,
                                 const QVariantList& a) {
                    QElapsedTimer call;
                    call.start();
                    const QVariant reply = c.Client.Request(service, v, function, a);
                    mine.push_back(call.nsecsElapsed());
                    return reply;
                };
                // Starting with next above last forces a key batch on the first pass. A reply of
                // 501 sets last to 600; keys 501 to 600 serve a hundred bookings, then next is 601
                // and another batch is fetched.
                qlonglong next = 0, last = -1;
                // The clock is read only between cycles, so a cycle begun in time runs to its end.
                while (wall.elapsed() < seconds * 1000LL) {
                    if (next > last) {
                        next = timed(QStringLiteral("GlobalFuncsService"), QString(), QStringLiteral("getNextPkBatch"),
                                     {100})
                                   .toLongLong();
                        last = next + 99;
                    }
                    const QString no = QStringLiteral("B%1").arg(next++);
                    const QVariant at = QVariant::fromValue(Now());
                    timed(query, version, QStringLiteral("EXECUTE"),
                          {QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", UPDATEDAT) values "
                                          "(:no, 'QUOTE', :at)"),
                           QVariant(), QVariantList{no, at}});
                    timed(query, version, QStringLiteral("OPEN"),
                          {QStringLiteral("select * from \"Booking\" where \"Booking No\" = :no"), QVariant(),
                           QVariantList{no}});
                    for (const QString status : {QStringLiteral("ON HIRE"), QStringLiteral("CLOSED")})
                        timed(query, version, QStringLiteral("EXECUTE"),
                              {QStringLiteral("update \"Booking\" set \"Status\" = :status, UPDATEDAT = :at where "
                                              "\"Booking No\" = :no"),
                               QVariant(), QVariantList{status, at, no}});
                    timed(query, version, QStringLiteral("OPEN"),
                          {QStringLiteral("select count(*) as n from \"Booking\" where \"Status\" = 'ON HIRE'"),
                           QVariant(), QVariant()});
                    ++cycles;
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "client %d: %s\n", t, e.what());
                failed = true;
                // A client that fails before the start must still be counted, or main would wait
                // for it forever.
                ++ready;
            }
            QMutexLocker lock(&mutex);
            latenciesNs.insert(latenciesNs.end(), mine.begin(), mine.end());
        });
    }
    while (ready < clients)
        std::this_thread::yield();
    // The clock starts before the gate opens, since the threads read it as soon as they see go.
    wall.start();
    go = true;
    for (auto& t : threads)
        t.join();
    const double elapsed = wall.elapsed() / 1000.0;
    for (auto& s : servers)
        s->Stop();
    // One failed client makes the whole run fail without figures.
    if (failed || latenciesNs.empty())
        return 1;
    std::sort(latenciesNs.begin(), latenciesNs.end());
    // Needs the sorted list. Of 200 latencies, p50 takes index 100 and p99 index 198; the cap
    // keeps p = 1 inside the list. Nanoseconds become milliseconds.
    auto percentile = [&](double p) {
        return latenciesNs[std::min(latenciesNs.size() - 1, size_t(p * double(latenciesNs.size())))] / 1e6;
    };
    // A full cycle makes five calls, plus one key batch per hundred bookings, so calls/s comes to
    // about five times cycles/s.
    std::printf(
        "%d clients, %d server(s), %.1f s: %zu service calls, %.0f calls/s, %.0f hire cycles/s; "
        "latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
        clients, serverCount, elapsed, latenciesNs.size(), double(latenciesNs.size()) / elapsed,
        double(cycles) / elapsed, percentile(0.50), percentile(0.99), latenciesNs.back() / 1e6);
    return 0;
}
