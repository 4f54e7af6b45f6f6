/*
 * Runs the interim billing of hire schedules against a real server database and checks the bills,
 * dates and states it leaves behind. A test inserts a booking with its charge and a billing
 * schedule through one native connection, then calls the run with a chosen time, so days and weeks
 * pass without waiting. The booking number ties the rows together: the schedule, configuration and
 * charge keys are all built from it. Results are read back with plain SQL, and dates are compared
 * as text. Later runs in a test build on the schedule dates and bills that earlier ones stored, so
 * the order of the calls matters.
 */
#include "ServerFixture.h"

#include "AppServer/BillingRunServices.h"
#include "vcl/Currency.h"
#include "vcl/DateTimeFormat.h"

#include <QHash>
#include <QScopeGuard>

#include <cstdint>

#include <thread>

namespace {

// 10/03/2025, a Monday.
const double Day0 = EncodeDate(2025, 3, 10).Value();
// Dates are counted in days here, so a time of day is a fraction: 9 / 24 = 0.375. Added to Day0 it
// gives 10/03/2025 09:00, the start that AddSchedule stores.
const double NineAm = 9.0 / 24;
const double EndOfDay = 86399.0 / 86400;

// Dates are compared as text to the second, so that the last bits of a double cannot fail a
// comparison and a mismatch prints a readable date. In this format "nn" is the minutes, as "mm" is
// the month.
QString Text(double AValue)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), TDateTime(AValue));
}

// Fixture holding one database connection of its own beside the server's. The tests write and read
// rows through it, and the run is given the same connection, so a row a test inserts is what the
// run works on.
class BillingRunTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip inside the base SetUp only returns from that call, so it has to be asked for
        // here. Without the return the lines below would go on to use the server although the test
        // was skipped.
        if (IsSkipped())
            return;
        m_connection = NewConnectionName();
        m_conn = m_server->Database().Open(m_connection);
    }
    void TearDown() override
    {
        // The handle is let go before the connection is closed by name, because Qt expects no live
        // QSqlDatabase copy when a connection is removed. After a skipped SetUp the name is still
        // empty and there is nothing to close.
        m_conn = QSqlDatabase();
        if (!m_connection.isEmpty())
            TServerDatabase::Close(m_connection);
        ServerTest::TearDown();
    }

    void Exec(const QString& sql, const QVariantList& values = {})
    {
        m_server->Database().RunNative(m_conn, sql, values);
    }
    // First column of the first row. No row gives an invalid QVariant, which toInt reads as 0 and
    // toString as an empty text, so a check against 0 or an empty text also passes when the row is
    // missing.
    QVariant Value(const QString& sql, const QVariantList& values = {})
    {
        const TResultSet rs = m_server->Database().RunNative(m_conn, sql, values);
        return rs.Rows.isEmpty() ? QVariant() : rs.Rows[0].value(0);
    }
    double Number(const QString& sql, const QVariantList& values = {})
    {
        const QVariant v = Value(sql, values);
        if (v.metaType() == QMetaType::fromType<TDateTime>())
            return v.value<TDateTime>().Value();
        if (v.metaType() == QMetaType::fromType<Currency>())
            return v.value<Currency>().ToDouble();
        return v.toDouble();
    }

    // A four-week hire from Day0 09:00 with one charge of 700 + 140 VAT.
    void AddBooking(const QString& no, const QString& status = QStringLiteral("ON HIRE"), int optOut = 0)
    {
        // The check-in falls on Day0 + 28, which is 07/04/2025 at 09:00. With a charge of 700 net
        // and 140 VAT, one day is worth 25 net and 5 VAT, and the expected amounts in the tests
        // follow from that.
        Exec(QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Required CO Date\", "
                            "\"Required CO Time\", "
                            "\"Required CI Date\", \"Required CI Time\", \"InvoiceSite\", \"Cust is an Account\", "
                            "OPT_OUT_OF_INTERIM_BILLING) "
                            "VALUES (?, ?, '#C9', ?, '09:00', ?, '09:00', 'T1', -1, ?)"),
             {no, status, Day0, Day0 + 28, optOut});
        // The charge line's key is the booking number with "-1" added. The split billing test
        // relies on that key to assign the RENT line to a payer.
        Exec(QStringLiteral("INSERT INTO CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, No_Items, Net, "
                            "VAT, VAT_Rating, "
                            "RATE_CALC_DESCRIPTION) VALUES (?, ?, 1, 'RENT', 1, 700, 140, 20, '28 days at 25.00')"),
             {no + QStringLiteral("-1"), no});
    }
    // The booking's own configuration and a schedule from the hire's start.
    void AddSchedule(const QString& no, const QString& frequency, int interval, int duration, bool arrears,
                     int state = 0, int active = -1)
    {
        // Flags are stored as -1 for yes and 0 for no, hence the default of -1 for active and the
        // conversion of arrears. What interval means depends on the frequency: 7 with DAILY gives
        // periods of seven days, 15 with MONTHLY gives periods ending on the 15th.
        Exec(QStringLiteral("INSERT INTO schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, "
                            "RELATED_ITEM_TYPE, SCHEDULE_TYPE, "
                            "IS_ACTIVE, FREQUENCY, \"INTERVAL\", DURATION, MINIMUM_SCHEDULE_DAYS, INVOICE_IN_ARREARS, "
                            "INVOICE_DATE_TO_PREVIOUS_PERIOD, LAST_DAY_INCLUSIVE) VALUES (?, ?, 'BOOKING', 'BILLING', "
                            "?, ?, ?, ?, -1, ?, 0, 0)"),
             {QStringLiteral("cfg-") + no, no, active, frequency, interval, duration, arrears ? -1 : 0});
        // NEXT_DATE and SCHEDULE_DATE are left out on purpose of the insert: the first run has to
        // work them out from the start date and the configuration, and ScheduleDates then shows
        // what it stored.
        Exec(
            QStringLiteral("INSERT INTO schedule (SCHEDULE_ID, SCHEDULE_STATE, START_DATE, END_DATE, RELATED_ITEM_ID, "
                           "RELATED_ITEM_TYPE, "
                           "SCHEDULE_TYPE, SCHEDULE_CONFIGURATION_ID) VALUES (?, ?, ?, ?, ?, 'BOOKING', 'BILLING', ?)"),
            {Schedule(no), state, Day0 + NineAm, Day0 + 28 + NineAm, no, QStringLiteral("cfg-") + no});
    }
    static QString Schedule(const QString& no) { return QStringLiteral("sch-") + no; }

    // The time is handed in rather than read from the clock. A fraction picks the hour, so Day0 +
    // 7 + 0.3 is 17/03/2025 at 07:12.
    TBillingRunResult Run(double now) { return RunBillingSchedules(*m_server, m_conn, TDateTime(now)); }
    // Counts interim bills only, so an invoice header of the booking without the interim_billed
    // flag would not be included.
    int Bills(const QString& no)
    {
        return Value(QStringLiteral(
                         "SELECT COUNT(*) FROM \"Invoice Header\" WHERE \"BookingNo\" = ? AND interim_billed = -1"),
                     {no})
            .toInt();
    }
    // Puts the period's end, the due date and the state into one text, so that a single comparison
    // covers all three and a failure shows them together.
    QString ScheduleDates(const QString& no)
    {
        return Text(Number(QStringLiteral("SELECT NEXT_DATE FROM schedule WHERE SCHEDULE_ID = ?"), {Schedule(no)}))
               + QStringLiteral(" due ")
               + Text(
                   Number(QStringLiteral("SELECT SCHEDULE_DATE FROM schedule WHERE SCHEDULE_ID = ?"), {Schedule(no)}))
               + QStringLiteral(" state ")
               + Value(QStringLiteral("SELECT SCHEDULE_STATE FROM schedule WHERE SCHEDULE_ID = ?"), {Schedule(no)})
                     .toString();
    }

    QString m_connection;
    // A copy of this handle keeps the connection in use, which is why TearDown clears it before
    // closing the name above.
    QSqlDatabase m_conn;
};

