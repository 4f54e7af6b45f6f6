// A named query of 10,000 rows of 12 fields through the whole stack (sealed frames, zlib,
// AES-GCM, loopback TCP, the server, SQLite) beside the same query read straight from SQLite
// with QtSql; and the resolver applying 1,000 changed rows.
#include "AppServer/AppServer.h"
#include "AppServer/PortalUsers.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwClientTransport.h"
#include "middleware/mwConnectionPool.h"
#include "middleware/mwPooledSimpleClient.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Rows = 10000;

struct Stack
{
    QTemporaryDir dir;
    TMWKey key = TMWKey::Generate();
    std::unique_ptr<TAppServer> server;
    TMWClientTransport transport;
    std::unique_ptr<TMWClientConnectionPool> pool;
    std::unique_ptr<TMWPooledSimpleClient> client;

    Stack()
    {
        TAppServerOptions o;
        o.Port = 0;
        o.DatabaseUrl = QStringLiteral("sqlite:") + DbPath();
        server = std::make_unique<TAppServer>(o, key);
        server->Init();
        server->Start();
        {
            QSqlDatabase db = server->Database().Open(QStringLiteral("bench-seed"));
            server->Database().Begin(db);
            for (int i = 0; i < Rows; ++i)
                server->Database().RunNative(
                    db,
                    QStringLiteral("INSERT INTO demo_items VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {QStringLiteral("item-%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Item number %1").arg(i),
                     QStringLiteral("C%1").arg(i % 100), QStringLiteral("category %1").arg(i % 7), i, i * 1.25,
                     i * 0.5, 45000.0 + i / 24.0, 45001.0 + i / 24.0, i % 2 ? -1 : 0,
                     QStringLiteral("notes for row %1").arg(i), QStringLiteral("owner-%1").arg(i % 10)});
            server->Database().Commit(db);
            TPortalUsers::CreateUser(server->Database(), db, QStringLiteral("bench"), QStringLiteral("bench password"), 1000);
            db = QSqlDatabase();
        }
        TServerDatabase::Close(QStringLiteral("bench-seed"));
        transport.SetHost(QStringLiteral("127.0.0.1"));
        transport.SetPort(server->ListenPort());
        transport.SetKey(key);
        pool = std::make_unique<TMWClientConnectionPool>(&transport);
        pool->Activate(QStringLiteral("bench"));
        pool->Call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                   {QStringLiteral("bench"), QStringLiteral("bench password")});
        client = std::make_unique<TMWPooledSimpleClient>(pool.get());
    }

    QString DbPath() const { return dir.filePath(QStringLiteral("bench.db")); }
};

Stack& stack()
{
    static Stack s;
    return s;
}

void BM_NamedQuery_FullStack(benchmark::State& state)
{
    Stack& s = stack();
    for (auto _ : state) {
        TMWClientQuery q;
        q.SetClient(s.client.get());
        q.SetSQL(QStringLiteral("select * from demo_items order by item_pkey"));
        q.Open();
        if (q.RecordCount() != Rows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(q.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_NamedQuery_FullStack)->Unit(benchmark::kMillisecond);

void BM_NamedQuery_QtSqlDirect(benchmark::State& state)
{
    Stack& s = stack();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-direct"));
        db.setDatabaseName(s.DbPath());
        db.open();
        for (auto _ : state) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("select * from demo_items order by item_pkey"));
            QList<QVariantList> rows;
            while (q.next()) {
                QVariantList row;
                for (int c = 0; c < 12; ++c)
                    row.append(q.value(c));
                rows.append(row);
            }
            if (rows.size() != Rows)
                state.SkipWithError("wrong row count");
            benchmark::DoNotOptimize(rows);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-direct"));
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_NamedQuery_QtSqlDirect)->Unit(benchmark::kMillisecond);

void BM_Resolve_1000ChangedRows(benchmark::State& state)
{
    Stack& s = stack();
    TMWClientTransactionResolver resolver(s.client.get());
    static int round = 0;   // the benchmark runs this body more than once: every round changes the rows
    for (auto _ : state) {
        state.PauseTiming();
        TMWClientQuery q;
        q.SetClient(s.client.get());
        q.SetSQL(QStringLiteral("select * from demo_items where quantity < 1000 order by item_pkey"));
        q.SetTableName(QStringLiteral("demo_items"));
        q.SetKeyFields(QStringLiteral("item_pkey"));
        q.Open();
        ++round;
        for (q.First(); !q.Eof(); q.Next()) {
            q.Edit();
            q.FieldByName(QStringLiteral("notes"))->SetAsString(QStringLiteral("round %1").arg(round));
            q.Post();
        }
        if (q.RecordCount() != 1000 || q.ChangeCount() != 1000) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 rows, %2 changes").arg(q.RecordCount()).arg(q.ChangeCount())));
            break;
        }
        state.ResumeTiming();
        resolver.Resolve({&q});
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Resolve_1000ChangedRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
