/*
 * Drives a booking through return, final check-in, completion, back-up, changeover and transfer
 * against a test server with SQL tables. Most tests walk a table of cases: SQL puts booking B1
 * into a starting state, a fresh module is loaded from it with a fixed clock, one operation runs,
 * and the refusal text and the stored rows are compared. Screens, payments and cover windows are
 * replaced by stubs, and message boxes are answered from a map. Data must be written before the
 * module is loaded, because the module works on the rows it has read.
 */
#include "BookingModuleFixture.h"
#include "TestDatabases.h"
#include "BookingPaymentsStub.h"
#include "BookingScreensStub.h"
#include "LookupCache.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "vcl/DateTimeFormat.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/booking/IBookingVISCover.h"
#include "Source/booking/IdmChangeover.h"
#include "Source/booking/IBookingVISClaim.h"
#include "ClientCommon/uGlobalCC.h"
#include "Source/booking/uAutoCheckInBooking.h"
#include "Source/booking/uBooking.h"
#include "Source/booking/uBookingInvoicing.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "Eventing/quorvel.eventing.engine.h"

#include <QMap>
#include <QScopeGuard>

namespace {

constexpr double ReturnDay = 60030; // the planned return: 17:00 on this day

// Builds a date-time from a day number and a clock time, as the day plus minutes over 1440.
// At(60030, 16, 30) gives 60030 + 990 / 1440 = 60030.6875. Hours above 23 run on into the next
// day, which one of the back-up cases uses.
TDateTime At(double ADay, int AHour, int AMinute = 0)
{
    return TDateTime(ADay + (AHour * 60 + AMinute) / 1440.0);
}

// Answers the check-in dates window with DatesOk and counts how often it and the check-in window
// are opened. A test sets the counters back itself before each case, since Reset leaves them
// alone.
class TScreens : public TBookingScreensStub
{
public:
    bool DatesOk = true;
    int DatesShown = 0;
    int CheckInShown = 0;
    // The comma operator counts the showing first and then yields DatesOk, so a window left
    // without OK is counted as well.
    bool ConfirmCheckInDates(TCSBOOKING*) override { return ++DatesShown, DatesOk; }
    void ShowCheckIn(TCSBOOKING*, bool, bool) override { ++CheckInShown; }
};

// Ends the cover of a booking, or raises as if the user had cancelled. The exception leaves before
// the booking number is recorded, so Ended holds completed endings only.
class TVISCover : public IBookingVISCover
{
public:
    bool Cancel = false;
    QStringList Ended;
    void EndCover(const QString& ABookingNo) override
    {
        if (Cancel)
            throw Exception(QStringLiteral("The termination of the cover was cancelled"));
        Ended << ABookingNo;
    }
};

// B1 on hire from day 60000 09:00 with "DM24 ABC", due back at HQ on day 60030 17:00; every
// question is answered Yes unless a test answers otherwise.
class BookingCheckInTest : public BookingModuleTest
{
protected:
    // Holds the registrations whose factories hand out pointers to this fixture's own stubs.
    // TearDown clears it while those stubs still exist.
    TRegistrationList m_registrations;

    void SetUp() override
    {
        // The base fixture comes first because Reset needs its database and the handler below
        // needs its presenter. The stubs are registered before a test can load a module that asks
        // for them.
        BookingModuleTest::SetUp();
        RegisterBookingManagerUnit(m_registrations);
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingPayments>([this] { return &m_payments; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingVISCover>([this] { return &m_vis; }));
        Reset();
        // Stands in for the message box. The text is recorded first, then the first key of Answers
        // contained in the text decides the result. QMap runs through its keys in sorted order,
        // not in the order they were added, so two fragments that fit the same message would be
        // resolved alphabetically. Without a match the result is Yes when the box has a Yes button
        // and OK otherwise.
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            Asked << ARequest.Text;
            for (auto it = Answers.cbegin(); it != Answers.cend(); ++it)
                if (ARequest.Text.contains(it.key()))
                    return it.value();
            return ARequest.Buttons.Contains(mbYes) ? mrYes : mrOk;
        };
    }
    void TearDown() override
    {
        // The lookup cache was built on the client of the fixture's application, and the factories
        // capture this object, so both are let go before the base fixture is torn down.
        m_cache.reset();
        m_registrations.Clear();
        BookingModuleTest::TearDown();
    }

    // The fixture's booking on hire again, without payments, invoices or other vehicle rows.
    void Reset()
    {
        // The charge lines are put back to 100 + 20 and 10 + 2, which is what the header totals in
        // the next statement repeat: 110 net, 22 VAT, 132 gross. Change one and the other must
        // follow. Child rows go before their parents, payment assignments before payments and
        // invoice items before headers.
        Run("delete from \"Payment Assignment\"; delete from \"Payment\"; delete from \"Invoice Item\" where "
            "\"BookingNo\" = 'B1'; "
            "delete from \"Invoice Header\" where \"BookingNo\" = 'B1'; delete from \"BookVehicle\" where \"BKVeh\" <> "
            "'V1'; "
            "update Setup set finish_outstanding_balance = 0, \"NoOutstandingCCBalances\" = 0; "
            "update CHRGLINE set Net = 100, VAT = 20 where Charge_Line_Rec_ID = 'L1'; update CHRGLINE set Net = 10, "
            "VAT = 2 where Charge_Line_Rec_ID = 'L2'; "
            "update \"Vehicle Stats\" set \"Status\" = 'ON HIRE' where \"Registration No\" = 'DM24 ABC'");
        // There is no where clause, so this touches every booking row, not just B1. Columns that
        // are missing here, such as the rental number or the total payment, keep what an earlier
        // case wrote, and a test that depends on them sets them itself.
        Exec(QStringLiteral(
            "update \"Booking\" set \"Status\" = 'ON HIRE', \"Client No\" = '#C1', \"Required Deposit\" = 0, "
            "GRACE_MINUTES = 0, "
            "\"CResBooking\" = 0, \"OriginatingSite\" = '', RIVAL_INSURANCE = 0, \"Cust is an Account\" = 0, "
            "\"PartBill\" = 0, "
            "FINALINVOICED = 0, FINAL_INVOICE_NO = '', \"Sub Total\" = 110, \"Net Total\" = 110, \"Vat Amount\" = 22, "
            "\"Gross Total\" = 132, \"Required CI Date\" = 60030, \"Required CI Time\" = '17:00', PendingReCalc = 0, "
            "\"Required Group\" = 'A', \"Required Rate\" = 'STD', \"Tariff No Used\" = 'tf-std-a'"));
        Run("update CHRGLINE set Rate1 = '40', No_Units = 3, No_Items = 1 where Charge_Line_Rec_ID = 'L1'; "
            "update CHRGLINE set Rate1 = null, No_Units = 3, No_Items = 1 where Charge_Line_Rec_ID = 'L2'");
        // Runs after the delete above has left V1 as the one vehicle row. Fuel and radio are the
        // same out and in, and the mileage rises from 1000 to 1200, so the vehicle passes the
        // check-in comparisons until a case changes one of them.
        Exec(QStringLiteral(
            "update \"BookVehicle\" set \"Status\" = 'ON HIRE', \"ReturnSite\" = 'HQ', \"Current Site\" = 'HQ', "
            "\"ReturnDate\" = 60030, \"ReturnTime\" = '17:00', \"PR Fuel Level\" = 'Full', ci_fuel_level = 'Full', "
            "\"PR Current Mileage\" = 1000, \"CI Mileage\" = 1200, \"PR Radio\" = -1, \"CI Radio\" = -1, "
            "PR_INSPECTION_ID = null, "
            "CRESSITE = null"));
        // Prepared answers are dropped too, so a test has to fill Answers after calling Reset, not
        // before.
        Answers.clear();
    }

