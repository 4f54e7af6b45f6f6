/*
 * Checks the allocation chart window, from its static rules to mouse drags and booking moves. The
 * rule tests run without a database, while the window tests run on each backend with a fixture
 * that inserts vehicles and a booking before the chart module is built. Most of them call Open,
 * then drive the window through DayPress, DayMove and DayRelease at points supplied by Cell. A
 * move needs a fixed order: select a vehicle, open its bookings, start the move, press on the
 * target row, then move. Results are read from the window, the fixture's messages and the
 * database.
 */
#include "ChartClientFixture.h"

#include "AllocationChart/UCSALLOCDATA.h"
#include "AllocationChart/UdmAllocChartVehicle.h"
#include "AllocationChart/UfrmAllocChartVehicle.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "memtable/DataSet.h"
#include "memtable/FieldAccess.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "vcl/DateTimeFormat.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each day has two columns, so a week takes 14. A width of 850 over 2 weeks gives 850 / 28 = 30
// rounded down, and over 4 weeks 850 / 56 = 15. A column never gets narrower than 9: 100 / 56
// would be 1.
TEST(GridChartWindowRules, TheWeeksShareTheDayGridWidth)
{
    const struct
    {
        int Width, Weeks, Column;
    } cases[] = {{850, 2, 30}, {850, 4, 15}, {850, 1, 60}, {100, 4, 9}, {10, 1, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(TfrmAllocChartView::DayColumnWidth(c.Width, c.Weeks), c.Column) << c.Width << "/" << c.Weeks;
}

// The cases sit on the edges of the bands: 0 to 89, 90 to 110, 111 and up, and below zero. Values
// far outside, such as 2000000 or -1000000, turn blue, while -999999 still belongs to the negative
// band. TColor keeps blue in the high byte, so 0xC0C0FF is a light red.
TEST(GridChartWindowRules, TheRegistrationCellTakesThePriorityColour)
{
    const struct
    {
        int Priority;
        TColor Colour;
    } cases[] = {{100, clCream}, {90, clCream},    {110, clCream},   {150, 0xC0FFC0}, {111, 0xC0FFC0},
                 {-5, 0xC0C0FF}, {-999999, 0xC0C0FF}, {0, 0x80FFFF}, {89, 0x80FFFF},  {2000000, clBlue},
                 {-1000000, clBlue}};
    for (const auto& c : cases)
        EXPECT_EQ(TfrmAllocChartVehicle::PriorityColour(c.Priority), c.Colour) << c.Priority;
}

// The whole string must be one known letter. Blank, unknown and longer strings such as "VB" give
// an empty box name, although V and B are both known alone.
TEST(GridChartWindowRules, EachStatusLetterTakesItsLegendBox)
{
    const char* const cases[][2] = {{"V", "VOR"},          {"K", "Unknown"},     {"U", "UnConfirmed"},
                                    {"B", "Booking"},      {"T", "Checking Out"}, {"O", "On Hire"},
                                    {"X", "Possible Ext"}, {"R", "Returned"},    {"N", "Checked In"},
                                    {"F", "Off Fleet"},    {"L", "Locked Vehicle"}, {"G", "Out of Group"},
                                    {"", ""},              {" ", ""},            {"Z", ""},
                                    {"VB", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TfrmAllocChartVehicle::BoxOfLetter(QString::fromLatin1(c[0])), QString::fromLatin1(c[1])) << c[0];
}

TEST(GridChartWindowRules, TheChartStartsOnlyInsideItsPeriod)
{
    // The time of day is there on purpose: the limits must be counted from the whole day 46000,
    // not from 46000.6.
    const TDateTime today(46000.6);
    // With 6 weeks back and 39 ahead, the first allowed start is 42 days back. The last is 39 * 7
    // - 28 = 245 days ahead, so 246 is refused, and so is 43 days back.
    const struct
    {
        double Offset;
        bool Allowed;
    } cases[] = {{0, true}, {30 * 7, true}, {39 * 7 - 28, true}, {39 * 7 - 27, false}, {40 * 7, false},
                 {-6 * 7, true}, {-6 * 7 - 1, false}};
    for (const auto& c : cases) {
        QString message;
        EXPECT_EQ(TfrmAllocChartVehicle::DateAllowed(TDateTime(46000 + c.Offset), today, 6, 39, &message), c.Allowed)
            << c.Offset;
        // The message is filled exactly when the date is refused, so a caller can show it without
        // a further check.
        EXPECT_EQ(message.isEmpty(), c.Allowed) << c.Offset;
    }
    QString message;
    TfrmAllocChartVehicle::DateAllowed(TDateTime(46000 + 40 * 7), today, 6, 39, &message);
    // The period in the text uses the same limits as the check, 46000 - 42 to 46000 + 245,
    // formatted with the short date of the current locale. Writing the dates out here would tie
    // the test to one locale.
    EXPECT_EQ(message, QStringLiteral("Sorry, this Allocation Chart only displays the period ")
                           + FormatDateTime(QStringLiteral("ddddd"), TDateTime(46000 - 42)) + QStringLiteral(" - ")
                           + FormatDateTime(QStringLiteral("ddddd"), TDateTime(46000 + 273 - 28))
                           + QStringLiteral(".\nTo enter bookings beyond these dates, draw a booking of any time "
                                            "period against the required vehicles and adjust the dates in the "
                                            "Booking/Rental Screen."));
}

TEST(GridChartWindowRules, WeekdayColoursComeFromTheFileOrTheirDefaults)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("VehicleAllocChartBackgroundCols.ini"));
    // The file does not exist yet, so this reads the defaults. The array counts from 0 for Sunday,
    // while the keys in the file count from 1, so key 2 is element 1.
    const std::array<TColor, 7> defaults = TfrmAllocChartVehicle::ReadDayColours(file);
    EXPECT_EQ(defaults[0], TColor(0x008000));
    EXPECT_EQ(defaults[1], TColor(0x00FFFF));
    EXPECT_EQ(defaults[2], clScrollBar);
    EXPECT_EQ(defaults[5], TColor(0x00FFFF));
    EXPECT_EQ(defaults[6], clScrollBar);
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Monday red, Tuesday the file's "0", Wednesday not a colour, Saturday blue.
    ini.write("[cols-1isSunday]\n2=#FF0000\n3=0\n4=yellow\n7=#0000FF\n");
    // Closing flushes the buffered text. The read below opens the file by name and could otherwise
    // find it empty.
    ini.close();
    const std::array<TColor, 7> read = TfrmAllocChartVehicle::ReadDayColours(file);
    // Sunday has no key in the file and keeps its default. An unusable value also falls back, but
    // only for its own day: Wednesday's "yellow" does not disturb Saturday.
    EXPECT_EQ(read[0], TColor(0x008000));
    // The file writes red first (#FF0000) and TColor stores it last, so the reader has to swap the
    // bytes to arrive at clRed.
    EXPECT_EQ(read[1], clRed);
    EXPECT_EQ(read[2], clScrollBar);
    EXPECT_EQ(read[3], TColor(0x00FFFF));
    EXPECT_EQ(read[6], clBlue);
}

TEST(GridChartWindowRules, EachSortOrdersOnItsFields)
{
    using B = TfrmAllocChartBooking;
    // Descending priority is the odd one: it sorts ascending on a negated value. A descending flag
    // covers the whole field list and would turn the order of the groups round as well.
    const struct
    {
        B::TSort Sort;
        const char* Fields;
        bool Descending;
    } cases[] = {{B::soRegNoAsc, "RegistrationNo", false},
                 {B::soRegNoDesc, "RegistrationNo", true},
                 {B::soSiteDesc, "CurrentSite;RegistrationNo", true},
                 {B::soGroupAsc, "VGroup;RegistrationNo", false},
                 {B::soModelAsc, "VDescription;RegistrationNo", false},
                 {B::soPriorityAsc, "VGroup;prioritiser_value", false},
                 {B::soPriorityDesc, "VGroup;negative_prioritisor_value", false}};
    for (const auto& c : cases) {
        // Starts from the opposite of the expected answer, so a SortFields that left the reference
        // untouched would fail.
        bool descending = !c.Descending;
        EXPECT_EQ(B::SortFields(c.Sort, descending), QString::fromLatin1(c.Fields)) << int(c.Sort);
        EXPECT_EQ(descending, c.Descending) << int(c.Sort);
    }
}

// Three vehicles of HQ on the chart: GW1 and GW2 in group A, GW3 in group B; a booking GWB of
// group B on GW1 over the chart's first day.
class GridChartWindowTest : public ClientServerBackendTest<ChartClientFixture>
{
protected:
    void SetUp() override
    {
        ClientServerBackendTest<ChartClientFixture>::SetUp();
        // A skip in the base SetUp returns only from that method. Without this check the inserts
        // below would run with no backend ready.
        if (IsSkipped())
            return;
        for (const char* v : {"GW1:A", "GW2:A", "GW3:B"}) {
            const QStringList p = QString::fromLatin1(v).split(u':');
            Exec(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", \"Group\", "
                                "\"Current Site\", \"Base Site\") values (:s, :r, :g, 'HQ', 'HQ')"),
                 {QStringLiteral("S") + p[0], p[0], p[1]});
            Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values (:r, 'AVAILABLE')"),
                 {p[0]});
        }
        // Must be set before Booking is called, which takes its dates from it. The fraction is cut
        // off so that day comparisons are exact.
        m_today = std::floor(Date().Value());
        Booking(QStringLiteral("GWB"), QStringLiteral("BOOKING"), QStringLiteral("B"));
        m_chart = std::make_unique<TdmAllocChartVehicle>(nullptr, &m_app->Client());
        m_data = std::make_unique<TCSALLOCDATA>(nullptr, &m_app->Client());
        m_chart->Init(m_data.get(), QStringLiteral("HQ"), false);
    }
    // The window uses the chart and the chart uses the data object, so they are released in that
    // order, and before the base class takes down the client. After a skipped SetUp the pointers
    // are empty and the resets do nothing.
    void TearDown() override
    {
        m_window.reset();
        m_chart.reset();
        m_data.reset();
        ClientServerBackendTest<ChartClientFixture>::TearDown();
    }
    // Adds a booking and its vehicle row, keyed "v-" plus the number. It is placed on GW1 from
    // today 09:00 to tomorrow 17:00, so a test that needs another vehicle or period has to insert
    // its own rows.
    void Booking(const QString& ANo, const QString& AStatus, const QString& AGroup)
    {
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\", \"Required Group\") "
                            "values (:n, :st, 'HQ', :g)"),
             {ANo, AStatus, AGroup});
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                            "\"Status\", \"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", "
                            "\"ReturnSite\") values (:k, :n, 1, 'GW1', :st, :pu, '09:00', :rt, '17:00', 'HQ', 'HQ')"),
             {QStringLiteral("v-") + ANo, ANo, AStatus, m_today, m_today + 1});
    }
    // The fixture keeps ownership, and the returned pointer is good until TearDown or the next
    // Open. The wait for exposure matters because Cell and the column widths depend on a laid-out
    // window.
    TfrmAllocChartVehicle* Open()
    {
        m_window = std::make_unique<TfrmAllocChartVehicle>(m_chart.get());
        m_window->Prepare();
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return m_window.get();
    }
    // The centre of a day-grid cell of the row of a registration.
    QPoint Cell(const QString& AReg, int AColumn)
    {
        TDataGrid* grid = m_window->grdDays;
        TGridColumn* reg = m_window->grdVehicles->ColumnForField(QStringLiteral("RegistrationNo"));
        int record = -1;
        // The registration is looked up in the vehicle grid, and the record number found is then
        // used in the day grid. This works because both grids show the same records.
        for (int r = 0; r < m_chart->qAllocChart()->RecordCount() && record < 0; ++r)
            if (m_window->grdVehicles->CellText(r, reg) == AReg)
                record = r;
        EXPECT_GE(record, 0) << AReg.toStdString();
        // A record number is not a display row, so it is translated before the view's model is
        // asked.
        const int row = grid->DisplayRowOfRecord(record);
        QAbstractItemModel* model = grid->View()->model();
        // The cell must be scrolled into view first, or its rectangle would lie outside the
        // visible area and a press there would miss it.
        grid->View()->scrollTo(model->index(row, AColumn));
        return grid->View()->visualRect(model->index(row, AColumn)).center();
    }
    // Reads the first value of a query as text, to compare what the database really holds with
    // what the window shows.
    QString Column(const QString& ASql) { return Value(ASql).toString(); }

    double m_today = 0;
    std::unique_ptr<TdmAllocChartVehicle> m_chart;
    std::unique_ptr<TCSALLOCDATA> m_data;
    std::unique_ptr<TfrmAllocChartVehicle> m_window;
};

