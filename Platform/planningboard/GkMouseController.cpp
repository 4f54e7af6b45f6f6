/*
 * Turns mouse presses, moves and releases on the planning board into selecting, dragging,
 * stretching, scrolling and rubber-band gestures, and paints their outlines and hint texts. A
 * press picks one gesture and stores its start in the members; moves work out proposed times and
 * rows from that start, show them and ask the host's handlers; the release works them out again
 * from its own point and commits or cancels. Host handlers may free bars or rows midway, so the
 * Forget methods, the pressed-bar member and the list of freed bars decide whether a pointer may
 * still be used. Times are day numbers with fractions, while edges and offsets are pixels.
 */
#include "planningboard/GkMouseController.h"

#include "planningboard/GkChartGeometry.h"
#include "planningboard/GkResourceAllocationChart.h"

#include "vcl/DateTimeFormat.h"
#include "vcl/FormatSettings.h"
#include "vcl/Rounding.h"
#include "vcl/ScopeExit.h"

#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// A one pixel pen draws a rectangle one pixel wider and higher than its size, so one is taken off
// to keep the outline inside r. With Left 10 and Right 20 the width passed is 9 and pixels 10 to
// 19 are painted. The clamp to 0 keeps empty rectangles from getting a negative size.
QRect OutlineRect(const TRect& r)
{
    return QRect(r.Left, r.Top, std::max(r.Width() - 1, 0), std::max(r.Height() - 1, 0));
}

// Lets a band be pulled in any direction: corners (50, 10) and (20, 40) give Left 20, Top 10,
// Right 50, Bottom 40.
TRect Normalised(const TPoint& a, const TPoint& b)
{
    return TRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

} // namespace

// Puts the gesture state back to idle without repainting or touching the cursor. The release flag
// and the list of freed bars are left alone, because a drop under way still needs them. Proposals
// stored on the bars are not covered either, which is why callers run ClearProposals first.
void TgkMouseController::Reset()
{
    m_press = NoPoint;
    m_resource = nullptr;
    m_allocation = nullptr;
    m_double = false;
    m_dragging = false;
    m_dragStarted = false;
    m_multiDrag = false;
    m_stretchLeft = false;
    m_stretchRight = false;
    m_plotDrag = false;
    m_rubberBand = false;
    m_savedStartAt = 0;
    m_origin = NoRect;
    m_offset = -1;
    m_dragRect = NoRect;
    m_rubberCorner = NoPoint;
    m_multiRects.clear();
}

void TgkMouseController::Cancel()
{
    // Read before Reset wipes the flags. A multi-bar drag needs no test of its own, since it
    // starts only while m_dragging is set.
    const bool busy = m_dragging || m_stretchLeft || m_stretchRight || m_plotDrag || m_rubberBand;
    ClearProposals();
    Reset();
    if (busy) {
        ResetCursor();
        m_chart->update();
    }
}

// The pointer is compared and stored here, not dereferenced. Outside a release, losing the pressed
// bar ends the whole gesture; during one, the bar is noted for Alive, and clearing m_allocation
// keeps ClickEvent from reporting it.
void TgkMouseController::Forget(const TgkResourceAllocation* Allocation)
{
    if (m_releasing) {
        // A drop under way goes on with the bars that remain.
        m_freed.push_back(Allocation);
        if (Allocation == m_allocation)
            m_allocation = nullptr;
        return;
    }
    if (Allocation == m_allocation)
        Cancel();
}

// Outside a release, losing the pressed row cancels the gesture, since the bar being moved was
// found through it. During a release just the member is cleared, so the running drop is not reset
// under its own feet.
void TgkMouseController::Forget(const TgkResource* Resource)
{
    if (m_releasing) {
        if (Resource == m_resource)
            m_resource = nullptr;
        return;
    }
    if (Resource == m_resource)
        Cancel();
}

// Goes back to the chart's own cursor and drops the screen cursor that a drag or stretch had set.
void TgkMouseController::ResetCursor()
{
    m_shownCursor = m_chart->Cursor();
    m_chart->SetScreenCursor(crDefault);
}

// The column is the strip left of the plot, over the same height. Right and bottom limits are
// exclusive: with plot.Left at 120, x 119 is in the column and x 120 belongs to the plot. A plot
// of NoRect means there is no layout to test against.
bool TgkMouseController::InNameColumn(const TPoint& Point) const
{
    const TRect& plot = m_chart->PlotRect();
    return plot != NoRect && Point.X >= 0 && Point.X < plot.Left && Point.Y >= plot.Top && Point.Y < plot.Bottom;
}

// --- press

