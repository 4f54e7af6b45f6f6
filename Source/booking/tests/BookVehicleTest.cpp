/*
 * Checks the vehicle-row and additional-driver objects against a database. The tests change data
 * through an object, or prepare it with plain SQL, and then compare what the object reports with
 * what the tables hold. The objects come from their singleton managers and have to be loaded
 * before rows are appended or changed. Failing loads are provoked as well, to fix the exception
 * type and the beginning of its message.
 */
#include "BookingObjectsFixture.h"

#include "Source/booking/uAdditionalDriver.h"
#include "Source/booking/uBookVehicle.h"
#include "memtable/DataSet.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"

#include <functional>

namespace {

// Despite the name it inserts a row with whatever sequence number it is given, positive or
// negative. The key and booking number go into the statement unescaped, so they must not contain
// quotes.
void AddPlannedRow(BookingObjectsTest& ATest, const QString& AKey, const QString& ABookingNo, int ASeqNo)
{
    ATest.Sql(QStringLiteral("INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"PUTime\") VALUES "
                             "('%1', '%2', %3, '09:00')")
                  .arg(AKey, ABookingNo)
                  .arg(ASeqNo));
}

} // namespace

// The row a changeover writes, read back from the server as another client would.
TEST_P(BookingBackendTest, ABookVehicleRowWrittenThroughTheObjectReadsBack)
{
    const TDateTime pickUp = EncodeDateTime(2026, 3, 14, 10, 45, 0, 0);
    const TDateTime back = EncodeDateTime(2026, 3, 20, 15, 30, 0, 0);
    {
        // The writing object lives only in this block, so the checks further down cannot be
        // answered from its memory.
        std::unique_ptr<TBookVehicle> row = TBookVehicleManager::GetInstance()->NewBookVehicle();
        // Opens the dataset without rows, which gives Append something to work on.
        row->LoadEmptyBookVehicle(true);
        row->Append();
        row->SetFieldAsString(QStringLiteral("BKVeh"), QStringLiteral("BV1"));
        row->SetBookingNo(QStringLiteral("TB1"));
        row->SetRegistrationNo(QStringLiteral("AB12CDE"));
        row->SetCURRENT_REG_NO(QStringLiteral("AB12CDE"));
        row->SetStatus(QStringLiteral("BOOKING"));
        row->SetSeqNo(2);
        row->SetPUDate(pickUp);
        row->SetPUTime(QStringLiteral("10:45"));
        row->SetReturnDate(back);
        row->SetReturnTime(QStringLiteral("15:30"));
        row->SetDelivery(true);
        row->SetCollection(false);
        row->SetDELIVERY_ADDRESS_TOWN(QStringLiteral("Leeds"));
        row->SetDeliveryComments(QStringLiteral("side door"));
        row->SetRivalRef(QStringLiteral("R-9"));
        row->SetPRCurrentMileage(12345);
        row->SetPRFuelLevel(QStringLiteral("3/4"));
        row->Post();
        row->Save();
    }
    // Plain SQL shows the raw column values, which the object's own getters would convert: true is
    // held as -1 and false as 0.
    const TResultSet stored =
        Sql(QStringLiteral("SELECT \"Delivery\", \"Collection\", RIVAL_REF, \"PR Current Mileage\" FROM "
                           "\"BookVehicle\" WHERE \"BKVeh\" = 'BV1'"));
    ASSERT_EQ(stored.Rows.size(), 1);
    EXPECT_EQ(stored.Rows[0].value(0).toInt(), -1) << "a database boolean";
    EXPECT_EQ(stored.Rows[0].value(1).toInt(), 0);
    EXPECT_EQ(stored.Rows[0].value(2).toString(), QStringLiteral("R-9"));
    EXPECT_EQ(stored.Rows[0].value(3).toInt(), 12345);

    // A second, fresh object has to fetch the row by key, which proves that the getters work on
    // stored data.
    std::unique_ptr<TBookVehicle> row = TBookVehicleManager::GetInstance()->NewBookVehicle();
    row->LoadById(QStringLiteral("BV1"));
    ASSERT_FALSE(row->IsEmpty());
    EXPECT_EQ(row->GetBookingNo(), QStringLiteral("TB1"));
    EXPECT_EQ(row->GetRegistrationNo(), QStringLiteral("AB12CDE"));
    EXPECT_EQ(row->GetSeqNo(), 2);
    EXPECT_TRUE(row->GetDelivery());
    EXPECT_FALSE(row->GetCollection());
    EXPECT_EQ(row->GetDELIVERY_ADDRESS_TOWN(), QStringLiteral("Leeds"));
    EXPECT_EQ(row->GetDeliveryComments(), QStringLiteral("side door"));
    EXPECT_DOUBLE_EQ(row->GetFieldAsDateTime(QStringLiteral("PUDate")), pickUp)
        << "the pick-up moment is stored as given";
    EXPECT_DOUBLE_EQ(row->GetFieldAsDateTime(QStringLiteral("ReturnDate")), EncodeDate(2026, 3, 20))
        << "the return date at midnight";
    // The column holds 10:45 as part of PUDate, yet the getter returns the bare date, 14 March at
    // midnight.
    EXPECT_DOUBLE_EQ(row->GetPUDate(), EncodeDate(2026, 3, 14));
    EXPECT_DOUBLE_EQ(row->GetPUDateTime(), pickUp);
    // The stored return date has no time of day, so the 15:30 in this result can only come from
    // ReturnTime.
    EXPECT_DOUBLE_EQ(row->GetReturnDateTime(), back);

    // Only the time text changes, in memory. The combined getter has to parse it and must raise on
    // hour 25 instead of returning a wrong moment.
    row->SetPUTime(QStringLiteral("25:99"));
    EXPECT_THROW(row->GetPUDateTime(), EConvertError);
}