    std::unique_ptr<TCSBOOKING> Module(TDateTime ANow, const QString& ABookingNo = QStringLiteral("B1"))
    {
        // Setup rows are changed by plain SQL in these tests. Without this refresh the module
        // could still work with the settings read earlier.
        QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
        // The old cache is destroyed before the new one is built. With the assignment alone, the
        // new cache would be constructed while the old one still existed.
        m_cache.reset();
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QStringLiteral("HQ"));
        auto dm = Loaded(ABookingNo);
        // The time is captured by value because the clock is called long after this function has
        // returned. Expected dates can then be written as fixed numbers.
        dm->Clock = [ANow] { return ANow; };
        // Messages raised while loading do not count. What a test finds in Asked comes from the
        // operations it ran after this call.
        Asked.clear();
        return dm;
    }
    // Runs several statements parted by a semicolon and a blank. Empty parts are skipped, so a
    // case with an empty Setup runs nothing. The split knows nothing of quotes or blocks: a
    // statement that contains that pair of characters inside itself must be run another way.
    void Run(const char* ASql)
    {
        for (const QString& statement : QString::fromLatin1(ASql).split(QStringLiteral("; "), Qt::SkipEmptyParts))
            Exec(statement);
    }
    // The refusal's text, "" when the operation went through.
    static QString Refusal(const std::function<void()>& AOperation)
    {
        // Turns the outcome of an operation into a text that can be compared in one line. Only
        // Exception and what derives from it is caught; anything else leaves the helper and fails
        // the test.
        try {
            AOperation();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
    // Writes a switch into the database settings. Reset does not put such switches back, so a case
    // that depends on one writes it itself.
    static void SetBool(const char* AKey, bool AValue)
    {
        QuorvelConfigManager()
            ->FindRepository(QuorvelDBSettings())
            ->WriteBool(QString::fromLatin1(AKey), nullptr, AValue);
    }
    // Adds a payment and its assignment to B1 by SQL, with the assignment key made from the
    // receipt number: R1 gives AR1. The booking row is not touched, so its stored total payment
    // does not follow. A receipt number can be used again once Reset has deleted the payments.
    void AddPayment(const QString& AReceipt, double AAmount)
    {
        Exec(QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Method of Payment\", \"Payment\") "
                            "values ('%1', 'Payment', 'CASH', %2)")
                 .arg(AReceipt)
                 .arg(AAmount));
        Exec(QStringLiteral("insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking "
                            "No\", \"Payment\") "
                            "values ('A%1', '%1', 'B1', %2)")
                 .arg(AReceipt)
                 .arg(AAmount));
    }
    // The gross total the final recalculation arrives at, saved.
    double PricedGross()
    {
        // The clock is the one the finalising tests use, nine o'clock on the day after the planned
        // return, so the amount paid from this result is priced under the same conditions as the
        // check-in. Call it after the case's own SQL, as that may change the price.
        auto dm = Module(At(ReturnDay + 1, 9));
        dm->RecalcQuote(true, false, false, TDateTime(0));
        dm->SaveBooking();
        return dm->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsFloat();
    }
    // Returns the first column of the first row as a number, for queries that yield exactly one
    // value. Dates kept as day numbers can be compared with it directly.
    double Number(const QString& ASql)
    {
        TMWClientQuery q;
        q.SetClient(&m_app->Client());
        q.SetSQL(ASql);
        q.Open();
        return q.Fields()[0]->AsFloat();
    }
    // Makes the server refuse the final invoice, in one of the two shapes a refusal can have. With
    // a row, the reason stands in the ErrorMsg column and the reply's text is empty; without one,
    // the error rows are empty and the text carries the reason. Nothing here restores the former
    // service, so cases that need the real one have to run earlier.
    void ReplaceInvoiceService(const QString& AReason, bool AWithRow)
    {
        m_app->Server().Services().Replace(
            QStringLiteral("SVC_BKINVMAN"), QStringLiteral("CreateFinalBookingInvoice"),
            [AReason, AWithRow](TServiceContext&, const QVariantList&) {
                // The columns are declared even when no row follows, so the client gets a readable
                // but empty result set.
                TResultSet rows;
                rows.Columns = {{QStringLiteral("BookingNo"), ftString, 10},
                                {QStringLiteral("ErrorMsg"), ftString, 255}};
                if (AWithRow)
                    rows.Rows << QVariantList{QStringLiteral("B1"), AReason};
                return QVariant(
                    QVariantList{false, QVariant(ResultSetToStream(rows, true)), AWithRow ? QString() : AReason});
            },
            TServiceRight::AnyUser());
    }
    // Looks for a fragment in the messages since the last Module call, so a test need not repeat a
    // whole text with its changing parts.
    bool WasAsked(const QString& AFragment) const
    {
        return std::any_of(Asked.cbegin(), Asked.cend(), [&](const QString& t) { return t.contains(AFragment); });
    }

    // Maps a fragment of a message to the button pressed for it. An answer for a question that is
    // never asked does no harm.
    QMap<QString, TModalResult> Answers;
    // The texts of the messages in the order they were raised, including plain notices that have
    // only an OK button.
    QStringList Asked;
    TScreens m_screens;
    TBookingPaymentsStub m_payments;
    TVISCover m_vis;
    std::unique_ptr<TLookupCache> m_cache;
};

// Each case changes one thing about the booking on hire and returns it. After a refusal the
// booking, the vehicle status and the return date must all be as before, which shows that the
// checks come ahead of the first write.
TEST_F(BookingCheckInTest, TheReturnMovesTheBookingToReturnedOrRefusesBeforeWritingAnything)
{
    struct TCase
    {
        const char* Name;
        const char* Setup;
        TDateTime Now;
        const char* Refusal;
        // How often the check-in dates window must open: once for a return that counts as early,
        // not at all otherwise.
        int DatesShown;
        // The CRESSITE expected on the vehicle row after a successful return. It is not looked at
        // when the return is refused.
        const char* CresSite;
        bool DatesOk = true;
        bool CancelVis = false;
    };
    // The planned return is 17:00 and the clock says 16:30. With 59 grace minutes the limit stays
    // at 17:00, so the return is early and the window opens. With 60 the limit becomes 16:00, and
    // 16:30 is no longer early.
    const TCase cases[] = {
        // Whole hours of grace: 59 minutes move nothing, 60 move the planned return back an hour.
        {"half an hour early with 59 grace minutes", "update \"Booking\" set GRACE_MINUTES = 59", At(ReturnDay, 16, 30),
         "", 1, ""},
        {"half an hour early with 60 grace minutes", "update \"Booking\" set GRACE_MINUTES = 60", At(ReturnDay, 16, 30),
         "", 0, ""},
        {"early, the dates left without OK", "", At(ReturnDay, 12), "Aborted at the Check In Dates stage by the user.",
         1, "", false},
        {"late", "", At(ReturnDay + 1, 9), "", 0, ""},
        {"an archived return site", "update \"BookVehicle\" set \"ReturnSite\" = 'OLD'", At(ReturnDay + 1, 9),
         "The Return Site has been archived - cannot return the booking", 0, ""},
        {"a central-reservation booking without an originating site",
         "update \"Booking\" set \"CResBooking\" = -1, \"OriginatingSite\" = ''", At(ReturnDay + 1, 9), "", 0, "Z"},
        {"a central-reservation booking from NTH",
         "update \"Booking\" set \"CResBooking\" = -1, \"OriginatingSite\" = 'NTH'", At(ReturnDay + 1, 9), "", 0,
         "NTH"},
        {"a planned changeover is dropped",
         "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", "
         "\"PUDate\", \"PUTime\", \"ReturnDate\", "
         "\"ReturnTime\", \"Lock Allocated Reg No\", VOR) values ('P1', 'B1', -1, 'BOOKING', 'DM24 ABC', 60040, "
         "'09:00', 60041, '09:00', 0, 0)",
         At(ReturnDay + 1, 9), "", 0, ""},
        {"the insurance product's cover not ended", "update \"Booking\" set RIVAL_INSURANCE = 2", At(ReturnDay + 1, 9),
         "The termination of the cover was cancelled", 0, "", true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        // The case's SQL comes after Reset, which would undo it, and before Module, which reads
        // it.
        Run(c.Setup);
        m_screens.DatesShown = 0;
        m_screens.DatesOk = c.DatesOk;
        m_vis.Cancel = c.CancelVis;
        auto dm = Module(c.Now);
        EXPECT_EQ(Refusal([&] { dm->ReturnBooking(); }), QString::fromLatin1(c.Refusal));
        EXPECT_EQ(m_screens.DatesShown, c.DatesShown);
        // An empty refusal means the return went through, and the expected states below follow
        // from that one fact.
        const bool returned = QString::fromLatin1(c.Refusal).isEmpty();
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")),
                  returned ? QStringLiteral("RETURNED") : QStringLiteral("ON HIRE"));
        EXPECT_EQ(
            Value(QStringLiteral("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
            returned ? QStringLiteral("RETURNED") : QStringLiteral("ON HIRE"));
        // A successful return stores the day of the clock. For the late cases that is 60031 in
        // place of the planned 60030; in the cases on day 60030 the two are equal and this line
        // proves nothing new.
        EXPECT_EQ(Number(QStringLiteral("select \"ReturnDate\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
                  returned ? std::floor(c.Now.Value()) : ReturnDay);
        if (returned) {
            EXPECT_EQ(
                Value(QStringLiteral("select coalesce(CRESSITE, '') from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
                QString::fromLatin1(c.CresSite));
            // A planned changeover is a vehicle row with a negative SeqNo, such as P1 with -1.
            // None may be left once the vehicle is back.
            EXPECT_EQ(Value(QStringLiteral("select count(*) from \"BookVehicle\" where \"SeqNo\" < 0")),
                      QStringLiteral("0"));
        }
    }
}

// Grace is 59 minutes. At 18:00 the return lies 60 minutes from the 17:00 charge-to and the
// question comes; at 17:59 it lies 59 minutes away and does not. The distance counts in both
// directions. Yes moves charge-to, No keeps it, and Cancel raises.
TEST_F(BookingCheckInTest, AReturnFurtherFromChargeToThanTheGraceMinutesAsksToMoveChargeTo)
{
    struct TCase
    {
        const char* Name;
        TDateTime Return;
        TModalResult Answer;
        const char* Refusal;
        bool Asked;
        TDateTime ChargeTo; // afterwards
    };
    const TCase cases[] = {
        {"60 minutes late, answered No", At(ReturnDay, 18), mrNo, "", true, At(ReturnDay, 17)},
        {"59 minutes late", At(ReturnDay, 17, 59), mrYes, "", false, At(ReturnDay, 17)},
        {"60 minutes early, answered Yes", At(ReturnDay, 16), mrYes, "", true, At(ReturnDay, 16)},
        // A return before charge-from leaves a charge period of no length.
        {"before charge-from, answered Yes", At(59999, 8), mrYes, "", true, At(60000, 9)},
        {"cancelled", At(ReturnDay, 20), mrCancel, "Check In Aborted", true, At(ReturnDay, 17)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every value the check reads is written anew for each case, which is why the loop gets by
        // without Reset, even though a Yes answer moves the charge-to of the module.
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'RETURNED', GRACE_MINUTES = 59, \"Required CI Date\" "
                            "= %1, \"Required CI Time\" = '17:00'")
                 .arg(ReturnDay));
        // Splits the return into the columns as they are stored: the whole part is the day, and
        // the fraction becomes a text cut to hours and minutes, such as 17:59.
        Exec(QStringLiteral("update \"BookVehicle\" set \"ReturnDate\" = %1, \"ReturnTime\" = '%2'")
                 .arg(std::floor(c.Return.Value()))
                 .arg(TimeToStr(TDateTime(c.Return.Value() - std::floor(c.Return.Value()))).left(5)));
        // The 59 minute case is prepared with Yes on purpose: were the question asked there by
        // mistake, charge-to would move and the last check would fail too.
        Answers = {{QStringLiteral("Actual Return Date/Time is different"), c.Answer}};
        auto dm = Module(At(ReturnDay + 1, 9));
        EXPECT_EQ(Refusal([&] { dm->CheckReturnAgainstChargeTo(); }), QString::fromLatin1(c.Refusal));
        EXPECT_EQ(WasAsked(QStringLiteral("Actual Return Date/Time is different")), c.Asked);
        // Day fractions are binary sums and seldom exact, so the times may differ by up to half a
        // minute, which is 1 / 1440 / 2 of a day.
        EXPECT_NEAR(dm->GetChargeToDateTime().Value(), c.ChargeTo.Value(), 1.0 / 1440 / 2);
    }
}

// A fragment that is searched for inside the message, which is why it may stop in the middle of a
// bracket. The refusal on the next line is compared as a whole and must be complete.
const QString ChargesQuestion = QStringLiteral("Are you sure that all charges are complete and Correct ? (make");
const QString ChargesRefusal = QStringLiteral("Final 'Check In' abandoned. Please verify charges before continuing.");

// Each case either fails one check, and expects its message, or passes it. Passing shows by the
// chain going on to the charges question, which is answered No and yields its own refusal. The
// expected text thus tells how far the check-in came.
TEST_F(BookingCheckInTest, TheFinalCheckInStopsAtTheFirstFailingCheck)
{
    struct TCase
    {
        const char* Name;
        const char* Setup;
        // The payment is the priced gross minus this amount, so 0.03 leaves three pence owing and
        // -0.03 is three pence too much.
        double Short;        // of the priced gross total
        const char* Refusal; // ChargesRefusal: every earlier check passed
        // Lets a case go beyond the charges question. The radio cases need it, as otherwise the
        // unconfirmed charges would stop the check-in whatever the radio says.
        bool ConfirmCharges = false;
    };
    // Switches both Setup flags on; a true value is stored as -1 in these tables. Under this rule
    // a difference of up to 0.02 passes and 0.03 is refused, whether owed or overpaid, while an
    // account customer is not held to it.
    const char* cashRule = "update Setup set finish_outstanding_balance = -1, \"NoOutstandingCCBalances\" = -1";
    // The fuel and deposit cases leave 132 unpaid as well. They still expect their own message, so
    // these two checks must run before the one for outstanding money. In the fuel cases a missing
    // level on either side, or a higher level at check-in, raises no question.
    const TCase cases[] = {
        {"an earlier vehicle not checked in",
         "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", "
         "\"PUDate\", \"PUTime\", \"ReturnDate\", "
         "\"ReturnTime\", \"Lock Allocated Reg No\", VOR) values ('V0', 'B1', 0, 'ON HIRE', 'DM24 ABC', 60000, "
         "'09:00', 60001, '09:00', 0, 0)",
         0, "There is a vehicle changeover that has not been checked in.  Cannnot complete this Check In."},
        {"an earlier vehicle checked in",
         "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", "
         "\"PUDate\", \"PUTime\", \"ReturnDate\", "
         "\"ReturnTime\", \"Lock Allocated Reg No\", VOR) values ('V0', 'B1', 0, 'CHECKED IN', 'DM24 ABC', 60000, "
         "'09:00', 60001, '09:00', 0, 0)",
         0, "CHARGES"},
        {"fuel from 1/4 to 1/8", "update \"BookVehicle\" set \"PR Fuel Level\" = '1/4', ci_fuel_level = '1/8'", 132,
         "Aborting due to different fuel levels"},
        {"fuel not recorded at check-out",
         "update \"BookVehicle\" set \"PR Fuel Level\" = 'N/A', ci_fuel_level = '1/8'", 0, "CHARGES"},
        {"fuel not recorded at check-in", "update \"BookVehicle\" set \"PR Fuel Level\" = '1/2', ci_fuel_level = 'N/A'",
         0, "CHARGES"},
        {"fuel from 3/4 to full", "update \"BookVehicle\" set \"PR Fuel Level\" = '3/4', ci_fuel_level = 'Full'", 0,
         "CHARGES"},
        {"a deposit not refunded", "update \"Booking\" set \"Required Deposit\" = 50", 132,
         "There is a deposit on this booking that has not been refunded"},
        {"money outstanding", "", 10, "This booking has an outstanding balance and cannot be finished!"},
        {"a cash hire 0.02 short", cashRule, 0.02, "CHARGES"},
        {"a cash hire 0.03 short", cashRule, 0.03,
         "Cash Customer Hires can not be Finalised with an out standing balance of more than 2 pence."},
        {"a cash hire 0.03 over", cashRule, -0.03,
         "Cash Customer Hires can not be Finalised with an out standing balance of more than 2 pence."},
        {"an account hire 0.03 short",
         "update Setup set finish_outstanding_balance = -1, \"NoOutstandingCCBalances\" = -1; "
         "update \"Booking\" set \"Cust is an Account\" = -1",
         0.03, "CHARGES"},
        {"a lower check-in mileage", "update \"BookVehicle\" set \"CI Mileage\" = 999", 0,
         "Aborting Check In due to mileage discrepancy"},
        {"an equal check-in mileage", "update \"BookVehicle\" set \"CI Mileage\" = 1000", 0, "CHARGES"},
        {"the radio missing", "update \"BookVehicle\" set \"CI Radio\" = 0", 0, "Cancelling 'Check In' procedure.",
         true},
        {"the radio missing after an inspection",
         "update \"BookVehicle\" set \"CI Radio\" = 0, PR_INSPECTION_ID = 'INS-1'", 0, "", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        // The returned status is set first and the case's SQL runs last, so a case can add an
        // earlier vehicle with a status of its own.
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'RETURNED'"));
        Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'RETURNED' where \"BKVeh\" = 'V1'"));
        Run(c.Setup);
        // The price is taken after the case's changes, and the payment goes in before the module
        // is loaded below, so the module sees both.
        AddPayment(QStringLiteral("R1"), PricedGross() - c.Short);
        // Every check that asks is answered No, so that a question asked where it must not be stops the chain.
        Answers = {{QStringLiteral("Fuel Levels are different"), mrNo},
                   {QStringLiteral("mileage is less"), mrNo},
                   {QStringLiteral("check is different from CHECK OUT"), mrNo},
                   {ChargesQuestion, c.ConfirmCharges ? mrYes : mrNo}};
        auto dm = Module(At(ReturnDay + 1, 9));
        // The word CHARGES in the table is a marker for the long refusal that every case passing
        // its check ends with.
        const QString expected = QString::fromLatin1(c.Refusal) == QLatin1String("CHARGES")
                                     ? ChargesRefusal
                                     : QString::fromLatin1(c.Refusal);
        EXPECT_EQ(Refusal([&] { dm->FinaliseCheckIn(); }), expected);
        // Any refusal leaves the booking RETURNED. Only the case without one gets as far as
        // FINALISED.
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")),
                  expected.isEmpty() ? QStringLiteral("FINALISED") : QStringLiteral("RETURNED"));
    }
}

// Finalises a fully paid booking with and without an invoice, and with a server that reports a
// zero total or refuses. A zero total still finalises and shows a notice; a refusal raises and
// takes the booking one status back.
TEST_F(BookingCheckInTest, TheFinalInvoiceIsMadeOnlyWhenAskedAndAFailedOneBacksTheBookingUp)
{
    struct TCase
    {
        const char* Name;
        bool CreateInvoice;
        const char* Setup;
        bool FailingService;
        const char* Refusal;
        const char* Status;
        const char* Invoices; // final invoices of the booking afterwards
        bool ZeroWarning = false;
    };
    // The order matters. The first two cases use the server's own invoice service; the others
    // replace it, and the replacement stays in force for the rest of the test.
    const TCase cases[] = {
        {"a stand-alone finalise", false, "", false, "", "FINALISED", "0"},
        {"a finalise that invoices", true, "", false, "", "FINALISED", "1"},
        {"a zero-value booking", true, "", false, "", "FINALISED", "0", true},
        // The back-up goes one status back from RETURNED.
        {"a refused invoice without error rows", true, "", true,
         "Unable to create Booking Invoice: the ledger is closed", "ON HIRE", "0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'RETURNED'"));
        // The vehicle came back at 08:00 on day 60031, one hour before the clock of the module.
        Exec(QStringLiteral(
                 "update \"BookVehicle\" set \"Status\" = 'RETURNED', \"ReturnDate\" = %1, \"ReturnTime\" = '08:00'")
                 .arg(ReturnDay + 1));
        Exec(QStringLiteral(
            "update \"Vehicle Stats\" set \"Status\" = 'RETURNED' where \"Registration No\" = 'DM24 ABC'"));
        Run(c.Setup);
        // Paying exactly the priced gross keeps the balance checks quiet, so the invoice step
        // alone decides the outcome.
        AddPayment(QStringLiteral("R1"), PricedGross());
        // The server's own zero sub total and refusals are its tests' business; here its answers.
        if (c.FailingService)
            ReplaceInvoiceService(QStringLiteral("the ledger is closed"), false);
        if (c.ZeroWarning)
            ReplaceInvoiceService(QStringLiteral("Sub Total = 0: no invoice for booking B1"), true);
        auto dm = Module(At(ReturnDay + 1, 9));
        dm->CreateInvoiceOnFinalise = c.CreateInvoice;
        EXPECT_EQ(Refusal([&] { dm->FinaliseCheckIn(); }), QString::fromLatin1(c.Refusal));
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QString::fromLatin1(c.Status));
        // FinalPBInv = -1 marks a final invoice, so other invoices of the booking would not be
        // counted.
        EXPECT_EQ(Value(QStringLiteral(
                      "select count(*) from \"Invoice Header\" where \"BookingNo\" = 'B1' and \"FinalPBInv\" = -1")),
                  QString::fromLatin1(c.Invoices));
        EXPECT_EQ(WasAsked(QStringLiteral("This is a Zero-Value Booking - No Invoice has been created")),
                  c.ZeroWarning);
        // The vehicle status follows the back-up: from RETURNED one step back is ON HIRE for
        // booking and vehicle alike. Had the booking already been FINALISED when the invoice
        // failed, one step back would have ended at RETURNED.
        EXPECT_EQ(
            Value(QStringLiteral("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
            QString::fromLatin1(c.Status) == QLatin1String("ON HIRE") ? QStringLiteral("ON HIRE")
                                                                      : QStringLiteral("RETURNED"))
            << "finalising leaves the vehicle's status alone";
        if (c.FailingService)
            EXPECT_TRUE(WasAsked(QStringLiteral("the ledger is closed"))) << "the failure is shown before the back-up";
        // Only the real service makes an invoice and marks the booking, so these checks skip the
        // cases with a replaced one.
        if (c.CreateInvoice && !c.FailingService && !c.ZeroWarning) {
            EXPECT_EQ(Value(QStringLiteral("select FINALINVOICED from \"Booking\"")), QStringLiteral("-1"));
            EXPECT_NE(Value(QStringLiteral("select coalesce(FINAL_INVOICE_NO, '') from \"Booking\"")), QString());
            // The module's copy of the row follows the server's version: the next save does not collide.
            TQuorvelDataLayer::SetFieldValue(dm->qryBooking(), QStringLiteral("Comments"),
                                             QStringLiteral("keys in the safe"), true);
            EXPECT_TRUE(dm->SaveBooking());
            EXPECT_EQ(Value(QStringLiteral("select \"Comments\" from \"Booking\"")),
                      QStringLiteral("keys in the safe"));
        }
    }
}

// Completing refuses a part bill and otherwise ends at CHECKED IN. The cases that follow call
// CheckIn for the vehicle-transfer client: with the automatic switch on, a booking in TRANSFER is
// checked in without a window, and in the other cases the window opens and nothing is changed.
TEST_F(BookingCheckInTest, CompletingChecksTheBookingInAndAVehicleTransferSkipsTheWindow)
{
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'FINALISED', \"PartBill\" = -1"));
    auto dm = Module(At(ReturnDay + 1, 9));
    EXPECT_EQ(Refusal([&] { dm->CompleteBooking(); }),
              QStringLiteral("Cannot check in a Part Bill. Please speak to Oberlaun"));

    Exec(QStringLiteral("update \"Booking\" set \"PartBill\" = 0"));
    AddPayment(QStringLiteral("R1"), PricedGross());
    // A new module is needed because the old one still holds the booking row with the part-bill
    // mark and knows nothing of the payment.
    dm = Module(At(ReturnDay + 1, 9));
    EXPECT_EQ(Refusal([&] { dm->CompleteBooking(); }), QString());
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QStringLiteral("CHECKED IN"));

    struct TCase
    {
        const char* Name;
        const char* Status;
        bool AutoCheckIn;
        int WindowShown;
        const char *BookingStatus, *VehicleStatus;
    };
    // In the second case the booking is already CHECKED IN, so there is nothing left to do
    // automatically and the window is opened to show it. The vehicle status stays ON HIRE there,
    // as it was set just before.
    const TCase cases[] = {
        {"a vehicle transfer", "TRANSFER", true, 0, "CHECKED IN", "AVAILABLE"},
        {"a vehicle transfer checked in", "CHECKED IN", true, 1, "CHECKED IN", "ON HIRE"},
        {"automatic check-in switched off", "TRANSFER", false, 1, "TRANSFER", "ON HIRE"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(QStringLiteral(
                 "update \"Booking\" set \"Client No\" = '#VT1', \"Status\" = '%1', \"Required Deposit\" = 20")
                 .arg(QLatin1String(c.Status)));
        // The first case leaves the vehicle AVAILABLE. Putting it back to ON HIRE makes the later
        // cases show whether the check-in touched it.
        Exec(QStringLiteral(
            "update \"Vehicle Stats\" set \"Status\" = 'ON HIRE' where \"Registration No\" = 'DM24 ABC'"));
        SetBool("BOOKING_AUTO_CHECK_IN_VEHICLE_TRANSFER", c.AutoCheckIn);
        m_screens.CheckInShown = 0;
        // The clock is three days before the planned return and at an odd quarter of an hour, so a
        // charge-to of day 60027 at 11:15 can only have come from the clock.
        dm = Module(At(ReturnDay - 3, 11, 15));
        dm->CheckIn(false);
        EXPECT_EQ(m_screens.CheckInShown, c.WindowShown);
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QString::fromLatin1(c.BookingStatus));
        EXPECT_EQ(
            Value(QStringLiteral("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
            QString::fromLatin1(c.VehicleStatus));
        // The automatic check-in ends the charge period at the clock and drops the required
        // deposit from 20 to 0, since no window was there in which a user could have done it.
        if (c.WindowShown == 0) {
            EXPECT_EQ(Number(QStringLiteral("select \"Required CI Date\" from \"Booking\"")), ReturnDay - 3);
            EXPECT_EQ(Value(QStringLiteral("select \"Required CI Time\" from \"Booking\"")).left(5),
                      QStringLiteral("11:15"));
            EXPECT_EQ(Number(QStringLiteral("select \"Required Deposit\" from \"Booking\"")), 0);
            EXPECT_TRUE(Asked.isEmpty()) << "nothing is asked";
        }
    }
}

// Checks a booking in that never went out. Its charges are set to zero when money is owed, left
// alone when nothing is, and a payment that would have to be refunded refuses the whole operation.
TEST_F(BookingCheckInTest, CheckingInWithoutAReturnClearsChargesOnlyWhenMoneyIsOutstanding)
{
    struct TCase
    {
        const char* Name;
        const char* Setup;
        double Paid;
        const char* Refusal;
        // The Net of the RENT line as text. It is 100 after Reset, so 0 shows that the charges
        // were cleared.
        const char* RentNet; // afterwards
    };
    // With 132 gross, a deposit of 25 and nothing paid, money is owed. With the gross at 0 the
    // deposit alone is still owed and the charges are cleared too. Without a deposit nothing is
    // owed and the 100 stays. With 10 paid the operation is refused before it changes a line.
    const TCase cases[] = {
        {"charges outstanding", "update \"Booking\" set \"Required Deposit\" = 25", 0, "", "0"},
        {"only the deposit outstanding", "update \"Booking\" set \"Gross Total\" = 0, \"Required Deposit\" = 25", 0, "",
         "0"},
        {"nothing outstanding", "update \"Booking\" set \"Gross Total\" = 0", 0, "", "100"},
        {"a payment to refund", "", 10,
         "There is a payment that needs to be refunded before this booking can be cancelled", "100"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'BOOKING', \"OriginatingSite\" = 'NTH'"));
        Exec(QStringLiteral(
            "update \"BookVehicle\" set \"Status\" = 'BOOKING', \"PR Fuel Level\" = '', \"PR Condition\" = ''"));
        Run(c.Setup);
        if (c.Paid != 0)
            AddPayment(QStringLiteral("R1"), c.Paid);
        auto dm = Module(At(ReturnDay, 9));
        TAutoCheckInBooking checkIn(dm.get());
        EXPECT_EQ(Refusal([&] { checkIn.CheckInWithoutCharge(); }), QString::fromLatin1(c.Refusal));
        // Opened here so that the line can be read from the module. The status and vehicle checks
        // below read the module's rows as well, not the database.
        dm->OpenChargeLines();
        ASSERT_TRUE(dm->qryCHRGLINE()->Locate(QStringLiteral("Item_Ref"), QStringLiteral("RENT")));
        EXPECT_EQ(dm->qryCHRGLINE()->FieldByName(QStringLiteral("Net"))->AsString(), QString::fromLatin1(c.RentNet));
        if (QString::fromLatin1(c.Refusal).isEmpty()) {
            TMWClientQuery* vehicle = dm->qryBookVehicle();
            EXPECT_EQ(dm->GetStatus(), QStringLiteral("CHECKED IN"));
            EXPECT_EQ(vehicle->FieldByName(QStringLiteral("Status"))->AsString(), QStringLiteral("CHECKED IN"));
            // The clock stands on day 60030, yet the return is the pick-up day 60000: a vehicle
            // that never left has a hire of no days.
            EXPECT_EQ(vehicle->FieldByName(QStringLiteral("ReturnDate"))->AsFloat(), 60000);
            EXPECT_EQ(vehicle->FieldByName(QStringLiteral("ci_fuel_level"))->AsString(), QStringLiteral("N/A"));
            EXPECT_EQ(vehicle->FieldByName(QStringLiteral("CI Condition"))->AsString(), QStringLiteral("Spotless"));
            EXPECT_EQ(vehicle->FieldByName(QStringLiteral("CRESSITE"))->AsString(), QStringLiteral("NTH"));
            EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Required Deposit"))->AsFloat(), 0);
        }
    }
    // A missing booking is refused by the constructor, before any operation can be called on it.
    EXPECT_THROW(TAutoCheckInBooking(nullptr), Exception);
}

// Levels are compared by value, not as text: 3/8 is 0.375 and lies below 1/2, although its first
// digit is larger. Full counts as more than 7/8 and Empty as less than 1/8. N/A on either side
// means there is nothing to compare, so the answer is false.
TEST_F(BookingCheckInTest, FuelLevelsCompareAsFractions)
{
    struct TCase
    {
        const char* Out;
        const char* In;
        bool Lower;
    };
    const TCase cases[] = {
        {"1/4", "1/8", true},    {"3/8", "1/2", false}, {"Full", "7/8", true},  {"3/4", "Full", false},
        {"N/A", "Empty", false}, {"1/2", "N/A", false}, {"1/8", "Empty", true}, {"1/2", "1/2", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TCSBOOKING::IsFuelLevelLower(QString::fromLatin1(c.Out), QString::fromLatin1(c.In)), c.Lower)
            << c.Out << " to " << c.In;
    EXPECT_DOUBLE_EQ(TCSBOOKING::FuelLevelToFraction(QStringLiteral("3/8")), 0.375);
}

} // namespace

namespace {

// Adds what backing up needs to the check-in fixture: recorded right checks, a user who authorises
// invoice deletions, and the audit texts. Both can be told to refuse. The hooks capture the
// fixture, so a module must not outlive it.
class BookingBackUpTest : public BookingCheckInTest
{
protected:
    void SetUp() override
    {
        BookingCheckInTest::SetUp();
        // With this switch on, CHECKED IN goes back to FINALISED. One test turns it off to see the
        // step to RETURNED.
        SetBool("BOOKING_DEAL_WITH_FINALISED_RETURNS_ENABLED", true);
    }
    // The module with the rights and the invoice-deletion user recorded.
    std::unique_ptr<TCSBOOKING> BackUpModule(TDateTime ANow)
    {
        auto dm = Module(ANow);
        // The right is recorded before the refusal is thrown, so a test sees which right was asked
        // for even when it was denied.
        dm->CheckBackUpRight = [this](const QString& AItem, const QString&) {
            RightsChecked << AItem;
            if (RefuseRights)
                throw EQVException(QStringLiteral("You do not have permission"));
        };
        // Authorising yields a function that takes the audit text for each deletion. A refused
        // user raises instead, and without that function the caller has nothing to go on with.
        dm->AuthoriseInvoiceDeletion = [this]() -> std::function<void(const QString&)> {
            ++UsersAsked;
            if (RefuseUser)
                throw Exception(QStringLiteral("User not authorised"));
            return [this](const QString& AText) { Audits << AText; };
        };
        return dm;
    }
    // Adds an unprinted, unposted final invoice with one line. The line's InvoiceNo column holds
    // the header's INVOICE_ID and not its printed number: for F1 the header is numbered N-F1,
    // while the line refers to F1.
    void AddFinalInvoice(const QString& AId)
    {
        Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", "
                            "\"FinalPBInv\", \"Printed\", \"Invs Posted\") "
                            "values ('%1', 'N-%1', 3, 'B1', -1, 'N', 0)")
                 .arg(AId));
        Exec(QStringLiteral("insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"BookingNo\", "
                            "\"Item_Ref\", \"NetTotal\") values "
                            "('I-%1', '%1', 'B1', 'RENT', 100)")
                 .arg(AId));
    }
    // Collected over a whole test, as neither Reset nor Module empties them. A loop that compares
    // them clears them for each case.
    QStringList RightsChecked, Audits;
    bool RefuseRights = false, RefuseUser = false;
    // Counts how often the authorisation was asked for, including the times it was refused.
    int UsersAsked = 0;
};

// Sets booking and vehicle row to a status, backs up once and compares. Steps that end at BOOKING
// free the vehicle; in the others its status is ON HIRE afterwards. A booking or enquiry cannot go
// back further, and a status outside the known chain is refused by name.
TEST_F(BookingBackUpTest, EachStatusGoesOneStepBackOrIsRefused)
{
    struct TCase
    {
        const char* Status;
        const char* Setup;
        const char* Refusal;
        const char* After;
        const char* VehicleAfter;
    };
    // A second row that is already CHECKED IN stands for a changeover that has taken place. Going
    // back to BOOKING would then involve two vehicles, and it is refused.
    const char* secondVehicle =
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", \"PUDate\", "
        "\"PUTime\", \"ReturnDate\", "
        "\"ReturnTime\", \"Lock Allocated Reg No\", VOR) values ('V0', 'B1', 0, 'CHECKED IN', 'DM24 XYZ', 60000, "
        "'09:00', 60001, '09:00', 0, 0)";
    const TCase cases[] = {
        {"CHECKING OUT", "update \"Booking\" set ACRISS_CODE_REQUESTED = 'CDMR'", "", "BOOKING", "AVAILABLE"},
        {"ON HIRE", "", "", "BOOKING", "AVAILABLE"},
        {"OVERDUE_CI", "", "", "BOOKING", "AVAILABLE"},
        {"ON HIRE", secondVehicle,
         "Only 'On Hire' Bookings that have not had a 'Vehicle Change Over' can be 'Backed Up'", "ON HIRE", "ON HIRE"},
        {"RETURNED", "", "", "ON HIRE", "ON HIRE"},
        {"FINALISED", "", "", "RETURNED", "ON HIRE"},
        {"CHECKED IN", "", "", "FINALISED", "ON HIRE"},
        {"BOOKING", "", "Cannot 'Back Up' a Booking. If you want to Cancel a booking press the 'Cancel' button.",
         "BOOKING", "ON HIRE"},
        {"ENQUIRY", "", "Cannot 'Back Up' a Booking. If you want to Cancel a booking press the 'Cancel' button.",
         "ENQUIRY", "ON HIRE"},
        {"TRANSFER", "", "Unknown back up status", "TRANSFER", "ON HIRE"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Status);
        Reset();
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1'").arg(QLatin1String(c.Status)));
        Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = '%1' where \"BKVeh\" = 'V1'")
                 .arg(QLatin1String(c.Status)));
        Run(c.Setup);
        // One hour after the pick-up on day 60000, well inside the 24 hours in which no special
        // right is asked for.
        auto dm = BackUpModule(At(60000, 10));
        EXPECT_EQ(Refusal([&] { dm->BackUpBooking(false); }), QString::fromLatin1(c.Refusal));
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QString::fromLatin1(c.After));
        EXPECT_EQ(
            Value(QStringLiteral("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
            QString::fromLatin1(c.VehicleAfter));
        EXPECT_TRUE(Asked.isEmpty()) << "confirmation off asks nothing";
    }
    // The first case stored a requested code and its back-up must have cleared it. Neither Reset
    // nor a later case writes this column, so it can still be checked after the loop.
    EXPECT_EQ(Value(QStringLiteral("select coalesce(ACRISS_CODE_REQUESTED, '') from \"Booking\"")), QString());
}

