/*
 * Drives the classic and the new check-in window and the return dates dialog against a test
 * database. A test arranges rows by SQL, loads a booking, opens a window on it and calls the
 * window's click and leave methods directly; it then checks the booking, the stored rows and the
 * messages put to the user. No real dialog appears: a presenter records each message and answers
 * through OnMessage, while OnForm plays the user of a modal window. Both answers have to be in
 * place before the step that asks. The later tests take a booking from ON HIRE through RETURNED to
 * CHECKED IN, or stop it on the way.
 */
#include "BookingScreensFixture.h"
#include "LocalHttpServer.h"
#include "ClientCommon/testsupport/LoggedOnTokenScope.h"
#include "LookupCache.h"

#include "ClientCommon/uOnlineServiceSettings.h"

#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Source/booking-screens/UfrmBookingCheckInDates.h"
#include "Source/booking-screens/UfrmBookingNew.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking-screens/fCheckIn.h"
#include "Source/booking-screens/fCheckInNew.h"
#include "Source/booking-screens/fraCheckIn.h"
#include "Source/booking-screens/uBookingVehicleServiceDetails.h"
#include "Source/booking-screens/uCheckInItem.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "vcl/DateTimeFormat.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <cmath>

namespace {

using TAction = TCheckInWindow::TAction;

// The starting point is a vehicle that left at 12000 and came back at 12100, so the distance
// driven is 100 unless a test changes a reading.
class CheckInWindowsTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        // Keeps the incident question out of the way. The one test about that question turns this
        // on again.
        QuorvelConfigManager()->QuorvelNetworkConfigGroup()->SetQuorvelNetworkDriverRiskEnabled(false);
        Exec(
            QStringLiteral("update \"BookVehicle\" set \"PR Current Mileage\" = 12000, \"CI Mileage\" = 12100, \"PR "
                           "Fuel Level\" = 'Full', "
                           "ci_fuel_level = 'Full', ReturnSite = 'HQ', \"Current Site\" = 'HQ'"));
    }
    void TearDown() override
    {
        // The cache was built on the client of the test application, so it goes before the base
        // class takes that down.
        m_cache.reset();
        BookingScreensTest::TearDown();
    }
    // Sets the booking and its vehicle row together, because a hire has its status in both.
    void Status(const char* AStatus)
    {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1'").arg(QString::fromLatin1(AStatus)));
        Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = '%1'").arg(QString::fromLatin1(AStatus)));
    }
    // The order of the members matters. They are destroyed from the last to the first, so the
    // window goes before the item and the booking it works on. Move assignment runs the other way,
    // booking first, so assign only to an empty one.
    struct TNewWindow
    {
        std::unique_ptr<TCSBOOKING> Booking;
        std::unique_ptr<TCheckInItem> Item;
        std::unique_ptr<TfrmCheckInNew> Window;
    };
    // Loads the booking afresh, so changes made by SQL must come before the call. The window is
    // prepared but not shown; a test that depends on visibility shows it itself.
    TNewWindow NewWindow()
    {
        TNewWindow w;
        w.Booking = Loaded();
        w.Booking->GotoFirstBookVehicle();
        w.Item = TCheckInManager::GetInstance()->CreateCheckInItem(w.Booking.get(), QStringLiteral("DM24 ABC"));
        w.Item->CreateFields(w.Booking->qryBookVehicle());
        // Before the hire has ended there is no check-in to show, so the sheet then gets the
        // pre-rental record alone.
        w.Item->PopulateData(w.Booking->qryBookVehicle(), !w.Booking->GetStatusIsAfterHire());
        w.Window.reset(TfrmCheckInNew::CreateForBooking(w.Booking.get(), w.Item.get(), false));
        w.Window->Prepare();
        return w;
    }
    // The texts of the recorded messages in the order they were put. A test about one step clears
    // the recorded messages first.
    QStringList Asked() const
    {
        QStringList texts;
        for (const auto& m : m_presenter.Messages)
            texts << m.Text;
        return texts;
    }
    // Created by the tests that run a return. In the others it stays null, and the reset in
    // TearDown does nothing.
    std::unique_ptr<TLookupCache> m_cache;
};

// Five actions are offered at every status in the table, and a case lists what comes on top of
// them. The new layout also offers the mobile job, whatever the status.
TEST_F(CheckInWindowsTest, TheStatusChoosesTheActionsOfBothLayouts)
{
    // The site this application runs at. Whether a finalised booking can be completed depends on
    // the vehicle being here.
    const QString here = QuorvelApplication()->GetCurrentSiteID();
    // The demonstration company reports accidents (PERSONAL_INJURY_CLAIM_REGISTERED).
    const QList<TAction> always{TCheckInWindow::caClose, TCheckInWindow::caCharges, TCheckInWindow::caPayments,
                                TCheckInWindow::caPrint, TCheckInWindow::caReportAccident};
    // With finalised returns switched on, completing takes two steps: RETURNED offers Finalise in
    // place of Complete, and FINALISED then offers Complete, but only at the site where the
    // vehicle is.
    const struct
    {
        const char* Name;
        const char* Status;
        bool FinalisedReturns;
        bool VehicleHere;
        QList<TAction> More;
    } cases[] = {
        {"on hire", "ON HIRE", false, true, {TCheckInWindow::caReturn}},
        {"overdue", "OVERDUE_CI", false, true, {TCheckInWindow::caReturn}},
        {"returned", "RETURNED", false, true, {TCheckInWindow::caComplete}},
        {"returned, finalised returns", "RETURNED", true, true, {TCheckInWindow::caFinalise}},
        {"finalised at the vehicle's site", "FINALISED", true, true, {TCheckInWindow::caComplete}},
        {"finalised elsewhere", "FINALISED", true, false, {}},
        {"checked in without an invoice", "CHECKED IN", false, true, {}},
    };
    for (const auto& c : cases) {
        Status(c.Status);
        SetBool("BOOKING_DEAL_WITH_FINALISED_RETURNS_ENABLED", c.FinalisedReturns);
        // Replaces the site given in SetUp, so that it either equals the application's own site or
        // is certain to differ.
        Exec(QStringLiteral("update \"BookVehicle\" set \"Current Site\" = '%1'")
                 .arg(c.VehicleHere ? here : QStringLiteral("ELSEWHERE")));
        TNewWindow w = NewWindow();
        QList<TAction> expected = always + c.More;
        TfrmCheckIn classic(w.Booking.get());
        const QList<TAction> classicOffered = classic.OfferedActions();
        // Compared as sets, because the order of the buttons is not at issue.
        EXPECT_EQ(QSet<TAction>(classicOffered.begin(), classicOffered.end()),
                  QSet<TAction>(expected.begin(), expected.end()))
            << c.Name;
        // Added after the classic window has been compared, since that layout does not have it.
        expected << TCheckInWindow::caMobileJob;
        const QList<TAction> offered = w.Window->OfferedActions();
        EXPECT_EQ(QSet<TAction>(offered.begin(), offered.end()), QSet<TAction>(expected.begin(), expected.end()))
            << c.Name;
        // The dates are changed only once the vehicle is back.
        w.Window->UpdateActions();
        // Only this status opens the dates. Before it, on hire or overdue, and after it, finalised
        // or checked in, both edits are locked.
        const bool returned = QString::fromLatin1(c.Status) == u"RETURNED";
        EXPECT_EQ(w.Window->edReturnDate->isEnabled(), returned) << c.Name;
        EXPECT_EQ(w.Window->edChargeToDate->isEnabled(), returned) << c.Name;
        // Mobile jobs wait for the mobile service.
        EXPECT_FALSE(w.Window->ActionButton(TCheckInWindow::caMobileJob)->isEnabled()) << c.Name;
    }
}