TEST_F(BookingObjectsTest, TheNextPlannedChangeoverIsTheHighestNegativeRowOfTheBooking)
{
    // V1 and V2 have higher numbers but are not negative, and X1 has -1 but belongs to TB2. That
    // leaves -1 and -2 of TB1, of which -1 is the higher, so P1 is expected.
    for (auto [key, booking, seq] :
         {std::tuple{"V2", "TB1", 2}, {"V1", "TB1", 1}, {"P2", "TB1", -2}, {"P1", "TB1", -1}, {"X1", "TB2", -1}})
        AddPlannedRow(*this, QString::fromLatin1(key), QString::fromLatin1(booking), seq);
    std::unique_ptr<TBookVehicle> row = TBookVehicleManager::GetInstance()->NewBookVehicle();
    row->LoadNextPlannedVehicleChangeover(QStringLiteral("TB1"));
    // P2 also qualifies, so a count of 1 shows that the load stops at the nearest changeover.
    EXPECT_EQ(row->GetDataset()->RecordCount(), 1);
    EXPECT_EQ(row->GetPkey(), QStringLiteral("P1"));

    row->LoadNextPlannedVehicleChangeover(QStringLiteral("TB3"));
    EXPECT_TRUE(row->IsEmpty()) << "a booking without a planned changeover";
}

TEST_F(BookingObjectsTest, AFailingBookVehicleLoadNamesTheLoadItsKeyAndTheServersMessage)
{
    // Without the table each of the three loads below must fail on the server.
    Sql(QStringLiteral("DROP TABLE \"BookVehicle\""));
    std::unique_ptr<TBookVehicle> row = TBookVehicleManager::GetInstance()->NewBookVehicle();
    const struct
    {
        const char* Prefix;
        std::function<void()> Load;
    } cases[] = {
        {"Unable to load BookVehicle \"BV1\": ", [&] { row->LoadById(QStringLiteral("BV1")); }},
        {"Unable to load the next planned vehicle changeover of booking \"TB1\": ",
         [&] { row->LoadNextPlannedVehicleChangeover(QStringLiteral("TB1")); }},
        {"Unable to load empty BookVehicle: ", [&] { row->LoadEmptyBookVehicle(true); }},
    };
    // The same object is used for all cases, so a failed load must leave it fit for the next one.
    for (const auto& c : cases) {
        const QString prefix = QString::fromUtf8(c.Prefix);
        try {
            c.Load();
            // Reached only when the load did not throw; the loop still goes on to the remaining
            // cases.
            ADD_FAILURE() << c.Prefix;
        } catch (const EBookVehicle& e) {
            EXPECT_TRUE(e.Message().startsWith(prefix)) << e.Message().toStdString();
            // Longer than the prefix means that some text was appended; its wording depends on the
            // database and is not compared.
            EXPECT_GT(e.Message().size(), prefix.size()) << "the server's message follows";
        }
    }
}

