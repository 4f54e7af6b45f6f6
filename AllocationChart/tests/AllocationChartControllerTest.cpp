/*
 * Checks the allocation chart from its tables to its pixels: how bookings become bars and regions,
 * how rows are sorted and coloured, and how the view reacts to steps and the mouse. A chart case
 * fills the fixture's two memory tables, calls Rebuild and reads the result back from the chart,
 * its controller or its painter. Cases that ask for positions also call LayOut after Rebuild. The
 * cases for statuses, hints and bindings need no chart and use plain tests. Timed cases wait on
 * the event loop, since the controller's timer cannot fire without it.
 */
#include "AllocationChart/uAllocationChartController.h"
#include "AllocationChart/uCXPainter.h"
#include "AllocationChart/uCXSettings.h"
#include "AllocationChart/uDataProvider.h"
#include "AllocationChart/uTransparentPanel.h"

#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "planningboard/GkResource.h"
#include "planningboard/GkResourceAllocation.h"
#include "planningboard/GkResourceAllocationChart.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double Day = 46000;

// Site fills both the current and the base site, so the two never differ in these cases.
struct TVehicleRow
{
    const char* Reg;
    const char* Group;
    const char* Site;
    const char* Model;
    int Priority;
};

// Key becomes both O_BKVEH and O_BookingNo. Days and times are kept apart, as the table keeps them
// in separate fields.
struct TBookingRow
{
    const char* Key;
    const char* Reg;
    const char* Status;
    double PickUpDay;
    const char* PickUpTime;
    double ReturnDay;
    const char* ReturnTime;
    // Has a default so that a case can stop after seven values; an empty text means no best fit.
    const char* BestFit = "";
};

// The engine's two tables with the fields the chart reads, filled from the cases.
class ChartFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // The order of the fields counts, because Vehicles() appends its values by position. The
        // first entry spells out std::tuple so that the type of the bare braces after it can be
        // deduced.
        for (const auto& [name, type, size] : {std::tuple{"RegistrationNo", ftString, 20}, {"VGroup", ftString, 10},
                                               {"CurrentSite", ftString, 10}, {"BaseSite", ftString, 10},
                                               {"VDescription", ftString, 40}, {"VStatus", ftString, 20},
                                               {"Pool_Car", ftInteger, 0}, {"Cross_Hire", ftInteger, 0},
                                               {"tracker_fitted", ftInteger, 0}, {"prioritiser_value", ftInteger, 0},
                                               {"CURRENT_REG_NO", ftString, 20}})
            m_vehicles.FieldDefs().Add(QString::fromLatin1(name), type, size);
        m_vehicles.Open();
        // Bookings() fills these by position too, so a new field needs its value at the same place
        // there.
        for (const auto& [name, type, size] :
             {std::tuple{"O_BKVEH", ftString, 10}, {"O_BookingNo", ftString, 10}, {"O_Name", ftString, 50},
              {"O_Status", ftString, 15}, {"O_REGISTRATIONNO", ftString, 20}, {"O_PUDate", ftDateTime, 0},
              {"O_PUTime", ftString, 8}, {"O_ReturnDate", ftDateTime, 0}, {"O_ReturnTime", ftString, 8},
              {"O_PUSITE", ftString, 10}, {"O_RETURNSITE", ftString, 10}, {"O_LOCKED", ftInteger, 0},
              {"O_BEST_FIT_REG_NO", ftString, 20}})
            m_bookings.FieldDefs().Add(QString::fromLatin1(name), type, size);
        m_bookings.Open();
        // The painter's settings as shipped: 08:00 to 18:00 with an hour before and after.
        m_controller.SetAllocationChart(&m_chart, TCXSettings());
        // The tables are only handed over here and are still empty; a case sees its rows in the
        // chart after it has appended them and called Rebuild.
        m_controller.SetTables(&m_vehicles, &m_bookings);
        m_chart.SetDateRange(TDateTime(Day), TDateTime(Day + 28));
    }
    void Vehicles(const QList<TVehicleRow>& ARows)
    {
        for (const TVehicleRow& v : ARows)
            m_vehicles.AppendRecord({QString::fromLatin1(v.Reg), QString::fromLatin1(v.Group), QString::fromLatin1(v.Site),
                                     QString::fromLatin1(v.Site), QString::fromLatin1(v.Model),
                                     QStringLiteral("AVAILABLE"), 0, 0, 0, v.Priority, QString()});
    }
    void Bookings(const QList<TBookingRow>& ARows)
    {
        for (const TBookingRow& b : ARows)
            m_bookings.AppendRecord({QString::fromLatin1(b.Key), QString::fromLatin1(b.Key), QStringLiteral("Client"),
                                     QString::fromLatin1(b.Status), QString::fromLatin1(b.Reg),
                                     QVariant::fromValue(TDateTime(b.PickUpDay)), QString::fromLatin1(b.PickUpTime),
                                     QVariant::fromValue(TDateTime(b.ReturnDay)), QString::fromLatin1(b.ReturnTime),
                                     QStringLiteral("HQ"), QStringLiteral("HQ"), 0, QString::fromLatin1(b.BestFit)});
    }
    // "regions depth:status,..." of each bar of a row, bars joined by " | ".
    QString Bars(const char* AReg)
    {
        TgkResource* row = m_chart.FindResource(QString::fromLatin1(AReg), true);
        if (!row)
            return QStringLiteral("<no row>");
        // Each bar starts with its number of bookings. Two bookings that overlap in the middle
        // read "2 1:BOOKING,2:BOOKING,1:BOOKING". A row without bars gives an empty text, which
        // differs from "<no row>".
        QStringList bars;
        for (int i = 0; i < row->AllocationCount(); ++i) {
            auto* bar = qobject_cast<TBookingEx*>(row->Allocations(i)->Data());
            QStringList regions;
            for (const TBookingExDrawingRegion& r : bar->Regions())
                regions << QString::number(r.Depth) + u':' + r.Status;
            bars << QString::number(bar->Bookings().size()) + u' ' + regions.join(u',');
        }
        return bars.join(QStringLiteral(" | "));
    }
    // The chart laid out as on screen (the day backgrounds, which ask the server for its special
    // dates, left out).
    void LayOut()
    {
        m_chart.OnDrawProgress = nullptr;
        // The size is fixed so that a day has a known share of the width. The cases still compare
        // with X() and not with pixel numbers.
        m_chart.resize(1200, 400);
        m_chart.RefreshPicture();
    }
    // The cast is unchecked: it holds as long as SetAllocationChart gives the controller a
    // TCXPainter.
    TCXPainter* Painter() { return static_cast<TCXPainter*>(m_controller.Painter()); }
    TgkResourceAllocation* FirstBar(const char* AReg)
    {
        TgkResource* row = m_chart.FindResource(QString::fromLatin1(AReg), true);
        return row && row->AllocationCount() > 0 ? row->Allocations(0) : nullptr;
    }
    // The row must exist, have at least one bar and be laid out, since Top() and Bottom() are read
    // straight from it. Only the row's first bar is measured.
    TBarLayout Layout(const char* AReg)
    {
        TgkResource* row = m_chart.FindResource(QString::fromLatin1(AReg), true);
        return Painter()->LayoutBar(FirstBar(AReg), row->Top(), row->Bottom());
    }
    int X(double ADay) { return m_chart.DateTimeToX(TDateTime(ADay)); }
    QString RowOrder()
    {
        QStringList names;
        for (int i = 0; i < m_chart.ResourceCount(); ++i)
            names << m_chart.Resources(i)->Name();
        return names.join(u',');
    }

    // The controller is declared last and so destroyed first, while the chart and tables it was
    // given still exist.
    TkbmMemTable m_vehicles, m_bookings;
    TgkResourceAllocationChart m_chart;
    TAllocationChartController m_controller;
};

