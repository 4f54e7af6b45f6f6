/*
 * Builds a full chart from fixed formulas, shows it in a real window, saves a grab of it and
 * checks only the rough layout. Appearance and handlers are set first, then the rows and bars are
 * generated, and the window must be exposed before the grab. No random values are used, so each
 * run has the same bookings.
 */
#include "GkChartFixture.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

// A week of a small fleet as the allocation chart shows it: vehicles as rows, bookings as
// bars in their status colours, the date axis above and below, weekend bands and row lines.
// The picture is written to the temporary folder.
TEST(GkScreenshot, FleetWeekWithBothAxes)
{
    TgkResourceAllocationChart chart;
    chart.resize(1100, 420);
    chart.SetOptions(chart.Options().With(racDateAxisAtBottom).With(racMultiSelect));
    auto* ap = chart.ChartAppearance();
    ap->SetDateTimeStyle(dtDateAndTime);
    // Minutes are "nn" in these format strings, because "mm" stands for the month, as in the date
    // format below.
    ap->SetTimeFormat(QStringLiteral("hh:nn"));
    ap->SetDateFormat(QStringLiteral("ddd dd/mm"));
    ap->SetDateLabelInterval(0.5);
    ap->SetPlotBackAlternateInterval(1);
    ap->SetPlotBackAlternateColor(RGB(246, 248, 252));
    ap->SetResourceSeparatorLineStyle(psSolid);
    ap->SetResourceSeparatorLineColor(RGB(225, 228, 234));
    ap->SetDateLineColor(RGB(190, 196, 206));
    ap->SetPlotBorderColor(RGB(150, 156, 166));
    ap->SetShadowDepth(2);
    ap->SetShadowColor(RGB(205, 208, 214));
    ap->SetRowHeight(18);
    ap->SetRowGap(6);
    chart.SetDateRange(EncodeDate(2024, 3, 4), EncodeDate(2024, 3, 11));
    chart.OnGetPlotBackground = [](QObject*, QPainter*, TDateTime start, TDateTime, TColor& color) {
        // DayOfWeek counts from Sunday as 1 to Saturday as 7, so 9 and 10 March get the weekend
        // colour. Both branches assign, so the handler decides the colour whenever it is called.
        const int dow = DayOfWeek(double(start) + 0.5);
        color = (dow == 1 || dow == 7) ? RGB(238, 241, 246) : ColorToRGB(clWindow);
    };
    chart.OnAllocationDraw = [](QObject*, TgkResource*, TgkResourceAllocation* a, QPen& pen, QBrush&) {
        pen.setColor(a->Selected() ? QColor(0, 84, 166) : QColor(90, 96, 108));
        if (a->Selected())
            pen.setWidth(2);
    };

    const char* vehicles[] = {"AB21 KLM  Ford Focus",        "BD70 XYZ  VW Golf",          "CE19 PQR  Vauxhall Corsa",
                              "DF68 STU  Ford Transit",      "EG22 VWX  Nissan Qashqai",   "FH71 ABC  Toyota Yaris",
                              "GJ20 DEF  Mercedes Sprinter", "HK69 GHI  Skoda Octavia",    "JL23 JKL  Kia Ceed",
                              "KM72 MNO  Renault Master",    "LN18 PQS  BMW 3 Series",     "MP21 RST  Peugeot 208",
                              "NR70 UVW  Ford Fiesta",       "OS22 XYA  Citroen Berlingo", "PT19 BCD  Audi A4",
                              "RV71 EFG  Hyundai Tucson",    "SW20 HIJ  Vauxhall Vivaro",  "TX68 KLN  Seat Leon"};
    const TColor statuses[] = {RGB(120, 180, 235), RGB(124, 196, 124), RGB(244, 190, 92), RGB(226, 120, 120),
                               RGB(180, 150, 220)};
    int n = 0;
    for (const char* name : vehicles) {
        TgkResource* r = chart.AddResource(QString::fromLatin1(name), statuses[n % 5], asRectangle);
        // Rows start 0 to 2.5 days after 3 March, a day before the range, so some bars are cut at
        // the left edge. Row 0 starts on 3 March at 00:00, row 1 at 7 * 0.25 = 1.75 days, on 4
        // March at 18:00.
        double t = double(EncodeDate(2024, 3, 3)) + (n * 7 % 11) * 0.25;
        for (int k = 0; k < 4; ++k) {
            // Lengths run from 0.75 to 2.75 days in quarter-day steps; row 0 begins with 0.75 and
            // then 2.0.
            const double length = 0.75 + ((n + k) * 5 % 9) * 0.25;
            TgkResourceAllocation* a = r->AddAllocation(t, t + length);
            a->SetColor(statuses[(n + k) % 5]);
            if ((n + k) % 7 == 3)
                a->SetShape(asRoundRect);
            // The gap is at least half a day, so bars in one row never overlap. In row 0 the
            // second bar starts at 0.75 + 0.5 = 1.25 days, on 4 March at 06:00.
            t += length + 0.5 + ((n * 3 + k) % 4) * 0.25;
        }
        ++n;
    }
    chart.Resources(2)->Allocations(1)->SetSelected(true);
    chart.Resources(5)->Allocations(2)->SetSelected(true);

    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    const QPixmap picture = chart.grab();
    const QString file = QDir(QDir::tempPath()).filePath(QStringLiteral("planningboard-chart.png"));
    ASSERT_TRUE(picture.save(file));
    // A pixmap's size is in device pixels, so this holds at a device pixel ratio of 1.
    EXPECT_EQ(picture.size(), QSize(1100, 420));
    // Both axes took room, the name column holds the widest name, and the rows fill the plot.
    EXPECT_GT(chart.PlotRect().Top, 20);
    EXPECT_LT(chart.PlotRect().Bottom, 400);
    EXPECT_GT(chart.PlotRect().Left, 150);
    EXPECT_GT(chart.BottomIndex(), 8);
    // Eighteen rows of 18 pixels with gaps of 6 need 432, more than the window's height of 420.
    EXPECT_TRUE(chart.ScrollBar()->isEnabled());
}
