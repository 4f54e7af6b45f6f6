/*
 * Sends the booking quote and tariff requests of the server through a real client and checks the
 * replies against seeded rate cards. A quote reply is a list whose second and third elements are a
 * header stream and a line stream; the fixture's helpers load them into memory tables, add up the
 * lines and pick single values. Other helpers query the database through the same client, so a
 * test can check what a service stored as well as what it answered. The expected amounts rest on
 * the seeded card, so a change to the seed data or to the rounding changes them too.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

namespace {

// June 2024: the 3rd is a Monday, the 7th a Friday.
QVariant At(int day, int hour, int minute = 0)
{
    // Seconds and milliseconds stay 0, so a hire's length follows from the arguments alone: At(3,
    // 9) to At(6, 9) is exactly three times 24 hours, and At(7, 18) to At(10, 9) is 63 hours
    // across a weekend.
    return QVariant::fromValue(EncodeDateTime(2024, 6, day, hour, minute, 0, 0));
}

// Gives the expected side of the amount checks as Currency, so that money is compared with money
// and not as text or as a double, which cannot hold a value such as 150.01 exactly.
Currency Money(const QString& AText)
{
    Currency c;
    // A fatal ASSERT may stand only in a function that returns void, so this is an EXPECT: a text
    // that does not parse is reported with itself as the message, and the caller goes on with what
    // c then holds.
    EXPECT_TRUE(Currency::TryParse(AText, c)) << qPrintable(AText);
    return c;
}

class KTNServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip in the base SetUp ends only that function, so it has to be asked for here;
        // otherwise a client would be made for a server that was not set up.
        if (IsSkipped())
            return;
        m_client = NewClient();
    }

    // Arguments are positional, as the service reads them; a value left out or moved changes the
    // meaning of those after it.
    QVariant Call(const QString& service, const QVariantList& args)
    {
        return m_client->Client.Request(service, QString(), QString(), args);
    }

    // The caller owns the open query, which is given the address of the fixture's client and so
    // must be released before m_client is.
    std::unique_ptr<TMWClientQuery> Open(const QString& sql)
    {
        auto q = std::make_unique<TMWClientQuery>();
        q->SetClient(&m_client->Client);
        q->SetSQL(sql);
        q->Open();
        return q;
    }

    QString Value(const QString& sql)
    {
        auto q = Open(sql);
        return q->IsEmpty() ? QStringLiteral("<none>") : q->Fields()[0]->AsString();
    }

    // Loads one stream of a reply into a table that the caller owns. The tests often pass
    // reply.value(n), which gives an invalid variant and so an empty byte array when the reply is
    // too short.
    static std::unique_ptr<TkbmMemTable> Table(const QVariant& AStream)
    {
        auto t = std::make_unique<TkbmMemTable>();
        t->LoadFromByteArray(AStream.toByteArray());
        t->Open();
        return t;
    }

    // The lines sum to the header, which holds Gross Total = Sub Total + Vat Amount exactly.
    static void ExpectBalanced(TkbmMemTable& header, TkbmMemTable& lines)
    {
        // Both sums start at zero and are added up line by line in Currency. The loop leaves the
        // line table at its end, which does not disturb Line, as that starts from the first record
        // again.
        Currency net, vat;
        for (lines.First(); !lines.Eof(); lines.Next()) {
            net += lines.FieldByName(QStringLiteral("Net"))->AsCurrency();
            vat += lines.FieldByName(QStringLiteral("VAT"))->AsCurrency();
        }
        // A failed ASSERT returns from this helper only; the calling test goes on. The check comes
        // before the header's fields are read, since they mean something only when there is
        // exactly one record.
        ASSERT_EQ(header.RecordCount(), 1);
        const Currency sub = header.FieldByName(QStringLiteral("Sub Total"))->AsCurrency();
        const Currency vatAmount = header.FieldByName(QStringLiteral("Vat Amount"))->AsCurrency();
        EXPECT_EQ(sub, net);
        EXPECT_EQ(vatAmount, vat);
        EXPECT_EQ(header.FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), sub + vatAmount);
    }

    static QString Line(TkbmMemTable& lines, const char* itemRef, const char* field)
    {
        for (lines.First(); !lines.Eof(); lines.Next())
            if (lines.FieldByName(QStringLiteral("Item_Ref"))->AsString() == QLatin1String(itemRef))
                return lines.FieldByName(QString::fromLatin1(field))->AsString();
        return QStringLiteral("<none>");
    }

    // Made anew for each test in SetUp and used by every request and query of the helpers.
    std::unique_ptr<TTestClient> m_client;
};

TEST_P(KTNServicesTest, CreateQuotePricesTheSeededCardAndBalances)
{
    // Rent and RentUnits are the texts of the RENT line, and Gross is the header total. A rate
    // that starts with F is a fixed amount: F99 with 1 unit costs 99 for the whole weekend, while
    // 40.5 with 3 units costs 121.50.
    struct TCase
    {
        const char* Name;
        QVariant From, To;
        const char* Rent;
        const char* RentUnits;
        const char* Gross;
    };
    const TCase cases[] = {
        // 3 x 40.5 + 3 x 12.49 + F15
        {"three days", At(3, 9), At(6, 9), "40.5", "3", "173.97"},
        // the weekend: F99 + F20, and the additional driver's daily F15
        {"weekend", At(7, 18), At(10, 9), "F99", "1", "134"},
    };
    for (const TCase& c : cases) {
        // The hire runs from From to To for site NTH and group A. The argument before the last two
        // switches VAT on; the tests that pass false there expect net prices.
        const QVariantList reply = Call(QStringLiteral("CREATE_KTN_BOOKING_QUOTE_SERVICE"),
                                        {QStringLiteral("NTH"), QStringLiteral("A"),
                                         QStringLiteral("ktn-rate-standard"), c.From, c.To, 0, true, 0, QString()})
                                       .toList();
        // Stops the test before the elements are indexed, as reading past the end of a QList is
        // not allowed.
        ASSERT_EQ(reply.size(), 3) << c.Name;
        EXPECT_TRUE(reply[0].toBool()) << c.Name;
        auto header = Table(reply[1]);
        auto lines = Table(reply[2]);
        ExpectBalanced(*header, *lines);
        // Three lines make up the total in both cases: 121.50 + 37.47 + 15 = 173.97 for three
        // days, and 99 + 20 + 15 = 134 for the weekend.
        EXPECT_EQ(lines->RecordCount(), 3) << c.Name;
        EXPECT_EQ(Line(*lines, "RENT", "Rate1"), QLatin1String(c.Rent)) << c.Name;
        EXPECT_EQ(Line(*lines, "RENT", "No_Units"), QLatin1String(c.RentUnits)) << c.Name;
        EXPECT_EQ(header->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), Money(QLatin1String(c.Gross)))
            << c.Name;
        EXPECT_EQ(header->FieldByName(QStringLiteral("Tariff No Used"))->AsString(),
                  QStringLiteral("ktn-card-north-2024"));
        EXPECT_EQ(header->FieldByName(QStringLiteral("TARIFF_RATE_NAME"))->AsString(), QStringLiteral("KTN Standard"));
    }
}

TEST_P(KTNServicesTest, CreateQuoteTakesTheLatestPublishedCardAndRefusesWithoutOne)
{
    // A later card that is not published and one that starts after the check-out are passed over.
    TMWClientQuery insert;
    insert.SetClient(&m_client->Client);
    insert.SetSQL(QStringLiteral(
        "insert into TARIFF_RATE_CARD (TARIFF_RATE_CARD_PKEY, NAME, TARIFF_RATE_PKEY, REGION_ID, START_DATE, "
        "GROSS_TARIFF, TARIFF_PUBLISHED) values (:k, 'later', 'ktn-rate-standard', 'region-north', :d, -1, :p)"));
    // The parameters are filled by position, in the order :k, :d, :p of the statement. The draft
    // starts in May, before the hire, so only its publish flag of 0 can rule it out.
    insert.Params()[0].Value = QStringLiteral("draft");
    insert.Params()[1].Value = QVariant::fromValue(EncodeDate(2024, 5, 1));
    insert.Params()[2].Value = 0;
    insert.ExecSQL();
    insert.Params()[0].Value = QStringLiteral("future");
    insert.Params()[1].Value = QVariant::fromValue(EncodeDate(2024, 7, 1));
    // Published with -1, so only its start on 1 July, after the check-out on 3 June, can rule this
    // card out.
    insert.Params()[2].Value = -1;
    insert.ExecSQL();
    const QVariantList reply = Call(QStringLiteral("CREATE_KTN_BOOKING_QUOTE_SERVICE"),
                                    {QStringLiteral("HQ"), QStringLiteral("C"), QStringLiteral("ktn-rate-standard"),
                                     At(3, 9), At(4, 9), 0, false, 0, QString()})
                                   .toList();
    auto header = Table(reply.value(1));
    EXPECT_EQ(header->FieldByName(QStringLiteral("Tariff No Used"))->AsString(), QStringLiteral("ktn-card-north-2024"));
    // Without VAT the gross card's prices lose their VAT part: 55 / 1.2 + 12.49 / 1.2 + 15 / 1.2.
    EXPECT_EQ(header->FieldByName(QStringLiteral("Vat Amount"))->AsCurrency(), Currency(0));
    // Each line is rounded before the sum: 45.83 + 10.41 + 12.50 = 68.74. With no VAT the sub
    // total is also what the customer pays.
    EXPECT_EQ(header->FieldByName(QStringLiteral("Sub Total"))->AsCurrency(), Money(QStringLiteral("68.74")));

    // The same request for site STH finds no card to price from and is answered with a server
    // error, which the client raises as an exception, not with a reply whose flag is false.
    EXPECT_THROW(Call(QStringLiteral("CREATE_KTN_BOOKING_QUOTE_SERVICE"),
                      {QStringLiteral("STH"), QStringLiteral("A"), QStringLiteral("ktn-rate-standard"), At(3, 9),
                       At(4, 9), 0, true, 0, QString()}),
                 EMWServerError);
}

TEST_P(KTNServicesTest, RecreateKeepsTheUsersRateAndMeetsAFixedGrossTotal)
{
    // Stands for the item grid that the client sends back. Values are appended by position below,
    // so the order of these definitions and of the AppendRecord lists must stay the same.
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
    items.AppendRecord({QStringLiteral("RENT"), 1, QVariant(), QStringLiteral("30"), QVariant(), true, false, false});
    // The rate of 0 is not marked as modified, so the service has to ignore it and take the card's
    // 12.49.
    items.AppendRecord({QStringLiteral("CDW"), 1, QVariant(), QStringLiteral("0"), QVariant(), false, false, false});
    // A snapshot of the table as it is now. Later edits to items do not reach it, which is why the
    // last part of the test saves the table again.
    const QByteArray request = items.SaveToByteArray();
    // Varies only the fixed gross flag and its target; the items, the card and the three days stay
    // the same, so a difference between two replies comes from the target.
    auto recreate = [&](bool fixedGross, double value) {
        return Call(QStringLiteral("RECREATE_KTN_BOOKING_QUOTE_SERVICE"),
                    {request, QStringLiteral("ktn-card-north-2024"), QStringLiteral("A"), At(3, 9), At(6, 9), 0, true,
                     0, false, fixedGross, value, QString(), QString(), QString(), false, QString()})
            .toList();
    };
    const QVariantList plain = recreate(false, 0);
    auto lines = Table(plain.value(2));
    auto header = Table(plain.value(1));
    ExpectBalanced(*header, *lines);
    // Just the two items sent are priced; the lines that a new quote adds by itself do not come
    // back here.
    EXPECT_EQ(lines->RecordCount(), 2);
    EXPECT_EQ(Line(*lines, "RENT", "Rate1"), QStringLiteral("30"));
    // The flag is stored as -1 for true and 0 for false. The total below is 3 x 30 + 3 x 12.49 =
    // 90 + 37.47 = 127.47.
    EXPECT_EQ(Line(*lines, "RENT", "RateIsAltered"), QStringLiteral("-1"));
    EXPECT_EQ(Line(*lines, "CDW", "Rate1"), QStringLiteral("12.49"));
    EXPECT_EQ(header->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), Money(QStringLiteral("127.47")));

    // The target lies 22.54 above the plain total of 127.47. The lines must still add up to the
    // header, so the difference has to be put into the lines and not only into the total.
    const QVariantList fixed = recreate(true, 150.01);
    auto fixedHeader = Table(fixed.value(1));
    auto fixedLines = Table(fixed.value(2));
    ExpectBalanced(*fixedHeader, *fixedLines);
    EXPECT_EQ(fixedHeader->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), Money(QStringLiteral("150.01")));

    // Meeting the target on a RENT line the user did not change leaves it unaltered.
    items.First();
    // The first record is the RENT line. From the card it costs 3 x 40.5, so the quote would come
    // to 121.50 + 37.47 = 158.97 and has to drop by 8.96 to reach 150.01.
    items.Edit();
    items.FieldByName(QStringLiteral("modified"))->SetAsBoolean(false);
    items.Post();
    const QByteArray unaltered = items.SaveToByteArray();
    const QVariantList met =
        Call(QStringLiteral("RECREATE_KTN_BOOKING_QUOTE_SERVICE"),
             {unaltered, QStringLiteral("ktn-card-north-2024"), QStringLiteral("A"), At(3, 9), At(6, 9), 0, true, 0,
              false, true, 150.01, QString(), QString(), QString(), false, QString()})
            .toList();
    auto metLines = Table(met.value(2));
    EXPECT_EQ(Table(met.value(1))->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(),
              Money(QStringLiteral("150.01")));
    EXPECT_EQ(Line(*metLines, "RENT", "RateIsAltered"), QStringLiteral("0"));
}

// The card's insurance excess amounts are money: the quotes hand them on as they are stored.
TEST_P(KTNServicesTest, QuotesCarryTheCardsExcessAmounts)
{
    // The pairs cover whole amounts, pence, a negative amount and the smallest step of four
    // decimal places, so rounding to pence or a lost sign would show.
    const struct
    {
        const char* NoCdw;
        const char* WithCdw;
    } cases[] = {{"750", "150"}, {"1234.56", "99.99"}, {"0.01", "0"}, {"-5.5", "0.0001"}};
    for (const auto& c : cases) {
        ExecOnServer(m_client->Client,
                     QStringLiteral("update TARIFF_RATE_CARD set INS_XS_NOCDW = %1, INS_XS_WITHCDW = %2 "
                                    "where TARIFF_RATE_CARD_PKEY = 'ktn-card-north-2024'")
                         .arg(QLatin1String(c.NoCdw), QLatin1String(c.WithCdw)));
        const QVariantList created =
            Call(QStringLiteral("CREATE_KTN_BOOKING_QUOTE_SERVICE"),
                 {QStringLiteral("NTH"), QStringLiteral("A"), QStringLiteral("ktn-rate-standard"), At(3, 9), At(6, 9),
                  0, true, 0, QString()})
                .toList();
        // An empty item stream is enough here: the header still comes back as one record with the
        // card's excess amounts.
        const QVariantList recreated =
            Call(QStringLiteral("RECREATE_KTN_BOOKING_QUOTE_SERVICE"),
                 {QByteArray(), QStringLiteral("ktn-card-north-2024"), QStringLiteral("A"), At(3, 9), At(6, 9), 0, true,
                  0, false, false, 0, QString(), QString(), QString(), false, QString()})
                .toList();
        for (const QVariant& stream : {created.value(1), recreated.value(1)}) {
            auto header = Table(stream);
            ASSERT_EQ(header->RecordCount(), 1) << c.NoCdw;
            EXPECT_EQ(header->FieldByName(QStringLiteral("Excess Payment No CDW"))->AsCurrency(),
                      Money(QLatin1String(c.NoCdw)));
            EXPECT_EQ(header->FieldByName(QStringLiteral("Excess Payment With CDW"))->AsCurrency(),
                      Money(QLatin1String(c.WithCdw)));
        }
    }
}

// A band's amount per unit is money of four places on both backends (NUMERIC of scale 4 on
// PostgreSQL), and a quote prices it exactly: 3 days at 40.155 are 120.465, so 120.47.
TEST_P(KTNServicesTest, RateCardAmountsHoldFourPlacesAndPriceExactly)
{
    // The order matters: the last value, 40.155, stays in the table after the loop and is the rate
    // that the quote below is priced with.
    const char* values[] = {"0.155", "2.675", "-0.0001", "12345.6789", "40.155"};
    for (const char* v : values) {
        ExecOnServer(m_client->Client, QStringLiteral("update TARIFF_ITEM_PRICE set AMOUNT_PER_UNIT = %1 "
                                                      "where TARIFF_ITEM_PRICE_PKEY = 'ktn-price-rent-ecmr-3'")
                                           .arg(QLatin1String(v)));
        // Read back as text and parsed, because the backends may write the same number
        // differently; only the amounts have to agree.
        EXPECT_EQ(Money(Value(QStringLiteral("select AMOUNT_PER_UNIT from TARIFF_ITEM_PRICE "
                                             "where TARIFF_ITEM_PRICE_PKEY = 'ktn-price-rent-ecmr-3'"))),
                  Money(QLatin1String(v)))
            << v;
    }
    // SQLite has no information_schema and its column types set no scale, so the declared scale
    // can be asked for on PostgreSQL alone.
    if (GetParam() == TSqlBackend::PostgreSQL)
        EXPECT_EQ(Value(QStringLiteral(
                      "select numeric_scale from information_schema.columns where table_schema = current_schema() "
                      "and lower(table_name) = 'tariff_item_price' and lower(column_name) = 'amount_per_unit'")),
                  QStringLiteral("4"));
    const QVariantList reply = Call(QStringLiteral("CREATE_KTN_BOOKING_QUOTE_SERVICE"),
                                    {QStringLiteral("NTH"), QStringLiteral("A"), QStringLiteral("ktn-rate-standard"),
                                     At(3, 9), At(6, 9), 0, false, 0, QString()})
                                   .toList();
    auto lines = Table(reply.value(2));
    EXPECT_EQ(Line(*lines, "RENT", "Rate1"), QStringLiteral("40.155"));
    // Without VAT the gross card's 120.47 loses its VAT part: 120.47 - 20.08.
    EXPECT_EQ(Money(Line(*lines, "RENT", "Net")), Money(QStringLiteral("100.39")));
    // The calculated amount keeps the exact product 3 x 40.155 = 120.465, while the net amount
    // starts from the rounded 120.47.
    EXPECT_EQ(Money(Line(*lines, "RENT", "CALCULATED_AMOUNT")), Money(QStringLiteral("120.465")));
}

TEST_P(KTNServicesTest, ConversionBuildsAnUnpublishedCardPerAcrissGroupAndUploadNeedsAPublishedOne)
{
    const QVariantList reply = Call(QStringLiteral("CONVERT_TARIFFS_TO_KTN_TARIFF_SERVICE"),
                                    {QStringLiteral("Converted"), QStringLiteral("region-south"), At(1, 10),
                                     QVariantList{QStringLiteral("tf-std-a"), QStringLiteral("tf-std-c")}})
                                   .toList();
    // The reply is the success flag and the key of the new card, which all the queries below use.
    ASSERT_EQ(reply.size(), 2);
    EXPECT_TRUE(reply[0].toBool());
    const QString card = reply[1].toString();
    EXPECT_EQ(Value(QStringLiteral("select TARIFF_PUBLISHED from TARIFF_RATE_CARD where TARIFF_RATE_CARD_PKEY = '%1'")
                        .arg(card)),
              QStringLiteral("0"));
    EXPECT_EQ(
        Value(QStringLiteral("select REGION_ID from TARIFF_RATE_CARD where TARIFF_RATE_CARD_PKEY = '%1'").arg(card)),
        QStringLiteral("region-south"));
    // RENT, ADDRV and CDW of the template for ECMR (group A) and CDAR (group C).
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TARIFF_ITEM where TARIFF_RATE_CARD_PKEY = '%1'").arg(card)),
              QStringLiteral("6"));
    // Group A's RENT: days 1 to 6 at 45, then 7 on at 35.
    auto bands = Open(
        QStringLiteral(
            "select p.START_PERIOD, p.END_PERIOD, p.AMOUNT_PER_UNIT from TARIFF_ITEM_PRICE p join TARIFF_ITEM i on "
            "i.TARIFF_ITEM_PKEY = p.TARIFF_ITEM_PKEY where i.TARIFF_RATE_CARD_PKEY = '%1' and i.DESC_ITEM_PKEY = "
            "'RENT' "
            "and i.ACRISS_GROUP_PKEY = 'ECMR' order by p.START_PERIOD")
            .arg(card));
    // Needed before the two records are walked. The bands must meet without a gap or an overlap:
    // one ends at day 6 and the next starts at day 7, with 999 as its end.
    ASSERT_EQ(bands->RecordCount(), 2);
    bands->First();
    EXPECT_EQ(bands->Fields()[1]->AsInteger(), 6);
    EXPECT_EQ(bands->Fields()[2]->AsFloat(), 45);
    bands->Next();
    EXPECT_EQ(bands->Fields()[0]->AsInteger(), 7);
    EXPECT_EQ(bands->Fields()[1]->AsInteger(), 999);
    EXPECT_EQ(bands->Fields()[2]->AsFloat(), 35);

    // The card just converted is unpublished, so the upload answers false without raising an
    // error; the seeded published card is accepted by the next call.
    EXPECT_FALSE(Call(QStringLiteral("KTN_UPLOAD_TARIFFS"), {card}).toBool());
    EXPECT_TRUE(Call(QStringLiteral("KTN_UPLOAD_TARIFFS"), {QStringLiteral("ktn-card-north-2024")}).toBool());
    // An accepted upload leaves a queue row with the card's key as its data.
    EXPECT_EQ(Value(QStringLiteral("select REQUEST_DATA from KTN_UPLOAD_QUEUE where REQUEST_KIND = 'tariffs_upload'")),
              QStringLiteral("ktn-card-north-2024"));
}

TEST_P(KTNServicesTest, AConversionThatFailsWritesNothing)
{
    // Counted first, so that the check does not depend on how many cards the seed data holds. The
    // first tariff of the failing list can be converted, so its rows would remain if the work were
    // not undone as a whole.
    const QString before = Value(QStringLiteral("select count(*) from TARIFF_RATE_CARD"));
    // LWB has no ACRISS group.
    EXPECT_THROW(Call(QStringLiteral("CONVERT_TARIFFS_TO_KTN_TARIFF_SERVICE"),
                      {QStringLiteral("Bad"), QStringLiteral("region-north"), At(1, 10),
                       QVariantList{QStringLiteral("tf-std-a"), QStringLiteral("tf-std-lwb")}}),
                 EMWServerError);
    // An empty list of tariffs is an error as well, not a card without items.
    EXPECT_THROW(Call(QStringLiteral("CONVERT_TARIFFS_TO_KTN_TARIFF_SERVICE"),
                      {QStringLiteral("None"), QStringLiteral("region-north"), At(1, 10), QVariantList{}}),
                 EMWServerError);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TARIFF_RATE_CARD")), before);
    // Looks for item rows left without their card, which the count of cards alone would miss.
    EXPECT_EQ(
        Value(QStringLiteral("select count(*) from TARIFF_ITEM where TARIFF_RATE_CARD_PKEY <> 'ktn-card-north-2024'")),
        QStringLiteral("0"));
}

} // namespace

// Runs every test of the fixture once per backend; GetParam gives the backend and BackendName puts
// it into the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, KTNServicesTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
