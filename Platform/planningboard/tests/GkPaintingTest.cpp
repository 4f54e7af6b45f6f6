/*
 * Checks what a paint puts on the chart's cached bitmap and which rectangles it leaves on rows and
 * bars. Tests set up rows, appearance and host handlers, call Paint, then read pixels, recorded
 * handler calls or display rectangles. Unless a test changes the plot or the range, the expected
 * numbers come from a plot of 700 by 200 pixels at (100, 40) showing 1 to 8 January, so a day is
 * 100 pixels wide. Setup has to come before Paint, because pixels and rectangles describe the last
 * drawing.
 */
#include "GkChartFixture.h"

#include "vcl/Rounding.h"

#include <QPainter>
#include <QScrollBar>

namespace {

QColor At(const TgkCustomResourceAllocationChart& chart, int x, int y)
{
    return chart.Bitmap().pixelColor(x, y);
}

QColor C(TColor c)
{
    return TColorToQColor(c);
}

} // namespace

TEST_F(TgkChartFixture, BackgroundBandsFollowTheParityOfTheDaySerial)
{
    // With no date lines and no rows, only the band colour lies at the sampled points.
    chart.ChartAppearance()->SetDateLineStyle(psClear);
    chart.ChartAppearance()->SetPlotBackAlternateInterval(1);
    chart.ChartAppearance()->SetPlotBackAlternateColor(clCream);
    Paint();
    for (int day = 1; day <= 7; ++day) {
        // Parity belongs to the date itself, not to its place in the range: 1 January 2024 is
        // serial 45292, even, so it stays clWindow and 2 January turns clCream.
        const bool odd = Trunc(double(Jan(day))) % 2 != 0;
        const int x = chart.DateTimeToX(Jan(day, 12));
        EXPECT_EQ(At(chart, x, 200), C(odd ? clCream : clWindow)) << "1 January + " << day - 1;
    }
    // Colours chosen by the host.
    chart.OnGetPlotBackground = [](QObject*, QPainter*, TDateTime start, TDateTime, TColor& color) {
        // Half a day moves the test to the middle of the band, where a rounding error in the start
        // can't select the day before.
        if (DayOfWeek(start + 0.5) == 1) // Sunday
            color = clSilver;
    };
    Paint();
    EXPECT_EQ(At(chart, chart.DateTimeToX(Jan(7, 12)), 200), C(clSilver)); // 7 January 2024 is a Sunday
    // The handler leaves Saturday's colour untouched, so the parity colour has to survive: 45297
    // is odd, which gives clCream.
    EXPECT_EQ(At(chart, chart.DateTimeToX(Jan(6, 12)), 200), C(Trunc(double(Jan(6))) % 2 ? clCream : clWindow));
}

TEST_F(TgkChartFixture, TheLayersAreAnnouncedInOrderAndShadowsOnlyWithDepth)
{
    Row("AB12 CDE", {{2, 0, 3, 0}});
    QList<TgkDrawProgress> stages;
    QList<TRect> rects;
    chart.OnDrawProgress = [&](QObject*, QPainter*, const TRect& r, TgkDrawProgress p) {
        stages << p;
        rects << r;
    };
    Paint();
    EXPECT_EQ(stages, (QList<TgkDrawProgress>{dpBeforeStart, dpFrameDone, dpBackgroundDone, dpLabelsDone, dpShadowsDone,
                                              dpAllocationsDone, dpAllDone}));
    EXPECT_EQ(rects.first(), (TRect{0, 0, chart.width(), chart.height()}));
    chart.ChartAppearance()->SetShadowDepth(0);
    // Cleared after the setter, so that only the stages of the next Paint are compared.
    stages.clear();
    Paint();
    EXPECT_EQ(stages, (QList<TgkDrawProgress>{dpBeforeStart, dpFrameDone, dpBackgroundDone, dpLabelsDone,
                                              dpAllocationsDone, dpAllDone}));
}

