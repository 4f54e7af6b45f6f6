/*
 * Paints the planning board in one pass and records on the chart where things landed. DrawChart
 * clears the old record, draws the frame, lets Layout work out the plot and the row measures, and
 * then paints from back to front: background, date lines, labels, names, row lines, bars. TPass
 * carries the measures between these steps. DrawNames must run before the row lines and the bars,
 * since it gives the rows their positions and sets the range of drawn rows. Handlers that receive
 * the canvas run inside a saved state.
 */
#include "planningboard/GkChartPainter.h"

#include "planningboard/GkChartGeometry.h"
#include "planningboard/GkResourceAllocationChart.h"

#include "vcl/Rounding.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <climits>

namespace {

// Limits the loops in which a handler supplies the next time, so that one that never leaves the
// range cannot hang the paint.
constexpr int MaxEventSteps = 100;
constexpr TColor BevelShadow = RGB(160, 160, 160);
constexpr TColor BevelHighlight = RGB(255, 255, 255);

QColor Q(TColor c)
{
    const QColor q = TColorToQColor(c);
    // A colour without a valid Qt counterpart is drawn in black.
    return q.isValid() ? q : QColor(Qt::black);
}

Qt::PenStyle QtPenStyle(TPenStyle style)
{
    switch (style) {
    case psSolid: return Qt::SolidLine;
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    }
    return Qt::SolidLine;
}

// The styles that take two lines of text; Layout reserves twice the text height for them.
bool TwoLineStyle(TgkDateTimeStyle style)
{
    return style == dtTimeAndDate || style == dtDateAndTime || style == dtFirstDateAndTime
           || style == dtTimeAndFirstDate;
}

// Host code runs with the canvas state it was given; pen, brush, font and clip come back after it.
struct TCanvasState
{
    explicit TCanvasState(QPainter* c) : canvas(c) { canvas->save(); }
    ~TCanvasState() { canvas->restore(); }
    // A copy would restore the canvas a second time and upset the pairing of save and restore.
    TCanvasState(const TCanvasState&) = delete;
    TCanvasState& operator=(const TCanvasState&) = delete;
    QPainter* canvas;
};

void ThickLine(QPainter* c, int a, int b, int y)
{
    // The altered pen stays on the canvas; the state saved in DrawAllocation brings the old one
    // back.
    QPen pen = c->pen();
    pen.setWidth(3);
    pen.setCapStyle(Qt::FlatCap);
    c->setPen(pen);
    c->drawLine(a + 1, y, b - 1, y);
}

// Draws one ring per unit of width and shrinks r by a pixel on each side each time, so the caller
// goes on with the inner rectangle: 100 by 50 with width 2 leaves 96 by 46. Right and Bottom lie
// just outside the rectangle, hence the - 1. It stops early when one pixel of width or height is
// left.
void Frame3D(QPainter* c, TRect& r, int width, TColor topLeft, TColor bottomRight)
{
    for (int i = 0; i < width && r.Width() > 1 && r.Height() > 1; ++i) {
        c->setPen(QPen(Q(topLeft), 1));
        c->drawLine(r.Left, r.Bottom - 1, r.Left, r.Top);
        c->drawLine(r.Left, r.Top, r.Right - 1, r.Top);
        c->setPen(QPen(Q(bottomRight), 1));
        c->drawLine(r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1);
        c->drawLine(r.Right - 1, r.Bottom - 1, r.Left, r.Bottom - 1);
        r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
}

} // namespace

// The measures of a single paint. Layout fills in all but the range of drawn rows, which DrawNames
// sets; drawnFirst stays -1 when no row fits, and the later steps take that as nothing to draw.
struct TgkChartPainter::TPass
{
    const TgkResourceAllocationChartAppearance& ap;
    TRect plot = NoRect;
    int textHeight = 0; // "Hg" in the date font
    int axisHeight = 0;
    int rowHeight = 0;
    // The distance from the top of one row to the top of the next.
    int pitch = 0;
    int firstRowTop = 0;
    // A row is drawn only while its bottom stays above this y.
    int rowLimit = 0;
    int topIndex = -1;
    int drawnFirst = -1;
    int drawnLast = -1;
    bool showBar = false;
    int barWidth = 0;
};

void TgkChartPainter::Progress(QPainter* Canvas, const TRect& Rect, TgkDrawProgress Stage)
{
    if (!m_chart->OnDrawProgress)
        return;
    // Undoes what the handler changes on the canvas, so the next step starts as if there were no
    // handler.
    TCanvasState state(Canvas);
    m_chart->OnDrawProgress(m_chart, Canvas, Rect, Stage);
}

// The reset comes before each early return, so a paint that shows no bars also leaves no old
// rectangles or row positions behind. The stages are reported to OnDrawProgress in a fixed order,
// and a return for an invalid range reports none.
void TgkChartPainter::DrawChart(QPainter* Canvas, const TRect& Rect, bool ShowScrollBar,
                                const TgkResourceAllocationChartAppearance& Appearance, int TopIndex)
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    // 1. Reset what the last paint recorded.
    chart.m_topIndex = chart.ResourceCount() == 0 ? -1 : std::clamp(TopIndex, 0, chart.ResourceCount() - 1);
    chart.m_bottomIndex = -1;
    for (TgkResource* r : chart.m_resources) {
        r->SetRowBounds(-1, -1);
        for (int i = 0; i < r->AllocationCount(); ++i)
            r->Allocations(i)->SetDisplayRect(NoRect);
    }
    chart.m_plotRect = NoRect;
    TCanvasState state(Canvas);