// With the switch off there is no FINALISED step in between, so CHECKED IN falls straight to
// RETURNED.
TEST_F(BookingBackUpTest, WithoutFinalisedReturnsACheckedInBookingGoesBackToReturned)
{
    Reset();
    SetBool("BOOKING_DEAL_WITH_FINALISED_RETURNS_ENABLED", false);
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'CHECKED IN'"));
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'CHECKED IN' where \"BKVeh\" = 'V1'"));
    auto dm = BackUpModule(At(60000, 10));
    EXPECT_EQ(Refusal([&] { dm->BackUpBooking(false); }), QString());
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QStringLiteral("RETURNED"));
}

// The limit is 24 hours, inclusive. The pick-up was on day 60000 at 09:00: hour 9 + 23 is 08:00
// the next day, 23 hours later, and is free, while 09:00 needs the right. For a returned booking
// the same holds from the return at 17:00, with a right of its own.
TEST_F(BookingBackUpTest, ADayAfterCheckOutOrReturnNeedsTheRight)
{
    struct TCase
    {
        const char* Status;
        TDateTime Now;
        const char* Right; // "" when none is checked
        bool Refuse = false;
    };
    const TCase cases[] = {
        {"ON HIRE", At(60000, 9 + 23), ""},
        {"ON HIRE", At(60001, 9), "frmBooking.24hrCO"},
        {"ON HIRE", At(60001, 9), "frmBooking.24hrCO", true},
        {"RETURNED", At(ReturnDay + 1, 16), ""},
        {"RETURNED", At(ReturnDay + 1, 17), "frmBooking.24hr_Rt"},
        {"RETURNED", At(ReturnDay + 1, 17), "frmBooking.24hr_Rt", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Right);
        Reset();
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1'").arg(QLatin1String(c.Status)));
        RightsChecked.clear();
        RefuseRights = c.Refuse;
        auto dm = BackUpModule(c.Now);
        EXPECT_EQ(Refusal([&] { dm->BackUpBooking(false); }),
                  c.Refuse ? QStringLiteral("You do not have permission") : QString());
        // Joining the list compares the name and the number of checks in one go: a right asked for
        // twice would give two names with a comma.
        EXPECT_EQ(RightsChecked.join(u','), QString::fromLatin1(c.Right));
        // The left side is true when the status did not change, which must be the case exactly
        // when the right was refused.
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")) == QLatin1String(c.Status), c.Refuse);
    }
}