// Bookings that overlap join one bar, which is cut into regions wherever the number of bookings at
// a time changes.
TEST_F(ChartFixture, OverlappingBookingsShareOneBarWithTheirDepths)
{
    Vehicles({{"R1", "A", "HQ", "Corsa", 100}, {"R2", "A", "HQ", "Corsa", 100}, {"R3", "A", "HQ", "Corsa", 100}});
    Bookings({// R1: overlap by one minute
              {"a1", "R1", "BOOKING", Day + 1, "09:00", Day + 2, "09:00"},
              {"a2", "R1", "BOOKING", Day + 2, "08:59", Day + 3, "09:00"},
              // R2: only touching
              {"b1", "R2", "BOOKING", Day + 1, "09:00", Day + 2, "09:00"},
              {"b2", "R2", "ON HIRE", Day + 2, "09:00", Day + 3, "09:00"},
              // R3: two bars and then one that bridges them, with another status
              {"c1", "R3", "BOOKING", Day + 1, "09:00", Day + 2, "09:00"},
              {"c2", "R3", "BOOKING", Day + 4, "09:00", Day + 5, "09:00"},
              {"c3", "R3", "ON HIRE", Day + 1, "12:00", Day + 4, "12:00"}});
    m_controller.Rebuild();
    // The minute from 08:59 to 09:00 is enough to join the two. Both are BOOKING, so the shared
    // region keeps that status.
    EXPECT_EQ(Bars("R1"), QStringLiteral("2 1:BOOKING,2:BOOKING,1:BOOKING"));
    // A return at 09:00 and a pick-up at 09:00 do not overlap: the end of a booking is not part of
    // it.
    EXPECT_EQ(Bars("R2"), QStringLiteral("1 1:BOOKING | 1 1:ON HIRE"));
    // c1 is alone from 09:00 to 12:00 on day 1, then shares with c3 until 09:00 on day 2. c3 is
    // alone until 09:00 on day 4, shares with c2 until 12:00, and c2 ends the bar alone. Where
    // BOOKING meets ON HIRE the status is UNKNOWN.
    EXPECT_EQ(Bars("R3"), QStringLiteral("3 1:BOOKING,2:UNKNOWN,1:ON HIRE,2:UNKNOWN,1:BOOKING"));
    TgkResourceAllocation* bar = m_chart.FindResource(QStringLiteral("R3"), true)->Allocations(0);
    // The bar runs from the earliest pick-up to the latest return of its three bookings.
    EXPECT_DOUBLE_EQ(bar->StartAt().Value(), Day + 1 + 9.0 / 24);
    EXPECT_DOUBLE_EQ(bar->EndAt().Value(), Day + 5 + 9.0 / 24);
    // The single booking of a depth-one region is named.
    auto* r1 = qobject_cast<TBookingEx*>(m_chart.FindResource(QStringLiteral("R1"), true)->Allocations(0)->Data());
    ASSERT_EQ(r1->Regions().size(), 3);
    ASSERT_TRUE(r1->Regions()[0].Booking);
    EXPECT_EQ(r1->Regions()[0].Booking->BKVeh, QStringLiteral("a1"));
    // In a shared region no single booking can stand for it, so the pointer is null.
    EXPECT_FALSE(r1->Regions()[1].Booking);
    EXPECT_DOUBLE_EQ(r1->Regions().last().End.Value(), r1->BarEnd().Value());
    EXPECT_TRUE(m_controller.BookingInfo(QStringLiteral("c2")));
}