TEST_P(GridChartWindowTest, TheFirstOpeningShowsTodayFromTheFrontScreensModule)
{
    int shown = 0;
    // ShowChart makes its own window and shows it modally. The presenter calls this handler in
    // place of the user, so whatever holds only while the window is open has to be checked in
    // here.
    m_presenter.OnForm = [&](TForm& AForm) {
        auto* window = qobject_cast<TfrmAllocChartVehicle*>(&AForm);
        // An ASSERT cannot be used in a lambda that returns a value, hence the plain check
        // followed by the if.
        EXPECT_TRUE(window);
        if (window) {
            ++shown;
            EXPECT_DOUBLE_EQ(window->ChartDate().Value(), m_today);
            EXPECT_TRUE(m_chart->ChartWindowOpen());
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Vehicle Allocation Chart"));
            EXPECT_GE(m_chart->qAllocChart()->RecordCount(), 3);
            EXPECT_TRUE(window->btnVehicle->isEnabled());
        }
        // Ends the modal call. After it the module must report the window as closed again.
        return mrOk;
    };
    m_chart->ShowChart();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(m_chart->ChartWindowOpen());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(m_chart->GetStartDate().Value(), m_today);
}

TEST_P(GridChartWindowTest, TwoWeeksShowTwentyEightColumnsAndTheirDays)
{
    TfrmAllocChartVehicle* window = Open();
    window->ShowWeeks(2);
    int visible = 0;
    // The grid keeps all its columns and hides those beyond the chosen weeks, so only the visible
    // ones are counted: 2 weeks * 7 days * 2 halves = 28.
    for (int i = 0; i < window->grdDays->ColumnCount(); ++i)
        visible += window->grdDays->Column(i)->Visible() ? 1 : 0;
    EXPECT_EQ(visible, 28);
    EXPECT_EQ(window->grdDays->Column(0)->Width(),
              TfrmAllocChartView::DayColumnWidth(window->grdDays->width(), 2));
    // Two columns share a day, so column 27 is the second half of day 27 / 2 = 13.
    EXPECT_DOUBLE_EQ(window->DayOfColumn(27).Value(), m_today + 13);
    // GW1 holds a group B booking on its first two days: "Out of Group", not the day's colour.
    const QPoint cell = Cell(QStringLiteral("GW1"), 1);
    // Goes back from the pixel to the record, since DayCellColour takes a record and not a display
    // row.
    const int record = window->grdDays->DisplayRowRecord(window->grdDays->View()->rowAt(cell.y()));
    // Columns 1 and 3 are the second halves of today and tomorrow, both covered by GWB. Column 20
    // is day 10, which is free and shows its weekday background.
    EXPECT_EQ(window->DayCellColour(record, 1), window->BoxColour(QStringLiteral("Out of Group")));
    EXPECT_EQ(window->DayCellColour(record, 3), window->BoxColour(QStringLiteral("Out of Group")));
    EXPECT_EQ(window->DayCellColour(record, 20), window->DayBackground(window->DayOfColumn(20)));
    EXPECT_NE(window->DayCellColour(record, 20), window->BoxColour(QStringLiteral("Out of Group")));
    // Saves a picture of the window for each backend. The result of the save is not checked, so it
    // does not decide the test.
    window->grab().save(QStringLiteral("/tmp/s24j/grid-chart-%1.png").arg(GetParam() == TSqlBackend::SQLite ? "sqlite" : "pg"));
}