// Such a booking has its charge-to date locked, so there is no point in asking whether to move
// that date to the actual return. An ordinary booking gets the question.
TEST_F(CheckInWindowsTest, ABrokerNetworkAccountBookingKeepsChargeToAndSkipsTheGraceQuestion)
{
    Status("RETURNED");
    // With no grace at all, any difference between return and charge-to is enough to ask.
    Exec(QStringLiteral("update \"Booking\" set GRACE_MINUTES = 0"));
    // Dates are stored as day numbers. The charge-to day is 60030, so a return at noon on day
    // 60031 is well past it.
    Exec(QStringLiteral("update \"BookVehicle\" set \"ReturnDate\" = 60031, \"ReturnTime\" = '12:00'"));
    const QString grace = QStringLiteral(
        "The Actual Return Date/Time is different from the specified Charge To Date/Time by more than the "
        "predefined Grace Period. \r\nDo you wish to set the Charge To Date/Time to the Actual Return Date/Time?");
    const struct
    {
        bool Ktn;
        bool ChargeToEnabled;
        bool GraceAsked;
    } cases[] = {{false, true, true}, {true, false, false}};
    for (const auto& c : cases) {
        // The flag and the client's account number are set together and cleared together, so the
        // two cases are a full network account booking and an ordinary one.
        Exec(QStringLiteral("update \"Booking\" set KTN_BOOKING = %1").arg(c.Ktn ? -1 : 0));
        Exec(QStringLiteral("update \"Client\" set \"Account No\" = %1")
                 .arg(c.Ktn ? QStringLiteral("'ACC1'") : QStringLiteral("NULL")));
        TNewWindow w = NewWindow();
        w.Window->UpdateActions();
        EXPECT_EQ(w.Window->edChargeToDate->isEnabled(), c.ChargeToEnabled) << c.Ktn;
        m_presenter.Messages.clear();
        // Answers Yes until a box has a Cancel button, and Cancel there. The run so gets past the
        // opening confirmation and is stopped at the grace question.
        m_presenter.OnMessage = [](const TMessageRequest& R) {
            return R.Buttons.Contains(mbCancel) ? mrCancel : mrYes;
        };
        w.Window->CompleteClicked();
        EXPECT_EQ(Asked().contains(grace), c.GraceAsked) << Asked().join(u'|').toStdString();
        // In the network case nothing stops the run, so its last message and final status are left
        // open; that the question was not asked is all that counts.
        if (c.GraceAsked)
            EXPECT_EQ(LastMessage(), QStringLiteral("Check In Aborted"));
        if (c.GraceAsked)
            EXPECT_EQ(w.Booking->GetStatus(), QStringLiteral("RETURNED"));
    }
}

// The confirmation is the first thing that happens, so a No must find the booking still at
// RETURNED, and a closing message tells the user that it was their own choice.
TEST_F(CheckInWindowsTest, FinishingAsksFirstAndADeclineLeavesTheBookingAsItWas)
{
    Status("RETURNED");
    TNewWindow w = NewWindow();
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrNo; };
    w.Window->CompleteClicked();
    // value(0) gives an empty request when nothing was asked, so the check fails instead of
    // reading past the end of the list.
    EXPECT_EQ(m_presenter.Messages.value(0).Text, QStringLiteral("Are you sure you wish to finish this booking?"));
    EXPECT_EQ(LastMessage(), QStringLiteral("Finish - cancelled by user"));
    EXPECT_EQ(w.Booking->GetStatus(), QStringLiteral("RETURNED"));
    // The invoice flag is the complete action's: set, and a finalise-only step leaves it set again.
    EXPECT_TRUE(w.Booking->CreateInvoiceOnFinalise);
}

