/*
 * Checks what the booking window's vehicle and broker tabs offer, refuses and save. The rule table
 * calls the static Offer function directly, with no window; the other tests load booking B1, run
 * the window's user interface pass, click a button and look at the messages, the buttons and the
 * stored rows. Rows a test needs changed are written before Loaded() reads the booking. The broker
 * tests answer the portal's calls from a local server and replace process-wide settings and hooks,
 * which the fixture saves and puts back.
 */
#include "BookingWindowTabFixture.h"

#include "Source/booking-screens/UfrmBookingNew.h"
#include "LocalHttpServer.h"
#include "ClientCommon/testsupport/LoggedOnTokenScope.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uWEX.h"
#include "ClientCommon/uWexBrokerHTTP.h"
#include "Source/booking-screens/uBookingBrokerRegion.h"
#include "Source/booking-screens/uBookingVehicleRegion.h"
#include "Source/booking/UCSBOOKING.h"
#include "portal/uWEXPkey.h"
#include "ui/PageControl.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"

#include <QLabel>
#include <QGroupBox>
#include <QScopeGuard>
#include <QUrlQuery>

namespace {

using TState = TBookingVehicleRegion::TState;
using TOffer = TBookingVehicleRegion::TOffer;

TEST(VehicleTabRulesTest, TheBookingsStateDecidesWhatTheVehicleRowsOffer)
{
    // Pre-hire, during hire, placed with a supplier, planned changeover, focused seq no, rows,
    // CENTRAL, central-reservation booking, central-reservation site, broker-network account.
    const struct
    {
        // The names matter when a case fails, as the trace shows the name and not the state's bare
        // values.
        const char* Name;
        // Rows give six, nine or ten values, and the flags left out take their defaults. {false,
        // true, false, true, 1, 2} reads as on hire, no supplier, changeover planned, with row 1
        // of 2 focused.
        TState State;
        // In these cases a hire offers a new changeover unless one is planned, and a check-in
        // while the focused number is below the row count (1 of 2, but not 2 of 2). Transfer goes
        // with being on hire, except for a central booking at a branch whose account is not on the
        // broker network. Sites can be edited before the hire alone.
        bool Select, Brokered, NewChangeover, CheckIn, Planned, Transfer, Sites;
    } cases[] = {
        {"pre-hire", {true, false, false, false, 1, 1}, true, false, false, false, false, false, true},
        {"pre-hire with a supplier", {true, false, true, false, 1, 1}, false, true, false, false, false, false, true},
        {"on hire", {false, true, false, false, 1, 1}, false, false, true, false, false, true, false},
        {"on hire with a planned changeover",
         {false, true, false, true, 1, 2},
         false,
         false,
         false,
         true,
         true,
         true,
         false},
        {"the replaced row focused", {false, true, false, false, 1, 2}, false, false, true, true, false, true, false},
        {"the current row focused", {false, true, false, false, 2, 2}, false, false, true, false, false, true, false},
        {"after hire", {false, false, false, false, 2, 2}, false, false, false, false, false, false, false},
        {"a planned row after hire",
         {false, false, false, true, 2, 2},
         false,
         false,
         false,
         false,
         false,
         false,
         false},
        {"central at a central site",
         {true, false, false, false, 1, 1, true, true, true},
         true,
         false,
         false,
         false,
         false,
         false,
         true},
        {"central elsewhere",
         {true, false, false, false, 1, 1, true, true, false},
         true,
         false,
         false,
         false,
         false,
         false,
         true},
        {"central booking on hire at a branch",
         {false, true, false, false, 1, 1, false, true, false},
         false,
         false,
         true,
         false,
         false,
         false,
         false},
        {"central booking on hire at a central site",
         {false, true, false, false, 1, 1, false, true, true},
         false,
         false,
         true,
         false,
         false,
         true,
         false},
        {"central network account on hire at a branch",
         {false, true, false, false, 1, 1, false, true, false, true},
         false,
         false,
         true,
         false,
         false,
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TOffer offer = TBookingVehicleRegion::Offer(c.State);
        EXPECT_EQ(offer.SelectVehicle, c.Select);
        EXPECT_EQ(offer.NewBrokeredVehicle, c.Brokered);
        EXPECT_EQ(offer.NewChangeover, c.NewChangeover);
        EXPECT_EQ(offer.CheckInChangeover, c.CheckIn);
        // Performing and cancelling share one expected flag: a planned changeover must offer both
        // or neither.
        EXPECT_EQ(offer.PerformPlannedChangeover, c.Planned);
        EXPECT_EQ(offer.CancelPlannedChangeover, c.Planned);
        EXPECT_EQ(offer.Transfer, c.Transfer);
        EXPECT_EQ(offer.SitesEditable, c.Sites);
    }
}

using VehicleTabTest = BookingWindowTabTest;

TEST_F(VehicleTabTest, ALockedRowIsRefusedBeforeAnySearchAndTheButtonsFollowTheStatus)
{
    // The lock column holds -1 for true. It is set before the booking is loaded, so the window
    // opens on a row already locked.
    Exec(
        QStringLiteral("update \"BookVehicle\" set \"Lock Allocated Reg No\" = -1, BOOKING_LOCK_REASON_ID = 'GENERAL' "
                       "where \"BKVeh\" = 'V1'"));
    auto booking = Loaded();
    TfrmBookingNew window(booking.get(), false);
    window.DoAllUI();
    TBookingVehicleRegion* region = window.VehicleRegion();
    // The lock does not hide the button. It is offered as for any pre-hire booking, and the
    // refusal comes on the click.
    EXPECT_FALSE(region->btnSelectVehicle->isHidden());
    EXPECT_TRUE(region->btnNewChangeover->isHidden());
    // Emptied just before the click, so a form found in the list afterwards could only come from
    // it.
    m_presenter.Forms.clear();
    region->btnSelectVehicle->click();
    EXPECT_EQ(LastMessage(), TBookingVehicleRegion::LockedText);
    EXPECT_TRUE(m_presenter.Forms.isEmpty());
}

TEST_F(VehicleTabTest, AHireWithAPlannedChangeoverOffersItAndTheRowsCanBeWalked)
{
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ON HIRE' where \"Booking No\" = 'B1'"));
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'ON HIRE' where \"BKVeh\" = 'V1'"));
    // The added row has sequence number -1 and is still at BOOKING while the first is ON HIRE;
    // this is the planned changeover the buttons respond to.
    Exec(QStringLiteral(
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", \"PUDate\", "
        "\"PUTime\", \"ReturnDate\", \"ReturnTime\") values ('V2', 'B1', -1, 'BOOKING', 'DM25 RDY', 60020, '12:00', "
        "60030, '17:00')"));
    auto booking = Loaded();
    TfrmBookingNew window(booking.get(), false);
    window.show();
    window.DoAllUI();
    TBookingVehicleRegion* region = window.VehicleRegion();
    // Each focused row runs the tab's pass, which walks the rows itself.
    for (const char* row : {"V2", "V1"}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(booking->qryBookVehicle()->Locate(QStringLiteral("BKVeh"), QString::fromLatin1(row)));
        EXPECT_FALSE(region->btnPerformPlannedChangeover->isHidden());
        EXPECT_FALSE(region->btnCancelPlannedChangeover->isHidden());
        EXPECT_TRUE(region->btnNewChangeover->isHidden());
        // The pass moves the cursor while it walks, so it has to return to the row it started
        // from; otherwise focusing V2 could leave the user editing V1.
        EXPECT_EQ(booking->qryBookVehicle()->FieldByName(QStringLiteral("BKVeh"))->AsString(),
                  QString::fromLatin1(row));
    }
}