// All twelve start and end together, which makes a single region. Its depth stops at 11, while the
// bar still holds all twelve bookings.
TEST_F(ChartFixture, TwelveOverlappingBookingsStopAtDepthEleven)
{
    Vehicles({{"R1", "A", "HQ", "Corsa", 100}});
    QList<TBookingRow> rows;
    static const char* const keys[] = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9", "k10", "k11"};
    for (const char* key : keys)
        rows << TBookingRow{key, "R1", "BOOKING", Day + 1, "09:00", Day + 2, "09:00"};
    Bookings(rows);
    m_controller.Rebuild();
    auto* bar = qobject_cast<TBookingEx*>(m_chart.FindResource(QStringLiteral("R1"), true)->Allocations(0)->Data());
    ASSERT_EQ(bar->Bookings().size(), 12);
    ASSERT_EQ(bar->Regions().size(), 1);
    EXPECT_EQ(bar->Regions()[0].Depth, 11);
}

TEST_F(ChartFixture, BookingsWithoutARowOrWithoutTimeAreLeftOutAndBestFitFallsBack)
{
    Vehicles({{"R1", "A", "HQ", "Corsa", 100}, {"R2", "A", "HQ", "Corsa", 100}});
    // n1 names a vehicle that has no row, and n2 returns at the minute it is picked up. f1 has a
    // best fit with a row, f2 one without.
    Bookings({{"n1", "NOSUCH", "BOOKING", Day + 1, "09:00", Day + 2, "09:00"},
              {"n2", "R1", "BOOKING", Day + 3, "09:00", Day + 3, "09:00"},
              {"f1", "R1", "BOOKING", Day + 5, "09:00", Day + 6, "09:00", "R2"},
              {"f2", "R1", "BOOKING", Day + 8, "09:00", Day + 9, "09:00", "NOSUCH"}});
    m_controller.Rebuild();
    EXPECT_EQ(Bars("R1"), QStringLiteral("1 1:BOOKING | 1 1:BOOKING"));
    EXPECT_EQ(Bars("R2"), QString());
    // A booking left out of the chart is not known to BookingInfo either, so a lookup by key must
    // allow for a null result.
    EXPECT_FALSE(m_controller.BookingInfo(QStringLiteral("n1")));
    EXPECT_FALSE(m_controller.BookingInfo(QStringLiteral("n2")));
    // The switch is followed by a Rebuild, which puts the bookings on their rows anew: f1 moves to
    // R2, and f2 stays on R1.
    m_controller.SetBestFit(true);
    m_controller.Rebuild();
    EXPECT_EQ(Bars("R2"), QStringLiteral("1 1:BOOKING")) << "the best fit's row";
    EXPECT_EQ(Bars("R1"), QStringLiteral("1 1:BOOKING")) << "no best-fit row: the registration's";
}