// Follows one weekly schedule in arrears through the whole hire: too early, due, repeated on the
// same day, late by two periods, the last week, and after the check-in. Each step starts from the
// dates the step before left in the schedule row.
TEST_P(BillingRunTest, BillsOnTheDueDayNotTheDayBeforeAndOnceWhenRunTwice)
{
    AddBooking(QStringLiteral("BR1"));
    AddSchedule(QStringLiteral("BR1"), QStringLiteral("DAILY"), 7, -1, true);

    // The first week ends on 16/03 and, billed in arrears, falls due the day after.
    EXPECT_EQ(Run(Day0 + 6 + 0.9).Bills, 0);
    // The run at 16/03 21:36 raises nothing but still fills in the schedule's dates and moves it
    // from state 0 to 3, as the next check shows.
    EXPECT_EQ(Bills(QStringLiteral("BR1")), 0);
    EXPECT_EQ(ScheduleDates(QStringLiteral("BR1")),
              QStringLiteral("16/03/2025 23:59:59 due 17/03/2025 00:00:00 state 3"));

    // The first call is at 07:12 and the second at 19:12 on 17/03. The first moves the due date on
    // to 24/03, so the second finds nothing due.
    EXPECT_EQ(Run(Day0 + 7 + 0.3).Bills, 1);
    EXPECT_EQ(Run(Day0 + 7 + 0.8).Bills, 0) << "a second run the same day";
    ASSERT_EQ(Bills(QStringLiteral("BR1")), 1);
    EXPECT_EQ(ScheduleDates(QStringLiteral("BR1")),
              QStringLiteral("23/03/2025 23:59:59 due 24/03/2025 00:00:00 state 1"));

    // The common tail of the queries below. While the booking has one bill it picks that row; once
    // there are more, it is used only with SUM, which takes them all in.
    const QString bill = QStringLiteral(" FROM \"Invoice Header\" WHERE \"BookingNo\" = 'BR1'");
    EXPECT_EQ(Value(QStringLiteral("SELECT \"Type\"") + bill).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT COALESCE(\"InvoiceNo\", '')") + bill).toString(), QString())
        << "an interim bill is unnumbered";
    EXPECT_EQ(Value(QStringLiteral("SELECT FINALISED") + bill).toInt(), 0);
    // 700 * 7 / 28 = 175 net and 140 * 7 / 28 = 35 VAT, 210 together. Both the 10th and the 16th
    // count, which makes seven days although the first one starts at 09:00.
    EXPECT_EQ(Number(QStringLiteral("SELECT \"NetTotal\"") + bill), 175) << "7 of the 28 days of 700";
    EXPECT_EQ(Number(QStringLiteral("SELECT \"VATAmount\"") + bill), 35);
    EXPECT_EQ(Number(QStringLiteral("SELECT \"GrossTotal\"") + bill), 210);
    EXPECT_EQ(Value(QStringLiteral("SELECT \"NoDays\"") + bill).toInt(), 7);
    EXPECT_EQ(Text(Number(QStringLiteral("SELECT \"FromDate\"") + bill)), QStringLiteral("10/03/2025 09:00:00"));
    EXPECT_EQ(Text(Number(QStringLiteral("SELECT \"ToDate\"") + bill)), QStringLiteral("16/03/2025 23:59:59"));
    // Billed in arrears, the bill is dated on the last day of its period, without the time, and
    // not on the day of the run.
    EXPECT_EQ(Text(Number(QStringLiteral("SELECT \"InvoiceDate\"") + bill)), QStringLiteral("16/03/2025 00:00:00"));
    EXPECT_EQ(Value(QStringLiteral("SELECT \"Site_ID\"") + bill).toString(), QStringLiteral("T1"));
    EXPECT_EQ(Number(QStringLiteral("SELECT SUM(i.\"NetTotal\") FROM \"Invoice Item\" i JOIN \"Invoice Header\" h ON "
                                    "h.INVOICE_ID = i.\"InvoiceNo\" "
                                    "WHERE h.\"BookingNo\" = 'BR1'")),
              175);
    // The booking window reads the bill through its schedule's event.
    EXPECT_EQ(
        Value(QStringLiteral(
                  "SELECT e.SCHEDULE_ID FROM scheduled_event e JOIN \"Invoice Header\" h ON h.SCHEDULED_EVENT_ID = "
                  "e.SCHEDULED_EVENT_ID WHERE h.\"BookingNo\" = 'BR1'"))
            .toString(),
        Schedule(QStringLiteral("BR1")));
    EXPECT_EQ(Text(Number(QStringLiteral("SELECT BILLED_UP_TO_DATE FROM \"Booking\" WHERE \"Booking No\" = 'BR1'"))),
              QStringLiteral("16/03/2025 00:00:00"));

    // A run after a fortnight's pause catches up both weeks, each billed once.
    EXPECT_EQ(Run(Day0 + 21 + 0.5).Bills, 2);
    // The run at 31/03 12:00 finds the weeks ending on 23/03 and 30/03 both due. With the first
    // bill that makes three, and 3 * 175 = 525.
    EXPECT_EQ(Bills(QStringLiteral("BR1")), 3);
    EXPECT_EQ(Number(QStringLiteral("SELECT SUM(\"NetTotal\")") + bill), 525);
    EXPECT_EQ(ScheduleDates(QStringLiteral("BR1")),
              QStringLiteral("06/04/2025 23:59:59 due 07/04/2025 00:00:00 state 1"));
    // The fourth week bills the rest of the hire, up to its check-in.
    EXPECT_EQ(Run(Day0 + 30).Bills, 1);
    EXPECT_EQ(Number(QStringLiteral("SELECT SUM(\"NetTotal\")") + bill), 700);
    // The next falls due after the check-in: the due list says it will not run, and it does not.
    EXPECT_EQ(ScheduleDates(QStringLiteral("BR1")),
              QStringLiteral("13/04/2025 23:59:59 due 14/04/2025 00:00:00 state 1"));
    EXPECT_EQ(Run(Day0 + 40).Bills, 0);
}