    // A range whose end is not after its start has no mapping: an empty control.
    Canvas->fillRect(Rect.ToQRect(), Q(Appearance.Color()));
    // The negated test also catches a time that is not a number.
    if (!(double(chart.m_endAt) > double(chart.m_startAt)))
        return;

    Progress(Canvas, Rect, dpBeforeStart);
    // All that follows works inside the rectangle left over by bevels and border.
    const TRect R = DrawFrame(Canvas, Rect);
    TPass pass{Appearance};
    Layout(Canvas, R, ShowScrollBar, pass);
    Progress(Canvas, R, dpFrameDone);
    if (pass.plot.Width() <= 0 || pass.plot.Height() <= 0) {
        Canvas->fillRect(R.ToQRect(), Q(Appearance.Color()));
        if (ShowScrollBar)
            PlaceScrollBar(pass);
        return; // a plot without room: nothing to draw, and the mouse maps to StartAt
    }
    DrawBackground(Canvas, R, pass);
    Progress(Canvas, R, dpBackgroundDone);
    DrawDateLines(Canvas, pass);
    DrawDateLabels(Canvas, pass);
    DrawNames(Canvas, R, pass);

    Canvas->setClipRect(pass.plot.ToQRect());
    // The handler for the finished labels may draw anywhere, so it runs without the clip; the next
    // lines set it again.
    Canvas->setClipping(false);
    Progress(Canvas, R, dpLabelsDone);
    // Keeps bars that begin before the range or end after it from painting over the names and the
    // frame.
    Canvas->setClipRect(pass.plot.ToQRect());
    DrawRowLines(Canvas, pass);
    DrawAllocations(Canvas, R, pass);
    Canvas->setClipping(false);
    Progress(Canvas, R, dpAllocationsDone);

    Canvas->setPen(QPen(Q(Appearance.PlotBorderColor()), 1));
    Canvas->setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the width it is given, so 1 is taken off to
    // stay inside the plot. Drawn after the bars, it is not covered by them.
    Canvas->drawRect(pass.plot.Left, pass.plot.Top, pass.plot.Width() - 1, pass.plot.Height() - 1);
    // Drawing onto another canvas (a print) leaves the control's own scroll bar alone.
    if (ShowScrollBar)
        PlaceScrollBar(pass);
    Progress(Canvas, R, dpAllDone);
}

// Works from the outside in: outer bevel, border, inner bevel. R is a copy that each step shrinks,
// and what remains is returned.
TRect TgkChartPainter::DrawFrame(QPainter* Canvas, TRect R) const
{
    const TgkCustomResourceAllocationChart& chart = *m_chart;
    const auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        // A lowered edge has its shadow at the top left; the other cuts that are not bvNone are
        // drawn as raised.
        if (cut == bvLowered)
            Frame3D(Canvas, R, chart.m_bevelWidth, BevelShadow, BevelHighlight);
        else
            Frame3D(Canvas, R, chart.m_bevelWidth, BevelHighlight, BevelShadow);
    };
    bevel(chart.m_bevelOuter);
    if (chart.m_borderWidth > 0) {
        const int w = chart.m_borderWidth;
        Canvas->fillRect(R.ToQRect(), Q(chart.m_color));
        R = TRect{R.Left + w, R.Top + w, R.Right - w, R.Bottom - w};
    }
    bevel(chart.m_bevelInner);
    return R;
}

