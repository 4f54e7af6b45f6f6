/*
 * Checks the arithmetic between times, pixels and rows, first as free functions and then through a
 * shown chart. The plain tests pass numbers straight to GkChartGeometry and need no widget. The
 * fixture tests change the plot, rows or options, call Paint, and then read the positions the
 * chart arrived at. Boundary cases carry much of the weight: halves, shared handle pixels, the
 * ends of the scroll range and a plot of no width.
 */
#include "GkChartFixture.h"

#include "planningboard/GkChartGeometry.h"
#include "planningboard/GkMouseController.h"

#include <QScrollBar>
#include <QWheelEvent>

using namespace GkChartGeometry;

TEST_F(TgkChartFixture, TimeAndPixelsOnASevenHundredPixelWeek)
{
    // The later numbers hold only if the plot hook was obeyed, so a mismatch stops the test here.
    ASSERT_EQ(chart.PlotRect(), plot);
    EXPECT_EQ(chart.DateTimeToX(Jan(2, 12)), plot.Left + 150);
    // Positions outside the plot are extrapolated, not clamped: 100 pixels left of the edge is one
    // day before the start.
    EXPECT_DOUBLE_EQ(chart.XToDateTime(plot.Left - 100), EncodeDate(2023, 12, 31));
    EXPECT_DOUBLE_EQ(chart.XToDateTime(plot.Left + 350), Jan(4, 12));
    EXPECT_EQ(chart.DateTimeToX(Jan(8)), plot.Right);
}

