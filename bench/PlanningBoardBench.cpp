// The planning board with 2,000 rows and 50,000 bars, drawn offscreen into its cached
// picture: a full redraw, and a redraw after scrolling half a page.
#include "planningboard/GkResourceAllocationChart.h"

#include "vcl/DateTime.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Rows = 2000;
constexpr int BarsPerRow = 25;

// Needs a live QApplication, since the chart is a widget. The caller owns the result, so each
// benchmark run builds and frees its own chart.
std::unique_ptr<TgkResourceAllocationChart> MakeChart()
{
    auto chart = std::make_unique<TgkResourceAllocationChart>();
    chart->resize(1600, 900);
    chart->SetOptions(chart->Options().With(racDateAxisAtBottom));
    chart->ChartAppearance()->SetPlotBackAlternateInterval(1);
    chart->ChartAppearance()->SetResourceSeparatorLineStyle(psSolid);
    const double first = EncodeDate(2024, 1, 1);
    chart->BeginUpdate();
    for (int r = 0; r < Rows; ++r) {
        TgkResource* row = chart->AddResource(QStringLiteral("AB%1 CDE").arg(r, 4, 10, QLatin1Char('0')));
        // Bars of two to four days over about three months, a day apart.
        double t = first + (r % 7) * 0.5;
        for (int b = 0; b < BarsPerRow; ++b) {
            // Length cycles through 2, 3 and 4 days; row 0 starts its bars at day 0, 3 and 7, each
            // one free day after the last ends.
            const double length = 2 + (r + b) % 3;
            row->AddAllocation(t, t + length);
            t += length + 1;
        }
    }
    chart->EndUpdate();
    // Two weeks from day 30 fall inside the span of every row, so no visible row is empty.
    chart->SetDateRange(first + 30, first + 44);
    return chart;
}

void BM_PlanningBoard_FullRedraw(benchmark::State& state)
{
    auto chart = MakeChart();
    chart->RefreshPicture();
    for (auto _ : state) {
        // Marks the picture stale so that each pass times a redraw, not reuse of the cache.
        chart->Invalidate();
        chart->RefreshPicture();
        benchmark::DoNotOptimize(chart->Bitmap().constBits());
    }
    state.counters["rows drawn"] = chart->BottomIndex() - chart->TopIndex() + 1;
}

void BM_PlanningBoard_ScrollAndRedraw(benchmark::State& state)
{
    auto chart = MakeChart();
    chart->RefreshPicture();
    int top = 0;
    for (auto _ : state) {
        // Wraps before the last page: with 30 rows visible, 1965 + 15 = 1980 becomes 10. The
        // visible count must stay below Rows, or the modulus is not positive.
        top = (top + chart->VisibleRowCount() / 2) % (Rows - chart->VisibleRowCount());
        chart->SetTopIndex(top);
        chart->RefreshPicture();
        benchmark::DoNotOptimize(chart->Bitmap().constBits());
    }
}

} // namespace

BENCHMARK(BM_PlanningBoard_FullRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanningBoard_ScrollAndRedraw)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
