/*
 * Declares the chart widget and the callback types through which an application watches and steers
 * it. Mouse input goes from the Qt event overrides to MouseDown, MouseMove and MouseUp, while
 * drawing goes to a cached image that RefreshPicture updates when it is stale. Painter, mouse
 * controller, day metrics and appearance are helper objects owned by the widget, and the first two
 * are friends with access to its private range, selection and scroll state. Several changes in a
 * row belong between BeginUpdate and EndUpdate, and the loading of a form between BeginLoading and
 * Loaded.
 */
#pragma once

#include "planningboard/GkDayMetrics.h"
#include "planningboard/GkResource.h"
#include "planningboard/GkResourceAllocation.h"
#include "planningboard/GkResourceAllocationChartAppearance.h"
#include "planningboard/GkTypes.h"

#include "vcl/DateTime.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QBrush;
class QPainter;
class QPen;
class QScrollBar;
class TgkChartPainter;
class TgkMouseController;

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TgkDragPlotEvent = std::function<void(QObject* Sender, TDateTime& StartDateTime, TDateTime& EndDateTime)>;
using TgkDragPlotStartEvent = std::function<void(QObject* Sender, bool& AllowDrag)>;
using TgkResourceEvent = std::function<void(QObject* Sender, TgkResource* Resource)>;
using TgkAdjustPlotRectEvent = std::function<void(QObject* Sender, QPainter* Canvas, TRect& PlotRect)>;
using TgkOnAdjustDragRect = std::function<void(QObject* Sender, TgkResourceAllocation* Allocation, TRect& Rct)>;
using TgkAllocationEvent =
    std::function<void(QObject* Sender, TgkResource* Resource, TgkResourceAllocation* Allocation)>;
using TgkAllocationDragEvent =
    std::function<void(QObject* Sender, TgkResource* Resource, TgkResourceAllocation* Allocation,
                       TDateTime& StartDateTime, TDateTime& EndDateTime, bool& AllowDrag)>;
using TgkAllocationDragStartEvent =
    std::function<void(QObject* Sender, TgkResource* Resource, TgkResourceAllocation* Allocation, bool& AllowDrag)>;
using TgkAllocationDragQueryEvent =
    std::function<void(QObject* Sender, TgkResource* Resource, TgkResourceAllocation* Allocation,
                       TDateTime StartDateTime, TDateTime EndDateTime, bool& AllowDrag)>;
using TgkAllocationDrawEvent = std::function<void(QObject* Sender, TgkResource* Resource,
                                                  TgkResourceAllocation* Allocation, QPen& Pen, QBrush& Brush)>;
using TgkAllocationAutoHintEvent =
    std::function<void(QObject* Sender, TgkResource* Resource, TgkResourceAllocation* Allocation,
                       TDateTime StartDateTime, TDateTime EndDateTime, TgkResource* ToResource, QString& Hint)>;
using TgkAllocationOwnerDrawEvent = std::function<void(
    QObject* Sender, TgkResource* Resource, TgkResourceAllocation* Allocation, QPainter* Canvas, const TRect& Rct)>;
using TgkDrawResourceNameEvent =
    std::function<void(QObject* Sender, TgkResource* Resource, TColor& Color, TColor& BkColor)>;
using TgkGetDateTimeEvent = std::function<void(QObject* Sender, TDateTime& DateTime)>;
using TgkGetDateTimeLabelEvent =
    std::function<void(QObject* Sender, TDateTime DateTime, QString& DateText, QString& TimeText)>;
using TgkAllocationDragOverResourceEvent = std::function<void(
    QObject* Sender, TgkResource* FromResource, TgkResource* ToResource, TgkResourceAllocation* Allocation,
    TDateTime& StartDateTime, TDateTime& EndDateTime, bool& AllowDrag)>;
using TgkAllocationSwitchResourceEvent = std::function<void(
    QObject* Sender, TgkResource* FromResource, TgkResource* ToResource, TgkResourceAllocation* Allocation)>;
using TgkAllocationSwitchResourceQueryEvent = std::function<void(
    QObject* Sender, TgkResource* FromResource, TgkResource* ToResource, TgkResourceAllocation* Allocation,
    TDateTime StartDateTime, TDateTime EndDateTime, bool& AllowDrag)>;
using TgkGetPlotBackgroundEvent = std::function<void(QObject* Sender, QPainter* Canvas, TDateTime StartDateTime,
                                                     TDateTime EndDateTime, TColor& Color)>;
using TgkDrawProgressEvent =
    std::function<void(QObject* Sender, QPainter* Canvas, const TRect& DrawRect, TgkDrawProgress Progress)>;