void TgkMouseController::Press(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const TPoint& Point,
                               bool DoubleClick)
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    chart.setFocus(Qt::MouseFocusReason);
    // Starts from a clean state whatever the button, so a second button pressed during a drag
    // drops that drag. Proposals go first, then the members.
    ClearProposals();
    Reset();
    if (Button == Qt::LeftButton) {
        // The gesture works from the mapped point, while the host's OnMouseDown below receives the
        // raw one.
        const TPoint p = chart.MapPoint(Point);
        m_press = p;
        m_double = DoubleClick;
        const TRect& plot = chart.PlotRect();
        const bool ctrl = Shift.testFlag(Qt::ControlModifier);
        const bool shift = Shift.testFlag(Qt::ShiftModifier);
        const auto options = chart.Options();
        if (plot != NoRect && plot.Contains(p)) {
            // Both members are set before any handler runs. If the host frees the bar in one of
            // them, Forget resets m_allocation, so the later tests of m_allocation == a tell
            // whether a still exists.
            m_resource = chart.ResourceAtY(p.Y, true);
            m_allocation = m_resource ? m_resource->AllocationAt(p) : nullptr;
            TgkResource* r = m_resource;
            TgkResourceAllocation* a = m_allocation;
            if (a) {
                // A plain press on an unselected bar drops the old selection. A bar that is
                // already selected keeps its companions, so that a group can be picked up by any
                // of its members.
                if (!a->Selected() && !ctrl && !shift)
                    chart.ClearSelection();
                // A double click, or a chart without multiple selection, leaves the pressed bar as
                // the single selected one, even with Ctrl or Shift held.
                if (DoubleClick || !options.Has(racMultiSelect)) {
                    chart.ClearSelectionExcept(a);
                    a->SetSelected(true);
                } else if (ctrl || shift) {
                    a->SetSelected(!a->Selected());
                } else {
                    a->SetSelected(true);
                }
                // Stays true unless a stretch really begins, so a press on a handle whose stretch
                // is refused can still become a drag.
                bool dragPress = !DoubleClick;
                if (!DoubleClick && m_allocation == a) {
                    const auto handle = GkChartGeometry::HandleAt(a->DisplayRect(), p.X, chart.SizingHandleWidth());
                    if (handle != GkChartGeometry::hNone) {
                        a->SetSelected(true);
                        // The option is just the starting answer: the handler is asked even when
                        // stretching is switched off and may turn the answer either way.
                        bool allow = options.Has(racAllowStretchAllocation);
                        if (chart.OnAllocationStretchStart)
                            chart.OnAllocationStretchStart(&chart, r, a, allow);
                        if (allow && m_allocation == a) {
                            chart.SetScreenCursor(crSizeWE);
                            // The bar's rectangle at the press is kept as the fixed reference for
                            // the edge that does not move.
                            m_origin = a->DisplayRect();
                            if (handle == GkChartGeometry::hLeft) {
                                m_stretchLeft = true;
                                // The distance from pointer to edge is kept so that the edge does
                                // not jump to the pointer. For a bar from 100 to 200 pressed at
                                // 103 the offset is 3, and moving to 113 puts the left edge at
                                // 110.
                                m_offset = p.X - m_origin.Left;
                            } else {
                                m_stretchRight = true;
                                // Measured the other way round for the right edge: pressed at 198
                                // on a bar ending at 200 the offset is 2, and moving to 208 gives
                                // 210.
                                m_offset = m_origin.Right - p.X;
                            }
                            dragPress = false;
                        } else if (chart.OnAllocationStretchCancel) {
                            chart.OnAllocationStretchCancel(&chart, r, a);
                        }
                    }
                }
                if (dragPress && m_allocation == a) {
                    bool allow = options.Has(racAllowDragAllocation);
                    if (chart.OnAllocationDragStart)
                        chart.OnAllocationDragStart(&chart, r, a, allow);
                    if (allow && m_allocation == a) {
                        // This only arms the drag. Move starts it once the pointer has gone far
                        // enough, so a simple click leaves the bar where it is.
                        m_dragging = true;
                        m_origin = a->DisplayRect();
                        m_offset = p.X - m_origin.Left;
                    } else if (chart.OnAllocationDragCancel) {
                        chart.OnAllocationDragCancel(&chart, r, a);
                    }
                }
            } else if (!DoubleClick) {
                // A single press on free plot space clears the selection, with or without Ctrl,
                // before the band or the scroll begins.
                chart.ClearSelection();
                bool allow = options.Has(racAllowDragScroll);
                // With both options on, Ctrl chooses the band and a plain press scrolls. With
                // multiple selection alone, the band needs no key. In the remaining cases the
                // scroll handler is asked.
                if (options.Has(racMultiSelect) && (ctrl || !options.Has(racAllowDragScroll))) {
                    m_rubberBand = true;
                } else {
                    if (chart.OnDragPlotStart)
                        chart.OnDragPlotStart(&chart, allow);
                    if (allow) {
                        m_plotDrag = true;
                        m_offset = p.X;
                        // The range moves along during the scroll, so the start date at the press
                        // is kept as the base for each later step.
                        m_savedStartAt = chart.StartAt();
                    } else if (chart.OnDragPlotEnd) {
                        chart.OnDragPlotEnd(&chart);
                    }
                }
            }
        }
    }
    // Runs last and for any button, after the gesture has been set up, with the coordinates as
    // they came in.
    if (chart.OnMouseDown)
        chart.OnMouseDown(&chart, Button, Shift, Point.X, Point.Y);
}

// --- move