// Reference of the test: integers only. n / d to the nearest integer, halves away from zero; d > 0.
qint64 HalfAway(qint64 n, qint64 d)
{
    // Integer division in C++ cuts towards zero, so a negative number is rounded by its size and
    // gets its sign back afterwards. With d = 100, 250 gives (500 + 100) / 200 = 3, -250 gives -3,
    // and 249 gives 598 / 200 = 2.
    return n < 0 ? -((-n * 2 + d) / (2 * d)) : (n * 2 + d) / (2 * d);
}

// Generated charges of four places on a four-week hire billed weekly in arrears: each week's
// line is the share to date of the charge to the penny (halves away from zero) less what the
// earlier bills hold, and the bill's totals are the sums of its lines, against integer pennies.
TEST_P(BillingRunTest, GeneratedChargesAreBilledProRataToThePenny)
{
    AddBooking(QStringLiteral("BRG"));
    AddSchedule(QStringLiteral("BRG"), QStringLiteral("DAILY"), 7, -1, true);
    struct TCharge
    {
        QString Item;
        qint64 Net, Vat; // in 1/10000
    };
    // The line AddBooking has already inserted, repeated here in ten-thousandths: 7000000 is
    // 700.0000 and 1400000 is 140.0000. It must agree with that insert, since the bill's totals
    // are checked against the sum over this list.
    QList<TCharge> charges{{QStringLiteral("RENT"), 7000000, 1400000}};
    // A fixed seed makes the same charges on each backend and each run, so a failure can be
    // repeated.
    std::uint64_t seed = 0x853C49E6748FEA9Bull;
    auto next = [&seed](std::uint64_t ABound) {
        // The multiplication is meant to wrap at 64 bits, which is defined for unsigned numbers.
        // The result is taken from the high bits, because the low bits of such a generator repeat
        // after a short cycle.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return qint64((seed >> 33) % ABound);
    };
    for (int i = 0; i < 60; ++i) {
        qint64 net = next(5000000), vat = next(1000000);
        // After one week the share in pennies is net * 7 / 2800, that is net / 400. A net of 1000
        // gives 2.5, billed as 3. After two weeks the share is 5, so the second bill holds 2.
        if (i % 3 == 0)
            net = net / 400 * 400 + 200; // 7/28 of it ends in half a penny
        // After two weeks the VAT's share is vat / 200 pennies. A VAT of 300 gives 0.75 in the
        // first week, billed as 1, and 1.5 to date in the second, rounded to 2, which leaves 1 for
        // the second bill.
        if (i % 3 == 1)
            vat = vat / 200 * 200 + 100; // 14/28 of it does
        // The sign is turned after the halves are set up, so that negative charges land on exact
        // halves too and show the rounding away from zero on both sides.
        if (i % 5 == 0)
            net = -net, vat = -vat;
        if (i % 11 == 0)
            net = 1, vat = 0; // a share too small to bill
        charges.append({QStringLiteral("G%1").arg(i), net, vat});
        // Line numbers start at 2 because AddBooking has used 1. The amounts are passed as
        // Currency built from the raw integers, so no double comes between the generated number
        // and the stored one.
        Exec(QStringLiteral("INSERT INTO CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, No_Items, Net, "
                            "VAT, VAT_Rating) "
                            "VALUES (?, 'BRG', ?, ?, 1, ?, ?, 20)"),
             {QStringLiteral("BRG-G%1").arg(i), i + 2, charges.last().Item, QVariant::fromValue(Currency::FromRaw(net)),
              QVariant::fromValue(Currency::FromRaw(vat))});
    }
    // Raw counts ten-thousandths, so a whole penny is a multiple of 100. The checks are EXPECT and
    // not ASSERT because the lambda returns a value, and ASSERT can only leave a function that
    // returns nothing.
    auto pennies = [](const QVariant& AValue) {
        EXPECT_EQ(AValue.metaType(), QMetaType::fromType<Currency>());
        const qint64 raw = AValue.value<Currency>().Raw();
        EXPECT_EQ(raw % 100, 0) << "not whole pennies";
        return raw / 100;
    };
    // What the bills so far hold for each item, as net and VAT in pennies. The next week's
    // expected line is the share to date less this.
    QHash<QString, std::pair<qint64, qint64>> billedSoFar;
    QStringList bills;
    // Two weeks are enough to meet both kinds of half: the net amounts ending in half a penny do
    // so after week one, the VAT amounts after week two.
    for (int week = 1; week <= 2; ++week) {
        SCOPED_TRACE(week);
        ASSERT_EQ(Run(Day0 + 7 * week + 0.3).Bills, 1);
        // Leaving out the bills already collected picks the one this week's run has added.
        const QString bill = Value(QStringLiteral("SELECT INVOICE_ID FROM \"Invoice Header\" WHERE \"BookingNo\" = "
                                                  "'BRG' AND INVOICE_ID NOT IN ('%1') "
                                                  "AND interim_billed = -1")
                                       .arg(bills.join(QStringLiteral("', '"))))
                                 .toString();
        bills << bill;
        QHash<QString, std::pair<qint64, qint64>> lines;
        for (const QVariantList& r :
             m_server->Database()
                 .RunNative(m_conn,
                            QStringLiteral("SELECT \"Item_Ref\", \"NetTotal\", \"VatAmount\", \"GrossTotal\" "
                                           "FROM \"Invoice Item\" WHERE \"InvoiceNo\" = ?"),
                            {bill})
                 .Rows) {
            lines.insert(r.value(0).toString().trimmed(), {pennies(r.value(1)), pennies(r.value(2))});
            EXPECT_EQ(pennies(r.value(3)), pennies(r.value(1)) + pennies(r.value(2)))
                << qPrintable(r.value(0).toString());
        }
        qint64 net = 0, vat = 0;
        for (const TCharge& c : charges) {
            const auto before = billedSoFar.value(c.Item);
            // The whole share to date is rounded first and the earlier bills are taken off
            // afterwards, so rounding differences do not pile up from week to week. For RENT in
            // week two: 7000000 * 14 / 2800 = 35000 pennies, less 17500 billed, leaves 17500.
            const qint64 n = HalfAway(c.Net * 7 * week, 28 * 100) - before.first;
            const qint64 v = HalfAway(c.Vat * 7 * week, 28 * 100) - before.second;
            // A charge with neither net nor VAT to bill this week must have no line at all, not a
            // line of zeros. A net of 0.0001 is such a case in both weeks.
            if (n == 0 && v == 0) {
                EXPECT_FALSE(lines.contains(c.Item)) << qPrintable(c.Item) << " has nothing to bill";
                continue;
            }
            // This has to stop the test when the item is missing, because lines[...] on a QHash
            // would otherwise insert an empty pair and compare zeros.
            ASSERT_TRUE(lines.contains(c.Item)) << qPrintable(c.Item);
            EXPECT_EQ(lines[c.Item].first, n) << qPrintable(c.Item) << " net of " << c.Net;
            EXPECT_EQ(lines[c.Item].second, v) << qPrintable(c.Item) << " VAT of " << c.Vat;
            billedSoFar[c.Item] = {before.first + n, before.second + v};
            net += n;
            vat += v;
        }
        const QString header = QStringLiteral(" FROM \"Invoice Header\" WHERE INVOICE_ID = '%1'").arg(bill);
        // The header is compared with the sum of the rounded lines. Rounding the sum of the exact
        // shares instead could differ by some pennies.
        EXPECT_EQ(pennies(Value(QStringLiteral("SELECT \"NetTotal\"") + header)), net);
        EXPECT_EQ(pennies(Value(QStringLiteral("SELECT \"VATAmount\"") + header)), vat);
        EXPECT_EQ(pennies(Value(QStringLiteral("SELECT \"GrossTotal\"") + header)), net + vat);
    }
}

