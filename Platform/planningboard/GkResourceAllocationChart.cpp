/*
 * Draws a board of rows and bars into an off-screen image, which is rebuilt only when stale and
 * copied to the widget on each paint. Rows, selection, date range and scroll position are kept
 * here, while m_mouse handles the pointer and m_painter does the drawing. Changes end in
 * DataChanged or Redraw. While an update is open these two only set a pending flag, and the
 * outermost EndUpdate then runs one of them once. Both do nothing while the chart is loading or
 * being destroyed.
 */
#include "planningboard/GkResourceAllocationChart.h"

#include "planningboard/GkChartGeometry.h"
#include "planningboard/GkChartPainter.h"
#include "planningboard/GkMouseController.h"

#include "vcl/DateTimeFormat.h"
#include "vcl/FormatSettings.h"
#include "vcl/ScopeExit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// A cursor without its own case shows as the arrow.
Qt::CursorShape CursorShape(TCursor cursor)
{
    switch (cursor) {
    case crSizeWE: return Qt::SizeHorCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    default: return Qt::ArrowCursor;
    }
}

TPoint ToPoint(const QPoint& p)
{
    return TPoint{p.x(), p.y()};
}

} // namespace

TgkCustomResourceAllocationChart::TgkCustomResourceAllocationChart(QWidget* parent)
    : QWidget(parent),
      m_appearance(std::make_unique<TgkResourceAllocationChartAppearance>(this)),
      m_dayMetrics(std::make_unique<TgkDayMetrics>(this)),
      m_painter(std::make_unique<TgkChartPainter>(this)),
      m_mouse(std::make_unique<TgkMouseController>(this)),
      m_options{racAllowDragAllocation, racAllowDragScroll, racAllowStretchAllocation, racAutoHint, racDateAxisAtTop}
{
    // The default range is seven days, starting today.
    m_startAt = Date();
    m_endAt = double(m_startAt) + 7;
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(QStringLiteral("ScrollBar"));
    // While the bar is disabled, DoMouseWheel leaves the wheel to others.
    m_scrollBar->setEnabled(false);
    m_scrollBar->setRange(0, 0);
    // Scrolling by the user arrives here; SetScrollPosition blocks this signal and calls the
    // handler itself.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) { ScrollBarChanged(value); });
    // Qt need not erase the background, because paintEvent covers the whole widget with the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events are wanted with no button held as well.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(305, 155);
}

TgkCustomResourceAllocationChart::~TgkCustomResourceAllocationChart()
{
    // Set before Clear, so that the Redraw and DataChanged calls it causes return at once. Clear
    // also uses m_mouse and so must run before the members are destroyed.
    m_destroying = true;
    OnChange = nullptr;
    Clear();
    if (m_ownsAnyObject)
        delete m_anyObject;
}

// --- rows and bars

TgkResource* TgkCustomResourceAllocationChart::AddResource(const QString& Name, TColor Color, TgkAllocationShape Shape)
{
    return InsertResource(ResourceCount(), Name, Color, Shape);
}

TgkResource* TgkCustomResourceAllocationChart::InsertResource(int Index, const QString& Name, TColor Color,
                                                              TgkAllocationShape Shape)
{
    BeginUpdate();
    // The guard closes the update on every way out, exceptions included, so the count cannot stay
    // raised.
    auto unlock = ScopeExit([this] { EndUpdate(); });
    // With three rows, an Index of -1 inserts at 0 and an Index of 10 appends at 3.
    const int at = std::clamp(Index, 0, ResourceCount());
    auto* resource = new TgkResource(this, Name, Color, Shape);
    m_resources.insert(m_resources.begin() + at, resource);
    DataChanged();
    return resource;
}

TgkResource* TgkCustomResourceAllocationChart::Resources(int Index) const
{
    // Callers may pass -1 for "no row", as TopResource does when m_topIndex is negative, and get
    // null.
    if (Index < 0 || Index >= ResourceCount())
        return nullptr;
    return m_resources[size_t(Index)];
}