bool TgkMouseController::ProposeAll(int X, TgkResource* Target)
{
    // Gives each selected bar a proposed time and row by applying the same shift to them all, and
    // returns false if a bar would fall outside the rows. The proposals are stored even then, so
    // that the outlines can still follow the mouse.
    TgkCustomResourceAllocationChart& chart = *m_chart;
    // The shift in days between the pressed and the current position: pressed at 8:30 and now at
    // 10:00 gives 1.5 hours, or 0.0625.
    const double delta = double(chart.XToDateTime(X)) - double(chart.XToDateTime(m_press.X));
    // Rows shift by index. Pressed on row 2 with the target at row 4, the shift is 2, so a
    // selected bar on row 5 is proposed for row 7.
    const int shift = Target ? chart.IndexOfResource(Target) - chart.IndexOfResource(m_resource) : 0;
    bool ok = true;
    for (int i = 0; i < chart.SelectedCount(); ++i) {
        TgkResourceAllocation* b = chart.SelectedAllocations(i);
        // Only the start is rounded; the end follows from the old length, so rounding cannot make
        // a bar longer or shorter.
        const TDateTime start = chart.RoundTime(double(b->StartAt()) + delta);
        const TDateTime end = double(start) + (double(b->EndAt()) - double(b->StartAt()));
        TgkResource* row = nullptr;
        if (Target) {
            row = chart.Resources(chart.IndexOfResource(b->Resource()) + shift);
            if (!row)
                ok = false;
        }
        // A null row means that the bar stays on its own row, and readers of the proposal fall
        // back to that.
        b->SetDragState(true, start, end, row);
    }
    return ok;
}

// Compares addresses only, so it may be asked about a bar that is gone. The list is filled during
// a release and emptied at its end, so the answer has meaning only inside one.
bool TgkMouseController::Alive(const TgkResourceAllocation* Allocation) const
{
    return std::find(m_freed.begin(), m_freed.end(), Allocation) == m_freed.end();
}

// Checks the proposals against each other, taking the proposed row or, without one, the present
// row. Starting j after i compares each pair once. It needs times on every selected bar, so it
// runs after the proposals have been completed.
bool TgkMouseController::ProposalsCollide() const
{
    const TgkCustomResourceAllocationChart& chart = *m_chart;
    for (int i = 0; i < chart.SelectedCount(); ++i) {
        const TgkResourceAllocation* a = chart.SelectedAllocations(i);
        const TgkResource* rowA = a->ProposedResource() ? a->ProposedResource() : a->Resource();
        for (int j = i + 1; j < chart.SelectedCount(); ++j) {
            const TgkResourceAllocation* b = chart.SelectedAllocations(j);
            const TgkResource* rowB = b->ProposedResource() ? b->ProposedResource() : b->Resource();
            if (rowA == rowB
                && TgkResource::RangesConflict(a->ProposedStartAt(), a->ProposedEndAt(), b->ProposedStartAt(),
                                               b->ProposedEndAt()))
                return true;
        }
    }
    return false;
}

// Walks the bars of every row instead of the selection, so that a bar which was deselected during
// the drag loses its proposal as well.
void TgkMouseController::ClearProposals()
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    for (int r = 0; r < chart.ResourceCount(); ++r) {
        TgkResource* row = chart.Resources(r);
        for (int i = 0; i < row->AllocationCount(); ++i) {
            TgkResourceAllocation* a = row->Allocations(i);
            if (a->Dragging() || a->ProposedResource())
                a->SetDragState(false, 0, 0, nullptr);
        }
    }
}

// Swaps in the horizontal edges for the given times and keeps the height and row position at which
// the bar is displayed.
TRect TgkMouseController::PlacedRect(TgkResourceAllocation* Allocation, TDateTime StartAt, TDateTime EndAt) const
{
    TRect r = Allocation->DisplayRect();
    r.Left = m_chart->DateTimeToX(StartAt);
    r.Right = m_chart->DateTimeToX(EndAt);
    return r;
}

void TgkMouseController::UpdateMultiFeedback()
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    m_multiRects.clear();
    for (int i = 0; i < chart.SelectedCount(); ++i) {
        TgkResourceAllocation* b = chart.SelectedAllocations(i);
        // Both times at zero is the state set when a group drag starts, before any time has been
        // proposed, so there is nothing to outline yet.
        if (double(b->ProposedStartAt()) == 0 && double(b->ProposedEndAt()) == 0)
            continue;
        TRect r = PlacedRect(b, b->ProposedStartAt(), b->ProposedEndAt());
        if (TgkResource* row = b->ProposedResource()) {
            r.Top = row->Top();
            r.Bottom = row->Bottom();
        }
        // The host may change the outline, or set it to NoRect to have none drawn for this bar.
        if (chart.OnAdjustDragRect)
            chart.OnAdjustDragRect(&chart, b, r);
        if (r != NoRect)
            m_multiRects.push_back(r);
    }
}

// The caller passes in the bar's present times and just the one for the moving edge is replaced.
// Move and Release both use it, so the drop follows the same rule as the preview.
void TgkMouseController::StretchTimes(int X, TDateTime& StartAt, TDateTime& EndAt) const
{
    if (m_stretchLeft) {
        const int left = X - m_offset;
        // An edge pulled past the opposite one leaves the time as passed in. With a bar from 100
        // to 200 and offset 3, x 250 gives left 247, which is not below 200, so StartAt stays.
        if (left < m_origin.Right)
            StartAt = m_chart->RoundTime(m_chart->XToDateTime(left));
    } else if (m_stretchRight) {
        const int right = X + m_offset;
        if (right > m_origin.Left)
            EndAt = m_chart->RoundTime(m_chart->XToDateTime(right));
    }
}