// The same registration is on hire under B2, so B1 cannot take it back. The message names the
// other booking so that the user can find it.
TEST_F(BookingBackUpTest, AReturnedBookingWhoseVehicleIsOutAgainStaysReturned)
{
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'RETURNED'"));
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\") values ('B2', 'ON HIRE', '#C1')"));
    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                       "\"RegistrationNo\", \"Lock Allocated Reg No\", VOR) "
                       "values ('W1', 'B2', 1, 'ON HIRE', 'DM24 ABC', 0, 0)"));
    auto dm = BackUpModule(At(ReturnDay, 18));
    EXPECT_EQ(
        Refusal([&] { dm->BackUpBooking(false); }),
        QStringLiteral("Cannot 'Back Up' this booking to 'On Hire' because the vehicle is being used on booking B2"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("RETURNED"));
}

// A final invoice that is printed, posted, consolidated or on a day sheet blocks the back-up, and
// so does a user who is not authorised. A setting lifts the block for printed ones. When the
// back-up is blocked, the invoice, its line and the status must all remain.
TEST_F(BookingBackUpTest, ACheckedInBookingLosesItsFinalInvoicesOnlyWhenNoneIsGuardedAndTheUserIsKnown)
{
    struct TCase
    {
        const char* Name;
        // The part of an update statement that goes after set, applied to invoice F1. When it is
        // empty the statement is left out, as it would not be valid SQL.
        const char* Update; // of the final invoice
        const char* Refusal;
        bool AllowPrinted = false;
        bool RefuseUser = false;
    };
    const TCase cases[] = {
        {"an unprinted final invoice", "", ""},
        {"a printed one", "\"Printed\" = 'P'", "Back up aborted due to a Printed Final Invoice."},
        {"a printed one that may be deleted", "\"Printed\" = 'P'", "", true},
        {"a posted one", "\"Invs Posted\" = -1", "Back up aborted due to a Posted Final Invoice."},
        {"a consolidated one", "\"Type\" = 13, RELATED_ITEM_ID = '#C9'",
         "Back up aborted due to Final Invoice having been Consolidated"},
        {"one on a day sheet", "\"Cash Sheet Id\" = 'DS-4'", "Cannot back up because Invoice is on a Daysheet!"},
        {"a user who is not authorised", "", "User not authorised", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'CHECKED IN', FINALINVOICED = -1"));
        // F0 belongs to the same booking but is not a final invoice. It has to survive every case,
        // including those that delete F1.
        Exec(
            QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"BookingNo\", \"FinalPBInv\", "
                           "\"Type\") values "
                           "('F0', '', 'B1', 0, 3)"));
        AddFinalInvoice(QStringLiteral("F1"));
        if (*c.Update)
            Exec(QStringLiteral("update \"Invoice Header\" set %1 where INVOICE_ID = 'F1'")
                     .arg(QString::fromLatin1(c.Update)));
        SetBool("ALLOW_DELETE_FINAL_INVOICE_IF_PRINTED", c.AllowPrinted);
        RefuseUser = c.RefuseUser;
        UsersAsked = 0;
        Audits.clear();
        auto dm = BackUpModule(At(ReturnDay + 1, 9));
        EXPECT_EQ(Refusal([&] { dm->BackUpBooking(false); }), QString::fromLatin1(c.Refusal));
        const bool backed = QString::fromLatin1(c.Refusal).isEmpty();
        // Header and line are counted separately, because a line left behind would point to an
        // invoice that no longer exists.
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Header\" where INVOICE_ID = 'F1'")),
                  backed ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Item\" where \"InvoiceNo\" = 'F1'")),
                  backed ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Header\" where INVOICE_ID = 'F0'")),
                  QStringLiteral("1"))
            << "not a final invoice";
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")),
                  backed ? QStringLiteral("FINALISED") : QStringLiteral("CHECKED IN"));
        if (backed) {
            // The audit text names both the printed number and the ID, and comparing the whole
            // list shows that there was one deletion and one entry.
            EXPECT_EQ(Audits,
                      QStringList{QStringLiteral("Invoice \"N-F1\" with ID \"F1\" deleted due to backed booking")});
            // The mark goes back to 0 with the invoice. Left at -1, it would still claim a final
            // invoice that has been deleted.
            EXPECT_EQ(Value(QStringLiteral("select FINALINVOICED from \"Booking\"")), QStringLiteral("0"));
        }
    }
}

