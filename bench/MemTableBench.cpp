// Append, stream, locate, filter and sort 10,000, 100,000 and 1,000,000 rows of 12 fields in
// a memory table and the same work on an in-memory SQLite table through QtSql, with the
// memory each holds per row.
#include "memtable/kbmMemTable.h"
#include "vcl/Variants.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Set by the registered wrapper just before a benchmark body runs; the fills, Name() and the
// cached tables all read it, so it must not change during a run.
int kRows = 100000; // the size of the benchmarks being run

// Resident and peak resident memory of the process, in bytes.
qint64 StatusBytes(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    // The colon makes the match cover the whole key, not just the start of a longer one. The rest
    // of the line is a number in kB: "VmRSS:   2048 kB" gives 2048 * 1024 = 2097152, as stoll
    // skips the blanks and stops at the unit.
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stoll(line.substr(prefix.size())) * 1024;
    // A missing key or an unreadable file gives 0.
    return 0;
}

// Trims the heap first, so that memory already freed but still kept by the allocator is not
// counted as held.
qint64 ResidentBytes()
{
    malloc_trim(0);
    return StatusBytes("VmRSS");
}

// The order matters: Fill reaches the fields by position, 0 for ID up to 11 for NOTES, and the
// SQLite table lists its columns in the same order.
void DefineFields(TFieldDefs& defs)
{
    defs.Add("ID", ftInteger);
    defs.Add("CODE", ftString, 20);
    defs.Add("NAME", ftString, 50);
    defs.Add("CITY", ftString, 30);
    defs.Add("QTY", ftInteger);
    defs.Add("PRICE", ftCurrency);
    defs.Add("RATE", ftFloat);
    defs.Add("BORN", ftDate);
    defs.Add("UPDATEDAT", ftDateTime);
    defs.Add("ACTIVE", ftBoolean);
    defs.Add("SITE", ftString, 2);
    defs.Add("NOTES", ftString, 100);
}

// Scatters the names so that row order is not name order. 7919 is prime and shares no factor with
// the sizes used, so every row gets a different name: with 10,000 rows, row 1 gives "Name 0007919"
// and row 2 gives 15838 % 10000, "Name 0005838". The product is taken in 64 bits because at a
// million rows it passes the range of int. Padding to seven digits makes text order equal number
// order.
QString Name(int i)
{
    return QStringLiteral("Name %1").arg((qint64(i) * 7919) % kRows, 7, 10, QLatin1Char('0'));
}

// The table must be open with the twelve fields defined. Field pointers are fetched once before
// the loop, so the row loop does no lookups.
void Fill(TkbmMemTable& t)
{
    TField* f[12];
    for (int c = 0; c < 12; ++c)
        f[c] = t.Fields()[c];
    t.DisableControls();
    for (int i = 0; i < kRows; ++i) {
        t.Append();
        f[0]->SetAsInteger(i);
        f[1]->SetAsString(QStringLiteral("C%1").arg(i));
        f[2]->SetAsString(Name(i));
        f[3]->SetAsString(i % 3 ? QStringLiteral("Leeds") : QStringLiteral("York"));
        f[4]->SetAsInteger(i % 1000);
        // The raw value matches the i * 0.0137 bound in the SQLite fill, given a currency with
        // four implied decimals: row 100 has raw 13700, or 1.37.
        f[5]->SetAsCurrency(Currency::FromRaw(qint64(i) * 137));
        f[6]->SetAsFloat(i * 0.5);
        f[7]->SetAsDateTime(TDateTime(30000 + i % 20000));
        f[8]->SetAsDateTime(TDateTime(45000 + i / 1000.0));
        f[9]->SetAsBoolean(i % 2 == 0);
        f[10]->SetAsString(QStringLiteral("S%1").arg(i % 10));
        f[11]->SetAsString(QStringLiteral("notes for row"));
        t.Post();
    }
    t.EnableControls();
}

std::unique_ptr<TkbmMemTable> NewFilledTable()
{
    auto t = std::make_unique<TkbmMemTable>();
    DefineFields(t->FieldDefs());
    t->Open();
    Fill(*t);
    t->CheckPoint();
    return t;
}