void TgkMouseController::Move(Qt::KeyboardModifiers Shift, const TPoint& Point)
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    // Updates are held until the method returns, including the time spent in host handlers; the
    // scope guard releases them on any way out.
    chart.BeginUpdate();
    auto unlock = ScopeExit([&chart] { chart.EndUpdate(); });
    const auto options = chart.Options();
    const TPoint p = chart.MapPoint(Point);
    const int x = Point.X; // drags work from the raw x and the mapped press point
    bool haveRange = false;
    TDateTime hintStart = 0, hintEnd = 0;
    TCursor cursor = chart.Cursor();
    QString hint;
    TPoint hintPoint = Point;
    TgkResource* r = m_resource;
    TgkResourceAllocation* a = m_allocation;
    if (a) {
        // The pressed bar's present times serve as the hint until a branch below replaces them.
        haveRange = true;
        hintStart = a->StartAt();
        hintEnd = a->EndAt();
    }
    // The target is a row other than the pressed one. Null covers the own row, no row and
    // switching not allowed, and all three are handled as a move in time alone.
    TgkResource* target = options.Has(racAllowAllocationSwitchResources) ? chart.ResourceAtY(p.Y, false) : nullptr;
    if (target == r)
        target = nullptr;

    // Reaching another row starts the drag at once; on the own row the pointer must travel
    // MinimumDrag pixels sideways. Once started, the drag stays started even if the pointer
    // returns.
    if (m_dragging && !m_dragStarted && a && (target || unsigned(std::abs(x - m_press.X)) >= chart.MinimumDrag())) {
        m_dragStarted = true;
        if (chart.SelectedCount() > 1) {
            m_multiDrag = true;
            for (int i = 0; i < chart.SelectedCount(); ++i) {
                TgkResourceAllocation* b = chart.SelectedAllocations(i);
                // Marks the bar as dragged, with zero times standing for no proposal yet.
                b->SetDragState(true, 0, 0, nullptr);
            }
            chart.SetScreenCursor(crMultiDrag);
        } else {
            chart.SetScreenCursor(chart.DragCursor());
        }
        // A press with Ctrl or Shift may have switched the bar off, and dragging it selects it
        // again. ProposeAll walks the selection afterwards, so the bar is included in a group
        // drag.
        a->SetSelected(true);
    }

    if (m_multiDrag) {
        m_multiRects.clear();
        // If a bar would leave the rows, the host is not asked at all; the no-drop cursor and the
        // outlines still appear.
        bool ok = ProposeAll(x, target);
        if (ok) {
            for (int i = 0; i < chart.SelectedCount(); ++i) {
                TgkResourceAllocation* b = chart.SelectedAllocations(i);
                TDateTime start = b->ProposedStartAt();
                TDateTime end = b->ProposedEndAt();
                TgkResource* row = b->ProposedResource();
                if (row) {
                    if (chart.OnAllocationDragOverResource)
                        chart.OnAllocationDragOverResource(&chart, b->Resource(), row, b, start, end, ok);
                    // One refusal turns the whole group down, but the loop goes on so that the
                    // handlers see the remaining bars and can adjust their times.
                    ok = ok && row->TimeRangeAvailable(b, start, end);
                } else {
                    if (chart.OnAllocationDrag)
                        chart.OnAllocationDrag(&chart, b->Resource(), b, start, end, ok);
                    ok = ok && b->Resource()->TimeRangeAvailable(b, start, end);
                }
                // Stores what the handler may have changed, since the outlines are built from the
                // proposals. The hint ends up with the times of the last selected bar.
                b->SetDragState(true, start, end, row);
                hintStart = start;
                hintEnd = end;
            }
        }
        chart.SetScreenCursor(ok ? crMultiDrag : crNoDrop);
        UpdateMultiFeedback();
        chart.update();
    } else if (m_dragStarted && a) {
        m_dragRect = m_origin;
        TDateTime start = a->StartAt();
        TDateTime end = a->EndAt();
        const double length = double(a->EndAt()) - double(a->StartAt());
        bool ok = true;
        // Over another row there is no minimum distance, because the change of row is already a
        // move.
        if (target) {
            start = chart.RoundTime(chart.XToDateTime(x - m_offset));
            end = double(start) + length;
            if (chart.OnAllocationDragOverResource)
                chart.OnAllocationDragOverResource(&chart, r, target, a, start, end, ok);
            // The handler may have altered the times, so a positive length is tested again. No bar
            // is passed for the row check, since the dragged bar is not on the target row.
            ok = ok && double(start) < double(end) && target->TimeRangeAvailable(nullptr, start, end);
            chart.SetScreenCursor(ok ? chart.DragCursor() : crNoDrop);
            m_dragRect.Top = target->Top();
            m_dragRect.Bottom = target->Bottom();
            // Hides the tip at once; the hint code further down shows a tip again only when its
            // text has changed.
            QToolTip::hideText();
        } else if (unsigned(std::abs(x - m_offset - m_origin.Left)) >= chart.MinimumDrag()) {
            start = chart.RoundTime(chart.XToDateTime(x - m_offset));
            end = double(start) + length;
            if (chart.OnAllocationDrag)
                chart.OnAllocationDrag(&chart, r, a, start, end, ok);
            ok = ok && double(start) < double(end) && r->TimeRangeAvailable(a, start, end);
            chart.SetScreenCursor(ok ? chart.DragCursor() : crNoDrop);
        }
        // The outline is placed from the rounded times instead of the pointer, so it jumps in the
        // same steps as the drop will.
        m_dragRect.Left = chart.DateTimeToX(start);
        m_dragRect.Right = chart.DateTimeToX(end);
        if (chart.OnAdjustDragRect)
            chart.OnAdjustDragRect(&chart, a, m_dragRect);
        chart.update();
        hintPoint = TPoint{x, m_dragRect.Bottom};
        haveRange = true;
        hintStart = start;
        hintEnd = end;
    } else if ((m_stretchLeft || m_stretchRight) && a) {
        // A stretch has no minimum distance and stays on the bar's own row, so the target is not
        // used here.
        m_dragRect = m_origin;
        TDateTime start = a->StartAt();
        TDateTime end = a->EndAt();
        StretchTimes(x, start, end);
        bool ok = true;
        if (chart.OnAllocationStretch)
            chart.OnAllocationStretch(&chart, r, a, start, end, ok);
        ok = ok && double(start) < double(end) && r->TimeRangeAvailable(a, start, end);
        chart.SetScreenCursor(ok ? crSizeWE : crNoDrop);
        m_dragRect.Left = chart.DateTimeToX(start);
        m_dragRect.Right = chart.DateTimeToX(end);
        if (chart.OnAdjustDragRect)
            chart.OnAdjustDragRect(&chart, a, m_dragRect);
        chart.update();
        hintPoint = TPoint{x, m_dragRect.Bottom};
        haveRange = true;
        hintStart = start;
        hintEnd = end;
    } else if (m_plotDrag) {
        const double span = double(chart.EndAt()) - double(chart.StartAt());
        // The range already moves with the drag, so the step is the time difference between two
        // pixels, added to the saved start. If the press pixel now reads 12:00 and the pointer
        // 10:00, the range starts two hours after the saved start: pulling left shows later dates.
        TDateTime start = double(m_savedStartAt) + double(chart.XToDateTime(m_press.X)) - double(chart.XToDateTime(x));
        TDateTime end = double(start) + span;
        if (chart.OnDragPlot)
            chart.OnDragPlot(&chart, start, end);
        chart.SetRangeDirect(start, end);
        chart.Redraw();
        haveRange = false;
    } else if (m_rubberBand) {
        // Only the corner is stored while moving; the bars inside the band are selected on
        // release.
        m_rubberCorner = p;
        chart.update();
    } else {
        // Reached while hovering, and also while a press on a bar has not yet become a drag. The
        // row and bar under the pointer replace the pressed ones for the hint.
        const TRect& plot = chart.PlotRect();
        if (plot != NoRect && plot.Contains(p)) {
            r = chart.ResourceAtY(p.Y, true);
            a = r ? r->AllocationAt(p) : nullptr;
            if (a) {
                haveRange = true;
                hintStart = a->StartAt();
                hintEnd = a->EndAt();
                hintPoint = TPoint{p.X, a->DisplayRect().Bottom};
                if (options.Has(racAllowStretchAllocation)
                    && GkChartGeometry::HandleAt(a->DisplayRect(), p.X, chart.SizingHandleWidth())
                           != GkChartGeometry::hNone)
                    cursor = crSizeWE;
            }
        } else if (InNameColumn(Point)) {
            r = chart.ResourceAtY(p.Y, true);
            a = nullptr;
            if (r) {
                // The tip is anchored at the middle of the name cell, so it does not wander with
                // the mouse.
                hintPoint = TPoint{plot.Left / 2, (r->Top() + r->Bottom()) / 2};
                if (chart.OnResourceNameAutoHint)
                    chart.OnResourceNameAutoHint(&chart, r, hint);
            }
        } else {
            r = nullptr;
            a = nullptr;
        }
    }

    m_shownCursor = cursor;
    chart.ApplyCursor();

    if (options.Has(racAutoHint) && chart.ShowHint()) {
        if (haveRange) {
            // Times, where there are any, replace a text set so far; the bar's hint handler may
            // then rewrite it, and OnCustomHint comes last.
            hint = HintText(chart, hintStart, hintEnd);
            if (r && a && chart.OnAllocationAutoHint)
                chart.OnAllocationAutoHint(&chart, r, a, hintStart, hintEnd, target, hint);
        }
        if (!m_rubberBand && chart.OnCustomHint)
            chart.OnCustomHint(&chart, hint);
        // The tip is shown again only when the text differs from the last one, so it does not
        // flicker with each mouse move. An empty text just hides it.
        if (hint != chart.Hint()) {
            chart.SetHint(hint);
            QToolTip::hideText();
            if (!hint.isEmpty())
                QToolTip::showText(chart.mapToGlobal(QPoint(hintPoint.X, hintPoint.Y)), hint, &chart);
        }
    }
    if (chart.OnMouseMove)
        chart.OnMouseMove(&chart, Shift, Point.X, Point.Y);
}

