/*
 * Checks how a booking is priced: recalculation, rate choice, discounts, fixed gross totals, split
 * billing and the totals in the header. The pricing helpers work over a proxy that counts pricing
 * calls and can answer them as failures, while other calls pass to the normal transport; a second
 * double answers for the booking screens. A test prepares B1 with SQL, makes the module with
 * Loaded(), changes it and recalculates, then compares charge lines with header fields. The
 * proxy's switches are static and the helpers are shared instances, so SetUp and TearDown must
 * exchange both around every test.
 */
#include "BookingModuleFixture.h"
#include "BookingScreensStub.h"

#include "Common/qmServiceHelper.h"
#include "Common/uKbmMWServiceHelper.h"
#include "Common/uQVExceptions.h"
#include "Common/uBookingConfigGroup.h"
#include "Pricing/uMoneyRounding.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking/uBookingQuoteServiceHelper.h"
#include "Source/booking/uBookingQuoteUIServiceHelper.h"
#include "Source/tariffs/uKTNBookingQuoteServiceHelper.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Currency.h"

#include <functional>

namespace {

// Hands every call to the program's transport, except the pricing services while Fail is set,
// which then answer as a pricing system that could not price.
class TPricingRefusingProxy : public TkbmMWServiceHelperProxy
{
public:
    // Static because proxies are made through the registered class, which leaves a test no
    // instance to set; the value therefore outlives a test until TearDown clears it.
    static inline bool Fail = false;
    // The pricing call of this number (from 1) fails on its own; 0 none.
    static inline int FailAt = 0;
    // Keeps counting from test to test, as TearDown does not reset it. A test that counts calls or
    // uses FailAt sets it to 0 first, after Loaded(), so that nothing earlier is included.
    static inline int Calls = 0;
    // The proxy class that was registered before this one. The constructor builds the wrapped
    // proxy from it, and TearDown registers it again.
    static inline TServiceHelperProxyClass Inner;

    // The inner proxy belongs to the helper, as this one does.
    explicit TPricingRefusingProxy(TqmServiceHelper* AHelper)
        : TkbmMWServiceHelperProxy(AHelper), m_inner(static_cast<TkbmMWServiceHelperProxy*>(Inner(AHelper)))
    {}
    TMWClientConnectionPool* GetConnectionPool() override { return m_inner->GetConnectionPool(); }
    TkbmCustomStreamFormat* GetStreamFormat(TComponent* AOwner) override { return m_inner->GetStreamFormat(AOwner); }

protected:
    QVariant DoCall(const QString& AService, const QString& AVersion, const QString& AFunction,
                    const QVariantList& AArgs) override
    {
        // Underscores and letter case are ignored, so CreateBookingQuoteService matches in
        // whichever of these spellings a helper names it.
        if (QString(AService).remove(u'_').contains(QLatin1String("QUOTESERVICE"), Qt::CaseInsensitive)) {
            ++Calls;
            // The counter is raised before the comparison, so the first call is number 1 and the
            // resting value 0 of FailAt matches none.
            if (Fail || Calls == FailAt)
                return QVariantList{false};
        }
        return m_inner->Call(AService, AVersion, AFunction, AArgs);
    }

private:
    TkbmMWServiceHelperProxy* m_inner;
};

// Stands in for the booking screens. The test sets the answers beforehand, and the list of booking
// numbers tells whether the quote chooser was put up at all.
class TChooserDouble : public TBookingScreensStub
{
public:
    int ChooseQuote(TDataSet*, TDataSet*, const QString& ABookingNo) override
    {
        Shown << ABookingNo;
        return Answer;
    }
    int ShowChargesWindow(TCSBOOKING*, TChargesWindowMode) override { return ChargesResult; }
    int Answer = ChooseRecalculatedQuote;
    // Tests set this to ChargesWindowOk just for the call that needs it and then put it back to 0.
    int ChargesResult = 0;
    QStringList Shown;
};

// B1 on the STD tariff of group A, three days from day 60000 09:00, its RENT line last
// quoted at 40 a day.
class BookingQuoteTest : public BookingModuleTest
{
protected:
    TRegistrationList m_registrations;

    // Drops the three shared helpers so that the next use creates them over whichever proxy class
    // is registered then. It is needed before the refusing proxy goes in and again before it comes
    // out.
    static void FreePricingHelpers()
    {
        TBookingQuoteServiceHelper::FreeInstance();
        TBookingQuoteUIServiceHelper::FreeInstance();
        TKTNBookingQuoteServiceHelper::FreeInstance();
    }