// In advance the due date is the start of the period instead of the day after its end. The day
// before the hire nothing is due, but the dates are already worked out.
TEST_P(BillingRunTest, MonthlyInAdvanceBillsAtThePeriodsStartAndMovesTheDates)
{
    AddBooking(QStringLiteral("BR2"));
    // Up to the 15th of each month, in advance.
    AddSchedule(QStringLiteral("BR2"), QStringLiteral("MONTHLY"), 15, 1, false);
    EXPECT_EQ(Run(Day0 - 1).Bills, 0);
    EXPECT_EQ(ScheduleDates(QStringLiteral("BR2")),
              QStringLiteral("15/03/2025 23:59:59 due 10/03/2025 09:00:00 state 3"));
    // At 10/03 12:00 the due time of 09:00 has passed. The period runs from the 10th to the 15th,
    // so the bill is 700 * 6 / 28 = 150, and the next one starts at midnight on the 16th.
    EXPECT_EQ(Run(Day0 + 0.5).Bills, 1);
    EXPECT_EQ(ScheduleDates(QStringLiteral("BR2")),
              QStringLiteral("15/04/2025 23:59:59 due 16/03/2025 00:00:00 state 1"));
    const QString bill = QStringLiteral(" FROM \"Invoice Header\" WHERE \"BookingNo\" = 'BR2'");
    EXPECT_EQ(Text(Number(QStringLiteral("SELECT \"InvoiceDate\"") + bill)), QStringLiteral("10/03/2025 00:00:00"));
    EXPECT_EQ(Number(QStringLiteral("SELECT \"NetTotal\"") + bill), 150) << "6 of the 28 days";
    // 15/04 is after the check-in on 07/04: the next period is the final invoice's.
    EXPECT_EQ(Run(Day0 + 6).Bills, 0);
}