TEST(ChartStatusesTest, EachStatusHasItsIndexCaptionAndColours)
{
    const struct
    {
        const char* Status;
        int Index;
        // TColor keeps red in the lowest byte, then green, then blue: 255 | 128 << 8 is red 255,
        // green 128, blue 0.
        TColor Bar, Text;
    } cases[] = {{"UNCONFIRMED", 0, TColor(255 | 192 << 8 | 192 << 16), clBlack},
                 {"BOOKING", 1, TColor(0xFFFFFF), clBlack},
                 {"POSEXT", 4, TColor(255 | 128 << 8), clWhite},
                 {"VOR", 7, TColor(192 | 64 << 8), clWhite},
                 {"READY", 11, TColor(255 | 255 << 8), clBlack},
                 {"OVERDUE_PU", 8, TColor(192 | 192 << 8), clBlack},
                 {"POSX", 8, TColor(192 | 192 << 8), clBlack},
                 {"booking", 8, TColor(192 | 192 << 8), clBlack}};
    // Statuses are matched with their case: "booking" gets index 8, as POSX and OVERDUE_PU do, and
    // not the 1 of "BOOKING".
    for (const auto& c : cases) {
        const QString status = QString::fromLatin1(c.Status);
        EXPECT_EQ(TChartStatuses::StatusIndex(status), c.Index) << c.Status;
        EXPECT_EQ(TChartStatuses::StatusColor(status), c.Bar) << c.Status;
        EXPECT_EQ(TChartStatuses::StatusTextColor(status), c.Text) << c.Status;
    }
    EXPECT_EQ(TChartStatuses::StatusCaption(9), QStringLiteral("Out of Group"));
    EXPECT_EQ(TChartStatuses::StatusCaption(11), QStringLiteral("Vehicle Ready"));
    // An index past the last caption gives an empty text.
    EXPECT_EQ(TChartStatuses::StatusCaption(12), QString());
}

TEST_F(ChartFixture, EachSortOrderOrdersTheRows)
{
    // The rows mix small and capital letters and differ in group, site, model and priority, so
    // that the orders can be told apart.
    Vehicles({{"B2", "B", "NTH", "Astra", 150}, {"a1", "A", "STH", "Corsa", -5}, {"C3", "A", "HQ", "Zafira", 100},
              {"A0", "B", "HQ", "astra", 120}});
    m_controller.Rebuild();
    const struct
    {
        int Order;
        // Orders 0 and 1 go by registration without regard to case: a1 stands after A0, where a
        // plain character comparison would put it last. In order 2 the two HQ rows lead, then NTH
        // and STH. Order 7 runs from Zafira down to the two Astras. Group with registration, and
        // priority from -5 to 150, both give a1,C3,A0,B2, so 4 and 8 expect the same text.
        const char* Rows;
    } cases[] = {{0, "A0,a1,B2,C3"}, {1, "C3,B2,a1,A0"}, {2, "C3,A0,B2,a1"}, {4, "a1,C3,A0,B2"},
                 {5, "B2,A0,C3,a1"}, {7, "C3,a1,B2,A0"}, {8, "a1,C3,A0,B2"}, {9, "B2,A0,C3,a1"}};
    for (const auto& c : cases) {
        // No Rebuild between the cases: setting the order sorts the rows already there.
        m_controller.SetSortOrder(c.Order);
        EXPECT_EQ(RowOrder(), QString::fromLatin1(c.Rows)) << c.Order;
        EXPECT_EQ(m_controller.SortOrder(), c.Order);
    }
    m_controller.SetSortOrder(12);
    EXPECT_EQ(RowOrder(), QStringLiteral("B2,A0,C3,a1")) << "an unknown order leaves the rows";
}

// Rebuild has to keep the sort order, the date range, the top row and the current row, although it
// makes the rows from the tables again.
TEST_F(ChartFixture, TheViewSurvivesARebuild)
{
    QList<TVehicleRow> rows;
    static const char* const regs[] = {"R01", "R02", "R03", "R04", "R05", "R06", "R07", "R08", "R09", "R10",
                                       "R11", "R12", "R13", "R14", "R15", "R16", "R17", "R18", "R19", "R20",
                                       "R21", "R22", "R23", "R24", "R25", "R26", "R27", "R28", "R29", "R30"};
    for (const char* reg : regs)
        rows << TVehicleRow{reg, "A", "HQ", "Corsa", 100};
    Vehicles(rows);
    // Thirty rows do not fit into a height of 200, so the chart can scroll and its top row means
    // something.
    m_chart.resize(600, 200);
    m_chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_chart));
    m_controller.Rebuild();
    m_controller.SetSortOrder(1);
    m_chart.SetDateRange(TDateTime(Day + 3), TDateTime(Day + 10));
    m_chart.SetTopResource(m_chart.FindResource(QStringLiteral("R20"), true));
    m_controller.SetCurrentResource(m_chart.FindResource(QStringLiteral("R18"), true));
    // The name is read back instead of taking R20 for granted, as the chart may settle on another
    // top row. It is kept as text because a row object need not outlive the Rebuild.
    const QString top = m_chart.TopResource() ? m_chart.TopResource()->Name() : QString();
    ASSERT_FALSE(top.isEmpty());
    m_controller.Rebuild();
    EXPECT_EQ(m_controller.SortOrder(), 1);
    EXPECT_DOUBLE_EQ(m_chart.StartAt().Value(), Day + 3);
    EXPECT_DOUBLE_EQ(m_chart.EndAt().Value(), Day + 10);
    ASSERT_TRUE(m_chart.TopResource());
    EXPECT_EQ(m_chart.TopResource()->Name(), top);
    ASSERT_TRUE(m_controller.CurrentResource());
    EXPECT_EQ(m_controller.CurrentResource()->Name(), QStringLiteral("R18"));
    // The table holds R01 first; R30 on top shows that the descending order was applied to the new
    // rows as well.
    EXPECT_EQ(m_chart.Resources(0)->Name(), QStringLiteral("R30"));
    // A row gone takes its current mark with it.
    m_vehicles.Locate(QStringLiteral("RegistrationNo"), QStringLiteral("R18"));
    // Delete removes the table's current record, so the Locate before it must have found R18.
    m_vehicles.Delete();
    m_controller.Rebuild();
    EXPECT_FALSE(m_controller.CurrentResource());
}

