/*
 * Follows a booking on the vehicle chart from filtering and drawing to being moved between
 * vehicles. The filter and drawing cases work on static functions or a bare table. The move cases
 * need the fixture, which keeps the same vehicles and booking in the server's tables and in the
 * chart's tables. Each of them creates the booking, starts the move from a list row and drops it
 * on a vehicle's row, then checks the messages, the controller's state and often the registration
 * stored on the server. The booking has to exist before the move starts, because creating it also
 * rebuilds the chart.
 */
#include "ChartClientFixture.h"

#include "AllocationChart/UdmAllocChartVehicle.h"
#include "AllocationChart/uAllocationChartController.h"
#include "AllocationChart/uDataProvider.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "planningboard/GkResource.h"
#include "planningboard/GkResourceAllocationChart.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A whole day serial, so that adding hours / 24 gives a time on that day.
constexpr double Day = 46000;

TEST(ChartFilterTest, AVehicleShowsOnlyWhenEveryPartOfTheFilterPasses)
{
    // An empty site list means that no site is checked and hides every vehicle. It is not the same
    // as the neutral default filter, which shows the vehicle in the first case.
    TDataProviderFilter none;
    none.Sites.clear();
    TDataProviderFilter available;
    available.Status = QStringLiteral("Available");
    TDataProviderFilter vor;
    vor.Status = QStringLiteral("VOR");
    TDataProviderFilter search;
    search.Registration = QStringLiteral("ab 12");
    TDataProviderFilter groups;
    groups.Groups = QStringLiteral("A,B");
    // Statuses are compared without regard to case or outer blanks: "on hire " counts as on hire
    // and " vor" as VOR. The typed search "ab 12" ignores case as well and needs its parts side by
    // side, so XAB12Y matches and XAB912 does not.
    const struct
    {
        const char* Name;
        TDataProviderFilter Filter;
        const char* Group;
        const char* Status;
        const char* Reg;
        bool Shown;
    } cases[] = {{"neutral", TDataProviderFilter(), "A", "AVAILABLE", "X1", true},
                 {"no site checked", none, "A", "AVAILABLE", "X1", false},
                 {"available hides on hire", available, "A", "on hire ", "X1", false},
                 {"available hides checking out", available, "A", "CHECKING OUT", "X1", false},
                 {"available keeps available", available, "A", "AVAILABLE", "X1", true},
                 {"vor keeps vor", vor, "A", " vor", "X1", true},
                 {"vor hides the rest", vor, "A", "AVAILABLE", "X1", false},
                 {"two parts joined", search, "A", "AVAILABLE", "XAB12Y", true},
                 {"parts apart", search, "A", "AVAILABLE", "XAB912", false},
                 {"listed group", groups, "B", "AVAILABLE", "X1", true},
                 {"unlisted group", groups, "C", "AVAILABLE", "X1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TVehicleResourceBinding::Accepts(c.Filter, QStringLiteral("HQ"), QString::fromLatin1(c.Group),
                                                   QStringLiteral("1"), QStringLiteral("Corsa"), QStringLiteral("HQ"),
                                                   QString::fromLatin1(c.Status), QString::fromLatin1(c.Reg)),
                  c.Shown)
            << c.Name;
}

TEST(ChartFilterTest, TheSameFilterTwiceLeavesTheDatasetAlone)
{
    TkbmMemTable vehicles;
    vehicles.FieldDefs().Add(QStringLiteral("VStatus"), ftString, 20);
    vehicles.Open();
    TVehicleResourceBinding binding;
    binding.SetDataset(&vehicles);
    EXPECT_FALSE(vehicles.Filtered());
    TDataProviderFilter vor;
    vor.Status = QStringLiteral("VOR");
    EXPECT_TRUE(binding.SetFilter(vor));
    EXPECT_TRUE(vehicles.Filtered());
    // Switched off behind the binding's back as a marker: if the second call with the same filter
    // applied it again, Filtered would be true once more.
    vehicles.SetFiltered(false);
    EXPECT_FALSE(binding.SetFilter(vor)) << "nothing changed";
    EXPECT_FALSE(vehicles.Filtered());
    // Going back to the neutral filter counts as a change, hence true, but it leaves the dataset
    // unfiltered.
    EXPECT_TRUE(binding.SetFilter(TDataProviderFilter()));
    EXPECT_FALSE(vehicles.Filtered());
}