// Each rule is tried by filling the edits from the booking, typing over one of them and calling
// the method that runs when the user leaves it.
TEST_F(CheckInWindowsTest, TheDateRulesRefuseOnLeavingAndAnEmptyDateIsToday)
{
    Status("RETURNED");
    TNewWindow w = NewWindow();
    w.Window->FillTimeEdits();
    w.Window->edChargeToDate->setText(QStringLiteral("01/01/2000"));
    EXPECT_EQ(RefusalOf([&] { w.Window->LeaveChargeToDate(); }),
              QStringLiteral("Charge To Date/Time cannot be before the Charge From Date/Time"));
    // The refusal came before the booking was touched: its charge-to is still day 60030, not the
    // date typed.
    EXPECT_EQ(w.Booking->qryBooking()->FieldByName(QStringLiteral("Required CI Date"))->AsDateTime().Value(), 60030.0);
    // Refills the edits from the booking, so the refused charge-to text does not disturb the next
    // rule.
    w.Window->FillTimeEdits();
    w.Window->edReturnDate->setText(QStringLiteral("01/01/2000"));
    EXPECT_EQ(RefusalOf([&] { w.Window->LeaveReturnDate(); }),
              QStringLiteral("Return Date/Time cannot be before the Pickup Date/Time"));
    w.Window->FillTimeEdits();
    // An empty date is today, which must itself be after charge-from.
    Exec(QStringLiteral("update \"Booking\" set \"Required CO Date\" = 40000"));
    // Loaded after the charge-from has moved back to day 40000, in 2009. The earlier charge-from,
    // day 60000, lies in 2064, so today would have been refused against it.
    TNewWindow later = NewWindow();
    later.Window->FillTimeEdits();
    later.Window->edChargeToDate->setText(QString());
    later.Window->LeaveChargeToDate();
    // Now carries a time of day and the stored date does not, so both are cut to whole days.
    EXPECT_EQ(
        std::floor(later.Booking->qryBooking()->FieldByName(QStringLiteral("Required CI Date"))->AsDateTime().Value()),
        std::floor(Now().Value()));
    EXPECT_TRUE(later.Booking->GetIsRecalcPending());
    // "23:59" is the last second of the day.
    later.Window->edChargeToTime->setText(QStringLiteral("23:59"));
    later.Window->LeaveChargeToTime();
    EXPECT_EQ(later.Booking->qryBooking()->FieldByName(QStringLiteral("Required CI Time"))->AsString(),
              QStringLiteral("23:59:59"));
}

// With tariff system 0 a new reading is recalculated on the spot and nothing is left to press.
// With 2 the change waits, and the Recalculate button appears.
TEST_F(CheckInWindowsTest, AMileageChangeRecalculatesAtOnceUnlessThePortalPrices)
{
    Status("RETURNED");
    const struct
    {
        int TariffSystem;
        bool RecalcShown;
    } cases[] = {{2, true}, {0, false}};
    for (const auto& c : cases) {
        // The pending flag is cleared first, so a visible button can be the result of this edit
        // alone.
        Exec(QStringLiteral("update \"Booking\" set TARIFF_SYSTEM = %1, PendingReCalc = 0, \"Required Group\" = 'A', "
                            "\"Required Rate\" = 'STD', "
                            "\"Tariff No Used\" = 'tf-std-a'")
                 .arg(c.TariffSystem));
        TNewWindow w = NewWindow();
        // Needed for the check below: isVisible is false for a button in a window that has not
        // been shown.
        w.Window->show();
        w.Window->Frame()->SetCellValue(1, QStringLiteral("Miles"), 12200);
        EXPECT_EQ(w.Window->findChild<TQuorvelButton*>(QStringLiteral("btnRecalc"))->isVisible(), c.RecalcShown)
            << c.TariffSystem;
        // Counted from the sheet as edited: 12200 - 12000, and not from the stored 12100. The
        // label follows in both cases, whether or not the price did.
        EXPECT_EQ(w.Window->lblDistanceDriven->text(), QStringLiteral("Distance Driven: 200"));
        w.Window->close();
    }
}

// The distance is 100. An allowance of 50 leaves 50 to charge, and one of 500 would leave -400,
// shown as 0. Without an allowance the figure is 0 and not the full 100, so null means that
// nothing is charged by distance.
TEST_F(CheckInWindowsTest, TheDistanceToChargeIsNeverNegative)
{
    Status("RETURNED");
    const struct
    {
        const char* Allowance;
        const char* ToCharge;
    } cases[] = {{"50", "Distance to Charge: 50"}, {"500", "Distance to Charge: 0"}, {"NULL", "Distance to Charge: 0"}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set MILEAGE_ALLOWANCE = %1").arg(QString::fromLatin1(c.Allowance)));
        TNewWindow w = NewWindow();
        w.Window->RefreshDistances();
        EXPECT_EQ(w.Window->lblDistanceToCharge->text(), QString::fromLatin1(c.ToCharge)) << c.Allowance;
    }
    // The classic layout's figure.
    Exec(QStringLiteral("update \"BookVehicle\" set \"CI Mileage\" = 0"));
    // A check-in reading of 0 stands for one not taken yet. The classic window then shows N/A
    // where a subtraction would give -12000.
    auto dm = Loaded();
    TfrmCheckIn classic(dm.get());
    EXPECT_EQ(classic.MilesDrivenText(), QStringLiteral("N/A"));
}

// The booking has room for one listener after a recalculation, and the window takes it on opening.
// If another has replaced it since, closing the window must leave that one in place; if not, the
// slot must be emptied, or the booking would call into a destroyed window.
TEST_F(CheckInWindowsTest, ClosingTheWindowFreesOnlyTheRecalculationSlotItStillHolds)
{
    Status("RETURNED");
    for (const bool taken : {false, true}) {
        TNewWindow w = NewWindow();
        EXPECT_TRUE(bool(w.Booking->OnAfterRecalcQuote));
        int others = 0;
        // Stands for another window that has taken the slot over in the meantime.
        if (taken)
            w.Booking->OnAfterRecalcQuote = [&others] { ++others; };
        // Destroys the window while the booking lives on, so the slot can be looked at afterwards.
        w.Window.reset();
        EXPECT_EQ(bool(w.Booking->OnAfterRecalcQuote), taken) << taken;
    }
}