// Follows the end of an 18-hour range: zooming in by 12 hours would leave 6 and is refused,
// zooming out gives 30, and zooming in again returns to 18.
TEST_F(ChartFixture, StepsScrollAndZoomByTwelveHours)
{
    m_chart.SetDateRange(TDateTime(Day), TDateTime(Day + 18.0 / 24));
    m_controller.ZoomInStep();
    EXPECT_DOUBLE_EQ(m_chart.EndAt().Value(), Day + 18.0 / 24) << "6 hours would remain";
    m_controller.ZoomOutStep();
    EXPECT_DOUBLE_EQ(m_chart.EndAt().Value(), Day + 30.0 / 24);
    m_controller.ZoomInStep();
    EXPECT_DOUBLE_EQ(m_chart.EndAt().Value(), Day + 18.0 / 24);
    // Half a day is the 12-hour step. One step right and two left end half a day before the first
    // start.
    m_controller.ScrollRightStep();
    EXPECT_DOUBLE_EQ(m_chart.StartAt().Value(), Day + 0.5);
    m_controller.ScrollLeftStep();
    m_controller.ScrollLeftStep();
    EXPECT_DOUBLE_EQ(m_chart.StartAt().Value(), Day - 0.5);
}

TEST(ChartHintsTest, TheHintsNameWhatTheRowAndBarHold)
{
    TVehicleResourceData vehicle;
    vehicle.RegistrationNo = QStringLiteral("R1");
    vehicle.Status = QStringLiteral("POSX");
    vehicle.Model = QStringLiteral("Corsa");
    vehicle.TrackerFitted = true;
    // The parts are joined by a carriage return. The status appears as its caption, not its code,
    // and what the vehicle does not have gets no line.
    EXPECT_EQ(TAllocationChartController::ResourceHint(vehicle),
              QStringLiteral("R1\rStatus: Possible Extension\rModel: Corsa\rTracker Fitted"));
    TBookingInfo info;
    info.ClientName = QStringLiteral("Ann Smith");
    info.BookingNo = QStringLiteral("B1");
    info.Status = QStringLiteral("OUT_GROUP");
    info.PickUpSite = QStringLiteral("HQ");
    info.ReturnSite = QStringLiteral("NTH");
    info.ContactPhone = QStringLiteral("0123");
    // The extension brings its own leading blank, because the hint joins it to the number as it
    // stands: "0123" and " x4" give "0123 x4".
    info.ContactExt = QStringLiteral(" x4");
    info.ExpectedMileage = 100;
    info.PredictedMileage = 150;
    const QStringList lines = TBookingEx::BookingHint(info, QStringLiteral("HQ")).split(u'\r');
    // The return site gets a line because NTH is not the HQ passed in. The pick-up site, which is
    // that HQ, gets no line of its own, or there would be more than seven.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Ann Smith"));
    // Only the start is compared, as the case sets no pick-up or return time.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Pickup ")));
    EXPECT_EQ(lines[2], QStringLiteral("Booking No: B1"));
    EXPECT_EQ(lines[3], QStringLiteral("Status: Out of Group"));
    EXPECT_EQ(lines[4], QStringLiteral("Return site: NTH"));
    EXPECT_EQ(lines[5], QStringLiteral("Phone: 0123 x4"));
    EXPECT_EQ(lines[6], QStringLiteral("Expected Mileage: 100; Predicted Mileage: 150"));
    info.Status = QStringLiteral("VOR");
    EXPECT_TRUE(TBookingEx::BookingHint(info, QStringLiteral("HQ")).contains(QStringLiteral("Status: VOR - Vehicle Off Road")));
}