    void SetUp() override
    {
        BookingModuleTest::SetUp();
        Exec(
            QStringLiteral("update \"Booking\" set \"Required Group\" = 'A', \"Required Rate\" = 'STD', \"Tariff No "
                           "Used\" = 'tf-std-a', "
                           "\"Required CI Date\" = 60003, \"Required CI Time\" = '09:00' where \"Booking No\" = 'B1'"));
        Exec(QStringLiteral(
            "update CHRGLINE set Rate1 = '40', No_Units = 3, No_Items = 1 where Charge_Line_Rec_ID = 'L1'"));
        Exec(QStringLiteral("update CHRGLINE set No_Units = 3, No_Items = 1 where Charge_Line_Rec_ID = 'L2'"));
        // The pricing helpers are made anew over the refusing proxy: one an earlier test of the
        // process made would still call the server through the proxy of its time.
        FreePricingHelpers();
        // The old class must be saved before the next line registers the new one; the other way
        // round, the proxy would take itself as its inner proxy and build itself without end.
        TPricingRefusingProxy::Inner = ServiceHelperProxyClass();
        RegisterServiceHelperProxyClass(ServiceHelperProxyClassOf<TPricingRefusingProxy>());
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_chooser; }));
    }
    void TearDown() override
    {
        m_registrations.Clear();
        // Frees the helpers made over the refusing proxy, so that a later test in the same process
        // does not go on calling through it.
        FreePricingHelpers();
        RegisterServiceHelperProxyClass(TPricingRefusingProxy::Inner);
        // Cleared here as well as in the tests, since a failed assertion or an exception can end a
        // test before its own reset.
        TPricingRefusingProxy::Fail = false;
        TPricingRefusingProxy::FailAt = 0;
        BookingModuleTest::TearDown();
    }

    static QString Line(TCSBOOKING& ADm, const char* AItem, const char* AField)
    {
        TMWClientQuery* lines = ADm.qryCHRGLINE();
        if (!lines->Locate(QStringLiteral("Item_Ref"), QLatin1String(AItem)))
            return QStringLiteral("<none>");
        return lines->FieldByName(QLatin1String(AField))->AsString();
    }
    static QString Booking(TCSBOOKING& ADm, const char* AField)
    {
        return ADm.qryBooking()->FieldByName(QLatin1String(AField))->AsString();
    }
    // Changes the loaded booking as an edit in the module does, through Edit and Post. Exec, by
    // contrast, changes the stored row, which a module sees once it is loaded afterwards.
    static void Set(TCSBOOKING& ADm, const char* AField, const QVariant& AValue)
    {
        TMWClientQuery* b = ADm.qryBooking();
        b->Edit();
        b->FieldByName(QLatin1String(AField))->SetValue(AValue);
        b->Post();
    }

    // The client pays the rental, the third party "#T1" the CDW.
    void SplitTheBooking()
    {
        // The tests call this before Loaded(), so that the module reads the booking as a split
        // one. L1 is the RENT line and L2 the CDW line.
        Exec(
            QStringLiteral("insert into split_billing_booking_configuration (BOOKING_ID, SPLIT_BILL_BOOKING, "
                           "THIRD_PARTY_ID) values ('B1', -1, '#T1')"));
        Exec(
            QStringLiteral("insert into split_billing_booking_charges_configuration (ID, BOOKING_ID, CHARGE_LINE_ID, "
                           "CLIENT_ID) values ('a1', 'B1', 'L1', '#C1')"));
        Exec(
            QStringLiteral("insert into split_billing_booking_charges_configuration (ID, BOOKING_ID, CHARGE_LINE_ID, "
                           "CLIENT_ID) values ('a2', 'B1', 'L2', '#T1')"));
    }

    TChooserDouble m_chooser;
};

TEST_F(BookingQuoteTest, TheRecalculationCreatesOrRecreatesAndReRatesOnlyWhenAllowed)
{
    struct TCase
    {
        const char* Name;
        const char* Status;
        // May be empty: nullptr in the table makes a function that tests false, and the loop then
        // skips the change.
        std::function<void(TCSBOOKING&)> Change;
        bool ReRate, Force;
        const char* Rent;
        const char* RentNet;
        bool Created; // the default items of the tariff come in
    };
    // Over three days the tariff's 45 gives 135, group C's 55 gives 165 and the kept rate of 40
    // gives 120. Moving the return to day 60004 makes four days, 45 x 4 = 180.
    const TCase cases[] = {
        {"group change creates", "BOOKING", [](TCSBOOKING& dm) { Set(dm, "Required Group", QStringLiteral("C")); },
         false, false, "55", "165", true},
        {"forced creates", "BOOKING", nullptr, false, true, "45", "135", true},
        {"date change re-rates before the hire", "BOOKING",
         [](TCSBOOKING& dm) { Set(dm, "Required CI Date", 60004.0); }, true, false, "45", "180", false},
        {"no re-rate keeps the rate", "BOOKING", nullptr, false, false, "40", "120", false},
        {"on hire keeps the rate", "ON HIRE", nullptr, true, false, "40", "120", false},
        {"a forced recreate re-rates on hire", "ON HIRE", [](TCSBOOKING& dm) { dm.ForceQuoteRecreate(); }, true, false,
         "45", "135", false},
    };
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1' where \"Booking No\" = 'B1'")
                 .arg(QLatin1String(c.Status)));
        auto dm = Loaded();
        if (c.Change)
            c.Change(*dm);
        // The third argument is false and the old charge end is 0, because the choice between the
        // original and the new rate has a test of its own.
        dm->RecalcQuote(c.ReRate, c.Force, false, 0);
        EXPECT_EQ(Line(*dm, "RENT", "Rate1"), QLatin1String(c.Rent)) << c.Name;
        // Currency counts in ten-thousandths, so a net of 135 becomes raw 1350000 and equals
        // Currency(135).
        EXPECT_EQ(Currency::FromRaw(qint64(Line(*dm, "RENT", "Net").toDouble() * 10000)),
                  Currency(QString::fromLatin1(c.RentNet).toInt()))
            << c.Name;
        EXPECT_EQ(Line(*dm, "RENT", "Charge_Line_Rec_ID"), QStringLiteral("L1"))
            << c.Name << ": the booking keeps its key";
        // A new quote brings the additional-driver line only with a driver; this booking has none.
        EXPECT_NE(Line(*dm, "ADDRV", "Item_Ref"), QStringLiteral("ADDRV")) << c.Name;
        EXPECT_EQ(Booking(*dm, "PendingReCalc"), QStringLiteral("0")) << c.Name;
        // A recalculation that succeeds also uses up the request to recreate the quote; the
        // failing case further down shows the flag staying up.
        EXPECT_FALSE(dm->ForceRecreateQuote()) << c.Name;
        // The header follows the lines.
        Currency net;
        // Walks the whole dataset and leaves the cursor at its end, which does no harm because
        // Line() locates its record anew.
        for (dm->qryCHRGLINE()->First(); !dm->qryCHRGLINE()->Eof(); dm->qryCHRGLINE()->Next())
            net += dm->qryCHRGLINE()->FieldByName(QStringLiteral("Net"))->AsCurrency();
        EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Sub Total"))->AsCurrency(), net) << c.Name;
    }
}

