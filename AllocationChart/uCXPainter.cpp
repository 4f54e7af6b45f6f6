/*
 * Paints the custom parts of the chart: row captions in columns, the date header, day colours,
 * off-fleet shading, the bars, and the overlays shown while a booking is drawn or moved.
 * AdjustPlotRect has to run before the drawing, because it stores the column positions that the
 * header, the grid lines and the captions read. Bars take two steps: LayoutBar works out
 * rectangles, colours and texts, and OwnerDrawAllocation paints that result. The overlays are
 * child widgets of the chart, held between calls until their End method deletes them.
 */
#include "AllocationChart/uCXPainter.h"

#include "AllocationChart/uAllocationChartController.h"
#include "AllocationChart/uChartDrawing.h"
#include "AllocationChart/uDataProvider.h"
#include "AllocationChart/uTransparentPanel.h"
#include "ClientCommon/uGlobalCC.h"
#include "Common/quorvel.common.logging.h"
#include "planningboard/GkResource.h"
#include "planningboard/GkResourceAllocation.h"
#include "planningboard/GkResourceAllocationChart.h"

#include <QDate>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Red sits in the lowest byte, green in the next and blue in the third, so the parts read in the
// order red, green, blue.
constexpr TColor Cream = TColor(255 | 251 << 8 | 240 << 16);
constexpr TColor FrameGrey = TColor(166 | 166 << 8 | 166 << 16);
constexpr TColor Purple = TColor(128 | 0 << 8 | 128 << 16);
constexpr TColor Yellow = TColor(255 | 255 << 8 | 0 << 16);

QColor Q(TColor AColour)
{
    return TColorToQColor(AColour);
}

// "Small Fonts" at 6 points is 8 pixels high on a 96 dpi screen; where the face is missing the
// fallback keeps that height.
QFont SiteFont()
{
    QFont font(QStringLiteral("Small Fonts"));
    font.setPixelSize(9);
    return font;
}

TColor StatusColour(const QString& AStatus)
{
    return TChartStatuses::StatusColor(AStatus);
}

// An expected mileage of 0 counts as not given: 500 expected against 800 predicted is short, 0
// against 800 is not.
bool MileageShort(const TBookingInfo& AInfo)
{
    return AInfo.ExpectedMileage > 0 && AInfo.ExpectedMileage < AInfo.PredictedMileage;
}

bool Changeover(const TBookingInfo& AInfo)
{
    return AInfo.LockReasonId.toUpper() == u"CHANGEOVER";
}

// A locked booking or unconfirmed booking takes its lock reason's colour.
TColor BookingFill(const TBookingInfo& AInfo, const QString& AStatus)
{
    // The lock test reads the booking's own status, while the fallback uses the status passed in,
    // which for a grouped bar is the region's. A locked booking in another status keeps its status
    // colour.
    if (AInfo.Locked && (AInfo.Status == u"BOOKING" || AInfo.Status == u"UNCONFIRMED"))
        return TAllocationChartController::LockReasonColor(AInfo.LockReasonId);
    return StatusColour(AStatus);
}

TVehicleResourceData* VehicleOf(TgkResource* AResource)
{
    // Null for a missing row and for row data of another type, so callers test the result before
    // use.
    return AResource ? qobject_cast<TVehicleResourceData*>(AResource->Data()) : nullptr;
}

void Frame(QPainter* ACanvas, const QRect& ARect, TColor AColour, int AWidth)
{
    FrameRect3D(ACanvas, ARect, AColour, AColour, AWidth, true);
}

