// The middleware beside its peers in one executable, at 10,000, 100,000 and 1,000,000 rows of
// 12 fields: a named query through the whole stack (sealed frames, zlib, AES-GCM, loopback TCP,
// the server, SQLite, the dataset stream both ways) beside the same read straight from SQLite
// with QtSql; the resolver beside QtSql running the same statements prepared once in one
// transaction; and a publish through TMWNatsConnection beside bare libnats. Each benchmark
// reports the peak memory it added over what the process held before it (peak_MB).
#include "AppServer/AppServer.h"
#include "AppServer/PortalUsers.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwClientTransport.h"
#include "middleware/mwConnectionPool.h"
#include "middleware/mwNats.h"
#include "middleware/mwPooledSimpleClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <nats/nats.h>

#include <malloc.h>
#include <map>
#include <memory>

namespace {

// Both read benchmarks run this same text, so they differ only in the path the rows take.
const QString Query = QStringLiteral("select * from demo_items order by item_pkey");

// Peak memory of this process from a mark on, through the kernel's high-water mark. Only with
// QUORVEL_BENCH_PEAK=1: handing freed memory back first makes the timed run fault it in again,
// so times and peaks come from separate runs.
struct PeakMemory
{
    // Declared with its own initializer, so it is set before the constructor body tests it.
    const bool on = qEnvironmentVariableIntValue("QUORVEL_BENCH_PEAK") == 1;
    // The name must carry its colon, as in "VmHWM:". The line "VmHWM:   2048 kB" is cut to "2048
    // kB", split at the blank and returned as 2048 * 1024 bytes. Gives 0 when the file or the line
    // is not there.
    static qint64 Field(const char* name)
    {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(name))
                return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLongLong() * 1024;
        return 0;
    }
    qint64 base = 0;
    PeakMemory()
    {
        if (!on)
            return;
        malloc_trim(0); // what earlier runs freed goes back, so it does not hide this run's peak
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5"); // resets the high-water mark to the current size
        // Taken after the reset, so the later high-water mark less this value is what the run
        // added.
        base = Field("VmRSS:");
    }
    // Call it straight after the timed loop, before anything else can raise the mark. The figure
    // is in units of 1,048,576 bytes; with measuring off no counter appears at all.
    void Report(benchmark::State& state) const
    {
        if (on)
            state.counters["peak_MB"] = double(Field("VmHWM:") - base) / (1024.0 * 1024.0);
    }
};

// A server over an SQLite file of rows demonstration items, and a client of it over TCP.
struct Stack
{
    // Members are destroyed in reverse order, and the declarations rely on it: the client goes
    // before the pool it uses, the pool before its transport, the server after its clients, and
    // the directory with the database file last.
    QTemporaryDir dir;
    TMWKey key = TMWKey::Generate();
    std::unique_ptr<TAppServer> server;
    TMWClientTransport transport;
    std::unique_ptr<TMWClientConnectionPool> pool;
    std::unique_ptr<TMWPooledSimpleClient> client;

