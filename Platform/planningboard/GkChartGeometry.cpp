/*
 * Converts between times and pixels and works out the steps, row counts and handle hits that
 * drawing and dragging need. The functions keep no state; times are days as double, and the
 * rounding goes through whole seconds. FirstStep gives the first position of a series, and the
 * caller adds the interval from there.
 */
#include "planningboard/GkChartGeometry.h"

#include "vcl/Rounding.h"

#include <cmath>

namespace GkChartGeometry {

bool MappingValid(TDateTime StartAt, TDateTime EndAt, const TRect& Plot)
{
    return double(EndAt) > double(StartAt) && Plot.Right > Plot.Left && Plot != NoRect;
}

int DateTimeToX(TDateTime DateTime, TDateTime StartAt, TDateTime EndAt, const TRect& Plot)
{
    const double span = double(EndAt) - double(StartAt);
    // Written as a negation so that a span that is not a number also ends here, before the
    // division.
    if (!(span > 0))
        return Plot.Left;
    // Not clamped: a time outside the range gives an x outside the plot. For a range of one day on
    // a plot from 100 to 580, 06:00 gives 0.25 * 480 + 100 = 220.
    return int(Round((double(DateTime) - double(StartAt)) * double(Plot.Right - Plot.Left) / span)) + Plot.Left;
}

TDateTime XToDateTime(int X, TDateTime StartAt, TDateTime EndAt, const TRect& Plot)
{
    if (!MappingValid(StartAt, EndAt, Plot))
        return StartAt;
    const double span = double(EndAt) - double(StartAt);
    const double width = Plot.Right - Plot.Left;
    if (X >= Plot.Left)
        return TDateTime(double(StartAt) + span * (X - Plot.Left) / width);
    return TDateTime(double(StartAt) - span * (Plot.Left - X) / width);
}

TDateTime RoundTime(TDateTime DateTime, double RoundTo)
{
    // With 15 minutes the step is 900 seconds: 10:08 is 36480 seconds, 40.53 steps, which rounds
    // to 41 and gives 10:15.
    const qint64 step = Round(RoundTo * 86400.0);
    if (step == 0)
        return DateTime;
    return TDateTime(double(Round(double(DateTime) * 86400.0 / double(step)) * step) / 86400.0);
}

int VisibleRowCount(int PlotHeight, int RowGap, int Pitch, int TopMarginRows, int BottomMarginRows)
{
    if (Pitch <= 0)
        return 0;
    // The first row begins half a gap down and the last needs no gap below it. With a height of
    // 100, a gap of 4 and a pitch of 21 this is (100 + 4 - 2) / 21 = 4 rows.
    const int n = (PlotHeight + RowGap - RowGap / 2 - Pitch * (TopMarginRows + BottomMarginRows)) / Pitch;
    return n < 0 ? 0 : n;
}

THandle HandleAt(const TRect& Bar, int X, unsigned SizingHandleWidth)
{
    // A handle takes at most half the bar. For a bar from 10 to 14 both are 2 wide and meet at 12,
    // which the equality test below turns into no handle.
    const int hw = std::min(int(SizingHandleWidth), Bar.Width() / 2);
    const bool left = X >= Bar.Left && X <= Bar.Left + hw;
    const bool right = X >= Bar.Right - hw && X <= Bar.Right;
    if (left == right)
        return hNone;
    return left ? hLeft : hRight;
}

double AutoLabelInterval(int PlotWidth, int CaptionWidth, TDateTime StartAt, TDateTime EndAt)
{
    if (!(double(EndAt) > double(StartAt)))
        return 0;
    // The number of captions that fit side by side; fewer than two leave no distance to divide by.
    const int n = PlotWidth / std::max(CaptionWidth, 1);
    if (n <= 1)
        return 0;
    const qint64 s = Round((double(EndAt) - double(StartAt)) * 86400.0);
    const qint64 p = s / (n - 1);
    qint64 g = 86400;
    if (s <= 60)
        g = 10;
    else if (s <= 300)
        g = 60;
    else if (s <= 3600)
        g = 300;
    else if (s <= 86400)
        g = 3600;
    else if (s <= 172800)
        g = 21600;
    // Goes to the next multiple of g above p, so the labels never get closer than p. One day with
    // 8 captions gives p = 12342 and g = 3600, thus 4 hours.
    return double(g * (p / g + 1)) / 86400.0;
}

// Interval must be above 0, since it is a divisor and the loops move by it. Base 20, interval 7
// and start 10 step back to 6 and then on to 13, the first step not before the start.
TDateTime FirstStep(TDateTime Base, double Interval, TDateTime StartAt)
{
    double t;
    if (double(Base) > 0) {
        // Whole steps at once: a base far from the range must not cost a step per interval.
        t = double(Base);
        if (t > double(StartAt))
            t -= std::ceil((t - double(StartAt)) / Interval) * Interval;
    } else {
        // May land on either side of the start; the steps below bring it to the start or after.
        t = RoundTime(StartAt, Interval);
    }
    if (t < double(StartAt))
        t += std::ceil((double(StartAt) - t) / Interval) * Interval;
    // Float noise of the multiplication: step the last part one interval at a time.
    while (t > double(StartAt) + Interval)
        t -= Interval;
    while (t < double(StartAt))
        t += Interval;
    return TDateTime(t);
}

} // namespace GkChartGeometry