TEST_F(CheckInWindowsTest, TheComparisonShowsThePortalsInspectionChangesOrSaysItIsNotAvailable)
{
    // The portal on 127.0.0.1: the changes of "insp-in" since "insp-out"; any other inspection is unknown.
    TLocalHttpServer portal([](const TLocalHttpServer::Request& ARequest) {
        // The path is made of the company key set below and the two inspections, check-out first.
        // Matching it exactly also checks how the client builds the address.
        if (ARequest.Target.endsWith("/c1/mobile/changes/insp-out/insp-in"))
            return TLocalHttpServer::Text(
                R"([{"propertyId": "TYRES", "description": "Tyres", "visible": true, "originalDataItem": {"value": "Good"},
                                               "currentDataItem": {"value": "Worn"}, "displayOrder": 2},
                                              {"propertyId": "FUEL", "description": "Fuel level", "visible": true, "originalDataItem": {"value": "Full"},
                                               "currentDataItem": {"value": "1/2"}, "displayOrder": 1}])");
        return TLocalHttpServer::Text("No such inspection", 404);
    });
    // A copy, taken before the shared settings are changed.
    const TOnlineServiceSettings saved = OnlineServiceSettings();
    OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("c1"); };
    // Asks the server for its address at each call and holds a reference to it, so this setting
    // must be gone before the server is.
    OnlineServiceSettings().WEXRestServiceURL = [&portal] { return portal.Url(QStringLiteral("portal/")); };
    const TLoggedOnTokenScope logOn; // the portal calls act for a logged-on user
    // Declared last and therefore run first, while the server still exists, also when an ASSERT
    // leaves the test early. The mobile client is freed before the settings go back, so that none
    // set up for this server is left for later tests.
    const auto restore = qScopeGuard([&saved] {
        TWEXMobile::FreeInstance();
        OnlineServiceSettings() = saved;
    });
    Status("RETURNED");
    struct TCase
    {
        const char* Name;
        const char* CheckOut;
        const char* CheckIn;
        bool Shown;
        bool Available;
        QStringList Rows; // original > current: description
    };
    // The box appears once there is a check-in inspection to compare. The server sends the tyres
    // first but gives them display order 2, so the fuel row, with order 1, must come out on top.
    const TCase cases[] = {
        {"no check-in inspection", "'insp-out'", "NULL", false, false, {}},
        {"changes the portal knows",
         "'insp-out'",
         "'insp-in'",
         true,
         true,
         {QStringLiteral("Full > 1/2: Fuel level"), QStringLiteral("Good > Worn: Tyres")}},
        {"an inspection the portal does not know", "'insp-out'", "'insp-lost'", true, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(QStringLiteral("update \"BookVehicle\" set PR_INSPECTION_ID = %1, CI_INSPECTION_ID = %2")
                 .arg(QString::fromLatin1(c.CheckOut), QString::fromLatin1(c.CheckIn)));
        TNewWindow w = NewWindow();
        // The window itself is not shown, so isVisible would be false for everything in it.
        // isHidden tells whether this box was hidden on its own account.
        EXPECT_EQ(!w.Window->gbCompare->isHidden(), c.Shown);
        EXPECT_EQ(!w.Window->lblCompareNotAvailable->isHidden(), c.Shown && !c.Available);
        QStringList rows;
        // There may be no table at all. The list then stays empty, as the cases without changes
        // expect.
        if (TkbmMemTable* changes = w.Window->Comparison())
            for (changes->First(); !changes->Eof(); changes->Next())
                rows << changes->FieldByName(QStringLiteral("ORIGINAL_VALUE"))->AsString() + QStringLiteral(" > ")
                            + changes->FieldByName(QStringLiteral("CURRENT_VALUE"))->AsString() + QStringLiteral(": ")
                            + changes->FieldByName(QStringLiteral("DESCRIPTION"))->AsString();
        EXPECT_EQ(rows, c.Rows);
        // The grid has to show as many rows as the table behind it holds.
        EXPECT_EQ(w.Window->grdCompare->DisplayRowCount(), int(c.Rows.size()));
    }
}

// Three outcomes of a fuel measurement: an ordinary booking is asked, a quantity of zero passes
// without a word, and a network account booking gets a notice in place of the question.
TEST_F(CheckInWindowsTest, FuelLitresAreAddedOnlyWhenTheUserSaysSo)
{
    Status("RETURNED");
    auto dm = Loaded();
    TfrmCheckIn classic(dm.get());
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrNo; };
    classic.LitresLeft(12.5);
    EXPECT_EQ(LastMessage(), QStringLiteral("Would you like to add 12.5 litres to the booking fuel charge?"));
    // Cleared so that silence at zero litres can be told from the question asked before.
    m_presenter.Messages.clear();
    classic.LitresLeft(0);
    EXPECT_TRUE(m_presenter.Messages.isEmpty());
    Exec(QStringLiteral("update \"Booking\" set KTN_BOOKING = -1"));
    Exec(QStringLiteral("update \"Client\" set \"Account No\" = 'ACC1'"));
    // Loaded again, because the account details were changed in the database after the first load.
    auto ktn = Loaded();
    TfrmCheckIn ktnWindow(ktn.get());
    ktnWindow.LitresLeft(5);
    EXPECT_EQ(LastMessage(),
              QStringLiteral("This is a KTN Acccount Booking.  Fuel must be charged in a Sundry Invoice."));
}