    explicit Stack(int rows)
    {
        TAppServerOptions o;
        o.Port = 0;
        o.DatabaseUrl = QStringLiteral("sqlite:") + DbPath();
        server = std::make_unique<TAppServer>(o, key);
        server->Init();
        server->Start();
        {
            // The seeding has a scope of its own, as Qt wants every query and handle of a named
            // connection gone before the connection is closed.
            QSqlDatabase db = server->Database().Open(QStringLiteral("bench-seed"));
            server->Database().Begin(db);
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO demo_items VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (int i = 0; i < rows; ++i) {
                // The values follow the table's column order. The key is padded to seven digits so
                // that ordering by text gives row order: item-0000009 comes before item-0000010.
                // The fifth value, quantity, is the row number itself, which changedRowsSql
                // depends on. The two dates are day numbers that move on one hour per row.
                const QVariantList values{QStringLiteral("item-%1").arg(i, 7, 10, QLatin1Char('0')),
                                          QStringLiteral("Item number %1").arg(i),
                                          QStringLiteral("C%1").arg(i % 100),
                                          QStringLiteral("category %1").arg(i % 7),
                                          i,
                                          i * 1.25,
                                          i * 0.5,
                                          45000.0 + i / 24.0,
                                          45001.0 + i / 24.0,
                                          i % 2 ? -1 : 0,
                                          QStringLiteral("notes for row %1").arg(i),
                                          QStringLiteral("owner-%1").arg(i % 10)};
                for (int c = 0; c < values.size(); ++c)
                    q.bindValue(c, values[c]);
                q.exec();
            }
            server->Database().Commit(db);
            // An empty query replaces the prepared one and so releases its statement; the handle
            // is emptied likewise before Close.
            q = QSqlQuery();
            TPortalUsers::CreateUser(server->Database(), db, QStringLiteral("bench"), QStringLiteral("bench password"),
                                     1000);
            db = QSqlDatabase();
        }
        TServerDatabase::Close(QStringLiteral("bench-seed"));
        transport.SetHost(QStringLiteral("127.0.0.1"));
        transport.SetPort(server->ListenPort());
        transport.SetKey(key);
        transport.SetRequestTimeout(600000);
        pool = std::make_unique<TMWClientConnectionPool>(&transport);
        // The order counts: the transport needs host, port and key before the pool is activated,
        // and the logon comes before the client that works through this pool is made.
        pool->Activate(QStringLiteral("bench"));
        pool->Call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                   {QStringLiteral("bench"), QStringLiteral("bench password")});
        client = std::make_unique<TMWPooledSimpleClient>(pool.get());
    }

    QString DbPath() const { return dir.filePath(QStringLiteral("bench.db")); }
};

// Builds the server and its data on the first request for a size and keeps them to the end of the
// process. The benchmarks call it before their loops, so seeding is never timed; the first one to
// use a size pays for it.
Stack& stack(int rows)
{
    static std::map<int, std::unique_ptr<Stack>> stacks;
    auto& s = stacks[rows];
    if (!s)
        s = std::make_unique<Stack>(rows);
    return *s;
}

