// The data grid ordering 100,000 and 1,000,000 rows on a text column, keys taken from the
// dataset, rows laid out again.
#include "ui/DataGrid.h"

#include "memtable/kbmMemTable.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

void Fill(TkbmMemTable& table, int rows)
{
    table.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    table.FieldDefs().Add(QStringLiteral("NAME"), ftString, 50);
    table.FieldDefs().Add(QStringLiteral("CITY"), ftString, 30);
    table.Open();
    table.DisableControls();
    for (int i = 0; i < rows; ++i)
        table.AppendRecord({i, QStringLiteral("%1 Name %2").arg(i % 2 ? "a" : "B").arg((qint64(i) * 7919) % rows),
                            i % 3 ? QStringLiteral("Leeds") : QStringLiteral("York")});
    table.EnableControls();
}

// The grid sorting again and again: what a sorted grid does on every change of a row.
void BM_Grid_SortOnText(benchmark::State& state)
{
    const int rows = int(state.range(0));
    TkbmMemTable table;
    Fill(table, rows);
    TDataSource source;
    source.SetDataSet(&table);
    TDataGrid grid;
    grid.SetDataSource(&source);
    grid.CreateAllColumns();
    TGridColumn* name = grid.ColumnByName(QStringLiteral("colNAME"));
    benchmark::DoNotOptimize(grid.DisplayRowCount());
    for (auto _ : state) {
        name->SetSortOrder(soAscending);
        benchmark::DoNotOptimize(grid.DisplayRowCount());
        state.PauseTiming();
        grid.ClearSorting();
        benchmark::DoNotOptimize(grid.DisplayRowCount());
        state.ResumeTiming();
    }
}

// The first sort of a new grid, none of its memory touched before.
void BM_Grid_FirstSortOnText(benchmark::State& state)
{
    const int rows = int(state.range(0));
    TkbmMemTable table;
    Fill(table, rows);
    TDataSource source;
    source.SetDataSet(&table);
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<TDataGrid>();
        grid->SetDataSource(&source);
        grid->CreateAllColumns();
        benchmark::DoNotOptimize(grid->DisplayRowCount());
        TGridColumn* name = grid->ColumnByName(QStringLiteral("colNAME"));
        state.ResumeTiming();
        name->SetSortOrder(soAscending);
        benchmark::DoNotOptimize(grid->DisplayRowCount());
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Grid_SortOnText)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_FirstSortOnText)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