using TgkOwnerDrawDateLabelEvent = std::function<void(QObject* Sender, QPainter* Canvas, int x, TDateTime DateTime)>;
using TgkOwnerDrawResourceNameEvent =
    std::function<void(QObject* Sender, TgkResource* Resource, QPainter* Canvas, const TRect& Rct)>;
using TgkResourceNameAutoHintEvent = std::function<void(QObject* Sender, TgkResource* Resource, QString& Hint)>;
using TgkCustomHintEvent = std::function<void(QObject* Sender, QString& Hint)>;
using TgkMouseEvent =
    std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TgkMouseMoveEvent = std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TgkMouseWheelEvent = std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int WheelDelta,
                                              const TPoint& MousePos, bool& Handled)>;
using TgkKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;

// Compare(Context, Resource1, Resource2): below 0, 0 or above 0.
using TgkResourceCompare = std::function<int(void* Context, TgkResource* Resource1, TgkResource* Resource2)>;

// The planning board: resources as rows, their allocations as bars on a time axis, drawn
// into a cached picture, with drag, stretch, rubber-band and plot-drag handling.
class TgkCustomResourceAllocationChart : public QWidget
{
    Q_OBJECT
public:
    // With a parent, Qt deletes the chart together with that parent; without one, the creator has
    // to delete it.
    explicit TgkCustomResourceAllocationChart(QWidget* parent = nullptr);
    // Has to be defined where TgkChartPainter and TgkMouseController are complete types, because
    // the unique_ptr members delete them and this header only forward-declares both. Defaulting it
    // here would not compile in files that lack those definitions.
    ~TgkCustomResourceAllocationChart() override;

    // --- rows and bars
    TgkResource* AddResource(const QString& Name, TColor Color = clBlue, TgkAllocationShape Shape = asRectangle);
    TgkResource* InsertResource(int Index, const QString& Name, TColor Color = clBlue,
                                TgkAllocationShape Shape = asRectangle);
    // Cast to int so that index arithmetic stays signed: on an empty board ResourceCount() - 1 is
    // -1, while size() - 1 would wrap to a huge unsigned value.
    int ResourceCount() const { return int(m_resources.size()); }
    TgkResource* Resources(int Index) const;
    int IndexOfResource(const TgkResource* Resource) const;
    TgkResource* FindResource(const QString& Name, bool CaseSensitive) const;
    void Clear();
    TgkResourceAllocation* FirstAllocation() const;
    TgkResourceAllocation* LastAllocation() const;
    // Context is the untyped pointer that TgkResourceCompare takes as its first argument. A lambda
    // can capture what it needs instead and ignore it.
    void SortResources(const TgkResourceCompare& Compare, void* Context);
    void SortAllocations();

    // --- selection
    int SelectedCount() const { return int(m_selection.size()); }
    TgkResourceAllocation* SelectedAllocations(int Index) const;
    // No selected allocation equals nullptr, so the exception spares none and the whole selection
    // goes.
    void ClearSelection() { ClearSelectionExcept(nullptr); }
    void ClearSelectionExcept(TgkResourceAllocation* Allocation);
    void SelectInRect(TRect Rect);

    // --- time range
    TDateTime StartAt() const { return m_startAt; }
    void SetStartAt(TDateTime Value);
    TDateTime EndAt() const { return m_endAt; }
    void SetEndAt(TDateTime Value);
    // Takes both ends in one call. Going from days 10 to 12 to days 20 to 22 with the single
    // setters would bring the new start 20 up against the old end 12 first; here there is no such
    // in-between range.
    void SetDateRange(TDateTime AStartAt, TDateTime AEndAt);
    void ShiftDateRange(double Delta);
    QString DateText(TDateTime DateTime) const;
    QString TimeText(TDateTime DateTime) const;

    // --- geometry of the last paint
    int DateTimeToX(TDateTime DateTime) const;
    TDateTime XToDateTime(int X) const;
    TDateTime RoundTime(TDateTime DateTime) const;
    TgkResource* ResourceAtY(int Y, bool ExactOnly) const;
    // Returns a reference to the member, not a copy, so its contents change when the layout does.
    // Copy the rectangle to compare it with a later one.
    const TRect& PlotRect() const { return m_plotRect; }
    int TopIndex() const { return m_topIndex; }
    void SetTopIndex(int Value);
    int BottomIndex() const { return m_bottomIndex; }
    void SetBottomIndex(int Value);
    TgkResource* TopResource() const;
    void SetTopResource(TgkResource* Value);
    int VisibleRowCount() const { return m_visibleRowCount; }
    // The chart keeps ownership: callers must not delete the object or hold the pointer beyond the
    // chart's life.
    TgkDayMetrics* DayMetrics() const { return m_dayMetrics.get(); }

