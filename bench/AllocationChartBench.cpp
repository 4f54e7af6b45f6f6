// The allocation chart client applying the server's replies: a full load of 50,000 booking rows
// and 2,000 vehicles (stream load of both tables, closed rows dropped, stamps), and a delta of
// 100 booking rows merged by key into the loaded table (rows overwritten, rows appended).
#include "AllocationChart/uAllocationChartClient.h"
#include "contracts/AllocationChartContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/DateTime.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// Bookings are keyed K0 to K49999 in the full load. Spread over 2,000 vehicles, that makes 25
// bookings for each.
constexpr int kBookings = 50000;
constexpr int kVehicles = 2000;
constexpr int kDelta = 100;

// The columns the server sends for the two tables.
void BookingFields(TFieldDefs& defs)
{
    // The order of these columns is a contract with BookingStream, which appends its 20 values by
    // position; a column added or moved here needs the same change there.
    defs.Add(QStringLiteral("O_BKVEH"), ftString, 10);
    defs.Add(QStringLiteral("O_BookingNo"), ftString, 10);
    defs.Add(QStringLiteral("O_Name"), ftString, 100);
    defs.Add(QStringLiteral("O_Status"), ftString, 15);
    defs.Add(QStringLiteral("O_REGISTRATIONNO"), ftString, 20);
    defs.Add(QStringLiteral("O_PUDate"), ftDateTime);
    defs.Add(QStringLiteral("O_PUTime"), ftString, 8);
    defs.Add(QStringLiteral("O_ReturnDate"), ftDateTime);
    defs.Add(QStringLiteral("O_ReturnTime"), ftString, 8);
    defs.Add(QStringLiteral("O_PUSITE"), ftString, 20);
    defs.Add(QStringLiteral("O_RETURNSITE"), ftString, 20);
    defs.Add(QStringLiteral("O_LOCKED"), ftInteger);
    defs.Add(QStringLiteral("O_REQUIRED_GROUP"), ftString, 20);
    defs.Add(QStringLiteral("O_CONTACT_PHONE"), ftString, 15);
    defs.Add(QStringLiteral("O_CONTACT_EXT"), ftString, 5);
    defs.Add(QStringLiteral("O_BEST_FIT_REG_NO"), ftString, 20);
    defs.Add(QStringLiteral("O_LOCK_REASON_ID"), ftString, 38);
    defs.Add(QStringLiteral("O_EXPECTED_MILEAGE"), ftInteger);
    defs.Add(QStringLiteral("O_PREDICTED_MILEAGE"), ftInteger);
    defs.Add(QStringLiteral("O_UPDATEDAT"), ftDateTime);
}

void VehicleFields(TFieldDefs& defs)
{
    // VehicleStream fills these 16 columns by position, so both lists must change together.
    defs.Add(QStringLiteral("RegistrationNo"), ftString, 20);
    defs.Add(QStringLiteral("VGroup"), ftString, 20);
    defs.Add(QStringLiteral("CurrentSite"), ftString, 20);
    defs.Add(QStringLiteral("BaseSite"), ftString, 20);
    defs.Add(QStringLiteral("VDescription"), ftString, 50);
    defs.Add(QStringLiteral("VStatus"), ftString, 12);
    defs.Add(QStringLiteral("Pool_Car"), ftInteger);
    defs.Add(QStringLiteral("Cross_Hire"), ftInteger);
    defs.Add(QStringLiteral("tracker_fitted"), ftInteger);
    defs.Add(QStringLiteral("prioritiser_value"), ftInteger);
    defs.Add(QStringLiteral("VCategory"), ftString, 38);
    defs.Add(QStringLiteral("OffFleetDate"), ftDateTime);
    defs.Add(QStringLiteral("OnFleetDate"), ftDateTime);
    defs.Add(QStringLiteral("CURRENT_REG_NO"), ftString, 20);
    defs.Add(QStringLiteral("estimated_tracker_odometer"), ftInteger);
    defs.Add(QStringLiteral("CacheDT"), ftDateTime);
}

// Wraps at the number of vehicles, so every booking names a vehicle of the full load: 7 and 2007
// both give "BN0007 ABC". The number is padded with zeros to four digits.
QString Registration(int i)
{
    return QStringLiteral("BN%1 ABC").arg(i % kVehicles, 4, 10, QLatin1Char('0'));
}
// Takes a date as a count of days whose fraction is the time of day, so 46000.5 is noon on day
// 46000.
QVariant Stamp(double ADays)
{
    return QVariant::fromValue(TDateTime(ADays));
}

// Booking rows AFirst.. ; the stamps rise with the key, from AStamp.
QVariant BookingStream(int AFirst, int ACount, double AStamp, const QString& AName = QStringLiteral("Hirer"))
{
    // A scratch table with the server's columns is filled and saved to a variant, the form in
    // which a reply carries its rows.
    TkbmMemTable t;
    BookingFields(t.FieldDefs());
    t.Open();
    // Status and vehicle both follow from the row number, and 2,000 is a multiple of five, so all
    // bookings of one vehicle share a status. The rows of BN0007, for example, are all "RETURNED".
    static const char* statuses[] = {"BOOKING", "ON HIRE", "RETURNED", "POSEXT", "VOR"};
    for (int i = AFirst; i < AFirst + ACount; ++i) {
        // Pick-ups spread over 365 days and repeat from there: row 400 starts on day 46035 and
        // returns on day 46038.
        const double pickUp = 46000 + (i % 365);
        // The key is unique to the row, but two neighbours share a booking number: K0 and K1 both
        // belong to B0. The last value adds 1e-7 days per row, about 9 milliseconds, so even
        // 50,000 rows span only some seven minutes and stay well below the reply's own stamp.
        t.AppendRecord({QStringLiteral("K%1").arg(i),
                        QStringLiteral("B%1").arg(i / 2),
                        AName + u' ' + QString::number(i),
                        QString::fromLatin1(statuses[i % 5]),
                        Registration(i),
                        Stamp(pickUp),
                        QStringLiteral("09:00"),
                        Stamp(pickUp + 3),
                        QStringLiteral("17:00"),
                        QStringLiteral("HQ"),
                        QStringLiteral("NTH"),
                        i % 2,
                        QStringLiteral("A"),
                        QStringLiteral("01234 567890"),
                        QString(),
                        Registration(i + 1),
                        QString(),
                        300,
                        250,
                        Stamp(AStamp + i * 1e-7)});
    }
    return t.SaveToVariant();
}