TEST_F(TgkChartFixture, EventDrivenLinesAndLabelsStopAfterAHundred)
{
    int lineCalls = 0, labelCalls = 0, labelTexts = 0;
    chart.OnDrawDateLine = [&](QObject*, TDateTime& t) {
        ++lineCalls;
        t = Jan(3); // never moves on
    };
    chart.OnDrawDateLabel = [&](QObject*, TDateTime& t) {
        ++labelCalls;
        t = Jan(4);
    };
    chart.OnGetDateTimeLabelText = [&](QObject*, TDateTime t, QString&, QString&) {
        // The text handler receives the very time that the label handler returned.
        EXPECT_DOUBLE_EQ(t, Jan(4));
        ++labelTexts;
    };
    Paint();
    EXPECT_EQ(lineCalls, 101) << "one call to find the first line, one after each of 100 lines";
    EXPECT_EQ(labelCalls, 101);
    EXPECT_EQ(labelTexts, 100);
    // A handler that leaves the range ends the walk at once.
    lineCalls = 0;
    chart.OnDrawDateLine = [&](QObject*, TDateTime& t) {
        ++lineCalls;
        t = Jan(9);
    };
    Paint();
    EXPECT_EQ(lineCalls, 1);
}

TEST_F(TgkChartFixture, BarsAtTheEdgesOfTheRange)
{
    TgkResource* row = Row("AB12 CDE");
    // One millisecond as a fraction of a day, enough to put a bar just outside the range.
    const double ms = 1.0 / 86400000.0;
    TgkResourceAllocation* atStart = row->AddAllocation(Jan(1) - 0.25, Jan(1));
    TgkResource* other = Row("XY34 ZZZ");
    TgkResourceAllocation* before = other->AddAllocation(Jan(1) - 0.5, double(Jan(1)) - ms);
    TgkResourceAllocation* across = row->AddAllocation(Jan(7, 12), Jan(9));
    TgkResourceAllocation* after = other->AddAllocation(double(Jan(8)) + ms, Jan(10));
    Paint();
    // A quarter of a day before the range is 25 pixels left of 100, hence 75: the stored rectangle
    // is not clipped to the plot.
    EXPECT_EQ(atStart->DisplayRect(), (TRect{75, 42, 100, 62}))
        << "ending exactly at StartAt is drawn, cut by the plot";
    EXPECT_EQ(before->DisplayRect(), NoRect);
    // 6.5 days into the range gives 100 + 650 = 750, and 9 January gives 900, past the plot's
    // right edge at 800.
    EXPECT_EQ(across->DisplayRect(), (TRect{750, 42, 900, 62}));
    EXPECT_EQ(after->DisplayRect(), NoRect);
    EXPECT_EQ(row->AllocationAt(TPoint{760, 50}), across);
    EXPECT_EQ(row->GetRowRect(), (TRect{100, 42, 800, 62}));
}

TEST_F(TgkChartFixture, BarsTheirShadowsAndTheHostsPenAndBrush)
{
    TgkResource* row = Row("AB12 CDE", {{2, 0, 3, 0}, {4, 0, 5, 0}});
    row->Allocations(0)->SetColor(clRed);
    chart.ChartAppearance()->SetShadowColor(clGray);
    // Midnight on 2 January falls on x 200, the bar's left edge, where a date line could be
    // mistaken for the outline.
    chart.ChartAppearance()->SetDateLineStyle(psClear);
    Paint();
    EXPECT_EQ(At(chart, 250, 52), C(clRed));
    EXPECT_EQ(At(chart, 200, 52), C(clWindowText)) << "the outline";
    // The bar covers 200 to 300 by 42 to 62 and the shadow 204 to 304 by 46 to 66, so this point
    // is in the shadow alone, while y 70 is below both.
    EXPECT_EQ(At(chart, 302, 64), C(clGray)) << "the shadow, 4 pixels down and right";
    EXPECT_EQ(At(chart, 250, 64), C(clGray));
    EXPECT_EQ(At(chart, 250, 70), C(clWindow));
    chart.OnAllocationDraw = [](QObject*, TgkResource*, TgkResourceAllocation* a, QPen&, QBrush& brush) {
        // The brush arrives with the bar's own colour, so the unselected bar stays red.
        if (a->Selected())
            brush.setColor(Qt::yellow);
    };
    row->Allocations(1)->SetSelected(true);
    Paint();
    EXPECT_EQ(At(chart, 450, 52), QColor(Qt::yellow));
    EXPECT_EQ(At(chart, 250, 52), C(clRed));
}