// A day's width on the chart stands for 07:00 to 19:00, the working day with its hour on either
// side, and not for 24 hours.
TEST_F(ChartFixture, ThePainterLaysTheWorkingDayOverTheWholeDay)
{
    Vehicles({{"V1", "A", "HQ", "Hatch", 100}, {"V2", "A", "HQ", "Hatch", 100}});
    Bookings({{"K1", "V1", "BOOKING", Day + 1, "07:00", Day + 1, "19:00"},
              {"K2", "V2", "BOOKING", Day + 3, "13:00", Day + 3, "19:00"}});
    m_controller.Rebuild();
    LayOut();
    const TBarLayout whole = Layout("V1");
    ASSERT_EQ(whole.Pieces.size(), 1);
    // A booking from 07:00 to 19:00 therefore fills the day from edge to edge. Rect.right() is the
    // last pixel inside the piece, so 1 is added to reach the next day's start.
    EXPECT_EQ(whole.Pieces[0].Rect.left(), X(Day + 1));
    EXPECT_EQ(whole.Pieces[0].Rect.right() + 1, X(Day + 2));
    const TBarLayout afternoon = Layout("V2");
    ASSERT_EQ(afternoon.Pieces.size(), 1);
    // 13:00 is 6 of the 12 hours shown, so the piece starts in the middle of the day; one pixel is
    // allowed for rounding.
    EXPECT_NEAR(afternoon.Pieces[0].Rect.left(), (X(Day + 3) + X(Day + 4)) / 2.0, 1);
    EXPECT_EQ(afternoon.Pieces[0].Rect.right() + 1, X(Day + 4));
}

TEST_F(ChartFixture, TheRegistrationColumnTakesThePriorityColour)
{
    Vehicles({{"P100", "A", "HQ", "Hatch", 100}, {"P120", "A", "HQ", "Hatch", 120}, {"PM5", "A", "HQ", "Hatch", -5}});
    m_controller.Rebuild();
    LayOut();
    const struct
    {
        const char* Reg;
        QColor Colour;
    } cases[] = {{"P100", QColor(255, 251, 240)}, {"P120", QColor(192, 255, 192)}, {"PM5", QColor(255, 192, 192)}};
    for (const auto& c : cases) {
        QImage image(m_chart.size(), QImage::Format_RGB32);
        // Black is none of the expected colours, so a pixel that was not painted fails the case.
        image.fill(Qt::black);
        {
            // The painter lives in its own block so that it has finished with the image before
            // pixels are read.
            QPainter painter(&image);
            Painter()->OwnerDrawResourceName(m_chart.FindResource(QString::fromLatin1(c.Reg), true), &painter,
                                             TRect{0, 0, m_chart.PlotRect().Left, 20});
        }
        // The registration column's right end, where no text reaches.
        EXPECT_EQ(QColor(image.pixel(Painter()->ColumnX(TCXPainter::colSite) - 1, 10)), c.Colour) << c.Reg;
        // The model column shows the vehicle status's colour: cream for an available one.
        EXPECT_EQ(QColor(image.pixel(Painter()->ColumnX(TCXPainter::colTracker) - 1, 10)), QColor(255, 251, 240));
    }
}

TEST_F(ChartFixture, OverlapsShowTheirDepthAndALoneBookingItsClient)
{
    Vehicles({{"V1", "A", "HQ", "Hatch", 100}});
    // A is alone until 08:00 on day 2, then shares with B until 08:00 on day 3. B is alone for
    // four hours until C starts at 12:00, they share until 08:00 on day 4, and C goes on alone:
    // five pieces from one bar.
    Bookings({{"A", "V1", "BOOKING", Day + 1, "08:00", Day + 3, "08:00"},
              {"B", "V1", "BOOKING", Day + 2, "08:00", Day + 4, "08:00"},
              {"C", "V1", "BOOKING", Day + 3, "12:00", Day + 6, "08:00"}});
    m_controller.Rebuild();
    LayOut();
    const TBarLayout bar = Layout("V1");
    QStringList digits, captions;
    for (const TBarPiece& piece : bar.Pieces) {
        digits << piece.Digit;
        captions << piece.Caption;
    }
    // The digit appears from depth two on and the client's name at depth one, so no piece carries
    // both.
    EXPECT_EQ(digits.join(u'|'), QStringLiteral("|2||2|"));
    EXPECT_EQ(captions.join(u'|'), QStringLiteral("Client||Client||Client"));
    // The overlapping bookings are all BOOKING, yet the piece takes the colour of UNKNOWN: when
    // painting, an overlap is marked whatever statuses meet in it.
    for (const TBarPiece& piece : bar.Pieces)
        if (!piece.Digit.isEmpty())
            EXPECT_EQ(piece.Fill, TChartStatuses::StatusColor(QStringLiteral("UNKNOWN")));
    // Pieces follow each other without a gap.
    for (int i = 1; i < bar.Pieces.size(); ++i)
        EXPECT_EQ(bar.Pieces[i].Rect.left(), bar.Pieces[i - 1].Rect.right() + 1) << i;
}