TEST(ChartDrawingTest, DrawnTimesSnapToTheDaysMorningAndEvening)
{
    const TDateTime am(8.0 / 24), pm(18.0 / 24);
    // Noon divides the day: 10:15 and 11:59 go to the morning time, while 12:00 itself and 15:40
    // go to the evening time.
    const struct
    {
        double Time, Snapped;
    } snaps[] = {{Day + 10.25 / 24, Day + 8.0 / 24}, {Day + 15.0 / 24 + 40.0 / 1440, Day + 18.0 / 24},
                 {Day + 0.5, Day + 18.0 / 24},      {Day + 11.99 / 24, Day + 8.0 / 24}};
    for (const auto& s : snaps)
        EXPECT_NEAR(TAllocationChartController::SnapTime(TDateTime(s.Time), am, pm).Value(), s.Snapped, 1e-9) << s.Time;
    // With Slots the end moves to the close of the half day it falls in. An end at 14:00 on Day +
    // 2 becomes 08:00 on Day + 3, and one at 11:00 becomes 18:00 the same day. The start snaps as
    // it does without slots, so 13:00 gives 18:00.
    const struct
    {
        double Start, End;
        bool Slots;
        double StartDate, StartTime, EndDate, EndTime;
    } cases[] = {{Day + 10.25 / 24, Day + 15.4 / 24, false, Day, 8, Day, 18},
                 {Day + 10.25 / 24, Day + 2 + 14.0 / 24, true, Day, 8, Day + 3, 8},
                 {Day + 13.0 / 24, Day + 2 + 11.0 / 24, true, Day, 18, Day + 2, 18}};
    for (const auto& c : cases) {
        TNewBookingData data;
        data.Start = TDateTime(c.Start);
        data.End = TDateTime(c.End);
        data.Registration = QStringLiteral("R1");
        TReturn made;
        TDataprovider::NewBookingTimes(data, am, pm, c.Slots, made);
        EXPECT_DOUBLE_EQ(made.StartDate.Value(), c.StartDate) << c.Start;
        EXPECT_DOUBLE_EQ(made.StartTime.Value(), c.StartTime / 24) << c.Start;
        EXPECT_DOUBLE_EQ(made.EndDate.Value(), c.EndDate) << c.End;
        EXPECT_DOUBLE_EQ(made.EndTime.Value(), c.EndTime / 24) << c.End;
        EXPECT_EQ(made.RegNo, QStringLiteral("R1"));
        EXPECT_EQ(made.ReturnType, int(TReturn::rtCreateBooking));
    }
    // A drawing inside one half day snaps to one time at both ends: it makes no booking.
    const struct
    {
        double Start, End;
        bool Slots, Made;
    } lengths[] = {{Day + 10.25 / 24, Day + 11.6 / 24, false, false}, {Day + 10.25 / 24, Day + 15.6 / 24, false, true},
                   {Day + 13.0 / 24, Day + 17.0 / 24, false, false},   {Day + 10.25 / 24, Day + 11.6 / 24, true, false},
                   {Day + 10.25 / 24, Day + 15.6 / 24, true, true},    {Day + 13.0 / 24, Day + 1 + 9.0 / 24, false, true}};
    for (const auto& l : lengths) {
        TNewBookingData data;
        data.Start = TDateTime(l.Start);
        data.End = TDateTime(l.End);
        TReturn made;
        TDataprovider::NewBookingTimes(data, am, pm, l.Slots, made);
        EXPECT_EQ(TDataprovider::HasLength(made), l.Made) << l.Start << " to " << l.End << (l.Slots ? " in slots" : "");
    }
}