// Covers a rejection through the client service followed by the next run: the rejected week must
// be neither lost nor put on a bill by itself.
TEST_P(BillingRunTest, ARejectedBillsChargesComeBackOnTheNextBill)
{
    AddBooking(QStringLiteral("BR3"));
    AddSchedule(QStringLiteral("BR3"), QStringLiteral("DAILY"), 7, -1, true);
    // Day0 + 7 is midnight on 17/03, exactly the due time, so a schedule counts as due as soon as
    // the time is reached.
    ASSERT_EQ(Run(Day0 + 7).Bills, 1);
    const QString id =
        Value(QStringLiteral("SELECT INVOICE_ID FROM \"Invoice Header\" WHERE \"BookingNo\" = 'BR3'")).toString();
    std::unique_ptr<TTestClient> client = NewClient();
    ASSERT_TRUE(
        client->Client.Request(QStringLiteral("REJECT_PART_BILLS_SERVICE"), QString(), QString(), {u'\'' + id + u'\''})
            .toBool());
    ASSERT_EQ(Bills(QStringLiteral("BR3")), 0);
    EXPECT_EQ(Run(Day0 + 14).Bills, 1);
    const QString bill = QStringLiteral(" FROM \"Invoice Header\" WHERE \"BookingNo\" = 'BR3'");
    // With the first bill rejected nothing has been billed yet, so the share to date of 14 days is
    // charged in full: 700 * 14 / 28 = 350, starting again from the hire's first day.
    EXPECT_EQ(Number(QStringLiteral("SELECT \"NetTotal\"") + bill), 350) << "both weeks";
    EXPECT_EQ(Text(Number(QStringLiteral("SELECT \"FromDate\"") + bill)), QStringLiteral("10/03/2025 09:00:00"));
    EXPECT_EQ(Value(QStringLiteral("SELECT \"NoDays\"") + bill).toInt(), 14);
}