// The quote the client keeps (its merged lines and the totals it sums from them) is the
// server's own quote, to the penny, for the seeded groups over 1-30 days, back on time and
// back exactly at a grace of an hour.
TEST_F(BookingQuoteTest, TheClientsQuoteIsTheServersForTheSeededGroups)
{
    const char* groups[] = {"A", "C", "LWB", "X"};
    const struct
    {
        const char* Name;
        int Grace;
        const char* BackAt;
    } returns[] = {{"no grace", 0, "09:00"}, {"at a grace of 60", 60, "10:00"}};
    for (const char* group : groups)
        for (const auto& r : returns)
            for (int days = 1; days <= 30; ++days) {
                // Four groups, two ways of returning and 30 lengths make 240 quotes, so a failure
                // needs this text to tell which one it was.
                const QString trace =
                    QStringLiteral("%1, %2 days, %3").arg(QLatin1String(group)).arg(days).arg(QLatin1String(r.Name));
                // Everything the quote depends on here is written to the row before loading:
                // group, VAT flag, return date and time, and grace.
                Exec(QStringLiteral("update \"Booking\" set \"Required Group\" = '%1', \"Charge VAT\" = -1, \"Required "
                                    "CI Date\" = %2, "
                                    "\"Required CI Time\" = '%3', GRACE_MINUTES = %4 where \"Booking No\" = 'B1'")
                         .arg(QLatin1String(group))
                         .arg(60000 + days)
                         .arg(QLatin1String(r.BackAt))
                         .arg(r.Grace));
                auto dm = Loaded();
                dm->RecalcQuote(true, true, false, 0);

                const TDateTime from = EncodeTime(9, 0, 0, 0).Value() + 60000;
                // The hour is worked out from the grace and has to agree with BackAt in the table
                // above: 09:00 without grace, 10:00 with it. A new row with another time needs a
                // change here too.
                const TDateTime to = TDateTime(60000.0 + days) + EncodeTime(r.Grace > 0 ? 10 : 9, 0, 0, 0).Value();
                // Asks the server directly for the same hire, which gives a quote that has not
                // passed through the client's merging of lines and summing of totals.
                const QVariantList reply =
                    m_app->Client()
                        .Request(QStringLiteral("CreateBookingQuoteService"), QString(), QString(),
                                 {QStringLiteral("HQ"), QLatin1String(group), QStringLiteral("STD"),
                                  QVariant::fromValue(from), QVariant::fromValue(to), r.Grace, true, 0, QString()})
                        .toList();
                ASSERT_EQ(reply.size(), 3) << qPrintable(trace);
                TkbmMemTable header, lines;
                // The reply carries the header in its second element and the lines in its third,
                // both as streamed tables; the size check above guards these two accesses.
                header.LoadFromByteArray(reply[1].toByteArray());
                header.Open();
                lines.LoadFromByteArray(reply[2].toByteArray());
                lines.Open();
                // Raw values are compared, so a difference of one ten-thousandth would already
                // fail.
                for (const char* total : {"Sub Total", "Vat Amount", "Gross Total", "Rental Total"})
                    EXPECT_EQ(dm->qryBooking()->FieldByName(QLatin1String(total))->AsCurrency().Raw(),
                              header.FieldByName(QLatin1String(total))->AsCurrency().Raw())
                        << qPrintable(trace) << " " << total;
                // Must stop the test if it fails, because the two checks below read the server's
                // current record.
                ASSERT_TRUE(lines.Locate(QStringLiteral("Item_Ref"), QStringLiteral("RENT"))) << qPrintable(trace);
                EXPECT_EQ(Line(*dm, "RENT", "No_Units"), lines.FieldByName(QStringLiteral("No_Units"))->AsString())
                    << qPrintable(trace);
                EXPECT_EQ(Line(*dm, "RENT", "Net"), lines.FieldByName(QStringLiteral("Net"))->AsString())
                    << qPrintable(trace);
            }
}