// --- release

void TgkMouseController::ClickEvent(TgkResource* Resource, TgkResourceAllocation* Allocation)
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    if (m_allocation != Allocation)
        return; // the host freed the bar in an earlier event
    if (m_double && chart.OnAllocationDblClick)
        chart.OnAllocationDblClick(&chart, Resource, Allocation);
    else if (chart.OnAllocationClick)
        chart.OnAllocationClick(&chart, Resource, Allocation);
}

void TgkMouseController::Release(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const TPoint& Point)
{
    TgkCustomResourceAllocationChart& chart = *m_chart;
    // From here on Forget records freed bars instead of cancelling, so the drop can finish with
    // those that remain.
    m_releasing = true;
    // Whatever happens below, the state ends with this release.
    auto done = ScopeExit([this, &chart, Button, Shift, Point] {
        // The release flag is cleared first, so that a Forget coming from a later handler acts
        // normally again. OnMouseUp comes last, when the controller is already idle, and may
        // therefore start something new. This runs for any button and on each early return below.
        m_releasing = false;
        m_freed.clear();
        ClearProposals();
        Reset();
        chart.update();
        if (chart.OnMouseUp)
            chart.OnMouseUp(&chart, Button, Shift, Point.X, Point.Y);
    });
    const auto options = chart.Options();
    const TPoint p = chart.MapPoint(Point);
    const int x = Point.X;
    // Local copies, because the members may be set to null by Forget while handlers run; a must
    // pass Alive before it is used after such a call.
    TgkResource* r = m_resource;
    TgkResourceAllocation* a = m_allocation;
    TgkResource* target = options.Has(racAllowAllocationSwitchResources) ? chart.ResourceAtY(p.Y, false) : nullptr;
    if (target == r)
        target = nullptr;

    if (Button == Qt::RightButton) {
        // A bar comes first, then the name column, then the general handler. A place whose own
        // handler is not set falls through to the next one.
        TgkResource* row = chart.ResourceAtY(p.Y, false);
        TgkResourceAllocation* bar = row ? row->AllocationAt(p) : nullptr;
        if (row && bar && chart.OnAllocationRightClick)
            chart.OnAllocationRightClick(&chart, row, bar);
        else if (row && chart.OnResourceNameRightClick && InNameColumn(Point))
            chart.OnResourceNameRightClick(&chart, row);
        else if (chart.OnRightClick)
            chart.OnRightClick(&chart);
        return;
    }
    if (Button != Qt::LeftButton)
        return;

    if (m_multiDrag) {
        m_multiRects.clear();
        ResetCursor();
        // The proposals are worked out afresh from the release point, so the result does not
        // depend on where the last move event fell.
        bool ok = ProposeAll(x, target);
        // Unlike the preview, this loop stops at the first refusal, because then nothing in the
        // group will be moved.
        for (int i = 0; ok && i < chart.SelectedCount(); ++i) {
            TgkResourceAllocation* b = chart.SelectedAllocations(i);
            TDateTime start = b->ProposedStartAt();
            TDateTime end = b->ProposedEndAt();
            TgkResource* row = b->ProposedResource();
            if (row) {
                if (chart.OnAllocationDragOverResource)
                    chart.OnAllocationDragOverResource(&chart, b->Resource(), row, b, start, end, ok);
                if (chart.OnAllocationSwitchResourceQuery)
                    chart.OnAllocationSwitchResourceQuery(&chart, b->Resource(), row, b, start, end, ok);
                ok = ok && row->TimeRangeAvailable(b, start, end);
            } else {
                if (chart.OnAllocationDrag)
                    chart.OnAllocationDrag(&chart, b->Resource(), b, start, end, ok);
                if (chart.OnAllocationDragEndQuery)
                    chart.OnAllocationDragEndQuery(&chart, b->Resource(), b, start, end, ok);
                ok = ok && b->Resource()->TimeRangeAvailable(b, start, end);
            }
            ok = ok && double(start) < double(end);
            // The final times must be stored before the collision test and the list of moves
            // below, since both read the proposals.
            b->SetDragState(true, start, end, row);
        }
        // Bars moved together must not land over each other either.
        ok = ok && !ProposalsCollide();
        // The moves are copied before anything is changed, because handlers may free bars or alter
        // the selection while the drop is carried out. The bar pointer needs an Alive test before
        // use; the times are copies.
        struct TMove
        {
            TgkResourceAllocation* bar;
            TDateTime start, end;
            TgkResource* to;
        };
        std::vector<TMove> moves;
        for (TgkResourceAllocation* b : chart.m_selection)
            moves.push_back({b, b->ProposedStartAt(), b->ProposedEndAt(), b->ProposedResource()});
        if (ok) {
            chart.BeginUpdate();
            auto unlock = ScopeExit([&chart] { chart.EndUpdate(); });
            for (const TMove& m : moves) {
                if (!Alive(m.bar))
                    continue; // freed by the host in an event of this drop
                TgkResource* from = m.bar->Resource();
                if (m.to) {
                    // The bar leaves its old row before it joins the new one, so it is not listed
                    // on two rows. Its times are set afterwards, and the event comes when row and
                    // times are both in place.
                    from->RemoveAllocation(m.bar);
                    m.to->InsertAllocation(m.bar);
                }
                m.bar->SetTimes(m.start, m.end);
                if (m.to) {
                    if (chart.OnAllocationSwitchResource)
                        chart.OnAllocationSwitchResource(&chart, from, m.to, m.bar);
                } else if (chart.OnAllocationDragEnd) {
                    chart.OnAllocationDragEnd(&chart, from, m.bar);
                }
            }
            // Sent once for the whole group, after the events for the single bars.
            if (chart.OnAllocationDragEndAll)
                chart.OnAllocationDragEndAll(&chart);
        } else {
            // Cleared before the cancel events, so the handlers see the bars at their real times
            // and rows without a drag state.
            ClearProposals();
            for (const TMove& m : moves) {
                if (Alive(m.bar) && chart.OnAllocationDragCancel)
                    chart.OnAllocationDragCancel(&chart, m.bar->Resource(), m.bar);
            }
        }
        return;
    }

    if (m_dragStarted && a) {
        // Removes the outline first, so that a repaint caused by a handler does not show it again.
        m_dragRect = NoRect;
        ResetCursor();
        const int left = x - m_offset;
        const double length = double(a->EndAt()) - double(a->StartAt());
        bool ok = true;
        if (target) {
            TDateTime start = chart.RoundTime(chart.XToDateTime(left));
            TDateTime end = double(start) + length;
            if (chart.OnAllocationDragOverResource)
                chart.OnAllocationDragOverResource(&chart, r, target, a, start, end, ok);
            if (chart.OnAllocationSwitchResourceQuery)
                chart.OnAllocationSwitchResourceQuery(&chart, r, target, a, start, end, ok);
            // Alive stands before the use of the row check, as the two handlers above may have
            // freed the bar.
            ok = ok && Alive(a) && double(start) < double(end) && target->TimeRangeAvailable(nullptr, start, end);
            if (ok) {
                // The row change, the new times and both events are held together as one update.
                chart.BeginUpdate();
                auto unlock = ScopeExit([&chart] { chart.EndUpdate(); });
                r->RemoveAllocation(a);
                target->InsertAllocation(a);
                a->SetTimes(start, end);
                if (chart.OnAllocationSwitchResource)
                    chart.OnAllocationSwitchResource(&chart, r, target, a);
                if (chart.OnAllocationDragEndAll)
                    chart.OnAllocationDragEndAll(&chart);
            } else if (Alive(a) && chart.OnAllocationDragCancel) {
                chart.OnAllocationDragCancel(&chart, r, a);
            }
        } else {
            // A drag that ends on its own row within MinimumDrag pixels of its start counts as
            // cancelled, and the handlers for the drop are not asked.
            ok = unsigned(std::abs(left - m_origin.Left)) >= chart.MinimumDrag();
            if (ok) {
                TDateTime start = chart.RoundTime(chart.XToDateTime(left));
                TDateTime end = double(start) + length;
                if (chart.OnAllocationDrag)
                    chart.OnAllocationDrag(&chart, r, a, start, end, ok);
                if (chart.OnAllocationDragEndQuery)
                    chart.OnAllocationDragEndQuery(&chart, r, a, start, end, ok);
                ok = ok && Alive(a) && double(start) < double(end) && r->TimeRangeAvailable(a, start, end);
                if (ok) {
                    a->SetTimes(start, end);
                    if (chart.OnAllocationDragEnd)
                        chart.OnAllocationDragEnd(&chart, r, a);
                    if (chart.OnAllocationDragEndAll)
                        chart.OnAllocationDragEndAll(&chart);
                }
            }
            if (!ok && Alive(a) && chart.OnAllocationDragCancel)
                chart.OnAllocationDragCancel(&chart, r, a);
        }
        // A click is reported after a drag as well, whether it was dropped or cancelled, provided
        // the bar still exists.
        ClickEvent(r, a);
        return;
    }

    if ((m_stretchLeft || m_stretchRight) && a) {
        m_dragRect = NoRect;
        ResetCursor();
        TDateTime start = a->StartAt();
        TDateTime end = a->EndAt();
        // Starts from the bar's present times, so an edge pulled past the other one comes back
        // unchanged and ends as a cancel below.
        StretchTimes(x, start, end);
        bool ok = true;
        if (chart.OnAllocationStretch)
            chart.OnAllocationStretch(&chart, r, a, start, end, ok);
        // With the bar gone there is nothing to change or report; the scope guard still cleans up.
        if (!Alive(a))
            return;
        // Compared after the handler, which may itself have put the old times back. Unchanged
        // times are reported as a cancelled stretch, followed by a click.
        const bool changed = double(start) != double(a->StartAt()) || double(end) != double(a->EndAt());
        if (ok && changed && double(start) < double(end) && r->TimeRangeAvailable(a, start, end)) {
            if (chart.OnAllocationStretchEndQuery)
                chart.OnAllocationStretchEndQuery(&chart, r, a, start, end, ok);
        } else {
            ok = false;
        }
        ok = ok && Alive(a);
        if (ok) {
            a->SetTimes(start, end);
            if (chart.OnAllocationStretchEnd)
                chart.OnAllocationStretchEnd(&chart, r, a);
        } else if (Alive(a) && chart.OnAllocationStretchCancel) {
            chart.OnAllocationStretchCancel(&chart, r, a);
        }
        ClickEvent(r, a);
        return;
    }

    if (m_rubberBand) {
        const TPoint anchor = m_press;
        // Taken away before the selection changes, so that a repaint no longer shows the band; the
        // press point is kept in anchor.
        m_rubberCorner = NoPoint;
        // A tiny band is taken for a click on free space and selects nothing. From (10, 10) to
        // (13, 14) the distance is 5, which is not enough with a minimum of 5, as it must be
        // exceeded.
        const double distance = std::hypot(double(p.X - anchor.X), double(p.Y - anchor.Y));
        if (Round(distance) > qint64(chart.MinimumDrag()))
            chart.SelectInRect(Normalised(anchor, p));
        return;
    }

    // The press never became a drag or stretch, so it is a click on the pressed bar, wherever the
    // button was let go.
    if (a) {
        ClickEvent(r, a);
        return;
    }
    // m_press is set only by a left press, so a release without one does not count as a click on a
    // name.
    if (InNameColumn(Point) && m_press != NoPoint) {
        if (TgkResource* row = chart.ResourceAtY(p.Y, false)) {
            if (m_double && chart.OnResourceNameDblClick)
                chart.OnResourceNameDblClick(&chart, row);
            else if (chart.OnResourceNameClick)
                chart.OnResourceNameClick(&chart, row);
        }
        return;
    }
    if (m_plotDrag) {
        const double span = double(chart.EndAt()) - double(chart.StartAt());
        // The same sum as in Move, taken once more for the release point. The host may still
        // adjust the range in OnDragPlot, and OnDragPlotEnd comes before the final range is set.
        TDateTime start = double(m_savedStartAt) + double(chart.XToDateTime(m_press.X)) - double(chart.XToDateTime(x));
        TDateTime end = double(start) + span;
        if (chart.OnDragPlot)
            chart.OnDragPlot(&chart, start, end);
        if (chart.OnDragPlotEnd)
            chart.OnDragPlotEnd(&chart);
        chart.SetDateRange(start, end);
    }
}