// A split-billed booking: the client's interim bill carries its lines only, the third party's
// lines go on a bill of its own for the same period and event; a booking not split-billed
// keeps every line on the client's bill, whatever its assignments say.
TEST_P(BillingRunTest, ASplitBilledBookingsThirdPartyGetsItsOwnInterimBill)
{
    const struct
    {
        const char* Booking;
        int Split;
        const char* Bills; // "client: item net/VAT, ...", one bill a line, by client
    } cases[] = {
        {"SB1", -1, "#C9: FUEL 17.5/3.5, RENT 175/35\n#T1: CDW 70/14"},
        {"SB2", 0, "#C9: CDW 70/14, FUEL 17.5/3.5, RENT 175/35"},
    };
    // Gives the third party an account. The check on "Cust is an Account" below expects -1 on its
    // header as well as on the client's.
    Exec(QStringLiteral("INSERT INTO \"Account\" (\"Client No\", \"Account No\") VALUES ('#T1', 'T-ACC')"));
    for (const auto& c : cases) {
        const QString no = QString::fromLatin1(c.Booking);
        AddBooking(no);
        AddSchedule(no, QStringLiteral("DAILY"), 7, -1, true);
        Exec(QStringLiteral("INSERT INTO CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, No_Items, Net, "
                            "VAT, VAT_Rating) "
                            "VALUES (?, ?, 2, 'CDW', 1, 280, 56, 20), (?, ?, 3, 'FUEL', 1, 70, 14, 20)"),
             {no + QStringLiteral("-2"), no, no + QStringLiteral("-3"), no});
        Exec(QStringLiteral("INSERT INTO split_billing_booking_configuration (BOOKING_ID, SPLIT_BILL_BOOKING, "
                            "THIRD_PARTY_ID) VALUES (?, ?, '#T1')"),
             {no, c.Split});
        // RENT is the client's by its row, CDW the third party's; FUEL has no row.
        Exec(QStringLiteral(
                 "INSERT INTO split_billing_booking_charges_configuration (ID, BOOKING_ID, CHARGE_LINE_ID, CLIENT_ID) "
                 "VALUES (?, ?, ?, '#C9'), (?, ?, ?, '#T1')"),
             {no + QStringLiteral("a1"), no, no + QStringLiteral("-1"), no + QStringLiteral("a2"), no,
              no + QStringLiteral("-2")});
    }
    // SB1 gives two bills, one for each payer, and SB2 gives one. A quarter of each charge falls
    // in the week: RENT 175, CDW 280 / 4 = 70 and FUEL 70 / 4 = 17.5.
    EXPECT_EQ(Run(Day0 + 7 + 0.3).Bills, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Booking);
        QStringList bills;
        QStringList events;
        // Sorting by client and, further down, by item fixes the order of the text that is put
        // together here, so it can be compared with the expected one as a whole.
        for (const QVariantList& h :
             m_server->Database()
                 .RunNative(m_conn,
                            QStringLiteral("SELECT INVOICE_ID, \"ClientNo\", SCHEDULED_EVENT_ID, \"NetTotal\", "
                                           "\"VATAmount\", \"Cust is an Account\" FROM \"Invoice Header\" "
                                           "WHERE \"BookingNo\" = ? ORDER BY \"ClientNo\""),
                            {QString::fromLatin1(c.Booking)})
                 .Rows) {
            QStringList lines;
            Currency net, vat;
            for (const QVariantList& l :
                 m_server->Database()
                     .RunNative(m_conn,
                                QStringLiteral("SELECT \"Item_Ref\", \"NetTotal\", \"VatAmount\" FROM \"Invoice Item\" "
                                               "WHERE \"InvoiceNo\" = ? ORDER BY \"Item_Ref\""),
                                {h.value(0)})
                     .Rows) {
                lines << QStringLiteral("%1 %2/%3")
                             .arg(l.value(0).toString().trimmed(), l.value(1).value<Currency>().ToString(),
                                  l.value(2).value<Currency>().ToString());
                net += l.value(1).value<Currency>();
                vat += l.value(2).value<Currency>();
            }
            EXPECT_EQ(h.value(3).value<Currency>(), net) << "the header's net is its lines'";
            EXPECT_EQ(h.value(4).value<Currency>(), vat);
            EXPECT_EQ(h.value(5).toInt(), -1) << "both payers have an account";
            bills << h.value(1).toString().trimmed() + QStringLiteral(": ") + lines.join(QStringLiteral(", "));
            events << h.value(2).toString();
        }
        EXPECT_EQ(bills.join(u'\n'), QString::fromLatin1(c.Bills));
        // Both bills of a split booking must point at the same event, so one distinct id has to
        // remain, however many bills there are.
        events.removeDuplicates();
        EXPECT_EQ(events.size(), 1) << "one event for the period";
    }

    // The third party rejects its bill: the client's keeps its event, and the next week's run
    // bills the third party both weeks and the client its second week only.
    const QString thirdParty =
        Value(QStringLiteral(
                  "SELECT INVOICE_ID FROM \"Invoice Header\" WHERE \"BookingNo\" = 'SB1' AND \"ClientNo\" = '#T1'"))
            .toString();
    std::unique_ptr<TTestClient> client = NewClient();
    ASSERT_TRUE(
        client->Client
            .Request(QStringLiteral("REJECT_PART_BILLS_SERVICE"), QString(), QString(), {u'\'' + thirdParty + u'\''})
            .toBool());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM scheduled_event e JOIN \"Invoice Header\" h ON "
                                   "h.SCHEDULED_EVENT_ID = e.SCHEDULED_EVENT_ID "
                                   "WHERE h.\"BookingNo\" = 'SB1'"))
                  .toInt(),
              1);
    // The three bills are SB1's client, SB1's third party and SB2's client. The third party's
    // holds 280 * 14 / 28 = 140, while the client's holds its second week alone, as its first bill
    // still stands.
    EXPECT_EQ(Run(Day0 + 14 + 0.3).Bills, 3);
    const QString sums = QStringLiteral(
        "SELECT SUM(\"NetTotal\") FROM \"Invoice Header\" WHERE \"BookingNo\" = 'SB1' AND \"ClientNo\" = ?");
    EXPECT_EQ(Number(sums, {QStringLiteral("#T1")}), 140) << "two weeks of CDW";
    EXPECT_EQ(Number(sums, {QStringLiteral("#C9")}), 385) << "two weeks of RENT and FUEL";
    // The client's two weekly bills and the third party's one bill for both weeks. The rejected
    // one is not counted.
    EXPECT_EQ(Bills(QStringLiteral("SB1")), 3);
}