TEST_F(VehicleTabTest, ALockNeedsTheRightAndALockedRowGetsTheGeneralReason)
{
    // The right is a hook shared by the whole process. The guard puts the old one back however the
    // test ends, which also drops the lambda that refers to this test's locals.
    const auto saved = TBookingVehicleRegion::LockRight();
    const auto restore = qScopeGuard([&] { TBookingVehicleRegion::LockRight() = saved; });
    // Refused goes first, so the allowed pass starts from a row that no earlier pass has locked.
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "refused");
        auto booking = Loaded();
        TfrmBookingNew window(booking.get(), false);
        window.show();
        window.DoAllUI();
        QStringList asked;
        TBookingVehicleRegion::LockRight() = [&](const QString& ABookingNo) {
            asked << ABookingNo;
            return allowed;
        };
        window.VehicleRegion()->chkLock->click();
        // Compares the whole list, so asking twice for one click would fail as well as asking
        // about another booking.
        EXPECT_EQ(asked, QStringList{QStringLiteral("B1")});
        TDataSet* row = booking->qryBookVehicle();
        // After a refusal both columns must read as untouched: no lock and no reason. A lock
        // without its reason, or the reverse, fails.
        EXPECT_EQ(row->FieldByName(QStringLiteral("Lock Allocated Reg No"))->AsInteger(), allowed ? -1 : 0);
        EXPECT_EQ(row->FieldByName(QStringLiteral("BOOKING_LOCK_REASON_ID"))->AsString(),
                  allowed ? QStringLiteral("GENERAL") : QString());
        // Whichever way the right is answered, the click must not leave the row in edit mode.
        EXPECT_NE(row->State(), dsEdit);
    }
}

