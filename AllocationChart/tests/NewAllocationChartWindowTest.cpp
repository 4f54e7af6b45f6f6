/*
 * Checks the allocation chart window and its helpers against a seeded database, with the mouse,
 * the tracker portal and the message boxes driven or recorded by the tests. The plain tests call
 * static functions and need no window. The others share a fixture: SetUp writes vehicles and
 * bookings, redirects the online settings to a local HTTP server and starts a chart client, then
 * Open builds a window on that client. A test then acts through the window, its chart control or
 * its controller and compares rows, filters, captions and stored data. Settings and the logged-on
 * token are global to the program, so TearDown puts them back.
 */
#include "ChartClientFixture.h"

#include "AllocationChart/UformNewAllocationChart.h"
#include "AllocationChart/uAllocationChartClient.h"
#include "AllocationChart/uAllocationChartController.h"
#include "AllocationChart/uAllocationChartEntry.h"
#include "AllocationChart/uCXPainter.h"
#include "AppServer/AppServer.h"
#include "Source/shell/uEntryPoints.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uUser.h"
#include "ClientCommon/uVehicleAllocationChartConfigGroup.h"
#include "ClientCommon/uWEX.h"
#include "Eventing/MessagingClientImpl.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "LocalHttpServer.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/FieldAccess.h"
#include "planningboard/GkResource.h"
#include "planningboard/GkResourceAllocationChart.h"
#include "ui/StdCtrls.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(NewAllocationChartRules, CountsTakeTheSingularForOneAndRowHeightsFollowTheTrackBar)
{
    // Eleven ends in a one but takes the plural, so the singular depends on the whole count being
    // 1. The words are passed with their leading space because the result is the number followed
    // directly by the word.
    const struct
    {
        int Count;
        const char* Text;
    } cases[] = {{0, "0 Tasks"}, {1, "1 Task"}, {2, "2 Tasks"}, {11, "11 Tasks"}};
    for (const auto& c : cases)
        EXPECT_EQ(TformNewAllocationChart::CountText(c.Count, QStringLiteral(" Task"), QStringLiteral(" Tasks")),
                  QString::fromLatin1(c.Text));
    EXPECT_EQ(TformNewAllocationChart::CountText(1, QStringLiteral(" Tracker Alert"), QStringLiteral(" Tracker Alerts")),
              QStringLiteral("1 Tracker Alert"));
    // Pairs of track bar position and row height. Positions outside 0 to 3 take the nearest end:
    // -1 gives 15 like 0, and 9 gives 35 like 3.
    const int heights[][2] = {{0, 15}, {1, 20}, {2, 25}, {3, 35}, {-1, 15}, {9, 35}};
    for (const auto& h : heights)
        EXPECT_EQ(TformNewAllocationChart::RowHeightOf(h[0]), h[1]) << h[0];
}

TEST(NewAllocationChartRules, TheSupportMailSubjectIsEncoded)
{
    // In a mailto link "&" starts another header field and "#" starts a fragment, so a company
    // name holding them must be percent-encoded to stay inside the subject. Unencoded, the third
    // name would add a cc field. The address is passed with a space on both sides, and the
    // expected link has neither.
    const struct
    {
        const char* Company;
        const char* Url;
    } cases[] = {{"Hirers Ltd", "mailto:help@hire.example?subject=Support%20Request%20from%20Hirers%20Ltd"},
                 {"Smith & Sons? #1", "mailto:help@hire.example?subject=Support%20Request%20from%20Smith%20%26%20Sons%3F%20%231"},
                 {"A&cc=spy@x.example", "mailto:help@hire.example?subject=Support%20Request%20from%20A%26cc%3Dspy%40x.example"}};
    for (const auto& c : cases)
        EXPECT_EQ(TformNewAllocationChart::SupportMailURL(QStringLiteral(" help@hire.example "), QString::fromUtf8(c.Company)),
                  QString::fromLatin1(c.Url));
}

