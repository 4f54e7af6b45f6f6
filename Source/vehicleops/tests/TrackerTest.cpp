/*
 * Drives the tracker lookup, its window and frames, and the delivery display against canned portal
 * answers, without a real browser or visible dialogs. A tracker test sets the reply, lets the
 * window be built from it and inspects the widgets in a callback that runs in place of the modal
 * loop. Actions triggered there send a second request, so the callback swaps the reply first. The
 * login and the browser opener are process-wide hooks that the fixture replaces and restores. The
 * delivery display tests need no portal and use no fixture.
 */
#include "LocalHttpServer.h"
#include "MobilePortalFixture.h"

#include "ClientCommon/uUser.h"
#include "ClientCommon/uWEX.h"
#include "Source/vehicleops/UfrmDisplayDelivery.h"
#include "Source/vehicleops/UfrmTrackerDetails.h"
#include "Source/vehicleops/fraTracker.h"
#include "Source/vehicleops/uTracker.h"
#include "portal/uWEXPkey.h"
#include "ui/Dialogs.h"
#include "ui/LayoutGroups.h"
#include "vcl/DateTimeFormat.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QJsonDocument>
#include <QJsonObject>
#include <QColor>
#include <gtest/gtest.h>

namespace {

// The portal's tracker calls for a user "u1" whom the login prompt gives.
class TrackerTest : public MobilePortalTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the portal address and the presenter must be in place before
        // any call is made.
        MobilePortalTest::SetUp();
        m_savedAccess = WEXPortalUserAccess();
        m_savedOpener = TWEXBrowser::Opener();
        auto* user = new TAuthenticatedUser();
        user->SetId(QStringLiteral("u1"));
        user->SetUserName(QStringLiteral("ann"));
        user->SetPassword(QStringLiteral("pw"));
        m_user = TIntf<IUser>(user);
        // Cleared before one hook is set, so that no other hook left from outside takes part in
        // choosing the user.
        WEXPortalUserAccess() = {};
        WEXPortalUserAccess().GetAuthorisedUser = [this](const QString&) { return m_user; };
        // Addresses are kept in encoded form, and true tells the caller that the page was opened,
        // so no browser starts.
        TWEXBrowser::Opener() = [this](const QUrl& AUrl) {
            Opened << QString::fromUtf8(AUrl.toEncoded());
            return true;
        };
    }
    void TearDown() override
    {
        // Released before the hooks and the portal settings return to their saved values.
        TDisplayWEXUI::FreeInstance();
        WEXPortalUserAccess() = m_savedAccess;
        TWEXBrowser::Opener() = m_savedOpener;
        MobilePortalTest::TearDown();
    }
    // The tracker window as it would show the reply, handed to AInspect instead of shown.
    int Show(const QByteArray& ABody, const std::function<void(TfrmTrackerDetails&)>& AInspect)
    {
        Reply = TLocalHttpServer::Text(ABody);
        // The cast is unchecked, so the tracker window must be the only form that comes up while
        // this handler is set. The handler captures AInspect by reference and is only good until
        // Show returns.
        m_presenter.OnForm = [&](TForm& AForm) {
            AInspect(static_cast<TfrmTrackerDetails&>(AForm));
            return mrOk;
        };
        // Gives mrOk from the handler when a window came up, and 0 when the portal had nothing to
        // show.
        return TfrmTrackerDetails::ShowTrackerDetails(QStringLiteral("HQ"), QStringLiteral("DM24 ABC"));
    }

    QStringList Opened;
    TIntf<IUser> m_user;
    TWEXPortalUserAccess m_savedAccess;
    TWEXBrowser::TOpener m_savedOpener;
};

// The vehicle id stands once beside the list, not in each tracker. The second device carries the
// text "null", a string and not a JSON null, for its name and its ping.
const QByteArray TwoTrackers = R"({"vehicleId": "veh-9", "trackers": [
    {"id": "T1", "trackerName": "Fitted unit", "lastPingDateTime": "2026-12-18T16:45:10Z",
     "lastPositionDisplay": "12 Market Street", "trackerOdometer": 12140, "distanceAwayDisplay": "0.4 miles"},
    {"id": "T2", "trackerName": "null", "lastPingDateTime": "null", "lastPositionDisplay": "Depot",
     "trackerOdometer": 5, "distanceAwayDisplay": "At site"}]})";