void BM_Query_FullStack(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Stack& s = stack(rows);
    // Cleared once per call of the function. As the benchmark is registered with one iteration,
    // every timed pass starts with that cache empty.
    TMWClientQuery::ClearFieldDefsCache();
    // Made after the stack exists, so the memory of server and seeding belongs to the base and not
    // to the peak.
    PeakMemory peak;
    for (auto _ : state) {
        // The query object lives inside the loop, so releasing its rows is timed along with
        // opening it.
        TMWClientQuery q;
        q.SetClient(s.client.get());
        q.SetSQL(Query);
        q.Open();
        if (q.RecordCount() != rows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(q.RecordCount());
    }
    peak.Report(state);
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_Query_QtSqlDirect(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Stack& s = stack(rows);
    {
        // Opens the file the stack's server also uses, on a connection of its own. The enclosing
        // block ends the handle's life before removeDatabase, which Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-direct"));
        db.setDatabaseName(s.DbPath());
        db.open();
        PeakMemory peak;
        for (auto _ : state) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(Query);
            // All rows are kept until the end of the pass, so this side too finishes with the
            // whole result in memory. Forward-only reading avoids a second copy inside the query.
            QList<QVariantList> read;
            while (q.next()) {
                QVariantList row;
                row.reserve(12);
                for (int c = 0; c < 12; ++c)
                    row.append(q.value(c));
                read.append(std::move(row));
            }
            if (read.size() != rows)
                state.SkipWithError("wrong row count");
            benchmark::DoNotOptimize(read);
        }
        peak.Report(state);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-direct"));
    state.SetItemsProcessed(state.iterations() * rows);
}

// The rows the resolve benchmarks change: the first changed of the table.
QString changedRowsSql(int changed)
{
    // Since quantity equals the row number, a limit of 1000 picks exactly rows 0 to 999. The
    // resolve benchmarks change only notes, so the same rows are found in each round.
    return QStringLiteral("select * from demo_items where quantity < %1 order by item_pkey").arg(changed);
}

void BM_Resolve_Ours(benchmark::State& state)
{
    const int changed = int(state.range(0));
    Stack& s = stack(int(state.range(1)));
    TMWClientTransactionResolver resolver(s.client.get());
    // Static, because each repetition calls the function anew: a local counter would start over
    // and write the text the rows already hold.
    static int round = 0; // every round writes new values
    PeakMemory peak;
    for (auto _ : state) {
        // Loading and editing the rows are kept off the clock. Timing covers Resolve and, as the
        // dataset ends with the pass, its destruction.
        state.PauseTiming();
        TMWClientQuery q;
        q.SetClient(s.client.get());
        q.SetSQL(changedRowsSql(changed));
        q.SetTableName(QStringLiteral("demo_items"));
        q.SetKeyFields(QStringLiteral("item_pkey"));
        q.Open();
        ++round;
        for (q.First(); !q.Eof(); q.Next()) {
            q.Edit();
            q.FieldByName(QStringLiteral("notes"))->SetAsString(QStringLiteral("round %1").arg(round));
            q.Post();
        }
        // Checked before the clock resumes, so a run with the wrong amount of work is reported as
        // an error and never timed.
        if (q.ChangeCount() != changed) {
            state.SkipWithError("wrong change count");
            break;
        }
        state.ResumeTiming();
        resolver.Resolve({&q});
    }
    peak.Report(state);
    state.SetItemsProcessed(state.iterations() * changed);
}

// The statement the resolver sends for each of those rows, prepared once: the changed value
// and every original value in the WHERE, in one transaction.
void BM_Resolve_QtSqlPreparedOnce(benchmark::State& state)
{
    const int changed = int(state.range(0));
    Stack& s = stack(int(state.range(1)));
    // A counter apart from the one in BM_Resolve_Ours; the "peer" in the text keeps the two
    // benchmarks from writing equal values into the shared table.
    static int round = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-resolve"));
        db.setDatabaseName(s.DbPath());
        // The server has the same file open, so a lock may be held for a moment; SQLite then waits
        // up to 10,000 ms before it reports the database as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        db.open();
        // Must follow the column order of the table, since the values come from a select * and are
        // bound by position. "Item Name" needs its quotes because of the blank.
        const QStringList cols{
            QStringLiteral("item_pkey"), QStringLiteral("\"Item Name\""), QStringLiteral("ItemCode"),
            QStringLiteral("category"),  QStringLiteral("quantity"),      QStringLiteral("price"),
            QStringLiteral("weight"),    QStringLiteral("start_date"),    QStringLiteral("end_date"),
            QStringLiteral("in_stock"),  QStringLiteral("notes"),         QStringLiteral("owner_pkey")};
        QStringList where;
        // The equals test never matches a null, which holds up here because the seeding fills
        // every column.
        for (const QString& c : cols)
            where.append(c + QStringLiteral(" = ?"));
        PeakMemory peak;
        for (auto _ : state) {
            state.PauseTiming();
            QList<QVariantList> originals;
            {
                // The block ends the read query before the write transaction begins, leaving no
                // open select on the connection.
                QSqlQuery read(db);
                read.setForwardOnly(true);
                read.exec(changedRowsSql(changed));
                while (read.next()) {
                    QVariantList row;
                    for (int c = 0; c < 12; ++c)
                        row.append(read.value(c));
                    originals.append(row);
                }
            }
            ++round;
            const QString value = QStringLiteral("peer round %1").arg(round);
            state.ResumeTiming();
            // Takes the write lock at the start, where a plain BEGIN would wait for the first
            // write to ask for it.
            QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE demo_items SET notes = ? WHERE ") + where.join(QStringLiteral(" AND ")));
            int affected = 0;
            for (const QVariantList& row : originals) {
                // Parameter 0 is the new value and 1 to 12 are the originals, so column c goes to
                // c + 1: item_pkey, column 0, is bound at 1.
                q.bindValue(0, value);
                for (int c = 0; c < 12; ++c)
                    q.bindValue(c + 1, row[c]);
                q.exec();
                // An update counts 1 if the row still holds all its original values and 0 if it
                // does not, so the sum equals changed only when every row was matched.
                affected += q.numRowsAffected();
            }
            QSqlQuery(db).exec(QStringLiteral("COMMIT"));
            if (affected != changed) {
                state.SkipWithError(qPrintable(QStringLiteral("%1 rows updated").arg(affected)));
                break;
            }
        }
        peak.Report(state);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-resolve"));
    state.SetItemsProcessed(state.iterations() * changed);
}

// A hub of its own on a free port, for the publish benchmarks; none when nats-server is missing.
struct Hub
{
    QProcess process;
    QString url;
    // The address stays empty, or is emptied again, when the server is not found, does not start
    // or never accepts a connection; the publish benchmarks test for that.
    Hub()
    {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("nats-server"));
        if (exe.isEmpty())
            return;
        // Listening on port 0 makes the system choose a free port. The probe is closed before the
        // server starts, as both cannot listen on it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        process.start(exe,
                      {QStringLiteral("-a"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port)});
        if (!process.waitForStarted(5000))
            return;
        url = QStringLiteral("nats://127.0.0.1:%1").arg(port);
        // A started process may not accept connections yet, so up to 50 attempts are made with 100
        // ms after each failure. The first success returns with the address set; each attempt uses
        // a new connection object.
        for (int i = 0; i < 50; ++i) {
            TMWNatsConnection probeConnection;
            try {
                probeConnection.Connect(url, 200);
                return;
            } catch (...) {
                QThread::msleep(100);
            }
        }
        url.clear();
    }
    ~Hub()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
};

