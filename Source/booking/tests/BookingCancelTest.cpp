#include "BookingCommandFixture.h"
#include "BookingPaymentsStub.h"
#include "BookingScreensStub.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uWexBrokerHTTP.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "LocalHttpServer.h"
#include "ClientCommon/testsupport/LoggedOnTokenScope.h"
#include "TestDatabases.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/booking/UdmBookingFuncs.h"
#include "Source/booking/uBooking.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <QMap>

#include <ostream>

// Texts in failure messages as text.
static void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// Plays the user's part in the cancellation, charges and rejection windows. Its members are the
// answers to give and the counters of what was shown; both last for a whole test, so a loop has to
// reset what it checks.
class TScreens : public TBookingScreensStub
{
public:
    // The fee the cancellation dialog charges; none: the dialog answers AnswerWithoutFee.
    std::optional<TCancellationFee> Fee;
    int AnswerWithoutFee = CancellationStandard;
    // Lets a test tell that the dialog was skipped from the case where it was shown and answered.
    int ChargeDialogs = 0;
    int ChargesWindows = 0;
    // The rejection window: OK with this user, or left without OK when empty.
    QString RejectingUser = QStringLiteral("U1");
    QString RejectReason = QStringLiteral("cr-1");
    // Either answers without a fee, or calls AApplyFee before returning, so the charge lines are
    // already changed when the caller receives CancellationFeeCharged.
    int ShowCancellationCharge(TCSBOOKING*, const std::function<void(const TCancellationFee&)>& AApplyFee) override
    {
        ++ChargeDialogs;
        if (!Fee)
            return AnswerWithoutFee;
        AApplyFee(*Fee);
        return CancellationFeeCharged;
    }
    // The comma operator counts the call and then returns 0.
    int ShowChargesWindow(TCSBOOKING*, TChargesWindowMode) override { return ++ChargesWindows, 0; }
    // Mirrors a real window: leaving it returns false with no field touched, while OK fills the
    // action row of the module and names the user.
    bool ShowRejectionReasons(TCSBOOKING* ABooking, int, QString& AUserName) override
    {
        if (RejectingUser.isEmpty())
            return false;
        ABooking->qCresAction()->FieldByName(QStringLiteral("REPLY_ACTION"))->SetAsString(RejectReason);
        ABooking->qCresAction()
            ->FieldByName(QStringLiteral("COMMENTS"))
            ->SetAsString(QStringLiteral("No cars that week"));
        AUserName = RejectingUser;
        return true;
    }
};

class TPayments : public TBookingPaymentsStub
{
public:
    // The same balance is reported for every booking, whatever the arguments.
    Currency Balance;
    Currency GetPaymentBalance(const QString&, const QString&) override { return Balance; }
};

// B1 of client #C1 on "DM24 ABC", signed in at NTH unless a test says otherwise.
class BookingCancelTest : public BookingCommandTest
{
protected:
    void SetUp() override
    {
        BookingCommandTest::SetUp();
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; }));
        // Both lambdas return pointers into this fixture; TearDown drops them before the base
        // class is torn down.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingPayments>([this] { return &m_payments; }));
    }
    void TearDown() override
    {
        m_registrations.Clear();
        BookingCommandTest::TearDown();
    }
    std::unique_ptr<TCSBOOKING> Module(const QString& ASite = QStringLiteral("NTH"))
    {
        // The clock is fixed at day 59990, noon (.5 of a day), so results do not depend on when
        // the test runs.
        return BookingCommandTest::Module(ASite, TDateTime(59990.5));
    }
    QString Status() { return Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'")); }

    TScreens m_screens;
    TPayments m_payments;
};