// Vehicles CM1 (group A), CM2 (A) and CM3 (B) of HQ and one booking row CMB on CM1 over
// tomorrow, in the server's tables and in the chart's own two tables.
class ChartMoveTest : public ClientServerBackendTest<ChartClientFixture>
{
protected:
    // The base class may skip the test, which only leaves its own SetUp. Hence the check before
    // anything here touches the server.
    void SetUp() override
    {
        ClientServerBackendTest<ChartClientFixture>::SetUp();
        if (IsSkipped())
            return;
        // The first entry spells out std::tuple so that the list's type can be deduced from it;
        // the bare braces after it convert to that type. Fields must all be added before the table
        // is opened.
        for (const auto& [name, type, size] :
             {std::tuple{"RegistrationNo", ftString, 20}, {"VGroup", ftString, 10}, {"CurrentSite", ftString, 10},
              {"CURRENT_REG_NO", ftString, 20}})
            m_vehicles.FieldDefs().Add(QString::fromLatin1(name), type, size);
        m_vehicles.Open();
        for (const auto& [name, type, size] :
             {std::tuple{"O_BKVEH", ftString, 10}, {"O_BookingNo", ftString, 10}, {"O_Status", ftString, 15},
              {"O_REGISTRATIONNO", ftString, 20}, {"O_PUDate", ftDateTime, 0}, {"O_PUTime", ftString, 8},
              {"O_ReturnDate", ftDateTime, 0}, {"O_ReturnTime", ftString, 8}, {"O_PUSITE", ftString, 10},
              {"O_LOCKED", ftInteger, 0}, {"O_REQUIRED_GROUP", ftString, 10}})
            m_bookings.FieldDefs().Add(QString::fromLatin1(name), type, size);
        m_bookings.Open();
        // Each text is a registration and its group. The same vehicle goes to the server and to
        // the chart's table, so that a drop on a chart row names a vehicle the server knows.
        for (const char* v : {"CM1:A", "CM2:A", "CM3:B"}) {
            const QStringList p = QString::fromLatin1(v).split(u':');
            Exec(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", \"Group\", "
                                "\"Current Site\") values (:s, :r, :g, 'HQ')"),
                 {QStringLiteral("S") + p[0], p[0], p[1]});
            Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values (:r, 'AVAILABLE')"),
                 {p[0]});
            // Values follow the order in which the fields were added; the registration fills both
            // the first and the last field.
            m_vehicles.AppendRecord({p[0], p[1], QStringLiteral("HQ"), p[0]});
        }
        m_controller.SetAllocationChart(&m_chart);
        m_controller.SetTables(&m_vehicles, &m_bookings);
        m_chart.SetDateRange(TDateTime(Day), TDateTime(Day + 28));
    }
    // Writes the booking to the server and to the chart's table, then rebuilds so that its bar
    // exists before a move starts. ASite is both the pick-up and the return site while the invoice
    // site stays HQ, so passing another site makes the booking a remote one. Call it once per
    // test, as the keys are fixed.
    void Booking(const QString& AStatus, const QString& AGroup, const QString& ASite = QStringLiteral("HQ"))
    {
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\", \"Required Group\") "
                            "values ('CMB', :st, 'HQ', :g)"),
             {AStatus, AGroup});
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                            "\"Status\", \"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", "
                            "\"ReturnSite\") values ('v-CMB', 'CMB', 1, 'CM1', :st, :pu, '09:00', :rt, '17:00', :s, :s2)"),
             {AStatus, Day + 1, Day + 2, ASite, ASite});
        m_bookings.AppendRecord({QStringLiteral("v-CMB"), QStringLiteral("CMB"), AStatus, QStringLiteral("CM1"),
                                 QVariant::fromValue(TDateTime(Day + 1)), QStringLiteral("09:00"),
                                 QVariant::fromValue(TDateTime(Day + 2)), QStringLiteral("17:00"), ASite, 0, AGroup});
        m_controller.Rebuild();
    }
    // Starts moving CMB from the bookings table's row, as the window's list does.
    void StartMove()
    {
        // Only the key and the booking number are filled in. That is enough for the controller to
        // find the booking already on the chart, which is why FromList is expected to be false.
        TkbmMemTable row;
        for (const char* name : {"BKVeh", "BookingNo", "Status", "Required Group", "PUSite"})
            row.FieldDefs().Add(QString::fromLatin1(name), ftString, 20);
        row.Open();
        row.AppendRecord({QStringLiteral("v-CMB"), QStringLiteral("CMB"), QString(), QString(), QString()});
        // An ASSERT that fails in a helper leaves only the helper, so the calling test still goes
        // on to EndMove.
        ASSERT_TRUE(m_controller.StartMoveFromRow(&row));
        ASSERT_TRUE(m_controller.Moving());
        ASSERT_TRUE(m_controller.MovingBooking());
        EXPECT_FALSE(m_controller.MovingBooking()->FromList) << "the bar's booking";
    }
    // The result is null when the chart has no row for the registration; the last test relies on
    // that.
    TgkResource* Row(const char* AReg) { return m_chart.FindResource(QString::fromLatin1(AReg), true); }
    // Reads the server's table, not the chart's, so it shows what was really stored.
    QString Vehicle() { return Value(QStringLiteral("select \"RegistrationNo\" from \"BookVehicle\" where \"BKVeh\" = 'v-CMB'")).toString(); }

    // The controller is declared last and so destroyed first, while the chart and the tables it
    // was given still exist.
    TkbmMemTable m_vehicles, m_bookings;
    TgkResourceAllocationChart m_chart;
    TAllocationChartController m_controller;
};