// Takes space off the plot step by step: names, date axis, scroll bar. The host may then adjust
// the rectangle, and the row measures are worked out from the result, so they fit the adjusted
// plot. The order matters, as each step relies on the edges left by the one before.
void TgkChartPainter::Layout(QPainter* Canvas, const TRect& R, bool ShowScrollBar, TPass& pass)
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    const auto& ap = pass.ap;
    const auto options = chart.m_options;
    // The two pixels kept free above the plot are where DrawDateLine starts its lines.
    TRect plot{R.Left, R.Top + 2, R.Right - 1, R.Bottom - 1};

    // A positive width is used as it is, 0 measures the longest name, and a negative one gives no
    // name column.
    if (ap.ResourceNameWidth() > 0) {
        plot.Left += ap.ResourceNameWidth();
    } else if (ap.ResourceNameWidth() == 0 && !options.Has(racOwnerDrawResourceNames)) {
        const QFontMetrics fm(ap.ResourceNameFont().Font);
        int widest = 0;
        for (const TgkResource* r : chart.m_resources)
            widest = std::max(widest, fm.horizontalAdvance(r->Name()));
        // Four pixels on each side of the text: a longest name of 90 makes a column of 98, and
        // DrawNames starts the text 4 pixels in.
        plot.Left += widest + 8;
    }

    pass.textHeight = QFontMetrics(ap.DateTimeFont().Font).height();
    if (ap.DateTimeStyle() != dtNone) {
        pass.axisHeight = TwoLineStyle(ap.DateTimeStyle()) ? 2 * pass.textHeight : pass.textHeight;
        // Both options may be set; the axis then takes its height off the top and the bottom.
        if (options.Has(racDateAxisAtTop))
            plot.Top += pass.axisHeight;
        if (options.Has(racDateAxisAtBottom))
            plot.Bottom -= pass.axisHeight;
    }

    if (ShowScrollBar && options.Has(racScrollBarOnlyIfNecessary)) {
        // Uses the row count of the last paint, because this paint's count comes further down and
        // depends on whether the bar takes up room.
        const bool needed = chart.m_visibleRowCount > 0 && chart.m_visibleRowCount < chart.ResourceCount();
        // Equal means the bar is in the wrong state, hidden though needed or shown though not, so
        // it is switched only then.
        if (chart.m_scrollBar->isHidden() == needed)
            chart.m_scrollBar->setVisible(needed);
    }
    // isHidden tells the bar's own setting, even while the window around it is not on screen yet.
    pass.showBar = ShowScrollBar && !chart.m_scrollBar->isHidden();
    pass.barWidth = chart.m_scrollBar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, chart.m_scrollBar);
    if (pass.showBar)
        plot.Right -= pass.barWidth;

    // Comes after all space has been taken and before the rows are counted, so a changed rectangle
    // counts for the rows too.
    if (chart.OnAdjustPlotRect) {
        TCanvasState state(Canvas);
        chart.OnAdjustPlotRect(&chart, Canvas, plot);
    }

    int rh = ap.RowHeight();
    if (rh == 0) {
        rh = QFontMetrics(ap.ResourceNameFont().Font).height();
        // An odd font height goes up to the next even one, 15 to 16, so that half the row is a
        // whole number of pixels.
        rh += rh % 2;
    }
    pass.rowHeight = rh;
    // A row of 16 with a gap of 4 gives 21; the extra pixel is room for a line between the rows.
    pass.pitch = rh + ap.RowGap() + 1;
    chart.m_visibleRowCount = GkChartGeometry::VisibleRowCount(
        plot.Height(), ap.RowGap(), pass.pitch, ap.ResourceTopMarginRows(), ap.ResourceBottomMarginRows());
    // Half a gap lies above the first row. VisibleRowCount allows for the same half, so the two
    // must change together.
    pass.firstRowTop = plot.Top + ap.RowGap() / 2 + ap.ResourceTopMarginRows() * pass.pitch;
    pass.rowLimit = plot.Bottom - ap.ResourceBottomMarginRows() * pass.pitch;
    pass.topIndex = chart.m_topIndex;
    pass.plot = plot;
    chart.m_plotRect = plot;
}