// Goes through the whole way from the Check In button of the booking window to the stored CHECKED
// IN, with the setting deciding which layout opens.
TEST_F(CheckInWindowsTest, TheBookingWindowChecksAHireInToTheEndInEitherLayout)
{
    for (const bool newStyle : {false, true}) {
        // Both passes use booking B1. What the first one invoiced is removed, and the statements
        // below put its rows back on hire, or the second pass would start from a finished booking.
        Exec(QStringLiteral("delete from \"Invoice Item\" where \"BookingNo\" = 'B1'"));
        Exec(QStringLiteral("delete from \"Invoice Header\" where \"BookingNo\" = 'B1'"));
        Exec(QStringLiteral("update Setup set finish_outstanding_balance = -1, \"NoOutstandingCCBalances\" = 0"));
        Exec(QStringLiteral(
            "update \"Vehicle Stats\" set \"Status\" = 'ON HIRE' where \"Registration No\" = 'DM24 ABC'"));
        Exec(QStringLiteral(
            "update \"Booking\" set \"Status\" = 'ON HIRE', GRACE_MINUTES = 0, FINALINVOICED = 0, FINAL_INVOICE_NO = "
            "'', "
            "PendingReCalc = 0, \"Required Group\" = 'A', \"Required Rate\" = 'STD', \"Tariff No Used\" = 'tf-std-a'"));
        Exec(QStringLiteral(
            "update CHRGLINE set Rate1 = '40', No_Units = 3, No_Items = 1 where Charge_Line_Rec_ID = 'L1'"));
        // The check-in side is filled in completely and the radio agrees with the pre-rental
        // record, so the sheet itself gives no reason to stop.
        Exec(
            QStringLiteral("update \"BookVehicle\" set \"Status\" = 'ON HIRE', \"CI Mileage\" = 12100, \"PR Radio\" = "
                           "-1, \"CI Radio\" = -1, \"Fuel_No_Litres\" = 0, \"CI Condition\" = 'Clean'"));
        SetBool("BOOKING_USE_NEW_STYLE_CHECK_IN", newStyle);
        // The Setup table was changed by SQL, past the settings group, which has to read it again.
        QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
        // Releases the old cache before the next is made. The assignment alone would build the new
        // one first, and for a moment there would be two.
        m_cache.reset();
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QStringLiteral("HQ"));
        auto dm = Loaded();
        // After the planned return: no return dates to confirm.
        dm->Clock = [] { return TDateTime(60030.75); };
        QStringList forms;
        m_presenter.OnMessage = [](const TMessageRequest& R) { return R.Buttons.Contains(mbYes) ? mrYes : mrOk; };
        // Plays the user while the check-in window is open as a modal form. The return has to come
        // before the completion, because a booking on hire cannot be completed. Any other form is
        // just noted and confirmed.
        m_presenter.OnForm = [&forms](TForm& AForm) {
            forms << AForm.Caption();
            if (auto* window = dynamic_cast<TCheckInWindow*>(&AForm)) {
                window->ReturnClicked();
                window->CompleteClicked();
            }
            return mrOk;
        };
        TfrmBookingNew window(dm.get(), false);
        window.show();
        // A disabled button would ignore the click, and the checks below would then fail without
        // saying why.
        ASSERT_TRUE(window.btnCheckIn->isEnabled()) << newStyle;
        window.btnCheckIn->click();
        // Exactly one form opened. The return dates dialog would have added its own caption to the
        // list.
        EXPECT_EQ(forms, QStringList{newStyle ? QStringLiteral("Check In New") : QStringLiteral("Check In")});
        // Read from the database and not from the loaded booking, so it shows that the check-in
        // was saved.
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'")),
                  QStringLiteral("CHECKED IN"))
            << newStyle << " " << Asked().join(u'|').toStdString();
        EXPECT_EQ(Value(QStringLiteral("select \"CI Mileage\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
                  QStringLiteral("12100"));
        window.close();
    }
}

// Three ways to close, each with both answers in both layouts. Escape and the close box may be hit
// by accident and ask first; the window's own button is a deliberate choice and does not.
TEST_F(CheckInWindowsTest, EscapeAndTheCloseBoxAskBeforeTheWindowCloses)
{
    Status("ON HIRE");
    const QString question = QStringLiteral("Are you sure you wish to close the Check In window?");
    struct TWay
    {
        const char* Name;
        std::function<void(TCheckInWindow&)> Close;
        bool Asks;
    };
    const TWay ways[] = {
        {"Escape", [](TCheckInWindow& W) { QTest::keyClick(&W, Qt::Key_Escape); }, true},
        {"close box", [](TCheckInWindow& W) { W.close(); }, true},
        {"the window's own close button",
         [](TCheckInWindow& W) { emit W.ActionButton(TCheckInWindow::caClose)->Click(); }, false},
    };
    for (const bool newLayout : {false, true})
        for (const TWay& way : ways)
            for (const TModalResult answer : {mrNo, mrYes}) {
                SCOPED_TRACE(std::string(newLayout ? "new, " : "classic, ") + way.Name
                             + (answer == mrYes ? ", Yes" : ", No"));
                // Made for the classic layout too, which then works on its booking. The classic
                // window is declared after it and so is destroyed before that booking.
                TNewWindow w = NewWindow();
                std::unique_ptr<TfrmCheckIn> classic;
                if (!newLayout)
                    classic = std::make_unique<TfrmCheckIn>(w.Booking.get());
                // The rest of the test sees the common base, so one set of checks serves both
                // layouts.
                TCheckInWindow& window = newLayout ? static_cast<TCheckInWindow&>(*w.Window) : *classic;
                window.show();
                // Forgets whatever was said on opening, so the list below holds the closing
                // question alone.
                m_presenter.Messages.clear();
                // The answer under test goes to any box with a Yes button; a plain notice gets OK.
                m_presenter.OnMessage = [answer](const TMessageRequest& R) {
                    return R.Buttons.Contains(mbYes) ? answer : mrOk;
                };
                way.Close(window);
                EXPECT_EQ(Asked(), way.Asks ? QStringList{question} : QStringList());
                const bool closes = !way.Asks || answer == mrYes;
                // A confirmed close ends with mrOk by whichever way it came. After a No the result
                // must still be mrNone, since any other value would end a modal window.
                EXPECT_EQ(window.ModalResult(), closes ? mrOk : mrNone);
                // Checked for the asking ways only. For the window's own button the modal result
                // is the evidence.
                if (way.Asks)
                    EXPECT_EQ(window.isVisible(), !closes);
            }
}