TEST_P(GridChartWindowTest, DraggingFromWednesdayPMToFridayAMBooksThatRange)
{
    QList<TReturn> made;
    m_chart->SetBookingCreator([&](const TReturn& AReturn, const QString&) { made << AReturn; });
    TfrmAllocChartVehicle* window = Open();
    // The chart starts on a Monday.
    const double monday = m_today + 7 - ((DayOfWeek(TDateTime(m_today)) + 5) % 7);
    window->SetChartDate(TDateTime(monday));
    window->Refresh();
    // Column 5 is the second half of day 2, Wednesday, and column 8 the first half of day 4,
    // Friday.
    const QPoint from = Cell(QStringLiteral("GW2"), 5);
    const QPoint to = Cell(QStringLiteral("GW2"), 8);
    window->DayPress(from);
    // A small shake of the mouse must not start a bar, otherwise a simple click on a cell would
    // make a booking.
    window->DayMove(from + QPoint(2, 0), Qt::LeftButton);
    EXPECT_FALSE(window->Drawing()) << "a bar within 4 pixels";
    window->DayMove(to, Qt::LeftButton);
    EXPECT_TRUE(window->Drawing());
    window->DayRelease(to);
    ASSERT_EQ(made.size(), 1);
    // The expected times are read from the settings, so the test holds whatever defaults are set:
    // the start takes the PM time and the end the AM time, following the halves drawn.
    TSetupTableSettingsGroup* setup = QuorvelConfigManager()->SetupTableSettingsGroup();
    EXPECT_EQ(DayOfWeek(made[0].StartDate), 4);
    EXPECT_DOUBLE_EQ(made[0].StartDate.Value(), monday + 2);
    EXPECT_DOUBLE_EQ(made[0].StartTime.Value(), setup->GetDefaultPM().Value());
    EXPECT_DOUBLE_EQ(made[0].EndDate.Value(), monday + 4);
    EXPECT_DOUBLE_EQ(made[0].EndTime.Value(), setup->GetDefaultAM().Value());
    EXPECT_EQ(made[0].RegNo, QStringLiteral("GW2"));
    EXPECT_EQ(made[0].Group, QStringLiteral("A"));
    EXPECT_EQ(made[0].Site, QStringLiteral("HQ"));
    EXPECT_EQ(made[0].ReturnType, int(TReturn::rtCreateBooking));
    // Only to the left of the press: no bar, no booking.
    const QPoint left = Cell(QStringLiteral("GW2"), 2);
    window->DayPress(to);
    window->DayMove(left, Qt::LeftButton);
    window->DayRelease(left);
    EXPECT_FALSE(window->Drawing());
    EXPECT_EQ(made.size(), 1);
}