int TgkCustomResourceAllocationChart::IndexOfResource(const TgkResource* Resource) const
{
    const auto it = std::find(m_resources.begin(), m_resources.end(), Resource);
    return it == m_resources.end() ? -1 : int(it - m_resources.begin());
}

TgkResource* TgkCustomResourceAllocationChart::FindResource(const QString& Name, bool CaseSensitive) const
{
    // The first row that matches wins. Without CaseSensitive, a search for "ABC" returns an
    // earlier row "abc" even if a later one matches exactly.
    for (TgkResource* r : m_resources) {
        if (r->Name() == Name || (!CaseSensitive && r->Name().compare(Name, Qt::CaseInsensitive) == 0))
            return r;
    }
    return nullptr;
}

void TgkCustomResourceAllocationChart::Clear()
{
    // An empty board stays silent: no data change is reported.
    if (m_resources.empty())
        return;
    BeginUpdate();
    auto unlock = ScopeExit([this] { EndUpdate(); });
    {
        m_clearing = true;
        auto done = ScopeExit([this] { m_clearing = false; });
        std::vector<TgkResource*> rows;
        // The list is emptied before the rows are deleted, so code that runs during the deletes
        // finds no rows instead of dangling pointers.
        rows.swap(m_resources);
        for (TgkResource* r : rows)
            delete r;
        m_selection.clear();
    }
    // The controller may still refer to a deleted row or bar, so it is reset before handlers hear
    // of the change.
    m_mouse->Reset();
    DataChanged();
}

TgkResourceAllocation* TgkCustomResourceAllocationChart::FirstAllocation() const
{
    TgkResourceAllocation* first = nullptr;
    for (TgkResource* r : m_resources) {
        TgkResourceAllocation* a = r->FirstAllocation();
        // The strict comparison keeps the upper row's bar when two start at the same moment.
        if (a && (!first || double(a->StartAt()) < double(first->StartAt())))
            first = a;
    }
    return first;
}

TgkResourceAllocation* TgkCustomResourceAllocationChart::LastAllocation() const
{
    TgkResourceAllocation* last = nullptr;
    for (TgkResource* r : m_resources) {
        TgkResourceAllocation* a = r->LastAllocation();
        // Rows are compared by end time, so a long bar that began early can be the last one.
        if (a && (!last || double(a->EndAt()) > double(last->EndAt())))
            last = a;
    }
    return last;
}

void TgkCustomResourceAllocationChart::SortResources(const TgkResourceCompare& Compare, void* Context)
{
    if (!Compare)
        return;
    // A negative result puts a before b. Rows that compare equal keep their order. This counts as
    // a view change only, so OnDataChange is not raised.
    std::stable_sort(m_resources.begin(), m_resources.end(),
                     [&](TgkResource* a, TgkResource* b) { return Compare(Context, a, b) < 0; });
    Redraw();
}

void TgkCustomResourceAllocationChart::SortAllocations()
{
    // One update spans all rows, so the redraws they ask for are merged into one.
    BeginUpdate();
    auto unlock = ScopeExit([this] { EndUpdate(); });
    for (TgkResource* r : m_resources) {
        r->SortAllocations();
        r->Changed();
    }
}

// --- selection

TgkResourceAllocation* TgkCustomResourceAllocationChart::SelectedAllocations(int Index) const
{
    if (Index < 0 || Index >= SelectedCount())
        return nullptr;
    return m_selection[size_t(Index)];
}

void TgkCustomResourceAllocationChart::ClearSelectionExcept(TgkResourceAllocation* Allocation)
{
    BeginUpdate();
    auto unlock = ScopeExit([this] { EndUpdate(); });
    // A copy is walked because SetSelected(false) leads back to ForgetAllocation, which erases
    // from m_selection. The most recently selected bar is dropped first.
    const std::vector<TgkResourceAllocation*> selected = m_selection;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        if (*it != Allocation)
            (*it)->SetSelected(false);
    }
    m_selection.clear();
    // AllocationSelectedChanged calls this before the new bar is in the list, so the list is
    // rebuilt from the bar's own flag. A null Allocation leaves it empty.
    if (Allocation && Allocation->Selected())
        m_selection.push_back(Allocation);
}