TEST_F(TrackerTest, TheRegistrationIsSentWithoutBlanksEncodedWithTheCompanyForTheAuthorisedUser)
{
    Reply = TLocalHttpServer::Text("{}");
    TTracker tracker;
    EXPECT_EQ(tracker.GetVehicleTrackerDetails(QStringLiteral("DM24 A#C"), QStringLiteral("HQ 1")),
              QStringLiteral("{}"));
    const TLocalHttpServer::Request request = m_portal.Requests().last();
    EXPECT_EQ(request.Method, "GET");
    // The site comes before the registration, and both are encoded with the company as suffix. The
    // blank goes before the encoding, so "DM24 A#C" is expected as "DM24A#C".
    const QString expected = QStringLiteral("/portal/c1/tracker/getVehicleTrackerDetails/")
                             + TWEXPkey::EncodePkeyWithSuffix(QStringLiteral("HQ 1"), QStringLiteral("c1")) + u'/'
                             + TWEXPkey::EncodePkeyWithSuffix(QStringLiteral("DM24A#C"), QStringLiteral("c1"));
    // One percent-decoding must give the plain path back. The raw target is then checked as well,
    // because an unescaped # would start a fragment and cut the registration off.
    EXPECT_EQ(QUrl::fromPercentEncoding(request.Target), expected);
    EXPECT_FALSE(request.Target.contains(' ') || request.Target.contains('#')) << request.Target.constData();
    EXPECT_EQ(request.Headers.value("user-id"), "u1");
    // A refusal's body is handed back as it came; no answer at all is an error.
    Reply = TLocalHttpServer::Text("Unknown vehicle", 404);
    EXPECT_EQ(tracker.GetVehicleTrackerDetails(QStringLiteral("X"), QStringLiteral("HQ")),
              QStringLiteral("Unknown vehicle"));
    // The 200 does not count here: this reply stands for a connection that gives no answer, which
    // throws where the 404 above only returned its text.
    Reply = {200, {}, {}, false, true};
    EXPECT_THROW(tracker.GetVehicleTrackerDetails(QStringLiteral("X"), QStringLiteral("HQ")), EWEXMobile);
}

TEST_F(TrackerTest, EachTrackerGetsATabAndOneTrackerShowsNone)
{
    const struct
    {
        const char* Name;
        QByteArray Body;
        int Tabs;
        bool TabBar;
    } cases[] = {
        {"two trackers", TwoTrackers, 2, true},
        {"one tracker",
         R"({"vehicleId": "v", "trackers": [{"id": "T1", "trackerName": "Only", "trackerOdometer": 1}]})", 1, false},
    };
    for (const auto& c : cases) {
        // Starting values that neither case can match for the tab count, so a callback that never
        // ran is noticed.
        int tabs = -1;
        bool bar = false;
        EXPECT_EQ(Show(c.Body,
                       [&](TfrmTrackerDetails& AWindow) {
                           tabs = AWindow.pcTrackers->count();
                           // Asked relative to the window, because the window itself is not on
                           // screen and isVisible() would be false for both cases. With one
                           // tracker the page still exists and only the bar is hidden.
                           bar = AWindow.pcTrackers->tabBar()->isVisibleTo(&AWindow);
                       }),
                  mrOk)
            << c.Name;
        EXPECT_EQ(tabs, c.Tabs) << c.Name;
        EXPECT_EQ(bar, c.TabBar) << c.Name;
    }
}

TEST_F(TrackerTest, TheFrameShowsTheDevicesFieldsAndHidesANullName)
{
    Show(TwoTrackers, [&](TfrmTrackerDetails& AWindow) {
        auto* first = qobject_cast<TframeTracker*>(AWindow.pcTrackers->widget(0));
        auto* second = qobject_cast<TframeTracker*>(AWindow.pcTrackers->widget(1));
        // A failed ASSERT leaves only this lambda, which is enough to keep the null pointers from
        // being used below.
        ASSERT_TRUE(first && second);
        EXPECT_EQ(AWindow.pcTrackers->tabText(0), QStringLiteral("Fitted unit"));
        EXPECT_EQ(first->edTrackerId->text(), QStringLiteral("T1"));
        // The expected text is built with the same formatting functions, so the test does not
        // depend on the date format in force. The clock time stays 16:45:10 as sent, with no shift
        // for the Z.
        EXPECT_EQ(first->edLastPing->text(), DateToStr(EncodeDateTime(2026, 12, 18, 16, 45, 10, 0)) + u' '
                                                 + TimeToStr(EncodeDateTime(2026, 12, 18, 16, 45, 10, 0)));
        EXPECT_EQ(first->edTrackerOdometer->text(), QStringLiteral("12140"));
        EXPECT_EQ(first->edDistanceAway->text(), QStringLiteral("0.4 miles"));
        EXPECT_EQ(first->mmAddress->toPlainText(), QStringLiteral("12 Market Street"));
        EXPECT_TRUE(first->liTrackerName->Visible());
        // "null" hides the name row but the tracker keeps its tab; a "null" ping is empty.
        EXPECT_EQ(AWindow.pcTrackers->tabText(1), QStringLiteral("null"));
        EXPECT_FALSE(second->liTrackerName->Visible());
        EXPECT_EQ(second->edLastPing->text(), QString());
        EXPECT_EQ(second->VehicleId(), QStringLiteral("veh-9"));
    });
    // Text that gives no date shows as empty instead of raising an error: "yesterday" cannot be
    // read, and 30 February does not exist. A time without seconds, as in 16:45, is still
    // accepted.
    const struct
    {
        const char* Text;
        bool Empty;
    } pings[] = {{"", true}, {"null", true}, {"NULL", true}, {"yesterday", true}, {"2026-02-30T10:00:00", true},
                 {"2026-12-18T16:45", false}};
    for (const auto& p : pings)
        EXPECT_EQ(TframeTracker::LastPingText(QString::fromLatin1(p.Text)).isEmpty(), p.Empty) << p.Text;
}