TEST_P(GridChartWindowTest, TheCountPanesTellAndOnlyANonZeroOneOpensItsList)
{
    TfrmAllocChartVehicle* window = Open();
    // The first number is for requested and the second for unallocated bookings. A pane with a
    // count turns green, while one at zero keeps the button colour.
    window->ApplyCounts(QStringLiteral("0,3"));
    EXPECT_EQ(window->pnlCRes->text(), QStringLiteral("0 Requested Bookings"));
    EXPECT_EQ(window->pnlUnallocated->text(), QStringLiteral("3 Unallocated Bookings"));
    EXPECT_EQ(window->pnlUnallocated->palette().color(QPalette::Window), TColorToQColor(0x008000));
    EXPECT_EQ(window->pnlCRes->palette().color(QPalette::Window), TColorToQColor(clBtnFace));
    // Text that cannot be read as counts is shown as zero and raises no error.
    window->ApplyCounts(QStringLiteral("garbled"));
    EXPECT_EQ(window->pnlCRes->text(), QStringLiteral("0 Requested Bookings"));
    // A "0 ..." pane opens nothing, and the counts are asked for again.
    window->pnlCRes->setText(QStringLiteral("0 Requested Bookings"));
    window->OpenListOfPane(window->pnlCRes);
    EXPECT_TRUE(window->pnlBookingList->isHidden());
    // An unallocated booking of HQ: its pane lists it with "Move".
    Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\") values ('GWU', 'BOOKING', "
                        "'HQ')"));
    Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"PUDate\", "
                        "\"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\", unallocated) values "
                        "('v-GWU', 'GWU', 1, 'BOOKING', :pu, '09:00', :rt, '09:00', 'HQ', 'HQ', -1)"),
         {m_today + 3, m_today + 4});
    // Takes the counts from the server, replacing the ones fed in by hand above, so the new
    // booking is included.
    window->AskCounts(true);
    // The pane opens its list only if its text does not start with 0, so going on without a count
    // would make the checks below meaningless.
    ASSERT_FALSE(window->pnlUnallocated->text().startsWith(u'0')) << window->pnlUnallocated->text().toStdString();
    window->OpenListOfPane(window->pnlUnallocated);
    EXPECT_FALSE(window->pnlBookingList->isHidden());
    EXPECT_FALSE(window->btnMove->isHidden());
    // The booking list and the legend are not shown together: opening the list hides the legend.
    EXPECT_TRUE(window->pnlLegend->isHidden());
}