void TgkChartPainter::DrawBackground(QPainter* Canvas, const TRect& R, const TPass& pass)
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    const auto& ap = pass.ap;
    Canvas->fillRect(R.ToQRect(), Q(ap.Color()));
    // The focus frame appears only when painting into the control's own bitmap; a print or another
    // canvas does not get it.
    if (chart.m_options.Has(racShowFocusRect) && chart.hasFocus() && Canvas->device() == &chart.m_bitmap) {
        Canvas->setPen(QPen(Q(clWindowText), 1, Qt::DotLine));
        Canvas->setBrush(Qt::NoBrush);
        Canvas->drawRect(R.Left, R.Top, R.Width() - 1, R.Height() - 1);
    }
    const TRect& plot = pass.plot;
    Canvas->fillRect(plot.ToQRect(), Q(ap.PlotBackColor()));

    const double interval = ap.PlotBackAlternateInterval();
    // Equal colours need no bands unless a handler is there to be asked about each one. An
    // interval of 0 or less would never reach the end of the range.
    if ((ap.PlotBackAlternateColor() == ap.PlotBackColor() && !chart.OnGetPlotBackground) || !(interval > 0))
        return;
    const double start = chart.m_startAt;
    const double end = chart.m_endAt;
    double base;
    if (double(ap.DateLineBase()) > 0) {
        base = ap.DateLineBase();
        if (base > start) {
            // Steps back by an even number of intervals, so that the colours stay tied to the base
            // when the range moves. Base 20, interval 3 and start 10 give k = 3, raised to 4, and
            // a base of 8.
            qint64 k = Trunc((base - start) / interval);
            if (k % 2 != 0)
                ++k;
            base -= double(k) * interval;
        }
    } else {
        // Without a base the bands count from day 0, again in an even number: start 10 and
        // interval 3 give k = 4 and a base of 12.
        qint64 k = Trunc(start / interval);
        if (k % 2 != 0)
            ++k;
        base = double(k) * interval;
    }
    // One interval earlier, so the first band begins before the start and no strip at the left
    // edge is left out.
    double bandStart = base - interval;
    bool alternate = true;
    // Bands wholly before the range come in pairs, so skipping an even number keeps the colours.
    if (bandStart + interval < start) {
        // From a band start of 0 with interval 1 and a range that starts at 100 this is 99, made
        // even to 98. The loop then begins at 98 instead of walking through all the bands before
        // it.
        qint64 skip = qint64((start - bandStart) / interval) - 1;
        skip -= skip % 2;
        if (skip > 0)
            bandStart += double(skip) * interval;
    }
    while (bandStart <= end) {
        const double bandEnd = bandStart + interval;
        TColor color = alternate ? ap.PlotBackAlternateColor() : ap.PlotBackColor();
        if (chart.OnGetPlotBackground) {
            TCanvasState state(Canvas);
            chart.OnGetPlotBackground(&chart, Canvas, bandStart, bandEnd, color);
        }
        // The first and last band usually reach past the range, so they are cut to the plot. A
        // band that comes out without width is not painted.
        const int x1 = std::max(chart.DateTimeToX(bandStart), plot.Left);
        const int x2 = std::min(chart.DateTimeToX(bandEnd), plot.Right);
        if (x2 > x1)
            Canvas->fillRect(QRect(x1, plot.Top, x2 - x1, plot.Height()), Q(color));
        bandStart = bandEnd;
        alternate = !alternate;
    }
}

void TgkChartPainter::DrawDateLine(QPainter* Canvas, int X, const TPass& pass)
{
    Canvas->drawLine(X, pass.plot.Top - 2, X, pass.plot.Bottom - 1);
}

void TgkChartPainter::DrawDateLines(QPainter* Canvas, const TPass& pass)
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    const auto& ap = pass.ap;
    TCanvasState state(Canvas);
    Canvas->setPen(QPen(Q(ap.DateLineColor()), 1, QtPenStyle(ap.DateLineStyle())));
    const double start = chart.m_startAt;
    const double end = chart.m_endAt;
    if (chart.OnDrawDateLine) {
        TDateTime t = start;
        // The handler receives the start and puts the first time into t; each later call moves it
        // on. A time outside the range ends the series.
        chart.OnDrawDateLine(&chart, t);
        for (int drawn = 0; double(t) >= start && double(t) <= end && drawn < MaxEventSteps; ++drawn) {
            DrawDateLine(Canvas, chart.DateTimeToX(t), pass);
            chart.OnDrawDateLine(&chart, t);
        }
        return;
    }
    const double interval = ap.DateLineInterval();
    // FirstStep needs a positive interval, and one under half a second draws no lines at all.
    if (!(interval > 0) || ap.DateLineStyle() == psClear || interval < 0.5 / 86400.0)
        return;
    // The end itself gets no line, and the test below drops one whose x rounds to the plot's right
    // edge.
    for (double t = GkChartGeometry::FirstStep(ap.DateLineBase(), interval, start); t < end; t += interval) {
        const int x = chart.DateTimeToX(t);
        if (x < pass.plot.Right)
            DrawDateLine(Canvas, x, pass);
    }
}