// The move feedback: a frame that inverts what lies under it, so that taking it away restores
// the chart without a repaint.
class TInvertingFrame : public QWidget
{
public:
    explicit TInvertingFrame(QWidget* AParent) : QWidget(AParent)
    {
        // Mouse events pass through to the chart below, which would otherwise lose the moves and
        // the release of the drag under the frame.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("MoveFeedback"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // This mode inverts the pixels already there, so the pen gives the shape and its colour
        // has no effect.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by one pixel because the 2 pixel pen is centred on the outline; without it half
        // the frame would be clipped at the widget's edge.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

} // namespace

TCXPainter::TCXPainter(TgkCustomResourceAllocationChart* AChart, TAllocationChartController* AController,
                       const TCXSettings& ASettings)
    : TCustomPainter(AChart, AController, ASettings)
{
}

TCXPainter::~TCXPainter()
{
    // The chart is the parent of both overlays. If it has already deleted them the guarded
    // pointers are null, and deleting null does nothing.
    delete m_newBooking.data();
    delete m_feedback.data();
}

QString TCXPainter::CurrentSite() const
{
    // Without the global object the site is empty, so a booking with any pick-up or return site
    // counts as being at another site.
    return GlobalCC() ? GlobalCC()->GetThisSiteID() : QString();
}

int TCXPainter::TimeToX(TDateTime ATime) const
{
    // Booking times pass through the settings' mapping to the axis first. The day colours, the
    // off-fleet shading and the header give their dates to DateTimeToX directly.
    return m_chart->DateTimeToX(m_settings.MapTime(ATime));
}

// Makes room for the caption columns on the left and the header on top. Each column is as wide as
// its title or its widest value, whichever is greater.
void TCXPainter::AdjustPlotRect(QPainter*, TRect& ARect)
{
    const QFontMetrics fm(m_chart->ChartAppearance()->ResourceNameFont().Font);
    m_blank = std::max(1, fm.horizontalAdvance(u' '));
    // With no rows the widths measured last stay in use.
    if (m_chart->ResourceCount() > 0) {
        // At least their titles, so that a column of short values keeps its title readable.
        std::array<int, ColumnCount> widths{fm.horizontalAdvance(QStringLiteral("Veh Reg")),
                                            std::max(m_blank, fm.horizontalAdvance(QStringLiteral("S"))),
                                            fm.horizontalAdvance(QStringLiteral("B.S")),
                                            fm.horizontalAdvance(QStringLiteral("Grp")),
                                            fm.horizontalAdvance(QStringLiteral("Model")),
                                            std::max(fm.horizontalAdvance(QStringLiteral("Trk")),
                                                     fm.horizontalAdvance(QStringLiteral("Y")))};
        for (int i = 0; i < m_chart->ResourceCount(); ++i) {
            const TVehicleResourceData* v = VehicleOf(m_chart->Resources(i));
            if (!v)
                continue;
            widths[colRegistration] = std::max(widths[colRegistration], fm.horizontalAdvance(v->CurrentRegNo));
            widths[colSite] = std::max(widths[colSite], fm.horizontalAdvance(v->CurrentSite));
            widths[colBaseSite] = std::max(widths[colBaseSite], fm.horizontalAdvance(v->BaseSite));
            widths[colGroup] = std::max(widths[colGroup], fm.horizontalAdvance(v->GroupName));
            widths[colModel] = std::max(widths[colModel], fm.horizontalAdvance(v->Model));
        }
        m_columnWidth = widths;
    }
    int sum = 0;
    for (int w : m_columnWidth)
        sum += w;
    // Six columns with a blank on either side make twelve blanks: widths adding up to 200 with a
    // blank of 4 move the left edge by 248. The top grows by half, from 40 to 60 for example.
    ARect.Left += sum + 12 * m_blank;
    ARect.Top += ARect.Top / 2;
    int x = ARect.Left;
    // Places the columns from the plot's new left edge backwards, so the registration column ends
    // up at the old left edge.
    for (int c = colTracker; c >= colRegistration; --c) {
        x -= m_columnWidth[c] + 2 * m_blank;
        m_columnX[c] = x;
    }
}

// A bar without bookings leaves the hint as it came in.
void TCXPainter::AllocationAutoHint(QString& AHint, TDateTime ATime, TgkResourceAllocation* AAllocation)
{
    auto* bar = AAllocation ? qobject_cast<TBookingEx*>(AAllocation->Data()) : nullptr;
    if (bar && !bar->Bookings().isEmpty())
        AHint = bar->GetHint(ATime, CurrentSite());
}

// The stage decides the layering: day colours go straight onto the background, off-fleet shading
// and header follow the labels, and the grid lines come after the bars so that they stay visible.
void TCXPainter::DrawProgress(QPainter* ACanvas, TgkDrawProgress AStage, const TRect& ARect)
{
    const TRect& plot = m_chart->PlotRect();
    if (plot == NoRect)
        return;
    if (AStage == dpBackgroundDone) {
        const int last = int(std::floor(m_chart->EndAt().Value()));
        for (int day = int(std::floor(m_chart->StartAt().Value())); day <= last; ++day) {
            // Clamping cuts the first and last day to the plot; a day that falls wholly outside
            // gets no width and is skipped.
            const int x1 = std::clamp(m_chart->DateTimeToX(TDateTime(day)), plot.Left, plot.Right);
            const int x2 = std::clamp(m_chart->DateTimeToX(TDateTime(day + 1)), plot.Left, plot.Right);
            if (x2 <= x1)
                continue;
            // Stays -1 for an ordinary day and after a failed lookup, and then the weekday colour
            // is used. Once the failure flag is set no further error is logged, which spares the
            // log an entry per day and paint.
            TColor special = -1;
            try {
                if (m_controller)
                    special = m_controller->IsSpecialDate(TDateTime(day));
            } catch (const std::exception& e) {
                // Nothing may leave a paint: the day keeps its weekday colour.
                if (!m_specialDatesFailed)
                    TQuorvelLogger::GetLogger()->Error(QStringLiteral("Allocation chart special dates: ")
                                                       + QString::fromUtf8(e.what()));
                m_specialDatesFailed = true;
            }
            const TColor colour = special != TColor(-1) ? special : m_settings.WeekdayBackground(TDateTime(day));
            ACanvas->fillRect(QRect(x1, plot.Top, x2 - x1, plot.Height()), Q(colour));
        }
    } else if (AStage == dpLabelsDone) {
        DrawOffFleet(ACanvas, plot);
        DrawHeader(ACanvas, plot);
    } else if (AStage == dpAllocationsDone) {
        DrawGridLines(ACanvas, plot);
    }
    Q_UNUSED(ARect);
}

// Shades the time in which a vehicle is off the fleet, for the visible rows that have a height.
// Dates may lie outside the axis because the shading is clamped to the plot.
void TCXPainter::DrawOffFleet(QPainter* ACanvas, const TRect& APlot)
{
    const QColor colour = Q(StatusColour(QStringLiteral("OFF FLEET")));
    const double start = m_chart->StartAt().Value();
    const double end = m_chart->EndAt().Value();
    for (int i = std::max(0, m_chart->TopIndex()); i <= m_chart->BottomIndex() && i < m_chart->ResourceCount(); ++i) {
        TgkResource* row = m_chart->Resources(i);
        const TVehicleResourceData* v = VehicleOf(row);
        if (!v || row->Bottom() <= row->Top())
            continue;
        const double off = v->OffFleetDate.Value();
        const double on = v->OnFleetDate.Value();
        const auto shade = [&](double AFrom, double ATo) {
            const int x1 = std::clamp(m_chart->DateTimeToX(TDateTime(AFrom)), APlot.Left, APlot.Right);
            const int x2 = std::clamp(m_chart->DateTimeToX(TDateTime(ATo)), APlot.Left, APlot.Right);
            if (x2 > x1)
                ACanvas->fillRect(QRect(x1, row->Top(), x2 - x1, row->Bottom() - row->Top()), colour);
        };
        // A date of 0 counts as not set, and the first matching case wins. On an axis from day 100
        // to 128, off 110 with no return shades 110 to 129, cut at the plot's edge; off 110 and on
        // 115 shades 110 to 115; no off date and on 105 shades 99 to 105.
        if (off > 0 && on <= off && off <= end)
            shade(std::max(off, start), end + 1);
        else if (off > 0 && on >= off && on >= start && on <= end)
            shade(off, on);
        else if (on > 0 && on >= start)
            shade(start - 1, on);
    }
}

// Draws three bands above the plot: month names, day numbers, and weekday letters, with the column
// titles level with the last. The canvas state is saved first, so each way out has to restore it.
void TCXPainter::DrawHeader(QPainter* ACanvas, const TRect& APlot)
{
    ACanvas->save();
    const QFont font = m_chart->ChartAppearance()->DateTimeFont().Font;
    ACanvas->setFont(font);
    const QFontMetrics fm(font);
    // A plot top of 61 gives bands of 20 pixels that start at 1, 21 and 41.
    const int band = (APlot.Top - 1) / 3;
    if (band <= 0) {
        ACanvas->restore();
        return;
    }
    const int top[3] = {1, 1 + band, 1 + 2 * band};
    // Column titles in the lowest band.
    ACanvas->setPen(Q(clWindowText));
    const QRect titles(0, top[2], APlot.Left, band);
    const std::pair<TColumn, const char*> names[] = {{colRegistration, "Veh Reg"}, {colSite, "S"}, {colBaseSite, "B.S"},
                                                     {colGroup, "Grp"},           {colModel, "Model"}, {colTracker, "Trk"}};
    for (const auto& [column, text] : names) {
        const int x = column == colRegistration ? m_columnX[column] + 2 : m_columnX[column] + m_blank;
        ACanvas->drawText(QRect(x, titles.top(), APlot.Left - x, band), Qt::AlignLeft | Qt::AlignVCenter,
                          QString::fromLatin1(text));
    }
    const auto centred = [&](const QRect& ACell, const QString& AText) {
        // A text too wide for its cell is left out, so narrow days show an empty cell instead of a
        // cut number.
        if (fm.horizontalAdvance(AText) + 2 <= ACell.width())
            ACanvas->drawText(ACell, Qt::AlignCenter, AText);
    };
    const int first = int(std::floor(m_chart->StartAt().Value()));
    const int last = int(std::floor(m_chart->EndAt().Value()));
    int monthShown = -1;
    for (int day = first; day <= last; ++day) {
        const int x = m_chart->DateTimeToX(TDateTime(day));
        const int next = m_chart->DateTimeToX(TDateTime(day + 1));
        const int x1 = std::max(x + 1, APlot.Left);
        const int x2 = std::min(next - 1, APlot.Right);
        const QDate date = TDateTime(day).ToQDateTime().date();
        // Odd months are darker than even ones, which keeps neighbours apart across the turn of
        // the year too, from 12 to 1.
        const TColor face = date.month() % 2 == 0 ? clBtnFace : Darken(clBtnFace, 28);
        if (date.month() != monthShown) {
            monthShown = date.month();
            // The first day of the next month. If the axis starts on the 10th of a 30-day month
            // this is 21 days on, so a month that has already begun still gets a cell of the right
            // length.
            const double monthEnd = day + (date.daysInMonth() - date.day() + 1);
            const int m1 = std::max(x + 1, APlot.Left);
            const int m2 = std::min(m_chart->DateTimeToX(TDateTime(monthEnd)) - 1, APlot.Right);
            if (m2 > m1) {
                const QRect cell(m1, top[0], m2 - m1, band);
                ACanvas->fillRect(cell, Q(face));
                Frame(ACanvas, cell, FrameGrey, 1);
                ACanvas->setPen(Q(clWindowText));
                const QString name = QLocale(QLocale::English).monthName(date.month(), QLocale::LongFormat);
                if (fm.horizontalAdvance(name) + 7 <= cell.width())
                    ACanvas->drawText(cell.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
            }
        }
        // Tested after the month cell, so that a month is drawn even when its days are too narrow
        // to show.
        if (x2 <= x1)
            continue;
        for (int b = 1; b < 3; ++b) {
            const QRect cell(x1, top[b], x2 - x1, band);
            ACanvas->fillRect(cell, Q(face));
            Frame(ACanvas, cell, FrameGrey, 1);
            ACanvas->setPen(Q(clWindowText));
            // Qt counts weekdays from Monday as 1 to Sunday as 7, so Thursday, 4, takes the letter
            // at index 3.
            centred(cell, b == 1 ? date.toString(QStringLiteral("dd"))
                                 : QString(QStringLiteral("MTWTFSS").at(date.dayOfWeek() - 1)));
        }
    }
    ACanvas->restore();
}

// The vertical lines run the height of the plot at each column's left edge; the horizontal ones
// stop at the plot and so separate the captions alone.
void TCXPainter::DrawGridLines(QPainter* ACanvas, const TRect& APlot)
{
    const auto* ap = m_chart->ChartAppearance();
    ACanvas->save();
    ACanvas->setPen(QPen(Q(ap->ResourceSeparatorLineColor()), std::max(1, ap->ResourceSeparatorLineWidth())));
    for (int c = colRegistration; c < ColumnCount; ++c)
        ACanvas->drawLine(m_columnX[c], APlot.Top, m_columnX[c], APlot.Bottom);
    ACanvas->drawLine(APlot.Left + 1, APlot.Top, APlot.Left + 1, APlot.Bottom);
    bool first = true;
    for (int i = std::max(0, m_chart->TopIndex()); i <= m_chart->BottomIndex() && i < m_chart->ResourceCount(); ++i) {
        const TgkResource* row = m_chart->Resources(i);
        if (row->Bottom() <= row->Top())
            continue;
        // The first visible row also needs a line at its top; the rows after it add just their
        // bottom line.
        if (first)
            ACanvas->drawLine(0, row->Top(), APlot.Left, row->Top());
        first = false;
        ACanvas->drawLine(0, row->Bottom(), APlot.Left, row->Bottom());
    }
    ACanvas->restore();
}

// The fills go down before the texts and the current-row frame comes last, since each step paints
// over the one before. A row without vehicle data stays plain cream.
void TCXPainter::OwnerDrawResourceName(TgkResource* AResource, QPainter* ACanvas, const TRect& ARect)
{
    const QRect cell = ARect.ToQRect();
    ACanvas->fillRect(cell, Q(Cream));
    const TVehicleResourceData* v = VehicleOf(AResource);
    if (!v)
        return;
    // Statuses not listed keep the cream background. READY takes a fixed yellow, and POSX is
    // looked up under the name POSEXT.
    TColor statusColour = Cream;
    if (v->Status == u"ON HIRE")
        statusColour = StatusColour(QStringLiteral("ON HIRE"));
    else if (v->Status == u"READY")
        statusColour = Yellow;
    else if (v->Status == u"VOR")
        statusColour = StatusColour(QStringLiteral("VOR"));
    else if (v->Status == u"POSX")
        statusColour = StatusColour(QStringLiteral("POSEXT"));
    else if (v->Status == u"CHECKING OUT")
        statusColour = StatusColour(QStringLiteral("CHECKING OUT"));
    const auto column = [&](TColumn AFrom, int ATo) {
        return QRect(m_columnX[AFrom], cell.top(), ATo - m_columnX[AFrom], cell.height());
    };
    // The second argument is the first pixel past the column, hence the added 1: a QRect's right
    // is its last pixel inside. The status colour covers the model and tracker columns.
    ACanvas->fillRect(column(colModel, cell.right() + 1), Q(statusColour));
    // A vehicle that is both a pool car and a cross hire shows the pool car colour.
    if (v->PoolCar)
        ACanvas->fillRect(column(colGroup, m_columnX[colModel]), Q(StatusColour(QStringLiteral("RETURNED"))));
    else if (v->CrossHire)
        ACanvas->fillRect(column(colGroup, m_columnX[colModel]), Q(StatusColour(QStringLiteral("ON HIRE"))));
    const TColor priority = TCXSettings::PriorityColour(v->Prioritiser, clNone);
    if (priority != clNone)
        ACanvas->fillRect(column(colRegistration, m_columnX[colSite]), Q(priority));
    ACanvas->save();
    ACanvas->setFont(m_chart->ChartAppearance()->ResourceNameFont().Font);
    ACanvas->setPen(Q(m_chart->ChartAppearance()->ResourceNameFont().Color));
    const QString texts[ColumnCount] = {v->CurrentRegNo, v->CurrentSite, v->BaseSite, v->GroupName, v->Model,
                                        QString::fromLatin1(v->TrackerFitted ? "Y" : "N")};
    for (int c = colRegistration; c < ColumnCount; ++c) {
        const int x = c == colRegistration ? m_columnX[c] + 2 : m_columnX[c] + m_blank;
        const int right = c + 1 < ColumnCount ? m_columnX[c + 1] : cell.right();
        ACanvas->drawText(QRect(x, cell.top(), std::max(0, right - x), cell.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts[c]);
    }
    ACanvas->restore();
    // The current row is framed twice, around its caption and across the plot, so it can be
    // followed along the bars.
    if (m_controller && m_controller->CurrentResource() == AResource) {
        Frame(ACanvas, cell, clBlue, 1);
        const TRect& plot = m_chart->PlotRect();
        if (plot != NoRect)
            Frame(ACanvas, QRect(plot.Left, cell.top(), plot.Width(), cell.height()), clBlue, 1);
    }
}

// At the right, AX is the first pixel past the label: a width of 20 at 100 covers 80 to 99. The
// size is measured with SiteFont, so the label must be painted in that font too.
TSiteLabel TCXPainter::SiteLabel(const QString& ASite, int AX, int ATop, int ABottom, bool AAtRight) const
{
    const QFontMetrics fm(SiteFont());
    const int width = fm.horizontalAdvance(ASite) + 2;
    const int height = std::min(fm.height(), ABottom - ATop);
    // Centred on the bar's height, as its caption is.
    const int top = ATop + (ABottom - ATop - height) / 2;
    return {QRect(AAtRight ? AX - width : AX, top, width, height), ASite};
}

// Works out how a bar looks without painting it. A bar without bookings becomes the red
// new-booking piece, a single booking one piece, and a group one piece for each visible region
// with bookings in it. Site labels go into a list of their own, to be painted over the pieces.
TBarLayout TCXPainter::LayoutBar(TgkResourceAllocation* AAllocation, int ATop, int ABottom) const
{
    TBarLayout layout;
    const auto* bar = AAllocation ? qobject_cast<TBookingEx*>(AAllocation->Data()) : nullptr;
    const TRect& plot = m_chart->PlotRect();
    const int left = plot == NoRect ? 0 : plot.Left;
    const int right = plot == NoRect ? m_chart->width() : plot.Right;
    const auto span = [&](TDateTime AStart, TDateTime AEnd, bool* ACutLeft, bool* ACutRight) {
        const int x1 = TimeToX(AStart);
        const int x2 = TimeToX(AEnd);
        if (ACutLeft)
            *ACutLeft = x1 < left;
        if (ACutRight)
            *ACutRight = x2 > right;
        // The corner is inclusive, hence the -1: 100 to 150 covers the pixels 100 to 149. A span
        // wholly outside the plot is clamped to one edge and gets width 0.
        return QRect(QPoint(std::clamp(x1, left, right), ATop), QPoint(std::clamp(x2, left, right) - 1, ABottom - 1));
    };
    if (!bar || bar->Bookings().isEmpty()) {
        layout.NewBooking = true;
        TBarPiece piece;
        piece.Rect = span(AAllocation->StartAt(), AAllocation->EndAt(), nullptr, nullptr);
        piece.Fill = clRed;
        piece.TextRect = piece.Rect.adjusted(2, 1, -2, -1);
        piece.Caption = QStringLiteral("New Booking");
        piece.TextColour = clWhite;
        layout.Pieces << piece;
        return layout;
    }
    const QString site = CurrentSite();
    if (bar->Bookings().size() == 1) {
        const TBookingInfo& info = *bar->Bookings().first();
        bool cutLeft = false, cutRight = false;
        TBarPiece piece;
        piece.Rect = span(info.Start, info.End, &cutLeft, &cutRight);
        piece.Fill = BookingFill(info, info.Status);
        // A mileage shortfall takes precedence over a changeover, so a booking with both gets the
        // red frame.
        if (MileageShort(info)) {
            piece.Frame = clRed;
            piece.FrameWidth = 4;
        } else if (Changeover(info) && info.Status == u"BOOKING") {
            piece.Frame = Purple;
            piece.FrameWidth = 2;
        }
        piece.TextRect = piece.Rect.adjusted(2, 1, -2, -1);
        piece.TextColour = TChartStatuses::StatusTextColor(info.Status);
        // The label marks a pick-up at another site and is left out when the start lies off the
        // plot. The caption then begins three pixels after it: a label covering 100 to 119 moves
        // the text to 123.
        if (info.PickUpSite != site && !cutLeft) {
            layout.Labels << SiteLabel(info.PickUpSite, piece.Rect.left(), ATop, ABottom, false);
            piece.TextRect.setLeft(layout.Labels.last().Rect.right() + 1 + 3);
        }
        if (m_settings.ShowCaption)
            piece.Caption = info.ClientName;
        if (info.ReturnSite != site && !cutRight)
            layout.Labels << SiteLabel(info.ReturnSite, piece.Rect.right() + 1, ATop, ABottom, true);
        layout.Pieces << piece;
        return layout;
    }
    const QList<TBookingExDrawingRegion>& regions = bar->Regions();
    for (const TBookingExDrawingRegion& region : regions) {
        // Depth 0 is a gap between bookings, which stays unpainted.
        if (region.Depth == 0)
            continue;
        TBarPiece piece;
        piece.Rect = span(region.Start, region.End, nullptr, nullptr);
        if (piece.Rect.width() <= 0)
            continue;
        piece.TextRect = piece.Rect.adjusted(2, 1, -2, -1);
        // A stretch with one booking looks like that booking. Where several overlap no single one
        // can lend its colour, so the UNKNOWN colours and the depth are shown.
        if (region.Depth == 1 && region.Booking) {
            const TBookingInfo& info = *region.Booking;
            piece.Fill = BookingFill(info, region.Status);
            // The red frame goes around the whole bar, even though just one of its bookings is
            // short.
            if (MileageShort(info))
                layout.MileageFrame = span(bar->BarStart(), bar->BarEnd(), nullptr, nullptr);
            else if (Changeover(info)) {
                piece.Frame = Yellow;
                piece.FrameWidth = 3;
            }
            piece.TextColour = info.Locked ? TAllocationChartController::LockReasonTextColor(info.LockReasonId)
                                           : TChartStatuses::StatusTextColor(region.Status);
            if (m_settings.ShowCaption)
                piece.Caption = info.ClientName;
        } else {
            piece.Fill = StatusColour(QStringLiteral("UNKNOWN"));
            piece.TextColour = TChartStatuses::StatusTextColor(QStringLiteral("UNKNOWN"));
            // Keeps the mark to one character: depth 3 shows 3, depths 10 and 11 show an
            // exclamation mark.
            piece.Digit = region.Depth >= 10 ? QStringLiteral("!") : QString::number(region.Depth);
        }
        layout.Pieces << piece;
    }
    // The pick-up label belongs to the bar's start, so it needs a first stretch held by one
    // booking; where bookings overlap there, no single site applies.
    const auto firstDrawn = std::find_if(regions.begin(), regions.end(), [](const auto& R) { return R.Depth > 0; });
    if (firstDrawn != regions.end() && firstDrawn->Depth == 1 && firstDrawn->Booking
        && firstDrawn->Booking->PickUpSite != site) {
        // This x is not clamped, so a start scrolled out of the plot gets no label at its edge.
        const int x = TimeToX(firstDrawn->Start);
        if (x >= left && x <= right) {
            layout.Labels << SiteLabel(firstDrawn->Booking->PickUpSite, x, ATop, ABottom, false);
            // The first stretch's caption starts after the label, as a lone booking's does.
            if (!layout.Pieces.isEmpty() && layout.Pieces.first().Rect.left() == x)
                layout.Pieces.first().TextRect.setLeft(layout.Labels.last().Rect.right() + 1 + 3);
        }
    }
    // The same test from the other end, for the return site of the last stretch.
    const auto lastDrawn = std::find_if(regions.rbegin(), regions.rend(), [](const auto& R) { return R.Depth > 0; });
    if (lastDrawn != regions.rend() && lastDrawn->Depth == 1 && lastDrawn->Booking
        && lastDrawn->Booking->ReturnSite != site) {
        const int x = TimeToX(lastDrawn->End);
        if (x >= left && x <= right)
            layout.Labels << SiteLabel(lastDrawn->Booking->ReturnSite, x, ATop, ABottom, true);
    }
    return layout;
}

void TCXPainter::OwnerDrawAllocation(TgkResource*, TgkResourceAllocation* AAllocation, QPainter* ACanvas,
                                     const TRect& ARect)
{
    const TBarLayout layout = LayoutBar(AAllocation, ARect.Top, ARect.Bottom);
    ACanvas->save();
    const QFontMetrics fm(ACanvas->font());
    for (const TBarPiece& piece : layout.Pieces) {
        ACanvas->fillRect(piece.Rect, Q(piece.Fill));
        Frame(ACanvas, piece.Rect, piece.Frame, piece.FrameWidth);
        ACanvas->setPen(Q(piece.TextColour));
        if (!piece.Caption.isEmpty())
            ACanvas->drawText(piece.TextRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              fm.elidedText(piece.Caption, Qt::ElideRight, piece.TextRect.width()));
        if (!piece.Digit.isEmpty()) {
            // Repeats the digit along the piece as long as a whole one fits. With a 6 pixel digit
            // the step is 8, and a text area from 10 to 39 takes digits at 10, 18, 26 and 34; one
            // at 42 would run over.
            const int step = fm.horizontalAdvance(piece.Digit) + 2;
            for (int x = piece.TextRect.left(); x + step - 2 <= piece.TextRect.right() + 1; x += step)
                ACanvas->drawText(QRect(x, piece.TextRect.top(), step, piece.TextRect.height()),
                                  Qt::AlignLeft | Qt::AlignVCenter, piece.Digit);
        }
    }
    // Drawn after the loop, because pieces painted later would cover parts of it.
    if (!layout.MileageFrame.isNull())
        Frame(ACanvas, layout.MileageFrame, clRed, 4);
    // Set after the captions, which are measured and drawn in the font the canvas came with.
    ACanvas->setFont(SiteFont());
    for (const TSiteLabel& label : layout.Labels) {
        ACanvas->fillRect(label.Rect, Qt::black);
        ACanvas->setPen(Qt::white);
        ACanvas->drawText(label.Rect, Qt::AlignCenter, label.Text);
    }
    if (AAllocation->Selected() && !layout.Pieces.isEmpty()) {
        // The selection frame encloses the pieces together, gaps included, so a grouped bar is
        // marked as one.
        QRect whole = layout.Pieces.first().Rect;
        for (const TBarPiece& piece : layout.Pieces)
            whole = whole.united(piece.Rect);
        FrameRect3D(ACanvas, whole, FrameGrey, clBlack, 2, false);
    }
    ACanvas->restore();
}

// Empty on purpose of the override: this painter shows no date line.
void TCXPainter::DrawDateLine(TDateTime) {}

// The first colour is ignored; the text takes the pen and font already set on the canvas.
void TCXPainter::DrawStatusCell(QPainter* ACanvas, const QRect& ARect, const QString& AText, TColor, TColor AColour)
{
    ACanvas->fillRect(ARect, Q(AColour));
    ACanvas->drawText(ARect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, AText);
}

// Replaces a panel left from an earlier drag with one of width 0 on the row; UpdateNewBooking
// widens it. Without a row there is no panel, and the updates do nothing.
void TCXPainter::BeginNewBooking(const TNewBookingData& AData)
{
    delete m_newBooking.data();
    TgkResource* row = AData.Resource;
    if (!row)
        return;
    m_newBooking = new TTransparentPanel(m_chart);
    m_newBooking->setGeometry(TimeToX(AData.Start), row->Top(), 0, row->Bottom() - row->Top());
    m_newBooking->setToolTip(QString());
    m_newBooking->show();
}

void TCXPainter::UpdateNewBooking(const TNewBookingData& AData)
{
    if (!m_newBooking)
        return;
    const int x = TimeToX(AData.Start);
    // Position and height stay those of the starting row. An end before the start gives width 0,
    // not a negative one.
    m_newBooking->setGeometry(x, m_newBooking->y(), std::max(0, TimeToX(AData.End) - x), m_newBooking->height());
}

void TCXPainter::EndNewBooking(const TNewBookingData&)
{
    delete m_newBooking.data();
}

// Moves the frame to the row under the pointer while keeping the booking's own times, so it shifts
// between rows and not along the axis. Outside the rows, or still on the same one, the present
// frame stays.
void TCXPainter::MoveFeedback(const TBookingInfo& ABooking)
{
    const TPoint point = m_controller ? m_controller->LastMousePoint() : NoPoint;
    TgkResource* row = m_chart->ResourceAtY(point.Y, true);
    if (!row || row == m_feedbackRow)
        return;
    delete m_feedback.data();
    m_feedbackRow = row;
    const int x1 = TimeToX(ABooking.Start);
    const int x2 = TimeToX(ABooking.End);
    m_feedback = new TInvertingFrame(m_chart);
    m_feedback->setGeometry(std::min(x1, x2), row->Top(), std::max(2, std::abs(x2 - x1)), row->Bottom() - row->Top());
    m_feedback->show();
}

void TCXPainter::EndMoveFeedback(const TBookingInfo&)
{
    delete m_feedback.data();
    // Forgetting the row matters: a new move starting on it would otherwise be taken for no change
    // and show no frame.
    m_feedbackRow = nullptr;
}

void TCXPainter::DrawLockReasonLegend(QImage& AImage)
{
    if (AImage.isNull())
        return;
    QPainter painter(&AImage);
    painter.fillRect(AImage.rect(), Q(clBtnFace));
    const int width = (AImage.width() - 9) / 5;
    // Four rows share the height: an image 84 pixels high gives 20 per row, with cells 19 high
    // starting at 1, 21, 41 and 61.
    const int height = AImage.height() / 4 - 1;
    if (width <= 0 || height <= 1)
        return;
    const auto cell = [&](int AColumn, int ARow) {
        return QRect(3 + AColumn * (width + 3), height * ARow + 1, width, height - 1);
    };
    const auto write = [&](const QRect& ACell, TColor AFill, TColor AText, const QString& ACaption) {
        painter.fillRect(ACell, Q(AFill));
        painter.setPen(Q(AText));
        painter.drawText(ACell.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ACaption);
    };
    for (int i = 0; i < TChartStatuses::Count; ++i) {
        const QString status = TChartStatuses::Status(i);
        // Filled column by column, four to each: status 5 lands in column 1, row 1, and the twelve
        // statuses take the first three columns.
        write(cell(i / 4, i % 4), StatusColour(status), TChartStatuses::StatusTextColor(status),
              TChartStatuses::StatusCaption(i));
    }
    const QList<TLockReason> reasons = TAllocationChartController::LockReasons();
    // The reasons go on from the fourth column, so reason 4 opens the fifth. Their text turns
    // black or white to suit the fill.
    for (int i = 0; i < reasons.size(); ++i)
        write(cell(3 + i / 4, i % 4), reasons[i].Colour, TAllocationChartController::TextColourOn(reasons[i].Colour),
              reasons[i].Name);
}