// Vehicles at HQ and NTH, bookings on them, and the chart data of a workstation of its own; the
// portal's tracker alert count answered by a stand-in of the test's own.
class NewAllocationChartWindowTest : public ClientServerBackendTest<ChartClientFixture>
{
protected:
    // The base SetUp can skip the test, and a skip there returns from the base method alone, so it
    // is asked for again before any seeding. The rows are written before the chart client starts,
    // so that they are there for its first load.
    void SetUp() override
    {
        ClientServerBackendTest<ChartClientFixture>::SetUp();
        if (IsSkipped())
            return;
        // Dates are counted in days, so with a whole number here "m_today + 2" is a midnight and
        // half a unit is twelve hours.
        m_today = std::floor(Date().Value());
        Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#NC1', 'Ada Hirer', 'P')"));
        // Each entry is registration, group and site: "NC4:A:NTH" gives stock code SNC4,
        // registration NC4, group A and site NTH as both current and base site. NC3 is alone in
        // group B, NC4 is alone away from HQ, and NC4 and NC5 get no booking. The row lists
        // expected further down rest on these differences.
        for (const char* v : {"NC1:A:HQ", "NC2:A:HQ", "NC3:B:HQ", "NC4:A:NTH", "NC5:A:HQ"}) {
            const QStringList p = QString::fromLatin1(v).split(u':');
            Exec(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO, "
                                "\"Group\", \"Current Site\", \"Base Site\") values (:s, :r, :r2, :g, :c, :b)"),
                 {QStringLiteral("S") + p[0], p[0], p[0], p[1], p[2], p[2]});
            Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values (:r, 'AVAILABLE')"),
                 {p[0]});
        }
        // The three bookings cover the same days on three vehicles. That makes NC2 an occupied
        // target for a move of NB1, and their statuses give both movable and fixed bookings.
        Booking(QStringLiteral("NB1"), QStringLiteral("BOOKING"), QStringLiteral("NC1"));
        Booking(QStringLiteral("NB2"), QStringLiteral("CHECKING OUT"), QStringLiteral("NC2"));
        Booking(QStringLiteral("NB3"), QStringLiteral("ON HIRE"), QStringLiteral("NC3"));
        // The copy is taken before the two functions are replaced, since TearDown assigns it back
        // whole. "c1" becomes part of the portal paths checked in the counter test.
        m_savedSettings = OnlineServiceSettings();
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("c1"); };
        OnlineServiceSettings().WEXRestServiceURL = [this] { return m_portal.Url(QStringLiteral("portal/")); };
        m_savedToken = TUserHTTPServiceCall::LoggedOnToken();
        TUserHTTPServiceCall::SetLoggedOnToken(QStringLiteral("tok-branch"));
        m_chart = std::make_unique<TAllocationChartClient>(m_engine, &m_messaging);
        m_chart->Start(m_engine->GetNodeID());
    }
    void TearDown() override
    {
        // The window holds a plain pointer to the chart client, so it goes first, and the client
        // is stopped before it is freed. The client is null when SetUp returned early, as TearDown
        // runs after a skip too.
        m_window.reset();
        if (m_chart)
            m_chart->Stop();
        m_chart.reset();
        TDisplayWEXUI::FreeInstance();
        // The portal URL function captures this fixture, so leaving it in the global settings
        // would have later callers reach into a destroyed object.
        OnlineServiceSettings() = m_savedSettings;
        TUserHTTPServiceCall::SetLoggedOnToken(m_savedToken);
        ClientServerBackendTest<ChartClientFixture>::TearDown();
    }
    // Writes a booking with a single vehicle line that runs from tomorrow 09:00 to 17:00 two days
    // later, out of and back to HQ. The line's key is "v-" plus the booking number, so NB1 is
    // found again as "v-NB1", and both records get the same status.
    void Booking(const QString& ANo, const QString& AStatus, const QString& AReg)
    {
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"InvoiceSite\", "
                            "\"Required Group\") values (:n, :st, '#NC1', 'HQ', 'A')"),
             {ANo, AStatus});
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                            "CURRENT_REG_NO, \"Status\", \"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", "
                            "\"PUSite\", \"ReturnSite\") values (:k, :n, 1, :r, :r2, :st, :pu, '09:00', :rt, '17:00', "
                            "'HQ', 'HQ')"),
             {QStringLiteral("v-") + ANo, ANo, AReg, AReg, AStatus, m_today + 1, m_today + 3});
    }
    // The old window is destroyed before the new one is built; assigning straight over it would
    // have both alive for a moment. A pointer from an earlier call is therefore dead after this
    // one. The picture is refreshed once the window is exposed, before a test asks the chart for
    // rows or coordinates.
    TformNewAllocationChart* Open()
    {
        m_window.reset();
        m_window = std::make_unique<TformNewAllocationChart>(nullptr, m_chart.get());
        m_window->resize(1400, 800);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->RAC->RefreshPicture();
        return m_window.get();
    }
    // Names are sorted so that comparisons don't depend on the chart's row order. Callers filter
    // the result on "NC", the start of the registrations seeded here, which keeps other vehicles
    // out of the comparison.
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < m_window->RAC->ResourceCount(); ++i)
            rows << m_window->RAC->Resources(i)->Name();
        rows.sort();
        return rows;
    }
    // Returns a check item number, which is one less than the combo's own row: check item 0,
    // "All", is row 1. Hence the + 1 in itemData here and in the itemText calls of the tests. A
    // site that is not listed gives -1.
    int SiteItem(const QString& ASite) const
    {
        for (int i = 0; i < m_window->cbCurrentSite->CheckItemCount(); ++i)
            if (m_window->cbCurrentSite->itemData(i + 1, Qt::UserRole).toString() == ASite)
                return i;
        return -1;
    }
    // A press and its double click in the middle of a vehicle's bar.
    void DoubleClickBar(const QString& AReg)
    {
        TgkResourceAllocationChart* rac = m_window->RAC;
        TgkResource* row = rac->FindResource(AReg, true);
        ASSERT_TRUE(row) << AReg.toStdString();
        // Two days from today lies inside the seeded booking, which runs from day 1 to day 3, and
        // y is the middle of the row. The last argument of MouseDown marks the second press as the
        // double click. A failed ASSERT leaves just this helper, so callers check ListShown
        // themselves.
        const int x = rac->DateTimeToX(TDateTime(m_today + 2));
        const int y = (row->Top() + row->Bottom()) / 2;
        rac->MouseDown(Qt::LeftButton, {}, x, y, false);
        rac->MouseUp(Qt::LeftButton, {}, x, y);
        rac->MouseDown(Qt::LeftButton, {}, x, y, true);
        rac->MouseUp(Qt::LeftButton, {}, x, y);
    }

    double m_today = 0;
    QByteArray m_alerts = "2";
    TLocalHttpServer m_portal{[this](const TLocalHttpServer::Request& ARequest) {
        m_portalTargets << QString::fromUtf8(ARequest.Target);
        return TLocalHttpServer::Text(m_alerts);
    }};
    QStringList m_portalTargets;
    TOnlineServiceSettings m_savedSettings;
    QString m_savedToken;
    // The order of these members matters: the messaging client is built from the engine, and
    // destruction runs backwards, so window and chart client go before the messaging client and
    // engine they use.
    TIntf<IEventEngine> m_engine{new TInternalEventEngine};
    TMessagingClient m_messaging{m_engine};
    std::unique_ptr<TAllocationChartClient> m_chart;
    std::unique_ptr<TformNewAllocationChart> m_window;
};