// The refused user comes first and both invoices remain, which shows that authorisation precedes
// any deletion. The second run asks once for two invoices. Audits is not cleared in between, so
// its size of 2 also proves that the refused run wrote none.
TEST_F(BookingBackUpTest, TheUserIsAskedOnceBeforeTheFirstDeletionAndEachDeletionIsAudited)
{
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'CHECKED IN', FINALINVOICED = -1"));
    AddFinalInvoice(QStringLiteral("F1"));
    AddFinalInvoice(QStringLiteral("F2"));
    auto dm = BackUpModule(At(ReturnDay + 1, 9));
    RefuseUser = true;
    EXPECT_EQ(Refusal([&] { dm->BackUpBooking(false); }), QStringLiteral("User not authorised"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Header\" where \"BookingNo\" = 'B1'")),
              QStringLiteral("2"))
        << "a refused user has deleted nothing";

    RefuseUser = false;
    UsersAsked = 0;
    // The booking is still CHECKED IN after the refusal, so the same step can be tried again with
    // a freshly loaded module.
    dm = BackUpModule(At(ReturnDay + 1, 9));
    EXPECT_EQ(Refusal([&] { dm->BackUpBooking(false); }), QString());
    EXPECT_EQ(UsersAsked, 1);
    EXPECT_EQ(Audits.size(), 2);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Header\" where \"BookingNo\" = 'B1'")),
              QStringLiteral("0"));
}

// Every final invoice is checked before any goes, and all go, lines with headers, in one
// transaction: a guarded second invoice or a delete the database refuses leaves them all.
TEST_F(BookingBackUpTest, BackingUpDeletesEveryFinalInvoiceOrNone)
{
    const struct
    {
        const char* Name;
        const char* Setup;
        const char* Refusal; // empty: backed up
    } cases[] = {
        {"a second invoice posted", "update \"Invoice Header\" set \"Invs Posted\" = -1 where INVOICE_ID = 'F2'",
         "Back up aborted due to a Posted Final Invoice."},
        {"a second header the database keeps",
         "CREATE TRIGGER keep_f2 BEFORE DELETE ON \"Invoice Header\" WHEN old.INVOICE_ID = 'F2' BEGIN SELECT "
         "RAISE(ABORT, 'F2 is kept'); END",
         "*"},
        {"both free", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The trigger of the case before must go first. Reset deletes the invoices of B1, and with
        // the trigger in place that delete would fail on F2.
        RunOnServer(m_app->Server(), QStringLiteral("DROP TRIGGER IF EXISTS keep_f2"));
        Reset();
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'CHECKED IN', FINALINVOICED = -1"));
        AddFinalInvoice(QStringLiteral("F1"));
        AddFinalInvoice(QStringLiteral("F2"));
        // The trigger is sent to the server as one text. Run would cut it in two at the semicolon
        // before END.
        if (*c.Setup)
            RunOnServer(m_app->Server(), QString::fromLatin1(c.Setup));
        Audits.clear();
        auto dm = BackUpModule(At(ReturnDay + 1, 9));
        const QString refusal = Refusal([&] { dm->BackUpBooking(false); });
        const bool backed = QString::fromLatin1(c.Refusal).isEmpty();
        // The star stands for a message raised by the database. Its exact wording may have more
        // around it, so it is searched for the trigger's text.
        if (QString::fromLatin1(c.Refusal) == u"*")
            EXPECT_TRUE(refusal.contains(QStringLiteral("F2 is kept"))) << qPrintable(refusal);
        else
            EXPECT_EQ(refusal, QString::fromLatin1(c.Refusal));
        // Both invoices and both lines are there or none is. With a count of 1, part of the work
        // would have been kept although the rest failed.
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Header\" where \"BookingNo\" = 'B1'")),
                  backed ? QStringLiteral("0") : QStringLiteral("2"));
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Item\" where \"BookingNo\" = 'B1'")),
                  backed ? QStringLiteral("0") : QStringLiteral("2"));
        EXPECT_EQ(Audits.size(), backed ? 2 : 0) << "the audit rows follow the commit";
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")),
                  backed ? QStringLiteral("FINALISED") : QStringLiteral("CHECKED IN"));
    }
    // The trigger lives in the database and not in this test's data, so it is taken out again at
    // the end.
    RunOnServer(m_app->Server(), QStringLiteral("DROP TRIGGER IF EXISTS keep_f2"));
}

// Answering No is not a failure: no exception is raised and the booking simply stays RETURNED. The
// question names the status the booking would go to, so a wrong step would show in the text.
TEST_F(BookingBackUpTest, TheQuestionIsAskedWithConfirmationOnAndNoChangesNothing)
{
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'RETURNED'"));
    Answers = {{QStringLiteral("to the 'ON HIRE' status ?"), mrNo}};
    auto dm = BackUpModule(At(ReturnDay, 18));
    EXPECT_EQ(Refusal([&] { dm->BackUpBooking(true); }), QString());
    EXPECT_TRUE(WasAsked(QStringLiteral("Are you sure you want to 'Back' this booking to the 'ON HIRE' status ?")));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QStringLiteral("RETURNED"));
}

// Checks in V0, the vehicle that was replaced, while V1 stays on hire in every case. Mileage, fuel
// and charges each stop it with a message of their own, and V0 becomes CHECKED IN only when none
// does.
TEST_F(BookingCheckInTest, AReplacedVehicleIsCheckedInOnlyAfterItsChecks)
{
    struct TCase
    {
        const char* Name;
        const char* Setup;
        const char* Refusal;
        // Fuel questions are answered No by default, so a case with equal levels would fail if the
        // question came up at all.
        TModalResult Fuel = mrNo, Charges = mrYes;
    };
    // V0 went out with 500, so a check-in mileage of 499 is too low. In the fuel case the level
    // rises from 3/4 to full and still leads to the question, which the final check-in would not
    // ask.
    const TCase cases[] = {
        {"a lower check-in mileage", "update \"BookVehicle\" set \"CI Mileage\" = 499 where \"BKVeh\" = 'V0'",
         "CHECK IN mileage cannot be less than 'Check Out' mileage. Returning to 'Check In' screen. If the 'Check Out' "
         "Mileage was incorrect, "
         "the Mileage can be corrected at the next 'Check Out'. "},
        // Any difference asks here, a higher level too.
        {"full after three quarters",
         "update \"BookVehicle\" set \"PR Fuel Level\" = '3/4', ci_fuel_level = 'Full' where \"BKVeh\" = 'V0'",
         "Aborting due to different fuel levels"},
        {"the charges not confirmed", "", "'Check In' of changed vehicle has been abandoned.", mrNo, mrNo},
        {"everything in order", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        // V1 is moved to place 2 before V0 is entered at place 1, so V0 is the earlier vehicle.
        // Reset deletes V0 between the cases, so its key can be used again.
        Run("update \"BookVehicle\" set \"SeqNo\" = 2 where \"BKVeh\" = 'V1'; "
            "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", "
            "\"PUDate\", \"PUTime\", \"ReturnDate\", "
            "\"ReturnTime\", \"Lock Allocated Reg No\", VOR, \"PR Current Mileage\", \"CI Mileage\", \"PR Fuel "
            "Level\", ci_fuel_level) "
            "values ('V0', 'B1', 1, 'ON HIRE', 'DM24 XYZ', 60000, '09:00', 60010, '09:00', 0, 0, 500, 700, '1/2', "
            "'1/2')");
        Run(c.Setup);
        Answers = {{QStringLiteral("Fuel Levels are different"), c.Fuel},
                   {QStringLiteral("all charges are complete and Correct ?"), c.Charges}};
        auto dm = Module(At(60010, 9));
        // Two vehicle rows make one change: the count is of changes, not of vehicles.
        EXPECT_EQ(dm->GetVehicleChangeCount(), 1);
        EXPECT_EQ(Refusal([&] { dm->CheckInChangedVehicle(QStringLiteral("V0"), QStringLiteral("DM24 XYZ")); }),
                  QString::fromLatin1(c.Refusal));
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\" where \"BKVeh\" = 'V0'")),
                  QString::fromLatin1(c.Refusal).isEmpty() ? QStringLiteral("CHECKED IN") : QStringLiteral("ON HIRE"));
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
                  QStringLiteral("ON HIRE"));
    }
    // A key that matches no row is reported. It must not fall back to the row the module happens
    // to stand on.
    auto dm = Module(At(60010, 9));
    EXPECT_EQ(Refusal([&] { dm->CheckInChangedVehicle(QStringLiteral("NO-ROW"), QStringLiteral("DM24 XYZ")); }),
              QStringLiteral("BookVehicle not found"));
}

// Without a plan, cancelling changes nothing. With one, the planned row goes and its return, day
// 60041 at 10:30, is handed to V1, which now keeps the vehicle to the end of the hire. Otherwise
// the hire would stop at the planned changeover on day 60030.
TEST_F(BookingCheckInTest, CancellingAPlannedChangeoverGivesItsReturnBackToTheVehicleBeforeIt)
{
    auto dm = Module(At(60010, 9));
    dm->CancelPlannedChangeover();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"BookVehicle\"")), QStringLiteral("1"))
        << "nothing was planned";
    EXPECT_EQ(Number(QStringLiteral("select \"ReturnDate\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")), ReturnDay);

    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                       "\"RegistrationNo\", \"PUDate\", \"PUTime\", "
                       "\"ReturnDate\", \"ReturnTime\", \"Lock Allocated Reg No\", VOR) values ('P1', 'B1', -1, "
                       "'BOOKING', 'DM24 XYZ', 60030, '17:00', "
                       "60041, '10:30', 0, 0)"));
    // The planned row was entered by SQL behind the module's back, so the module is loaded anew to
    // see it.
    dm = Module(At(60010, 9));
    dm->CancelPlannedChangeover();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"BookVehicle\" where \"BKVeh\" = 'P1'")),
              QStringLiteral("0"));
    EXPECT_EQ(Number(QStringLiteral("select \"ReturnDate\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")), 60041);
    EXPECT_EQ(Value(QStringLiteral("select \"ReturnTime\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
              QStringLiteral("10:30"));
    // Neither a planned row nor its cancelling counts as a vehicle change.
    EXPECT_EQ(dm->GetVehicleChangeCount(), 0);
}

} // namespace

namespace {

// Feeds prepared replies of the invoice service to the client side. The reply has three places:
// whether it worked, the error rows, and a text. Success returns 0, a zero sub total returns 1 and
// does not raise, and any other reason raises with that reason in the message.
TEST_F(BookingCheckInTest, TheFinalInvoiceReplyIsReadAsTheServerGivesIt)
{
    struct TCase
    {
        const char* Name;
        QVariantList Reply; // the error rows are made from ErrorRow
        const char* ErrorRow;
        int Result; // -1: raises Refusal
        const char* Refusal;
        const char* FinalInvoiceNo;
    };
    const TCase cases[] = {
        {"made", {true, -1, QStringLiteral("INV-77")}, nullptr, 0, "", "INV-77"},
        {"a zero sub total", {false, QVariant(), QString()}, "Sub Total = 0: nothing to invoice", 1, "", ""},
        {"refused with a reason",
         {false, QVariant(), QStringLiteral("INV-5")},
         "The VAT period is closed",
         -1,
         "Unable to create Booking Invoice: The VAT period is closed",
         "INV-5"},
        // No error row to read: the reply's own text is the reason.
        {"refused without an error row",
         {false, QVariant(), QStringLiteral("the ledger is closed")},
         nullptr,
         -1,
         "Unable to create Booking Invoice: the ledger is closed",
         "the ledger is closed"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        QVariantList reply = c.Reply;
        // Only a refused reply carries error rows. They are built here because the stream needs
        // columns, and a case without an error row still gets an empty set with the right columns.
        if (!reply.value(0).toBool()) {
            TResultSet rows;
            rows.Columns = {{QStringLiteral("BookingNo"), ftString, 10}, {QStringLiteral("ErrorMsg"), ftString, 255}};
            if (c.ErrorRow)
                rows.Rows << QVariantList{QStringLiteral("B1"), QString::fromLatin1(c.ErrorRow)};
            reply[1] = QVariant(ResultSetToStream(rows, true));
        }
        // The reply is captured by value, because the service keeps the function after this turn
        // of the loop has ended.
        m_app->Server().Services().Replace(
            QStringLiteral("SVC_BKINVMAN"), QStringLiteral("CreateFinalBookingInvoice"),
            [reply](TServiceContext&, const QVariantList&) { return QVariant(reply); }, TServiceRight::AnyUser());
        auto dm = Module(At(ReturnDay + 1, 9));
        // Starts at -1 so that a call that raises leaves the value unchanged. A real result is 0
        // or 1.
        int result = -1;
        EXPECT_EQ(Refusal([&] { result = dm->CreateFinalBookingInvoice(); }), QString::fromLatin1(c.Refusal));
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("FINAL_INVOICE_NO"))->AsString(),
                  QString::fromLatin1(c.FinalInvoiceNo));
    }
}