TEST_F(BookingCancelTest, AConfirmedBookingIsCancelledToAnEnquiryOrRefusedWithNothingChanged)
{
    // An empty Refusal with Declined false means that the cancellation goes through; a declined
    // question is not an error, so it has an empty Refusal as well but leaves the booking as it
    // was.
    struct TCase
    {
        const char* Name;
        const char* Setup;
        const char* Refusal;
        // On unless a case turns it off, which is why the case with a type 1 invoice shows that it
        // is refused even with the setting on.
        bool SundryAllowed = true;
        bool Declined = false;
    };
    // The invoice cases turn on the type: 10 passes with the setting on, 17 is refused with it
    // off, and 1 is refused with it on. The broker case is refused because the module's
    // BrokerSystem is not switched on in this test.
    const TCase cases[] = {
        {"a booking", "", ""},
        {"checking out, its vehicle freed",
         "update \"Booking\" set \"Status\" = 'CHECKING OUT'; "
         "update \"Vehicle Stats\" set \"Status\" = 'CHECKING OUT' where \"Registration No\" = 'DM24 ABC'",
         ""},
        {"on hire", "update \"Booking\" set \"Status\" = 'ON HIRE'",
         "A Booking can only be Cancelled if it has been Confirmed and is Not Checked Out."},
        {"an enquiry", "update \"Booking\" set \"Status\" = 'ENQUIRY'",
         "A Booking can only be Cancelled if it has been Confirmed and is Not Checked Out."},
        {"only a sundry invoice",
         "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\") values ('#I1', '5', 10, "
         "'B1')",
         ""},
        {"a sundry invoice, the setting off",
         "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\") values ('#I1', '5', 17, "
         "'B1')",
         "Cannot cancel a Booking with invoices on it.", false},
        {"a booking invoice",
         "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\") values ('#I1', '5', 1, "
         "'B1')",
         "Cannot cancel a Booking with invoices on it."},
        {"a rental number without auto-cancel and without payments", "update \"Booking\" set \"Rental No\" = '77'",
         "This booking has a rental number and cannot be cancelled!"},
        {"a broker's booking on a system without the broker features",
         "update \"Booking\" set BROKER_BOOKING_ID = 'BR-1'",
         "This is a broker booking and can only be cancelled by the broker"},
        {"the question declined", "", "", true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Undoes what the previous case left behind, since all cases share the one booking B1.
        Run(QStringLiteral(
            "update \"Booking\" set \"Status\" = 'BOOKING', \"Rental No\" = null, BROKER_BOOKING_ID = null; "
            "delete from \"Invoice Header\"; "
            "update \"Vehicle Stats\" set \"Status\" = 'AVAILABLE' where \"Registration No\" = 'DM24 ABC'"));
        RunOnServer(m_app->Server(), QStringLiteral("delete from BOOKING_HISTORY")); // a log of record
        Run(QString::fromLatin1(c.Setup));
        SetBool("BOOKING_ALLOW_CANCELLATION_WITH_SUNDRY_INVOICES", c.SundryAllowed);
        // Old answers would otherwise carry over and decline the next case too.
        Answers.clear();
        if (c.Declined)
            Answers.insert(QStringLiteral("Are you sure you wish to Cancel this Booking ?"), mrNo);
        // Read after the case's set-up: a refused booking on hire must still be ON HIRE, not the
        // BOOKING of the reset.
        const QString before = Status();
        auto dm = Module();
        // The text is empty when the command raised no refusal, so one comparison covers both
        // outcomes.
        EXPECT_EQ(RefusalOf([&] { dm->CancelCooking(); }), QString::fromLatin1(c.Refusal));
        const bool cancelled = QString::fromLatin1(c.Refusal).isEmpty() && !c.Declined;
        EXPECT_EQ(Status(), cancelled ? QStringLiteral("ENQUIRY") : before);
        // The history note has to agree with the status: one when cancelled, none when refused or
        // declined.
        EXPECT_EQ(Value(QStringLiteral(
                      "select count(*) from BOOKING_HISTORY where BOOKING_NO = 'B1' and NOTE = 'BOOKING_CANCELLED'")),
                  cancelled ? QStringLiteral("1") : QStringLiteral("0"));
        // Matters for the case that starts with the vehicle at CHECKING OUT; the cancellation must
        // release it. In the other cases the vehicle starts as AVAILABLE.
        EXPECT_NE(
            Value(QStringLiteral("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
            QStringLiteral("CHECKING OUT"));
    }
}

TEST_F(BookingCancelTest, PaymentsAndARentalNumberDecideWhetherTheBookingIsCheckedInWithoutCharge)
{
    struct TCase
    {
        const char* Name;
        double Balance;
        const char* RentalNo;
        bool AutoCancel;
        const char* Refusal;
        const char* Status;
    };
    // The first case is refused and stays BOOKING, so only the second one runs the check-in whose
    // dates are compared after the loop. Swapping them would leave a different last state.
    const TCase cases[] = {
        {"payments held", 50, "", false, "Cannot Cancel a Booking that has outstanding Payments.", "BOOKING"},
        {"a rental number, auto-cancel on", 0, "77", true, "", "ENQUIRY"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Run(QStringLiteral("update \"Booking\" set \"Status\" = 'BOOKING', \"Rental No\" = '%1'")
                .arg(QString::fromLatin1(c.RentalNo)));
        SetBool("BOOKING_ALLOW_AUTO_CANCEL_BOOKING_WITH_RA", c.AutoCancel);
        m_payments.Balance = Currency(c.Balance);
        auto dm = Module();
        EXPECT_EQ(RefusalOf([&] { dm->CancelCooking(); }), QString::fromLatin1(c.Refusal));
        EXPECT_EQ(Status(), QString::fromLatin1(c.Status));
    }
    // The automatic check-in cleared the charges and copied the charge-from moment to charge-to.
    EXPECT_EQ(Value(QStringLiteral("select \"Required CI Date\" = \"Required CO Date\" from \"Booking\"")),
              QStringLiteral("1"));
}

// Follows the path with a fee: the dialog supplies net 100 and VAT 20, the existing charges go,
// and one line for the fee stays.
TEST_F(BookingCancelTest, ACancellationFeeReplacesTheChargesByOneFixedLineAndReturnsTheBooking)
{
    SetBool("BOOKING_CANCELLATION_CHARGE_ENABLED", true);
    // The fee item has to be on the booking's tariff template; without this row the dialog is not
    // offered at all.
    Exec(QStringLiteral(
        "insert into TMPLITEM (Item_Row_Ref, Tmpl_Ref, Item_Ref, Default_Required, WEB_OPTIONAL, MAX_ITEMS) "
        "values ('ti-admin', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'ADMIN', 0, 0, 1)"));
    m_screens.Fee = IBookingScreens::TCancellationFee{QStringLiteral("ADMIN"), Currency(100), Currency(20)};
    auto dm = Module();
    EXPECT_EQ(RefusalOf([&] { dm->CancelCooking(); }), QString());
    EXPECT_EQ(m_screens.ChargeDialogs, 1);
    // The booking has two lines before; a count of 1 shows that they were replaced, not added to.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from CHRGLINE where Booking_No = 'B1'")), QStringLiteral("1"));
    // Joins three columns into one text: the item, the rate written as F100 for a fixed 100, and
    // -1 for a rate marked as altered.
    EXPECT_EQ(Value(QStringLiteral(
                  "select Item_Ref || ' ' || Rate1 || ' ' || RateIsAltered from CHRGLINE where Booking_No = 'B1'")),
              QStringLiteral("ADMIN F100 -1"));
    EXPECT_EQ(Value(QStringLiteral("select Net from CHRGLINE where Booking_No = 'B1'")).toDouble(), 100.0);
    EXPECT_EQ(Value(QStringLiteral("select VAT from CHRGLINE where Booking_No = 'B1'")).toDouble(), 20.0);
    // 120.00 is owed and nothing was paid: the booking waits, returned, for the fee.
    EXPECT_EQ(Status(), QStringLiteral("RETURNED"));
    // The letter C marks this ending, unlike the A and R of accepting and rejecting.
    EXPECT_EQ(Value(QStringLiteral("select \"CResAssignStatus\" from \"Booking\"")), QStringLiteral("C"));
}

// The agreed net and VAT of the fee stand, also where the item's own rate would give another
// VAT (5 on 100 where ADMIN is charged at 20 %): the booking is totalled from the line.
TEST_F(BookingCancelTest, ACancellationFeeKeepsItsAgreedNetAndVat)
{
    SetBool("BOOKING_CANCELLATION_CHARGE_ENABLED", true);
    Exec(QStringLiteral(
        "insert into TMPLITEM (Item_Row_Ref, Tmpl_Ref, Item_Ref, Default_Required, WEB_OPTIONAL, MAX_ITEMS) "
        "values ('ti-admin', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'ADMIN', 0, 0, 1)"));
    // 5 is chosen because it differs from the 20 that the item's rate gives on 100, so a
    // recalculated VAT would be noticed.
    m_screens.Fee = IBookingScreens::TCancellationFee{QStringLiteral("ADMIN"), Currency(100), Currency(5)};
    auto dm = Module();
    EXPECT_EQ(RefusalOf([&] { dm->CancelCooking(); }), QString());
    EXPECT_EQ(Value(QStringLiteral("select Net from CHRGLINE where Booking_No = 'B1'")).toDouble(), 100.0);
    EXPECT_EQ(Value(QStringLiteral("select VAT from CHRGLINE where Booking_No = 'B1'")).toDouble(), 5.0);
    // The booking's totals have to follow the line: 100 net plus 5 VAT gives 105 gross.
    EXPECT_EQ(Value(QStringLiteral("select \"Sub Total\" from \"Booking\"")).toDouble(), 100.0);
    EXPECT_EQ(Value(QStringLiteral("select \"Vat Amount\" from \"Booking\"")).toDouble(), 5.0);
    EXPECT_EQ(Value(QStringLiteral("select \"Gross Total\" from \"Booking\"")).toDouble(), 105.0);
}

// Three ways to end without a fee: the dialog is never shown, it is answered with the standard
// choice, or it is left. The first two still cancel the booking; leaving the dialog stops the
// cancellation.
TEST_F(BookingCancelTest, WithoutTheFeeItemOnTheTemplateOrWithTheStandardChoiceTheBookingIsCancelledTheStandardWay)
{
    SetBool("BOOKING_CANCELLATION_CHARGE_ENABLED", true);
    struct TCase
    {
        const char* Name;
        bool ItemOnTemplate;
        int Answer;
        const char* Status;
        // How often the dialog may appear; 0 for the missing item, because the check for it comes
        // first.
        int Dialogs;
    };
    const TCase cases[] = {
        {"the fee item missing", false, IBookingScreens::CancellationStandard, "ENQUIRY", 0},
        {"the standard choice", true, IBookingScreens::CancellationStandard, "ENQUIRY", 1},
        {"the dialog left", true, IBookingScreens::CancellationAborted, "BOOKING", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts each case without the template item, so that ItemOnTemplate alone decides whether
        // it is there.
        Run(QStringLiteral(
            "update \"Booking\" set \"Status\" = 'BOOKING'; delete from TMPLITEM where Item_Row_Ref = 'ti-admin'"));
        if (c.ItemOnTemplate)
            Exec(QStringLiteral(
                "insert into TMPLITEM (Item_Row_Ref, Tmpl_Ref, Item_Ref, Default_Required, WEB_OPTIONAL, MAX_ITEMS) "
                "values ('ti-admin', '5d1a0c2e-7b3f-4e8a-9c10-000000000001', 'ADMIN', 0, 0, 1)"));
        // The counter keeps running through the loop otherwise, and the third case would see 2
        // instead of 1.
        m_screens.ChargeDialogs = 0;
        m_screens.AnswerWithoutFee = c.Answer;
        auto dm = Module();
        EXPECT_EQ(RefusalOf([&] { dm->CancelCooking(); }), QString());
        EXPECT_EQ(m_screens.ChargeDialogs, c.Dialogs);
        // The message about the missing item must appear exactly when the item is absent.
        EXPECT_EQ(WasAsked(QStringLiteral(
                      "Item ADMIN is not present on this tariff template.  Cannot apply cancellation Charge")),
                  !c.ItemOnTemplate);
        EXPECT_EQ(Status(), QString::fromLatin1(c.Status));
        // Two lines in all three outcomes, against one in the fee test: without a fee the charges
        // stay as they were.
        EXPECT_EQ(Value(QStringLiteral("select count(*) from CHRGLINE where Booking_No = 'B1'")), QStringLiteral("2"));
    }
}

TEST_F(BookingCancelTest, ABrokeredBookingWithASupplierIsTakenOffItsSupplierFirst)
{
    // Written once, ahead of the loop: the refusing case leaves the supplier in place, so the
    // second case starts from the same row. This order is needed, as the second case clears the
    // supplier.
    Exec(QStringLiteral(
        "update \"Booking\" set BROKER_BOOKING_ID = 'BR-1', SUPPLIER_ID = 'SUP-9', SUPPLIER_LOCATION_ID = 'LOC-1'"));
    struct TCase
    {
        const char* Name;
        bool Removed;
        const char* Status;
        const char* Supplier;
    };
    const TCase cases[] = {
        {"the broker refuses", false, "BOOKING", "SUP-9"},
        {"the broker lets the supplier go", true, "ENQUIRY", "<null>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto dm = Module();
        // With the broker features on, a booking that has a broker key is no longer refused
        // outright but goes on to the question about its supplier.
        dm->BrokerSystem = true;
        QStringList calls;
        // Replaces the call to the broker, so the test decides the answer and records which
        // booking and supplier were passed.
        dm->RemoveFromSupplierCall = [&](const QString& ABooking, const QString& ASupplier) {
            calls << ABooking + QLatin1Char('/') + ASupplier;
            return c.Removed;
        };
        EXPECT_EQ(RefusalOf([&] { dm->CancelCooking(); }), QString());
        // Exactly one call, with the supplier as it was before being cleared.
        EXPECT_EQ(calls, QStringList{QStringLiteral("B1/SUP-9")});
        EXPECT_TRUE(
            WasAsked(QStringLiteral("There is a supplier assigned to this booking, are you sure you wish to cancel")));
        // The failure is shown as a message and not raised, which is why the refusal text above is
        // empty in both cases.
        EXPECT_EQ(WasAsked(QStringLiteral("Faled to cancel the supplier booking, cannot continue")), !c.Removed);
        EXPECT_EQ(Status(), QString::fromLatin1(c.Status));
        // "<null>" is how a NULL column reads here, so an empty text in its place would fail.
        EXPECT_EQ(Value(QStringLiteral("select SUPPLIER_ID from \"Booking\"")), QString::fromLatin1(c.Supplier));
    }
}

// ---------------------------------------------------------------- central reservations

TEST_F(BookingCancelTest, SendingAcceptingAndRejectingWriteTheStatusAndCentralReservationFields)
{
    struct TCase
    {
        const char* Name;
        const char* Setup;
        std::function<void(TCSBOOKING*)> Action;
        const char* Refusal;
        // For example BOOKING/A/-1 for an accepted booking and ENQUIRY/<null>/0 for a rejected web
        // booking.
        const char* After; // status / assign letter / CResBooking
        // Rejections write one row and the other commands none; the same number is expected of the
        // history notes.
        int ActionRows;
    };
    // The common start: offered with letter P, flag set, and an offer time that the check after
    // the loop looks for again.
    const char* central =
        "update \"Booking\" set \"Status\" = 'CENTRAL', \"CResAssignStatus\" = 'P', \"CResBooking\" = -1, "
        "\"CResAssignOrriginalTime\" = 59980.25";
    // Sending depends on the letter: E moves on to CENTRAL/P/-1, while B stays as it is without
    // any refusal. The last case must be a rejection, since the checks after the loop read the row
    // it leaves.
    const TCase cases[] = {
        {"sent with E",
         "update \"Booking\" set \"Status\" = 'ENQUIRY', \"CResAssignStatus\" = 'E', \"CResBooking\" = 0",
         [](TCSBOOKING* dm) { dm->SendToCentralReservations(); }, "", "CENTRAL/P/-1", 0},
        {"sent with another letter",
         "update \"Booking\" set \"Status\" = 'ENQUIRY', \"CResAssignStatus\" = 'B', \"CResBooking\" = 0",
         [](TCSBOOKING* dm) { dm->SendToCentralReservations(); }, "", "ENQUIRY/B/0", 0},
        {"accepted", central, [](TCSBOOKING* dm) { dm->AcceptCResBooking(); }, "", "BOOKING/A/-1", 0},
        {"a retail client's booking accepted", "update \"Booking\" set \"RetailClient\" = -1",
         [](TCSBOOKING* dm) { dm->AcceptCResBooking(); }, "", "BOOKING/<null>/0", 0},
        {"a web booking accepted", "update \"Booking\" set CHANNEL = 'WEB'",
         [](TCSBOOKING* dm) { dm->AcceptCResBooking(); }, "", "BOOKING/<null>/0", 0},
        {"rejected", "", [](TCSBOOKING* dm) { dm->RejectCResBooking(); }, "", "CENTRAL/R/-1", 1},
        {"a web booking rejected", "update \"Booking\" set CHANNEL = 'WEB'",
         [](TCSBOOKING* dm) { dm->RejectCResBooking(); }, "", "ENQUIRY/<null>/0", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // First the common start with channel and retail flag cleared, then the case's own set-up
        // on top; the reverse order would wipe out the case.
        Run(QString::fromLatin1(central)
            + QStringLiteral(
                "; update \"Booking\" set CHANNEL = null, \"RetailClient\" = 0; delete from BOOK_CRES_ACTION"));
        RunOnServer(m_app->Server(), QStringLiteral("delete from BOOKING_HISTORY"));
        Run(QString::fromLatin1(c.Setup));
        // Brings the vehicle row to the booking's starting status, so a later difference can only
        // come from the command.
        Exec(
            QStringLiteral("update \"BookVehicle\" set \"Status\" = (select \"Status\" from \"Booking\" where "
                           "\"Booking No\" = 'B1')"));
        auto dm = Module();
        EXPECT_EQ(RefusalOf([&] { c.Action(dm.get()); }), QString::fromLatin1(c.Refusal));
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" || '/' || coalesce(\"CResAssignStatus\", '<null>') || '/' || "
                                       "\"CResBooking\" from \"Booking\"")),
                  QString::fromLatin1(c.After));
        // The part before the first slash is the status, so BOOKING/A/-1 demands BOOKING of the
        // vehicle row too.
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
                  QString::fromLatin1(c.After).section(QLatin1Char('/'), 0, 0));
        EXPECT_EQ(Value(QStringLiteral("select count(*) from BOOK_CRES_ACTION")), QString::number(c.ActionRows));
        EXPECT_EQ(Value(QStringLiteral("select count(*) from BOOKING_HISTORY where NOTE = 'BOOKING_REJECTED'")),
                  QString::number(c.ActionRows));
    }
    // The last rejection's row: who, why, and when the booking was first offered.
    EXPECT_EQ(
        Value(QStringLiteral(
            "select BOOKING_NO || ' ' || REPLY_ACTION || ' ' || ACTIONED_BY || ' ' || COMMENTS from BOOK_CRES_ACTION")),
        QStringLiteral("B1 cr-1 U1 No cars that week"));
    // Read through a query as a number instead of as text, so the day fraction is compared without
    // any formatting.
    TMWClientQuery offered;
    offered.SetClient(&m_app->Client());
    offered.SetSQL(QStringLiteral("select OFFERED_DT from BOOK_CRES_ACTION"));
    offered.Open();
    // Equals CResAssignOrriginalTime from the common start: the original offer time is kept, not
    // the moment of rejection.
    EXPECT_EQ(offered.Fields()[0]->AsFloat(), 59980.25);
}

TEST_F(BookingCancelTest, ARejectionLeftWithoutOkChangesNoStatus)
{
    Exec(QStringLiteral(
        "update \"Booking\" set \"Status\" = 'CENTRAL', \"CResAssignStatus\" = 'P', \"CResBooking\" = -1"));
    m_screens.RejectingUser.clear();
    auto dm = Module();
    // Unlike a declined question in the cancellation, leaving this window is reported as a
    // refusal.
    EXPECT_EQ(RefusalOf([&] { dm->RejectCResBooking(); }), QStringLiteral("Cancelled rejection"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" || '/' || \"CResAssignStatus\" from \"Booking\"")),
              QStringLiteral("CENTRAL/P"));
    // No action row may remain, although the command needed one to offer to the window.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from BOOK_CRES_ACTION")), QStringLiteral("0"));
}

TEST_F(BookingCancelTest,
       ACentralReservationBookingIsCheckedInOnlyAtACentralReservationSiteAndWithItsInterimBillsDecided)
{
    struct TCase
    {
        const char* Name;
        const char* Site;
        const char* Setup;
        const char* Refusal;
    };
    // The order is binding: the fourth case inserts the schedule, the event and a bill of type 1,
    // and the fifth only turns that same bill into type 13. Placed earlier, the fifth would find
    // no bill to change.
    const TCase cases[] = {
        {"at an ordinary site", "NTH", "",
         "This is a Central Res. booking and can only be checked in at a Central Res. location"},
        {"at a central-reservations site", "HQ", "", ""},
        {"a retail client's at an ordinary site", "NTH", "update \"Booking\" set \"RetailClient\" = -1", ""},
        {"an interim bill not yet accepted", "HQ",
         "insert into schedule (SCHEDULE_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, SCHEDULE_TYPE) values ('S1', 'B1', "
         "'BOOKING', 'BILLING'); "
         "insert into scheduled_event (SCHEDULED_EVENT_ID, SCHEDULE_ID, SCHEDULED_EVENT_DATE) values ('E1', 'S1', "
         "60010); "
         "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", SCHEDULED_EVENT_ID) values ('#E1', '', "
         "1, 'E1')",
         "There are still unaccepted Interim Bills for this booking. These must be Accepted/Rejected for Check In to "
         "continue."},
        {"the interim bill rejected", "HQ", "update \"Invoice Header\" set \"Type\" = 13 where INVOICE_ID = '#E1'", ""},
    };
    Exec(QStringLiteral("update \"Booking\" set \"CResBooking\" = -1, \"RetailClient\" = 0"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Run(QString::fromLatin1(c.Setup));
        // The site decides the first three cases: NTH is refused, HQ is allowed, and a retail
        // client's booking passes at NTH as well.
        auto dm = Module(QString::fromLatin1(c.Site));
        // Called before the check, which has to know about interim bills in the last two cases.
        dm->LoadBillingConfiguration();
        EXPECT_EQ(RefusalOf([&] { dm->CheckCResCheckInAllowed(); }), QString::fromLatin1(c.Refusal));
        // Takes back the retail flag of the third case, as it would let the following cases pass
        // whatever the site.
        Exec(QStringLiteral("update \"Booking\" set \"RetailClient\" = 0"));
    }
}

TEST_F(BookingCancelTest, TheListShortcutAcceptsTheBookingAndItsVehicleRowTogether)
{
    struct TCase
    {
        const char* Name;
        int Retail;
        const char* After;
    };
    // After holds booking status, letter, flag and vehicle status; the retail client's booking
    // loses letter and flag, the account client's keeps them with the letter A.
    const TCase cases[] = {{"an account client's", 0, "BOOKING/A/-1/BOOKING"},
                           {"a retail client's", -1, "BOOKING/<null>/0/BOOKING"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Puts both rows back to CENTRAL, because the shortcut refuses a booking that the previous
        // case has already accepted.
        Run(QStringLiteral("update \"Booking\" set \"Status\" = 'CENTRAL', \"CResAssignStatus\" = 'P', \"CResBooking\" "
                           "= -1, \"RetailClient\" = %1; "
                           "update \"BookVehicle\" set \"Status\" = 'CENTRAL'")
                .arg(c.Retail));
        // Uses the number alone, without a booking module being opened in the test.
        EXPECT_TRUE(TdmBookingFuncs::AcceptCResBookingByNumber(QStringLiteral("B1")));
        EXPECT_EQ(Value(QStringLiteral(
                      "select b.\"Status\" || '/' || coalesce(b.\"CResAssignStatus\", '<null>') || '/' || "
                      "b.\"CResBooking\" || '/' || "
                      "v.\"Status\" from \"Booking\" b join \"BookVehicle\" v on v.\"BookingNo\" = b.\"Booking No\"")),
                  QString::fromLatin1(c.After));
    }
    // A failure comes back as false plus a message; nothing is thrown at the caller.
    EXPECT_FALSE(TdmBookingFuncs::AcceptCResBookingByNumber(QStringLiteral("NOSUCH")));
    EXPECT_TRUE(WasAsked(QStringLiteral("Booking NOSUCH not found")));

    // Through the status procedure: the versions rise, and a booking no longer waiting (here
    // accepted already) is refused with nothing changed.
    Run(
        QStringLiteral("update \"Booking\" set \"Status\" = 'CENTRAL', \"CResAssignStatus\" = 'P', \"CResBooking\" = "
                       "-1, \"RetailClient\" = 0, "
                       "rec_versionno = 3; update \"BookVehicle\" set \"Status\" = 'CENTRAL'"));
    EXPECT_TRUE(TdmBookingFuncs::AcceptCResBookingByNumber(QStringLiteral("B1")));
    // One acceptance raises the version by exactly one, from 3 to 4.
    EXPECT_EQ(Value(QStringLiteral("select rec_versionno from \"Booking\"")).toInt(), 4);
    EXPECT_FALSE(TdmBookingFuncs::AcceptCResBookingByNumber(QStringLiteral("B1")));
    EXPECT_TRUE(WasAsked(QStringLiteral("Booking B1 is no longer waiting to be accepted")));
    // Still 4 after the second attempt, so the refused call wrote nothing to the booking row.
    EXPECT_EQ(Value(QStringLiteral("select rec_versionno from \"Booking\"")).toInt(), 4);
}

// ---------------------------------------------------------------- contacts and the broker network

TEST_F(BookingCancelTest, ContactChangesOfABrokerBookingAreQueuedForTheBrokerNetworkWithTheBookingsSave)
{
    struct TCase
    {
        const char* Name;
        const char* Supplier;
        const char* Queued; // the entity names, in order
    };
    const TCase cases[] = {
        {"with a supplier", "SUP-9", "BROKER_BOOKING_CONTACT_EDIT,BROKER_BOOKING_CONTACT_DELETE"},
        // A deleted contact is queued whatever the supplier.
        {"without a supplier", "", "BROKER_BOOKING_CONTACT_DELETE"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Old queue rows and contacts are removed, since the names found later are compared as a
        // complete list.
        Run(QStringLiteral(
                "delete from DATA_SYNC; delete from BOOKING_CONTACT; update \"Booking\" set SUPPLIER_ID = '%1'")
                .arg(QString::fromLatin1(c.Supplier)));
        auto dm = Module();
        dm->BrokerSystem = true;
        dm->AppendBookingContact();
        TMWClientQuery* contacts = dm->qBookingContacts();
        contacts->FieldByName(QStringLiteral("CONTACT_NAME"))->SetAsString(QStringLiteral("Bea Booker"));
        contacts->Post();
        // The key has to be taken now; after the deletion there is no record to read it from, yet
        // the queued rows must still carry it.
        const QString key = contacts->FieldByName(QStringLiteral("BOOKING_CONTACT_ID"))->AsString();
        EXPECT_FALSE(key.isEmpty());
        EXPECT_EQ(contacts->FieldByName(QStringLiteral("COMPANION_CONTACT"))->AsInteger(), 0);
        dm->DeleteBookingContact();
        EXPECT_TRUE(contacts->IsEmpty());
        // The save succeeds although the contact is already gone from the dataset, and both queue
        // entries must survive that.
        EXPECT_TRUE(dm->SaveBooking());
        TMWClientQuery rows;
        rows.SetClient(&m_app->Client());
        // Descending by name puts ..._EDIT before ..._DELETE, the order in which Queued lists
        // them; it says nothing about the order of insertion.
        rows.SetSQL(QStringLiteral("select ID, ENTITY_NAME, ENTITY_ID from DATA_SYNC order by ENTITY_NAME desc"));
        rows.Open();
        QStringList names;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            names << rows.FieldByName(QStringLiteral("ENTITY_NAME"))->AsString();
            // The entity key joins booking and contact with a bar, so it has the form B1|key.
            EXPECT_EQ(rows.FieldByName(QStringLiteral("ENTITY_ID"))->AsString(), QStringLiteral("B1|") + key);
            EXPECT_NE(rows.FieldByName(QStringLiteral("ID"))->AsString(), QStringLiteral("-1"));
        }
        EXPECT_EQ(names.join(QLatin1Char(',')), QString::fromLatin1(c.Queued));
    }
}

TEST_F(BookingCancelTest, ThePortalsBrokerCallDecidesWhetherTheSupplierColumnsAreCleared)
{
    // Copies the shared settings, which are changed below for the whole process, so they can be
    // put back at the end.
    const TOnlineServiceSettings saved = OnlineServiceSettings();
    OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("comp-1"); };
    struct TCase
    {
        const char* Name;
        int Status;
        bool Removed;
    };
    // The HTTP status alone makes the difference, as the answer has an empty body both times: 200
    // counts as removed, 500 does not.
    const TCase cases[] = {{"the broker agrees", 200, true}, {"the broker fails", 500, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Declared before the server because the handler appends to it by reference; it is
        // therefore destroyed after the server.
        QList<QByteArray> targets;
        TLocalHttpServer server([&](const TLocalHttpServer::Request& ARequest) {
            targets << ARequest.Target;
            return TLocalHttpServer::Text("", c.Status);
        });
        const QString url = server.Url(QStringLiteral("rest/"));
        // Each case has its own server, so the address is set again; the lambda keeps its own copy
        // of the text.
        OnlineServiceSettings().WEXRestServiceURL = [url] { return url; };
        const TLoggedOnTokenScope logOn; // the portal calls act for a logged-on user
        Exec(QStringLiteral("update \"Booking\" set SUPPLIER_ID = 'SUP-9', SUPPLIER_LOCATION_ID = 'LOC-1'"));
        auto dm = Module();
        EXPECT_EQ(dm->RemoveBookingFromSupplier(true), c.Removed);
        // Stops here if there was no request, since the next line reads the first entry.
        ASSERT_EQ(targets.size(), 1);
        // The path carries the company key, the booking number joined to that key by an
        // underscore, and the supplier: B1_comp-1 and then SUP-9.
        EXPECT_EQ(targets[0], QByteArray("/rest/comp-1/broker/removeBookingFromSupplier/B1_comp-1/SUP-9"));
        // Both supplier columns change together or not at all; coalesce turns NULL into empty
        // text, so cleared columns read as a lone slash.
        EXPECT_EQ(
            Value(QStringLiteral(
                "select coalesce(SUPPLIER_ID, '') || '/' || coalesce(SUPPLIER_LOCATION_ID, '') from \"Booking\"")),
            c.Removed ? QStringLiteral("/") : QStringLiteral("SUP-9/LOC-1"));
    }
    // Drops the shared broker client used by the calls above before the saved settings return.
    TWexBrokerHTTP::FreeInstance();
    OnlineServiceSettings() = saved;
}

} // namespace