TEST_F(BookingQuoteTest, TheOutstandingBalanceFollowsEachNewGrossTotal)
{
    // 50 paid against the booking, no deposit asked.
    Exec(
        QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Method of Payment\", \"Payment\") values "
                       "('R1', 'Payment', 'CASH', 50)"));
    Exec(QStringLiteral(
        "insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", \"Payment\") "
        "values ('A1', 'R1', 'B1', 50)"));
    struct TCase
    {
        const char* Name;
        std::function<void(TCSBOOKING&)> Change;
        double Outstanding; // 0: whatever the new quote leaves
    };
    // The untouched gross is 132, so a failed pricing or an accepted charges window leaves 132 -
    // 50 = 82. The portal's totals make 70 + 14 = 84 gross and 34 outstanding.
    const TCase cases[] = {
        {"a recalculation", [](TCSBOOKING& dm) { dm.RecalcQuote(true, true, false, 0); }, 0},
        {"a failed recalculation",
         [](TCSBOOKING& dm) {
             TPricingRefusingProxy::Fail = true;
             dm.RecalcQuote(true, true, false, 0);
             // Switched off at once, so that the cases after this one are priced normally.
             TPricingRefusingProxy::Fail = false;
         },
         82},
        {"the portal's totals",
         [](TCSBOOKING& dm) {
             dm.ApplyPortalQuoteTotals(QStringLiteral("{\"bookingNo\": \"B1\", \"netTotal\": 70, \"vatTotal\": 14}"));
         },
         34},
        {"the charges window's OK",
         [this](TCSBOOKING& dm) {
             m_chooser.ChargesResult = IBookingScreens::ChargesWindowOk;
             dm.DisplayCharges();
             m_chooser.ChargesResult = 0;
         },
         82},
    };
    for (const TCase& c : cases) {
        // A balance that no case can produce: it has to be replaced even where the gross total
        // stays the same, as after the failed recalculation.
        Exec(QStringLiteral("update \"Booking\" set OUTSTANDING_BALANCE = 999 where \"Booking No\" = 'B1'"));
        auto dm = Loaded();
        c.Change(*dm);
        const Currency gross = dm->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency();
        // The first case has no figure of its own and is held only to the relation checked below,
        // outstanding = gross - 50.
        if (c.Outstanding != 0)
            EXPECT_EQ(gross - Currency(50), Currency(c.Outstanding)) << c.Name;
        EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("OUTSTANDING_BALANCE"))->AsCurrency(),
                  gross - Currency(50))
            << c.Name;
    }
}

TEST_F(BookingQuoteTest, AFixedGrossTotalIsMetUntilTheChargePeriodChanges)
{
    Exec(QStringLiteral(
        "update \"Booking\" set FIXED_GROSS_TOTAL = -1, FIXED_GROSS_TOTAL_VALUE = 200 where \"Booking No\" = 'B1'"));
    auto dm = Loaded();
    // The hire period is still the stored one, so the lines are priced to meet 200 and the total
    // stays fixed.
    dm->RecalcQuote(true, false, false, 0);
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), Currency(200));
    EXPECT_TRUE(dm->GetFixedGrossTotal());

    // The extra day changes the charge period, and the next recalculation gives up the fixed total
    // for the tariff price: 180 + 48 = 228 net and 45.60 VAT make 273.60, raw 2736000.
    Set(*dm, "Required CI Date", 60004.0);
    dm->RecalcQuote(true, false, false, 0);
    EXPECT_FALSE(dm->GetFixedGrossTotal());
    // RENT 45 x 4 and CDW 12 x 4 with 20 % VAT.
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), Currency::FromRaw(2736000));
}

// Asking whether the units changed also remembers the current ones, so the answer depends on the
// calls before it: true once after a change, then false until the next change. The checks below
// rely on that order.
TEST_F(BookingQuoteTest, TheMileageLinesUnitsDecideASecondPass)
{
    auto dm = Loaded();
    dm->OpenChargeLines();
    EXPECT_FALSE(dm->MileageUnitsChanged()) << "no mileage line and none quoted";
    TMWClientQuery* lines = dm->qryCHRGLINE();
    lines->Append();
    lines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->SetAsString(QStringLiteral("L3"));
    lines->FieldByName(QStringLiteral("Booking_No"))->SetAsString(QStringLiteral("B1"));
    lines->FieldByName(QStringLiteral("Item_Ref"))->SetAsString(QStringLiteral("MLS"));
    lines->FieldByName(QStringLiteral("No_Units"))->SetAsInteger(25);
    lines->Post();
    EXPECT_TRUE(dm->MileageUnitsChanged());
    EXPECT_EQ(dm->QuotedMileageUnits(), 25);
    EXPECT_FALSE(dm->MileageUnitsChanged()) << "the same units again";
    // Delete takes the current record, so the cursor is put on the mileage line first; otherwise a
    // rental line could go instead.
    lines->Locate(QStringLiteral("Item_Ref"), QStringLiteral("MLS"));
    lines->Delete();
    EXPECT_TRUE(dm->MileageUnitsChanged()) << "the line went";
    // With no mileage line left, the remembered units go back to 0, the same state as at the
    // start.
    EXPECT_EQ(dm->QuotedMileageUnits(), 0);
}