TEST_P(NewAllocationChartWindowTest, ItOpensOnTheSignedInSiteUnlessAllSitesAreTheDefault)
{
    QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->SetDefaultAllSitesOnAllocChart(false);
    TformNewAllocationChart* window = Open();
    EXPECT_EQ(window->windowTitle(), window->Controller()->IsPollMode() ? QStringLiteral("Allocation Chart, polling")
                                                                       : QStringLiteral("Allocation Chart"));
    EXPECT_EQ(window->BuildFilter().Sites, QStringLiteral("HQ"));
    EXPECT_FALSE(window->cbCurrentSite->IsChecked(0));
    EXPECT_TRUE(window->cbCurrentSite->IsChecked(SiteItem(QStringLiteral("HQ"))));
    // NC4 is missing because its current site is NTH.
    EXPECT_EQ(Rows().filter(QStringLiteral("NC")), (QStringList{"NC1", "NC2", "NC3", "NC5"}));
    EXPECT_EQ(window->cbCurrentSite->itemText(SiteItem(QStringLiteral("HQ")) + 1), QStringLiteral("HQ: Head Office"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();

    QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->SetDefaultAllSitesOnAllocChart(true);
    window = Open();
    EXPECT_EQ(window->BuildFilter().Sites, QStringLiteral("All"));
    EXPECT_EQ(Rows().filter(QStringLiteral("NC")), (QStringList{"NC1", "NC2", "NC3", "NC4", "NC5"}));
    // The setting belongs to the client configuration and TearDown does not restore it, so it is
    // switched back here for the tests that follow.
    QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->SetDefaultAllSitesOnAllocChart(false);
}

TEST_P(NewAllocationChartWindowTest, TheAllItemRulesEveryCheckCombo)
{
    TformNewAllocationChart* window = Open();
    TCheckComboBox* sites = window->cbCurrentSite;
    const int hq = SiteItem(QStringLiteral("HQ"));
    const int nth = SiteItem(QStringLiteral("NTH"));
    // Greater than zero rules out both a missing site (-1) and the "All" item (0).
    ASSERT_GT(hq, 0);
    ASSERT_GT(nth, 0);
    // The user's click toggles the item, then the rule runs.
    const auto click = [&](int AItem) {
        // ApplyAllRule looks at the state after the click, so the toggle comes first.
        // FilterChanged is called by hand to bring the rows in line with the new checks.
        sites->SetChecked(AItem, !sites->IsChecked(AItem));
        TformNewAllocationChart::ApplyAllRule(sites, AItem);
        window->FilterChanged();
    };
    click(0); // "All" alone
    EXPECT_EQ(window->BuildFilter().Sites, QStringLiteral("All"));
    EXPECT_EQ(Rows().filter(QStringLiteral("NC")).size(), 5);
    click(nth); // a site while "All" is checked: that site alone
    EXPECT_FALSE(sites->IsChecked(0));
    EXPECT_EQ(window->BuildFilter().Sites, QStringLiteral("NTH"));
    EXPECT_EQ(Rows().filter(QStringLiteral("NC")), QStringList{QStringLiteral("NC4")});
    click(hq);
    // HQ comes first although NTH was checked before it, so the filter text does not follow the
    // order of the clicks.
    EXPECT_EQ(window->BuildFilter().Sites, QStringLiteral("HQ,NTH"));
    EXPECT_TRUE(window->FleetViewParameters().isEmpty()) << "two sites: the fleet view has no location";
    click(hq);
    // With NTH alone left, the parameters are a name and value pair, the value being the site's
    // encoded key.
    EXPECT_EQ(window->FleetViewParameters(),
              (QStringList{QStringLiteral("locationId"), TDisplayWEXUI::GetInstance()->EncodePkey(QStringLiteral("NTH"))}));
    click(nth); // nothing checked: "All" again
    EXPECT_TRUE(sites->IsChecked(0));
    EXPECT_EQ(window->BuildFilter().Sites, QStringLiteral("All"));
    EXPECT_TRUE(window->FleetViewParameters().isEmpty());
    EXPECT_EQ(Rows().filter(QStringLiteral("NC")).size(), 5);
}

TEST_P(NewAllocationChartWindowTest, TheCountersTellTasksEnquiriesAndTrackerAlerts)
{
    TformNewAllocationChart* window = Open();
    // Web enquiries are off: the count is -1 and its panel hidden.
    EXPECT_TRUE(window->pnlEnquiry->isHidden());
    // The number of tasks is not fixed by the seeded data, so the form of the caption is matched
    // and not its number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ Tasks?$")).match(window->pnlTasks->text()).hasMatch())
        << window->pnlTasks->text().toStdString();
    EXPECT_TRUE(window->pnlUnallocated->text().endsWith(QStringLiteral(" Unallocated bookings")));
    EXPECT_TRUE(window->pnlCentralRes->text().endsWith(QStringLiteral(" Requested Bookings")));
    EXPECT_EQ(window->pnlTrackerAlertCount->text(), QStringLiteral("2 Tracker Alerts"));
    EXPECT_EQ(window->pnlTrackerAlertCount->palette().color(QPalette::Window), QColor(Qt::blue));
    ASSERT_FALSE(m_portalTargets.isEmpty());
    EXPECT_TRUE(m_portalTargets.last().startsWith(QStringLiteral("/portal/c1/tracker/countUnresolvedAlerts/")))
        << m_portalTargets.last().toStdString();
    // The site goes to the portal as its code, an underscore and the company key, here HQ and c1.
    EXPECT_TRUE(m_portalTargets.last().contains(QStringLiteral("HQ_c1")));
    m_alerts = "1";
    window->RefreshCounters();
    EXPECT_EQ(window->pnlTrackerAlertCount->text(), QStringLiteral("1 Tracker Alert"));
    m_alerts = "0";
    window->RefreshCounters();
    EXPECT_EQ(window->pnlTrackerAlertCount->text(), QStringLiteral("0 Tracker Alerts"));
    EXPECT_EQ(window->pnlTrackerAlertCount->palette().color(QPalette::Window), TColorToQColor(clBtnFace));
    // A portal that gives no count leaves the counter as it was.
    m_alerts = "<html>down</html>";
    window->RefreshCounters();
    EXPECT_EQ(window->pnlTrackerAlertCount->text(), QStringLiteral("0 Tracker Alerts"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
}

TEST_P(NewAllocationChartWindowTest, ADoubleClickedBarListsItsBookingsAndMoveFollowsTheMoveRules)
{
    TformNewAllocationChart* window = Open();
    // A booking can be moved while it is booked or checking out; NB3 is already on hire, so its
    // Move button must be disabled.
    const struct
    {
        const char* Reg;
        const char* Booking;
        bool Movable;
    } cases[] = {{"NC1", "NB1", true}, {"NC2", "NB2", true}, {"NC3", "NB3", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reg);
        DoubleClickBar(QString::fromLatin1(c.Reg));
        ASSERT_TRUE(window->ListShown());
        TDataSet* list = window->Bookings()->DataSet();
        ASSERT_TRUE(list);
        EXPECT_EQ(FieldText(list, "BookingNo"), QString::fromLatin1(c.Booking));
        EXPECT_EQ(window->btnMoveBooking->isEnabled(), c.Movable);
        // The list has to be closed in each pass, or the ListShown check of the next vehicle would
        // pass on the list left open by this one.
        window->btnCancelGrid->click();
        EXPECT_FALSE(window->ListShown());
    }
    // No booking under the pointer: the list stays hidden.
    TgkResource* row = window->RAC->FindResource(QStringLiteral("NC1"), true);
    window->ShowBookingsAt(window->RAC->DateTimeToX(TDateTime(m_today + 10)), (row->Top() + row->Bottom()) / 2);
    EXPECT_FALSE(window->ListShown());
    // The variable names a folder for pictures of the window. When it is unset nothing is saved,
    // and the result of the save is not checked.
    const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (!shots.isEmpty()) {
        DoubleClickBar(QStringLiteral("NC1"));
        window->grab().save(QDir(shots).filePath(QStringLiteral("allocation-chart-list.png")));
    }
}

TEST_P(NewAllocationChartWindowTest, ABookingMovedFromTheListFollowsThePointerAndLandsOnTheRowReleasedOver)
{
    TformNewAllocationChart* window = Open();
    TgkResourceAllocationChart* rac = window->RAC;
    auto* painter = static_cast<TCXPainter*>(window->Controller()->Painter());
    const QString vehicleOf = QStringLiteral("select \"RegistrationNo\" from \"BookVehicle\" where \"BKVeh\" = 'v-NB1'");
    // NB1 of NC1 moved onto AReg: the list's Move, the pointer over the row, a press and release there.
    const auto move = [&](const char* AReg) {
        DoubleClickBar(QStringLiteral("NC1"));
        ASSERT_TRUE(window->ListShown());
        ASSERT_TRUE(window->btnMoveBooking->isEnabled());
        window->btnMoveBooking->click();
        ASSERT_TRUE(window->Controller()->Moving());
        TgkResource* target = rac->FindResource(QString::fromLatin1(AReg), true);
        ASSERT_TRUE(target);
        // The pointer is at day 6, clear of the seeded bookings, yet the drop on NC2 is expected
        // to fail over days 1 to 3. The release picks the row, while the booking keeps its own
        // days.
        const int x = rac->DateTimeToX(TDateTime(m_today + 6));
        const int y = (target->Top() + target->Bottom()) / 2;
        rac->MouseMove({}, x, y);
        EXPECT_EQ(painter->FeedbackRow(), target) << "the feedback frame is over the row under the pointer";
        rac->MouseDown(Qt::LeftButton, {}, x, y, false);
        rac->MouseUp(Qt::LeftButton, {}, x, y);
        EXPECT_FALSE(window->Controller()->Moving());
        EXPECT_EQ(painter->FeedbackRow(), nullptr);
        EXPECT_FALSE(window->ListShown());
    };
    // NC2 has a hire over the same days: the server refuses and the user is told.
    move("NC2");
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Failed to move booking. If problem persists please contact Oberlaun support")});
    EXPECT_EQ(Value(vehicleOf).toString(), QStringLiteral("NC1"));
    // Cleared so that the check after the second move sees that move's messages alone.
    Messages.clear();
    move("NC5");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    // The database already names NC5 here, but the chart is not asked for its rows until the
    // client has polled for the change.
    EXPECT_EQ(Value(vehicleOf).toString(), QStringLiteral("NC5"));
    // The engine's next change brings the bar to its new row.
    m_chart->PollForUpdates();
    TgkResource* moved = rac->FindResource(QStringLiteral("NC5"), true);
    ASSERT_TRUE(moved);
    // NC5 had no booking of its own, so a count of one can be nothing but the moved bar, and NC1
    // must be left with none.
    ASSERT_EQ(moved->AllocationCount(), 1);
    auto* bar = qobject_cast<TBookingEx*>(moved->Allocations(0)->Data());
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->Bookings().size(), 1);
    EXPECT_EQ(bar->Bookings().first()->BookingNo, QStringLiteral("NB1"));
    EXPECT_EQ(rac->FindResource(QStringLiteral("NC1"), true)->AllocationCount(), 0);
}

TEST_P(NewAllocationChartWindowTest, TheDateAndTheScrollButtonsMoveTheRangeAndKeepItsDays)
{
    TformNewAllocationChart* window = Open();
    TgkResourceAllocationChart* rac = window->RAC;
    // A fixed range of seven days replaces whatever the user's settings gave, so the sums below
    // hold: a start at day 3 puts the end at day 10.
    rac->SetDateRange(TDateTime(m_today), TDateTime(m_today + 7));
    // A new first day keeps the number of whole days shown.
    window->edtDate->setDate(TDateTime(m_today + 3).ToQDateTime().date());
    EXPECT_DOUBLE_EQ(rac->StartAt().Value(), m_today + 3);
    EXPECT_DOUBLE_EQ(rac->EndAt().Value(), m_today + 10);
    // A click of "Scroll Right" moves twelve hours and shows the new first day in the date.
    QTest::mouseClick(window->tbScrollRight, Qt::LeftButton);
    // Scrolling goes on under a timer after the click, so the range is read once the timer has
    // stopped, with five seconds as the limit.
    QTRY_VERIFY_WITH_TIMEOUT(!window->Controller()->RepeatTimer()->isActive(), 5000);
    EXPECT_DOUBLE_EQ(rac->StartAt().Value(), m_today + 3.5);
    // The start is now day 3.5, and the date box shows its whole day, 3. The second click reaches
    // day 4 and the date changes with it.
    EXPECT_EQ(window->edtDate->date(), TDateTime(m_today + 3).ToQDateTime().date());
    QTest::mouseClick(window->tbScrollRight, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Controller()->RepeatTimer()->isActive(), 5000);
    EXPECT_DOUBLE_EQ(rac->StartAt().Value(), m_today + 4);
    EXPECT_EQ(window->edtDate->date(), TDateTime(m_today + 4).ToQDateTime().date());
    // "Zoom In" takes twelve hours off the end; "Reset View" goes back to today and the user's days.
    QTest::mouseClick(window->tbZoomIn, Qt::LeftButton);
    // Two scrolls of half a day took the end from day 10 to 11, and zooming in brings it back to
    // 10.5.
    EXPECT_DOUBLE_EQ(rac->EndAt().Value(), m_today + 10.5);
    window->tbResetView->click();
    EXPECT_DOUBLE_EQ(rac->StartAt().Value(), m_today);
    EXPECT_DOUBLE_EQ(rac->EndAt().Value(),
                     m_today + QuorvelAppClientConfigManager()->VehicleAllocationChartConfigGroup()->GetAllocationChartDaysDisplayed());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
}

TEST_P(NewAllocationChartWindowTest, ReopeningKeepsTheDaysAndTheRowHeightOfTheUser)
{
    TformNewAllocationChart* window = Open();
    window->RAC->SetDateRange(TDateTime(m_today), TDateTime(m_today + 10));
    window->cxTrackBarRowHeight->setValue(3);
    window->close();
    // The second window is a new object, so the ten days and the row height position can't come
    // from the first one's memory; they must have been kept outside it.
    window = Open();
    EXPECT_DOUBLE_EQ(window->RAC->StartAt().Value(), m_today);
    EXPECT_DOUBLE_EQ(window->RAC->EndAt().Value(), m_today + 10);
    EXPECT_EQ(window->cxTrackBarRowHeight->value(), 3);
    EXPECT_EQ(window->RAC->ChartAppearance()->RowHeight(), 35);
    // The engine's tables are left unfiltered when the window closes.
    window->close();
    EXPECT_FALSE(m_chart->VehicleTable()->Filtered());
    const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (!shots.isEmpty()) {
        window = Open();
        window->grab().save(QDir(shots).filePath(QStringLiteral("allocation-chart.png")));
    }
}

TEST_P(NewAllocationChartWindowTest, LockReasonsGiveTheirColourTheirHintLineAndTheirKey)
{
    // An empty name means that no hint line is expected. An unknown id and an empty one both fall
    // back to white text on black.
    const struct
    {
        const char* Id;
        TColor Colour, Text;
        const char* Name;
    } cases[] = {{"DAMAGE", TColor(255), clWhite, "Vehicle damaged"},
                 {"SERVICE", TColor(16776960), clBlack, "In for service"},
                 {"CHANGEOVER", TColor(8388736), clWhite, "Planned changeover"},
                 {"NO SUCH", clBlack, clWhite, ""},
                 {"", clBlack, clWhite, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        const QString id = QString::fromLatin1(c.Id);
        EXPECT_EQ(TAllocationChartController::LockReasonColor(id), c.Colour);
        EXPECT_EQ(TAllocationChartController::LockReasonTextColor(id), c.Text);
        TBookingInfo info;
        info.ClientName = QStringLiteral("Ada Hirer");
        info.LockReasonId = id;
        const QString hint = TBookingEx::BookingHint(info, QStringLiteral("HQ"));
        EXPECT_EQ(hint.contains(QStringLiteral("Lock Reason: ")), *c.Name != 0) << hint.toStdString();
        // Hint lines are separated by a carriage return, so matching it proves that the reason
        // starts a line of its own.
        if (*c.Name)
            EXPECT_TRUE(hint.contains(QStringLiteral("\rLock Reason: ") + QString::fromLatin1(c.Name)));
    }
    // The key: the statuses in the first three columns, then the reasons four to a column.
    TformNewAllocationChart* window = Open();
    const QImage key = window->imageLegend->pixmap().toImage();
    const QList<TLockReason> reasons = TAllocationChartController::LockReasons();
    // Five reasons are the fewest that show the wrap: four fill the fourth column and the fifth
    // starts the next.
    ASSERT_GE(reasons.size(), 5);
    // The key has five columns of four rows, with columns three pixels apart. For a picture 509
    // wide and 100 high, cells are 100 by 24, so column 4, row 0 is sampled at x 416, y 12.
    const int width = (key.width() - 9) / 5;
    const int height = key.height() / 4 - 1;
    const auto cellColour = [&](int AColumn, int ARow) {
        // Just inside the cell's left edge, before its caption.
        return QColor(key.pixel(3 + AColumn * (width + 3) + 1, height * ARow + height / 2));
    };
    EXPECT_EQ(cellColour(0, 0), TColorToQColor(TChartStatuses::StatusColor(QStringLiteral("UNCONFIRMED"))));
    EXPECT_EQ(cellColour(2, 3), TColorToQColor(TChartStatuses::StatusColor(QStringLiteral("READY"))));
    // Reasons follow the three status columns, so index 3 is column 3, row 3, and index 4 is
    // column 4, row 0.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cellColour(3 + i / 4, i % 4), TColorToQColor(reasons[i].Colour)) << reasons[i].Id.toStdString();
}

TEST_P(NewAllocationChartWindowTest, TheFilterListsStartWithAllAndHoldTheFleetOnTheRoad)
{
    TformNewAllocationChart* window = Open();
    TDataprovider* provider = window->Controller()->DataProvider();
    const QStringList groups = provider->ListGroups();
    ASSERT_FALSE(groups.isEmpty());
    EXPECT_EQ(groups.first(), QStringLiteral("All"));
    EXPECT_EQ(groups.filter(QRegularExpression(QStringLiteral("^A,"))).size(), 1) << groups.join(u'|').toStdString();
    EXPECT_EQ(provider->ListCategories().first(), QStringLiteral("All"));
    EXPECT_EQ(provider->ListModels().first(), QStringLiteral("All"));
    // removeDuplicates returns how many entries it took out, so zero means the models were already
    // distinct.
    EXPECT_EQ(provider->ListModels().removeDuplicates(), 0);
    QStringList names, ids;
    provider->ListSites(names, ids, true);
    ASSERT_EQ(names.size(), ids.size());
    EXPECT_EQ(ids.first(), QStringLiteral("All"));
    EXPECT_TRUE(ids.contains(QStringLiteral("HQ")));
    EXPECT_TRUE(ids.contains(QStringLiteral("NTH")));
    EXPECT_EQ(names.at(ids.indexOf(QStringLiteral("NTH"))), QStringLiteral("Northam Branch"));
    // The same two lists are passed again, so the check below also needs the call to replace their
    // contents and not add to them.
    provider->ListSites(names, ids, false);
    EXPECT_FALSE(ids.contains(QStringLiteral("All")));
    // The group combo reads "group: description" and filters on the group.
    TCheckComboBox* combo = window->cbGroup;
    int a = -1;
    for (int i = 1; i < combo->CheckItemCount(); ++i)
        if (combo->itemData(i + 1, Qt::UserRole).toString() == u"A")
            a = i;
    ASSERT_GT(a, 0);
    EXPECT_TRUE(combo->itemText(a + 1).startsWith(QStringLiteral("A: ")));
    combo->SetChecked(a, true);
    TformNewAllocationChart::ApplyAllRule(combo, a);
    window->FilterChanged();
    EXPECT_EQ(window->BuildFilter().Groups, QStringLiteral("A"));
    // The site filter still applies beside the group: NC3 drops out for its group B, NC4 for its
    // site NTH.
    EXPECT_EQ(Rows().filter(QStringLiteral("NC")), (QStringList{"NC1", "NC2", "NC5"}));
}

TEST_P(NewAllocationChartWindowTest, TheDemonstrationBookingsShowAnOverlapAndTheirSiteLabels)
{
    m_app->Server().SeedDemoDiary();
    // The chart client loaded its data in SetUp, before the demonstration bookings existed, so it
    // has to load again before the window opens.
    m_chart->GetInitialData();
    TformNewAllocationChart* window = Open();
    TgkResource* row = window->RAC->FindResource(QStringLiteral("DM26 DDA"), true);
    ASSERT_TRUE(row);
    auto* painter = static_cast<TCXPainter*>(window->Controller()->Painter());
    QStringList digits, labels;
    // LayoutBar gives the pieces and labels of a bar as data, so they can be compared without
    // reading pixels. Pieces without a digit are passed over, and the single "2" left marks the
    // one stretch where two bookings overlap.
    for (int i = 0; i < row->AllocationCount(); ++i) {
        const TBarLayout bar = painter->LayoutBar(row->Allocations(i), row->Top(), row->Bottom());
        for (const TBarPiece& piece : bar.Pieces)
            if (!piece.Digit.isEmpty())
                digits << piece.Digit;
        for (const TSiteLabel& label : bar.Labels)
            labels << label.Text;
    }
    EXPECT_EQ(digits, QStringList{QStringLiteral("2")});
    EXPECT_EQ(labels, (QStringList{QStringLiteral("NTH")})) << "picked up at NTH; returned where the second ends";
    const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (!shots.isEmpty())
        window->grab().save(QDir(shots).filePath(QStringLiteral("allocation-chart-demo.png")));
}

TEST_P(NewAllocationChartWindowTest, ByVehicleOpensTheWindowTheChartTypeNames)
{
    const QString action = QStringLiteral("acAllocationChart_ByVehicle");
    int grid = 0;
    QStringList shown;
    // Stands in for showing a form: it notes the chart window's title, checks that rows are loaded
    // and answers with Cancel, so Run returns without a user.
    m_presenter.OnForm = [&](TForm& AForm) {
        if (auto* window = qobject_cast<TformNewAllocationChart*>(&AForm)) {
            shown << window->windowTitle();
            EXPECT_GT(window->RAC->ResourceCount(), 0);
        }
        return mrCancel;
    };
    // The program's chart data, started as the start-up tasks start it.
    AllocationChartClient()->Start(m_engine->GetNodeID());
    // Types 0 and 1 register the action and between them give one call of the grid function and
    // one chart window. Type 2 registers nothing, so Run returns false.
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        // The registration lasts as long as this variable. It ends with each pass, which is why
        // type 2 finds no action left from type 1 and none remains after the loop.
        TRegistration entry = RegisterByVehicleEntry(type, [&grid](QWidget*) { ++grid; });
        EXPECT_EQ(TEntryPointRegistry::Instance().IsRegistered(action), type <= 1);
        EXPECT_EQ(TEntryPointRegistry::Instance().Run(action, nullptr), type <= 1);
    }
    EXPECT_EQ(grid, 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Allocation Chart"))) << shown.first().toStdString();
    EXPECT_FALSE(TEntryPointRegistry::Instance().IsRegistered(action));
    AllocationChartClient()->Stop();
    FreeAllocationChartClient();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
}

// Each parameterised test runs once per backend, with a fresh fixture each time. The plain tests
// at the top take no parameter and run once.
INSTANTIATE_TEST_SUITE_P(Backends, NewAllocationChartWindowTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