// --- feedback and hints

void TgkMouseController::PaintFeedback(QPainter& Painter) const
{
    // Skips the painter work when no gesture has an outline to show.
    const bool any = m_dragRect != NoRect || !m_multiRects.empty() || (m_rubberBand && m_rubberCorner != NoPoint);
    if (!any)
        return;
    // Saved and restored so that the caller's pen, brush and drawing mode survive.
    Painter.save();
    // Inverted over the picture, as a "not" pen would draw it.
    Painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    Painter.setBrush(Qt::NoBrush);
    Painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    if (m_dragRect != NoRect)
        Painter.drawRect(OutlineRect(m_dragRect));
    // Inverting twice gives back the picture, so where two outlines cross, the shared pixels
    // disappear.
    for (const TRect& r : m_multiRects)
        Painter.drawRect(OutlineRect(r));
    if (m_rubberBand && m_rubberCorner != NoPoint) {
        Painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        Painter.drawRect(OutlineRect(Normalised(m_press, m_rubberCorner)));
    }
    Painter.restore();
}

// Builds the range text in the chart's hint style and adds the length in brackets. The style for
// no hint returns an empty string, without a length.
QString TgkMouseController::HintText(const TgkCustomResourceAllocationChart& Chart, TDateTime S, TDateTime E)
{
    const auto D = [&](TDateTime t) { return Chart.DateText(t); };
    const auto T = [&](TDateTime t) { return Chart.TimeText(t); };
    // On a single day the end date is left out in the two styles that show both parts.
    const bool sameDay = double(S.DatePart()) == double(E.DatePart());
    QString text;
    switch (Chart.HintStyle()) {
    case dtTimeOnly: text = T(S) + " - " + T(E); break;
    case dtDateOnly: text = D(S) + " - " + D(E); break;
    case dtTimeAndDate:
        text = sameDay ? T(S) + " " + D(S) + " - " + T(E) : T(S) + " " + D(S) + " - " + T(E) + " " + D(E);
        break;
    case dtDateAndTime:
        text = sameDay ? D(S) + " " + T(S) + " - " + T(E) : D(S) + " " + T(S) + " - " + D(E) + " " + T(E);
        break;
    case dtNone: return QString();
    // This style and the next one show the first date alone, even when the range ends on a later
    // day.
    case dtFirstDateAndTime: text = D(S) + " " + T(S) + " - " + T(E); break;
    case dtTimeAndFirstDate: text = T(S) + " " + D(S) + " - " + T(E); break;
    }
    QString format = Chart.ChartAppearance()->TimeFormat();
    if (format.isEmpty()) {
        // The length is a duration, not a time of day, so the fallback format loses its am/pm
        // marker: "h:mm:ss AMPM" becomes "H:mm:ss", with the blank left at the end trimmed.
        format = FormatSettings().LongTimeFormat;
        format.replace(QLatin1Char('h'), QLatin1Char('H'));
        format.remove(QStringLiteral("AMPM"), Qt::CaseInsensitive);
        format = format.trimmed();
    }
    // Rounding to whole seconds removes the small errors of day fractions, which could otherwise
    // show two hours as 1:59:59.
    const qint64 seconds = Round((double(E) - double(S)) * 86400.0);
    const double length = double(seconds) / 86400.0;
    // Whole days are written as a number and the rest as a time: with the format "H:mm:ss", 1.5
    // days gives "(1 12:00:00)".
    if (length >= 1)
        text += " (" + QString::number(Trunc(length)) + " " + FormatDateTime(format, length) + ")";
    else
        text += " (" + FormatDateTime(format, length) + ")";
    return text;
}