// Started by the first publish benchmark that asks and shared by both, so they talk to the same
// server process. A failed start is not tried again.
Hub& hub()
{
    static Hub h;
    return h;
}

const QByteArray Message(100, 'm');

void BM_Publish_Ours(benchmark::State& state)
{
    if (hub().url.isEmpty()) {
        state.SkipWithError("no nats-server");
        return;
    }
    TMWNatsConnection nats;
    nats.Connect(hub().url);
    const QString subject = QStringLiteral("Keep Alive");
    for (auto _ : state)
        nats.Publish(subject, Message);
    // The flush stands after the loop, so the time per message is that of handing it to the
    // client, without the wait for the server.
    nats.Flush(10000);
    state.SetItemsProcessed(state.iterations());
}

void BM_Publish_BareLibnats(benchmark::State& state)
{
    if (hub().url.isEmpty()) {
        state.SkipWithError("no nats-server");
        return;
    }
    natsConnection* conn = nullptr;
    if (natsConnection_ConnectTo(&conn, hub().url.toUtf8().constData()) != NATS_OK) {
        state.SkipWithError("cannot connect");
        return;
    }
    // A NATS subject cannot contain a blank, so the bare call is given the escaped form.
    for (auto _ : state)
        natsConnection_Publish(conn, "Keep%20Alive", Message.constData(), int(Message.size()));
    natsConnection_FlushTimeout(conn, 10000);
    // The C library does not free the connection by itself. The earlier returns need no such call,
    // since no connection has been made there.
    natsConnection_Destroy(conn);
    state.SetItemsProcessed(state.iterations());
}

// Five repetitions unless QUORVEL_BENCH_REPEATS says otherwise (more, with
// --benchmark_enable_random_interleaving=true, for a run on a busy machine).
int repeats()
{
    // An unset variable or text that is no number reads as 0, so both give five, as does a
    // negative value. The registrations below call this before main runs, so the variable has to
    // be in the environment when the process starts.
    const int n = qEnvironmentVariableIntValue("QUORVEL_BENCH_REPEATS");
    return n > 0 ? n : 5;
}

// Each Arg reaches the benchmark as range(0). Only the aggregates over the repetitions are
// printed, not the single runs.
void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)
        ->Arg(100000)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repeats())
        ->ReportAggregatesOnly(true);
}

// The first number arrives as range(0) and the second as range(1); a tenth of the table is changed
// at each size.
void resolveSizes(benchmark::internal::Benchmark* b)
{
    // changed rows, rows in the table
    b->Args({1000, 10000})
        ->Args({10000, 100000})
        ->Args({100000, 1000000})
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repeats())
        ->ReportAggregatesOnly(true);
}

// One iteration per repetition means that the set-up before each loop, such as clearing the cache
// or marking the peak, is done anew for every timed pass.
BENCHMARK(BM_Query_FullStack)->Apply(sizes)->Iterations(1);
BENCHMARK(BM_Query_QtSqlDirect)->Apply(sizes)->Iterations(1);
BENCHMARK(BM_Resolve_Ours)->Apply(resolveSizes)->Iterations(1);
BENCHMARK(BM_Resolve_QtSqlPreparedOnce)->Apply(resolveSizes)->Iterations(1);
// The iteration count is left to the library here, because a single publish is too short to be
// timed alone.
BENCHMARK(BM_Publish_Ours)->Repetitions(repeats())->ReportAggregatesOnly(true);
BENCHMARK(BM_Publish_BareLibnats)->Repetitions(repeats())->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Opens the NATS library before any connection is made; a negative value selects its default
    // lock spin count.
    nats_Open(-1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
