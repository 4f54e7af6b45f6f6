/*
 * Checks how fuel on a booking is priced and charged, from the arithmetic of a single charge to
 * the price screens. A price per litre is looked up from the client, the site or the Setup, stored
 * on bookings singly or in batches, and turned into net, VAT and gross totals that end up in the
 * booking's "FUEL" charge line. Settings for net or gross rates and for prices by client or by
 * site steer each step, so tests set them before the call they affect. Most expected amounts are
 * written as decimal text and compared as exact currency values.
 */
#include "BookingModuleFixture.h"
#include "TestDatabases.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/tariffs/uFuelCharge.h"
#include "Source/tariffs/uFuelPrice.h"
#include "Source/tariffs/uFuelPriceGridFrame.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Currency.h"

#include <QProgressBar>
#include <QScopeGuard>

namespace {

// Parses decimal text directly, so an expected amount does not pass through binary floating point.
// Text that cannot be parsed marks the test as failed but does not stop it, because a function
// that returns a value cannot use the fatal assertions.
Currency Money(const char* AText)
{
    Currency c;
    EXPECT_TRUE(Currency::TryParse(QLatin1String(AText), c)) << AText;
    return c;
}

// The seed prices petrol at 1.459 and diesel at 1.529 for HQ; the Setup defaults are 145.9
// (unleaded) and 152.9 (diesel).
class BookingFuelTest : public BookingModuleTest
{
protected:
    // Gives B1 a group, a rate and a tariff, which the tests that look at priced charge lines
    // build on. The broker network test replaces the tariff with its own card.
    void SetUp() override
    {
        BookingModuleTest::SetUp();
        Exec(
            QStringLiteral("update \"Booking\" set \"Required Group\" = 'A', \"Required Rate\" = 'STD', \"Tariff No "
                           "Used\" = 'tf-std-a' "
                           "where \"Booking No\" = 'B1'"));
    }
    // The group belongs to the program-wide configuration manager, so a value set in one loop pass
    // stays in force until it is set again.
    static TBookingConfigGroup* Settings() { return QuorvelConfigManager()->BookingConfigGroup(); }
    static QString Line(TCSBOOKING& ADm, const char* AItem, const char* AField)
    {
        TMWClientQuery* lines = ADm.qryCHRGLINE();
        if (!lines->Locate(QStringLiteral("Item_Ref"), QLatin1String(AItem)))
            return QStringLiteral("<none>");
        return lines->FieldByName(QLatin1String(AField))->AsString();
    }
};

// Sets two of litres, price and total at a time and checks the third, in both directions, so that
// the rounding of one does not upset the others.
TEST_F(BookingFuelTest, AFuelChargeKeepsLitresPriceAndTotalsConsistent)
{
    auto dm = Loaded(); // connects the program to the server's VAT rates: 20 % today
    TFuelCharge net(true, dm->Clock());
    net.RateIsNet = true;
    // 40 litres at 1.2345 make 49.38 net. VAT at 20 % is 9.876, rounded to 9.88, and the gross of
    // 59.26 is the sum of the two rounded amounts.
    net.SetPricePerLitre(40, Money("1.2345"));
    EXPECT_EQ(net.NetTotal(), Money("49.38"));
    EXPECT_EQ(net.VatTotal(), Money("9.88"));
    EXPECT_EQ(net.GrossTotal(), Money("59.26"));
    // Works backwards from the same figures: 49.38 / 1.2345 gives the 40 litres, and below 49.38 /
    // 40 gives the price again.
    net.SetNetTotalAndPrice(Money("1.2345"), Money("49.38"));
    EXPECT_EQ(net.Litres(), Currency(40));
    net.SetNetTotal(40, Money("49.38"));
    EXPECT_EQ(net.PricePerLitre(), Money("1.2345"));
    // Litres of four places times the price, exactly: 48.64995135 is 48.65, and the litres
    // worked back from it keep four places.
    net.SetPricePerLitre(Money("33.3333"), Money("1.4595"));
    EXPECT_EQ(net.NetTotal(), Money("48.65"));
    net.SetNetTotalAndPrice(Money("1.4595"), Money("48.65"));
    EXPECT_EQ(net.Litres(), Money("33.3333"));
    // 0.5 times 0.01 is exactly 0.005, the halfway case for rounding to pence.
    net.SetPricePerLitre(Money("0.5"), Money("0.01"));
    EXPECT_EQ(net.NetTotal(), Money("0.01")) << "half a penny rounds up";

    TFuelCharge gross(true, dm->Clock());
    gross.RateIsNet = false;
    // 50 / 33.3 is 1.50150..., kept to four places as 1.5015.
    gross.SetGrossTotal(33.3, Money("50"));
    EXPECT_EQ(gross.PricePerLitre(), Money("1.5015"));
    // Zero litres, and below a zero price, would be the divisor when the missing value is worked
    // out. Both give 0 and raise no error.
    gross.SetGrossTotal(0, Money("50"));
    EXPECT_EQ(gross.PricePerLitre(), Currency(0)) << "no litres, no price";
    gross.SetGrossTotalAndPrice(Currency(0), Money("50"));
    EXPECT_EQ(gross.Litres(), Currency(0)) << "no price, no litres";

    // The first argument switches VAT off. Although the rate is marked as gross, the net total is
    // then the full 10 x 1.5 = 15, and no VAT period is attached.
    TFuelCharge noVat(false, dm->Clock());
    noVat.RateIsNet = false;
    noVat.SetPricePerLitre(10, Money("1.5"));
    EXPECT_EQ(noVat.VatTotal(), Currency(0));
    EXPECT_EQ(noVat.NetTotal(), Money("15"));
    EXPECT_TRUE(noVat.VatPeriodId().isEmpty());
}

TEST_F(BookingFuelTest, ThePricePerLitreComesFromTheClientTheSiteOrTheSetup)
{
    auto dm = Loaded();
    // This price of 0 is stored on purpose: the lookup has to treat it as no price and go on to
    // the site's 1.459.
    Exec(
        QStringLiteral("insert into FUEL_PRICE (FUEL_PRICE_ID, FUEL_ID, SITE_ID, CLIENT_PKEY, PRICE) values "
                       "('fp-c1-petrol', 'PETROL', '', '#C1', 0)"));
    Exec(
        QStringLiteral("insert into FUEL_PRICE (FUEL_PRICE_ID, FUEL_ID, SITE_ID, CLIENT_PKEY, PRICE) values "
                       "('fp-c1-diesel', 'DIESEL', '', '#C1', 1.25)"));
    struct TCase
    {
        const char* Name;
        bool ByClient, BySite;
        const char* Fuel;
        const char* Price;
    };
    // The lookup goes from the client to the site and then to the Setup, taking a step only if its
    // setting is on. Diesel for #C1 therefore costs 1.25 and not the site's 1.529. Fuel names
    // match in upper or lower case, and a fuel that is neither diesel nor a kind of petrol gets 0.
    const TCase cases[] = {
        {"a client price", true, true, "Diesel", "1.25"},
        {"a client price of 0 is skipped for the site's", true, true, "Petrol", "1.459"},
        {"unleaded counts as petrol", false, true, "Unleaded", "1.459"},
        {"no site prices: the Setup default", false, false, "diesel", "152.9"},
        {"leaded counts as petrol too", false, false, "LEADED", "145.9"},
        {"another fuel has no price", false, true, "Electric", "0"},
    };
    for (const TCase& c : cases) {
        Settings()->SetBookingVaryFuelByClient(c.ByClient);
        Settings()->SetBookingFuelPricesBySite(c.BySite);
        EXPECT_EQ(TFuelPriceManager::GetInstance()->GetFuelPricePerLitre(QStringLiteral("#C1"), QStringLiteral("HQ"),
                                                                         QLatin1String(c.Fuel)),
                  Money(c.Price))
            << c.Name;
    }
    // A booking number that does not exist gives a price of 0, not an exception.
    EXPECT_EQ(TFuelPriceManager::GetInstance()->GetBookingFuelPricePerLitre(QStringLiteral("NOPE")), Currency(0));
}

// Each booking the batch changes gets what the lookup gives it, under every setting, for the
// whole and a client's update; a hire picked up 40 days ago and still out is updated, one
// that came back more than a month ago is not.
TEST_F(BookingFuelTest, TheBatchUpdateGivesEachBookingItsLookedUpPrice)
{
    // All the bookings below use this vehicle, so they differ in client, site, status and dates
    // but not in fuel.
    Exec(QStringLiteral("update \"Vehicle\" set \"Fuel Type\" = 'Diesel' where \"Registration No\" = 'DM24 ABC'"));
    Exec(
        QStringLiteral("insert into FUEL_PRICE (FUEL_PRICE_ID, FUEL_ID, SITE_ID, CLIENT_PKEY, PRICE) values "
                       "('fp-c2-diesel', 'DIESEL', '', '#C2', 1.3)"));
    // Whole days of the real clock, not a fixed day. B3's return, 35 days back, is more than a
    // month ago whatever the length of the month.
    const int today = int(Now().Value());
    // B2 on hire, picked up 40 days ago and due back in 5; B3 back more than a month ago; B4
    // another client's (with its own price), B5 that client's at a site without prices.
    const struct
    {
        const char* No;
        const char* Status;
        const char* Client;
        const char* Site;
        int PickUp, Return;
    } bookings[] = {
        {"B2", "ON HIRE", "#C1", "HQ", today - 40, today + 5},
        {"B3", "BOOKING", "#C1", "HQ", today - 45, today - 35},
        {"B4", "BOOKING", "#C2", "HQ", 60000, 60003},
        {"B5", "BOOKING", "#C2", "NTH", 60000, 60003},
    };
    for (const auto& b : bookings) {
        RunOnServer(m_app->Server(),
                    QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", "
                                   "\"InvoiceSite\", \"Required CO Date\", "
                                   "\"Required CI Date\") values (?, ?, ?, ?, ?, ?)"),
                    {QLatin1String(b.No), QLatin1String(b.Status), QLatin1String(b.Client), QLatin1String(b.Site),
                     b.PickUp, b.Return});
        // Each booking needs a vehicle row, since the vehicle's fuel type decides which price
        // applies. The key is "V" plus the booking number, VB2 for example, which keeps it apart
        // from the others.
        RunOnServer(m_app->Server(),
                    QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                                   "\"RegistrationNo\") values (?, ?, 1, "
                                   "'BOOKING', 'DM24 ABC')"),
                    {QStringLiteral("V") + QLatin1String(b.No), QLatin1String(b.No)});
    }
    const QStringList all{QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3"), QStringLiteral("B4"),
                          QStringLiteral("B5")};
    // Reads the price from the server and not from the loaded module, because the batch writes to
    // bookings the module does not hold.
    auto stored = [&](const QString& ANo) {
        return Money(qPrintable(Value(
            QStringLiteral("select \"Fuel_Rate_Per_Litre\" from \"Booking\" where \"Booking No\" = '%1'").arg(ANo))));
    };
    auto dm = Loaded();
    // Lists which bookings each kind of update may touch. B3 appears in none of them, and B2
    // appears only where hires are included.
    const struct
    {
        const char* Run;
        const char* Client; // empty: every client
        bool OnHire;
        QStringList Updated; // the rest keep 1
    } runs[] = {
        {"the whole update", "", false, {QStringLiteral("B1"), QStringLiteral("B4"), QStringLiteral("B5")}},
        {"the whole update with hires",
         "",
         true,
         {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B4"), QStringLiteral("B5")}},
        {"a client's update", "#C2", false, {QStringLiteral("B4"), QStringLiteral("B5")}},
        {"a client's update with hires", "#C1", true, {QStringLiteral("B1"), QStringLiteral("B2")}},
    };
    // Two settings with two values each and four kinds of update make 16 passes.
    for (const bool byClient : {false, true})
        for (const bool bySite : {false, true})
            for (const auto& r : runs) {
                SCOPED_TRACE(QStringLiteral("%1, by client %2, by site %3")
                                 .arg(QLatin1String(r.Run))
                                 .arg(byClient)
                                 .arg(bySite)
                                 .toStdString());
                Settings()->SetBookingVaryFuelByClient(byClient);
                Settings()->SetBookingFuelPricesBySite(bySite);
                // Resets every booking to 1, a figure that none of the seeded prices gives, so a
                // booking left alone can be told from an updated one.
                Exec(QStringLiteral("update \"Booking\" set \"Fuel_Rate_Per_Litre\" = 1"));
                const QString client = QLatin1String(r.Client);
                // Picks one of four entry points: an empty client means the update of all clients,
                // and OnHire adds the bookings already out.
                if (client.isEmpty())
                    r.OnHire ? TFuelPriceManager::GetInstance()->UpdateOpenAndOnHireBookings()
                             : TFuelPriceManager::GetInstance()->UpdateOpenBookings();
                else if (r.OnHire)
                    TFuelPriceManager::GetInstance()->UpdateClientOpenAndOnHireBookings(nullptr, client);
                else
                    TFuelPriceManager::GetInstance()->UpdateClientOpenBookings(nullptr, client);
                for (const QString& no : all) {
                    // The expected price comes from the single lookup under the same settings.
                    // This proves that batch and lookup agree; the fixed figures after the loop
                    // prove that the lookup itself is right.
                    const Currency expected = r.Updated.contains(no)
                                                  ? TFuelPriceManager::GetInstance()->GetBookingFuelPricePerLitre(no)
                                                  : Money("1");
                    EXPECT_EQ(stored(no), expected) << qPrintable(no);
                }
            }
    // The figures the rule gives: the client's own, the site's, the Setup default.
    Settings()->SetBookingVaryFuelByClient(true);
    Settings()->SetBookingFuelPricesBySite(true);
    // B4 belongs to #C2, which has its own diesel price of 1.3. B2 belongs to #C1, which has none
    // here, so it falls to the site's 1.529 and, with site prices off, to the Setup's 152.9.
    EXPECT_EQ(TFuelPriceManager::GetInstance()->GetBookingFuelPricePerLitre(QStringLiteral("B4")), Money("1.3"));
    EXPECT_EQ(TFuelPriceManager::GetInstance()->GetBookingFuelPricePerLitre(QStringLiteral("B2")), Money("1.529"));
    Settings()->SetBookingFuelPricesBySite(false);
    EXPECT_EQ(TFuelPriceManager::GetInstance()->GetBookingFuelPricePerLitre(QStringLiteral("B2")), Money("152.9"));

    // The client key is a value, never part of the statement.
    Exec(QStringLiteral("update \"Booking\" set \"Fuel_Rate_Per_Litre\" = 1"));
    // Taken as a value, this key equals no client number, so no booking may change from 1.
    TFuelPriceManager::GetInstance()->UpdateClientOpenAndOnHireBookings(nullptr, QStringLiteral("#C2' or '1' = '1"));
    for (const QString& no : all)
        EXPECT_EQ(stored(no), Money("1")) << qPrintable(no);
}

TEST_F(BookingFuelTest, TheFuelLineFollowsTheBookingsFuelAmount)
{
    Settings()->SetBookingFuelRateIsNet(false);
    auto dm = Loaded();
    TMWClientQuery* booking = dm->qryBooking();
    // Litres and rate are posted to the row first, because the recalculation takes its figures
    // from there.
    booking->Edit();
    booking->FieldByName(QStringLiteral("Fuel_No_Litres"))->SetAsFloat(10);
    booking->FieldByName(QStringLiteral("Fuel_Rate_Per_Litre"))->SetAsFloat(1.5);
    booking->Post();
    dm->RecalcFuelCharge();
    EXPECT_EQ(booking->FieldByName(QStringLiteral("Fuel_Gross"))->AsCurrency(), Money("15"));
    // The line's rate is "GF" followed by the gross amount, here 10 x 1.5 = 15. At 20 % VAT the
    // server makes that 15 / 1.2 = 12.50 net.
    EXPECT_EQ(Line(*dm, "FUEL", "Rate1"), QStringLiteral("GF15"));
    EXPECT_EQ(Line(*dm, "FUEL", "RateIsAltered"), QStringLiteral("-1"));
    EXPECT_EQ(Money(qPrintable(Line(*dm, "FUEL", "Net"))), Money("12.5")) << "priced by the server at the fixed gross";

    // The litres are added to those already on the booking: 12 x 1.5 = 18.
    dm->AddFuelLitres(2);
    EXPECT_EQ(Line(*dm, "FUEL", "Rate1"), QStringLiteral("GF18"));
    // Litres of four places add exactly: 12 + 0.3333 + 0.3333 + 0.3334 = 13 litres at 1.50, 19.50.
    for (const char* litres : {"0.3333", "0.3333", "0.3334"})
        dm->AddFuelLitres(Money(litres));
    EXPECT_EQ(booking->FieldByName(QStringLiteral("Fuel_No_Litres"))->AsCurrency(), Money("13"));
    EXPECT_EQ(Line(*dm, "FUEL", "Rate1"), QStringLiteral("GF19.5"));

    // Only the gross is cleared, while 13 litres at 1.50 stay on the row. The line must go all the
    // same, which shows that the sync follows the gross amount.
    booking->Edit();
    booking->FieldByName(QStringLiteral("Fuel_Gross"))->SetAsFloat(0);
    booking->Post();
    dm->SyncFuelChargeLine();
    EXPECT_EQ(Line(*dm, "FUEL", "Rate1"), QStringLiteral("<none>")) << "no fuel, no line";

    // The hook counts the re-quotes. One is due only when the VAT flag really changes: setting it
    // to true again costs none, setting it to false costs one.
    int recalculations = 0;
    dm->OnBeforeRecalcQuote = [&] { ++recalculations; };
    dm->SetChargeVAT(true);
    EXPECT_EQ(recalculations, 0) << "VAT was charged already";
    dm->SetChargeVAT(false);
    EXPECT_EQ(recalculations, 1);
    EXPECT_EQ(booking->FieldByName(QStringLiteral("Charge VAT"))->AsInteger(), 0);
}

// Under the broker network the "FUEL" line is a fixed amount that the card prices as it is:
// the net amount on a net card, the gross on a gross card, whatever the fuel setting.
// 10 litres at 1.5: a gross price is 15 gross (12.50 net at 20 %); a net price 15 net, 18 gross.
TEST_F(BookingFuelTest, ABrokerNetworkFuelLineIsWrittenNetOnANetCardAndGrossOnAGrossCard)
{
    const struct
    {
        bool RateIsNet;
        int GrossCard;
        // The text is "F" and the amount, without the "G" of the ordinary fuel line. A gross price
        // of 15 becomes 15 / 1.2 = 12.5 on a net card, and a net price of 15 becomes 15 x 1.2 = 18
        // on a gross card.
        const char* Rate1;
    } cases[] = {{false, -1, "F15"}, {false, 0, "F12.5"}, {true, -1, "F18"}, {true, 0, "F15"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rate1);
        Settings()->SetBookingFuelRateIsNet(c.RateIsNet);
        // Here -1 marks a gross card and 0 a net one. The card and the booking are changed before
        // the module is loaded, so that it starts from the case's values.
        Exec(QStringLiteral(
                 "update TARIFF_RATE_CARD set GROSS_TARIFF = %1 where TARIFF_RATE_CARD_PKEY = 'ktn-card-north-2024'")
                 .arg(c.GrossCard));
        Exec(
            QStringLiteral("update \"Booking\" set TARIFF_SYSTEM = 1, \"Tariff No Used\" = 'ktn-card-north-2024' where "
                           "\"Booking No\" = 'B1'"));
        auto dm = Loaded();
        TMWClientQuery* booking = dm->qryBooking();
        booking->Edit();
        booking->FieldByName(QStringLiteral("Fuel_No_Litres"))->SetAsFloat(10);
        booking->FieldByName(QStringLiteral("Fuel_Rate_Per_Litre"))->SetAsFloat(1.5);
        booking->Post();
        // An exception is turned into an ordinary failure with its message, so the remaining cases
        // still run.
        try {
            dm->RecalcFuelCharge();
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
        EXPECT_EQ(Line(*dm, "FUEL", "Rate1"), QLatin1String(c.Rate1));
    }
}

// The booking row is posted only when the fuel charge put it in edit itself.
TEST_F(BookingFuelTest, ApplyingAFuelChargeLeavesTheCallersEditOpen)
{
    auto dm = Loaded();
    TMWClientQuery* booking = dm->qryBooking();
    // The caller's edit comes first and is posted at the end of its pass, so the second pass
    // begins with the row in browse state.
    for (const bool callerEdits : {true, false}) {
        SCOPED_TRACE(callerEdits ? "in the caller's edit" : "browsing");
        if (callerEdits)
            booking->Edit();
        TFuelCharge charge(true, dm->Clock());
        charge.SetPricePerLitre(10, Money("1.5"));
        dm->ApplyFuelCharge(charge);
        // After the charge is applied, the row is still in edit only if the caller had opened it.
        // Posting it too early would end an edit whose other changes are not finished.
        EXPECT_EQ(booking->State() == dsEdit, callerEdits);
        EXPECT_EQ(booking->FieldByName(QStringLiteral("Fuel_No_Litres"))->AsFloat(), 10);
        if (callerEdits)
            booking->Post();
    }
}

} // namespace

namespace {

// Supplies the list of sites from a public member, so a test can add a site between two grids
// without registering again.
class TFuelSitesDouble : public IFuelPriceSites
{
public:
    QList<TSiteEntry> GetAllSites() override { return Sites; }
    QList<TSiteEntry> Sites;
};

// Turns a grid into one line of text, with a blank between cells, "|" between rows and "-" for
// null, so that a missing price can be told from a price of 0. It leaves the grid's cursor at the
// end.
QString GridRows(TkbmMemTable* AGrid)
{
    QStringList rows;
    for (AGrid->First(); !AGrid->Eof(); AGrid->Next()) {
        QStringList cells;
        for (int i = 0; i < AGrid->FieldCount(); ++i)
            cells << (AGrid->Fields()[i]->IsNull() ? QStringLiteral("-") : AGrid->Fields()[i]->AsString());
        rows << cells.join(u' ');
    }
    return rows.join(u'|');
}

TEST_F(BookingFuelTest, TheSiteAndClientGridsShowAndReplaceTheStoredPrices)
{
    // Declared before the registration, whose factory returns its address. Locals are destroyed in
    // reverse order, so the registration goes first.
    TFuelSitesDouble sites;
    const TRegistration fuelPriceSitesRegistration =
        TUIManagerRegistry::Register<IFuelPriceSites>([&] { return &sites; });
    Exec(
        QStringLiteral("insert into FUEL_PRICE (FUEL_PRICE_ID, FUEL_ID, SITE_ID, CLIENT_PKEY, PRICE) values "
                       "('fp-c1-diesel', 'DIESEL', '', '#C1', 1.25)"));
    // Site prices are the rows without a client. This count therefore shows whether saving one
    // kind of price has touched the other.
    const QString storedSites = QStringLiteral("select count(*) from FUEL_PRICE where CLIENT_PKEY is null");

    // Only stored prices: nothing to offer for saving.
    sites.Sites = {{QStringLiteral("HQ"), QStringLiteral("Head Office")}};
    {
        std::unique_ptr<TFuelPrice> prices = TFuelPriceManager::GetInstance()->NewFuelPrice();
        TkbmMemTable* grid = prices->GetSiteFuelPriceGrid();
        // The prices follow the site's code and name: diesel first, petrol last, and between them
        // a fuel without a stored price.
        EXPECT_EQ(GridRows(grid), QStringLiteral("HQ Head Office 1.529 - 1.459"));
        EXPECT_FALSE(grid->IsDataModified());
        EXPECT_EQ(prices->GetSiteFuelPriceGrid(), grid) << "built once";
    }
    // A site without prices takes the Setup defaults, and saving stores them.
    sites.Sites << IFuelPriceSites::TSiteEntry{QStringLiteral("S2"), QStringLiteral("Second")};
    {
        // A new object is needed here, because a grid is built once and would not show the added
        // site.
        std::unique_ptr<TFuelPrice> prices = TFuelPriceManager::GetInstance()->NewFuelPrice();
        TkbmMemTable* grid = prices->GetSiteFuelPriceGrid();
        EXPECT_EQ(GridRows(grid), QStringLiteral("HQ Head Office 1.529 - 1.459|S2 Second 152.9 - 145.9"));
        // The defaults were filled in and are not stored yet, so the grid counts as modified.
        // Saving then brings the site rows to four, two for each site.
        EXPECT_TRUE(grid->IsDataModified());
        prices->SaveSitePrices();
    }
    EXPECT_EQ(Value(storedSites), QStringLiteral("4"));
    EXPECT_EQ(
        Value(QStringLiteral("select PRICE from FUEL_PRICE where SITE_ID = 'S2' and FUEL_ID = 'DIESEL'")).toDouble(),
        152.9);
    EXPECT_EQ(Value(QStringLiteral("select PRICE from FUEL_PRICE where CLIENT_PKEY = '#C1'")).toDouble(), 1.25)
        << "client prices stay";

    // The client's grid, zeroed and saved, replaces only that client's rows.
    std::unique_ptr<TFuelPrice> prices = TFuelPriceManager::GetInstance()->NewFuelPrice();
    prices->LoadForClient(QStringLiteral("#C1"));
    TkbmMemTable* grid = prices->GetClientFuelPriceGrid();
    EXPECT_EQ(GridRows(grid), QStringLiteral("- - 1.25 - -"));
    EXPECT_TRUE(grid->IsDataModified());
    // Zeroing also fills the two prices that were null, so the save below stores three rows of 0
    // where there had been one of 1.25.
    prices->ZeroClientPrices();
    EXPECT_EQ(GridRows(grid), QStringLiteral("- - 0 0 0"));
    prices->SaveClientPrices(QStringLiteral("#C1"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from FUEL_PRICE where CLIENT_PKEY = '#C1' and PRICE = 0")),
              QStringLiteral("3"));
    EXPECT_EQ(Value(storedSites), QStringLiteral("4"));
}

// Drives the frame as a user would, with message boxes answered by the test, and checks both the
// stored prices and the exact messages shown.
TEST_F(BookingFuelTest, TheFuelPriceFrameSavesAndOffersTheBookingUpdate)
{
    TFuelSitesDouble sites;
    sites.Sites = {{QStringLiteral("HQ"), QStringLiteral("Head Office")}};
    const TRegistration fuelPriceSitesRegistration =
        TUIManagerRegistry::Register<IFuelPriceSites>([&] { return &sites; });
    Exec(
        QStringLiteral("insert into FUEL_PRICE (FUEL_PRICE_ID, FUEL_ID, SITE_ID, CLIENT_PKEY, PRICE) values "
                       "('fp-c1-diesel', 'DIESEL', '', '#C1', 1.25)"));
    QStringList shown;
    // The handler captures this variable by reference, so changing it later changes the reply to
    // the next question.
    TModalResult answer = mrNo;
    m_presenter.OnMessage = [&](const TMessageRequest& ARequest) {
        shown << ARequest.Text;
        return answer;
    };
    TFuelPriceGridFrame frame;

    // The client no longer varies: no price of its own remains and its bookings are updated.
    frame.ShowClientPrices(QStringLiteral("#C1"));
    // The client's own price is deleted and the only message is "Finished": this path updates the
    // bookings without asking first.
    frame.StopVaryingByClient();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from FUEL_PRICE where CLIENT_PKEY = '#C1'")), QStringLiteral("0"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Finished")});

    // Prices by site: the grid is stored; declining the question updates no booking.
    Settings()->SetBookingFuelPricesBySite(true);
    shown.clear();
    frame.ShowSitePrices();
    frame.SaveSitePrices();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Do you wish to update the fuel prices on bookings?")});
    // Head Office's diesel and petrol prices remain, which are the two rows without a client.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from FUEL_PRICE where CLIENT_PKEY is null")), QStringLiteral("2"));

    // Not by site: every price goes.
    Settings()->SetBookingFuelPricesBySite(false);
    answer = mrYes;
    shown.clear();
    // Loaded again after the setting has changed. Saving now removes the price rows in place of
    // storing the grid, and the yes leads to the update and its closing message.
    frame.ShowSitePrices();
    frame.SaveSitePrices();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from FUEL_PRICE")), QStringLiteral("0"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Do you wish to update the fuel prices on bookings?"),
                                  QStringLiteral("Updated!")}));
    // The update went through every open booking on the frame's bar.
    EXPECT_GT(frame.ProgressBar()->maximum(), 0);
    // The check above that the maximum is more than 0 gives this one its meaning, since an unused
    // bar could have both at 0.
    EXPECT_EQ(frame.ProgressBar()->value(), frame.ProgressBar()->maximum());
}

} // namespace
