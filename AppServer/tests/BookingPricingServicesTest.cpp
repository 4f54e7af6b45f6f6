/*
 * Drives a booking server's pricing services through a real client and checks the money they
 * answer, with the whole set run on SQLite and again on PostgreSQL. Quotes are asked for by group
 * and rate, or by sending item rows back to be priced again; a plain reply holds a success value,
 * a header table and a lines table, which the helpers open in memory and compare as exact money.
 * Stored bookings are seeded by SQL, recalculated by one service call and read back by SQL. The
 * expected figures depend on tariff, VAT and configuration rows already in the database, so a test
 * that needs other rows writes them before its first call.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "Pricing/uDayCalculator.h"

#include <QSet>

namespace {

// June 2024: the 3rd is a Monday, the 7th a Friday.
QVariant At(int day, int hour, int minute = 0)
{
    // The month is fixed, so a case gives only day and time, and a hire that leaves June encodes
    // its own end, as the month case does for 1 July. At(3, 9) to At(6, 9) is exactly three days
    // of 24 hours.
    return QVariant::fromValue(EncodeDateTime(2024, 6, day, hour, minute, 0, 0));
}

Currency Money(const char* AText)
{
    Currency c;
    EXPECT_TRUE(Currency::TryParse(QLatin1String(AText), c)) << AText;
    return c;
}

// One item row to send for pricing, filled by position: {"CDW", 1, "12", true, 2} is one CDW at a
// changed rate of 12 for two units. The pointers are not owned, so whatever text they point to
// must outlive the call to Request.
struct TItem
{
    const char* ItemRef;
    int Items;
    const char* Rate;
    // Tells a rate the user typed from one the server may replace: when re-rating, an unmodified
    // RENT sent as "0" comes back at the tariff's 45, while a modified CDW is priced at the rate
    // sent.
    bool Modified;
    // A QVariant and not an int, because "not given" has to differ from every number: Request sets
    // no_units_modified from isValid().
    QVariant Units = QVariant(); // sent as altered when given
};

class BookingPricingServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip raised in the base SetUp returns only from the base, so it has to be asked for
        // here; otherwise a client would be made for a test that is not going to run.
        if (IsSkipped())
            return;
        m_client = NewClient();
    }

    // A reply that is not a list turns into an empty one, so callers check the size or use
    // value(n) before they rely on an element. A refusal by the server leaves here as
    // EMWServerError.
    QVariantList Call(const QString& service, const QVariantList& args)
    {
        return m_client->Client.Request(service, QString(), QString(), args).toList();
    }

    void Exec(const QString& sql) { ExecOnServer(m_client->Client, sql); }

    QString Value(const QString& sql) { return ValueOnServer(m_client->Client, sql); }

    // The caller owns the opened table. Used as a temporary, as in
    // Table(extension[1])->FieldByName(...), it lives to the end of that full expression, which is
    // long enough to take a Currency out of it.
    static std::unique_ptr<TkbmMemTable> Table(const QVariant& AStream)
    {
        auto t = std::make_unique<TkbmMemTable>();
        t->LoadFromByteArray(AStream.toByteArray());
        t->Open();
        return t;
    }

    // AppendRecord fills by position, so its values must stay in the order of the field
    // definitions; a column added to one has to be added at the same place in the other. The
    // description is sent as null and marked unmodified.
    static QByteArray Request(std::initializer_list<TItem> AItems)
    {
        TkbmMemTable items;
        items.FieldDefs().Add(QStringLiteral("item_ref"), ftString, 255);
        items.FieldDefs().Add(QStringLiteral("no_items"), ftInteger);
        items.FieldDefs().Add(QStringLiteral("no_units"), ftInteger);
        items.FieldDefs().Add(QStringLiteral("rate"), ftString, 255);
        items.FieldDefs().Add(QStringLiteral("description"), ftString, 255);
        items.FieldDefs().Add(QStringLiteral("modified"), ftBoolean);
        items.FieldDefs().Add(QStringLiteral("no_units_modified"), ftBoolean);
        items.FieldDefs().Add(QStringLiteral("description_modified"), ftBoolean);
        items.Open();
        for (const TItem& i : AItems)
            items.AppendRecord({QLatin1String(i.ItemRef), i.Items, i.Units, QLatin1String(i.Rate), QVariant(),
                                i.Modified, i.Units.isValid(), false});
        return items.SaveToByteArray();
    }

    // The sixth element is the grace in minutes, fixed at 0 here, so the grace test builds its own
    // nine-element list. An empty ARate leaves the choice of rate to the server.
    QVariantList Create(const char* AGroup, const char* ARate, const QVariant& AFrom, const QVariant& ATo)
    {
        return Call(
            QStringLiteral("CreateBookingQuoteService"),
            {QStringLiteral("HQ"), QLatin1String(AGroup), QLatin1String(ARate), AFrom, ATo, 0, true, 0, QString()});
    }

    // The fourteen-element call; AExtensionStart makes it the fifteen-element one.
    QVariantList Recreate(const QByteArray& AItems, const QVariant& AFrom, const QVariant& ATo, bool AReRate,
                          bool AFixed = false, double AFixedValue = 0, int AMiles = 0, const QString& AClient = {},
                          bool AExtension = false, const QVariant& AExtensionStart = {})
    {
        // The service reads these by position. The twelfth element, left empty here, names the VAT
        // period; the half-penny test fills it and therefore calls the service directly.
        QVariantList args{AItems,    QStringLiteral("tf-std-a"),
                          AFrom,     ATo,
                          0,         true,
                          AMiles,    AReRate,
                          AFixed,    AFixedValue,
                          AClient,   QString(),
                          QString(), AExtension};
        // The list grows only for a valid start, so the two call forms differ in length and no
        // empty fifteenth element is ever sent.
        if (AExtensionStart.isValid())
            args << AExtensionStart;
        return Call(QStringLiteral("RecreateBookingQuoteService"), args);
    }

    // The lines sum to the header, which holds Gross Total = Sub Total + Vat Amount exactly.
    static void ExpectBalanced(TkbmMemTable& header, TkbmMemTable& lines, const char* ACase)
    {
        // Adding in Currency keeps the comparison exact, with no tolerance. For three days of RENT
        // and CDW: net 135 + 36 = 171, VAT 27 + 7.20 = 34.20, gross 205.20.
        Currency net, vat;
        for (lines.First(); !lines.Eof(); lines.Next()) {
            net += lines.FieldByName(QStringLiteral("Net"))->AsCurrency();
            vat += lines.FieldByName(QStringLiteral("VAT"))->AsCurrency();
        }
        // Guards the header reads below against an empty table or a second row. An ASSERT in a
        // helper leaves only the helper, so the calling test carries on with its own checks.
        ASSERT_EQ(header.RecordCount(), 1) << ACase;
        const Currency sub = header.FieldByName(QStringLiteral("Sub Total"))->AsCurrency();
        const Currency vatAmount = header.FieldByName(QStringLiteral("Vat Amount"))->AsCurrency();
        EXPECT_EQ(sub, net) << ACase;
        EXPECT_EQ(vatAmount, vat) << ACase;
        EXPECT_EQ(header.FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), sub + vatAmount) << ACase;
    }

    static QString Line(TkbmMemTable& lines, const char* itemRef, const char* field)
    {
        for (lines.First(); !lines.Eof(); lines.Next())
            if (lines.FieldByName(QStringLiteral("Item_Ref"))->AsString() == QLatin1String(itemRef))
                return lines.FieldByName(QString::fromLatin1(field))->AsString();
        return QStringLiteral("<none>");
    }

    // Null until SetUp gets past the skip check. Service calls and SQL of a test both go through
    // it.
    std::unique_ptr<TTestClient> m_client;
};

// Each length of hire lands in another price band of the same tariff, and the gross shows that CDW
// was charged beside the rent. Ten days: 350 + 12 x 10 = 470 net, 564 with VAT. The month: 650 + 2
// x 30 = 710 rent, CDW 12 x 30 = 360, so 1070 net and 1284 gross.
TEST_P(BookingPricingServicesTest, ACreatedQuotePricesTheDefaultItemsForThePeriod)
{
    struct TCase
    {
        const char* Name;
        QVariant From, To;
        const char* Rent;
        // Counted in the unit of the band: days, hours, one weekend or one month. Units times rate
        // is therefore not always the net: the month has 1 unit at 650 but a net of 710, because
        // the two extra days are in the amount only.
        const char* RentUnits;
        const char* RentNet;
        const char* Gross;
    };
    const TCase cases[] = {
        // 45 x 3 + CDW 12 x 3, 20 % VAT
        {"three days", At(3, 9), At(6, 9), "45", "3", "135", "205.20"},
        // the 7-27 day band; CDW has only a 1-6 day cell and is charged per day
        {"ten days", At(3, 9), At(13, 9), "35", "10", "350", "564"},
        // the hour band; CDW one day
        {"three hours", At(3, 9), At(3, 12), "6.00", "3", "18", "36"},
        // Friday evening to Monday morning: the weekend window, CDW for its three days
        {"weekend", At(7, 18), At(10, 9), "80", "1", "80", "139.20"},
        // one 28-day month and two extra days at 30
        {"a month", At(1, 9), QVariant::fromValue(EncodeDateTime(2024, 7, 1, 9, 0, 0, 0)), "650", "1", "710", "1284"},
    };
    for (const TCase& c : cases) {
        const QVariantList reply = Create("A", "STD", c.From, c.To);
        // Has to stop the test, since elements 1 and 2 are indexed right after it.
        ASSERT_EQ(reply.size(), 3) << c.Name;
        EXPECT_TRUE(reply[0].toBool()) << c.Name;
        auto header = Table(reply[1]);
        auto lines = Table(reply[2]);
        ExpectBalanced(*header, *lines, c.Name);
        // Rates are compared as text, so a case must spell them as the server answers them, "6.00"
        // and not "6". Amounts go through Money and may be written either way.
        EXPECT_EQ(Line(*lines, "RENT", "Rate1"), QLatin1String(c.Rent)) << c.Name;
        EXPECT_EQ(Line(*lines, "RENT", "No_Units"), QLatin1String(c.RentUnits)) << c.Name;
        // RENT and CDW: the additional-driver line comes with the first driver.
        EXPECT_EQ(lines->RecordCount(), 2) << c.Name;
        EXPECT_EQ(Line(*lines, "ADDRV", "No_Items"), QStringLiteral("<none>")) << c.Name;
        EXPECT_EQ(Money(qPrintable(Line(*lines, "RENT", "Net"))), Money(c.RentNet)) << c.Name;
        EXPECT_EQ(header->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), Money(c.Gross)) << c.Name;
        EXPECT_EQ(header->FieldByName(QStringLiteral("Tariff No Used"))->AsString(), QStringLiteral("tf-std-a"))
            << c.Name;
        // No VAT period was sent, so this shows the one the server chose for the hire's dates; its
        // 20 % is behind the gross figures above.
        EXPECT_EQ(header->FieldByName(QStringLiteral("VAT_PERIOD_ID"))->AsString(), QStringLiteral("vp-2011"))
            << c.Name;
    }
}

// The prefix of a rate decides what it multiplies. G12 is 12 gross a day: 36 gross, so 30 net and
// 6 VAT. F20 ignores the days but not the items: 2 x 20 = 40. FT20 ignores both and stays 20. A
// percentage works on the RENT line: 10 % of 135 is 13.50, and the gross form takes 16.20 off 162,
// which is the same 13.50 net.
TEST_P(BookingPricingServicesTest, EachRateFormIsPricedAndAFixedGrossIsMetExactly)
{
    struct TCase
    {
        const char* Name;
        TItem Item;
        const char* Net;
        const char* Vat;
    };
    // Three days, RENT at its cell (45 x 3 = 135 net) beside the line under test.
    const TCase cases[] = {
        {"gross per day", {"CDW", 1, "G12", true}, "30", "6"},
        {"fixed", {"CDW", 2, "F20", true}, "40", "8"},
        {"fixed total", {"CDW", 2, "FT20", true}, "20", "4"},
        {"percentage of RENT", {"RENTDISC", 1, "-10%", true}, "-13.5", "-2.7"},
        {"gross percentage of an item", {"RENTDISC", 1, "G-10%I:RENT", true}, "-13.5", "-2.7"},
        {"units sent", {"CDW", 1, "12", true, 2}, "24", "4.8"},
    };
    for (const TCase& c : cases) {
        const QByteArray items = Request({{"RENT", 1, "0", false}, c.Item});
        // Re-rating with RENT sent as an unmodified "0" makes the server fetch the 45 itself, so
        // the percentage cases get their base of 135 from the tariff and not from the request.
        const QVariantList reply = Recreate(items, At(3, 9), At(6, 9), true);
        ASSERT_EQ(reply.size(), 3) << c.Name;
        auto header = Table(reply[1]);
        auto lines = Table(reply[2]);
        ExpectBalanced(*header, *lines, c.Name);
        EXPECT_EQ(Money(qPrintable(Line(*lines, "RENT", "Net"))), Money("135")) << c.Name;
        EXPECT_EQ(Money(qPrintable(Line(*lines, c.Item.ItemRef, "Net"))), Money(c.Net)) << c.Name;
        EXPECT_EQ(Money(qPrintable(Line(*lines, c.Item.ItemRef, "VAT"))), Money(c.Vat)) << c.Name;
        // -1 is how a true flag reads back. It follows the modified flag sent with the line,
        // unlike the fixed gross below, where the server moves the price itself.
        EXPECT_EQ(Line(*lines, c.Item.ItemRef, "RateIsAltered"), QStringLiteral("-1")) << c.Name;
    }

    // A target that no rounding of the rental line reaches by itself.
    const QVariantList fixed =
        Recreate(Request({{"RENT", 1, "45", false}, {"CDW", 1, "12", false}}), At(3, 9), At(6, 9), true, true, 199.99);
    auto header = Table(fixed[1]);
    auto lines = Table(fixed[2]);
    ExpectBalanced(*header, *lines, "fixed gross");
    // Without the target these lines come to 171 net and 205.20 gross, so the server has to take
    // off 5.21 and still leave lines that sum to the header.
    EXPECT_EQ(header->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), Money("199.99"));
    EXPECT_EQ(Line(*lines, "RENT", "RateIsAltered"), QStringLiteral("0"))
        << "meeting the target is no change of the user's";
}

TEST_P(BookingPricingServicesTest, RecreateKeepsRatesUnlessReRatingAndChargesExcessMiles)
{
    // Ten days on a line last quoted at the 1-6 day rate.
    const QByteArray items = Request({{"RENT", 1, "45", false}, {"MLS", 1, "0", false}});
    // Gives the tariff a mileage allowance of 100 a day and must be in place before the first
    // quote: ten days then make the 1000 miles checked in both cases.
    Exec(QStringLiteral(
        "insert into TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) values ('tc-a-mls', "
        "'tf-std-a', 'MLS', '5d1a0c2e-7b3f-4e8a-9c10-000000000203', 'ALL', '100')"));
    struct TCase
    {
        const char* Name;
        bool ReRate;
        int Miles;
        const char* Rent;
        // Miles beyond the allowance: 1200 - 1000 = 200, and 200 x 0.15 = 30. With 900 miles the
        // count stops at 0 and does not become a credit of 100.
        const char* MlsUnits;
        const char* MlsNet;
    };
    // Allowance 100 a day: 1000 miles; EXCESS_MILEAGE_RATE 0.15 a mile over it.
    const TCase cases[] = {
        {"kept rate", false, 1200, "45", "200", "30"},
        {"re-rated", true, 900, "35", "0", "0"},
    };
    for (const TCase& c : cases) {
        const QVariantList reply = Recreate(items, At(3, 9), At(13, 9), c.ReRate, false, 0, c.Miles);
        auto header = Table(reply[1]);
        auto lines = Table(reply[2]);
        ExpectBalanced(*header, *lines, c.Name);
        EXPECT_EQ(Line(*lines, "RENT", "Rate1"), QLatin1String(c.Rent)) << c.Name;
        // Expected in both cases although the request sends "0" and the first case keeps its
        // rates: the flag that holds RENT at 45 does not hold the mileage rate.
        EXPECT_EQ(Line(*lines, "MLS", "Rate1"), QStringLiteral("0.15")) << c.Name;
        EXPECT_EQ(Line(*lines, "MLS", "No_Units"), QLatin1String(c.MlsUnits)) << c.Name;
        EXPECT_EQ(Money(qPrintable(Line(*lines, "MLS", "Net"))), Money(c.MlsNet)) << c.Name;
        EXPECT_EQ(header->FieldByName(QStringLiteral("MILEAGE_ALLOWANCE"))->AsInteger(), 1000) << c.Name;
    }
}

TEST_P(BookingPricingServicesTest, AClientsGraceDaysCountOnlyWhenTheClientIsNamed)
{
    // Ties the client #C9 to a grace day configuration. The row is there for both quotes below, so
    // the only difference between them is whether the client is named.
    Exec(
        QStringLiteral("insert into GRACE_DAY_CONFIGURATION_ASSIGNMENT (GRACE_DAY_CONFIGURATION_ID, RELATED_ITEM_ID, "
                       "RELATED_ITEM_TYPE) "
                       "values ('7c0e4f3a-2d1b-4e5f-9a6b-000000000001', '#C9', 'CLIENT')"));
    const QByteArray items = Request({{"RENT", 1, "0", false}});
    // Monday to Monday: seven days, five of them without the weekend.
    auto rent = [&](const QString& AClient) {
        // Rate and units are joined into one text so that a failure shows both. With value(2) a
        // short reply gives an empty variant instead of an index out of range.
        auto lines = Table(Recreate(items, At(3, 9), At(10, 9), true, false, 0, 0, AClient).value(2));
        return Line(*lines, "RENT", "Rate1") + u'x' + Line(*lines, "RENT", "No_Units");
    };
    // The band follows the days that are charged: seven fall in the 7-27 day band at 35, while
    // five drop back to the 1-6 day band at 45.
    EXPECT_EQ(rent(QString()), QStringLiteral("35x7"));
    EXPECT_EQ(rent(QStringLiteral("#C9")), QStringLiteral("45x5"));
}

TEST_P(BookingPricingServicesTest, AnExtensionAnswersASecondQuoteAtTheOriginalRate)
{
    const QByteArray items = Request({{"RENT", 1, "45", false}});
    const QVariantList plain = Recreate(items, At(3, 9), At(13, 9), true, false, 0, 0, {}, true);
    EXPECT_EQ(plain.size(), 3) << "the fourteen-element form never answers two quotes";
    const QVariantList extension = Recreate(items, At(3, 9), At(13, 9), true, false, 0, 0, {}, true, At(6, 9));
    // An extension answers two header and lines pairs after the first element, so the second
    // header is at index 3. The size must hold before that index is used.
    ASSERT_EQ(extension.size(), 5);
    // Both quotes cover the same ten days. The first is re-rated for its full length, 10 x 35; the
    // second keeps the rate of the original three days, 10 x 45.
    EXPECT_EQ(Table(extension[1])->FieldByName(QStringLiteral("Sub Total"))->AsCurrency(), Money("350"));
    EXPECT_EQ(Table(extension[3])->FieldByName(QStringLiteral("Sub Total"))->AsCurrency(), Money("450"));
    // The start date alone is not enough: with the extension flag off, the fifteen-element call
    // still answers one quote.
    EXPECT_EQ(Recreate(items, At(3, 9), At(13, 9), true, false, 0, 0, {}, false, At(6, 9)).size(), 3);
}

TEST_P(BookingPricingServicesTest, EveryLineHasAFreshKeyAndAMissingTariffIsNamed)
{
    // Lives across both quotes, so a key repeated by the second quote is caught as well as one
    // repeated within a quote.
    QSet<QString> keys;
    for (int i = 0; i < 2; ++i) {
        auto lines = Table(Create("A", "STD", At(3, 9), At(6, 9)).value(2));
        for (lines->First(); !lines->Eof(); lines->Next()) {
            const QString key = lines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString();
            EXPECT_TRUE(key.startsWith(u'#')) << qPrintable(key);
            EXPECT_FALSE(keys.contains(key)) << qPrintable(key);
            keys.insert(key);
        }
    }
    // RENT and CDW, twice.
    EXPECT_EQ(keys.size(), 4);
    // Two lambdas have different types, so each is wrapped in a std::function to share one list.
    // One asks by a rate name that has no tariff, the other by an unknown tariff number.
    for (const auto& call :
         {std::function<void()>([&] { Create("A", "NOSUCH", At(3, 9), At(6, 9)); }), std::function<void()>([&] {
              Call(QStringLiteral("RecreateBookingQuoteService"),
                   {Request({{"RENT", 1, "0", false}}), QStringLiteral("nope"), At(3, 9), At(6, 9), 0, true, 0, true,
                    false, 0.0, QString(), QString(), QString(), false});
          })}) {
        try {
            call();
            // Reached only if the call returns. It records a failure without throwing, so the
            // catch below is not entered; an exception of another type is not caught here and
            // fails the test too.
            ADD_FAILURE() << "priced without a tariff";
        } catch (const EMWServerError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Unable to find tariff"))) << qPrintable(e.Message());
        }
    }
    EXPECT_THROW(Create("A", "STD", At(6, 9), At(3, 9)), EMWServerError) << "a charge-to before the charge-from";
}

// With an empty rate the server looks at the group, then at the company setting, then falls back
// to STD. The tariff number in the header tells which was used: tf-1 belongs to STANDARD and
// tf-std-a to STD.
TEST_P(BookingPricingServicesTest, ANewBookingWithoutARateTakesTheDefaultRate)
{
    struct TCase
    {
        const char* Name;
        const char* GroupRate; // the group's default rate; nullptr leaves it empty
        const char* Setting;   // DefaultTariffRate; nullptr removes it
        const char* Tariff;
    };
    const TCase cases[] = {
        {"the group's default rate", "STANDARD", nullptr, "tf-1"},
        {"the company setting when the group has none", nullptr, "STANDARD", "tf-1"},
        {"STD when neither is set", nullptr, nullptr, "tf-std-a"},
    };
    for (const TCase& c : cases) {
        Exec(c.GroupRate ? QStringLiteral("update \"Group\" set \"Default_Tar_Rate\" = '%1' where \"Group\" = 'A'")
                               .arg(QLatin1String(c.GroupRate))
                         : QStringLiteral("update \"Group\" set \"Default_Tar_Rate\" = null where \"Group\" = 'A'"));
        // Runs for each case, also when a setting is about to be inserted, so no row from an
        // earlier case or from the seed data can supply the rate.
        Exec(QStringLiteral("delete from configuration where configuration_name = 'DefaultTariffRate'"));
        if (c.Setting)
            Exec(QStringLiteral("insert into configuration (configuration_name, configuration_value) values "
                                "('DefaultTariffRate', '%1')")
                     .arg(QLatin1String(c.Setting)));
        const QVariantList reply = Create("A", "", At(3, 9), At(6, 9));
        ASSERT_EQ(reply.size(), 3) << c.Name;
        auto header = Table(reply[1]);
        EXPECT_EQ(header->FieldByName(QStringLiteral("Tariff No Used"))->AsString(), QLatin1String(c.Tariff)) << c.Name;
    }
}

// The dates are stored as day numbers counted from 30 December 1899, so 45446 is 3 June 2024 and
// 45449 the 6th. Net and the totals start at 1, a value no correct recalculation gives here, so a
// line or header that was left alone shows up.
TEST_P(BookingPricingServicesTest, RecalcRepricesAStoredBookingInOneGo)
{
    // Three days on the A tariff with a stale rental line and a user's fixed CDW.
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Status\", \"Tariff No Used\", \"Required CO Date\", \"Required CO "
        "Time\", "
        "\"Required CI Date\", \"Required CI Time\", TARIFF_SYSTEM, \"PendingReCalc\", \"Sub Total\", \"Gross Total\") "
        "values ('RB1', 'BOOKING', 'tf-std-a', 45446, '09:00', 45449, '09:00', 0, -1, 1, 1)"));
    // Not altered, so the stale 40 has to give way to the tariff's 45.
    Exec(QStringLiteral(
        "insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Item_Ref, No_Items, Rate1, RateIsAltered, Net, VAT) "
        "values ('RL1', 'RB1', 'RENT', 1, '40', 0, 1, 0)"));
    // Altered by the user, so F20 must survive the recalculation, and its net is 20 and not 3 x 12
    // = 36.
    Exec(QStringLiteral(
        "insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Item_Ref, No_Items, Rate1, RateIsAltered, Net, VAT) "
        "values ('RL2', 'RB1', 'CDW', 1, 'F20', -1, 1, 0)"));
    const QVariantList reply = Call(QStringLiteral("RECALC_BOOKING_SERVICE"), {QStringLiteral("RB1"), true});
    ASSERT_FALSE(reply.isEmpty());
    // This service answers a result code, not a boolean: 0 is success and 1 a booking it could not
    // recalculate, as the unknown number at the end shows.
    EXPECT_EQ(reply[0].toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("select Rate1 from CHRGLINE where Charge_Line_Rec_ID = 'RL1'")),
              QStringLiteral("45"));
    EXPECT_EQ(Money(qPrintable(Value(QStringLiteral("select Net from CHRGLINE where Charge_Line_Rec_ID = 'RL2'")))),
              Money("20"));
    // 135 + 20 = 155 net, and 31 VAT at 20 % makes 186.
    EXPECT_EQ(Money(qPrintable(
                  Value(QStringLiteral("select \"Gross Total\" from \"Booking\" where \"Booking No\" = 'RB1'")))),
              Money("186"));
    EXPECT_EQ(Value(QStringLiteral("select \"PendingReCalc\" from \"Booking\" where \"Booking No\" = 'RB1'")),
              QStringLiteral("0"));

    const QVariantList missing = Call(QStringLiteral("RECALC_BOOKING_SERVICE"), {QStringLiteral("NOPE"), true});
    ASSERT_FALSE(missing.isEmpty());
    EXPECT_EQ(missing[0].toInt(), 1);
}

// Back from a hire exactly its grace late is no extra day, a minute over is one: the
// server counts as the client's day calculator does, from many start minutes of a Monday.
TEST_P(BookingPricingServicesTest, TheGraceBoundaryChargesAsTheClientCounts)
{
    // Nine starts, eight graces and three offsets make 216 quotes per backend. The values sit at
    // and beside the turn of the hour and of the day, where a minute lost in converting to a
    // fraction of a day would change the count.
    const int starts[] = {0, 1, 59, 60, 61, 9 * 60, 13 * 60 + 17, 23 * 60, 23 * 60 + 59};
    const int graces[] = {0, 1, 30, 59, 60, 61, 119, 120};
    const struct
    {
        const char* Name;
        int Minutes;
        int Days;
    } offsets[] = {{"one minute under", -1, 3}, {"at the grace", 0, 3}, {"one minute over", 1, 4}};
    // Dates are days held in a double, so a minute is 1/1440 of one.
    const double monday = EncodeDate(2024, 6, 3).Value();
    for (int start : starts)
        for (int grace : graces)
            for (const auto& o : offsets) {
                // Counted in whole minutes from Monday midnight, so the boundary itself is exact.
                // Start 540, grace 30, at the grace: 540 + 4320 + 30 = 4890, which is Thursday
                // 09:30.
                const int end = start + 3 * 1440 + grace + o.Minutes;
                const TDateTime from = monday + start / 1440.0;
                // The division end / 1440 is meant to be integer: it gives the whole days, and the
                // remainder gives the time of day. The largest end is 1439 + 4320 + 120 + 1 =
                // 5880, four days and 120 minutes, so Friday 02:00, before the Friday evening of
                // the weekend case above.
                const TDateTime to = monday + end / 1440 + (end % 1440) / 1440.0;
                TDayCalculator client;
                client.Calculate(grace, from, to);
                const QVariantList reply =
                    Call(QStringLiteral("CreateBookingQuoteService"),
                         {QStringLiteral("HQ"), QStringLiteral("A"), QStringLiteral("STD"), QVariant::fromValue(from),
                          QVariant::fromValue(to), grace, true, 0, QString()});
                ASSERT_EQ(reply.size(), 3);
                auto lines = Table(reply[2]);
                const QString trace =
                    QStringLiteral("%1, start minute %2, grace %3").arg(QLatin1String(o.Name)).arg(start).arg(grace);
                // The client's count is checked against the table as well, so a mistake shared by
                // client and server does not pass as agreement.
                EXPECT_EQ(client.ChargeableDayCount(), o.Days) << qPrintable(trace);
                EXPECT_EQ(Line(*lines, "RENT", "No_Units"), QString::number(o.Days)) << qPrintable(trace);
            }
    // Grace 60, an hour late: three days at 45, not four.
    auto lines = Table(Call(QStringLiteral("CreateBookingQuoteService"),
                            {QStringLiteral("HQ"), QStringLiteral("A"), QStringLiteral("STD"), At(3, 9), At(6, 10), 60,
                             true, 0, QString()})
                           .value(2));
    // Here the count is tied to the money: a fourth day would have made the net 180.
    EXPECT_EQ(Line(*lines, "RENT", "No_Units"), QStringLiteral("3"));
    EXPECT_EQ(Money(qPrintable(Line(*lines, "RENT", "Net"))), Money("135"));
}

// Lines of rates with half pennies in them, at the VAT rates in use: to the penny halves
// away from zero, VAT by the VAT calculator's rule.
TEST_P(BookingPricingServicesTest, HalfPenniesRoundAwayFromZeroOnTheServer)
{
    // Puts ADMIN on the 5 % code. It has to come before the quotes, as the two ADMIN cases depend
    // on it.
    Exec(QStringLiteral("update DESCITEM set TAX_CODE = 'T5' where Item_Ref = 'ADMIN'"));
    struct TCase
    {
        const char* Name;
        const char* ItemRef;
        const char* Rate;
        int Units;
        // Sent with the request, so a hire in June 2024 can be priced at the 17.5 % of vp-2010
        // instead of the 20 % the dates would lead to.
        const char* VatPeriod;
        const char* Net;
        const char* Vat;
    };
    // The net is rounded first and VAT is taken from the rounded net: 0.155 x 3 = 0.465 gives
    // 0.47, and 20 % of that is 0.094, so 0.09. 2.675 and 1.005 lie just below the half when held
    // as binary doubles, so arithmetic in doubles would give 2.67 and 1.00. For G10 the gross is
    // fixed: 10 / 1.175 gives 8.51, and 1.49 makes up the rest.
    const TCase cases[] = {
        {"0.155 x 3", "CDW", "0.155", 3, "vp-2011", "0.47", "0.09"},
        {"2.675", "CDW", "2.675", 1, "vp-2011", "2.68", "0.54"},
        {"1.005", "CDW", "1.005", 1, "vp-2011", "1.01", "0.2"},
        {"5 % of 0.30", "ADMIN", "0.30", 1, "vp-2011", "0.3", "0.02"},
        {"5 % of a credit", "ADMIN", "-0.30", 1, "vp-2011", "-0.3", "-0.02"},
        {"17.5 % of 0.20", "CDW", "0.20", 1, "vp-2010", "0.2", "0.04"},
        {"17.5 % of 135", "CDW", "45", 3, "vp-2010", "135", "23.63"},
        {"gross 17.5 % of 10", "CDW", "G10", 1, "vp-2010", "8.51", "1.49"},
        {"19.99 x 3", "CDW", "19.99", 3, "vp-2011", "59.97", "11.99"},
    };
    for (const TCase& c : cases) {
        // Units are given in each case and so go out as modified, which stops the three days of
        // the hire from replacing them. RENT goes along at its tariff rate, so the balance check
        // covers two lines.
        const QByteArray items = Request({{"RENT", 1, "0", false}, {c.ItemRef, 1, c.Rate, true, c.Units}});
        const QVariantList reply = Call(QStringLiteral("RecreateBookingQuoteService"),
                                        {items, QStringLiteral("tf-std-a"), At(3, 9), At(6, 9), 0, true, 0, true, false,
                                         0.0, QString(), QLatin1String(c.VatPeriod), QString(), false});
        ASSERT_EQ(reply.size(), 3) << c.Name;
        auto header = Table(reply[1]);
        auto lines = Table(reply[2]);
        ExpectBalanced(*header, *lines, c.Name);
        EXPECT_EQ(Money(qPrintable(Line(*lines, c.ItemRef, "Net"))), Money(c.Net)) << c.Name;
        EXPECT_EQ(Money(qPrintable(Line(*lines, c.ItemRef, "VAT"))), Money(c.Vat)) << c.Name;
    }
}

// RENT and two ADMIN lines: every line is priced under its own key and the booking's totals
// are the sums of its lines, which is what the next save checks.
TEST_P(BookingPricingServicesTest, RecalcPricesEveryLineOfAnItemWithSeveralLines)
{
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Tariff No Used\", \"Required CO Date\", "
                       "\"Required CO Time\", "
                       "\"Required CI Date\", \"Required CI Time\", TARIFF_SYSTEM, \"Charge VAT\", \"PendingReCalc\", "
                       "\"Sub Total\", \"Gross Total\") "
                       "values ('RB2', 'BOOKING', 'tf-std-a', 45446, '09:00', 45449, '09:00', 0, -1, -1, 1, 1)"));
    // The two ADMIN lines differ only in key and rate. Prices written back by item instead of by
    // key would give both the same net, and one of the checks on 10 and 25.5 would fail.
    const struct
    {
        const char* Key;
        const char* ItemRef;
        const char* Rate;
        const char* Net;
    } lines[] = {{"RM1", "RENT", "0", "135"}, {"RM2", "ADMIN", "F10", "10"}, {"RM3", "ADMIN", "F25.5", "25.5"}};
    // The four values are filled in by a single arg call. Comparing ItemRef with a QLatin1String
    // compares the characters, not the pointers, so only the RENT line is stored as unaltered.
    for (const auto& l : lines)
        Exec(QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Item_Ref, No_Items, Rate1, "
                            "RateIsAltered, Net, VAT) "
                            "values ('%1', 'RB2', '%2', 1, '%3', %4, 1, 0)")
                 .arg(QLatin1String(l.Key), QLatin1String(l.ItemRef), QLatin1String(l.Rate),
                      QLatin1String(l.ItemRef == QLatin1String("RENT") ? "0" : "-1")));
    const QVariantList reply = Call(QStringLiteral("RECALC_BOOKING_SERVICE"), {QStringLiteral("RB2"), true});
    ASSERT_FALSE(reply.isEmpty());
    // A refusal brings its text in element 1, which is printed here; value(1) keeps this valid
    // when the reply has one element only.
    ASSERT_EQ(reply[0].toInt(), 0) << qPrintable(reply.value(1).toString());
    // Summed from what was stored, each line already rounded, and not worked out again from the
    // rates, since the header has to equal its lines to the penny.
    Currency net, vat;
    for (const auto& l : lines) {
        const Currency lineNet = Money(qPrintable(Value(
            QStringLiteral("select Net from CHRGLINE where Charge_Line_Rec_ID = '%1'").arg(QLatin1String(l.Key)))));
        const Currency lineVat = Money(qPrintable(Value(
            QStringLiteral("select VAT from CHRGLINE where Charge_Line_Rec_ID = '%1'").arg(QLatin1String(l.Key)))));
        EXPECT_EQ(lineNet, Money(l.Net)) << l.Key;
        net += lineNet;
        vat += lineVat;
    }
    auto booking = [&](const char* AColumn) {
        return Money(qPrintable(Value(QStringLiteral("select \"%1\" from \"Booking\" where \"Booking No\" = 'RB2'")
                                          .arg(QLatin1String(AColumn)))));
    };
    // 135 + 10 + 25.5. Fixing the sum as a number keeps the header check below from passing on
    // lines and totals that are wrong in the same way.
    EXPECT_EQ(net, Money("170.5"));
    EXPECT_EQ(booking("Sub Total"), net);
    EXPECT_EQ(booking("Vat Amount"), vat);
    EXPECT_EQ(booking("Gross Total"), net + vat);
}

// A stored fixed gross total is read as money and met by the recalculation.
TEST_P(BookingPricingServicesTest, RecalcMeetsTheStoredFixedGrossTotal)
{
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Tariff No Used\", \"Required CO Date\", "
                       "\"Required CO Time\", "
                       "\"Required CI Date\", \"Required CI Time\", TARIFF_SYSTEM, \"Charge VAT\", FIXED_GROSS_TOTAL, "
                       "FIXED_GROSS_TOTAL_VALUE, "
                       "\"Sub Total\", \"Gross Total\") values ('RB3', 'BOOKING', 'tf-std-a', 45446, '09:00', 45449, "
                       "'09:00', 0, -1, -1, 199.99, 1, 1)"));
    Exec(QStringLiteral(
        "insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Item_Ref, No_Items, Rate1, RateIsAltered, Net, VAT) "
        "values ('RF1', 'RB3', 'RENT', 1, '0', 0, 1, 0)"));
    Exec(QStringLiteral(
        "insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Item_Ref, No_Items, Rate1, RateIsAltered, Net, VAT) "
        "values ('RF2', 'RB3', 'CDW', 1, '12', 0, 1, 0)"));
    const QVariantList reply = Call(QStringLiteral("RECALC_BOOKING_SERVICE"), {QStringLiteral("RB3"), true});
    ASSERT_FALSE(reply.isEmpty());
    ASSERT_EQ(reply[0].toInt(), 0) << qPrintable(reply.value(1).toString());
    // 135 + 36 net and 20 % VAT would be 205.20.
    EXPECT_EQ(Money(qPrintable(
                  Value(QStringLiteral("select \"Gross Total\" from \"Booking\" where \"Booking No\" = 'RB3'")))),
              Money("199.99"));
    // Checked besides the gross because the fixed total must also split into net and VAT without a
    // penny left over.
    const Currency sub =
        Money(qPrintable(Value(QStringLiteral("select \"Sub Total\" from \"Booking\" where \"Booking No\" = 'RB3'"))));
    const Currency vat =
        Money(qPrintable(Value(QStringLiteral("select \"Vat Amount\" from \"Booking\" where \"Booking No\" = 'RB3'"))));
    EXPECT_EQ(sub + vat, Money("199.99"));
    // The lowered rental price must not count as the user's change: an altered line keeps its
    // rate, and the recalculation below could not return to the tariff.
    EXPECT_EQ(Value(QStringLiteral("select RateIsAltered from CHRGLINE where Charge_Line_Rec_ID = 'RF1'")),
              QStringLiteral("0"));

    // Once the fixed gross is dropped the next re-rate gives the tariff's price again.
    Exec(QStringLiteral("update \"Booking\" set FIXED_GROSS_TOTAL = 0 where \"Booking No\" = 'RB3'"));
    // Only the flag was cleared and 199.99 is still in its column, so the flag alone decides. The
    // rent goes back to 3 x 45 and the gross to 171 + 34.20.
    const QVariantList again = Call(QStringLiteral("RECALC_BOOKING_SERVICE"), {QStringLiteral("RB3"), true});
    ASSERT_EQ(again.value(0).toInt(), 0) << qPrintable(again.value(1).toString());
    EXPECT_EQ(Money(qPrintable(Value(QStringLiteral("select Net from CHRGLINE where Charge_Line_Rec_ID = 'RF1'")))),
              Money("135"));
    EXPECT_EQ(Money(qPrintable(
                  Value(QStringLiteral("select \"Gross Total\" from \"Booking\" where \"Booking No\" = 'RB3'")))),
              Money("205.2"));
}

// A recalculation raises the booking's versions once, so that a user who has it open is told
// instead of saving over the new prices; a booking that cannot be priced keeps them.
TEST_P(BookingPricingServicesTest, RecalcRaisesTheBookingsVersionsOnce)
{
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Tariff No Used\", \"Required CO Date\", "
                       "\"Required CO Time\", "
                       "\"Required CI Date\", \"Required CI Time\", TARIFF_SYSTEM, \"Charge VAT\", rec_versionno) "
                       "values ('RV1', 'BOOKING', 'tf-std-a', 45446, '09:00', 45449, '09:00', 0, -1, 4)"));
    // The same booking with a tariff that does not exist, so the recalculation gets as far as
    // pricing and fails there.
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Tariff No Used\", \"Required CO Date\", "
                       "\"Required CO Time\", "
                       "\"Required CI Date\", \"Required CI Time\", TARIFF_SYSTEM, \"Charge VAT\", rec_versionno) "
                       "values ('RV2', 'BOOKING', 'no-such-tariff', 45446, '09:00', 45449, '09:00', 0, -1, 4)"));
    // The one argument fills both %1 marks, which gives each booking a rental line with its own
    // key, LRV1 and LRV2.
    for (const char* booking : {"RV1", "RV2"})
        Exec(QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Item_Ref, No_Items, Rate1, "
                            "RateIsAltered, Net, VAT) "
                            "values ('L%1', '%1', 'RENT', 1, '0', 0, 1, 0)")
                 .arg(QLatin1String(booking)));
    // RV1 goes from version 4 to 5, not 6, and gets an entity version of 1. RV2 answers 1, stays
    // at 4 and has no entity version to read.
    const struct
    {
        const char* Booking;
        int Reply;
        const char* Version;
        const char* EntityVersion;
    } cases[] = {{"RV1", 0, "5", "1"}, {"RV2", 1, "4", "<none>"}};
    for (const auto& c : cases) {
        // Adds the booking number to any failure below, as the three checks read the same for both
        // cases.
        SCOPED_TRACE(c.Booking);
        EXPECT_EQ(
            Call(QStringLiteral("RECALC_BOOKING_SERVICE"), {QString::fromLatin1(c.Booking), true}).value(0).toInt(),
            c.Reply);
        EXPECT_EQ(Value(QStringLiteral("select rec_versionno from \"Booking\" where \"Booking No\" = '%1'")
                            .arg(QLatin1String(c.Booking))),
                  QString::fromLatin1(c.Version));
        EXPECT_EQ(Value(QStringLiteral("select version_number from entity_version where entity_id = '%1'")
                            .arg(QLatin1String(c.Booking))),
                  QString::fromLatin1(c.EntityVersion));
    }
}

// The money and rate columns of pricing hold four places exactly on both backends, and on
// PostgreSQL they are NUMERIC of scale 4, not binary doubles.
TEST_P(BookingPricingServicesTest, PricingMoneyColumnsHoldFourPlacesExactly)
{
    const struct
    {
        const char* Table;
        const char* Column;
        const char* Key;
        // %2 is the row number that makes the key unique. The value stands without quotes, so the
        // database reads it as a number and not as text.
        const char* Insert; // %1 is the value
    } columns[] = {
        {"chrgline", "net", "Charge_Line_Rec_ID",
         "insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Net) values ('MC%2', 'MC', %1)"},
        {"chrgline", "vat", "Charge_Line_Rec_ID",
         "insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, VAT) values ('MC%2', 'MC', %1)"},
        {"chrgline", "calculated_amount", "Charge_Line_Rec_ID",
         "insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, CALCULATED_AMOUNT) values ('MC%2', 'MC', %1)"},
        {"chrgline", "amount_billed", "Charge_Line_Rec_ID",
         "insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, AMOUNT_BILLED) values ('MC%2', 'MC', %1)"},
        {"vat_rate", "vat_rate_value", "VAT_RATE_ID",
         "insert into VAT_RATE (VAT_RATE_ID, VAT_PERIOD_ID, TAX_CODE, VAT_RATE_VALUE) values ('MC%2', 'vp-x', 'T9', "
         "%1)"},
    };
    // 0.155 and 2.675 have no exact binary form, -0.0001 is the smallest step below zero at four
    // places, and the last two need all four places beside larger whole parts.
    const char* values[] = {"0.155", "2.675", "-0.0001", "12345.6789", "99.9999"};
    // Counts on across all columns and is not reset: four of the five columns share the chrgline
    // table, where a repeated number would repeat a key.
    int row = 0;
    for (const auto& c : columns) {
        for (const char* v : values) {
            ++row;
            // The order matters: arg fills the lowest mark that is left, so the value goes to %1
            // and the row to %2.
            Exec(QString::fromLatin1(c.Insert).arg(QLatin1String(v)).arg(row));
            const QString stored = Value(QStringLiteral("select %1 from %2 where %3 = 'MC%4'")
                                             .arg(QLatin1String(c.Column), QLatin1String(c.Table), QLatin1String(c.Key))
                                             .arg(row));
            // Raw() compares the stored number itself, so a difference in the fourth place fails
            // and is not lost in formatting.
            EXPECT_EQ(Money(qPrintable(stored)).Raw(), Money(v).Raw())
                << c.Table << "." << c.Column << " " << v << " read back as " << qPrintable(stored);
        }
        // information_schema is a PostgreSQL catalogue that SQLite does not have. The schema
        // filter keeps a table of the same name in another schema out of the answer, and lower()
        // makes the match independent of how the names were created.
        if (GetParam() == TSqlBackend::PostgreSQL)
            EXPECT_EQ(
                Value(QStringLiteral(
                          "select numeric_scale from information_schema.columns where table_schema = current_schema() "
                          "and lower(table_name) = '%1' and lower(column_name) = '%2'")
                          .arg(QLatin1String(c.Table), QLatin1String(c.Column))),
                QStringLiteral("4"))
                << c.Table << "." << c.Column;
    }
}

// The backend is the test parameter, so each test above runs once per entry, with BackendName
// supplying the suffix that tells the two runs apart in the results.
INSTANTIATE_TEST_SUITE_P(Backends, BookingPricingServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