TEST_F(BookingQuoteTest, TheQuoteChooserDecidesOnlyBetweenDifferentTotals)
{
    struct TCase
    {
        const char* Name;
        bool Ask;
        const char* RentRate; // the line's own rate before the extension
        int Answer;
        bool Shown;
        const char* Rent;
    };
    // The answers are chosen to give a wrong result if they were used by mistake. With the setting
    // off, the chooser would answer "original rate" and leave 40, so a rate of 45 shows that it
    // was not asked. In the last case the old rate is 45 already, both quotes come to the same
    // total and there is nothing to choose.
    const TCase cases[] = {
        {"setting off", false, "40", IBookingScreens::ChooseOriginalRateQuote, false, "45"},
        {"recalculated chosen", true, "40", IBookingScreens::ChooseRecalculatedQuote, true, "45"},
        {"original rate chosen", true, "40", IBookingScreens::ChooseOriginalRateQuote, true, "40"},
        {"equal totals", true, "45", IBookingScreens::ChooseOriginalRateQuote, false, "45"},
    };
    for (const TCase& c : cases) {
        QuorvelConfigManager()->BookingConfigGroup()->SetBookingAskWhetherToHonourOriginalRateOnExtension(c.Ask);
        Exec(QStringLiteral("update CHRGLINE set Rate1 = '%1' where Charge_Line_Rec_ID = 'L1'")
                 .arg(QLatin1String(c.RentRate)));
        // The double lives as long as the fixture, so the bookings shown in the previous case are
        // removed before this one.
        m_chooser.Shown.clear();
        m_chooser.Answer = c.Answer;
        auto dm = Loaded();
        // Read before the date is changed, because afterwards the module would give the new end of
        // the charge period.
        const TDateTime oldChargeTo = dm->GetChargeToDateTime();
        Set(*dm, "Required CI Date", 60004.0);
        dm->RecalcQuote(true, false, true, oldChargeTo);
        EXPECT_EQ(m_chooser.Shown, c.Shown ? QStringList{QStringLiteral("B1")} : QStringList()) << c.Name;
        EXPECT_EQ(Line(*dm, "RENT", "Rate1"), QLatin1String(c.Rent)) << c.Name;
    }
}

// Tells two kinds of failure apart. When the pricing answers that it could not price, the module
// raises nothing but marks the booking as pending; when an exception comes out, the pending flag
// keeps the value it had. In both cases the old lines stay.
TEST_F(BookingQuoteTest, AFailedPricingLeavesTheChargesStaleAndARaisedOneKeepsThePendingFlag)
{
    auto dm = Loaded();
    dm->ForceQuoteRecreate();
    TPricingRefusingProxy::Fail = true;
    dm->RecalcQuote(true, false, false, 0);
    EXPECT_EQ(Booking(*dm, "PendingReCalc"), QStringLiteral("-1"))
        << "confirmation and check-out still see the stale charges";
    // The request to recreate the quote is still up, so it is not lost with the failed attempt.
    EXPECT_TRUE(dm->ForceRecreateQuote());
    EXPECT_EQ(Line(*dm, "RENT", "Rate1"), QStringLiteral("40"));
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), Currency(132));

    TPricingRefusingProxy::Fail = false;
    // Set back to 0 so that the check after the exception can see whether the flag was touched.
    Set(*dm, "PendingReCalc", 0);
    Set(*dm, "Required Group", QStringLiteral("NOSUCH"));
    try {
        dm->RecalcQuote(true, false, false, 0);
        FAIL() << "priced without a tariff";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Unable to find tariff"))) << e.what();
    }
    EXPECT_EQ(Booking(*dm, "PendingReCalc"), QStringLiteral("0"));
    EXPECT_EQ(Line(*dm, "RENT", "Rate1"), QStringLiteral("40"));
}

TEST_F(BookingQuoteTest, APendingRecalculationRunsAtLoadAndAFailureOnlyWarns)
{
    QStringList shown;
    // Has to be in place before Loaded(), since the pending recalculation runs and reports during
    // loading. The function keeps a reference to the local list.
    m_presenter.OnMessage = [&](const TMessageRequest& r) {
        shown << r.Text;
        return mrOk;
    };
    Exec(QStringLiteral("update \"Booking\" set \"PendingReCalc\" = -1 where \"Booking No\" = 'B1'"));
    auto dm = Loaded();
    EXPECT_EQ(Booking(*dm, "PendingReCalc"), QStringLiteral("0"));
    // The line was seeded at 40, so 45 shows that the recalculation done at load also applied the
    // tariff's rate.
    EXPECT_EQ(Line(*dm, "RENT", "Rate1"), QStringLiteral("45"));
    EXPECT_TRUE(shown.isEmpty());

    // A tariff number that does not exist makes the recalculation fail while loading.
    Exec(QStringLiteral(
        "update \"Booking\" set \"PendingReCalc\" = -1, \"Tariff No Used\" = 'gone' where \"Booking No\" = 'B1'"));
    auto again = Loaded();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(
        QStringLiteral("Booking recalc is pending. The following error has occured while attempting recalc: ")))
        << qPrintable(shown[0]);
    // The warning does not stop the load: the booking is there to be worked on.
    EXPECT_EQ(Booking(*again, "Booking No"), QStringLiteral("B1"));
}

