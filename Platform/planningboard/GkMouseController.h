#pragma once

#include "planningboard/GkTypes.h"

#include "vcl/DateTime.h"

#include <QString>

#include <vector>

class QPainter;
class TgkCustomResourceAllocationChart;
class TgkResource;
class TgkResourceAllocation;

// The mouse on the planning board: selection on press, single and multi drags, stretching,
// the rubber band, the plot drag, cursors and automatic hints, and the feedback drawn over
// the cached picture while they run.
class TgkMouseController
{
public:
    explicit TgkMouseController(TgkCustomResourceAllocationChart* AChart) : m_chart(AChart) {}

    void Press(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const TPoint& Point, bool DoubleClick);
    void Move(Qt::KeyboardModifiers Shift, const TPoint& Point);
    void Release(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const TPoint& Point);
    // Ends whatever runs without applying it.
    void Cancel();
    // Clears the state; nothing is told.
    void Reset();
    // A bar or row that goes away leaves the state.
    void Forget(const TgkResourceAllocation* Allocation);
    void Forget(const TgkResource* Resource);
    void ForgetDragRect() { m_dragRect = NoRect; }

    void PaintFeedback(QPainter& Painter) const;
    TCursor ShownCursor() const { return m_shownCursor; }
    // Whether the press being handled is the second of a double click.
    bool PressIsDoubleClick() const { return m_double; }
    void SetShownCursor(TCursor Value) { m_shownCursor = Value; }

    // The automatic hint of a range, by the chart's HintStyle, with its duration.
    static QString HintText(const TgkCustomResourceAllocationChart& Chart, TDateTime StartAt, TDateTime EndAt);

private:
    // Works out every selected bar's proposal for a multi-drag to x (and row T); false when
    // a row shift leaves the rows.
    bool ProposeAll(int X, TgkResource* Target);
    // Two moving bars that would land on one row over each other.
    bool ProposalsCollide() const;
    void ClearProposals();
    bool Alive(const TgkResourceAllocation* Allocation) const;
    void UpdateMultiFeedback();
    void StretchTimes(int X, TDateTime& StartAt, TDateTime& EndAt) const;
    TRect PlacedRect(TgkResourceAllocation* Allocation, TDateTime StartAt, TDateTime EndAt) const;
    void ClickEvent(TgkResource* Resource, TgkResourceAllocation* Allocation);
    bool InNameColumn(const TPoint& Point) const;
    void ResetCursor();

    TgkCustomResourceAllocationChart* m_chart;
    TPoint m_press = NoPoint;
    TgkResource* m_resource = nullptr;
    TgkResourceAllocation* m_allocation = nullptr;
    bool m_double = false;
    bool m_dragging = false;
    bool m_dragStarted = false;
    bool m_multiDrag = false;
    bool m_stretchLeft = false;
    bool m_stretchRight = false;
    bool m_plotDrag = false;
    bool m_rubberBand = false;
    TDateTime m_savedStartAt = 0;
    TRect m_origin = NoRect;
    int m_offset = -1;
    TRect m_dragRect = NoRect;
    TPoint m_rubberCorner = NoPoint;
    std::vector<TRect> m_multiRects;
    TCursor m_shownCursor = crDefault;
    bool m_releasing = false;
    std::vector<const TgkResourceAllocation*> m_freed;
};