TEST_P(GridChartWindowTest, AMoveToAnotherGroupAsksFirstAndNoChangesNothing)
{
    TfrmAllocChartVehicle* window = Open();
    // GWB (group B) on GW1 today: open GW1's bookings of the first day.
    window->DayPress(Cell(QStringLiteral("GW1"), 0));
    // Press and release in the same cell select the vehicle without drawing a bar.
    window->DayRelease(Cell(QStringLiteral("GW1"), 0));
    window->OpenVehicleBookings(TDateTime(m_today));
    ASSERT_FALSE(window->pnlBookingList->isHidden());
    EXPECT_TRUE(window->ListIsVehicleBookings());
    window->StartMove();
    EXPECT_TRUE(window->MoveMode());
    // Onto GW2 (group A): the question, answered No.
    window->DayPress(Cell(QStringLiteral("GW2"), 10));
    ASSERT_EQ(m_chart->GetRegNo(), QStringLiteral("GW2"));
    QStringList asked;
    // Answers No wherever that button is offered and OK otherwise, and keeps each text, so the
    // number of questions can be checked.
    m_presenter.OnMessage = [&](const TMessageRequest& ARequest) {
        asked << ARequest.Text;
        return ARequest.Buttons.Contains(mbNo) ? TModalResult(mrNo) : TModalResult(mrOk);
    };
    window->MoveSelectedBooking();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Selected Group is different from Charge Group.")));
    EXPECT_FALSE(window->MoveMode()) << "the cursor is restored";
    EXPECT_EQ(Column(QStringLiteral("select \"RegistrationNo\" from \"BookVehicle\" where \"BKVeh\" = 'v-GWB'")),
              QStringLiteral("GW1"));
    // Onto GW3 (group B): no question, moved.
    window->StartMove();
    window->DayPress(Cell(QStringLiteral("GW3"), 10));
    window->MoveSelectedBooking();
    // Still one question: GW3 is in the group the booking requires, so nothing is asked and the
    // list closes after the successful move.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(Column(QStringLiteral("select \"RegistrationNo\" from \"BookVehicle\" where \"BKVeh\" = 'v-GWB'")),
              QStringLiteral("GW3"));
    EXPECT_TRUE(window->pnlBookingList->isHidden());
}