TEST_F(BookingQuoteTest, TheRentalDiscountLineIsWrittenByTariffSystem)
{
    struct TCase
    {
        const char* Name;
        int System;
        const char* RentRate;
        bool Percentage, Gross;
        double Amount;
        const char* Rate;
    };
    // A percentage takes its "G" from the rental line's own rate text, while a fixed amount takes
    // it from the Gross argument. For the broker network both fixed forms are written as plain
    // "F": a net 10 is raised by 20 % VAT to 12, and a gross 10 is written as it is.
    const TCase cases[] = {
        {"percentage of a gross rate", 0, "G45", true, false, 10, "G-10%"},
        {"percentage of a net rate", 0, "45", true, false, 10, "-10%"},
        {"fixed gross", 0, "45", false, true, 12.5, "GF-12.5"},
        {"fixed net", 0, "45", false, false, 10, "F-10"},
        {"broker network fixed net with VAT", 1, "45", false, false, 10, "F-12"},
        {"broker network fixed gross", 1, "45", false, true, 10, "F-10"},
    };
    // The pricing answers nothing, so the line stays as the discount wrote it.
    TPricingRefusingProxy::Fail = true;
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set TARIFF_SYSTEM = %1 where \"Booking No\" = 'B1'").arg(c.System));
        Exec(QStringLiteral("update CHRGLINE set Rate1 = '%1' where Charge_Line_Rec_ID = 'L1'")
                 .arg(QLatin1String(c.RentRate)));
        auto dm = Loaded();
        // The last argument is the VAT rate used for the conversion. The result is true although
        // the pricing fails, so it speaks of the discount line and not of the new price.
        EXPECT_TRUE(dm->SetRentalDiscount(c.Percentage, c.Gross, c.Amount, 20)) << c.Name;
        EXPECT_EQ(Line(*dm, "RENTDISC", "Rate1"), QLatin1String(c.Rate)) << c.Name;
        EXPECT_EQ(Line(*dm, "RENTDISC", "RateIsPercentOfRental"),
                  c.Percentage ? QStringLiteral("-1") : QStringLiteral("0"))
            << c.Name;
        EXPECT_EQ(Line(*dm, "RENTDISC", "RATE_CALC_DESCRIPTION"), QStringLiteral("Rental Discount")) << c.Name;
    }
}

// An amount of 0 stands for "no discount": it removes an existing line and recalculates, or does
// nothing and returns false when there is none.
TEST_F(BookingQuoteTest, ADiscountOfNothingRemovesTheLineAndThePortalRefusesAFixedOne)
{
    auto dm = Loaded();
    int recalculations = 0;
    dm->OnBeforeRecalcQuote = [&] { ++recalculations; };
    EXPECT_FALSE(dm->SetRentalDiscount(true, false, 0, 20));
    EXPECT_EQ(recalculations, 0) << "no line, nothing to recalculate";
    EXPECT_TRUE(dm->SetRentalDiscount(true, false, 10, 20));
    EXPECT_TRUE(dm->SetRentalDiscount(true, false, 0, 20));
    // One recalculation for adding the 10 % line and one for removing it.
    EXPECT_EQ(recalculations, 2);
    EXPECT_EQ(Line(*dm, "RENTDISC", "Rate1"), QStringLiteral("<none>"));

    Exec(QStringLiteral("update \"Booking\" set TARIFF_SYSTEM = 2 where \"Booking No\" = 'B1'"));
    auto portal = Loaded();
    // Counted beforehand, so that the check after the exception can show that no discount line was
    // left behind.
    const int lines = portal->qryCHRGLINE()->RecordCount();
    EXPECT_THROW(portal->SetRentalDiscount(false, true, 10, 20), EQVException);
    EXPECT_EQ(portal->qryCHRGLINE()->State(), dsBrowse) << "the half-built line is cancelled";
    EXPECT_EQ(portal->qryCHRGLINE()->RecordCount(), lines);
}

TEST_F(BookingQuoteTest, AGrossTotalIsMetThroughAFixedGrossDiscount)
{
    // VAT-rated net 100 at 20 %, nothing zero-rated.
    Exec(QStringLiteral("delete from CHRGLINE where Charge_Line_Rec_ID = 'L2'"));
    // The line carries a fixed net of 100 and is marked as altered; the arithmetic of this test
    // rests on that price and not on the tariff's.
    Exec(QStringLiteral(
        "update CHRGLINE set VAT_Rating = 20, RateIsAltered = -1, Rate1 = 'F100' where Charge_Line_Rec_ID = 'L1'"));
    Exec(QStringLiteral("update \"Booking\" set VAT_PERIOD_ID = 'vp-2011' where \"Booking No\" = 'B1'"));
    auto dm = Loaded();
    int recalculations = 0;
    dm->OnBeforeRecalcQuote = [&] { ++recalculations; };
    // The first argument is the present gross total and the second the wanted one. When they are
    // equal there is nothing to do, and the total does not become fixed either.
    dm->SetGrossTotalTo(120, 120);
    EXPECT_EQ(recalculations, 0);
    EXPECT_FALSE(dm->GetFixedGrossTotal());

    // 120 - 108 = 12, written as the gross discount "GF-12".
    dm->SetGrossTotalTo(120, 108);
    EXPECT_EQ(Line(*dm, "RENTDISC", "Rate1"), QStringLiteral("GF-12"));
    EXPECT_TRUE(dm->GetFixedGrossTotal());
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), Currency(108));
}