void TgkCustomResourceAllocationChart::SelectInRect(TRect Rect)
{
    // A plain click gives an empty rectangle. One pixel is added so that it can still hit a bar:
    // Left = Right = 40 becomes 40 to 41.
    if (Rect.Left == Rect.Right)
        ++Rect.Right;
    if (Rect.Top == Rect.Bottom)
        ++Rect.Bottom;
    // A negative top index means no row is on screen.
    if (m_topIndex < 0)
        return;
    BeginUpdate();
    auto unlock = ScopeExit([this] { EndUpdate(); });
    // m_bottomIndex may date from an earlier drawing with more rows, hence the second limit.
    for (int i = m_topIndex; i <= m_bottomIndex && i < ResourceCount(); ++i) {
        TgkResource* r = m_resources[size_t(i)];
        for (int j = 0; j < r->AllocationCount(); ++j) {
            TgkResourceAllocation* a = r->Allocations(j);
            // Bars are toggled, so sweeping over a selected bar deselects it.
            if (a->DisplayRect() != NoRect && a->DisplayRect().Intersects(Rect))
                a->SetSelected(!a->Selected());
        }
    }
}

void TgkCustomResourceAllocationChart::AllocationSelectedChanged(TgkResourceAllocation* Allocation)
{
    // SetSelected has already stored the flag when this runs, so the branch follows the new state.
    if (Allocation->Selected()) {
        // In single selection the other bars go first. Their calls come back here with the flag
        // off and take the other branch, so the recursion ends there.
        if (!m_options.Has(racMultiSelect))
            ClearSelectionExcept(Allocation);
        // ClearSelectionExcept may have added the bar already; the search keeps it from being
        // listed twice.
        if (std::find(m_selection.begin(), m_selection.end(), Allocation) == m_selection.end())
            m_selection.push_back(Allocation);
    } else {
        ForgetAllocation(Allocation);
    }
    // Handlers run once the selection list is up to date.
    if (OnAllocationSelectionChange)
        OnAllocationSelectionChange(this, Allocation->Resource(), Allocation);
    Redraw();
}

void TgkCustomResourceAllocationChart::ForgetAllocation(TgkResourceAllocation* Allocation)
{
    const auto it = std::find(m_selection.begin(), m_selection.end(), Allocation);
    if (it != m_selection.end())
        m_selection.erase(it);
    // The controller must drop the bar too, whether or not it was selected.
    m_mouse->Forget(Allocation);
}

void TgkCustomResourceAllocationChart::ForgetResource(TgkResource* Resource)
{
    // Takes the row's bars out of the selection and the controller, then the row out of the list.
    // The row itself is not deleted here.
    for (int i = 0; i < Resource->AllocationCount(); ++i)
        ForgetAllocation(Resource->Allocations(i));
    const auto it = std::find(m_resources.begin(), m_resources.end(), Resource);
    if (it != m_resources.end())
        m_resources.erase(it);
    m_mouse->Forget(Resource);
    DataChanged();
}

// --- time range

void TgkCustomResourceAllocationChart::SetStartAt(TDateTime Value)
{
    if (double(Value) == double(m_startAt))
        return;
    // While loading, the two ends arrive one at a time and may cross for a moment: going from
    // 10-17 to 20-27, a start of 20 lies past the old end 17. Loaded checks the order afterwards.
    // Outside loading, such a move needs SetDateRange.
    if (!m_loading && !(double(Value) < double(m_endAt)))
        throw EgkBadValueException(QStringLiteral("StartAt must be before EndAt"));
    m_startAt = Value;
    if (m_loading)
        return;
    Redraw();
    if (OnDateRangeChange)
        OnDateRangeChange(this);
}