// Replaces the booking's charges by the sums of its interim bills. RENT 50/10 and RENTCINS 30/6
// become one line of 80/16, and CDW and FUEL keep their amounts. The net is 80 + 4 + 7 = 91, the
// VAT 16 + 0.8 + 1.4 = 18.2, and the gross 109.2.
TEST_F(BookingCheckInTest, TheChargesFollowTheSummedInterimBills)
{
    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\") values "
                       "('#IB1', '601', 1, 'B1')"));
    int n = 0;
    for (const auto& [item, net, vat] :
         {std::tuple{"RENT", 50.0, 10.0}, {"RENTCINS", 30.0, 6.0}, {"CDW", 4.0, 0.8}, {"FUEL", 7.0, 1.4}})
        Exec(QStringLiteral("insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", "
                            "\"NoOfItems\", \"NetTotal\", \"VatAmount\", "
                            "\"GrossTotal\") values ('S%1', '#IB1', '%2', 1, %3, %4, %5)")
                 .arg(++n)
                 .arg(QLatin1String(item))
                 .arg(net)
                 .arg(vat)
                 .arg(net + vat));
    auto dm = Module(At(ReturnDay + 1, 9));
    dm->TakeChargesFromBills();
    // The flag marks that lines are being rewritten. It must be down again afterwards, or the
    // module would go on as if the update were still running.
    EXPECT_FALSE(dm->UpdatingChargeLines);
    TMWClientQuery* lines = dm->qryCHRGLINE();
    QStringList values;
    // Each line becomes a short text and the list is sorted, so the comparison does not depend on
    // the order in which the lines were made.
    for (lines->First(); !lines->Eof(); lines->Next())
        values << lines->FieldByName(QStringLiteral("Item_Ref"))->AsString() + u' '
                      + lines->FieldByName(QStringLiteral("Net"))->AsString() + u'/'
                      + lines->FieldByName(QStringLiteral("VAT"))->AsString();
    values.sort();
    // The insurance bill joins the rental line; the fuel, which has no line, gets one of its own.
    EXPECT_EQ(values,
              (QStringList{QStringLiteral("CDW 4/0.8"), QStringLiteral("FUEL 7/1.4"), QStringLiteral("RENT 80/16")}));
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), Currency(109.2));
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("FINALINVOICED"))->AsInteger(), -1);
    // The new line is saved with the booking.
    EXPECT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral(
                  "select count(*) from CHRGLINE where Booking_No = 'B1' and Item_Ref = 'FUEL' and Net = 7")),
              QStringLiteral("1"));
}

// Tests the marks that decide what a user may still change. FINALINVOICED = -1 closes the charges
// only together with CHECKED IN; a booking that is merely FINALISED, or that has another value in
// that column, stays open.
TEST_F(BookingCheckInTest, TheInvoiceMarkersOfTheBooking)
{
    struct TCase
    {
        const char* Status;
        int FinalInvoiced;
        bool Editable;
    };
    // Only a checked-in booking with its final invoice keeps its charges closed.
    const TCase cases[] = {
        {"FINALISED", -1, true}, {"CHECKED IN", -1, false}, {"CHECKED IN", 0, true}, {"CHECKED IN", -2, true}};
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1', FINALINVOICED = %2")
                 .arg(QLatin1String(c.Status))
                 .arg(c.FinalInvoiced));
        EXPECT_EQ(Module(At(ReturnDay, 9))->GetChargesEditable(), c.Editable) << c.Status << ' ' << c.FinalInvoiced;
    }

    auto dm = Module(At(ReturnDay, 9));
    // The first call reads the invoices and the module keeps them. That is why an invoice added by
    // SQL afterwards is seen only by the next module.
    EXPECT_FALSE(dm->GetHasPrintedInvoice());
    EXPECT_FALSE(dm->GetIsPostedToAccounts());
    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", "
                       "\"Printed\") values ('#P1', '9', 3, 'B1', 'P')"));
    Exec(QStringLiteral("update \"Booking\" set \"Posted to Accounts\" = -1"));
    EXPECT_FALSE(dm->GetHasPrintedInvoice()) << "the invoices already read are not read again";
    dm = Module(At(ReturnDay, 9));
    EXPECT_TRUE(dm->GetHasPrintedInvoice());
    EXPECT_TRUE(dm->GetIsPostedToAccounts());

    // Two static entry points that do nothing except raise. The tests hold their texts fixed so
    // that a caller gets a clear answer.
    EXPECT_EQ(Refusal([] { TCSBOOKING::CreateFinalBookingInvoicesAction(); }),
              QStringLiteral("No longer implemented!"));
    EXPECT_EQ(Refusal([] { TCSBOOKING::GenerateFinalInvoiceForSpecificBooking(); }),
              QStringLiteral("xGenerateFinalInvoiceForSpecificBooking no longer implemented"));
}

// With all charges at zero, no invoice can be made, and B1 is listed in the error table. The
// second run on the same module succeeds and closes that table, so an open table means that the
// latest run had failures.
TEST_F(BookingCheckInTest, TheFinalInvoiceRunListsTheBookingsItCouldNotInvoice)
{
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'FINALISED'"));
    Exec(QStringLiteral("update CHRGLINE set Net = 0, VAT = 0"));
    auto dm = Module(At(ReturnDay, 9));
    dm->CreateFinalInvoices();
    ASSERT_TRUE(dm->mtErrorBks()->Active());
    ASSERT_EQ(dm->mtErrorBks()->RecordCount(), 1);
    EXPECT_EQ(dm->mtErrorBks()->FieldByName(QStringLiteral("BookingNo"))->AsString(), QStringLiteral("B1"));

    Exec(QStringLiteral("update CHRGLINE set Net = 10"));
    dm->CreateFinalInvoices();
    EXPECT_FALSE(dm->mtErrorBks()->Active()) << "nothing failed";
    EXPECT_EQ(Value(QStringLiteral("select FINALINVOICED from \"Booking\"")), QStringLiteral("-1"));
}

// Calls the static way in, which loads a module of its own from a booking number. A normal hire
// ends at RETURNED, while a vehicle transfer goes through to CHECKED IN.
TEST_F(BookingCheckInTest, TheVehicleModuleReturnsTheBookingItsVehicleIsOnHireTo)
{
    struct TCase
    {
        const char* Client;
        const char* Status;
        const char* After;
    };
    const TCase cases[] = {{"#C1", "ON HIRE", "RETURNED"}, {"#VT1", "TRANSFER", "CHECKED IN"}};
    for (const TCase& c : cases) {
        Reset();
        // The module opened here reads the system clock: the hire runs around today.
        const double today = std::floor(::Now().Value());
        Exec(QStringLiteral("update \"Booking\" set \"Client No\" = '%1', \"Status\" = '%2', \"Required CO Date\" = "
                            "%3, \"Required CI Date\" = %4")
                 .arg(QLatin1String(c.Client), QLatin1String(c.Status))
                 .arg(today - 3)
                 .arg(today + 2));
        Exec(QStringLiteral("update \"BookVehicle\" set \"PUDate\" = %1, \"ReturnDate\" = %2")
                 .arg(today - 3)
                 .arg(today + 2));
        // Called for what it leaves behind, the refreshed settings and the lookup cache. The
        // module itself is destroyed at the end of the statement.
        Module(At(ReturnDay + 1, 9)); // the lookup cache of the signed-in site
        EXPECT_TRUE(TCSBOOKING::ReturnBookingByNumber(QStringLiteral("B1"), &m_app->Client()));
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QString::fromLatin1(c.After))
            << c.Client;
    }
}

} // namespace

namespace {

// Completes a booking whose charges come from its bills. One call has to do it all: take the
// charges over from the bill, make the final invoice, mark the booking, close the billing schedule
// with a note and check the booking in.
TEST_F(BookingCheckInTest, CompletingASumOfBillsBookingInvoicesTheBillsAndClosesItsSchedule)
{
    // The rows hang together by their keys: the configuration sc1 belongs to B1, the schedule s1
    // to sc1, the event e1 to s1, and the interim bill #IB1 carries e1. Its single line has 50 net
    // and 10 VAT.
    Run("insert into billing_configuration (BILLING_CONFIGURATION_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, CONTRACT_AS) "
        "values ('bc1', 'B1', 'BOOKING', 1); "
        "insert into schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, "
        "SCHEDULE_TYPE, IS_ACTIVE) values "
        "('sc1', 'B1', 'BOOKING', 'BILLING', -1); "
        "insert into schedule (SCHEDULE_ID, SCHEDULE_STATE, RELATED_ITEM_ID, RELATED_ITEM_TYPE, SCHEDULE_TYPE, "
        "SCHEDULE_CONFIGURATION_ID) values "
        "('s1', 2, 'B1', 'BOOKING', 'BILLING', 'sc1'); "
        "insert into scheduled_event (SCHEDULED_EVENT_ID, SCHEDULE_ID, SCHEDULED_EVENT_DATE) values ('e1', 's1', "
        "60010); "
        "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", interim_billed, "
        "SCHEDULED_EVENT_ID) values "
        "('#IB1', '601', 1, 'B1', -1, 'e1'); "
        "insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", \"NoOfItems\", \"NetTotal\", "
        "\"VatAmount\", \"GrossTotal\") values "
        "('S1', '#IB1', 'RENT', 1, 50, 10, 60)");
    // Priced and paid while the booking is still on hire. The status is changed to FINALISED only
    // afterwards, because completing starts from there.
    AddPayment(QStringLiteral("R1"), PricedGross());
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'FINALISED'"));
    auto dm = Module(At(ReturnDay + 1, 9));
    EXPECT_EQ(Refusal([&] { dm->CompleteBooking(); }), QString());
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QStringLiteral("CHECKED IN"));
    EXPECT_EQ(Value(QStringLiteral(
                  "select SCHEDULE_STATE || ' ' || ADDITIONAL_INFORMATION from schedule where SCHEDULE_ID = 's1'")),
              QStringLiteral("6 Booking Checked In"));
    EXPECT_EQ(Value(QStringLiteral(
                  "select count(*) from \"Invoice Header\" where \"BookingNo\" = 'B1' and \"FinalPBInv\" = -1")),
              QStringLiteral("1"));
    EXPECT_EQ(Value(QStringLiteral("select FINALINVOICED from \"Booking\"")), QStringLiteral("-1"));
    // The gross is 50 + 10 = 60, the amount of the one bill. The 132 that the booking started with
    // is gone.
    EXPECT_DOUBLE_EQ(Number(QStringLiteral("select \"Gross Total\" from \"Booking\"")), 60)
        << "the charges are those of the bills";
}

} // namespace

namespace {

// An invoice editor that notes what it was asked to show and then runs WhileOpen, as if the user
// were working in it. The caller gets control back only after that, so it has to notice changes
// made in the meantime.
class TInvoiceViewer : public TBookingPaymentsStub
{
public:
    QStringList Shown;
    std::function<void()> WhileOpen; // what the user does in the editor
    void ShowInvoice(int AType, const QString& AId) override
    {
        Shown << QStringLiteral("%1 %2").arg(AType).arg(AId);
        if (WhileOpen)
            WhileOpen();
    }
};

// Opens the final invoice in steps: nothing happens before the invoices are read, nothing while
// there is no final one, and then the right one is shown by type and ID. The last part covers a
// booking with unsaved changes.
TEST_F(BookingCheckInTest, TheFinalInvoiceOpensInTheEditor)
{
    TInvoiceViewer viewer;
    const TRegistration bookingPaymentsRegistration =
        TUIManagerRegistry::Register<IBookingPayments>([&viewer] { return &viewer; });
    auto dm = Module(At(ReturnDay, 9));
    dm->ViewFinalInvoice();
    EXPECT_TRUE(viewer.Shown.isEmpty()) << "the invoices are not open";

    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", "
                       "\"FinalPBInv\", \"InvoiceDate\") values "
                       "('#A', '5', 10, 'B1', 0, 60001)"));
    // Passing true reads the invoices again. Without it the module would not know of the row just
    // entered by SQL.
    dm->GetInvoices(true);
    dm->ViewFinalInvoice();
    EXPECT_TRUE(viewer.Shown.isEmpty()) << "no final invoice";

    // A final invoice without a number: it exists but has not been finalised, which the last part
    // of the test depends on.
    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", "
                       "\"FinalPBInv\", \"InvoiceDate\") values "
                       "('#F', '', 3, 'B1', -1, 60002)"));
    dm->GetInvoices(true);
    dm->ViewFinalInvoice();
    EXPECT_EQ(viewer.Shown, QStringList{QStringLiteral("3 #F")});

    // A sum-of-bills invoice not yet finalised: the booking with changes is saved first, or nothing is shown.
    Run("insert into billing_configuration (BILLING_CONFIGURATION_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, CONTRACT_AS) "
        "values ('bc1', 'B1', 'BOOKING', 1); "
        "insert into schedule (SCHEDULE_ID, SCHEDULE_STATE, RELATED_ITEM_ID, RELATED_ITEM_TYPE, SCHEDULE_TYPE) values "
        "('s1', 2, 'B1', 'BOOKING', 'BILLING')");
    // Cancel has to come first. It must leave everything as it was, whereas OK saves the comment
    // and gives the invoice its number, so the same start could not be used again.
    for (const TModalResult answer : {mrCancel, mrOk}) {
        viewer.Shown.clear();
        dm = Module(At(ReturnDay, 9));
        dm->GetInvoices(true);
        // An edit that has not been saved. It makes the module ask, and its fate in the database
        // tells whether the booking was saved before the editor opened.
        TQuorvelDataLayer::SetFieldValue(dm->qryBooking(), QStringLiteral("Comments"), QStringLiteral("seen"), true);
        Answers = {{QStringLiteral("the booking must be saved"), answer}};
        // The editor finalises the invoice and the server marks the booking.
        viewer.WhileOpen = [this] {
            Exec(QStringLiteral("update \"Invoice Header\" set \"InvoiceNo\" = '88' where INVOICE_ID = '#F'"));
            Exec(QStringLiteral("update \"Booking\" set FINAL_INVOICE_NO = '88'"));
        };
        dm->ViewFinalInvoice();
        EXPECT_EQ(viewer.Shown.size(), answer == mrOk ? 1 : 0);
        EXPECT_EQ(Value(QStringLiteral("select coalesce(\"Comments\", '') from \"Booking\"")),
                  answer == mrOk ? QStringLiteral("seen") : QString());
    }
    // Finalised in the editor: the booking was read again.
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("FINAL_INVOICE_NO"))->AsString(), QStringLiteral("88"));
    // The factory registered at the top hands out a local object that ends with this test, so the
    // fixture's own stub is registered again.
    const TRegistration bookingPaymentsRegistration2 =
        TUIManagerRegistry::Register<IBookingPayments>([this] { return &m_payments; });
}