// Each VAT-rated line counts at its own rate: RENT 100 net at 20 % (120 gross) and CDW 40
// net at 5 % (42 gross) make 162; 150 needs a gross discount of 12 at the rental rate.
TEST_F(BookingQuoteTest, AGrossTotalCountsEachLineAtItsOwnVatRate)
{
    Exec(QStringLiteral(
        "update CHRGLINE set VAT_Rating = 20, RateIsAltered = -1, Rate1 = 'F100' where Charge_Line_Rec_ID = 'L1'"));
    Exec(QStringLiteral(
        "update CHRGLINE set VAT_Rating = 5, RateIsAltered = -1, Rate1 = 'F40' where Charge_Line_Rec_ID = 'L2'"));
    Exec(QStringLiteral("update DESCITEM set TAX_CODE = 'T5' where Item_Ref = 'CDW'"));
    Exec(QStringLiteral("update \"Booking\" set VAT_PERIOD_ID = 'vp-2011' where \"Booking No\" = 'B1'"));
    auto dm = Loaded();
    // Prices the lines first, because the seeded Net and VAT columns still hold the amounts from
    // before the rates were altered above.
    dm->RecalcQuote(false, false, false, TDateTime(0));
    TMWClientQuery* lines = dm->qryCHRGLINE();
    QStringList priced;
    for (lines->First(); !lines->Eof(); lines->Next())
        priced << lines->FieldByName(QStringLiteral("Item_Ref"))->AsString() + u' '
                      + lines->FieldByName(QStringLiteral("Net"))->AsString() + u' '
                      + lines->FieldByName(QStringLiteral("VAT"))->AsString();
    // Stops the test if the starting prices differ, since 162 and the discount of 12 are worked
    // out from them.
    ASSERT_EQ(priced.join(u','), QStringLiteral("CDW 40 2,RENT 100 20"));
    const Currency gross = dm->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency();
    ASSERT_EQ(gross, Currency(162));
    dm->SetGrossTotalTo(gross, Currency(150));
    EXPECT_EQ(Line(*dm, "RENTDISC", "Rate1"), QStringLiteral("GF-12"));
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), Currency(150));
}

// Discounts and typed gross totals priced by the server: the totals the server hands back are
// the sums of the lines the client holds, to the penny, and the client's own sums of the lines
// give the same totals; a typed gross total is met exactly.
TEST_F(BookingQuoteTest, DiscountsAndGrossTotalsGiveTheClientTheServersTotals)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TCSBOOKING&)> Act;
        // Kept as text and parsed into a Currency, so that the expected amount is an exact
        // decimal.
        const char* Gross; // the gross total to meet, or nullptr
    };
    // Raw amounts are ten-thousandths: 125000 is 12.5, 77700 is 7.77 and 500 is 0.05. The odd
    // pennies are there to bring out rounding differences between lines and totals, and a target
    // of 0.05 discounts nearly the whole price.
    const TCase cases[] = {
        {"10 % off", [](TCSBOOKING& b) { b.SetRentalDiscount(true, false, 10, 20); }, nullptr},
        {"12.5 % off", [](TCSBOOKING& b) { b.SetRentalDiscount(true, false, Currency::FromRaw(125000), 20); }, nullptr},
        {"7.77 net off at the item's rate",
         [](TCSBOOKING& b) { b.SetRentalDiscount(false, false, Currency::FromRaw(77700), -1); }, nullptr},
        {"9.99 gross off", [](TCSBOOKING& b) { b.SetRentalDiscount(false, true, Currency::FromRaw(99900), 20); },
         nullptr},
        {"a gross total of 99.99",
         [](TCSBOOKING& b) {
             b.SetGrossTotalTo(b.qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(),
                               Currency::FromRaw(999900));
         },
         "99.99"},
        {"a gross total of 150.01",
         [](TCSBOOKING& b) {
             b.SetGrossTotalTo(b.qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(),
                               Currency::FromRaw(1500100));
         },
         "150.01"},
        {"a gross total of 0.05",
         [](TCSBOOKING& b) {
             b.SetGrossTotalTo(b.qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(),
                               Currency::FromRaw(500));
         },
         "0.05"},
    };
    Exec(QStringLiteral("update \"Booking\" set VAT_PERIOD_ID = 'vp-2011' where \"Booking No\" = 'B1'"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto dm = Loaded();
        c.Act(*dm);
        // Without a discount line the comparisons below could pass on an unchanged quote.
        ASSERT_NE(Line(*dm, "RENTDISC", "Rate1"), QStringLiteral("<none>"));
        auto total = [&](const char* AField) {
            return dm->qryBooking()->FieldByName(QLatin1String(AField))->AsCurrency();
        };
        // Copied before RecalcTotalsFromChargeLines writes the same header fields, so that the
        // last three checks compare the client's sums with the server's.
        const Currency sub = total("Sub Total"), vat = total("Vat Amount"), gross = total("Gross Total");
        Currency net, lineVat;
        // Fills the two arguments with the sums of the lines and returns whether they agree with
        // the header; the filled values are also what the failure text shows.
        EXPECT_TRUE(dm->CheckChargeTotals(net, lineVat))
            << "server " << sub.ToString().toStdString() << " + " << vat.ToString().toStdString() << ", lines "
            << net.ToString().toStdString() << " + " << lineVat.ToString().toStdString();
        EXPECT_EQ(gross, sub + vat);
        EXPECT_EQ(RoundToPennies(gross), gross) << "whole pennies";
        if (c.Gross) {
            Currency target;
            ASSERT_TRUE(Currency::TryParse(QLatin1String(c.Gross), target));
            EXPECT_EQ(gross, target);
        }
        dm->RecalcTotalsFromChargeLines();
        EXPECT_EQ(total("Sub Total"), sub);
        EXPECT_EQ(total("Vat Amount"), vat);
        EXPECT_EQ(total("Gross Total"), gross);
    }
}