TEST_P(ChartMoveTest, AnotherGroupAsksFirstAndNoChangesNothing)
{
    Booking(QStringLiteral("BOOKING"), QStringLiteral("A"));
    int calls = 0;
    // Takes the place of the server call: the comma expression counts the call and then reports
    // success.
    m_controller.DataProvider()->SetMoveCall([&](const QString&, const QString&) { return ++calls, true; });
    QStringList asked;
    m_presenter.OnMessage = [&](const TMessageRequest& ARequest) {
        asked << ARequest.Text;
        // A question that offers No is answered with No; any other message is acknowledged with
        // OK.
        return ARequest.Buttons.Contains(mbNo) ? TModalResult(mrNo) : TModalResult(mrOk);
    };
    StartMove();
    // CM3 is in group B and the booking requires group A, which brings up the question. After No
    // the call count must stay 0 and the move must be over.
    m_controller.EndMove(Row("CM3"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Selected Group is different from Charge Group.")));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(m_controller.Moving());
    EXPECT_EQ(m_controller.Feedback(), 100);
    // Outside every row: no call, no question.
    StartMove();
    m_controller.EndMove(nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(m_controller.Moving());
}

TEST_P(ChartMoveTest, AReturnedBookingIsRefused)
{
    Booking(QStringLiteral("RETURNED"), QStringLiteral("A"));
    // Picking up a returned booking still works, as StartMove asserts; the refusal comes with the
    // drop.
    StartMove();
    m_controller.EndMove(Row("CM2"));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Cannot move booking. Only Bookings, OverDue Pickups and Unconfirmed "
                                                   "Bookings may be moved")});
    EXPECT_EQ(Vehicle(), QStringLiteral("CM1"));
}

TEST_P(ChartMoveTest, AnOverduePickUpMovesAndARefusedMoveSaysSo)
{
    Booking(QStringLiteral("OVERDUE_PU"), QStringLiteral("A"));
    // The server refuses a vehicle of the fleet it does not know.
    EXPECT_FALSE(m_controller.DataProvider()->MoveBooking(QStringLiteral("v-CMB"), QStringLiteral("CMB"),
                                                          QStringLiteral("CM1"), QStringLiteral("NOSUCH"),
                                                          QStringLiteral("CM1"), QStringLiteral("NOSUCH")));
    EXPECT_EQ(Vehicle(), QStringLiteral("CM1"));
    StartMove();
    m_controller.EndMove(Row("CM2"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    EXPECT_EQ(Vehicle(), QStringLiteral("CM2"));
    EXPECT_FALSE(m_controller.Moving());
}

TEST_P(ChartMoveTest, ARemoteBookingWithRemoteMovesUnlockedNeedsNoRight)
{
    // Written before the booking is made and read back through the client's settings below; if the
    // client still saw the lock, the rest would test another case.
    Exec(QStringLiteral("update Setup set LOCK_REMOTE_MOVE_BOOKING = :v"), {false});
    Booking(QStringLiteral("BOOKING"), QStringLiteral("A"), QStringLiteral("NTH"));
    ASSERT_FALSE(QuorvelConfigManager()->SetupTableSettingsGroup()->GetLockRemoteMoveBooking());
    StartMove();
    m_controller.EndMove(Row("CM2"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    EXPECT_EQ(Vehicle(), QStringLiteral("CM2"));
}

TEST_P(ChartMoveTest, AFailedCallEndsTheMoveAndTheNextChangeRebuilds)
{
    Booking(QStringLiteral("BOOKING"), QStringLiteral("A"));
    // The return type is spelled out because the body only throws: it would be deduced as void,
    // which does not fit a callback returning bool.
    m_controller.DataProvider()->SetMoveCall(
        [](const QString&, const QString&) -> bool { throw Exception(QStringLiteral("the line went down")); });
    StartMove();
    EXPECT_THROW(m_controller.EndMove(Row("CM2")), Exception);
    EXPECT_FALSE(m_controller.Moving());
    // Added to the chart's table alone, as a marker: a row for CM4 can appear only if Rebuild
    // reads the table again after the failure.
    m_vehicles.AppendRecord({QStringLiteral("CM4"), QStringLiteral("A"), QStringLiteral("HQ"), QStringLiteral("CM4")});
    m_controller.Rebuild();
    EXPECT_TRUE(Row("CM4")) << "the chart rebuilds after the failed move";
}

INSTANTIATE_TEST_SUITE_P(Backends, ChartMoveTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