// The times come from the handler if there is one, else from the set interval, else from one that
// suits the text width. All of them pass through the lambda "at", which either hands over to the
// host or draws the text. What the last date label covered is kept across the calls, so that dates
// do not overlap or repeat.
void TgkChartPainter::DrawDateLabels(QPainter* Canvas, const TPass& pass)
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    const auto& ap = pass.ap;
    const auto options = chart.m_options;
    if (ap.DateTimeStyle() == dtNone || !(options.Has(racDateAxisAtTop) || options.Has(racDateAxisAtBottom)))
        return;
    TCanvasState state(Canvas);
    Canvas->setFont(ap.DateTimeFont().Font);
    Canvas->setBrush(Qt::NoBrush);
    QString lastDate;
    // Lets the first date pass the overlap test wherever it stands.
    int lastDateRight = INT_MIN;
    bool anyDate = false;
    const double start = chart.m_startAt;
    const double end = chart.m_endAt;
    const auto at = [&](int x, TDateTime t) {
        // With this option the built-in text is left out, even when no handler is set.
        if (options.Has(racOwnerDrawDateLabels)) {
            if (chart.OnOwnerDrawDateLabel) {
                TCanvasState hostState(Canvas);
                chart.OnOwnerDrawDateLabel(&chart, Canvas, x, t);
            }
            return;
        }
        DrawDateLabel(Canvas, x, t, pass, lastDate, lastDateRight, anyDate);
    };
    if (chart.OnDrawDateLabel) {
        TDateTime t = start;
        chart.OnDrawDateLabel(&chart, t);
        for (int drawn = 0; double(t) >= start && double(t) <= end && drawn < MaxEventSteps; ++drawn) {
            at(chart.DateTimeToX(t), t);
            chart.OnDrawDateLabel(&chart, t);
        }
        return;
    }
    double interval = ap.DateLabelInterval();
    if (interval == 0) {
        const QFontMetrics fm(ap.DateTimeFont().Font);
        const TDateTime now = Now();
        // The current date and time stand in for the captions to come, and the wider of the two
        // decides how many fit.
        const int width =
            std::max(fm.horizontalAdvance(chart.DateText(now)), fm.horizontalAdvance(chart.TimeText(now)));
        interval = GkChartGeometry::AutoLabelInterval(pass.plot.Width(), width, start, end);
    }
    // Reached when AutoLabelInterval finds room for fewer than two labels, or when the set
    // interval is negative or rounds to no seconds. Only the ends of the range are labelled then,
    // and the loop below is spared a step of nothing.
    if (Round(interval * 86400.0) <= 0) {
        at(pass.plot.Left, start);
        at(pass.plot.Right, end);
        return;
    }
    // A line interval of 0 means that the lines follow the labels; DrawDateLines has drawn none in
    // that case unless its handler did.
    const bool linesAtLabels = ap.DateLineInterval() == 0 && ap.DateLineStyle() != psClear;
    for (double t = GkChartGeometry::FirstStep(ap.DateLabelBase(), interval, start); t <= end; t += interval) {
        const int x = chart.DateTimeToX(t);
        if (linesAtLabels) {
            // The line's pen applies only to the line; the state is restored before the label is
            // drawn.
            TCanvasState lineState(Canvas);
            Canvas->setPen(QPen(Q(ap.DateLineColor()), 1, QtPenStyle(ap.DateLineStyle())));
            DrawDateLine(Canvas, x, pass);
        }
        at(x, t);
    }
}