// A client of type P is named by Name2 and Name together, Lovelace and Ada Hirer. Type C uses the
// contact if there is one and otherwise the name, and any other type shown here uses the name
// alone.
TEST_F(BookingCheckInTest, TheClientIsNamedByItsKind)
{
    struct TCase
    {
        const char* Type;
        const char* Contact;
        int Kind;
        const char* Name;
    };
    const TCase cases[] = {
        {"P", "Ada", 0, "Lovelace Ada Hirer"},
        {"C", "Ada", 1, "Ada"},
        {"C", "", 1, "Ada Hirer"},
        {"X", "", 3, "Ada Hirer"},
    };
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Client\" set \"Client Type\" = '%1', \"Contact Name\" = '%2', \"Name2\" = "
                            "'Lovelace', \"Zero Authorised Drivers\" = -1")
                 .arg(QLatin1String(c.Type), QLatin1String(c.Contact)));
        auto dm = Module(At(ReturnDay, 9));
        // The order of the checks below matters. With the client query closed the kind is 4 and
        // the drivers flag raises. Asking for the display name opens the query, and only then do
        // the same two calls give real answers.
        dm->qryBKClient()->Close();
        EXPECT_EQ(dm->GetClientKind(), 4) << "no client row yet";
        EXPECT_EQ(Refusal([&] { dm->GetZeroAuthorisedDrivers(); }), QStringLiteral("Error - QryBKClient not active"));
        EXPECT_EQ(dm->GetClientDisplayName(), QString::fromLatin1(c.Name)) << c.Type;
        EXPECT_EQ(dm->GetClientKind(), c.Kind) << c.Type;
        EXPECT_TRUE(dm->GetZeroAuthorisedDrivers());
    }
}

} // namespace

namespace {

// Transfer windows that edit the booking's current vehicle row and then report how they were
// closed. The row is left in edit even when Ok is false, so the booking has to discard that edit
// by itself.
class TTransferScreens : public TBookingScreensStub
{
public:
    bool Ok = true;
    QString NewReturnSite;
    bool ShowMidBookingTransfer(TCSBOOKING* ABooking) override
    {
        TMWClientQuery* row = ABooking->qryBookVehicle();
        row->Edit();
        row->FieldByName(QStringLiteral("ReturnSite"))->SetAsString(NewReturnSite);
        return Ok;
    }
    bool ShowPreHireTransfer(TCSBOOKING* ABooking) override
    {
        TMWClientQuery* row = ABooking->qryBookVehicle();
        row->Edit();
        row->FieldByName(QStringLiteral("PUSite"))->SetAsString(QStringLiteral("NTH"));
        return Ok;
    }
};

// Only a window left with OK and a different site changes anything. Mid-hire, the new site goes to
// both the vehicle row's return site and the vehicle's current site; in the first two cases both
// stay at HQ.
TEST_F(BookingCheckInTest, ASiteTransferKeepsWhatTheWindowWasLeftWith)
{
    TTransferScreens screens;
    const TRegistration bookingScreensRegistration =
        TUIManagerRegistry::Register<IBookingScreens>([&screens] { return &screens; });
    struct TCase
    {
        bool Ok;
        const char* NewSite;
        const char *ReturnSite, *VehicleSite; // afterwards
    };
    const TCase cases[] = {{false, "NTH", "HQ", "HQ"}, {true, "HQ", "HQ", "HQ"}, {true, "NTH", "NTH", "NTH"}};
    for (const TCase& c : cases) {
        Reset();
        // Reset puts the booking's vehicle row back but not the vehicle itself, so its site is
        // restored here.
        Exec(QStringLiteral("update \"Vehicle\" set \"Current Site\" = 'HQ' where \"Registration No\" = 'DM24 ABC'"));
        screens.Ok = c.Ok;
        screens.NewReturnSite = QString::fromLatin1(c.NewSite);
        auto dm = Module(At(60010, 9));
        dm->DoMidBkTransfer();
        EXPECT_EQ(Value(QStringLiteral("select \"ReturnSite\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
                  QString::fromLatin1(c.ReturnSite))
            << c.Ok;
        EXPECT_EQ(
            Value(QStringLiteral("select \"Current Site\" from \"Vehicle\" where \"Registration No\" = 'DM24 ABC'")),
            QString::fromLatin1(c.VehicleSite))
            << c.Ok << c.NewSite;
    }
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'BOOKING'"));
    auto dm = Module(At(60010, 9));
    EXPECT_EQ(Refusal([&] { dm->DoMidBkTransfer(); }), QStringLiteral("DoMidBkTransfer : not mid hire"));

    // The refused transfer comes first, because the accepted one changes the row for good. Moving
    // the pick-up site takes the allocated vehicle off the booking, since it stands at the old
    // site: the registration becomes empty and the result reads /NTH.
    for (const bool ok : {false, true}) {
        screens.Ok = ok;
        dm = Module(At(59990, 9));
        dm->DoPreHireTransfer();
        EXPECT_EQ(Value(QStringLiteral("select coalesce(\"RegistrationNo\", '') || '/' || \"PUSite\" from "
                                       "\"BookVehicle\" where \"BKVeh\" = 'V1'")),
                  ok ? QStringLiteral("/NTH") : QStringLiteral("DM24 ABC/HQ"));
    }
    const TRegistration bookingScreensRegistration2 =
        TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; });
}

// The hirer is listed first, then each contact marked as companion. Di has a 0 and is left out. Ed
// has no e-mail address and is still passed on, so it is up to the receiver to deal with an empty
// one.
TEST_F(BookingCheckInTest, AMobileJobGoesToTheHirerAndTheCompanionContactsOnly)
{
    Exec(
        QStringLiteral("update \"Client\" set \"Name\" = 'Hirer', \"Name2\" = 'Ada', \"EMail\" = 'ada@example.com' "
                       "where \"Client No\" = '#C1'"));
    struct TCase
    {
        const char* Name;
        const char* Contacts; // name:e-mail:companion, comma separated
        QStringList Recipients;
    };
    const TCase cases[] = {
        {"no contacts", "", {QStringLiteral("Ada Hirer <ada@example.com>")}},
        {"companions only",
         "Cy:cy@example.com:-1,Di:di@example.com:0,Ed::-1",
         {QStringLiteral("Ada Hirer <ada@example.com>"), QStringLiteral("Cy <cy@example.com>"),
          QStringLiteral("Ed <>")}},
    };
    for (const TCase& c : cases) {
        Exec(QStringLiteral("delete from BOOKING_CONTACT"));
        int n = 0;
        for (const QString& entry : QString::fromLatin1(c.Contacts).split(u',', Qt::SkipEmptyParts)) {
            // Empty parts are kept here, unlike in the outer split, so that Ed::-1 yields three
            // parts and the mark is still found at index 2.
            const QStringList part = entry.split(u':');
            Exec(QStringLiteral("insert into BOOKING_CONTACT (BOOKING_CONTACT_ID, BOOKING_NO, CONTACT_NAME, "
                                "CONTACT_EMAIL, COMPANION_CONTACT) "
                                "values ('BC%1', 'B1', '%2', '%3', %4)")
                     .arg(++n)
                     .arg(part[0], part[1], part[2]));
        }
        auto dm = Module(At(ReturnDay, 9));
        QStringList recipients;
        dm->AddMobileJobRecipients([&recipients](const QString& AName, const QString& AEMail) {
            recipients << QStringLiteral("%1 <%2>").arg(AName, AEMail);
        });
        EXPECT_EQ(recipients, c.Recipients) << c.Name;
        // An empty callback must be accepted, not called: calling an empty std::function would
        // throw.
        EXPECT_NO_THROW(dm->AddMobileJobRecipients({})) << c.Name << ": no job being built";
    }
}

namespace {

// The payments subsystem's card list and invoice editor as a user leaves them.
class TCardsAndEditor : public TBookingPaymentsStub
{
public:
    QStringList Calls;
    TDataSet* Cards = nullptr;
    // Starts as true, so a test that expects false fails if the editor was never opened.
    bool HandledDuringEditor = true;
    bool EditorFails = false;
    void ShowCreditCards(const QString& ABookingNo, TDataSet* ACards) override
    {
        Calls << QStringLiteral("cards ") + ABookingNo;
        Cards = ACards;
    }
    QString CreateNewInvoice(int AInvoiceType, const QString& ABookingNo, const QString& AClientNo,
                             const QString&) override
    {
        Calls << QStringLiteral("new %1 %2 %3").arg(AInvoiceType).arg(ABookingNo, AClientNo);
        // Looks at the event engine at the moment the editor is open, which a check after the call
        // could not do. It is noted before the possible exception, so the failing case has a
        // result too.
        HandledDuringEditor = TEventEngine::GetInstance()->HasHandler(998);
        if (EditorFails)
            throw Exception(QStringLiteral("The invoice could not be saved"));
        return QStringLiteral("#77");
    }
};

} // namespace

// The window gets the module's own card query, already open and limited to B1. The pointer is
// checked with ASSERT because the next line reads through it.
TEST_F(BookingCheckInTest, TheStoredCardsAreListedForTheBooking)
{
    TCardsAndEditor payments;
    const TRegistration bookingPaymentsRegistration =
        TUIManagerRegistry::Register<IBookingPayments>([&payments] { return &payments; });
    auto dm = Module(At(ReturnDay, 9));
    dm->ShowCreditCards();
    EXPECT_EQ(payments.Calls, QStringList{QStringLiteral("cards B1")});
    ASSERT_EQ(payments.Cards, dm->qryCreditCards());
    EXPECT_TRUE(payments.Cards->Active());
    EXPECT_EQ(dm->qryCreditCards()->ParamByName(QStringLiteral("pBookingNumber")).Value.toString(),
              QStringLiteral("B1"));
}

// While the invoice editor is open, the booking must not react to the payments event. Afterwards
// it listens again, and that has to hold when the editor raises as well, or the booking would miss
// every later payment.
TEST_F(BookingCheckInTest, ANewInvoiceIsMadeWithThePaymentsEventSuspendedAndListenedToAgain)
{
    TCardsAndEditor payments;
    const TRegistration bookingPaymentsRegistration =
        TUIManagerRegistry::Register<IBookingPayments>([&payments] { return &payments; });
    for (const bool fails : {false, true}) {
        payments.Calls.clear();
        payments.EditorFails = fails;
        auto dm = Module(At(ReturnDay, 9));
        // Makes sure there is a handler to suspend. Without one, the check inside the editor would
        // succeed for the wrong reason.
        ASSERT_TRUE(dm->EventHandler998());
        QString invoiceId;
        const QString refusal =
            Refusal([&] { dm->CreateNewInvoiceForBooking(3, QStringLiteral("B1"), invoiceId, QStringLiteral("#C1")); });
        EXPECT_EQ(payments.Calls, QStringList{QStringLiteral("new 3 B1 #C1")}) << fails;
        EXPECT_FALSE(payments.HandledDuringEditor) << fails;
        EXPECT_TRUE(dm->EventHandler998()) << fails << ": listened to again";
        EXPECT_EQ(refusal, fails ? QStringLiteral("The invoice could not be saved") : QString());
        // The ID is handed over only on success. After a failure it is still the empty string the
        // test started with.
        EXPECT_EQ(invoiceId, fails ? QString() : QStringLiteral("#77"));
    }
}

// An event with the number of this booking updates the total payment in the module and notifies
// once. The number is compared exactly, so b1 is taken for another booking, and an empty payload
// is ignored.
TEST_F(BookingCheckInTest, APaymentTakenElsewhereReachesTheBookingThroughItsEvent)
{
    struct TCase
    {
        const char* Payload;
        double TotalPayment;
        int Notified;
    };
    const TCase cases[] = {
        {"{\"bookingNo\":\"B1\"}", 50, 1},
        {"{\"bookingNo\":\"b1\"}", 0, 0},
        {"", 0, 0},
    };
    for (const TCase& c : cases) {
        Reset();
        Exec(QStringLiteral("update \"Booking\" set \"Total Payment\" = 0"));
        auto dm = Module(At(ReturnDay, 9));
        int notified = 0;
        dm->OnPaymentsChanged = [&notified] { ++notified; };
        // The payment is added after loading, so the module can learn of it through the event
        // alone.
        AddPayment(QStringLiteral("R1"), 50);
        dm->HandleEvent998(QString::fromLatin1(c.Payload));
        EXPECT_DOUBLE_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Total Payment"))->AsFloat(), c.TotalPayment)
            << c.Payload;
        EXPECT_EQ(notified, c.Notified) << c.Payload;
        // Posted, not saved: the user's own edits are saved by the user.
        EXPECT_NE(dm->qryBooking()->State(), dsEdit) << c.Payload;
        // The database still holds 0, which shows that the handler changed only the module's row.
        EXPECT_DOUBLE_EQ(
            Value(QStringLiteral("select \"Total Payment\" from \"Booking\" where \"Booking No\" = 'B1'")).toDouble(),
            0)
            << c.Payload;
    }
}

// Makes a sales invoice straight from the charge lines. The Setup value R numbers it with the
// booking's rental number, S does not. Everything else about the invoice must be the same in both
// cases.
TEST_F(BookingCheckInTest, AWebPortalBookingsFinalInvoiceIsMadeFromItsChargeLinesAndNumberedByTheSetup)
{
    struct TCase
    {
        const char* NumberSource; // the Setup's SALES_INV_INV_TYPE
        bool RentalNumber;        // numbered with the booking's rental number
    };
    const TCase cases[] = {{"R", true}, {"S", false}};
    for (const TCase& c : cases) {
        // The invoice of the case before is removed, lines before header, because the new one is
        // looked up by its number and its lines are counted.
        Exec(QStringLiteral("delete from \"Invoice Item\""));
        Exec(QStringLiteral("delete from \"Invoice Header\""));
        Exec(QStringLiteral("update \"Booking\" set \"Rental No\" = 'RA77'"));
        Exec(QStringLiteral("update \"BookVehicle\" set CURRENT_REG_NO = 'PLATE 1'"));
        Exec(QStringLiteral("update Setup set SALES_INV_INV_TYPE = '%1'").arg(QLatin1String(c.NumberSource)));
        auto dm = Module(At(ReturnDay + 1, 9));
        dm->GotoFirstBookVehicle();
        TBookingChargeLineInvoicing invoicing;
        const QString number = invoicing.CreateSalesInvoiceFromChargeLines(dm.get());
        ASSERT_FALSE(number.trimmed().isEmpty()) << c.NumberSource;
        // The rental number goes through the site's prefix rule as every invoice number does.
        EXPECT_EQ(number == InvoiceManager()->ApplySitePrefix(QStringLiteral("RA77"), QStringLiteral("HQ")),
                  c.RentalNumber)
            << number.toStdString();
        const QString where = QStringLiteral(" from \"Invoice Header\" where \"InvoiceNo\" = '%1'").arg(number);
        // The identifying columns are joined into one text, so a single comparison covers type,
        // booking, client, site and both registrations. The current plate differs from the
        // registration on purpose, to show that each comes from its own column.
        EXPECT_EQ(
            Value(QStringLiteral(
                      "select \"Type\" || '|' || \"BookingNo\" || '|' || \"ClientNo\" || '|' || \"Site_ID\" || '|' || "
                      "REGISTRATION_NO || '|' || CURRENT_REG_NO")
                  + where),
            QStringLiteral("3|B1|#C1|HQ|DM24 ABC|PLATE 1"))
            << c.NumberSource;
        // The totals are the sums of the two charge lines: 100 + 10 net, and 20 + 2 VAT in the
        // next check.
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("select \"NetTotal\"") + where).toDouble(), 110) << c.NumberSource;
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("select \"VATAmount\"") + where).toDouble(), 22) << c.NumberSource;
        // One invoice line for each of the two charge lines, joined through the header's ID
        // because that is what the line's InvoiceNo holds.
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Item\" i join \"Invoice Header\" h on "
                                       "h.INVOICE_ID = i.\"InvoiceNo\" "
                                       "where h.\"InvoiceNo\" = '%1'")
                            .arg(number)),
                  QStringLiteral("2"))
            << c.NumberSource;
    }
}