TEST_P(GridChartWindowTest, OnlyBookingsStillToGoOutAreMovedFromAVehiclesList)
{
    // The required group is set to that of GW2, so the group question cannot come up and the
    // status alone decides. Both tables get the new status, and this happens before Open so that
    // the chart loads it.
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'RETURNED', \"Required Group\" = 'A' where \"Booking No\" = 'GWB'"));
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'RETURNED' where \"BKVeh\" = 'v-GWB'"));
    TfrmAllocChartVehicle* window = Open();
    window->DayPress(Cell(QStringLiteral("GW1"), 0));
    window->DayRelease(Cell(QStringLiteral("GW1"), 0));
    window->OpenVehicleBookings(TDateTime(m_today));
    ASSERT_FALSE(window->pnlBookingList->isHidden());
    // The move may be started for any listed booking. The status is checked only when the move is
    // carried out.
    window->StartMove();
    window->DayPress(Cell(QStringLiteral("GW2"), 10));
    window->MoveSelectedBooking();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Cannot move booking. Only Bookings, OverDue Pickups and Unconfirmed "
                                                   "Bookings may be moved")});
    EXPECT_EQ(Column(QStringLiteral("select \"RegistrationNo\" from \"BookVehicle\" where \"BKVeh\" = 'v-GWB'")),
              QStringLiteral("GW1"));
}