void TgkCustomResourceAllocationChart::SetEndAt(TDateTime Value)
{
    if (double(Value) == double(m_endAt))
        return;
    // The mirror of the check in SetStartAt, with the same exemption while loading.
    if (!m_loading && !(double(Value) > double(m_startAt)))
        throw EgkBadValueException(QStringLiteral("EndAt must be after StartAt"));
    m_endAt = Value;
    if (m_loading)
        return;
    Redraw();
    if (OnDateRangeChange)
        OnDateRangeChange(this);
}

void TgkCustomResourceAllocationChart::Loaded()
{
    // Cleared first, since Redraw returns at once while it is set.
    m_loading = false;
    // A reversed or empty range becomes one day long: start 10 and end 8 give 10 to 11.
    if (!(double(m_endAt) > double(m_startAt)))
        m_endAt = double(m_startAt) + 1;
    Redraw();
}

void TgkCustomResourceAllocationChart::SetDateRange(TDateTime AStartAt, TDateTime AEndAt)
{
    if (!(double(AStartAt) < double(AEndAt)))
        throw EgkBadValueException(QStringLiteral("EndAt must be after StartAt"));
    // Both ends change together, so no half-updated range is drawn. The event is raised even if
    // the range is the same as before.
    m_startAt = AStartAt;
    m_endAt = AEndAt;
    Redraw();
    if (OnDateRangeChange)
        OnDateRangeChange(this);
}

void TgkCustomResourceAllocationChart::ShiftDateRange(double Delta)
{
    // Both ends move by the same number of days, so the length is kept. OnDateRangeChange is not
    // raised.
    m_startAt = double(m_startAt) + Delta;
    m_endAt = double(m_endAt) + Delta;
    Redraw();
}

void TgkCustomResourceAllocationChart::SetRangeDirect(TDateTime AStartAt, TDateTime AEndAt)
{
    // Stores without check, redraw or event; the caller answers for the order of the ends and for
    // drawing.
    m_startAt = AStartAt;
    m_endAt = AEndAt;
}

QString TgkCustomResourceAllocationChart::DateText(TDateTime DateTime) const
{
    const QString& format = m_appearance->DateFormat();
    // An empty format falls back to the short date format of the settings; TimeText falls back to
    // the long time format.
    return FormatDateTime(format.isEmpty() ? FormatSettings().ShortDateFormat : format, DateTime);
}

QString TgkCustomResourceAllocationChart::TimeText(TDateTime DateTime) const
{
    const QString& format = m_appearance->TimeFormat();
    return FormatDateTime(format.isEmpty() ? FormatSettings().LongTimeFormat : format, DateTime);
}

// --- geometry

int TgkCustomResourceAllocationChart::DateTimeToX(TDateTime DateTime) const
{
    // The result depends on m_plotRect, which can change with a drawing, so pixel positions should
    // not be kept across one.
    return GkChartGeometry::DateTimeToX(DateTime, m_startAt, m_endAt, m_plotRect);
}

TDateTime TgkCustomResourceAllocationChart::XToDateTime(int X) const
{
    return GkChartGeometry::XToDateTime(X, m_startAt, m_endAt, m_plotRect);
}

TDateTime TgkCustomResourceAllocationChart::RoundTime(TDateTime DateTime) const
{
    return GkChartGeometry::RoundTime(DateTime, m_roundTo);
}

bool TgkCustomResourceAllocationChart::PressIsDoubleClick() const
{
    return m_mouse->PressIsDoubleClick();
}

TPoint TgkCustomResourceAllocationChart::MapPoint(const TPoint& Point) const
{
    return m_dayMetrics->MapPoint(Point);
}