// Registrations stay distinct only while ACount is at most kVehicles; beyond that they would
// repeat.
QVariant VehicleStream(int ACount, double AStamp)
{
    TkbmMemTable t;
    VehicleFields(t.FieldDefs());
    t.Open();
    for (int i = 0; i < ACount; ++i)
        t.AppendRecord({Registration(i), QStringLiteral("A"), QStringLiteral("HQ"), QStringLiteral("HQ"),
                        QStringLiteral("Corvan Hatch"), QStringLiteral("AVAILABLE"), 0, 0, 1, 100, QString(),
                        Stamp(48000), Stamp(45000), Registration(i), 12000, Stamp(AStamp + i * 1e-7)});
    return t.SaveToVariant();
}

// Packs both tables under one common stamp. The deltas pass an empty QVariant for the vehicles, so
// they carry booking rows only.
QVariant Reply(AllocationChartContract::Kind AKind, double AStamp, const QVariant& ABookings, const QVariant& AVehicles)
{
    using R = AllocationChartContract::Reply;
    return Packed<R>({{R::Kind, int(AKind)},
                      {R::BookingsStamp, Stamp(AStamp)},
                      {R::VehiclesStamp, Stamp(AStamp)},
                      {R::Bookings, ABookings},
                      {R::Vehicles, AVehicles}});
}

const QVariant& FullReply()
{
    // Built once, on the first call, and shared by the three benchmarks. Each of them asks for it
    // before its timed loop, so the cost of generating the rows is not measured.
    static const QVariant reply = Reply(AllocationChartContract::Kind::Full, 46100, BookingStream(0, kBookings, 46000),
                                        VehicleStream(kVehicles, 46000));
    return reply;
}

void BM_FullLoad(benchmark::State& state)
{
    // One client serves all iterations: the first load meets an empty client, the later ones a
    // client that already holds the previous load.
    TAllocationChartClient client;
    const QVariant& reply = FullReply();
    for (auto _ : state) {
        client.ApplySlice(reply);
        // Uses the count, so that the compiler cannot drop the read as unused.
        benchmark::DoNotOptimize(client.BookingTable()->RecordCount());
    }
    state.counters["bookings"] = client.BookingTable()->RecordCount();
    state.counters["vehicles"] = client.VehicleTable()->RecordCount();
}

// 100 rows whose keys the table holds, each overwritten field by field.
void BM_DeltaOverwrite(benchmark::State& state)
{
    TAllocationChartClient client;
    // The full load is preparation and stays outside the loop; only merging the delta is timed.
    client.ApplySlice(FullReply());
    // Takes keys K25000 to K25099 from the middle of the loaded range, with a new name and stamps
    // from day 46150, later than the loaded 46000. From the second iteration on, the same values
    // are written again.
    const QVariant delta = Reply(AllocationChartContract::Kind::Delta, 46200,
                                 BookingStream(kBookings / 2, kDelta, 46150, QStringLiteral("Changed")), QVariant());
    for (auto _ : state) {
        client.ApplySlice(delta);
        benchmark::DoNotOptimize(client.BookingTable()->RecordCount());
    }
    state.counters["bookings"] = client.BookingTable()->RecordCount();
}

// 100 rows with new keys, appended (and deleted again outside the timing).
void BM_DeltaAppend(benchmark::State& state)
{
    TAllocationChartClient client;
    client.ApplySlice(FullReply());
    // The keys run from K50010 to K50109, past the last loaded key K49999, so none of them is in
    // the full load.
    const QVariant delta =
        Reply(AllocationChartContract::Kind::Delta, 46200, BookingStream(kBookings + 10, kDelta, 46150), QVariant());
    TkbmMemTable* bookings = client.BookingTable();
    for (auto _ : state) {
        client.ApplySlice(delta);
        // The added rows are removed while the clock stands still. Otherwise the next iteration
        // would find their keys and measure overwriting instead of appending. A key that Locate
        // does not find is passed over.
        state.PauseTiming();
        for (int i = kBookings + 10; i < kBookings + 10 + kDelta; ++i)
            if (bookings->Locate(QStringLiteral("O_BKVEH"), QStringLiteral("K%1").arg(i)))
                bookings->Delete();
        state.ResumeTiming();
    }
    state.counters["bookings"] = bookings->RecordCount();
}

} // namespace

// The unit affects only how times are reported: milliseconds for the full load, microseconds for
// the much smaller deltas.
BENCHMARK(BM_FullLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeltaOverwrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeltaAppend)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Qt's application object exists before any benchmark runs and outlives them all. Initialize
    // then takes the benchmark's own flags out of argc and argv.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
