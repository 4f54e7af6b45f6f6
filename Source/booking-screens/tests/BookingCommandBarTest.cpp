/*
 * Checks which command buttons the booking window offers for a booking's status, kind, site and
 * time, and what some of them do when used. Each case writes the booking row, optionally signs in
 * at a site through a lookup cache, loads a data module, sets its clock or flags and only then
 * builds the window. The expected sets are compared whole, so an extra button fails a case just as
 * a missing one does. The last test runs a check-out with doubles in place of the tag check, the
 * client windows and the insurance window.
 */
#include "BookingClientsDouble.h"
#include "BookingScreensFixture.h"
#include "LookupCache.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking/IBookingClientTags.h"
#include "Source/booking/IBookingClients.h"
#include "Source/booking/IBookingDetailWindows.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/controls/uQuorvelButton.h"
#include "Common/uVCLApplication.h"
#include "ui/LayoutGroups.h"
#include "vcl/Exceptions.h"

#include <QScopeGuard>

#include <QSet>

namespace {

class BookingCommandBarTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        // Starts each test with driver risk off, so the expected button sets need no risk buttons
        // unless a test turns it on.
        QuorvelConfigManager()->QuorvelNetworkConfigGroup()->SetQuorvelNetworkDriverRiskEnabled(false);
    }
    void TearDown() override
    {
        // The cache was built on the application's client, so it goes before the base fixture is
        // taken down.
        m_cache.reset();
        BookingScreensTest::TearDown();
    }
    // Asks isHidden and not isVisible, so a button counts by its own setting, whatever the state
    // of the widgets around it.
    static QSet<QString> Shown(TfrmBookingNew& AWindow)
    {
        QSet<QString> shown;
        for (QWidget* w : AWindow.lcgCommandButtons->Controls())
            if (!w->isHidden())
                shown << w->objectName();
        return shown;
    }
    // Null stands for not being signed in at any site.
    std::unique_ptr<TLookupCache> m_cache;
};