TgkResource* TgkCustomResourceAllocationChart::ResourceAtY(int Y, bool ExactOnly) const
{
    if (m_topIndex < 0)
        return nullptr;
    TgkResource* nearest = nullptr;
    int best = 0;
    for (int i = m_topIndex; i <= m_bottomIndex && i < ResourceCount(); ++i) {
        TgkResource* r = m_resources[size_t(i)];
        // A bound of -1 marks a row that has not been laid out.
        if (r->Top() == -1 || r->Bottom() == -1)
            continue;
        // The bottom edge is excluded, so a Y shared by two rows belongs to the lower one.
        if (r->Top() <= Y && Y < r->Bottom())
            return r;
        // Outside every row, the nearest centre counts. With rows at 20-40 and 40-60, Y = 70 is 40
        // from the first centre and 20 from the second, so the second is returned.
        const int distance = std::abs((r->Top() + r->Bottom()) / 2 - Y);
        if (!nearest || distance < best) {
            nearest = r;
            best = distance;
        }
    }
    return ExactOnly ? nullptr : nearest;
}

TgkResource* TgkCustomResourceAllocationChart::TopResource() const
{
    return Resources(m_topIndex);
}

void TgkCustomResourceAllocationChart::SetTopIndex(int Value)
{
    // When all rows fit, there is nothing to scroll and the request is dropped.
    if (m_visibleRowCount < ResourceCount())
        SetScrollPosition(Value);
}

void TgkCustomResourceAllocationChart::SetBottomIndex(int Value)
{
    // With four rows visible, a Value of 9 scrolls to 6, which shows rows 6 to 9. A Value below
    // the visible count is ignored.
    if (m_visibleRowCount < ResourceCount() && Value >= m_visibleRowCount)
        SetScrollPosition(Value - m_visibleRowCount + 1);
}

void TgkCustomResourceAllocationChart::SetTopResource(TgkResource* Value)
{
    const int index = IndexOfResource(Value);
    // A row that is not on this board gives -1 and is ignored.
    if (index >= 0)
        SetTopIndex(index);
}

void TgkCustomResourceAllocationChart::SetScrollPosition(int Value)
{
    const int position = std::clamp(Value, 0, std::max(m_scrollMax, 0));
    if (position == m_scrollPosition)
        return;
    {
        // The signal is blocked so that ScrollBarChanged runs once, through the direct call below.
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setValue(position);
    }
    ScrollBarChanged(position);
}

void TgkCustomResourceAllocationChart::ScrollBarChanged(int Value)
{
    // A change made to the scroll bar during drawing must not start another redraw.
    if (m_painting)
        return;
    m_scrollPosition = Value;
    // A scroll bar that took the focus hands it to the chart's parent, if that accepts focus.
    if (m_scrollBar->hasFocus() && parentWidget() && parentWidget()->focusPolicy() != Qt::NoFocus)
        parentWidget()->setFocus();
    Redraw();
    if (OnVerticalScroll)
        OnVerticalScroll(m_scrollBar);
}

void TgkCustomResourceAllocationChart::CorrectScrollPosition()
{
    if (m_visibleRowCount < ResourceCount()) {
        // Keeps the last page full. With m_scrollMax 9 and four rows visible, position 7 gives 11,
        // which is past 9, so it becomes 6.
        if (m_scrollPosition + m_visibleRowCount > m_scrollMax)
            m_scrollPosition = std::max(0, m_scrollMax - m_visibleRowCount + 1);
    } else {
        m_scrollPosition = 0;
    }
}

bool TgkCustomResourceAllocationChart::DoMouseWheel(Qt::KeyboardModifiers, int WheelDelta, const TPoint&)
{
    // Without a usable scroll bar the wheel is reported as unhandled.
    if (m_scrollBar->isHidden() || !m_scrollBar->isEnabled())
        return false;
    if (WheelDelta < 0) {
        // One event moves one row, whatever the size of WheelDelta. At either end the result is
        // false, and wheelEvent then leaves the event to the parent.
        if (m_scrollPosition < m_scrollMax - m_visibleRowCount + 1) {
            SetScrollPosition(m_scrollPosition + 1);
            return true;
        }
    } else if (WheelDelta > 0) {
        if (m_scrollPosition > 0) {
            SetScrollPosition(m_scrollPosition - 1);
            return true;
        }
    }
    return false;
}

// --- update batching