// Both the return and the completion can ask about an incident. Within one showing the second step
// must keep quiet, but a window opened later asks again, because something may have come to light
// since.
TEST_F(CheckInWindowsTest, TheIncidentQuestionIsPutOnceAShowingWithNoAsItsDefault)
{
    // Undoes what SetUp switched off; without it the question does not arise.
    QuorvelConfigManager()->QuorvelNetworkConfigGroup()->SetQuorvelNetworkDriverRiskEnabled(true);
    const QString incident = QStringLiteral("Do you wish to report an incident with Quorvel Risk?");
    m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QStringLiteral("HQ"));
    const struct
    {
        const char* Name;
        bool CompleteInALaterShowing;
        int AskedInAll;
    } cases[] = {
        {"return and complete in one showing", false, 1},
        {"complete in a later showing", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs the booking back on hire and without an invoice, as the previous one
        // checked it in.
        Exec(QStringLiteral("delete from \"Invoice Item\" where \"BookingNo\" = 'B1'"));
        Exec(QStringLiteral("delete from \"Invoice Header\" where \"BookingNo\" = 'B1'"));
        Exec(QStringLiteral("update Setup set finish_outstanding_balance = -1, \"NoOutstandingCCBalances\" = 0"));
        Exec(QStringLiteral(
            "update \"Booking\" set \"Status\" = 'ON HIRE', GRACE_MINUTES = 0, FINALINVOICED = 0, FINAL_INVOICE_NO = "
            "'', "
            "PendingReCalc = 0, \"Required Group\" = 'A', \"Required Rate\" = 'STD', \"Tariff No Used\" = 'tf-std-a'"));
        Exec(QStringLiteral(
            "update CHRGLINE set Rate1 = '40', No_Units = 3, No_Items = 1 where Charge_Line_Rec_ID = 'L1'"));
        Exec(QStringLiteral(
            "update \"Vehicle Stats\" set \"Status\" = 'ON HIRE' where \"Registration No\" = 'DM24 ABC'"));
        Exec(
            QStringLiteral("update \"BookVehicle\" set \"Status\" = 'ON HIRE', \"CI Mileage\" = 12100, \"PR Radio\" = "
                           "-1, \"CI Radio\" = -1, "
                           "\"Fuel_No_Litres\" = 0, \"CI Condition\" = 'Clean'"));
        QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
        m_presenter.Messages.clear();
        // Declines the incident and agrees to everything else, so the return and the completion
        // both run through.
        m_presenter.OnMessage = [&incident](const TMessageRequest& R) {
            if (R.Text == incident)
                return mrNo;
            return R.Buttons.Contains(mbYes) ? mrYes : mrOk;
        };
        // After the planned return: no return dates to confirm.
        const auto afterTheReturn = [] { return TDateTime(60030.75); };
        TNewWindow w = NewWindow();
        w.Booking->Clock = afterTheReturn;
        w.Window->show();
        w.Window->ReturnClicked();
        // The second half needs a returned booking, so the test stops here if the first step
        // failed and lists what was asked.
        ASSERT_EQ(w.Booking->GetStatus(), QStringLiteral("RETURNED")) << Asked().join(u'|').toStdString();
        // Declared outside the block because the completion below may still use its window. In the
        // case with one showing it stays empty.
        TNewWindow later;
        if (c.CompleteInALaterShowing) {
            // The first window is hidden but kept alive, so the later one is a second window and
            // not the first reopened.
            w.Window->hide();
            // Loads the booking again and so starts from the RETURNED that the first window
            // stored.
            later = NewWindow();
            later.Booking->Clock = afterTheReturn;
            later.Window->show();
        }
        TCheckInWindow& completing = c.CompleteInALaterShowing ? *later.Window : *w.Window;
        completing.CompleteClicked();
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QStringLiteral("CHECKED IN"))
            << Asked().join(u'|').toStdString();
        // Picks the incident question out of the other messages, to count it and to look at how it
        // was put.
        QList<TMessageRequest> asked;
        for (const TMessageRequest& m : m_presenter.Messages)
            if (m.Text == incident)
                asked << m;
        ASSERT_EQ(asked.size(), c.AskedInAll);
        for (const TMessageRequest& m : asked) {
            EXPECT_EQ(m.Caption, QStringLiteral("Please Confirm"));
            // No is the default, so confirming the box without reading it does not start a report.
            EXPECT_EQ(m.DefaultResult, mrNo);
        }
    }
}

// Provokes a refusal from the server after the window has already accepted the return, and checks
// that its reason reaches the user word for word.
TEST_F(CheckInWindowsTest, ARefusedReturnShowsTheServersReasonInTheErrorBox)
{
    Status("ON HIRE");
    m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QStringLiteral("HQ"));
    for (const bool newLayout : {false, true}) {
        SCOPED_TRACE(newLayout ? "new" : "classic");
        // The number has a value when the booking is loaded, in each pass, so the missing value
        // comes from the edit below.
        Exec(QStringLiteral("update \"BookVehicle\" set KTN_VERSION_NO = 0"));
        TNewWindow w = NewWindow();
        w.Booking->Clock = [] { return TDateTime(60030.75); };
        std::unique_ptr<TfrmCheckIn> classic;
        if (!newLayout)
            classic = std::make_unique<TfrmCheckIn>(w.Booking.get());
        TCheckInWindow& window = newLayout ? static_cast<TCheckInWindow&>(*w.Window) : *classic;
        window.show();
        // Emptying a required field is accepted by the loaded rows and goes unnoticed until the
        // save, where the server turns the whole transaction down.
        TDataSet* rows = w.Booking->qryBookVehicle();
        rows->Edit();
        rows->FieldByName(QStringLiteral("KTN_VERSION_NO"))->Clear();
        rows->Post();
        m_presenter.Messages.clear();
        m_presenter.OnMessage = [](const TMessageRequest& R) { return R.Buttons.Contains(mbYes) ? mrYes : mrOk; };
        window.ReturnClicked();
        // Asking an empty list for its last element is not allowed, so this check comes before the
        // next line.
        ASSERT_FALSE(m_presenter.Messages.isEmpty());
        const TMessageRequest& shown = m_presenter.Messages.last();
        EXPECT_EQ(
            shown.Text,
            QStringLiteral(
                "Failed To Resolve Transaction\nThe field \"KTN_VERSION_NO\" of \"BookVehicle\" must have a value."));
        EXPECT_EQ(shown.DlgType, mtError);
        // Nothing of the failed transaction stays: the stored booking is still on hire.
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QStringLiteral("ON HIRE"));
    }
}