TEST(GkGeometry, PixelsRoundHalvesToEven)
{
    // 10 pixels over 4 days: 2.5 pixels a day.
    const TRect plot{0, 0, 10, 10};
    struct Case
    {
        double day;
        int x;
    };
    // At 2.5 pixels a day the first six cases fall on halves: 0.5 gives 0, 1.5 gives 2, 2.5 gives
    // 2 and 3.5 gives 4, with the same rule below zero. Rounding halves away from zero would give
    // 1 for the first case and 3 for the third.
    const Case cases[] = {{0.2, 0}, {0.6, 2}, {1.0, 2}, {1.4, 4}, {-0.2, 0}, {-0.6, -2}, {4, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(DateTimeToX(c.day, 0, 4, plot), c.x) << c.day;
}

TEST(GkGeometry, RoundingOfDraggedTimes)
{
    // Times count in days, so a quarter of an hour is 15/1440. Its midpoint after 10:00 is
    // 10:07:30, and the first two cases lie one second to either side of it.
    const double quarter = 15.0 / (24 * 60);
    const TDateTime day = EncodeDate(2024, 1, 2);
    struct Case
    {
        const char* what;
        TDateTime t;
        double roundTo;
        TDateTime expected;
    };
    const Case cases[] = {
        {"10:07:29 to the quarter", double(day) + double(EncodeTime(10, 7, 29, 0)), quarter,
         double(day) + double(EncodeTime(10, 0, 0, 0))},
        {"10:07:31 to the quarter", double(day) + double(EncodeTime(10, 7, 31, 0)), quarter,
         double(day) + double(EncodeTime(10, 15, 0, 0))},
        {"no rounding", double(day) + double(EncodeTime(10, 7, 31, 0)), 0,
         double(day) + double(EncodeTime(10, 7, 31, 0))},
        {"a step under half a second", double(day) + double(EncodeTime(10, 7, 31, 0)), 0.4 / 86400,
         double(day) + double(EncodeTime(10, 7, 31, 0))},
        {"to the hour", double(day) + double(EncodeTime(10, 31, 0, 0)), 1.0 / 24,
         double(day) + double(EncodeTime(11, 0, 0, 0))},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(double(RoundTime(c.t, c.roundTo)), double(c.expected), 1e-9) << c.what;
}

TEST(GkGeometry, StretchHandlesOfAnEightPixelBar)
{
    // The bar is 8 pixels wide, so two handles of the requested 5 would overlap; they are cut to
    // half the width, 4.
    const TRect bar{100, 42, 108, 62};
    struct Case
    {
        int x;
        THandle handle;
    };
    // Handles of 4 pixels: 100..104 and 104..108; the middle pixel lies on both, so on neither.
    const Case cases[] = {{100, hLeft}, {103, hLeft}, {104, hNone}, {105, hRight}, {108, hRight}, {99, hNone}};
    for (const Case& c : cases)
        EXPECT_EQ(HandleAt(bar, c.x, 5), c.handle) << c.x;
    // A wide bar keeps its 5-pixel handles.
    EXPECT_EQ(HandleAt(TRect{100, 0, 200, 20}, 105, 5), hLeft);
    // Handle edges are inclusive: the left one covers 100 to 105 and the right one starts at 195,
    // so 106 is already the body of the bar.
    EXPECT_EQ(HandleAt(TRect{100, 0, 200, 20}, 106, 5), hNone);
    EXPECT_EQ(HandleAt(TRect{100, 0, 200, 20}, 195, 5), hRight);
}

TEST(GkGeometry, AutomaticLabelInterval)
{
    const TDateTime start = EncodeDate(2024, 1, 1);
    struct Case
    {
        const char* what;
        int plotWidth, captionWidth;
        double days;
        double expectedSeconds;
    };
    // Ten captions of 70 pixels fit in 700. One day then allows 2.4 hours a caption and the
    // expected step is 3 hours; two days allow 4.8 and give 6; an hour allows 6 minutes and gives
    // 10. An answer of 0 means no usable interval, while a caption width of 0 must still give a
    // result and not divide by zero.
    const Case cases[] = {
        {"seven days on 700 pixels", 700, 70, 7, 86400},
        {"one day on 700 pixels", 700, 70, 1, 3 * 3600},
        {"two days on 700 pixels", 700, 70, 2, 6 * 3600},
        {"an hour on 700 pixels", 700, 70, 1.0 / 24, 600},
        {"too narrow for two captions", 100, 70, 7, 0},
        {"a plot of no width", 0, 70, 7, 0},
        {"an empty range", 700, 70, 0, 0},
        {"captions of no width", 700, 0, 7, 86400},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AutoLabelInterval(c.plotWidth, c.captionWidth, start, double(start) + c.days) * 86400,
                    c.expectedSeconds, 1e-6)
            << c.what;
}

TEST(GkGeometry, VisibleRowsOfTenRowsOfPitchThirtyIn125Pixels)
{
    // Four rows of 30 take 120 of the 125 pixels. Raising the fourth argument to 1 costs one row,
    // and the count stops at 0 when the height cannot hold even one.
    EXPECT_EQ(VisibleRowCount(125, 4, 30, 0, 0), 4);
    EXPECT_EQ(VisibleRowCount(125, 4, 30, 1, 0), 3);
    EXPECT_EQ(VisibleRowCount(20, 4, 30, 1, 1), 0);
}

TEST_F(TgkChartFixture, ScrollingTenRowsInAPlotOf125Pixels)
{
    plot = TRect{100, 40, 800, 165};
    chart.ChartAppearance()->SetRowHeight(25); // pitch 30
    for (int i = 1; i <= 10; ++i)
        Row(QStringLiteral("Row %1").arg(i));
    Paint();
    EXPECT_EQ(chart.VisibleRowCount(), 4);
    EXPECT_TRUE(chart.ScrollBar()->isEnabled());
    chart.SetTopIndex(9);
    Paint();
    // Four rows fit, yet the top may go as far as 10 - 4 + 1 = 7, which leaves the fourth slot
    // empty. The request for 9 is cut back to that.
    EXPECT_EQ(chart.TopIndex(), 7) << "the bar runs to position 7";
    EXPECT_EQ(chart.BottomIndex(), 9);
    EXPECT_EQ(chart.Resources(7)->Top(), 42);
    EXPECT_EQ(chart.Resources(9)->Bottom(), 42 + 60 + 25);
    // A row scrolled out of view reports -1 as its top.
    EXPECT_EQ(chart.Resources(6)->Top(), -1);
    EXPECT_EQ(chart.ResourceAtY(50, true), chart.Resources(7));
    // The slots start at 42, 72, 102 and 132, so y 160 belongs to the fourth, which has no row.
    // With false as the second argument the nearest row is returned instead of null.
    EXPECT_EQ(chart.ResourceAtY(160, true), nullptr) << "the empty slot below row 10";
    EXPECT_EQ(chart.ResourceAtY(160, false), chart.Resources(9));

    // The wheel: down stops at the end, up steps back one row.
    EXPECT_FALSE(chart.DoMouseWheel({}, -120, TPoint{300, 60}));
    EXPECT_TRUE(chart.DoMouseWheel({}, 120, TPoint{300, 60}));
    Paint();
    EXPECT_EQ(chart.TopIndex(), 6);
    // With four rows visible, a bottom index of 4 puts the top at 4 - 4 + 1 = 1.
    chart.SetBottomIndex(4);
    Paint();
    EXPECT_EQ(chart.TopIndex(), 1);
    chart.SetTopResource(chart.Resources(0));
    Paint();
    EXPECT_EQ(chart.TopIndex(), 0);
    EXPECT_FALSE(chart.DoMouseWheel({}, 120, TPoint{300, 60}));
}

TEST_F(TgkChartFixture, TheScrollBarShowsOnlyWhenNeededUnderItsOption)
{
    chart.SetOptions(chart.Options().With(racScrollBarOnlyIfNecessary));
    Row("A");
    Paint();
    Paint();
    EXPECT_TRUE(chart.ScrollBar()->isHidden()) << "all rows fit";
    // Thirteen rows of pitch 25 need 325 pixels, more than the 200 of the plot, so the bar has to
    // come back.
    for (int i = 0; i < 12; ++i)
        Row(QStringLiteral("R%1").arg(i));
    Paint();
    Paint();
    EXPECT_FALSE(chart.ScrollBar()->isHidden());
    EXPECT_TRUE(chart.ScrollBar()->isEnabled());
    chart.SetOptions(chart.Options().Without(racScrollBarOnlyIfNecessary));
    EXPECT_FALSE(chart.ScrollBar()->isHidden());
}

TEST_F(TgkChartFixture, DayMappingSqueezesTheDayIntoTheWorkingWindow)
{
    TgkDayMetrics* day = chart.DayMetrics();
    EXPECT_EQ(day->MapPoint(TPoint{chart.DateTimeToX(Jan(3, 12)), 50}).X, chart.DateTimeToX(Jan(3, 12)))
        << "proportional by default";
    day->ProportionalDay = false;
    day->DayStart = EncodeTime(9, 0, 0, 0);
    day->DayEnd = EncodeTime(17, 0, 0, 0);
    // One hour before 09:00 and one after 17:00 make a window from 08:00 to 18:00. The 24 hours of
    // a day are squeezed into those 10, so 18:00, three quarters through the day, becomes 08:00 +
    // 7.5 h = 15:30.
    day->PreDayHours = 1;
    day->PostDayHours = 1;
    struct Case
    {
        TDateTime in, out;
    };
    const Case cases[] = {
        {Jan(3, 12), Jan(3, 13)}, // 08:00 + 10 h x 0.5
        {Jan(3, 0), Jan(3, 8)},
        {Jan(3, 18), Jan(3, 15, 30)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(double(day->MapDateTime(c.in)), double(c.out), 1e-9);
        // The inputs lie on whole pixels, 250, 200 and 275 from the left edge, so going through x
        // loses nothing. The y value must pass through unchanged.
        EXPECT_EQ(day->MapPoint(TPoint{chart.DateTimeToX(c.in), 77}), (TPoint{chart.DateTimeToX(c.out), 77}));
    }
}

TEST_F(TgkChartFixture, HintTextsWithTheirDurations)
{
    struct Case
    {
        TgkDateTimeStyle style;
        TDateTime start, end;
        const char* text;
    };
    // The duration shows a day count only when it reaches a whole day. With dtDateAndTime the
    // second date is dropped when both ends share a day; the two styles with First in their name
    // drop it even across days. dtNone gives an empty text without a duration.
    const Case cases[] = {
        {dtDateAndTime, Jan(2, 6), Jan(3, 18), "02/01/2024 06:00:00 - 03/01/2024 18:00:00 (1 12:00:00)"},
        {dtDateAndTime, Jan(2, 6), Jan(2, 8), "02/01/2024 06:00:00 - 08:00:00 (02:00:00)"},
        {dtTimeAndDate, Jan(2, 6), Jan(3, 18), "06:00:00 02/01/2024 - 18:00:00 03/01/2024 (1 12:00:00)"},
        {dtTimeOnly, Jan(2, 6), Jan(2, 6, 30), "06:00:00 - 06:30:00 (00:30:00)"},
        {dtDateOnly, Jan(2), Jan(4), "02/01/2024 - 04/01/2024 (2 00:00:00)"},
        {dtFirstDateAndTime, Jan(2, 6), Jan(3, 18), "02/01/2024 06:00:00 - 18:00:00 (1 12:00:00)"},
        {dtTimeAndFirstDate, Jan(2, 6), Jan(3, 18), "06:00:00 02/01/2024 - 18:00:00 (1 12:00:00)"},
        {dtNone, Jan(2, 6), Jan(3, 18), ""},
    };
    for (const Case& c : cases) {
        chart.SetHintStyle(c.style);
        EXPECT_EQ(TgkMouseController::HintText(chart, c.start, c.end), QString::fromUtf8(c.text)) << int(c.style);
    }
}

TEST_F(TgkChartFixture, APlotOfNoWidthMapsToStartAtAndDrawsNothing)
{
    TgkResource* row = Row("A", {{2, 0, 3, 0}});
    QList<TgkDrawProgress> stages;
    chart.OnDrawProgress = [&](QObject*, QPainter*, const TRect&, TgkDrawProgress p) { stages << p; };
    plot = TRect{300, 40, 300, 240};
    Paint();
    // With no width there is no scale to divide by, so each x, inside or outside, gives the start
    // of the range.
    for (int x : {0, 299, 300, 301, 5000})
        EXPECT_DOUBLE_EQ(chart.XToDateTime(x), chart.StartAt()) << x;
    EXPECT_EQ(row->Allocations(0)->DisplayRect(), NoRect);
    EXPECT_EQ(row->Top(), -1);
    // The drawing stages between the first and the last are skipped, which is why the bar has no
    // rectangle and the row no top.
    EXPECT_EQ(stages, (QList<TgkDrawProgress>{dpBeforeStart, dpFrameDone}));
    EXPECT_EQ(chart.Bitmap().pixelColor(300, 100), TColorToQColor(chart.ChartAppearance()->Color()));
    // A press there finds nothing and starts nothing.
    int pressed = 0;
    chart.OnAllocationDragStart = [&](QObject*, TgkResource*, TgkResourceAllocation*, bool&) { ++pressed; };
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(300, 50));
    EXPECT_EQ(pressed, 0);
}