// The broker network's portal on 127.0.0.1 for company "c1": the log-on token, the supplier of a
// placed booking and its removal; the browser only records what it is asked to open.
class BrokerTabTest : public BookingWindowTabTest
{
protected:
    void SetUp() override
    {
        BookingWindowTabTest::SetUp();
        // Saved after the base set-up and put back before the base tear-down, so the base class
        // finds its own values again.
        m_savedSettings = OnlineServiceSettings();
        m_savedAccess = WEXPortalUserAccess();
        m_savedOpener = TWEXBrowser::Opener();
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("c1"); };
        // The address is taken once and copied into the lambda. The company key "c1" follows it in
        // the paths, as in /rest/c1/login/.
        const QString url = m_portal.Url(QStringLiteral("rest/"));
        OnlineServiceSettings().WEXRestServiceURL = [url] { return url; };
        auto* user = new TAuthenticatedUser();
        user->SetId(QStringLiteral("u1"));
        user->SetUserName(QStringLiteral("ann"));
        user->SetPassword(QStringLiteral("pw"));
        // The member holds the user for as long as the fixture lives, because the hook below hands
        // it out on request.
        m_user = user;
        // Cleared first, so that no hook other than the one set next is left over from before.
        WEXPortalUserAccess() = {};
        WEXPortalUserAccess().GetAuthorisedUser = [this](const QString&) { return m_user; };
        // Stands in for the browser: it notes the address and reports success, so no page is
        // opened.
        TWEXBrowser::Opener() = [this](const QUrl& AUrl) {
            m_opened << AUrl;
            return true;
        };
        SetBool("GENERAL_BROKER_SYSTEM", true);
        // Together with the next two updates this gives a booking that passes the checks on
        // status, postcode and supplier rate. The refusal cases then spoil one of these values at
        // a time.
        Exec(QStringLiteral("update \"BookVehicle\" set DELIVERY_ADDRESS_POSTCODE = 'AB1 2CD' where \"BKVeh\" = 'V1'"));
        Exec(
            QStringLiteral("update \"Booking\" set \"Status\" = 'BOOKING', \"Required Group\" = 'A', \"Tariff No "
                           "Used\" = 'tf-std-a' where \"Booking No\" = 'B1'"));
        Exec(QStringLiteral("update TARIFF set SUPPLIER_TARIFF_NO = 'SUP-A' where Tariff_No = 'tf-std-a'"));
    }
    void TearDown() override
    {
        // The shared instances go before the settings are put back, so none that worked against
        // this portal is left for a later test.
        for (auto free : {&TWexBrokerHTTP::FreeInstance, &TWEXHelper::FreeInstance})
            free();
        OnlineServiceSettings() = m_savedSettings;
        WEXPortalUserAccess() = m_savedAccess;
        TWEXBrowser::Opener() = m_savedOpener;
        BookingWindowTabTest::TearDown();
    }
    // Gives the method and path of the requests in the order the server recorded them, for
    // instance "POST /rest/c1/login/" and what follows.
    QStringList Targets() const
    {
        QStringList targets;
        for (const auto& r : m_portal.Requests())
            targets << QString::fromLatin1(r.Method + ' ' + r.Target);
        return targets;
    }

    // Read when a removal request arrives, not when the server is built, so a test can change the
    // answer between passes.
    int m_removeStatus = 200;
    const TLoggedOnTokenScope m_logOn; // the portal calls act for a logged-on user
    // Answers are picked by a part of the path. The log-on token comes with a line end that must
    // be gone when it reaches the portal address, where "tok-1" is expected. An unknown path gets
    // 404, so an unplanned call does not pass for a success.
    TLocalHttpServer m_portal{[this](const TLocalHttpServer::Request& ARequest) {
        if (ARequest.Target.contains("/login/"))
            return TLocalHttpServer::Text("tok-1\r\n");
        if (ARequest.Target.contains("/getSupplierAndLocationName/"))
            return TLocalHttpServer::Text(
                R"({"supplierName":"Vale Hire","supplierLocationName":"Vale Depot","supplierPhoneNo":"0100 200"})");
        if (ARequest.Target.contains("/removeBookingFromSupplier/"))
            return TLocalHttpServer::Text("", m_removeStatus);
        return TLocalHttpServer::Text("Not found", 404);
    }};
    QList<QUrl> m_opened;
    TIntf<IUser> m_user;