void TgkCustomResourceAllocationChart::EndUpdate()
{
    // An unmatched call cannot take the count below zero.
    if (m_updateCount > 0)
        --m_updateCount;
    if (m_updateCount > 0)
        return;
    // The flags are copied and cleared first, because the calls below run handlers that may open
    // updates and set them again.
    const bool data = m_pendingDataChanged;
    const bool redraw = m_pendingRedraw;
    m_pendingDataChanged = false;
    m_pendingRedraw = false;
    if (data)
        DataChanged(); // redraws as well
    else if (redraw)
        Redraw();
}

void TgkCustomResourceAllocationChart::Redraw()
{
    if (m_loading || m_destroying)
        return;
    if (m_updateCount > 0) {
        m_pendingRedraw = true;
        return;
    }
    // A hidden chart is only marked; its picture is rebuilt at the next paint. A visible one
    // repaints at once, before this returns.
    m_stale = true;
    if (isVisible() && !m_painting)
        repaint();
}

void TgkCustomResourceAllocationChart::DataChanged()
{
    if (m_loading || m_destroying)
        return;
    if (m_updateCount > 0) {
        m_pendingDataChanged = true;
        return;
    }
    // Sorting comes before the events, so handlers see the bars in order. Rows without the
    // unsorted mark are skipped.
    if (m_options.Has(racSortAllocations)) {
        for (TgkResource* r : m_resources) {
            if (r->Unsorted())
                r->SortAllocations();
        }
    }
    // OnChange is a fallback, raised only when OnDataChange has no handler.
    if (OnDataChange)
        OnDataChange(this);
    else if (OnChange)
        OnChange(this);
    Redraw();
}

void TgkCustomResourceAllocationChart::Invalidate()
{
    // Unlike Redraw, this ignores open updates and leaves the painting to the event loop.
    m_stale = true;
    update();
}

// --- properties

void TgkCustomResourceAllocationChart::SetCursor(TCursor Value)
{
    m_cursor = Value;
    // The controller's cursor is replaced too, since ApplyCursor reads that one.
    m_mouse->SetShownCursor(Value);
    ApplyCursor();
}

void TgkCustomResourceAllocationChart::SetScreenCursor(TCursor Value)
{
    m_screenCursor = Value;
    ApplyCursor();
}

void TgkCustomResourceAllocationChart::ApplyCursor()
{
    // A screen cursor overrides the controller's until it is set back to crDefault.
    const TCursor shown = m_screenCursor != crDefault ? m_screenCursor : m_mouse->ShownCursor();
    setCursor(QCursor(CursorShape(shown)));
}

void TgkCustomResourceAllocationChart::SetOptions(TgkResourceAllocationChartOptions Value)
{
    if (Value == m_options)
        return;
    BeginUpdate();
    auto unlock = ScopeExit([this] { EndUpdate(); });
    // The old set is kept because the steps below compare both, while the methods they call
    // already read the new m_options.
    const TgkResourceAllocationChartOptions old = m_options;
    const auto turned = [&](TgkResourceAllocationChartOption o) { return old.Has(o) != Value.Has(o); };
    bool redraw = false;
    m_options = Value;
    if (old.Has(racAutoHint) && !Value.Has(racAutoHint)) {
        m_hint.clear();
        m_showHint = true;
    }
    // The focus rectangle matters only while the chart has the focus.
    if (turned(racShowFocusRect) && hasFocus())
        redraw = true;
    for (auto o : {racDateAxisAtTop, racDateAxisAtBottom, racOwnerDrawAllocations, racOwnerDrawDateLabels,
                   racOwnerDrawResourceNames}) {
        if (turned(o))
            redraw = true;
    }
    // Leaving multi-selection keeps the bar at the end of the list, the one selected last.
    if (old.Has(racMultiSelect) && !Value.Has(racMultiSelect) && !m_selection.empty())
        ClearSelectionExcept(m_selection.back());
    // Bars added while sorting was off are put in order now.
    if (!old.Has(racSortAllocations) && Value.Has(racSortAllocations))
        SortAllocations();
    if (turned(racScrollBarOnlyIfNecessary)) {
        redraw = true;
        // With the option gone, the scroll bar must show even if it had been hidden.
        if (!Value.Has(racScrollBarOnlyIfNecessary))
            m_scrollBar->setVisible(true);
    }
    if (redraw)
        Redraw();
}

