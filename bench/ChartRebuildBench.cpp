// The allocation chart controller rebuilding 2,000 vehicle rows and 50,000 bookings (some of
// them overlapping, so bars are grouped) onto the planning board.
#include "AllocationChart/uAllocationChartController.h"
#include "AllocationChart/uCXSettings.h"

#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "planningboard/GkResourceAllocationChart.h"
#include "vcl/DateTime.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <tuple>

namespace {

// Multiplied with the next constant, this gives the 50,000 bookings.
constexpr int Vehicles = 2000;
constexpr int BookingsPerVehicle = 25;

// Inside this struct Vehicles is a table and hides the constant of that name; in Fill, plain
// Vehicles is the count and ATables.Vehicles the table.
struct TTables
{
    TkbmMemTable Vehicles, Bookings;
};

// Defines the columns, opens each table and appends by position, so the values must keep the order
// of the definitions. Types other than strings have size 0.
void Fill(TTables& ATables)
{
    for (const auto& [name, type, size] : {std::tuple{"RegistrationNo", ftString, 20}, {"VGroup", ftString, 10},
                                           {"CurrentSite", ftString, 10}, {"VDescription", ftString, 40},
                                           {"prioritiser_value", ftInteger, 0}})
        ATables.Vehicles.FieldDefs().Add(QString::fromLatin1(name), type, size);
    ATables.Vehicles.Open();
    for (const auto& [name, type, size] :
         {std::tuple{"O_BKVEH", ftString, 10}, {"O_Status", ftString, 15}, {"O_REGISTRATIONNO", ftString, 20},
          {"O_PUDate", ftDateTime, 0}, {"O_PUTime", ftString, 8}, {"O_ReturnDate", ftDateTime, 0},
          {"O_ReturnTime", ftString, 8}})
        ATables.Bookings.FieldDefs().Add(QString::fromLatin1(name), type, size);
    ATables.Bookings.Open();
    const double first = EncodeDate(2024, 1, 1);
    int key = 0;
    for (int v = 0; v < Vehicles; ++v) {
        const QString reg = QStringLiteral("AB%1 CDE").arg(v, 4, 10, QLatin1Char('0'));
        ATables.Vehicles.AppendRecord({reg, QString(QChar(u'A' + v % 6)), QStringLiteral("HQ"), QStringLiteral("Corsa"),
                                       v % 200});
        // Shifts the first booking by zero to four days, so neighbouring vehicles do not all start
        // together.
        double day = first + v % 5;
        for (int b = 0; b < BookingsPerVehicle; ++b) {
            // Every fifth booking overlaps the one before it by an afternoon.
            const double start = b % 5 == 4 ? day - 1 : day;
            ATables.Bookings.AppendRecord({QString::number(++key), QStringLiteral("BOOKING"), reg,
                                           QVariant::fromValue(TDateTime(start)), QStringLiteral("09:00"),
                                           QVariant::fromValue(TDateTime(start + 2)), QStringLiteral("17:00"),
                                           });
            // For the first vehicle the starts are days 0, 3, 6, 9 and 11. The fourth booking
            // returns on day 11 at 17:00 and the fifth begins that day at 09:00, hence the
            // overlap. Five bookings advance the day by 14, so 25 cover about 70 days.
            day = start + 3;
        }
    }
}

void BM_Chart_Rebuild(benchmark::State& state)
{
    // Tables, chart and controller are declared in this order so that the controller, which is
    // handed pointers to the others, is destroyed first.
    TTables tables;
    Fill(tables);
    TgkResourceAllocationChart chart;
    chart.resize(1600, 900);
    TAllocationChartController controller;
    // Chart and tables are both handed over before the loop, so the timing covers Rebuild alone.
    // From the second pass on, it works on a chart that is already filled.
    controller.SetAllocationChart(&chart, TCXSettings());
    controller.SetTables(&tables.Vehicles, &tables.Bookings);
    for (auto _ : state) {
        controller.Rebuild();
        benchmark::DoNotOptimize(chart.ResourceCount());
    }
    state.counters["rows"] = chart.ResourceCount();
}

} // namespace

BENCHMARK(BM_Chart_Rebuild)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin when the application object is constructed, so this must come
    // first. With "offscreen" the chart, a widget, needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