// ---------------------------------------------------------------- return dates

class ReturnDatesTest : public CheckInWindowsTest
{
protected:
    // Counts the rows of the loaded query, so the extensions have to be opened on the booking
    // before the count means anything.
    static int ExtensionRows(TCSBOOKING* ABooking) { return ABooking->qryBKExtension()->RecordCount(); }
};

// The dialog compares the charge-to on OK with the one it found. Setting it and putting it back
// therefore counts as no change: no extension row and no recalculation.
TEST_F(ReturnDatesTest, OnlyAChangedChargeToIsRecordedAndRecalculated)
{
    Status("ON HIRE");
    const struct
    {
        const char* Name;
        std::function<void(TfrmBookingCheckInDates&, TCSBOOKING*)> Edit;
        int Rows;
        bool Pending;
    } cases[] = {
        {"unchanged", [](TfrmBookingCheckInDates&, TCSBOOKING*) {}, 0, false},
        {"changed", [](TfrmBookingCheckInDates&, TCSBOOKING* B) { B->SetChargeToDateTime(TDateTime(60010.5)); }, 1,
         true},
        {"changed and changed back",
         [](TfrmBookingCheckInDates& D, TCSBOOKING* B) {
             B->SetChargeToDateTime(TDateTime(60010.5));
             D.ResetChargeTo();
         },
         0, false},
    };
    for (const auto& c : cases) {
        auto dm = Loaded();
        // Opened in advance, because OK writes the adjustment there and the test counts its rows.
        dm->OpenBookingExtensions(true);
        TfrmBookingCheckInDates dates(dm.get());
        dates.Prepare();
        c.Edit(dates, dm.get());
        dates.OKClicked();
        EXPECT_EQ(dates.ModalResult(), mrOk) << c.Name;
        EXPECT_EQ(dm->GetIsRecalcPending(), c.Pending) << c.Name;
        EXPECT_EQ(ExtensionRows(dm.get()), c.Rows) << c.Name;
        // Only a recorded change has a row whose note can be read.
        if (c.Rows) {
            dm->qryBKExtension()->First();
            EXPECT_EQ(dm->qryBKExtension()->FieldByName(QStringLiteral("Notes"))->AsString(),
                      QStringLiteral("System Adjustment at end of hire"));
        }
    }
    // The dialog cannot work without a booking and says so in its constructor.
    EXPECT_EQ(RefusalOf([] { TfrmBookingCheckInDates dates(nullptr); }), QStringLiteral("AOwner must be TCSBooking"));
}

// Charge-from is 60000.375, which is 09:00 on day 60000. An earlier moment is raised to it and a
// later one is taken as it is: 59990.25 becomes 60000.375, while 60005.25 stays.
TEST_F(ReturnDatesTest, TheChargeToButtonsNeverGoBeforeChargeFrom)
{
    Status("ON HIRE");
    const struct
    {
        const char* Name;
        double Now;
        const char* ReturnUpdate;
        bool UseReturn;
        double Expected;
    } cases[] = {
        {"now before charge-from", 59990.25, nullptr, false, 60000.375},
        {"now after charge-from", 60005.25, nullptr, false, 60005.25},
        {"return before charge-from", 60005.25, "\"ReturnDate\" = 59999, \"ReturnTime\" = '10:00'", true, 60000.375},
        {"return after charge-from", 60005.25, "\"ReturnDate\" = 60004, \"ReturnTime\" = '12:00'", true, 60004.5},
    };
    for (const auto& c : cases) {
        // No text means that the vehicle row is left alone; the cases that use the clock do not
        // look at the return.
        if (c.ReturnUpdate)
            Exec(QStringLiteral("update \"BookVehicle\" set %1").arg(QString::fromLatin1(c.ReturnUpdate)));
        auto dm = Loaded();
        // The time is copied into the function, which so does not depend on the case table.
        dm->Clock = [now = c.Now] { return TDateTime(now); };
        TfrmBookingCheckInDates dates(dm.get());
        dates.Prepare();
        c.UseReturn ? dates.SetChargeToReturn() : dates.SetChargeToNow();
        // Compared to within one second, a day having 86400 of them, because the fractions of a
        // day are not exact.
        EXPECT_NEAR(dm->GetChargeToDateTime().Value(), c.Expected, 1.0 / 86400) << c.Name;
    }
}