TEST_P(GridChartWindowTest, AMoveTheServerRefusesSaysSoAndEndsTheMove)
{
    // Matches the booking to the group of GW2. Otherwise the group question would come before the
    // server is asked.
    Exec(QStringLiteral("update \"Booking\" set \"Required Group\" = 'A' where \"Booking No\" = 'GWB'"));
    // GW2 is out over the same days: the server refuses.
    Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\") values ('GWO', 'ON HIRE', "
                        "'HQ')"));
    // Booking would place the row on GW1, so GW2 gets its own. It runs from today 08:00 to 18:00
    // two days later and covers the whole of GWB, which ends tomorrow at 17:00.
    Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", \"Status\", "
                        "\"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\") values "
                        "('v-GWO', 'GWO', 1, 'GW2', 'ON HIRE', :pu, '08:00', :rt, '18:00', 'HQ', 'HQ')"),
         {m_today, m_today + 2});
    TfrmAllocChartVehicle* window = Open();
    window->DayPress(Cell(QStringLiteral("GW1"), 0));
    window->OpenVehicleBookings(TDateTime(m_today));
    ASSERT_FALSE(window->pnlBookingList->isHidden());
    window->StartMove();
    window->DayPress(Cell(QStringLiteral("GW2"), 10));
    window->MoveSelectedBooking();
    EXPECT_EQ(Messages,
              QStringList{QStringLiteral("Failed to move booking. If problem persists please contact Oberlaun support")});
    // A refusal ends move mode just as a success does, but the list is kept open and the booking
    // stays on GW1.
    EXPECT_FALSE(window->MoveMode());
    EXPECT_FALSE(window->pnlBookingList->isHidden()) << "the list stays for another try";
    EXPECT_EQ(Column(QStringLiteral("select \"RegistrationNo\" from \"BookVehicle\" where \"BKVeh\" = 'v-GWB'")),
              QStringLiteral("GW1"));
}

TEST_P(GridChartWindowTest, ADateOutsideThePeriodIsRefusedAndTheStartComesBack)
{
    TfrmAllocChartVehicle* window = Open();
    // Setting the date from code has the same effect as an edit by the user. 40 weeks are 280
    // days, past the end of the period, while the 30 weeks tried later are 210 and within it.
    window->edtDate->setDate(TDateTime(m_today + 40 * 7).ToQDate());
    EXPECT_FALSE(window->cbAutoRefresh->isChecked()) << "editing the date stops the auto refresh";
    // CheckDate does three things on a refusal: it shows the message, puts the former start date
    // back and restores the auto refresh that the edit had switched off.
    EXPECT_FALSE(window->CheckDate());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Sorry, this Allocation Chart only displays the period ")));
    EXPECT_DOUBLE_EQ(window->ChartDate().Value(), m_today);
    EXPECT_TRUE(window->cbAutoRefresh->isChecked()) << "the remembered state comes back";
    window->edtDate->setDate(TDateTime(m_today + 30 * 7).ToQDate());
    EXPECT_TRUE(window->CheckDate());
    // The count is still one, so the accepted date brought no message.
    EXPECT_EQ(Messages.size(), 1);
}

// Only the window tests are repeated for each backend. The rule tests above are plain TESTs and
// run once.
INSTANTIATE_TEST_SUITE_P(Backends, GridChartWindowTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