    // --- update batching
    void BeginUpdate() { ++m_updateCount; }
    // Closes one BeginUpdate, which does no more than add 1 to m_updateCount. Pairs can therefore
    // nest: two BeginUpdate calls bring the count to 2 and need two EndUpdate calls. Make sure it
    // runs on every way out, exceptions included, as the appearance's Assign does with a scope
    // guard.
    void EndUpdate();
    void Redraw();
    void DataChanged();
    void Invalidate();
    // Form loading: setters skip their range checks until Loaded, which repairs EndAt.
    void BeginLoading() { m_loading = true; }
    // Ends the phase opened by BeginLoading. That one sets a flag and not a counter, so loading
    // phases do not nest the way update pairs do.
    void Loaded();
    bool Loading() const { return m_loading; }

    // --- properties
    TgkResourceAllocationChartAppearance* ChartAppearance() const { return m_appearance.get(); }
    // Copies the values into the chart's own appearance object. The caller keeps its object, and
    // pointers obtained earlier from ChartAppearance() stay valid.
    void SetChartAppearance(const TgkResourceAllocationChartAppearance& Value) { m_appearance->Assign(Value); }
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor Value);
    TCursor DragCursor() const { return m_dragCursor; }
    // Stores the number only; a cursor already on the screen is not touched from here.
    void SetDragCursor(TCursor Value) { m_dragCursor = Value; }
    TgkDateTimeStyle HintStyle() const { return m_hintStyle; }
    void SetHintStyle(TgkDateTimeStyle Value) { m_hintStyle = Value; }
    unsigned MinimumDrag() const { return m_minimumDrag; }
    // The parameter is unsigned, so a negative int passed in wraps around: -1 turns into the
    // largest unsigned value, not 0.
    void SetMinimumDrag(unsigned Value) { m_minimumDrag = Value; }
    TgkResourceAllocationChartOptions Options() const { return m_options; }
    void SetOptions(TgkResourceAllocationChartOptions Value);
    bool OwnsAnyObject() const { return m_ownsAnyObject; }
    void SetOwnsAnyObject(bool Value) { m_ownsAnyObject = Value; }
    QObject* AnyObject() const { return m_anyObject; }
    // Replaces the pointer and nothing else. The object held before is not deleted here, whatever
    // OwnsAnyObject says, so a caller that swaps an owned object still has the old one to deal
    // with.
    void SetAnyObject(QObject* Value) { m_anyObject = Value; }
    double RoundTo() const { return m_roundTo; }
    // Kept without a check or a redraw. A step of 0 or below is stored as given, and code that
    // reads RoundTo has to allow for it.
    void SetRoundTo(double Value) { m_roundTo = Value; }
    unsigned SizingHandleWidth() const { return m_sizingHandleWidth; }
    void SetSizingHandleWidth(unsigned Value) { m_sizingHandleWidth = Value; }
    QString Version() const { return GkVersion; }
    // Drops its argument, so Version() goes on returning GkVersion whatever is assigned.
    void SetVersion(const QString&) {}
    const QString& Hint() const { return m_hint; }
    // The text lives in a member of this class, apart from QWidget's own toolTip; setting one does
    // not change the other.
    void SetHint(const QString& Value) { m_hint = Value; }
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool Value) { m_showHint = Value; }
    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int Value);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int Value);
    // The panel colour, used for the border frame.
    TColor Color() const { return m_color; }
    void SetColor(TColor Value);

    // The cached picture and its state.
    const QImage& Bitmap() const { return m_bitmap; }
    // True from construction on, since m_stale starts as true while the image is still empty. Call
    // RefreshPicture before reading Bitmap() if the current state is needed.
    bool PictureStale() const { return m_stale; }
    // Brings the cached picture up to date (resize, layout and drawing when stale).
    void RefreshPicture();
    // Draws the chart onto any canvas; the control uses its bitmap and its client area.
    void DrawChart(QPainter* Canvas, const TRect& Rect, bool ShowScrollBar,
                   const TgkResourceAllocationChartAppearance& Appearance, int ATopIndex);
    QScrollBar* ScrollBar() const { return m_scrollBar; }
    // The cursor set for the whole screen during a drag; crDefault when none.
    TCursor ScreenCursor() const { return m_screenCursor; }

    // The mouse as the platform gives it; X and Y in client pixels. The Qt handlers call these.
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y, bool DoubleClick);
    void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    bool DoMouseWheel(Qt::KeyboardModifiers Shift, int WheelDelta, const TPoint& MousePos);
    // Ends any drag, stretch, plot drag or rubber band without applying it.
    void CancelMouseState();
    // Whether the press OnMouseDown reports is the second of a double click.
    bool PressIsDoubleClick() const;
    // A point of the mouse as the day metrics map it.
    TPoint MapPoint(const TPoint& Point) const;

    // --- events
    TgkOnAdjustDragRect OnAdjustDragRect;
    // Each handler in this block is a std::function: it holds one callable, assigning replaces the
    // previous one, and it is empty until assigned. Calling an empty one throws
    // std::bad_function_call, so test it first. A handler must not outlive the objects its lambda
    // captures by reference.
    TgkAdjustPlotRectEvent OnAdjustPlotRect;
    TNotifyEvent OnAfterPaint;
    TgkAllocationAutoHintEvent OnAllocationAutoHint;
    TgkAllocationEvent OnAllocationClick;
    TgkAllocationEvent OnAllocationDblClick;
    // Both times arrive by reference, so a handler can put other values in their place as well as
    // write AllowDrag. OnAllocationStretch has the same signature.
    TgkAllocationDragEvent OnAllocationDrag;
    TgkAllocationEvent OnAllocationDragCancel;
    TgkAllocationEvent OnAllocationDragEnd;
    TNotifyEvent OnAllocationDragEndAll;
    // Unlike in OnAllocationDrag the times come by value: changes to them are lost, and AllowDrag
    // is the one parameter a handler can answer through.
    TgkAllocationDragQueryEvent OnAllocationDragEndQuery;
    // Gets the resource the drag came from and the one under it, again with both times and
    // AllowDrag open to change.
    TgkAllocationDragOverResourceEvent OnAllocationDragOverResource;
    TgkAllocationDragStartEvent OnAllocationDragStart;
    TgkAllocationDrawEvent OnAllocationDraw;
    TgkAllocationEvent OnAllocationRightClick;
    TgkAllocationEvent OnAllocationSelectionChange;
    TgkAllocationDragEvent OnAllocationStretch;
    TgkAllocationEvent OnAllocationStretchCancel;
    TgkAllocationEvent OnAllocationStretchEnd;
    TgkAllocationDragQueryEvent OnAllocationStretchEndQuery;
    TgkAllocationDragStartEvent OnAllocationStretchStart;
    TgkAllocationSwitchResourceEvent OnAllocationSwitchResource;
    TgkAllocationSwitchResourceQueryEvent OnAllocationSwitchResourceQuery;
    TNotifyEvent OnBeforePaint;
    TNotifyEvent OnBitmapRedrawn;
    TNotifyEvent OnChange;
    TgkCustomHintEvent OnCustomHint;
    TNotifyEvent OnDataChange;
    TNotifyEvent OnDateRangeChange;
    TgkDragPlotEvent OnDragPlot;
    TNotifyEvent OnDragPlotEnd;
    TgkDragPlotStartEvent OnDragPlotStart;
    // DateTime is a reference here and in OnDrawDateLine, so what the handler leaves in it goes
    // back to the code that raised the event.
    TgkGetDateTimeEvent OnDrawDateLabel;
    TgkGetDateTimeEvent OnDrawDateLine;
    TgkDrawProgressEvent OnDrawProgress;
    TgkDrawResourceNameEvent OnDrawResourceName;
    // The texts are passed by reference and can be rewritten, while DateTime is a copy for
    // information.
    TgkGetDateTimeLabelEvent OnGetDateTimeLabelText;
    TgkGetPlotBackgroundEvent OnGetPlotBackground;
    TgkAllocationOwnerDrawEvent OnOwnerDrawAllocation;
    TgkOwnerDrawDateLabelEvent OnOwnerDrawDateLabel;
    TgkOwnerDrawResourceNameEvent OnOwnerDrawResourceName;
    TNotifyEvent OnPlotRectChange;
    TgkResourceNameAutoHintEvent OnResourceNameAutoHint;
    TgkResourceEvent OnResourceNameClick;
    TgkResourceEvent OnResourceNameDblClick;
    TgkResourceEvent OnResourceNameRightClick;
    TNotifyEvent OnRightClick;
    TNotifyEvent OnVerticalScroll;
    // The usual control events that have a counterpart here.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnResize;
    // Key is a reference, so the handler can exchange the key code before control returns to the
    // caller.
    TgkKeyEvent OnKeyDown;
    TgkKeyEvent OnKeyUp;
    TgkMouseEvent OnMouseDown;
    TgkMouseMoveEvent OnMouseMove;
    TgkMouseEvent OnMouseUp;
    TgkMouseWheelEvent OnMouseWheel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Qt sends the second press of a double click here in place of mousePressEvent, which is why
    // MouseDown takes a DoubleClick argument.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Qt reports moves with no button held only while mouse tracking is on for the widget.
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Qt passes events through here before the specific handlers. Tooltip requests, for one, have
    // no handler of their own in QWidget and can be caught only at this level.
    bool event(QEvent* event) override;
    // Called by QWidget for Tab and Shift+Tab before the key is offered to keyPressEvent. A true
    // result means that the focus moved and uses up the key; false lets keyPressEvent see it.
    bool focusNextPrevChild(bool next) override;