// Cancel after "Set to Now", "Set to Return Date & Time" or a typed charge-to leaves the booking
// as the dialog found it, and the next save stores none of it.
TEST_F(ReturnDatesTest, ACancelledReturnDialogLeavesTheChargeToAsItWas)
{
    Status("ON HIRE");
    const struct
    {
        const char* Name;
        std::function<void(TfrmBookingCheckInDates&)> Edit;
    } cases[] = {
        {"set to now", [](TfrmBookingCheckInDates& D) { D.btnNow->click(); }},
        {"set to return", [](TfrmBookingCheckInDates& D) { D.SetChargeToReturn(); }},
        {"now, then reset and now again",
         [](TfrmBookingCheckInDates& D) {
             // Reset puts the old charge-to back and the next click changes it again, so Cancel
             // still has something to undo after a reset.
             D.btnNow->click();
             D.btnReset->click();
             D.btnNow->click();
         }},
    };
    // Date and time are joined into one text, so a change in either shows in a single comparison.
    const QString stored = QStringLiteral(
        "select \"Required CI Date\" || ' ' || \"Required CI Time\" from \"Booking\" where \"Booking No\" = 'B1'");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString before = Value(stored);
        auto dm = Loaded();
        dm->Clock = [] { return TDateTime(60005.25); };
        const double chargeTo = dm->GetChargeToDateTime().Value();
        // Plays the user who edits the dialog and then cancels it. Any other form that opens is
        // cancelled untouched.
        m_presenter.OnForm = [&](TForm& AForm) {
            if (auto* dates = qobject_cast<TfrmBookingCheckInDates*>(&AForm))
                c.Edit(*dates);
            return mrCancel;
        };
        // The temporary dialog is destroyed at the end of this statement, so the checks below see
        // the booking on its own.
        EXPECT_EQ(TfrmBookingCheckInDates(dm.get()).ShowDates(), mrCancel);
        EXPECT_DOUBLE_EQ(dm->GetChargeToDateTime().Value(), chargeTo);
        // Saving is the real test: a value left behind in the loaded booking would be written now,
        // even though the cancel looked complete.
        ASSERT_TRUE(dm->SaveBooking());
        EXPECT_EQ(Value(stored), before);
    }
}

// Here the booking itself starts the return and opens the dialog. The clock is not replaced, so
// the real date is used, which is before day 60030 in 2064.
TEST_F(ReturnDatesTest, TheEngineAsksForAnEarlyReturnThroughTheDialog)
{
    Status("ON HIRE");
    m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QStringLiteral("HQ"));
    auto dm = Loaded();
    QString shown;
    m_presenter.OnForm = [&shown](TForm& AForm) {
        shown = AForm.Caption();
        return mrCancel;
    };
    // Day 60030 is ahead: the return is early, and a cancelled dialog stops it.
    EXPECT_EQ(RefusalOf([&] { dm->ReturnBooking(); }),
              QStringLiteral("Aborted at the Check In Dates stage by the user."));
    EXPECT_EQ(shown, QStringLiteral("Booking Return Dates"));
    // The return was stopped before the status moved on.
    EXPECT_EQ(dm->GetStatus(), QStringLiteral("ON HIRE"));
}

// The seconds are cut off and not rounded: 08:05:30 shows as 08:05, and 23:59:59 as 23:59 and not
// as the next midnight.
TEST_F(ReturnDatesTest, TheQuestionGivesTheReturnToTheMinuteAndTheDialogIsWideEnoughForIt)
{
    Status("ON HIRE");
    const struct
    {
        const char* ReturnTime;
        const char* Shown;
    } cases[] = {{"17:00", "17:00"}, {"08:05:30", "08:05"}, {"23:59:59", "23:59"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ReturnTime);
        Exec(QStringLiteral("update \"BookVehicle\" set \"ReturnTime\" = '%1'").arg(QString::fromLatin1(c.ReturnTime)));
        // The charge-to gets the same time as the return, because the dialog shows both and either
        // could lose its seconds.
        Exec(QStringLiteral("update \"Booking\" set \"Required CI Time\" = '%1'")
                 .arg(QString::fromLatin1(c.ReturnTime)));
        auto dm = Loaded();
        dm->OpenBookingExtensions(true);
        TfrmBookingCheckInDates dates(dm.get());
        dates.Prepare();
        // Shown so that the layout gives the label its real width, which is measured below.
        dates.show();
        const QString time = QString::fromLatin1(c.Shown);
        EXPECT_EQ(dates.lblQuestion->text(), QStringLiteral("This Booking is not due for Return until ")
                                                 + FormatDateTime(QStringLiteral("dd/mm/yyyy"), TDateTime(60030))
                                                 + QStringLiteral(" at ") + time
                                                 + QStringLiteral(".\nAre you sure you wish to Return it now ?"));
        EXPECT_EQ(dates.edOriginalChargeToTime->text(), time);
        EXPECT_EQ(dates.edOriginalReturnTime->text(), time);
        // Each line of the question is shown whole, on one line.
        const QFontMetrics metrics(dates.lblQuestion->font());
        // The question has its own line breaks, so each part is measured separately; one that is
        // too wide would be wrapped or cut.
        for (const QString& line : dates.lblQuestion->text().split(u'\n'))
            EXPECT_LE(metrics.horizontalAdvance(line), dates.lblQuestion->contentsRect().width()) << line.toStdString();
        // The minutes shown are not taken for a change of the seconds behind them.
        dates.OKClicked();
        // Behind a shown 08:05 the booking still holds 08:05:30. If OK read the edits back as
        // 08:05:00, it would record an adjustment that nobody made.
        EXPECT_EQ(ExtensionRows(dm.get()), 0);
        EXPECT_FALSE(dm->GetIsRecalcPending());
    }
}

// Each of the two subjects has a label for the good news and a memo for the conflicts, and only
// one of them is shown. An empty text selects the label.
TEST_F(ReturnDatesTest, TheServiceDetailsSayWhatDoesNotConflict)
{
    auto dm = Loaded();
    TBookingVehicleServiceDetails details(dm.get());
    details.Fill(QString(), QString());
    EXPECT_EQ(details.lblExit->text(),
              QStringLiteral("This booking does not conflict with Vehicle Exit Dates or Distance"));
    EXPECT_EQ(details.lblServices->text(),
              QStringLiteral("This booking does not conflict with Vehicle Service, MOT or Inspection Dates"));
    EXPECT_TRUE(details.mmExit->isHidden());
    details.Fill(QStringLiteral("Exit date 01/02/2025"), QStringLiteral("MOT due 03/04/2025, Service due 05/06/2025"));
    // The conflicts arrive as one text with commas between them and are shown one to a line.
    EXPECT_EQ(details.mmServices->toPlainText(), QStringLiteral("MOT due 03/04/2025\nService due 05/06/2025"));
    EXPECT_FALSE(details.mmExit->isHidden());
    EXPECT_TRUE(details.lblExit->isHidden());
}

} // namespace
