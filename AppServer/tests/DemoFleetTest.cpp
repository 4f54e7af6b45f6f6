/*
 * Checks the demonstration data for consistency, and checks that seeding it again mends older rows
 * without touching what users changed. The fixture seeds the fleet before each test. A test then
 * reads rows as text, in some cases puts them back to an earlier seed's state or edits them as a
 * user would, seeds again and compares. Several queries list the rows that break a rule, so an
 * empty result is the passing one.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include <cmath>

// The test framework finds this overload by the argument's type, so it must stand in the namespace
// of QString, the global one, and not in the unnamed namespace below. Without it a failed
// comparison would not print as readable text. Being inline, it may be defined in more than one
// source file.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

class DemoFleetTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        // Seeded for every test, so a later call inside a test is a second run over existing data.
        m_server->SeedDemoFleet();
        m_client = NewClient();
    }

    // Gives the whole result as one string, with "|" between columns and ";" between rows. A query
    // that finds nothing gives an empty string.
    QString Rows(const QString& sql) { return RowsOnServer(m_client->Client, sql); }
    QString Value(const QString& sql) { return ValueOnServer(m_client->Client, sql, QStringLiteral("<null>")); }
    void Exec(const QString& sql) { ExecOnServer(m_client->Client, sql); }

    // The demonstration bookings whose stored totals differ from the sums of their charge lines,
    // or that are on the road or back without any charge, as "number: why".
    QStringList Inconsistent()
    {
        // A total that is null and a booking without lines both count as 0, so every row can be
        // compared. The columns are number, status, net, gross, the lines' net and the lines' net
        // plus VAT, and the code below reads them by that position.
        const QString rows = Rows(QStringLiteral(
            "select b.\"Booking No\", b.\"Status\", coalesce(b.\"Net Total\", 0), coalesce(b.\"Gross Total\", 0), "
            "coalesce((select sum(c.Net) from CHRGLINE c where c.Booking_No = b.\"Booking No\"), 0), "
            "coalesce((select sum(c.Net + c.VAT) from CHRGLINE c where c.Booking_No = b.\"Booking No\"), 0) "
            "from \"Booking\" b where b.\"Booking No\" like 'DB10%' order by 1"));
        QStringList faults;
        // Splitting an empty result would otherwise yield one empty row, and reading its third
        // column would be out of range.
        for (const QString& row : rows.split(u';', Qt::SkipEmptyParts)) {
            const QStringList c = row.split(u'|');
            const double net = c[2].toDouble(), gross = c[3].toDouble(), linesNet = c[4].toDouble(),
                         linesGross = c[5].toDouble();
            // Half a penny of tolerance absorbs the rounding of binary fractions. Lines adding up
            // to 604.79 against a total of 604.80 differ by 0.01 and are reported.
            if (std::abs(net - linesNet) > 0.005 || std::abs(gross - linesGross) > 0.005)
                faults << QStringLiteral("%1: totals %2/%3, lines %4/%5").arg(c[0], c[2], c[3], c[4], c[5]);
            const QString status = c[1].trimmed().toUpper();
            // A booking with no lines and zero totals agrees with itself and passes the check
            // above, so hires that have started need this second one.
            if ((status == QLatin1String("ON HIRE") || status == QLatin1String("RETURNED")
                 || status == QLatin1String("CHECKED IN"))
                && gross <= 0)
                faults << QStringLiteral("%1: %2 without charges").arg(c[0], status);
        }
        return faults;
    }

    std::unique_ptr<TTestClient> m_client;
};

TEST_P(DemoFleetTest, EveryHireHasChargesAndItsTotalsAreTheSumsOfItsLines)
{
    EXPECT_EQ(Inconsistent(), QStringList());
    // The van hire on the road for a week: rent and cover at the tariff's weekly-band day rates.
    EXPECT_EQ(Rows(QStringLiteral(
                  "select Item_Ref, Rate1, No_Units from CHRGLINE where Booking_No = 'DB1003' order by Line_No")),
              QStringLiteral("RENT|60.00|7;CDW|12.00|7"));
    // Seven days at 60 and at 12 make 420 + 84 = 504 net, and 100.80 of VAT brings that to 604.80.
    EXPECT_NEAR(
        Value(QStringLiteral("select \"Gross Total\" from \"Booking\" where \"Booking No\" = 'DB1003'")).toDouble(),
        604.80, 0.005);
}

TEST_P(DemoFleetTest, ADatabaseSeededWithAnUnchargedHireGainsItsChargesAndKeepsEditedTotals)
{
    // As an earlier seed left it: the hire on the road without lines or totals.
    Exec(QStringLiteral("delete from CHRGLINE where Booking_No = 'DB1003'"));
    // The lines and all four totals are cleared together, because a booking with totals but no
    // lines would look like one that somebody edited.
    Exec(QStringLiteral(
        "update \"Booking\" set \"Sub Total\" = 0, \"Net Total\" = 0, \"Vat Amount\" = 0, \"Gross Total\" = 0 "
        "where \"Booking No\" = 'DB1003'"));
    // Totals someone changed since are theirs.
    Exec(QStringLiteral(
        "update \"Booking\" set \"Gross Total\" = 250, \"Net Total\" = 200 where \"Booking No\" = 'DB1002'"));
    m_server->SeedDemoFleet();
    // The rent and the cover, each put back once.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from CHRGLINE where Booking_No = 'DB1003'")), QStringLiteral("2"));
    EXPECT_EQ(
        Rows(QStringLiteral(
            "select \"Net Total\", \"Sub Total\", \"Vat Amount\" from \"Booking\" where \"Booking No\" = 'DB1003'")),
        QStringLiteral("504|504|100.8"));
    EXPECT_NEAR(
        Value(QStringLiteral("select \"Gross Total\" from \"Booking\" where \"Booking No\" = 'DB1003'")).toDouble(),
        604.80, 0.005);
    // The edited totals survive the same run that filled in DB1003, so the seed has to tell
    // untouched zeros from figures a user entered.
    EXPECT_EQ(
        Rows(QStringLiteral("select \"Gross Total\", \"Net Total\" from \"Booking\" where \"Booking No\" = 'DB1002'")),
        QStringLiteral("250|200"));
}

TEST_P(DemoFleetTest, EveryVehicleNamesAMakeAndModelOfTheCatalogueAndAnEarlierSeedIsMended)
{
    // Lists vehicles whose key points at no catalogue row. A vehicle with a null key names no
    // model and is left out.
    const QString orphans = QStringLiteral(
        "select v.\"Registration No\" from \"Vehicle\" v where v.MAKE_MODEL_PKEY is not null and not exists "
        "(select 1 from \"Make and Model\" m where m.\"MakeModel No\" = v.MAKE_MODEL_PKEY) order by 1");
    EXPECT_EQ(Rows(orphans), QString());
    // The inner join also proves that the key leads to a row, since a key without a match would
    // give an empty string.
    EXPECT_EQ(Rows(QStringLiteral(
                  "select m.\"Make\", m.\"Model\", m.FUEL_TYPE from \"Vehicle\" v join \"Make and Model\" m on "
                  "m.\"MakeModel No\" = v.MAKE_MODEL_PKEY where v.\"Registration No\" = 'DM25 VAN'")),
              QStringLiteral("Tallis|Transit LWB|DIESEL"));
    // As an earlier seed left them: keys of its own.
    Exec(QStringLiteral("update \"Vehicle\" set MAKE_MODEL_PKEY = 'mm-3' where \"Registration No\" = 'DM25 VAN'"));
    // The key set above is not in the catalogue, so the vehicle would show up as an orphan if this
    // run did not mend it.
    m_server->SeedDemoFleet();
    EXPECT_EQ(Rows(orphans), QString());
}

TEST_P(DemoFleetTest, ThePlanningDemonstrationFillsTheDiariesOnceAndKeepsWhatUsersEdited)
{
    // Runs on top of the fleet seeded in SetUp, so the counts taken next cover both sets of data.
    m_server->SeedDemoDiary();
    // Five table counts in a single row. Comparing this one string later shows whether a repeated
    // seed added or removed rows in any of these tables.
    const QString counts = QStringLiteral(
        "select (select count(*) from \"Vehicle\"), (select count(*) from \"Booking\"), (select count(*) from "
        "\"BookVehicle\"), "
        "(select count(*) from CHRGLINE), (select count(*) from notes_history)");
    const QString first = Rows(counts);
    // Every status the chart and the diaries tell apart, deliveries, collections and off-road hires.
    EXPECT_EQ(
        Rows(QStringLiteral(
            "select distinct b.\"Status\" from \"Booking\" b where b.\"Booking No\" like 'DD4%' order by 1")),
        QStringLiteral(
            "BOOKING;CENTRAL;CHECKED IN;CHECKING OUT;ON HIRE;OVERDUE_CI;OVERDUE_PU;POSSIBLE EXT;RETURNED;UNCONFIRMED"));
    // Off-road is stored as a number, and any value other than 0 means yes.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Booking\" where \"Booking No\" like 'DD4%' and VOR <> 0")),
              QStringLiteral("2"));
    EXPECT_EQ(
        Value(QStringLiteral(
            "select count(*) from notes_history where notes_history_pkey like 'DDT%' and ACTION_DATETIME is not null")),
        QStringLiteral("5"));
    // Looks at the DB10 bookings, so it shows that the planning seed left the fleet's own hires in
    // balance.
    EXPECT_EQ(Inconsistent(), QStringList());
    // The planning vehicles run on their model's fuel too.
    EXPECT_EQ(Rows(QStringLiteral(
                  "select v.\"Registration No\" from \"Vehicle\" v join \"Make and Model\" m on m.\"MakeModel No\" = "
                  "v.MAKE_MODEL_PKEY where v.\"Registration No\" like 'DM26%' and coalesce(v.\"Fuel Type\", '') <> "
                  "coalesce(m.FUEL_TYPE, '') order by 1")),
              QString());
    // The query above is also empty when no vehicle joins to a model, so one known vehicle is
    // checked by its value.
    EXPECT_EQ(Value(QStringLiteral("select \"Fuel Type\" from \"Vehicle\" where \"Registration No\" = 'DM26 DDC'")),
              QStringLiteral("DIESEL"));
    // A user's change stays; a second run adds nothing.
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'CANCELLED' where \"Booking No\" = 'DD4003'"));
    Exec(QStringLiteral("update notes_history set NOTE_STATUS = 'COMPLETED' where notes_history_pkey = 'DDT1'"));
    // Both seeds run again, this time the diary before the fleet, so neither may depend on being
    // the first.
    m_server->SeedDemoDiary();
    m_server->SeedDemoFleet();
    EXPECT_EQ(Rows(counts), first);
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'DD4003'")),
              QStringLiteral("CANCELLED"));
    EXPECT_EQ(Value(QStringLiteral("select NOTE_STATUS from notes_history where notes_history_pkey = 'DDT1'")),
              QStringLiteral("COMPLETED"));
    // The rebuilt booking list gives the diary its actions.
    m_client->Client.Request(QStringLiteral("srvBookingListDailyDiary"), QString(), QStringLiteral("UPDATEBOOKLIST"),
                             {});
    // Read only after the rebuild, which fills this table from the bookings. Each number stands
    // for one kind of action: a delivery, a collection, a return due in, an overdue one and a
    // vehicle off the road.
    EXPECT_EQ(Rows(QStringLiteral("select \"BookingNo\", CURRENTACTION from BOOKLIST_DAILYDIARY where \"BookingNo\" in "
                                  "('DD4001', 'DD4004', 'DD4005', 'DD4009', 'DD4011') order by 1")),
              QStringLiteral("DD4001|Deliver;DD4004|Collect;DD4005|Due In;DD4009|O.B.;DD4011|VOR"));
}

// The demonstration as a clerk opens it: each vehicle runs on its model's fuel, each hire is
// driven by its hirer, and DB1003's dates count the seven days its lines charge.
TEST_P(DemoFleetTest, VehiclesHiresAndDriversAgreeAndAnEarlierSeedIsMended)
{
    // Null and empty fuel count as equal. Without coalesce, a null on either side would make the
    // comparison null and the mismatch would drop out of the list.
    const QString fuelMismatch = QStringLiteral(
        "select v.\"Registration No\" || ':' || v.\"Fuel Type\" from \"Vehicle\" v join \"Make and Model\" m "
        "on m.\"MakeModel No\" = v.MAKE_MODEL_PKEY where coalesce(v.\"Fuel Type\", '') <> coalesce(m.FUEL_TYPE, '') "
        "order by 1");
    // Hires of a private hirer whose primary driver is someone else or nobody.
    const QString undriven = QStringLiteral(
        "select b.\"Booking No\" from \"Booking\" b join \"Client\" c on c.\"Client No\" = b.\"Client No\" "
        "where b.\"Booking No\" like 'DB10%' and c.\"Client Type\" = 'P' and not exists (select 1 from \"Additional "
        "Driver\" d "
        "where d.\"Booking No\" = b.\"Booking No\" and d.\"Client No\" = b.\"Client No\" and d.\"PrimaryDriver\" = -1) "
        "order by 1");
    const QString primary = QStringLiteral(
        "select \"Client No\", \"FullDetsRequired\" from \"Additional Driver\" where \"Booking No\" = 'DB1003' and "
        "\"PrimaryDriver\" = -1");
    // Gives the length in days, the two times on the booking and the vehicle's return time. The
    // max reduces several vehicle rows for that day to one value, which a subquery in the select
    // list needs.
    const QString week = QStringLiteral(
        "select \"Required CI Date\" - \"Required CO Date\", \"Required CO Time\", \"Required CI Time\", "
        "(select max(v.\"ReturnTime\") from \"BookVehicle\" v where v.\"BookingNo\" = 'DB1003' and v.\"ReturnDate\" = "
        "\"Required CI Date\") "
        "from \"Booking\" where \"Booking No\" = 'DB1003'");
    EXPECT_EQ(Rows(fuelMismatch), QString());
    // Sorted by registration, so the fuels belong to EST, HAT and VAN in that order, not in the
    // order of the list in the query.
    EXPECT_EQ(
        Rows(QStringLiteral(
            "select \"Fuel Type\" from \"Vehicle\" where \"Registration No\" in ('DM25 VAN', 'DM25 EST', 'DM25 HAT') "
            "order by \"Registration No\"")),
        QStringLiteral("DIESEL;PETROL;DIESEL"));
    EXPECT_EQ(Rows(undriven), QString());
    EXPECT_EQ(Rows(primary), QStringLiteral("#C1004|0"));
    // Out and back at 08:30 makes exactly seven days. A return at 17:00 would run eight and a half
    // hours into an eighth, while the lines charge seven.
    EXPECT_EQ(Rows(week), QStringLiteral("7|08:30|08:30|08:30"));

    // As an earlier seed left them.
    Exec(
        QStringLiteral("update \"Vehicle\" set \"Fuel Type\" = 'PETROL' where \"Vehicle Stock Code\" in ('DEMO4', "
                       "'DEMO5', 'DEMO6', 'DEMO7')"));
    Exec(QStringLiteral("delete from \"Additional Driver\" where \"Booking No\" like 'DB10%'"));
    Exec(QStringLiteral("update \"Booking\" set \"Required CI Time\" = '17:00' where \"Booking No\" = 'DB1003'"));
    // The return time is held on the booking and again on its vehicle row, so both are set back
    // and both must be mended.
    Exec(QStringLiteral("update \"BookVehicle\" set \"ReturnTime\" = '17:00' where \"BKVeh\" = 'bv-db1003p'"));
    // A hire someone gave another driver keeps it.
    Exec(QStringLiteral(
        "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\", \"PrimaryDriver\") "
        "values ('#X1', 'DB1005', '#C1004', -1)"));
    m_server->SeedDemoFleet();
    // The second run works on data that is already mended and must change nothing, in particular
    // add no further drivers.
    m_server->SeedDemoFleet();
    EXPECT_EQ(Rows(fuelMismatch), QString());
    // DB1005 is listed because its primary driver is not its hirer. That is the user's choice and
    // stays, while the other hires got their drivers back.
    EXPECT_EQ(Rows(undriven), QStringLiteral("DB1005"));
    // The hirer was not added beside the chosen driver either.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Additional Driver\" where \"Booking No\" = 'DB1005'")),
              QStringLiteral("1"));
    EXPECT_EQ(Rows(primary), QStringLiteral("#C1004|0"));
    EXPECT_EQ(Rows(week), QStringLiteral("7|08:30|08:30|08:30"));
}

INSTANTIATE_TEST_SUITE_P(Backends, DemoFleetTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