TEST_F(ChartFixture, ABarStartingBeforeTheRangeHasNoPickUpLabel)
{
    Vehicles({{"V1", "A", "HQ", "Hatch", 100}, {"V2", "A", "HQ", "Hatch", 100}});
    // Picked up and returned at "HQ", another site than the signed-in one (none here).
    Bookings({{"K1", "V1", "BOOKING", Day - 2, "09:00", Day + 1, "09:00"},
              {"K2", "V2", "BOOKING", Day + 2, "09:00", Day + 4, "09:00"}});
    m_controller.Rebuild();
    LayOut();
    const TBarLayout cut = Layout("V1");
    ASSERT_EQ(cut.Pieces.size(), 1);
    // K1 was picked up two days before the chart begins. Its piece is cut at the plot's left edge,
    // and a label there would give a pick-up that is not at that place.
    ASSERT_EQ(cut.Labels.size(), 1) << "the return label alone";
    EXPECT_EQ(cut.Labels[0].Rect.right(), cut.Pieces[0].Rect.right());
    EXPECT_EQ(cut.Pieces[0].Rect.left(), m_chart.PlotRect().Left);
    const TBarLayout inside = Layout("V2");
    ASSERT_EQ(inside.Labels.size(), 2);
    EXPECT_EQ(inside.Labels[0].Rect.left(), inside.Pieces[0].Rect.left());
    EXPECT_EQ(inside.Labels[0].Text, QStringLiteral("HQ"));
    // The caption starts 3 pixels after the pick-up label.
    EXPECT_EQ(inside.Pieces[0].TextRect.left(), inside.Labels[0].Rect.right() + 4);
}

TEST_F(ChartFixture, AShortPressOrADoubleClickDrawsNothingAndAHeldPressDraws)
{
    Vehicles({{"V1", "A", "HQ", "Hatch", 100}});
    m_controller.Rebuild();
    // As the window's activation leaves the chart: a drag over the plot does not scroll it.
    m_chart.SetOptions(m_chart.Options().Without(racAllowDragScroll));
    LayOut();
    TgkResource* row = m_chart.FindResource(QStringLiteral("V1"), true);
    // The point lies 5 pixels below the row's top and 3 pixels into the day. V1 has no bookings,
    // so the press meets an empty part of the row.
    const int y = row->Top() + 5;
    const int x = X(Day + 2) + 3;

    // A double click never starts the hold.
    m_chart.MouseDown(Qt::LeftButton, {}, x, y, true);
    // The last argument of MouseDown, true here, marks a double click.
    EXPECT_NE(m_controller.RepeatMode(), TAllocationChartController::rmHold);
    m_chart.MouseUp(Qt::LeftButton, {}, x, y);
    EXPECT_FALSE(m_controller.NewBookingData().Active);

    // Released before 200 ms: the hold ends with the press, no drawing can begin.
    m_chart.MouseDown(Qt::LeftButton, {}, x, y, false);
    EXPECT_EQ(m_controller.RepeatMode(), TAllocationChartController::rmHold);
    // No events are handled between press and release, so the timer cannot fire in between,
    // however slow the machine is.
    m_chart.MouseUp(Qt::LeftButton, {}, x, y);
    EXPECT_EQ(m_controller.RepeatMode(), TAllocationChartController::rmNone);
    EXPECT_FALSE(m_controller.RepeatTimer()->isActive());
    EXPECT_FALSE(m_controller.NewBookingData().Active);
    EXPECT_EQ(Painter()->NewBookingPanel(), nullptr);

    // Held: drawing begins on the row, the overlay follows and the status line tells the snapped times.
    QElapsedTimer held;
    // Started before the press, so the time measured is never shorter than the hold itself and the
    // check against 200 cannot fail by chance.
    held.start();
    m_chart.MouseDown(Qt::LeftButton, {}, x, y, false);
    // The macro handles events while it waits, which lets the hold timer fire. The 5000 ms are a
    // limit, and the test goes on as soon as drawing is active.
    QTRY_VERIFY_WITH_TIMEOUT(m_controller.NewBookingData().Active, 5000);
    EXPECT_GT(held.elapsed(), 200);
    EXPECT_EQ(m_controller.NewBookingData().Registration, QStringLiteral("V1"));
    EXPECT_EQ(m_controller.NewBookingData().Group, QStringLiteral("A"));
    ASSERT_NE(Painter()->NewBookingPanel(), nullptr);
    // Three quarters of a day shown from 07:00 to 19:00 is about 16:00.
    const int x2 = X(Day + 4) + (X(Day + 5) - X(Day + 4)) * 3 / 4;
    m_chart.MouseMove({}, x2, y);
    // The overlay follows the pointer itself, whereas the times in the status line are snapped:
    // the start near 07:00 reads 08:00 and the end near 16:00 reads 18:00.
    EXPECT_NEAR(Painter()->NewBookingPanel()->width(), x2 - x, 2);
    EXPECT_TRUE(m_controller.StatusText().contains(QStringLiteral("08:00"))) << m_controller.StatusText().toStdString();
    EXPECT_TRUE(m_controller.StatusText().contains(QStringLiteral("18:00"))) << m_controller.StatusText().toStdString();
    // Dragged back left of the press: released, no booking is made and the drawing ends.
    m_chart.MouseMove({}, X(Day + 1), y);
    m_chart.MouseUp(Qt::LeftButton, {}, X(Day + 1), y);
    // An end before the start is given up on release, and the data, the overlay and the status
    // line are all cleared.
    EXPECT_FALSE(m_controller.NewBookingData().Active);
    EXPECT_EQ(Painter()->NewBookingPanel(), nullptr);
    EXPECT_TRUE(m_controller.StatusText().isEmpty());
}