// Runs the main operations on the demonstration data, so that the seeded hires stay in a state
// from which they can be used. The seed works around the current day, and the expected dates are
// therefore counted from today.
TEST_F(BookingCheckInTest, TheDemonstrationHiresCanBeReturnedFinalisedAndChangedOver)
{
    m_app->Server().SeedDemoFleet();
    const TDateTime today(std::floor(Now().Value()));
    // DB1004 came back: it finalises with its final invoice and completes.
    {
        auto dm = Module(Now(), QStringLiteral("DB1004"));
        // The four steps follow the order of a real check-in: settle the charge-to, ask for the
        // invoice, finalise, and complete. Each needs the state the one before has left.
        dm->CheckReturnAgainstChargeTo();
        dm->CreateInvoiceOnFinalise = true;
        dm->FinaliseCheckIn();
        dm->CompleteBooking();
        EXPECT_EQ(Value(QStringLiteral(
                      "select \"Status\" || '|' || FINALINVOICED from \"Booking\" where \"Booking No\" = 'DB1004'")),
                  QStringLiteral("CHECKED IN|-1"));
        EXPECT_EQ(Value(QStringLiteral(
                      "select count(*) from \"Invoice Header\" where \"BookingNo\" = 'DB1004' and \"Type\" = 3")),
                  QStringLiteral("1"));
    }
    // DB1001 is due back tonight: it is returned now.
    {
        // Three quarters of a day after midnight, so the clock of this module says 18:00 today
        // whatever the time of the test run.
        auto dm = Module(TDateTime(today.Value() + 0.75), QStringLiteral("DB1001"));
        dm->ReturnBooking();
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'DB1001'")),
                  QStringLiteral("RETURNED"));
    }
    // DB1003's van is to be changed in two days; cancelling the plan keeps the van to the end.
    {
        auto dm = Module(Now(), QStringLiteral("DB1003"));
        // One row for the van on hire and one for the planned change. After the cancelling, a
        // single row is left with the end of the whole hire, five days from today.
        EXPECT_EQ(dm->qryBookVehicle()->RecordCount(), 2);
        dm->CancelPlannedChangeover();
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"BookVehicle\" where \"BookingNo\" = 'DB1003'")),
                  QStringLiteral("1"));
        EXPECT_DOUBLE_EQ(
            Value(QStringLiteral("select \"ReturnDate\" * 1 from \"BookVehicle\" where \"BKVeh\" = 'bv-db1003'"))
                .toDouble(),
            today.Value() + 5);
    }
}

namespace {

// The changeover window: the new vehicle DM24 XYZ takes over from row V1 as row V2.
class TChangeoverWindow : public IdmChangeover
{
public:
    // Set by the test to its own SQL helper, because this class is not part of the fixture and has
    // no database of its own.
    std::function<void(const QString&)> Exec;
    bool Made = true, FullyCheckIn = false;
    TResult NewVehicleChangeover(const QString& ABKVeh, bool) override { return Changeover(ABKVeh); }
    TResult PerformPlannedChangeover(const QString& ABKVeh) override { return Changeover(ABKVeh); }

private:
    TResult Changeover(const QString& ABKVeh)
    {
        // An empty result tells the booking that the window was cancelled. No row has been written
        // at that point.
        if (!Made)
            return {};
        // The new row goes directly into the database, as a window with its own queries would do
        // it. The booking has to read its vehicle rows again to find V2.
        Exec(QStringLiteral(
            "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", "
            "\"PUDate\", "
            "\"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\") values ('V2', 'B1', 2, 'ON HIRE', "
            "'DM24 XYZ', 60010, '09:00', 60030, '17:00', 'HQ', 'HQ')"));
        TResult result;
        result.ChangeoverMade = true;
        result.NewRowMade = true;
        result.NewRowKey = QStringLiteral("V2");
        result.FullyCheckInPrevious = FullyCheckIn;
        // Hands back the key it was called with, so the booking knows which row was replaced after
        // it has moved to the new one.
        result.ReplacedRowKey = ABKVeh;
        return result;
    }
};

// Notes on which vehicle row the booking stands when the details window opens. It returns false,
// as if the window had been left without OK.
class TChangeoverScreens : public TScreens
{
public:
    QStringList DetailsOf;
    bool ShowChangeoverDetails(TCSBOOKING* ABooking, bool) override
    {
        DetailsOf << ABooking->qryBookVehicle()->FieldByName(QStringLiteral("BKVeh"))->AsString();
        return false;
    }
};

} // namespace

// After a changeover the booking must stand on V2. If the window asked for a full check-in, the
// details of V1 are shown first, so the booking has to go to the old row and then on to the new
// one. The planned and the immediate way behave alike.
TEST_F(BookingCheckInTest, AChangeoverChecksTheReplacedVehicleInWhenTheWindowAskedAndEndsOnTheNewRow)
{
    TChangeoverWindow window;
    window.Exec = [this](const QString& ASql) { Exec(ASql); };
    TChangeoverScreens screens;
    const TRegistration idmChangeoverRegistration =
        TUIManagerRegistry::Register<IdmChangeover>([&window] { return &window; });
    const TRegistration bookingScreensRegistration =
        TUIManagerRegistry::Register<IBookingScreens>([&screens] { return &screens; });
    struct TCase
    {
        const char* Name;
        bool Made, FullyCheckIn, Planned;
        QStringList DetailsOf;
        const char* CurrentRow;
    };
    // In the cancelled case the full check-in is asked for as well, but no change was made, so no
    // details are shown and V1 remains the current row.
    const TCase cases[] = {
        {"fully checked in", true, true, false, {QStringLiteral("V1")}, "V2"},
        {"planned, fully checked in", true, true, true, {QStringLiteral("V1")}, "V2"},
        {"not asked", true, false, false, {}, "V2"},
        {"cancelled", false, true, false, {}, "V1"},
    };
    for (const TCase& c : cases) {
        Reset();
        window.Made = c.Made;
        window.FullyCheckIn = c.FullyCheckIn;
        screens.DetailsOf.clear();
        auto dm = Module(At(60010, 9));
        if (c.Planned)
            dm->PerformPlannedChangeover();
        else
            dm->NewVehicleChangeover(false);
        EXPECT_EQ(screens.DetailsOf, c.DetailsOf) << c.Name;
        EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("BKVeh"))->AsString(), QLatin1String(c.CurrentRow))
            << c.Name;
    }
    const TRegistration bookingScreensRegistration2 =
        TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; });
}

namespace {

// Writes the arguments of the claim window into one text. The data set of rental agreements is
// compared by address, so a copy or another table would show up as a question mark.
class TClaimWindow : public IBookingVISClaim
{
public:
    QStringList Calls;
    bool ShowMakeVISClaim(const QString& ABookingNo, const QString& ARentalNo, int ADriverCount,
                          TDataSet* ARentalAgreements, TDataSet* ABookVehicles) override
    {
        Calls << QStringLiteral("%1|%2|%3 drivers|%4|%5 rows")
                     .arg(ABookingNo, ARentalNo)
                     .arg(ADriverCount)
                     .arg(ARentalAgreements == GlobalCC()->mtRAs ? QStringLiteral("the rental agreements")
                                                                 : QStringLiteral("?"))
                     .arg(ABookVehicles->RecordCount());
        return true;
    }
};

} // namespace

// The claim window must get the booking number, the rental number without its surrounding blanks,
// both additional drivers and the one vehicle row.
TEST_F(BookingCheckInTest, TheClaimWindowGetsTheBookingsVehicleRowsDriversAndRentalAgreements)
{
    TClaimWindow window;
    const TRegistration bookingVISClaimRegistration =
        TUIManagerRegistry::Register<IBookingVISClaim>([&window] { return &window; });
    // The blanks around the number are there to be trimmed: the expected text has RA77 without
    // them.
    Exec(QStringLiteral("update \"Booking\" set \"Rental No\" = ' RA77 '"));
    for (const char* driver : {"D1", "D2"})
        Exec(QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values "
                            "('%1', 'B1', '#C%1')")
                 .arg(QLatin1String(driver)));
    auto dm = Module(At(ReturnDay, 9));
    EXPECT_TRUE(dm->MakeVISClaim());
    EXPECT_EQ(window.Calls, QStringList{QStringLiteral("B1|RA77|2 drivers|the rental agreements|1 rows")});
}

} // namespace