TEST_F(BookingObjectsTest, OnlyTheNamedDriverBecomesPrimary)
{
    struct TCase
    {
        const char* Driver;
        QList<int> Expected; // PrimaryDriver of D1, D2, D3 in key order
    };
    // D2 gets the flag and the others lose it. D9 is not a driver of this booking, so nobody keeps
    // it.
    const TCase cases[] = {{"D2", {0, -1, 0}}, {"D9", {0, 0, 0}}};
    for (const TCase& c : cases) {
        Sql(QStringLiteral("DELETE FROM \"Additional Driver\""));
        // All three start as primary, so the expected zeros prove that the flag is actively
        // removed.
        for (const char* key : {"D1", "D2", "D3"})
            Sql(QStringLiteral("INSERT INTO \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"PrimaryDriver\") "
                               "VALUES ('%1', 'TB1', -1)")
                    .arg(QString::fromLatin1(key)));
        // A primary driver of another booking, who would show up a change that reaches beyond the
        // loaded list.
        Sql(
            QStringLiteral("INSERT INTO \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"PrimaryDriver\") "
                           "VALUES ('E1', 'TB2', -1)"));
        std::unique_ptr<TAdditionalDriver> drivers = TAdditionalDriverManager::GetInstance()->NewAdditionalDriver();
        drivers->LoadAllDriversForBooking(QStringLiteral("TB1"));
        drivers->SetPrimaryDriver(QString::fromLatin1(c.Driver));
        drivers->Save();
        QList<int> flags;
        // Sorted by key so that the flags line up with D1, D2, D3 in Expected.
        for (const QVariantList& r : Sql(QStringLiteral("SELECT \"PrimaryDriver\" FROM \"Additional Driver\" WHERE "
                                                        "\"Booking No\" = 'TB1' ORDER BY \"AddDrv No\""))
                                         .Rows)
            flags << r.value(0).toInt();
        EXPECT_EQ(flags, c.Expected) << c.Driver;
        EXPECT_EQ(
            Count(QStringLiteral("SELECT \"PrimaryDriver\" FROM \"Additional Driver\" WHERE \"AddDrv No\" = 'E1'")), -1)
            << "another booking's driver is untouched";
    }
}

TEST_F(BookingObjectsTest, ADriverListMustBeOpenAndNewDriversTakeTheNextKey)
{
    std::unique_ptr<TAdditionalDriver> drivers = TAdditionalDriverManager::GetInstance()->NewAdditionalDriver();
    try {
        // Nothing has been loaded yet, so this must be refused with a clear message.
        drivers->SetPrimaryDriver(QStringLiteral("D1"));
        FAIL();
    } catch (const EAdditionalDriver& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Please ensure that the dataset is open"));
    }
    drivers->LoadAllDriversForBooking(QStringLiteral("TB1"));
    drivers->Append();
    // Append itself assigns the key; only its beginning is fixed here, as the rest depends on the
    // counter.
    EXPECT_TRUE(drivers->GetPkey().startsWith(QStringLiteral("#K"))) << drivers->GetPkey().toStdString();
    // GetInstance has already created the manager above, so constructing another one has to throw.
    EXPECT_THROW(TAdditionalDriverManager(nullptr), EAdditionalDriverManager) << "the manager is a singleton";
}