// Each case differs from the control BS8 in what keeps it from being billed, and all are run at a
// time when an advance bill is due. BS8 being billed shows that the date is not what holds the
// others back.
TEST_P(BillingRunTest, StoppedOptedOutAndPreHireSchedulesRaiseNone)
{
    struct Case
    {
        const char* Booking;
        const char* Status;
        int OptOut, State, Active;
    } cases[] = {
        {"BS1", "ON HIRE", 0, 5, -1},    // on hold
        {"BS2", "ON HIRE", 0, 6, -1},    // closed
        {"BS3", "ON HIRE", 0, 7, -1},    // in error
        {"BS4", "ON HIRE", 0, 0, 0},     // configuration not active
        {"BS5", "ON HIRE", -1, 0, -1},   // the booking opted out
        {"BS6", "BOOKING", 0, 0, -1},    // not yet on hire
        {"BS7", "CHECKED IN", 0, 2, -1}, // back and invoiced
        {"BS8", "ON HIRE", 0, 2, -1},    // running: the control
    };
    for (const Case& c : cases) {
        AddBooking(QString::fromLatin1(c.Booking), QString::fromLatin1(c.Status), c.OptOut);
        AddSchedule(QString::fromLatin1(c.Booking), QStringLiteral("DAILY"), 7, -1, false, c.State, c.Active);
    }
    const TBillingRunResult result = Run(Day0 + 1);
    EXPECT_EQ(result.Bills, 1);
    // A schedule that is passed over is not a failure, even one that was already in error.
    EXPECT_EQ(result.Failed, 0);
    for (const Case& c : cases)
        EXPECT_EQ(Bills(QString::fromLatin1(c.Booking)), QByteArray(c.Booking) == "BS8" ? 1 : 0) << c.Booking;
    EXPECT_EQ(Value(QStringLiteral("SELECT SCHEDULE_STATE FROM schedule WHERE SCHEDULE_ID = 'sch-BS1'")).toInt(), 5)
        << "left as it was";
}

// A failure must stay with its own schedule. Two good ones are set among two broken ones, so a run
// that stopped at the first error would raise too few bills.
TEST_P(BillingRunTest, OneFailingScheduleIsRecordedAndTheOthersAreBilled)
{
    AddBooking(QStringLiteral("BF1"));
    AddSchedule(QStringLiteral("BF1"), QStringLiteral("WEEKLY"), 9, -1, false); // no such weekday
    AddBooking(QStringLiteral("BF2"));
    AddSchedule(QStringLiteral("BF2"), QStringLiteral("DAILY"), 7, -1, false);
    AddBooking(QStringLiteral("BF3"));
    AddSchedule(QStringLiteral("BF3"), QStringLiteral("DAILY"), 7, -1, false);
    // Leaves BF3's schedule pointing at a configuration that no longer exists, the second way of
    // failing in this test.
    Exec(QStringLiteral("DELETE FROM schedule_configuration WHERE SCHEDULE_CONFIGURATION_ID = 'cfg-BF3'"));
    AddBooking(QStringLiteral("BF4"));
    AddSchedule(QStringLiteral("BF4"), QStringLiteral("MONTHLY"), -1, 1, false);

    const TBillingRunResult result = Run(Day0 + 1);
    // BF1 and BF3 fail with one error text each, and BF2 and BF4 are billed. BF4's interval of -1
    // is accepted with MONTHLY, whereas BF1's 9 is refused with WEEKLY.
    EXPECT_EQ(result.Failed, 2);
    EXPECT_EQ(result.Errors.size(), 2);
    EXPECT_EQ(result.Bills, 2);
    EXPECT_EQ(Bills(QStringLiteral("BF2")), 1);
    EXPECT_EQ(Bills(QStringLiteral("BF4")), 1);
    // A failed schedule must end in state 7 with some text saying why. Only the presence of the
    // text is checked, not its wording.
    for (const QString no : {QStringLiteral("BF1"), QStringLiteral("BF3")}) {
        EXPECT_EQ(Bills(no), 0) << qPrintable(no);
        EXPECT_EQ(
            Value(QStringLiteral("SELECT SCHEDULE_STATE FROM schedule WHERE SCHEDULE_ID = ?"), {Schedule(no)}).toInt(),
            7)
            << qPrintable(no);
        EXPECT_FALSE(
            Value(QStringLiteral("SELECT ADDITIONAL_INFORMATION FROM schedule WHERE SCHEDULE_ID = ?"), {Schedule(no)})
                .toString()
                .isEmpty())
            << qPrintable(no);
    }
    // In error the schedule waits for a reset; the next run leaves it alone.
    EXPECT_EQ(Run(Day0 + 1).Failed, 0);
}