// One filled table of the current size, kept for the benchmarks of that size.
TkbmMemTable* FilledTable()
{
    static std::unique_ptr<TkbmMemTable> table;
    static int rows = 0;
    if (!table || rows != kRows) {
        // The old table is freed before the new one is built, so two sizes are never held
        // together.
        table.reset();
        table = NewFilledTable();
        rows = kRows;
    }
    return table.get();
}

// Creating, filling and destroying the table all fall inside the timed loop.
void BM_MemTable_Append(benchmark::State& state)
{
    for (auto _ : state) {
        TkbmMemTable t;
        DefineFields(t.FieldDefs());
        t.Open();
        Fill(t);
        benchmark::DoNotOptimize(t.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_MemTable_StreamSaveLoad(benchmark::State& state)
{
    TkbmMemTable* t = FilledTable();
    qint64 bytes = 0;
    for (auto _ : state) {
        // Saving and loading are timed together, along with freeing the stream and the target at
        // the end of each pass.
        const QByteArray data = t->SaveToByteArray();
        TkbmMemTable target;
        target.LoadFromByteArray(data);
        bytes = data.size();
        benchmark::DoNotOptimize(target.RecordCount());
    }
    state.counters["bytes"] = double(bytes);
}

void BM_MemTable_Locate(benchmark::State& state)
{
    TkbmMemTable* t = FilledTable();
    int i = 0;
    for (auto _ : state) {
        // a name near the end of the row order: a scan over most rows
        benchmark::DoNotOptimize(t->Locate("NAME", Name(kRows - 1 - (i++ % 100)), loCaseInsensitive));
    }
}

void BM_MemTable_LocateSorted(benchmark::State& state)
{
    TkbmMemTable* t = FilledTable();
    // The sort happens before timing starts. The names sought and the locate option are those of
    // BM_MemTable_Locate, so the two runs differ only in the order the table is in.
    t->SortOn("NAME", ixCaseInsensitive);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(t->Locate("NAME", Name(kRows - 1 - (i++ % 100)), loCaseInsensitive));
    t->SortOn(""); // the benchmarks after this one share the table in its row order
}

void BM_MemTable_Filter(benchmark::State& state)
{
    TkbmMemTable* t = FilledTable();
    // The expression is set once and the loop only switches it on and off. It keeps about one row
    // in six: two thirds for CITY, half for QTY and half for ACTIVE. The filter ends switched off,
    // as the next benchmarks use the same table.
    t->SetFilter("(CITY = 'Leeds') AND (QTY >= 500) AND (ACTIVE = TRUE)");
    for (auto _ : state) {
        t->SetFiltered(true);
        benchmark::DoNotOptimize(t->RecordCount());
        t->SetFiltered(false);
    }
}

void BM_MemTable_Sort(benchmark::State& state)
{
    TkbmMemTable* t = FilledTable();
    for (auto _ : state) {
        t->SortOn("CITY;NAME", ixCaseInsensitive);
        benchmark::DoNotOptimize(t->RecordCount());
        // Going back to row order gives the next pass unsorted rows to sort; this step is timed as
        // well.
        t->SortOn("");
    }
}

// Memory held for the rows: resident growth while a table of the current size is built.
void BM_MemTable_Memory(benchmark::State& state)
{
    qint64 grown = 0;
    for (auto _ : state) {
        const qint64 before = ResidentBytes();
        auto t = NewFilledTable();
        // Read while the table is still alive, so the difference is what it holds and not what
        // building it used for a moment.
        grown = ResidentBytes() - before;
        benchmark::DoNotOptimize(t->RecordCount());
    }
    state.counters["bytes_per_row"] = double(grown) / kRows;
    state.counters["held_MB"] = double(grown) / 1e6;
}

// --- SQLite through QtSql, in memory

QSqlDatabase Db()
{
    // An in-memory SQLite database lives only as long as its connection. The named connection is
    // therefore opened once and each call returns a handle to it, so all callers see the same
    // tables.
    static const QString name = QStringLiteral("bench");
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
    }
    return QSqlDatabase::database(name);
}

// Ends the process with the statement and the error text when the SQL fails, so no benchmark goes
// on without its table.
void Exec(const QString& sql)
{
    QSqlQuery q(Db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// The SQLite table of the current size, filled once for the benchmarks of that size.
QString FilledSqlTable();

void CreateSqlTable(const QString& table)
{
    // Dropping first lets every pass of a benchmark create the same name again.
    Exec("drop table if exists " + table);
    Exec("create table " + table + " (ID integer, CODE varchar(20), NAME varchar(50), CITY varchar(30), "
         "QTY integer, PRICE numeric, RATE double, BORN double, UPDATEDAT double, ACTIVE integer, "
         "SITE varchar(2), NOTES varchar(100))");
}

void FillSql(const QString& table)
{
    QSqlDatabase db = Db();
    // One transaction around all inserts; without it SQLite would commit each row on its own. The
    // statement is also prepared once and only rebound for each row.
    db.transaction();
    QSqlQuery q(db);
    q.prepare("insert into " + table + " values (?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < kRows; ++i) {
        q.bindValue(0, i);
        q.bindValue(1, QStringLiteral("C%1").arg(i));
        q.bindValue(2, Name(i));
        q.bindValue(3, i % 3 ? QStringLiteral("Leeds") : QStringLiteral("York"));
        q.bindValue(4, i % 1000);
        q.bindValue(5, i * 0.0137);
        q.bindValue(6, i * 0.5);
        q.bindValue(7, double(30000 + i % 20000));
        q.bindValue(8, 45000 + i / 1000.0);
        // True is stored as -1, the value BM_SQLite_Filter compares ACTIVE with.
        q.bindValue(9, i % 2 == 0 ? -1 : 0);
        q.bindValue(10, QStringLiteral("S%1").arg(i % 10));
        q.bindValue(11, QStringLiteral("notes for row"));
        q.exec();
    }
    db.commit();
}

QString FilledSqlTable()
{
    static int rows = 0;
    // Zero is never a size in use, so the first call fills the table; later calls refill it only
    // when the size has changed.
    if (rows != kRows) {
        CreateSqlTable("t");
        FillSql("t");
        rows = kRows;
    }
    return QStringLiteral("t");
}

// SQLite produces rows as they are stepped through, so the query's work is done only if every row
// is fetched. The column count comes from the record, so the query must have been executed before.
int ReadAll(QSqlQuery& q)
{
    int rows = 0;
    const int cols = q.record().count();
    while (q.next()) {
        for (int c = 0; c < cols; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

void BM_SQLite_Append(benchmark::State& state)
{
    for (auto _ : state) {
        CreateSqlTable("append");
        FillSql("append");
    }
    // Outside the loop and untimed, unlike the drop in CreateSqlTable, which from the second pass
    // on removes the previous pass's rows.
    Exec("drop table append");
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Save and load: read every row out and write it into a second table.
void BM_SQLite_CopyOutAndIn(benchmark::State& state)
{
    FilledSqlTable();
    for (auto _ : state) {
        CreateSqlTable("t2");
        QSqlDatabase db = Db();
        db.transaction();
        QSqlQuery read(db);
        // Forward-only keeps QSqlQuery from caching the rows already read, so each row is held
        // just long enough to be bound to the insert.
        read.setForwardOnly(true);
        read.exec("select * from t");
        QSqlQuery write(db);
        write.prepare("insert into t2 values (?,?,?,?,?,?,?,?,?,?,?,?)");
        while (read.next()) {
            for (int c = 0; c < 12; ++c)
                write.bindValue(c, read.value(c));
            write.exec();
        }
        db.commit();
    }
}

void BM_SQLite_Locate(benchmark::State& state)
{
    FilledSqlTable();
    QSqlQuery q(Db());
    // Lower-casing both sides stands for the case-insensitive option of the memory table. The
    // table has no index, so SQLite scans until the first match and limit 1 ends the scan there.
    q.prepare("select * from t where lower(NAME) = lower(?) limit 1");
    int i = 0;
    for (auto _ : state) {
        q.bindValue(0, Name(kRows - 1 - (i++ % 100)));
        q.exec();
        benchmark::DoNotOptimize(q.next());
    }
}

void BM_SQLite_Filter(benchmark::State& state)
{
    FilledSqlTable();
    for (auto _ : state) {
        QSqlQuery q(Db());
        q.setForwardOnly(true);
        q.exec("select * from t where CITY = 'Leeds' and QTY >= 500 and ACTIVE = -1");
        benchmark::DoNotOptimize(ReadAll(q));
    }
}

void BM_SQLite_Sort(benchmark::State& state)
{
    FilledSqlTable();
    for (auto _ : state) {
        QSqlQuery q(Db());
        q.setForwardOnly(true);
        // With no index on these columns SQLite has to sort the whole table before it can give the
        // first row. The nocase collation matches the case-insensitive sort of the memory table.
        q.exec("select * from t order by CITY collate nocase, NAME collate nocase");
        benchmark::DoNotOptimize(ReadAll(q));
    }
}

// Memory SQLite holds for the rows: resident growth while a second table is built.
void BM_SQLite_Memory(benchmark::State& state)
{
    // Table t is filled before the first reading, so its memory is already part of the starting
    // value.
    FilledSqlTable();
    // Each run fills a table of its own and keeps it: pages of a dropped table stay with
    // SQLite and would be counted as nothing the next time.
    static int run = 0;
    qint64 grown = 0;
    for (auto _ : state) {
        const QString table = QStringLiteral("sized%1").arg(++run);
        const qint64 before = ResidentBytes();
        CreateSqlTable(table);
        FillSql(table);
        grown = ResidentBytes() - before;
    }
    state.counters["bytes_per_row"] = double(grown) / kRows;
    state.counters["held_MB"] = double(grown) / 1e6;
}

// Every benchmark of one size runs before the next size, so that each size fills its
// tables once.
void RegisterSize(int rows)
{
    struct Entry
    {
        const char* name;
        void (*fn)(benchmark::State&);
        benchmark::TimeUnit unit;
    };
    // Entries run in this order within a size, each memory table benchmark next to its SQLite
    // counterpart. The plain function pointers let one wrapper serve them all.
    const Entry entries[] = {
        {"MemTable_Append", BM_MemTable_Append, benchmark::kMillisecond},
        {"SQLite_Append", BM_SQLite_Append, benchmark::kMillisecond},
        {"MemTable_Memory", BM_MemTable_Memory, benchmark::kMillisecond},
        {"SQLite_Memory", BM_SQLite_Memory, benchmark::kMillisecond},
        {"MemTable_StreamSaveLoad", BM_MemTable_StreamSaveLoad, benchmark::kMillisecond},
        {"SQLite_CopyOutAndIn", BM_SQLite_CopyOutAndIn, benchmark::kMillisecond},
        {"MemTable_Locate", BM_MemTable_Locate, benchmark::kMillisecond},
        {"MemTable_LocateSorted", BM_MemTable_LocateSorted, benchmark::kMicrosecond},
        {"SQLite_Locate", BM_SQLite_Locate, benchmark::kMillisecond},
        {"MemTable_Filter", BM_MemTable_Filter, benchmark::kMillisecond},
        {"SQLite_Filter", BM_SQLite_Filter, benchmark::kMillisecond},
        {"MemTable_Sort", BM_MemTable_Sort, benchmark::kMillisecond},
        {"SQLite_Sort", BM_SQLite_Sort, benchmark::kMillisecond},
    };
    for (const Entry& e : entries) {
        // The entry and the size are captured by value, since the array is gone when the
        // benchmarks run. kRows is set inside the wrapper because all three sizes are registered
        // before any runs; set at registration, it would stand at 1,000,000 for all of them.
        auto* b = benchmark::RegisterBenchmark((std::string(e.name) + "/" + std::to_string(rows)).c_str(),
                                               [e, rows](benchmark::State& state) {
                                                   kRows = rows;
                                                   e.fn(state);
                                               });
        b->Unit(e.unit);
        // Building the rows once is enough for a memory figure, and each further SQLite pass would
        // leave another filled table behind.
        if (std::string(e.name).find("Memory") != std::string::npos)
            b->Iterations(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Registration has to come before RunSpecifiedBenchmarks. It gives names such as
    // "MemTable_Sort/10000", which the library's filter option can select.
    for (int rows : {10000, 100000, 1000000})
        RegisterSize(rows);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