TEST_F(BookingCommandBarTest, TheStatusAndKindOfTheBookingChooseTheButtonsShown)
{
    const QSet<QString> base{QStringLiteral("btnCancel"), QStringLiteral("btnOK"), QStringLiteral("btnPrint"),
                             QStringLiteral("btnViewMobileJobs"), QStringLiteral("btnViewDocuments")};
    // Copies the common five buttons and adds the case's own, so base stays unchanged for the next
    // row.
    const auto with = [&base](std::initializer_list<const char*> AMore) {
        QSet<QString> set = base;
        for (const char* name : AMore)
            set << QString::fromLatin1(name);
        return set;
    };
    struct TCase
    {
        const char* Name;
        const char* Update; // of the booking row
        const char* Site;   // signed in at; nullptr: nowhere
        double Now;         // the module's clock (pick-up is day 60000 09:00, return day 60030 17:00)
        QSet<QString> Expected;
    };
    // The Rival rows turn on elapsed time. Pick-up is at 60000.375, so 60002.5 is over two days
    // later and Back is gone, while 60000.8 is about ten hours later and Back remains. Return is
    // at 60030.71, so 60032.8 is again more than two days on. The ordinary hire keeps Back at the
    // same 60002.5, which shows that the limit belongs to the Rival kind.
    const TCase cases[] = {
        {"enquiry", "\"Status\" = 'ENQUIRY'", nullptr, 59990, with({"btnUnconfirmed", "btnConfirm"})},
        {"unconfirmed", "\"Status\" = 'UNCONFIRMED'", nullptr, 59990, with({"btnCancelBooking", "btnConfirm"})},
        {"booked", "\"Status\" = 'BOOKING'", nullptr, 59990, with({"btnCheckOut", "btnCancelBooking"})},
        {"placed with a supplier", "\"Status\" = 'BOOKING', \"CResAssignStatus\" = 'B'", nullptr, 59990,
         with({"btnCompleteBooking", "btnCancelBooking"})},
        {"checking out", "\"Status\" = 'CHECKING OUT'", nullptr, 59990,
         with({"btnCheckOut", "btnCancelBooking", "btnBack"})},
        {"on hire", "\"Status\" = 'ON HIRE'", nullptr, 60002.5,
         with({"btnCreateMobileJob", "btnExtendHire", "btnCheckIn", "btnBack"})},
        {"on hire, Rival, two days after pick-up", "\"Status\" = 'ON HIRE', RIVAL_INSURANCE = 1", nullptr, 60002.5,
         with({"btnCreateMobileJob", "btnExtendHire", "btnCheckIn"})},
        {"on hire, Rival, hours after pick-up", "\"Status\" = 'ON HIRE', RIVAL_INSURANCE = -1", nullptr, 60000.8,
         with({"btnCreateMobileJob", "btnExtendHire", "btnCheckIn", "btnBack"})},
        {"on hire, VIS", "\"Status\" = 'ON HIRE', RIVAL_INSURANCE = 2", nullptr, 60002.5,
         with({"btnCreateMobileJob", "btnExtendHire", "btnCheckIn", "btnBack", "btnVISClaim"})},
        {"returned", "\"Status\" = 'RETURNED'", nullptr, 60031, with({"btnCreateMobileJob", "btnBack", "btnCheckIn"})},
        {"returned, Rival, two days after return", "\"Status\" = 'RETURNED', RIVAL_INSURANCE = 1", nullptr, 60032.8,
         with({"btnCreateMobileJob", "btnCheckIn"})},
        {"finalised, placed with a supplier", "\"Status\" = 'FINALISED', \"CResAssignStatus\" = 'B'", nullptr, 60031,
         base},
        {"transfer", "\"Status\" = 'TRANSFER'", nullptr, 60031, base},
        {"central, at another site",
         "\"Status\" = 'CENTRAL', \"CResBooking\" = -1",
         "NTH",
         59990,
         {QStringLiteral("btnAccept"), QStringLiteral("btnReject"), QStringLiteral("btnCancel")}},
        {"central, at central reservations",
         "\"Status\" = 'CENTRAL', \"CResBooking\" = -1",
         "HQ",
         59990,
         {QStringLiteral("btnCancel"), QStringLiteral("btnSaveAsBooking"), QStringLiteral("btnSaveAsEnquiry"),
          QStringLiteral("btnPrint")}},
        {"central-reservation booking on hire away from central reservations",
         "\"Status\" = 'ON HIRE', \"CResBooking\" = -1", "NTH", 60002.5,
         with({"btnCreateMobileJob", "btnCheckIn", "btnBack"})},
    };
    for (const TCase& c : cases) {
        // Puts back the columns that only some cases set, or a supplier or Rival mark would carry
        // over into later rows. Status needs no reset, as each case sets it.
        Exec(QStringLiteral(
            "update \"Booking\" set \"CResAssignStatus\" = NULL, RIVAL_INSURANCE = 0, \"CResBooking\" = 0"));
        Exec(QStringLiteral("update \"Booking\" set %1").arg(QString::fromLatin1(c.Update)));
        // The old cache is dropped first; otherwise the new one would be constructed while the old
        // one was still alive.
        m_cache.reset();
        if (c.Site)
            m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QString::fromLatin1(c.Site));
        auto dm = Loaded();
        // Set before the window is built, because the choice of buttons depends on the time.
        dm->Clock = [now = c.Now] { return TDateTime(now); };
        TfrmBookingNew window(dm.get(), false);
        window.show();
        const QSet<QString> shown = Shown(window);
        EXPECT_EQ(shown, c.Expected) << c.Name << ": " << QStringList(shown.values()).join(u' ').toStdString();
        // A shown button is usable exactly when its action is served here.
        for (QWidget* w : window.lcgCommandButtons->Controls())
            if (!w->isHidden())
                EXPECT_EQ(w->isEnabled(), window.IsServed(w)) << c.Name << " " << w->objectName().toStdString();
    }
}

TEST_F(BookingCommandBarTest, TheRiskButtonsFollowTheDriverRiskSettingOnceBooked)
{
    // The setting alone is not enough: an enquiry shows no risk buttons even with it on, whereas a
    // returned booking still does.
    const struct
    {
        const char* Status;
        bool RiskEnabled;
        bool Shown;
    } cases[] = {
        {"BOOKING", true, true}, {"BOOKING", false, false}, {"ENQUIRY", true, false}, {"RETURNED", true, true}};
    for (const auto& c : cases) {
        QuorvelConfigManager()->QuorvelNetworkConfigGroup()->SetQuorvelNetworkDriverRiskEnabled(c.RiskEnabled);
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1'").arg(QString::fromLatin1(c.Status)));
        auto dm = Loaded();
        // The module has a flag of its own beside the configuration, and both are given the same
        // value before the window is built.
        dm->NetworkDriverRiskEnabled = c.RiskEnabled;
        TfrmBookingNew window(dm.get(), false);
        window.show();
        EXPECT_EQ(!window.btnRiskCheck->isHidden(), c.Shown) << c.Status << c.RiskEnabled;
        EXPECT_EQ(!window.btnMakeRiskReport->isHidden(), c.Shown) << c.Status << c.RiskEnabled;
        // The risk check runs only when the service answered.
        if (c.Shown) {
            // The button is on show, yet the click must end in a message when the service is
            // marked as unavailable.
            dm->RiskSystemAvailable = false;
            window.RiskCheckClicked();
            EXPECT_EQ(LastMessage(), QStringLiteral("Quorvel Risk is not currently available"));
        }
    }
}