TEST_F(TgkChartFixture, OwnerDrawnBarsGetTheirShadowAndThenTheirRectangle)
{
    Row("AB12 CDE", {{2, 0, 3, 0}});
    Row("XY34 ZZZ", {{3, 0, 4, 0}});
    chart.SetOptions(chart.Options().With(racOwnerDrawAllocations));
    QList<TRect> drawn;
    chart.OnOwnerDrawAllocation = [&](QObject*, TgkResource*, TgkResourceAllocation*, QPainter* canvas,
                                      const TRect& r) {
        drawn << r;
        canvas->fillRect(r.ToQRect(), Qt::green);
    };
    Paint();
    // The handler runs twice for each bar: first for both shadows, moved by 4 pixels, then for
    // both bars. With this order a shadow can't cover the bar of another row.
    EXPECT_EQ(drawn, (QList<TRect>{TRect{204, 46, 304, 66}, TRect{304, 71, 404, 91}, TRect{200, 42, 300, 62},
                                   TRect{300, 67, 400, 87}}));
    EXPECT_EQ(At(chart, 250, 52), QColor(Qt::green));
}

TEST_F(TgkChartFixture, NamesTakeTheHostsColours)
{
    TgkResource* row = Row("AB12 CDE");
    Row("XY34 ZZZ");
    chart.OnDrawResourceName = [&](QObject*, TgkResource* r, TColor&, TColor& back) {
        if (r == row)
            back = clYellow;
    };
    Paint();
    EXPECT_EQ(At(chart, 2, RowMiddle(0)), C(clYellow));
    EXPECT_EQ(At(chart, 2, RowMiddle(1)), C(clBtnFace));
    // Owner-drawn names get the band of the row.
    chart.SetOptions(chart.Options().With(racOwnerDrawResourceNames));
    QList<TRect> rects;
    chart.OnOwnerDrawResourceName = [&](QObject*, TgkResource*, QPainter*, const TRect& r) { rects << r; };
    Paint();
    // The bands start 25 pixels apart and enclose their rows, which run from 42 to 62 and from 67
    // to 87.
    EXPECT_EQ(rects, (QList<TRect>{TRect{0, 40, 100, 64}, TRect{0, 65, 100, 89}}));
}

TEST_F(TgkChartFixture, WithoutANameColumnTheRowsStillAnswer)
{
    plot = TRect{0, 40, 700, 240};
    chart.ChartAppearance()->SetResourceNameWidth(-1);
    TgkResource* row = Row("AB12 CDE", {{2, 0, 3, 0}});
    Paint();
    EXPECT_EQ(row->Top(), 42);
    // The plot now begins at x 0, so one day into the range is x 100.
    EXPECT_EQ(row->Allocations(0)->DisplayRect(), (TRect{100, 42, 200, 62}));
    EXPECT_EQ(chart.ResourceAtY(50, true), row);
}

TEST_F(TgkChartFixture, TheCachedPictureIsRedrawnOnlyWhenStale)
{
    Row("AB12 CDE", {{2, 0, 3, 0}});
    Paint();
    int redraws = 0;
    chart.OnBitmapRedrawn = [&](QObject*) { ++redraws; };
    // repaint() paints before it returns, so the count can be read at once.
    chart.repaint();
    EXPECT_EQ(redraws, 0) << "a fresh picture is only copied";
    chart.Redraw();
    EXPECT_EQ(redraws, 1);
    chart.Invalidate();
    EXPECT_TRUE(chart.PictureStale());
    chart.repaint();
    EXPECT_EQ(redraws, 2);
    // A change of size makes the picture stale without a call to Invalidate.
    chart.resize(700, 250);
    chart.repaint();
    EXPECT_EQ(redraws, 3);
    EXPECT_EQ(chart.Bitmap().size(), QSize(700, 250));
}