void TgkCustomResourceAllocationChart::SetBevelInner(TBevelCut Value)
{
    m_bevelInner = Value;
    Redraw();
}

void TgkCustomResourceAllocationChart::SetBevelOuter(TBevelCut Value)
{
    m_bevelOuter = Value;
    Redraw();
}

void TgkCustomResourceAllocationChart::SetBevelWidth(int Value)
{
    // A bevel is at least one pixel wide, while a border may be 0.
    m_bevelWidth = std::max(Value, 1);
    Redraw();
}

void TgkCustomResourceAllocationChart::SetBorderWidth(int Value)
{
    m_borderWidth = std::max(Value, 0);
    Redraw();
}

void TgkCustomResourceAllocationChart::SetColor(TColor Value)
{
    m_color = Value;
    Redraw();
}

// --- painting

void TgkCustomResourceAllocationChart::RefreshPicture()
{
    // A change of size needs a new image, whose pixels are undefined until drawn, so it is marked
    // stale as well.
    if (m_bitmap.size() != size()) {
        m_bitmap = QImage(size(), QImage::Format_RGB32);
        m_stale = true;
    }
    // A widget without area gives a null image, which cannot be painted on.
    if (!m_stale || m_bitmap.isNull())
        return;
    m_painting = true;
    // The guard covers an exception during drawing. On the normal path the flag is cleared by hand
    // below, before handlers run.
    auto done = ScopeExit([this] { m_painting = false; });
    const TRect before = m_plotRect;
    m_mouse->ForgetDragRect();
    // Rows may have gone since the last drawing, so the position is corrected before it is used as
    // the top index.
    CorrectScrollPosition();
    {
        QPainter canvas(&m_bitmap);
        DrawChart(&canvas, TRect{0, 0, width(), height()}, true, *m_appearance, m_scrollPosition);
    }
    // Cleared before the events, so that a handler which marks the picture stale again is not
    // overruled.
    m_stale = false;
    m_painting = false;
    if (m_plotRect != before && OnPlotRectChange)
        OnPlotRectChange(this);
    if (OnBitmapRedrawn)
        OnBitmapRedrawn(this);
}

void TgkCustomResourceAllocationChart::DrawChart(QPainter* Canvas, const TRect& Rect, bool ShowScrollBar,
                                                 const TgkResourceAllocationChartAppearance& Appearance, int ATopIndex)
{
    m_painter->DrawChart(Canvas, Rect, ShowScrollBar, Appearance, ATopIndex);
}

void TgkCustomResourceAllocationChart::paintEvent(QPaintEvent*)
{
    // Stops a paint request raised from within the drawing.
    if (m_painting)
        return;
    if (OnBeforePaint)
        OnBeforePaint(this);
    RefreshPicture();
    {
        QPainter screen(this);
        screen.drawImage(0, 0, m_bitmap);
        // Drag feedback goes on the screen and not into the image, so the next paint removes it
        // without redrawing the chart.
        m_mouse->PaintFeedback(screen);
    }
    if (OnAfterPaint)
        OnAfterPaint(this);
}

void TgkCustomResourceAllocationChart::resizeEvent(QResizeEvent* event)
{
    // The next paint then rebuilds the picture before OnResize's effects are shown.
    m_stale = true;
    QWidget::resizeEvent(event);
    if (OnResize)
        OnResize(this);
}

// --- mouse, focus and keys

void TgkCustomResourceAllocationChart::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y,
                                                 bool DoubleClick)
{
    m_mouse->Press(Button, Shift, TPoint{X, Y}, DoubleClick);
}

void TgkCustomResourceAllocationChart::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    m_mouse->Move(Shift, TPoint{X, Y});
}