// Decides which of the two texts fit at X, arranges them as the style asks and writes them at each
// axis that is switched on. A text that does not fit is dropped and the other may still appear.
// The last three arguments are read and updated for the next label.
void TgkChartPainter::DrawDateLabel(QPainter* Canvas, int X, TDateTime T, const TPass& pass, QString& lastDate,
                                    int& lastDateRight, bool& anyDate)
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    const auto& ap = pass.ap;
    QString dateText = chart.DateText(T);
    QString timeText = chart.TimeText(T);
    if (chart.OnGetDateTimeLabelText)
        chart.OnGetDateTimeLabelText(&chart, T, dateText, timeText);
    if (dateText.isEmpty() && timeText.isEmpty())
        return;
    const QFontMetrics fm(Canvas->font());
    // Half widths, because the texts are centred on X.
    const int dw = fm.horizontalAdvance(dateText) / 2;
    const int tw = fm.horizontalAdvance(timeText) / 2;
    int limit = pass.plot.Right - 1;
    // The bar stands beside the plot only, so a label above or below may reach over its width.
    if (pass.showBar)
        limit += pass.barWidth;
    // A date 60 wide at x 100 ends at 130. The next at 150 would begin at 120 and is dropped; at
    // 170 it begins at 140 and fits.
    const bool dateFits = X - dw > 0 && X + dw < limit && lastDateRight < X - dw;
    const bool timeFits = X - tw > 0 && X + tw < limit;
    // In the two-line styles a date is written once and again only when it changes.
    const bool dateNew = dateFits && dateText != lastDate;

    QString line1, line2;
    bool dateDrawn = false;
    switch (ap.DateTimeStyle()) {
    case dtTimeOnly:
        if (timeFits)
            line2 = timeText;
        break;
    case dtDateOnly:
        if (dateFits) {
            line2 = dateText;
            dateDrawn = true;
        }
        break;
    case dtTimeAndDate:
        if (timeFits)
            line1 = timeText;
        if (dateNew) {
            line2 = dateText;
            dateDrawn = true;
        }
        break;
    case dtDateAndTime:
        if (dateNew) {
            line1 = dateText;
            dateDrawn = true;
        }
        if (timeFits)
            line2 = timeText;
        break;
    case dtFirstDateAndTime:
        // Only the first date that fits is written; the labels after it show the time alone.
        if (!anyDate && dateFits) {
            line1 = dateText;
            dateDrawn = true;
        }
        if (timeFits)
            line2 = timeText;
        break;
    case dtTimeAndFirstDate:
        if (timeFits)
            line1 = timeText;
        if (!anyDate && dateFits) {
            line2 = dateText;
            dateDrawn = true;
        }
        break;
    case dtNone: return;
    }
    Canvas->setPen(Q(ap.DateTimeFont().Color));
    const int h = pass.textHeight;
    const auto write = [&](const QString& text, int top) {
        if (text.isEmpty())
            return;
        const int w = fm.horizontalAdvance(text);
        Canvas->drawText(QRect(X - w / 2, top, w + 1, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    };
    // The second line sits directly on the base line and the first above it. One-line styles fill
    // only line2, so their text is next to the plot without a blank line.
    const auto axis = [&](int baseLine) {
        write(line1, baseLine - 2 * h);
        write(line2, baseLine - h);
    };
    if (chart.m_options.Has(racDateAxisAtTop))
        axis(pass.plot.Top - 2);
    if (chart.m_options.Has(racDateAxisAtBottom))
        axis(pass.plot.Bottom + pass.axisHeight + 1);
    if (dateDrawn) {
        lastDateRight = X + dw;
        anyDate = true;
    }
    // A date that did not fit is not remembered, so the next label of the same day may still show
    // it.
    if (dateFits)
        lastDate = dateText;
}

// Sets the rows' positions for this paint as well as drawing the names. The row lines and bars
// read the top of each row from here, and rows that are not reached keep the -1 bounds from
// DrawChart.
void TgkChartPainter::DrawNames(QPainter* Canvas, const TRect& R, TPass& pass)
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    const auto& ap = pass.ap;
    if (pass.topIndex < 0)
        return;
    // Rows are laid out even without a name column, so that bars show and answer to the mouse.
    const bool names = ap.ResourceNameWidth() >= 0;
    const bool ownerDraw = chart.m_options.Has(racOwnerDrawResourceNames);
    TCanvasState state(Canvas);
    Canvas->setFont(ap.ResourceNameFont().Font);
    const QFontMetrics fm(ap.ResourceNameFont().Font);
    int align = Qt::AlignLeft;
    if (ap.ResourceNameAlignment() == taRightJustify)
        align = Qt::AlignRight;
    else if (ap.ResourceNameAlignment() == taCenter)
        align = Qt::AlignHCenter;
    const int gap = ap.RowGap();
    const int rh = pass.rowHeight;
    int y = pass.firstRowTop;
    // Stops at the first row that would touch the bottom margin, so only whole rows are drawn.
    for (int i = pass.topIndex; i < chart.ResourceCount() && y + rh < pass.rowLimit; ++i, y += pass.pitch) {
        TgkResource* r = chart.m_resources[size_t(i)];
        chart.m_bottomIndex = i;
        if (pass.drawnFirst < 0)
            pass.drawnFirst = i;
        pass.drawnLast = i;
        r->SetRowBounds(y, y + rh);
        if (!names)
            continue;
        if (!ownerDraw) {
            TColor color = ap.ResourceNameFont().Color;
            TColor back = ap.Color();
            if (chart.OnDrawResourceName)
                chart.OnDrawResourceName(&chart, r, color, back);
            // The area already has the chart's colour, so only another one needs filling. The
            // strip takes in half a gap above the row and the rest of the gap below.
            if (back != ap.Color())
                Canvas->fillRect(QRect(R.Left, y - gap / 2, pass.plot.Left - R.Left, rh + gap), Q(back));
            QRect text(R.Left + 4, y, pass.plot.Left - R.Left - 4, rh);
            // The rectangle ends at the plot's edge; the shift gives right-aligned names the same
            // 4-pixel margin.
            if (align == Qt::AlignRight)
                text.translate(-4, 0);
            Canvas->setPen(Q(color));
            Canvas->drawText(text, align | Qt::AlignVCenter | Qt::TextSingleLine,
                             fm.elidedText(r->Name(), Qt::ElideRight, text.width()));
        } else if (chart.OnOwnerDrawResourceName) {
            TCanvasState hostState(Canvas);
            chart.OnOwnerDrawResourceName(&chart, r, Canvas,
                                          TRect{R.Left, y - gap / 2, pass.plot.Left, y - gap / 2 + rh + gap});
        }
    }
}