TEST_F(ChartFixture, AClickMakesOneStepAndHoldingRepeatsIt)
{
    const double start = m_chart.StartAt().Value();
    m_controller.StartRepeat(TAllocationChartController::rmScrollRight);
    // The first step is made inside StartRepeat, before any event is handled, so even a short
    // click moves the chart.
    EXPECT_DOUBLE_EQ(m_chart.StartAt().Value(), start + 0.5);
    m_controller.StopRepeat();
    // The timer may run on for a moment after StopRepeat, so the test waits for it to end and then
    // makes sure that no further step was made.
    QTRY_VERIFY_WITH_TIMEOUT(!m_controller.RepeatTimer()->isActive(), 5000);
    EXPECT_DOUBLE_EQ(m_chart.StartAt().Value(), start + 0.5);
    m_controller.StartRepeat(TAllocationChartController::rmScrollLeft);
    // From half a day after the start, four steps left reach 1.5 days before it: one at once, the
    // others from the timer. The test uses "at or before" because more steps may follow until it
    // looks, and 1e-9 allows for rounding.
    QTRY_VERIFY_WITH_TIMEOUT(m_chart.StartAt().Value() <= start - 1.5 + 1e-9, 5000);
    m_controller.StopRepeat();
}

TEST(ChartBindingsTest, AFieldBindingReadsTheDatasetItsBindingHoldsAtEachRead)
{
    TkbmMemTable first, second;
    // Both tables get the same fields, so a different answer can only come from the dataset that
    // is set.
    for (TkbmMemTable* table : {&first, &second}) {
        table->FieldDefs().Add(QStringLiteral("O_BookingNo"), ftString, 10);
        table->FieldDefs().Add(QStringLiteral("O_PUDate"), ftDateTime, 0);
        table->FieldDefs().Add(QStringLiteral("O_LOCKED"), ftInteger, 0);
        table->Open();
    }
    first.AppendRecord({QStringLiteral("B1"), QVariant::fromValue(TDateTime(Day)), -1});
    second.AppendRecord({QStringLiteral("B2"), QVariant(), QVariant()});
    TBookingBinding binding;
    // Reading before a dataset is set is allowed and gives an empty text.
    EXPECT_EQ(binding.BookingNoBinding->AsText(), QString()) << "no dataset yet";
    binding.SetDataset(&first);
    EXPECT_EQ(binding.BookingNoBinding->AsText(), QStringLiteral("B1"));
    EXPECT_DOUBLE_EQ(binding.PickupDateBinding->AsDateTime().Value(), Day);
    EXPECT_EQ(binding.LockedBinding->AsInteger(), -1);
    // The field bindings are not made anew; they ask their owner for the dataset at each read, so
    // changing it here is enough.
    binding.SetDataset(&second);
    EXPECT_EQ(binding.BookingNoBinding->AsText(), QStringLiteral("B2"));
    EXPECT_DOUBLE_EQ(binding.PickupDateBinding->AsDateTime().Value(), 0) << "a null date reads as none";
    // A null number reads as 0, so it cannot be told from a stored 0.
    EXPECT_EQ(binding.LockedBinding->AsInteger(), 0);
    // A field the dataset does not have reads empty; a renamed binding reads its new field.
    EXPECT_EQ(binding.ContactPhone->AsText(), QString());
    // The new name counts from the next read, without setting the dataset again.
    binding.ContactPhone->SetFieldName(QStringLiteral("O_BookingNo"));
    EXPECT_EQ(binding.ContactPhone->AsText(), QStringLiteral("B2"));
}

} // namespace