TEST_F(TgkChartFixture, WhereTheBuiltInLabelsFall)
{
    TgkFont small = chart.ChartAppearance()->DateTimeFont();
    small.Font.setPixelSize(9); // captions well under 70 pixels
    chart.ChartAppearance()->SetDateTimeFont(small);
    QList<TDateTime> labels;
    chart.OnGetDateTimeLabelText = [&](QObject*, TDateTime t, QString&, QString&) { labels << t; };
    struct Case
    {
        const char* what;
        TRect plot;
        TDateTime start, end;
        // In days; with 0 the chart chooses the spacing itself.
        double interval;
        QList<TDateTime> expected;
    };
    // The last case shows that fixed labels are counted from midnight and not from the start of
    // the range: from 05:00 with 0.25, the first falls at 06:00 and the last at midnight on 2
    // January.
    const Case cases[] = {
        {"seven days on 700 pixels: one a day",
         TRect{100, 40, 800, 240},
         Jan(1),
         Jan(8),
         0,
         {Jan(1), Jan(2), Jan(3), Jan(4), Jan(5), Jan(6), Jan(7), Jan(8)}},
        {"one day on 700 pixels: every three hours",
         TRect{100, 40, 800, 240},
         Jan(1),
         Jan(2),
         0,
         {Jan(1), Jan(1, 3), Jan(1, 6), Jan(1, 9), Jan(1, 12), Jan(1, 15), Jan(1, 18), Jan(1, 21), Jan(2)}},
        {"too narrow for two captions: the two ends", TRect{100, 40, 130, 240}, Jan(1), Jan(8), 0, {Jan(1), Jan(8)}},
        {"a fixed interval from a range inside the day",
         TRect{100, 40, 800, 240},
         Jan(1, 5),
         Jan(2, 1),
         0.25,
         {Jan(1, 6), Jan(1, 12), Jan(1, 18), Jan(2)}},
    };
    for (const Case& c : cases) {
        plot = c.plot;
        chart.SetDateRange(c.start, c.end);
        chart.ChartAppearance()->SetDateLabelInterval(c.interval);
        labels.clear();
        Paint();
        // A wrong count ends the test here, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(labels.size(), c.expected.size()) << c.what;
        for (qsizetype i = 0; i < labels.size(); ++i)
            EXPECT_NEAR(double(labels[i]), double(c.expected[i]), 1e-9) << c.what << " #" << i;
    }
}

TEST_F(TgkChartFixture, DrawingOntoAnotherCanvasLeavesTheScrollBarAlone)
{
    // Twenty rows at 25 pixels need 500, more than the plot's 200, so the scroll bar is enabled.
    for (int i = 0; i < 20; ++i)
        Row(QStringLiteral("R%1").arg(i), {{2, 0, 3, 0}});
    Paint();
    const QRect bar = chart.ScrollBar()->geometry();
    ASSERT_TRUE(chart.ScrollBar()->isEnabled());
    plot = TRect{50, 30, 450, 330};
    QImage print(500, 360, QImage::Format_RGB32);
    {
        QPainter canvas(&print);
        chart.DrawChart(&canvas, TRect{0, 0, 500, 360}, false, *chart.ChartAppearance(), 0);
    }
    EXPECT_EQ(chart.ScrollBar()->geometry(), bar);
    // The bar's rectangle follows the latest canvas: 400 pixels for 7 days are about 57.14 a day,
    // so 50 + 57.14 gives 107 and 50 + 114.28 gives 164.
    EXPECT_EQ(chart.Resources(0)->Allocations(0)->DisplayRect(), (TRect{107, 32, 164, 52}));
    EXPECT_EQ(print.pixelColor(130, 40), TColorToQColor(clBlue));
}