TEST_F(BookingCommandBarTest, BackRefusesATransferBooking)
{
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'TRANSFER'"));
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    QStringList handled;
    // The error raised by going back is delivered to the application's handler and does not reach
    // the test as an exception, so it is rethrown there to read its text.
    Application().OnException = [&handled](std::exception_ptr E) {
        try {
            std::rethrow_exception(E);
        } catch (const Exception& e) {
            handled << e.Message();
        }
    };
    // The handler refers to the local list, so it must be removed before that list goes. The guard
    // is declared later and therefore runs first, even if the test leaves early.
    const auto restore = qScopeGuard([] { Application().OnException = nullptr; });
    window.BackClicked();
    EXPECT_EQ(handled, QStringList{QStringLiteral("You cannot back up a transfer booking.")});
    // The refusal must come before any change of status.
    EXPECT_EQ(dm->GetStatus(), QStringLiteral("TRANSFER"));
}

class TTags : public IBookingClientTags
{
public:
    // Answers yes at whatever stage it is asked, so tags give the check-out no reason to stop.
    bool CheckClientTagsForStage(const QString&, const QString&, int) override { return true; }
};

class TInsuranceWindow : public IBookingDetailWindows
{
public:
    int Shown = 0;
    int ShowDeliveryCollectionDetails(TCSBOOKING*) override { return mrCancel; }
    // The comma operator counts the call first and then returns mrCancel, as if the user had
    // closed the window without changes.
    int ShowBookingInsurance(TCSBOOKING*, bool) override { return ++Shown, mrCancel; }
};

TEST_F(BookingCommandBarTest, ACheckOutTheClientsCoverDoesNotSpanAsksWhetherToViewTheInsurance)
{
    TTags tags;
    TBookingClientsDouble clients;
    TInsuranceWindow insurance;
    // The registrations are declared after the doubles they point to, so they are released before
    // those are destroyed.
    TRegistration bookingClientTagsRegistration =
        TUIManagerRegistry::Register<IBookingClientTags>([&tags] { return &tags; });
    TRegistration bookingClientsRegistration =
        TUIManagerRegistry::Register<IBookingClients>([&clients] { return &clients; });
    TRegistration bookingDetailWindowsRegistration =
        TUIManagerRegistry::Register<IBookingDetailWindows>([&insurance] { return &insurance; });
    // The client's own policy ended before the hire starts.
    Exec(QStringLiteral("update \"Booking\" set \"Use_Client_INS\" = -1, PendingReCalc = 0"));
    // Both sites are set to HQ, the site the cache signs in at below.
    Exec(QStringLiteral("update \"BookVehicle\" set \"ReturnSite\" = 'HQ', \"Current Site\" = 'HQ'"));
    // The cover ends on day 59990 at 17:00, some ten days before the pick-up on day 60000.
    Exec(
        QStringLiteral("insert into \"Booking Insurance\" (\"Booking No\", \"Starting Date\", \"Starting Time\", "
                       "\"Ending Date\", \"Ending Time\") "
                       "values ('B1', 59900, '08:00', 59990, '17:00')"));
    const QString question =
        QStringLiteral("The Client's Insurance Policy has already expired\r\nDo you wish to view the insurance?");
    for (const TModalResult answer : {mrNo, mrYes}) {
        insurance.Shown = 0;
        QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QStringLiteral("HQ"));
        auto dm = Loaded();
        // Ten in the morning on the pick-up day, an hour after the hire was due to start.
        dm->Clock = [] { return TDateTime(60000 + 10.0 / 24); };
        QStringList asked;
        // The insurance question gets the answer under test. Any other message offering Yes gets
        // Yes, and the rest get OK, so the check-out is not stopped by a different question on the
        // way.
        m_presenter.OnMessage = [&](const TMessageRequest& ARequest) {
            asked << ARequest.Text;
            return ARequest.Text == question ? answer : ARequest.Buttons.Contains(mbYes) ? mrYes : mrOk;
        };
        TfrmBookingNew window(dm.get(), false);
        window.show();
        // click() does nothing on a disabled button, so without this check a missing question
        // would be hard to explain.
        ASSERT_TRUE(window.btnCheckOut->isEnabled());
        window.btnCheckOut->click();
        EXPECT_TRUE(asked.contains(question)) << asked.join(u'|').toStdString();
        EXPECT_EQ(insurance.Shown, answer == mrYes ? 1 : 0);
        // Looking at the insurance or declining to makes no difference to the stored status: in
        // both passes the booking is still not on hire.
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QStringLiteral("BOOKING"));
        m_cache.reset();
    }
}

} // namespace