void TgkChartPainter::DrawRowLines(QPainter* Canvas, const TPass& pass)
{
    const auto& ap = pass.ap;
    const bool middle = ap.ResourceLineStyle() != psClear && ap.ResourceLineWidth() > 0;
    const bool separator = ap.ResourceSeparatorLineStyle() != psClear && ap.ResourceSeparatorLineWidth() > 0;
    // Without a drawn row there are no valid row positions to draw at.
    if ((!middle && !separator) || pass.drawnFirst < 0)
        return;
    const QPen middlePen(Q(ap.ResourceLineColor()), ap.ResourceLineWidth(), QtPenStyle(ap.ResourceLineStyle()));
    const QPen separatorPen(Q(ap.ResourceSeparatorLineColor()), ap.ResourceSeparatorLineWidth(),
                            QtPenStyle(ap.ResourceSeparatorLineStyle()));
    for (int i = pass.drawnFirst; i <= pass.drawnLast; ++i) {
        const int y = m_chart->m_resources[size_t(i)]->Top();
        if (middle) {
            Canvas->setPen(middlePen);
            Canvas->drawLine(pass.plot.Left, y + pass.rowHeight / 2, pass.plot.Right, y + pass.rowHeight / 2);
        }
        if (separator) {
            // In the middle of the gap: a row at 2 with height 16 and gap 4 has its separator at
            // 20, and the next row begins at 23.
            const int sy = y + pass.rowHeight + ap.RowGap() / 2;
            Canvas->setPen(separatorPen);
            Canvas->drawLine(0, sy, pass.plot.Right, sy);
        }
    }
    Canvas->setPen(QPen(Q(clWindowText), 1, Qt::SolidLine));
}

void TgkChartPainter::DrawAllocations(QPainter* Canvas, const TRect& R, const TPass& pass)
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    if (pass.drawnFirst < 0) {
        // The stage is reported even without rows, so a host that waits for it gets it in each
        // paint that has shadows.
        if (pass.ap.ShadowDepth() > 0)
            Progress(Canvas, R, dpShadowsDone);
        return;
    }
    const double start = chart.m_startAt;
    const double end = chart.m_endAt;
    const int depth = pass.ap.ShadowDepth();
    // Pass 0 places the bars and draws their shadows, pass 1 the bars.
    for (int stage = 0; stage < 2; ++stage) {
        if (stage == 1 && depth > 0)
            Progress(Canvas, R, dpShadowsDone);
        for (int i = pass.drawnFirst; i <= pass.drawnLast; ++i) {
            TgkResource* r = chart.m_resources[size_t(i)];
            const int y = r->Top();
            for (int j = 0; j < r->AllocationCount(); ++j) {
                TgkResourceAllocation* a = r->Allocations(j);
                // A bar wholly outside the range is not drawn and keeps the empty rectangle set by
                // DrawChart. One that just touches an end of the range counts as inside.
                if (double(a->EndAt()) < start || double(a->StartAt()) > end)
                    continue;
                const int x1 = chart.DateTimeToX(a->StartAt());
                const int x2 = chart.DateTimeToX(a->EndAt());
                if (stage == 0) {
                    // Recorded even when there are no shadows. It is the place of the bar itself,
                    // without the shift of its shadow.
                    a->SetDisplayRect(TRect{x1, y, x2, y + pass.rowHeight});
                    if (depth > 0)
                        DrawAllocation(Canvas, r, a, x1, x2, y, depth, pass);
                } else {
                    DrawAllocation(Canvas, r, a, x1, x2, y, 0, pass);
                }
            }
        }
    }
}

// Draws either the shadow or the bar itself: a Depth above 0 means the shadow, the same shape
// shifted right and down by that many pixels in one colour. The handler for pen and brush is asked
// only for the bar.
void TgkChartPainter::DrawAllocation(QPainter* Canvas, TgkResource* Resource, TgkResourceAllocation* Allocation, int X1,
                                     int X2, int Y, int Depth, const TPass& pass)
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    TCanvasState state(Canvas);
    QPen pen;
    QBrush brush(Qt::SolidPattern);
    if (Depth > 0) {
        pen = QPen(Q(pass.ap.ShadowColor()), 1);
        brush.setColor(Q(pass.ap.ShadowColor()));
    } else {
        pen = QPen(Q(Allocation->Shape() == asLineMiddle ? Allocation->Color() : clWindowText), 1);
        brush.setColor(Q(Allocation->Color()));
        if (chart.OnAllocationDraw)
            chart.OnAllocationDraw(&chart, Resource, Allocation, pen, brush);
    }
    Canvas->setPen(pen);
    Canvas->setBrush(brush);
    const int a = X1 + Depth;
    const int b = X2 + Depth;
    const int y1 = Y + Depth;
    // The host draws in place of DrawShape, for the shadow too, with pen and brush already set.
    // Without a handler nothing appears.
    if (chart.m_options.Has(racOwnerDrawAllocations)) {
        if (chart.OnOwnerDrawAllocation)
            chart.OnOwnerDrawAllocation(&chart, Resource, Allocation, Canvas, TRect{a, y1, b, y1 + pass.rowHeight});
        return;
    }
    DrawShape(Canvas, Allocation->Shape(), a, b, y1, pass.rowHeight);
}

