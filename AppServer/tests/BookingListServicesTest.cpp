/*
 * Runs the booking-list services through a client against a server seeded with demonstration data,
 * then checks with plain SQL what they left in the tables. The tests that read BOOKLIST_DAILYDIARY
 * have it rebuilt from its source tables first, and rebuild it again after editing those tables.
 * Service calls go through one helper that takes the client as an argument, so the test with two
 * servers can use it with other clients. Query results are compared as text in a fixed order.
 * Every test runs on both SQLite and PostgreSQL, so each expected string has to hold for either.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "contracts/BookingListContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QMutex>

#include <cmath>

// GoogleTest finds this by argument-dependent lookup on QString, so it has to stay outside the
// anonymous namespace below. It makes a failed comparison print readable text.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

namespace C = BookingListContract;

class BookingListServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip raised in the base SetUp returns only from that function. Without this check the
        // seeding below would still run for a skipped test.
        if (IsSkipped())
            return;
        // The booking numbers, names and amounts expected below rest on the data in place after
        // this call, so it comes before any service is used.
        m_server->SeedDemoFleet();
        m_client = NewClient();
    }

    // An answer that does not convert to a number becomes 0, which fails the comparison with a
    // filled vehicle table.
    int Rebuild() { return Call(m_client->Client, C::UpdateBookList::Call, {}).toInt(); }
    static QVariant Call(TMWPooledSimpleClient& AClient, const TServiceFunction& AFunction, const QVariantList& AArgs)
    {
        return AClient.Request(AFunction.Service(), AFunction.Version(), AFunction.Function(), AArgs);
    }
    // Flattens the result to one string, cells parted by '|' and rows by ';'. No rows gives an
    // empty string, which some tests use as their pass condition. Queries that can return several
    // rows need an "order by" to compare reliably.
    QString Rows(const QString& sql, const QVariantList& values = {})
    {
        return RowsOnServer(m_client->Client, sql, values);
    }
    QString Value(const QString& sql) { return ValueOnServer(m_client->Client, sql, QStringLiteral("<null>")); }

    std::unique_ptr<TTestClient> m_client;
};

TEST_P(BookingListServicesTest, TheListHoldsOneRowPerVehicleRowWithItsDrivers)
{
    // The rebuild's answer is compared with the number of vehicle rows, not of bookings.
    EXPECT_EQ(QString::number(Rebuild()), Value(QStringLiteral("select count(*) from \"BookVehicle\"")));
    // Empty cells count: DL2001 has no account, group A and no extra driver, while DL2003 has
    // account #C1002, an empty group and one driver with a post code.
    EXPECT_EQ(Rows(QStringLiteral(
                  "select \"BookingNo\", \"Status\", \"Name\", \"Account No\", SUPPLIED_GROUP, \"AddDriverNames\", "
                  "\"AddDriverPostCodes\", RENTAL_TOTAL from BOOKLIST_DAILYDIARY where \"BookingNo\" in ('DL2003', "
                  "'DL2001') order by \"BookingNo\"")),
              QStringLiteral(
                  "DL2001|ON HIRE|PARKER||A|||150;DL2003|BOOKING|NORTHAM LOGISTICS LTD|#C1002||HOLLIS|NM2 4CD|200"));
    // A second driver joins the list; a booking that is gone leaves it.
    ExecOnServer(m_client->Client,
                 QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") "
                                "values ('ADX', 'DL2003', '#C1004')"));
    // Only the vehicle row is deleted here, not the booking itself. The list follows vehicle rows,
    // so that is enough to drop DL2001.
    ExecOnServer(m_client->Client, QStringLiteral("delete from \"BookVehicle\" where \"BookingNo\" = 'DL2001'"));
    Rebuild();
    // The two columns are parallel lists and must keep the same driver order: HOLLIS goes with NM2
    // 4CD, OKAFOR with NM1 7EF.
    EXPECT_EQ(Rows(QStringLiteral("select \"AddDriverNames\", \"AddDriverPostCodes\" from BOOKLIST_DAILYDIARY where "
                                  "\"BookingNo\" = 'DL2003'")),
              QStringLiteral("HOLLIS, OKAFOR|NM2 4CD, NM1 7EF"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from BOOKLIST_DAILYDIARY where \"BookingNo\" = 'DL2001'")),
              QStringLiteral("0"));
}

TEST_P(BookingListServicesTest, TheFindQueryTakesItsCapAndANameUsedTwice)
{
    Rebuild();
    const QString text =
        Value(QStringLiteral("select query_str from queries where query_name = 'TdmBookList.FindBookings'"));
    // The rest of the test edits and runs this text, so it stops here when there is none.
    ASSERT_NE(text, QStringLiteral("<none>"));
    // The text as the client merges a condition into it: one parameter used twice, bound once.
    QString sql = text;
    // The condition goes in front of the ordering, so the stored text must contain a lower-case "
    // order by " and no outer "where". If nothing were replaced, the parameter count below would
    // be 1 and stop the test.
    sql.replace(QStringLiteral(" order by "),
                QStringLiteral(" where ((BOOKLIST_DAILYDIARY.\"PUSite\" = :ASiteID) or "
                               "(BOOKLIST_DAILYDIARY.\"ReturnSite\" = :ASiteID)) and "
                               "(BOOKLIST_DAILYDIARY.\"BookingNo\" like 'DL%') order by "));
    TMWClientQuery q;
    q.SetClient(&m_client->Client);
    q.SetSQL(sql);
    // RecordLimit comes from the stored text and ASiteID from the merged condition, counted once
    // although it is written twice.
    ASSERT_EQ(q.ParamCount(), 2);
    q.ParamByName(QStringLiteral("RecordLimit")).Value = 2;
    q.ParamByName(QStringLiteral("ASiteID")).Value = QStringLiteral("HQ");
    q.Open();
    QStringList found;
    for (q.First(); !q.Eof(); q.Next())
        found << q.FieldByName(QStringLiteral("BookingNo"))->AsString() + u'|'
                     + q.FieldByName(QStringLiteral("Make"))->AsString();
    // Pick-up order: DL2006 (14 days back), DL2001 (2 days back); DL2003 is beyond the cap.
    EXPECT_EQ(found, (QStringList{QStringLiteral("DL2006|Corvan"), QStringLiteral("DL2001|Corvan")}));
}

TEST_P(BookingListServicesTest, EnablingInterimBillingGivesEachListedOpenBookingOneSchedule)
{
    // DL2003's client has a configuration of its own; the others take the GLOBAL one.
    ExecOnServer(
        m_client->Client,
        QStringLiteral("insert into schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, "
                       "RELATED_ITEM_TYPE, SCHEDULE_TYPE, IS_ACTIVE, FREQUENCY) values ('sc-client', '#C1002', "
                       "'CLIENT', 'BILLING', -1, 'WEEKLY')"));
    // The "in" test lists a booking once however many schedules it has, so duplicates show up only
    // in the joined query and the final count.
    auto listed = [&] {
        return Rows(QStringLiteral(
            "select \"Booking No\" from \"Booking\" b where b.\"Booking No\" like 'DL%' and b.\"Booking No\" in "
            "(select RELATED_ITEM_ID from schedule where RELATED_ITEM_TYPE = 'BOOKING') order by 1"));
    };
    // The list mixes a repeated number, an unknown one and a single literal whose doubled quotes
    // stand for plain quotes. That last item is one value and must match no booking.
    const QVariant answer = Call(m_client->Client, C::EnableInterimBilling::Call,
                                 C::EnableInterimBilling::Args(QStringLiteral(
                                     "'DL2002', 'DL2003', 'DL2003', 'DL2006', 'NOSUCH', 'x'' OR ''1''=''1'")));
    EXPECT_EQ(At(answer.toList(), C::EnableInterimBilling::Reply::Done).toBool(), true);
    // The FINALISED booking is not open and is left alone.
    EXPECT_EQ(listed(), QStringLiteral("DL2002;DL2003"));
    // The join gives one row per schedule, so a second schedule for DL2003 would appear as an
    // extra row. DL2002 starts where its billing stopped, DL2003 at its pick-up date, and both end
    // at the return date. A null BILLED_UP_TO_DATE never equals the start, so the case moves on to
    // the pick-up test.
    EXPECT_EQ(
        Rows(QStringLiteral(
            "select s.RELATED_ITEM_ID, s.SCHEDULE_STATE, s.SCHEDULE_CONFIGURATION_ID, "
            "case when s.START_DATE = b.BILLED_UP_TO_DATE then 'billed' when s.START_DATE = b.\"Required CO Date\" "
            "then 'pick-up' else 'other' end, case when s.END_DATE = b.\"Required CI Date\" then 'return' else 'other' "
            "end "
            "from schedule s inner join \"Booking\" b on b.\"Booking No\" = s.RELATED_ITEM_ID where b.\"Booking No\" "
            "like 'DL%' "
            "order by 1")),
        QStringLiteral(
            "DL2002|0|5c4e2a10-7b3d-4f61-9a2e-000000000001|billed|return;DL2003|0|sc-client|pick-up|return"));
    // Listing a converted booking again adds nothing; an empty list changes nothing.
    for (const QString& list : {QStringLiteral("'DL2002'"), QString()})
        Call(m_client->Client, C::EnableInterimBilling::Call, C::EnableInterimBilling::Args(list));
    EXPECT_EQ(Value(QStringLiteral(
                  "select count(*) from schedule where RELATED_ITEM_TYPE = 'BOOKING' and RELATED_ITEM_ID like 'DL%'")),
              QStringLiteral("2"));
}

TEST_P(BookingListServicesTest, TheMonitorCountsAndTheExtensionsListComeAsDatasetStreams)
{
    // Unpacks a dataset stream into one string per row. The format is attached before loading
    // because the table needs it to read the stream. Cells are taken by position, so the field
    // order in the stream is part of what is checked.
    auto rows = [](const QVariant& AStream) {
        TkbmMemTable t;
        TkbmBinaryStreamFormat format;
        t.SetAllDataFormat(&format);
        t.LoadFromVariant(AStream);
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList cells;
            for (int f = 0; f < t.Fields().Count(); ++f)
                cells << t.Fields()[f]->AsString();
            out << cells.join(u'|');
        }
        return out;
    };
    const QVariant monitor = Call(m_client->Client, C::CResMonitor::Call, {});
    EXPECT_EQ(rows(At(monitor.toList(), C::CResMonitor::Reply::Sites)),
              (QStringList{QStringLiteral("NTH|Northam Branch|0|1|1"), QStringLiteral("STH|Southby Branch|1|0|0")}));
    // Central reservations due back by today: DL2009 twice (two drivers), DL2010 once.
    const double today = std::floor(Now().Value());
    QStringList numbers;
    // The date passed is the whole part of the current date-time, which drops the time of day. The
    // booking number is the first cell of each row.
    for (const QString& row :
         rows(Call(m_client->Client, C::LoadExtensions::Call, C::LoadExtensions::Args(true, today, QString(), false))))
        numbers << row.section(u'|', 0, 0);
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("DL2009"), QStringLiteral("DL2009"), QStringLiteral("DL2010")}));
    // One site, cash customers included: the hire due back at NTH yesterday.
    numbers.clear();
    for (const QString& row : rows(Call(m_client->Client, C::LoadExtensions::Call,
                                        C::LoadExtensions::Args(false, today, QStringLiteral("NTH"), true))))
        numbers << row.section(u'|', 0, 0);
    // Only membership is checked, so other bookings at this site may appear without failing the
    // test.
    EXPECT_TRUE(numbers.contains(QStringLiteral("DL2002")) && numbers.contains(QStringLiteral("DL2010"))
                && !numbers.contains(QStringLiteral("DL2009")))
        << numbers.join(u',').toStdString();
}

// Two servers on one database rebuild the list again and again at the same time: every
// rebuild answers the whole list and it holds each vehicle row once.
TEST_P(BookingListServicesTest, TwoServersRebuildingAtOnceEachLeaveOneRowPerVehicleRow)
{
    const int rows = Value(QStringLiteral("select count(*) from \"BookVehicle\"")).toInt();
    // With an empty table, twenty answers of 0 and a count of "0|0" would pass and prove nothing.
    ASSERT_GT(rows, 0);
    auto second = NewServer();
    second->Start();
    QList<int> answers;
    QMutex mutex;
    RunAtOnce(m_key, {m_server.get(), second.get()}, [&](TTestClient& c, int) {
        for (int i = 0; i < 10; ++i) {
            const int answer = Call(c.Client, C::UpdateBookList::Call, {}).toInt();
            // The lock covers only the shared list. The service call stays outside it so that
            // rebuilds can overlap.
            QMutexLocker lock(&mutex);
            answers << answer;
        }
    });
    second->Stop();
    // Two servers times ten rounds make 20 answers. The parentheses matter: braces would build a
    // list of the two numbers 20 and rows.
    EXPECT_EQ(answers, QList<int>(20, rows));
    // Both counts are needed: one row lost and another doubled would leave count(*) right but
    // lower the distinct count. Both %1 marks take the same number, so 12 rows would give "12|12".
    EXPECT_EQ(
        Value(QStringLiteral("select count(*) || '|' || count(distinct \"BookVehicleID\") from BOOKLIST_DAILYDIARY")),
        QStringLiteral("%1|%1").arg(rows));
}

// Each confirmed demonstration booking waits at the counter with a hirer and a tariff that exist,
// and every demonstration vehicle's fuel is a level the check sheets offer.
TEST_P(BookingListServicesTest, TheConfirmedDemonstrationBookingsHaveWhatACheckOutNeeds)
{
    // Selects the offending bookings, so an empty result passes and a failure names them. Bookings
    // with a broker id are left out, and coalesce treats a null id as empty.
    EXPECT_EQ(
        Rows(QStringLiteral("select b.\"Booking No\" from \"Booking\" b where b.\"Booking No\" like 'DB10%' "
                            "and b.\"Status\" = 'BOOKING' and coalesce(b.BROKER_BOOKING_ID, '') = '' "
                            "and (not exists (select 1 from \"Client\" c where c.\"Client No\" = b.\"Client No\") "
                            "or not exists (select 1 from TARIFF t where t.Tariff_No = b.\"Tariff No Used\")) "
                            "order by 1")),
        QString());
    // The query above would also be empty if no such bookings existed, so two of them are required
    // by number.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Booking\" where \"Booking No\" in ('DB1005', 'DB1006') "
                                   "and \"Status\" = 'BOOKING'")),
              QStringLiteral("2"));
    // Without coalesce a null level would make "not in" yield null and the vehicle would slip
    // through. With it, such a vehicle is reported as its registration followed by a bare "=".
    EXPECT_EQ(Rows(QStringLiteral(
                  "select s.\"Registration No\" || '=' || coalesce(s.current_fuel_level, '') from \"Vehicle Stats\" s "
                  "where s.\"Registration No\" like 'DM2%' and coalesce(s.current_fuel_level, '') not in "
                  "('Full', 'Empty', '1/8', '1/4', '3/8', '1/2', '5/8', '3/4', '7/8') order by 1")),
              QString());
}

// The demonstration bookings' money, worked out by hand: each line's VAT is 20 % of its net to
// the penny, and the booking's totals are the sums of its lines, stored exactly.
TEST_P(BookingListServicesTest, TheDemonstrationBookingsTotalsAreTheirLinesSums)
{
    // Amounts are kept as text and parsed to Currency, so no binary fraction enters the
    // comparison. For DB1005, net 99 + 15 = 114, VAT 19.80 + 3 = 22.80 and gross 136.80.
    const struct
    {
        const char* Booking;
        const char *Net, *Vat, *Gross;
    } cases[] = {
        {"DB1001", "165", "33", "198"},     // 135 + 30: 27 + 6
        {"DB1002", "285", "57", "342"},     // 240 + 45: 48 + 9
        {"DB1005", "114", "22.8", "136.8"}, // 99 + 15: 19.80 + 3
        {"DB1008", "150", "30", "180"},     // 120 + 30: 24 + 6
        {"DB1007", "105", "21", "126"},     // 105 alone
    };
    // Comparing as Currency makes 22.8 and 22.80 equal, however a backend writes them. EXPECT is
    // used because ASSERT cannot return from a lambda that yields a value.
    const auto money = [this](const QString& ASql) {
        Currency value;
        EXPECT_TRUE(Currency::TryParse(Value(ASql), value)) << qPrintable(ASql);
        return value;
    };
    const auto parsed = [](const char* AText) {
        Currency value;
        EXPECT_TRUE(Currency::TryParse(QString::fromLatin1(AText), value)) << AText;
        return value;
    };
    for (const auto& c : cases) {
        const QString where = QStringLiteral(" where \"Booking No\" = '%1'").arg(QString::fromLatin1(c.Booking));
        const QString lines =
            QStringLiteral(" from CHRGLINE where Booking_No = '%1'").arg(QString::fromLatin1(c.Booking));
        // Sub Total and Net Total are both expected to equal the net of the lines in these cases.
        EXPECT_EQ(money(QStringLiteral("select \"Sub Total\" from \"Booking\"") + where), parsed(c.Net)) << c.Booking;
        EXPECT_EQ(money(QStringLiteral("select \"Net Total\" from \"Booking\"") + where), parsed(c.Net)) << c.Booking;
        EXPECT_EQ(money(QStringLiteral("select \"Vat Amount\" from \"Booking\"") + where), parsed(c.Vat)) << c.Booking;
        EXPECT_EQ(money(QStringLiteral("select \"Gross Total\" from \"Booking\"") + where), parsed(c.Gross))
            << c.Booking;
        // Summing the lines separately ties them to the stored totals, so a change to either side
        // alone fails.
        EXPECT_EQ(money(QStringLiteral("select sum(Net)") + lines), parsed(c.Net)) << c.Booking;
        EXPECT_EQ(money(QStringLiteral("select sum(VAT)") + lines), parsed(c.Vat)) << c.Booking;
    }
}

// Parameterised tests run only through an instantiation, and the suite name here must match the
// fixture.
INSTANTIATE_TEST_SUITE_P(Backends, BookingListServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