void TgkCustomResourceAllocationChart::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    m_mouse->Release(Button, Shift, TPoint{X, Y});
}

void TgkCustomResourceAllocationChart::CancelMouseState()
{
    m_mouse->Cancel();
}

void TgkCustomResourceAllocationChart::mousePressEvent(QMouseEvent* event)
{
    const TPoint p = ToPoint(event->position().toPoint());
    MouseDown(event->button(), event->modifiers(), p.X, p.Y, false);
}

void TgkCustomResourceAllocationChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    const TPoint p = ToPoint(event->position().toPoint());
    // Qt sends the second press of a double click here instead of to mousePressEvent, so it must
    // be passed on as a press too.
    MouseDown(event->button(), event->modifiers(), p.X, p.Y, true);
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}

void TgkCustomResourceAllocationChart::mouseMoveEvent(QMouseEvent* event)
{
    const TPoint p = ToPoint(event->position().toPoint());
    MouseMove(event->modifiers(), p.X, p.Y);
}

void TgkCustomResourceAllocationChart::mouseReleaseEvent(QMouseEvent* event)
{
    const TPoint p = ToPoint(event->position().toPoint());
    MouseUp(event->button(), event->modifiers(), p.X, p.Y);
    // A click counts only if the left button is released inside the chart; the controller has
    // finished with the release by then.
    if (event->button() == Qt::LeftButton && OnClick && rect().contains(event->position().toPoint()))
        OnClick(this);
}

void TgkCustomResourceAllocationChart::wheelEvent(QWheelEvent* event)
{
    const TPoint p = ToPoint(event->position().toPoint());
    const int delta = event->angleDelta().y();
    bool handled = false;
    // A handler that sets handled suppresses the chart's own scrolling.
    if (OnMouseWheel)
        OnMouseWheel(this, event->modifiers(), delta, p, handled);
    if (!handled)
        handled = DoMouseWheel(event->modifiers(), delta, p);
    // An event that is not accepted travels on to the parent widget, which may scroll instead.
    event->setAccepted(handled);
}

void TgkCustomResourceAllocationChart::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    Redraw();
    if (OnEnter)
        OnEnter(this);
}

void TgkCustomResourceAllocationChart::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // A drag must not stay open once the focus is elsewhere.
    CancelMouseState();
    Redraw();
    if (OnExit)
        OnExit(this);
}

bool TgkCustomResourceAllocationChart::event(QEvent* event)
{
    // Tab and Shift+Tab reach the key handling instead of moving the focus when asked for.
    if (event->type() == QEvent::KeyPress && m_options.Has(racWantTabKeys)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // QWidget::event would try to move the focus on Tab before it came to keyPressEvent.
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

bool TgkCustomResourceAllocationChart::focusNextPrevChild(bool next)
{
    // The second half of keeping Tab: Qt asks here before it moves the focus, and false refuses.
    if (m_options.Has(racWantTabKeys))
        return false;
    return QWidget::focusNextPrevChild(next);
}

void TgkCustomResourceAllocationChart::keyPressEvent(QKeyEvent* event)
{
    const int k = event->key();
    const bool arrow = k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down;
    const bool tab = k == Qt::Key_Tab || k == Qt::Key_Backtab;
    // Arrows and Tab each need their own option. Other keys, such as Enter, go to OnKeyDown in any
    // case.
    if ((arrow && !m_options.Has(racWantArrowKeys)) || (tab && !m_options.Has(racWantTabKeys))) {
        event->ignore(); // the dialog's own navigation takes it
        return;
    }
    int key = k;
    if (OnKeyDown)
        OnKeyDown(this, key, event->modifiers());
    event->accept();
}

void TgkCustomResourceAllocationChart::keyReleaseEvent(QKeyEvent* event)
{
    // Releases are not filtered, so OnKeyUp also reports arrow keys whose press was left to the
    // dialog.
    int key = event->key();
    if (OnKeyUp)
        OnKeyUp(this, key, event->modifiers());
    event->accept();
}