void TgkChartPainter::DrawShape(QPainter* c, TgkAllocationShape Shape, int A, int B, int Y1, int RH)
{
    const int y2 = Y1 + RH;
    const int m = Y1 + RH / 2;
    // The length of an arrow head, at most half the bar, so that the two heads meet and do not
    // cross. With a row height of 16 it is 8, but on a bar 10 wide it is 5.
    const int e = (B - A < 2 * (RH / 2)) ? (B - A) / 2 : RH / 2;
    const int g = e / 2;
    const int third = RH / 3;
    const auto polygon = [c](std::initializer_list<QPoint> points) {
        // Smooth edges are for the slanted sides only; they are switched off again so that
        // straight lines stay sharp.
        c->setRenderHint(QPainter::Antialiasing, true);
        c->drawPolygon(QPolygon(QList<QPoint>(points)));
        c->setRenderHint(QPainter::Antialiasing, false);
    };
    // A bar that starts and ends on the same pixel would have no box to draw, so it is shown as an
    // upright line.
    if ((Shape == asRectangle || Shape == asRoundRect || Shape == asEllipse) && A == B) {
        c->drawLine(A, Y1, A, Y1 + RH - 1);
        return;
    }
    // The outline adds a pixel to the given size, so 1 is taken off; the lower limit of 0 covers
    // very short bars.
    const QRect box(A, Y1, std::max(B - A - 1, 0), std::max(RH - 1, 0));
    switch (Shape) {
    case asArrowLine: {
        polygon({QPoint(A, m), QPoint(A + e, Y1), QPoint(A + e, y2)});
        polygon({QPoint(B, m), QPoint(B - e, Y1), QPoint(B - e, y2)});
        // Joins the bases of the two heads, and vanishes behind them when the bar is too short for
        // a shaft.
        ThickLine(c, A + e, B - e, m);
        break;
    }
    case asRectangle: c->drawRect(box); break;
    case asDoubleArrow:
        // Goes round the outline from the left tip. The shaft keeps the middle third: with a row
        // height of 18 it runs from 6 to 12 below the top.
        polygon({QPoint(A, m), QPoint(A + e, Y1), QPoint(A + e, Y1 + third), QPoint(B - e, Y1 + third),
                 QPoint(B - e, Y1), QPoint(B, m), QPoint(B - e, y2), QPoint(B - e, y2 - third),
                 QPoint(A + e, y2 - third), QPoint(A + e, y2)});
        break;
    case asNotchTop:
        polygon(
            {QPoint(A, Y1), QPoint(A + g, m), QPoint(B - g, m), QPoint(B, Y1), QPoint(B, y2 - 1), QPoint(A, y2 - 1)});
        break;
    case asNotchBottom:
        polygon(
            {QPoint(A, Y1), QPoint(B, Y1), QPoint(B, y2 - 1), QPoint(B - g, m), QPoint(A + g, m), QPoint(A, y2 - 1)});
        break;
    case asRoundRect:
        // Not switched off here; the state saved in DrawAllocation restores the setting.
        c->setRenderHint(QPainter::Antialiasing, true);
        c->drawRoundedRect(box, e / 2.0, e / 2.0);
        break;
    case asEllipse:
        c->setRenderHint(QPainter::Antialiasing, true);
        c->drawEllipse(box);
        break;
    case asHexagon:
        polygon(
            {QPoint(A + e, Y1), QPoint(B - e, Y1), QPoint(B, m), QPoint(B - e, y2), QPoint(A + e, y2), QPoint(A, m)});
        break;
    case asLineMiddle: ThickLine(c, A, B, m); break;
    // The line is 3 pixels thick around its y, so one pixel below the top, and two above the
    // bottom in the next case, keep it inside the row.
    case asLineTop: ThickLine(c, A, B, Y1 + 1); break;
    case asLineBottom: ThickLine(c, A, B, y2 - 2); break;
    }
}

void TgkChartPainter::PlaceScrollBar(const TPass& pass)
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    QScrollBar* bar = chart.m_scrollBar;
    // Setting range and value would otherwise send the bar's signals in the middle of a paint.
    const QSignalBlocker blocker(bar);
    const int count = chart.ResourceCount();
    const int visible = chart.m_visibleRowCount;
    chart.m_scrollMax = count;
    if (pass.plot != NoRect)
        bar->setGeometry(pass.plot.Right + 1, pass.plot.Top + 1, pass.barWidth, std::max(pass.plot.Height(), 0));
    // Scrolling makes sense only when some rows are out of view.
    const bool enabled = visible > 0 && visible < count;
    bar->setEnabled(enabled);
    if (enabled) {
        const int largeChange = std::max(visible, 1);
        const int page = std::min(visible, std::max(count, largeChange));
        bar->setSingleStep(1);
        bar->setPageStep(page);
        // With 20 rows and 6 visible the page is 6 and the range runs from 0 to 15.
        bar->setRange(0, std::max(0, count - page + 1));
        bar->setValue(chart.m_scrollPosition);
        // The keyboard focus goes back to the chart, so its own keys keep working after a click on
        // the bar.
        if (bar->hasFocus())
            chart.setFocus();
    } else {
        bar->setRange(0, 0);
    }
}