private:
    TOnlineServiceSettings m_savedSettings;
    TWEXPortalUserAccess m_savedAccess;
    TWEXBrowser::TOpener m_savedOpener;
};

TEST_F(BrokerTabTest, TheAvailabilitySearchRefusesInOrderThenOpensThePortalsFindPage)
{
    // A refusal case spoils one value and leaves the others good, so its message can be traced to
    // that one check. The last two spoil nothing and differ in the button clicked.
    const struct
    {
        const char* Name;
        const char* Setup;
        TModalResult Confirm;
        bool WithGroup;
        const char* Refusal;
    } cases[] = {
        {"an enquiry not confirmed", "update \"Booking\" set \"Status\" = 'ENQUIRY'", mrNo, true,
         "Suppliers cannot be assigned on an enquiry"},
        {"no delivery postcode", "update \"BookVehicle\" set DELIVERY_ADDRESS_POSTCODE = NULL", mrYes, true,
         "Please ensure you have entered a delivery postcode"},
        {"a rate without a supplier rate", "update TARIFF set SUPPLIER_TARIFF_NO = NULL", mrYes, true,
         "Please ensure the selected rate has valid supplier rate"},
        {"for the group", "", mrYes, true, ""},
        {"general", "", mrYes, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (*c.Setup)
            Exec(QString::fromLatin1(c.Setup));
        // Without this the last two cases would read the refusal of the case before them instead
        // of an empty message.
        m_presenter.Messages.clear();
        // Confirm answers the enquiry question alone; other messages get OK. With mrNo the search
        // ends in the enquiry refusal.
        m_presenter.OnMessage = [&](const TMessageRequest& ARequest) {
            return ARequest.Text == TBookingBrokerRegion::EnquiryQuestion ? c.Confirm : mrOk;
        };
        m_opened.clear();
        auto booking = Loaded();
        TfrmBookingNew window(booking.get(), false);
        window.show();
        window.DoAllUI();
        TBookingBrokerRegion* region = window.BrokerRegion();
        (c.WithGroup ? region->btnFindGroupAvailability : region->btnGeneralAvailability)->click();
        EXPECT_EQ(LastMessage(), QString::fromLatin1(c.Refusal));
        // An assertion that stops the test, because the code below takes the first opened address
        // and the list must not be empty there.
        ASSERT_EQ(m_opened.size(), *c.Refusal ? 0 : 1);
        if (*c.Refusal) {
            // The fixture's set-up runs once for the whole test, not once per case. All three
            // values are written back whichever one was spoiled, so the next case starts from a
            // good booking.
            for (const char* undo : {"update \"Booking\" set \"Status\" = 'BOOKING'",
                                     "update \"BookVehicle\" set DELIVERY_ADDRESS_POSTCODE = 'AB1 2CD'",
                                     "update TARIFF set SUPPLIER_TARIFF_NO = 'SUP-A' where Tariff_No = 'tf-std-a'"})
                Exec(QString::fromLatin1(undo));
            continue;
        }
        // The page address and its query are compared apart, so a wrong parameter shows up by
        // name. This address goes to the browser hook, not to the local server, which is why the
        // log-on stays the server's last request.
        const QUrl opened = m_opened.first();
        EXPECT_EQ(opened.toString(QUrl::RemoveQuery), QStringLiteral("https://bookings.ktn.example/quorvel/find"));
        const QUrlQuery query(opened);
        const TDateTime from = booking->GetChargeFromDateTime(), to = booking->GetChargeToDateTime();
        // The order counts, as whole lists are compared. Ids are encoded with the company key as
        // suffix, and the party id is built from an empty id and that suffix. Dates come from the
        // booking's charge period, to the second.
        QStringList expected = {
            QStringLiteral("startDate=") + from.ToQDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
            QStringLiteral("endDate=") + to.ToQDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
            QStringLiteral("brokerBookingId=")
                + TWEXPkey::EncodePkeyWithSuffix(QStringLiteral("B1"), QStringLiteral("c1")),
            QStringLiteral("location=AB1 2CD"),
            QStringLiteral("schemeId=KTNB2B"),
            QStringLiteral("token=tok-1"),
            QStringLiteral("userId=") + TWEXPkey::EncodePkeyWithSuffix(QStringLiteral("u1"), QStringLiteral("c1")),
            QStringLiteral("brokerPartyId=") + TWEXPkey::EncodePkeyWithSuffix(QString(), QStringLiteral("c1"))};
        // The group id comes last, and the general search must not send it at all; an extra entry
        // would make the lists differ.
        if (c.WithGroup)
            expected << QStringLiteral("groupId=")
                            + TWEXPkey::EncodePkeyWithSuffix(QStringLiteral("A"), QStringLiteral("c1"));
        QStringList got;
        // Values are fully decoded, so the postcode is compared with its plain space. Repeated
        // parameters would stay in the list and be noticed.
        for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
            got << name + u'=' + value;
        EXPECT_EQ(got, expected);
        // The booking is saved before the portal is asked.
        EXPECT_TRUE(Targets().last().startsWith(u"POST /rest/c1/login/"));
    }
}

TEST_F(BrokerTabTest, APlacedBookingShowsItsSupplierAndCanBeRemovedFromIt)
{
    Exec(QStringLiteral(
        "update \"Booking\" set BROKER_BOOKING_ID = 'NET-9', SUPPLIER_ID = 'SUP1', SUPPLIER_LOCATION_ID = 'LOC1', "
        "KTN_BOOKING = -1, KTN_RES_REF = 'R-77' where \"Booking No\" = 'B1'"));
    // The refused removal has to come first: it leaves the supplier on the booking for the second
    // pass. The other way round there would be nothing left to remove.
    const struct
    {
        const char* Name;
        int Status;
        const char* Message;
        const char* Supplier;
    } cases[] = {
        {"refused by the portal", 500, "Failed to remove the Booking from the supplier", "SUP1"},
        {"removed", 200, "Booking has been removed from the supplier", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_removeStatus = c.Status;
        auto booking = Loaded();
        TfrmBookingNew window(booking.get(), false);
        window.show();
        window.DoAllUI();
        TBookingBrokerRegion* region = window.BrokerRegion();
        // Optional pictures of the three tabs, saved when the variable names a folder. This
        // changes the active page, but the checks below do not depend on which page is shown.
        if (const QString path = qEnvironmentVariable("QUORVEL_VEHICLE_SCREENSHOTS"); !path.isEmpty()) {
            for (TTabSheet* page : {window.tsVehicleDetails, window.tsBroker, window.tsKTN}) {
                window.pgeMisc->SetActivePageIndex(page->PageIndex());
                window.pgeMisc->grab().save(path + QStringLiteral("/booking-%1.png").arg(page->objectName()));
            }
        }
        EXPECT_TRUE(window.pgeMisc->isTabVisible(window.tsBroker->PageIndex()));
        EXPECT_TRUE(window.pgeMisc->isTabVisible(window.tsKTN->PageIndex()));
        EXPECT_EQ(region->dedReservationReference->text(), QStringLiteral("R-77"));
        EXPECT_FALSE(region->gbSupplier->isHidden());
        // These names come from the portal's answer; the booking itself was given just the ids
        // SUP1 and LOC1.
        EXPECT_EQ(QStringList({region->lblSupplier->text(), region->lblLocation->text(), region->lblPhoneNo->text()}),
                  QStringList({QStringLiteral("Vale Hire"), QStringLiteral("Vale Depot"), QStringLiteral("0100 200")}));
        // While the booking is placed with a supplier, a search for another is not offered.
        EXPECT_FALSE(region->btnFindGroupAvailability->isEnabled());
        region->btnRemoveBooking->click();
        EXPECT_EQ(LastMessage(), QString::fromLatin1(c.Message));
        // Reads the database rather than the window, so the removal must have been saved. A null
        // and an empty supplier both come back as empty text.
        EXPECT_EQ(
            Value(QStringLiteral("select coalesce(SUPPLIER_ID, '') from \"Booking\" where \"Booking No\" = 'B1'")),
            QString::fromLatin1(c.Supplier));
        // After status 200 the supplier box goes and the availability search comes back without
        // reloading the booking; after 500 both stay as they were.
        EXPECT_EQ(region->gbSupplier->isHidden(), c.Status == 200);
        EXPECT_EQ(region->btnGeneralAvailability->isEnabled(), c.Status == 200);
    }
}

} // namespace