TEST_P(BillingRunTest, TwoRunsAtOnceOnOneDatabaseBillEachPeriodOnce)
{
    const int count = 8;
    for (int i = 0; i < count; ++i) {
        const QString no = QStringLiteral("BC%1").arg(i);
        AddBooking(no);
        AddSchedule(no, QStringLiteral("DAILY"), 7, -1, false);
    }
    TBillingRunResult results[2];
    // Each thread opens its own connection, since Qt allows a connection to be used only in the
    // thread that created it. The inner block ends the handle's life before the connection is
    // closed by name. Each thread writes its own element of results, so no lock is needed.
    auto runner = [this, &results](int AIndex) {
        const QString name = NewConnectionName();
        {
            QSqlDatabase db = m_server->Database().Open(name);
            results[AIndex] = RunBillingSchedules(*m_server, db, TDateTime(Day0 + 1));
        }
        TServerDatabase::Close(name);
    };
    std::thread first(runner, 0), second(runner, 1);
    // Both threads must be finished before their results are read.
    first.join();
    second.join();
    EXPECT_EQ(results[0].Failed + results[1].Failed, 0)
        << qPrintable(results[0].Errors.join(u'\n') + results[1].Errors.join(u'\n'));
    // Which run bills which booking is left to chance; only the sum is fixed. The counts of
    // headers and events then show that no period was written twice by runs that each believed
    // they had it.
    EXPECT_EQ(results[0].Bills + results[1].Bills, count);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM \"Invoice Header\" WHERE \"BookingNo\" LIKE 'BC%'")).toInt(),
              count);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM scheduled_event WHERE RELATED_ITEM_ID LIKE 'BC%'")).toInt(),
              count);
}

TEST_P(BillingRunTest, TheDemonstrationHireIsBilledByTheOperatorsRun)
{
    // The service takes no time from the caller, so the demonstration hire is seeded around the
    // present moment instead of Day0.
    SeedDemoBillingRun(m_conn, Now());
    std::unique_ptr<TTestClient> client = NewClient();
    const QVariantList reply =
        client->Client.Request(QStringLiteral("BILLING_RUN_SERVICE"), QString(), QString(), {}).toList();
    // The reply holds the number of bills, the number of failures and the error texts, in that
    // order.
    EXPECT_EQ(reply.value(1).toInt(), 0) << qPrintable(reply.value(2).toString());
    EXPECT_GE(reply.value(0).toInt(), 1);
    EXPECT_EQ(Bills(QStringLiteral("DI4001")), 1);
    EXPECT_EQ(Number(QStringLiteral("SELECT \"NetTotal\" FROM \"Invoice Header\" WHERE \"BookingNo\" = 'DI4001'")), 315)
        << "7 of 28 days";
    // Seeding again leaves the schedule as the run moved it.
    SeedDemoBillingRun(m_conn, Now());
    // Nothing is due a second time. Had the repeated seeding put the schedule back to its starting
    // dates, this run would find the hire due again.
    EXPECT_EQ(client->Client.Request(QStringLiteral("BILLING_RUN_SERVICE"), QString(), QString(), {})
                  .toList()
                  .value(0)
                  .toInt(),
              0);
}

// A brand-new database with the demonstration rows: the first run bills what is due and
// fails no schedule, the money tabs' schedule among them.
TEST_P(BillingRunTest, AFreshDemonstrationDatabaseRunsEveryScheduleCleanly)
{
    m_server->SeedDemoFleet();
    // Run is used directly here, not through the client, so that the error texts are at hand when
    // a schedule fails.
    const TBillingRunResult first = Run(Now());
    EXPECT_EQ(first.Failed, 0) << qPrintable(first.Errors.join(u'\n'));
    EXPECT_GE(first.Bills, 1) << "the demonstration hire falls due today";
    EXPECT_NE(Value(QStringLiteral("SELECT SCHEDULE_STATE FROM schedule WHERE SCHEDULE_ID = 'sch-db1001'")).toInt(), 7)
        << "not put in EVENT ERROR";
    // Seeding again, as a restart does, and running again stays clean.
    m_server->SeedDemoFleet();
    const TBillingRunResult again = Run(Now());
    EXPECT_EQ(again.Failed, 0) << qPrintable(again.Errors.join(u'\n'));
}

// Runs each test above once on SQLite and once on PostgreSQL, with the backend's name in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Backends, BillingRunTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