TEST_F(BookingQuoteTest, TotalsFromTheLinesAndFromThePortal)
{
    auto dm = Loaded();
    dm->RecalcTotalsFromChargeLines();
    auto money = [&](const char* AField) { return dm->qryBooking()->FieldByName(QLatin1String(AField))->AsCurrency(); };
    // RENT 100 + 20, CDW 10 + 2.
    EXPECT_EQ(money("Rental Total"), Currency(100));
    EXPECT_EQ(money("Sub Total"), Currency(110));
    EXPECT_EQ(money("Gross Total"), Currency(132));
    Currency net, vat;
    EXPECT_TRUE(dm->CheckChargeTotals(net, vat));

    // The text names another booking, so its net total of 1 must not reach this header.
    dm->ApplyPortalQuoteTotals(QStringLiteral("{\"bookingNo\": \"B9\", \"netTotal\": 1}"));
    EXPECT_EQ(money("Sub Total"), Currency(110)) << "another booking's totals are ignored";
    // The portal's figures become 50 + 10 = 60 for the rental and 70 + 14 = 84 gross. They go into
    // the header only, and the lines still add up to 110 and 22.
    dm->ApplyPortalQuoteTotals(
        QStringLiteral("{\"bookingNo\": \"B1\", \"rentalNet\": 50, \"rentalVAT\": 10, \"netTotal\": 70, "
                       "\"vatTotal\": 14}"));
    EXPECT_EQ(money("Rental Total"), Currency(60)) << "with its VAT, unlike the lines' rental total";
    EXPECT_EQ(money("Gross Total"), Currency(84));
    EXPECT_TRUE(dm->qryBooking()->FieldByName(QStringLiteral("MILEAGE_ALLOWANCE"))->IsNull());
    // Follows from that difference: lines of 110 + 22 no longer match a header of 70 + 14.
    EXPECT_FALSE(dm->CheckChargeTotals(net, vat));
}

TEST_F(BookingQuoteTest, ASplitBookingIsPricedInTwoPassesThatMeetTheFixedTotalTogether)
{
    SplitTheBooking();
    Exec(QStringLiteral(
        "update \"Booking\" set FIXED_GROSS_TOTAL = -1, FIXED_GROSS_TOTAL_VALUE = 200 where \"Booking No\" = 'B1'"));
    auto dm = Loaded();
    ASSERT_TRUE(dm->GetSplitBillBooking());
    // Reset after loading, so that the count below belongs to this recalculation alone.
    TPricingRefusingProxy::Calls = 0;
    dm->RecalcQuote(true, false, false, 0);
    EXPECT_EQ(TPricingRefusingProxy::Calls, 2) << "a pass for each payer";
    auto gross = [&](const char* AItem) {
        return Currency(Line(*dm, AItem, "Net").toDouble()) + Currency(Line(*dm, AItem, "VAT").toDouble());
    };
    // CDW 12 a day for the third party at the tariff; the client's rental takes the rest of the fixed total.
    EXPECT_EQ(Line(*dm, "CDW", "Rate1"), QStringLiteral("12"));
    // CDW is 12 x 3 = 36 net and 43.20 with 20 % VAT, which leaves 200 - 43.20 = 156.80 for the
    // rental.
    EXPECT_EQ(gross("RENT"), Currency(200) - gross("CDW"));
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), Currency(200))
        << "the sum of both quotes";
    // The split amounts kept by the module must agree with the lines of each payer, the CDW for
    // the third party and the rental for the client.
    EXPECT_EQ(dm->ThirdPartySplitGross(), gross("CDW"));
    EXPECT_EQ(dm->ClientSplitGross(), gross("RENT"));
}

TEST_F(BookingQuoteTest, AFailedPassOfASplitBookingChangesNothing)
{
    SplitTheBooking();
    const struct
    {
        const char* Name;
        int FailAt;
    } cases[] = {{"the third party's pass", 1}, {"the client's pass", 2}};
    for (const auto& c : cases) {
        auto dm = Loaded();
        TPricingRefusingProxy::Calls = 0;
        // Set after Loaded() together with the counter, so that the numbering starts with the
        // first pass of this recalculation.
        TPricingRefusingProxy::FailAt = c.FailAt;
        dm->RecalcQuote(true, false, false, 0);
        // A count equal to FailAt shows that the passes run in a fixed order, third party before
        // client, and that a failure of the first keeps the second from being asked.
        EXPECT_EQ(TPricingRefusingProxy::Calls, c.FailAt) << c.Name;
        EXPECT_EQ(Booking(*dm, "PendingReCalc"), QStringLiteral("-1")) << c.Name;
        EXPECT_EQ(Line(*dm, "RENT", "Rate1"), QStringLiteral("40")) << c.Name;
        // The second case matters most here: the third party's pass has succeeded by then, yet the
        // CDW line keeps its old net of 10. Results are applied only once both passes have
        // answered, so the header stays at 110 net and 132 gross too.
        EXPECT_EQ(Line(*dm, "CDW", "Net").toDouble(), 10) << c.Name;
        EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), Currency(132)) << c.Name;
        EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Sub Total"))->AsCurrency(), Currency(110)) << c.Name;
    }
}

} // namespace