TEST_F(TrackerTest, NoInformationIsSaidAndAnErrorTextIsReportedWithoutAWindow)
{
    bool shown = false;
    // An empty body is a normal outcome with a message and a result of 0, unlike the bodies below,
    // which throw.
    EXPECT_EQ(Show("", [&](TfrmTrackerDetails&) { shown = true; }), 0);
    EXPECT_FALSE(shown);
    ASSERT_FALSE(m_presenter.Messages.isEmpty());
    EXPECT_EQ(m_presenter.Messages.last().Text, QStringLiteral("No Tracker Information available"));
    // Three ways to be unusable: not JSON at all, an object without a "trackers" list, and JSON
    // that is an array instead of an object. Each must be refused before a window comes up.
    for (const QByteArray& body : {QByteArray("Internal error"), QByteArray(R"({"vehicleId": "v"})"),
                                  QByteArray(R"([1, 2])")}) {
        shown = false;
        EXPECT_THROW(Show(body, [&](TfrmTrackerDetails&) { shown = true; }), EWEXMobile) << body.constData();
        EXPECT_FALSE(shown) << body.constData();
    }
}

TEST_F(TrackerTest, ViewLocationOpensTheTrackerPageOfTheActiveTrackersVehicle)
{
    Show(TwoTrackers, [&](TfrmTrackerDetails& AWindow) {
        // The window already has its tracker data by now, so this reply serves the next request,
        // the one that asks for the page's address.
        Reply = TLocalHttpServer::Text("http://portal.example/page/tok/VIEW_VEHICLE_TRACKER");
        AWindow.pcTrackers->setCurrentIndex(1);
        AWindow.acViewLocation->trigger();
    });
    ASSERT_EQ(Opened.size(), 1);
    // The last request is the one for the page. It names the vehicle by the "vehicleId" of the
    // tracker reply, not by the device id T2.
    const QJsonObject body = QJsonDocument::fromJson(m_portal.Requests().last().Body).object();
    EXPECT_EQ(body.value(QStringLiteral("targetName")).toString(), QStringLiteral("VIEW_VEHICLE_TRACKER"));
    EXPECT_EQ(body.value(QStringLiteral("replacementParams")).toObject().value(QStringLiteral("VEHICLE_ID")).toString(),
              QStringLiteral("veh-9"));
}

TEST_F(TrackerTest, AFramesViewLocationThatTheLoginRefusesIsSaidNotThrown)
{
    Show(TwoTrackers, [&](TfrmTrackerDetails& AWindow) {
        // Set only after the window was built, so the refusal meets the click and not the tracker
        // lookup.
        Reply = TLocalHttpServer::Text("Unauthorized", 401);
        // Emptied so that the count below covers the click alone.
        m_presenter.Messages.clear();
        qobject_cast<TframeTracker*>(AWindow.pcTrackers->widget(0))->pbViewLocation->click();
        EXPECT_EQ(m_presenter.Messages.size(), 1);
    });
    EXPECT_TRUE(Opened.isEmpty());
}

TEST(DisplayDeliveryTest, ShowDriversShowsTheLegendAndRefreshPressesItOnlyInMode1)
{
    // Mode 1 ends its refresh with the legend visible and one load of the drivers, while mode 0
    // refreshes without either. The count of loads shows that the refresh does not load twice.
    const struct
    {
        int Mode;
        const char* Caption;
        bool LegendAfterRefresh;
    } cases[] = {{1, "Display Delivery", true}, {0, "Where are my drivers?", false}};
    for (const auto& c : cases) {
        TfrmDisplayDelivery window(c.Mode);
        EXPECT_EQ(window.Caption(), QString::fromLatin1(c.Caption));
        EXPECT_FALSE(window.gbLegend->isVisibleTo(&window));
        window.acRefresh->trigger();
        EXPECT_EQ(window.gbLegend->isVisibleTo(&window), c.LegendAfterRefresh) << c.Mode;
        EXPECT_EQ(window.DriversLoaded(), c.LegendAfterRefresh ? 1 : 0) << c.Mode;
        // trigger() flips a checkable action, and setChecked() does not emit triggered. Unchecking
        // first therefore gives both modes the same start: the first trigger shows the legend and
        // the second hides it, whatever the refresh left behind.
        window.acShowDrivers->setChecked(false);
        window.acShowDrivers->trigger();
        EXPECT_TRUE(window.gbLegend->isVisibleTo(&window)) << c.Mode;
        window.acShowDrivers->trigger();
        EXPECT_FALSE(window.gbLegend->isVisibleTo(&window)) << c.Mode;
        // The panels carry their colour as a property named "colour", which is read back here for
        // the first and the fourth driver.
        EXPECT_EQ(window.cpDriver[0]->property("colour").value<QColor>(), QColor(Qt::blue));
        EXPECT_EQ(window.cpDriver[3]->property("colour").value<QColor>(), QColor(Qt::cyan));
    }
}

} // namespace