private:
    // The four friends can reach the private members below. Friendship is not inherited, so
    // classes derived from them, or from the chart, get no such access.
    friend class TgkResource;
    friend class TgkResourceAllocation;
    friend class TgkChartPainter;
    friend class TgkMouseController;

    void AllocationSelectedChanged(TgkResourceAllocation* Allocation);
    void ForgetResource(TgkResource* Resource);
    void ForgetAllocation(TgkResourceAllocation* Allocation);
    void ScrollBarChanged(int Value);
    void SetScrollPosition(int Value);
    void CorrectScrollPosition();
    void ApplyCursor();
    void SetScreenCursor(TCursor Value);
    // Sets StartAt and EndAt without checks or events (a plot drag).
    void SetRangeDirect(TDateTime AStartAt, TDateTime AEndAt);
    bool Destroying() const { return m_destroying; }

    // Plain pointers in row order: erasing an entry deletes no resource, so removal from the list
    // and deletion are two separate steps.
    std::vector<TgkResource*> m_resources;
    // An allocation has to leave this list before it is deleted, or SelectedAllocations would hand
    // out a dangling pointer.
    std::vector<TgkResourceAllocation*> m_selection;
    // Members are destroyed in reverse order of declaration, so the mouse controller goes first,
    // then the painter, the day metrics and the appearance, while the two lists above outlive them
    // all. During construction the fields below are not yet initialised when these four are
    // created in the initialiser list, so their constructors must not read them.
    std::unique_ptr<TgkResourceAllocationChartAppearance> m_appearance;
    std::unique_ptr<TgkDayMetrics> m_dayMetrics;
    std::unique_ptr<TgkChartPainter> m_painter;
    std::unique_ptr<TgkMouseController> m_mouse;
    QScrollBar* m_scrollBar = nullptr;
    QImage m_bitmap;
    bool m_stale = true;
    int m_updateCount = 0;
    bool m_pendingDataChanged = false;
    bool m_pendingRedraw = false;
    bool m_loading = false;
    bool m_destroying = false;
    bool m_clearing = false;
    bool m_painting = false;

    TDateTime m_startAt;
    TDateTime m_endAt;
    // NoRect has width and height 0 and contains no point, so a hit test against it fails until a
    // layout has stored a real rectangle.
    TRect m_plotRect = NoRect;
    // Rows count from 0, so -1 stands for no row, here and in m_bottomIndex.
    int m_topIndex = -1;
    int m_bottomIndex = -1;
    int m_visibleRowCount = 0;
    int m_scrollPosition = 0;
    int m_scrollMax = 0;

    TCursor m_cursor = crDefault;
    TCursor m_dragCursor = crDrag;
    TCursor m_screenCursor = crDefault;
    TgkDateTimeStyle m_hintStyle = dtDateAndTime;
    unsigned m_minimumDrag = 2;
    // Default-constructed, which is the empty set: Has returns false for every option until some
    // are assigned.
    TgkResourceAllocationChartOptions m_options;
    bool m_ownsAnyObject = false;
    // Not a guarded pointer. If the object is deleted elsewhere, this member has to be reset with
    // SetAnyObject(nullptr).
    QObject* m_anyObject = nullptr;
    // A quarter of an hour as a fraction of a day: 15 / 1440 = 0.0104166..., or 96 steps a day.
    // The 15.0 matters, as the integer division 15 / 1440 would give 0.
    double m_roundTo = 15.0 / (24 * 60);
    unsigned m_sizingHandleWidth = 5;
    QString m_hint;
    bool m_showHint = true;
    TBevelCut m_bevelInner = bvNone;
    TBevelCut m_bevelOuter = bvNone;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    // Separate from the Color of the appearance, though both start as clBtnFace; changing one
    // leaves the other as it is.
    TColor m_color = clBtnFace;
};

// The published form of the control; it adds nothing.
class TgkResourceAllocationChart : public TgkCustomResourceAllocationChart
{
    Q_OBJECT
public:
    using TgkCustomResourceAllocationChart::TgkCustomResourceAllocationChart;
};
