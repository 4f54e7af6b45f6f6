#pragma once

#include <QDate>
#include <QRect>
#include <QWidget>

#include <functional>

class QScrollBar;
class TSchedulerStorage;
struct TSchedulerEvent;

enum class TSchedulerViewKind { Day, WorkWeek, Week, Month, TimeGrid, Year };
enum class TSchedulerGroupBy { None, Resource, Date };
// The day view's scroll bar: when the hours do not fit, never (they are squeezed), or always.
enum class TSchedulerScrollBar { Default, Never, Always };

// The parts a custom drawer may paint instead of the control.
enum class TSchedulerPart {
    Event, Content, DayHeader, ResourceHeader, GroupSeparator, DayContainer, TimeRuler,
    NavMonthHeader, NavDayCaption, NavDays, NavContent
};

struct TSchedulerDrawItem
{
    TSchedulerPart Part = TSchedulerPart::Event;
    QRect Rect;
    QColor Color;           // the standard fill
    QString Text;
    QDate Date;             // day headers, navigator days and months
    int DayOfWeek = 0;      // navigator captions, 1 = Monday
    const TSchedulerEvent* Event = nullptr;
};

// Returns true when it painted the item; the control then paints nothing of it.
using TSchedulerDrawer = std::function<bool(QPainter&, const TSchedulerDrawItem&)>;

struct TSchedulerOptions
{
    int EventHeight = 30;
    double WorkFinish = 0.75;     // of the day
    double WorkStart = 8.0 / 24;
    TSchedulerScrollBar DayScrollBar = TSchedulerScrollBar::Default;
    int AllDayAreaEvents = 0;      // lines of the day view's all-day area; 0 = the default two
    bool DayHeader = true;
    bool CompressWeekends = true;
    bool WeekSingleColumn = false;
    bool WeekHideWeekends = false;
    bool MonthHideWeekends = false;
    bool TimeGridWorkTimeOnly = false;
    bool YearAllDayEventsOnly = false;
    bool DateNavigator = true;
    bool NavigatorAtLeft = true;
    bool ControlBox = false;
    int ResourcesPerPage = 0;      // 0 = all
};

// Draws a storage's events on its resources in the chosen view.
class TSchedulerControl : public QWidget
{
    Q_OBJECT
public:
    explicit TSchedulerControl(QWidget* parent = nullptr);

    void SetStorage(TSchedulerStorage* storage);
    TSchedulerStorage* Storage() const { return m_storage; }

    void SetView(TSchedulerViewKind kind);
    TSchedulerViewKind View() const { return m_view; }
    void SetGroupBy(TSchedulerGroupBy group);
    TSchedulerGroupBy GroupBy() const { return m_group; }
    TSchedulerOptions& Options() { return m_options; }
    void ApplyOptions() { update(); }

    // The days the view shows: Day one, WorkWeek its working days, Week seven, Month whole weeks.
    void SetSelectedDate(const QDate& date);
    QDate SelectedDate() const { return m_date; }
    QList<QDate> VisibleDays() const;
    void ShowWorkWeekOf(const QDate& date);

    // The first resource of the page shown when a page holds fewer than all.
    void SetResourcePage(int first);
    int ResourcePage() const { return m_firstResource; }

    void SetCustomDrawer(TSchedulerPart part, TSchedulerDrawer drawer);
    void ClearCustomDrawer(TSchedulerPart part);

    // The day view's scroll bar (hidden when not in use).
    QScrollBar* DayScrollBar() const { return m_scroll; }
    // The screen area of an event in the current view; empty when not shown.
    QRect EventRect(const QString& id) const;
    // The event under a point, or an empty id.
    QString EventAt(const QPoint& p) const;

signals:
    void SelectedDateChanged(const QDate& date);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    struct TLaidEvent { QString Id; QRect Rect; };
    struct TColumn { QDate Day; QString ResourceId; QRect Rect; };

    QRect NavigatorRect() const;
    QRect ContentRect() const;
    void Layout();
    void LayoutTimeColumns(const QList<QDate>& days, const QRect& area);
    void LayoutDayCells(const QList<QDate>& days, int columns, const QRect& area);
    void LayoutTimeGrid(const QRect& area);
    void LayoutYear(const QRect& area);
    QVector<QString> PageResources() const;
    bool Custom(QPainter& p, const TSchedulerDrawItem& item) const;
    void PaintEvent(QPainter& p, const TSchedulerEvent& e, const QRect& r) const;
    void PaintNavigator(QPainter& p) const;
    QDateTime TimeAt(const TColumn& column, int y) const;
    const TColumn* ColumnAt(const QPoint& p) const;

    TSchedulerStorage* m_storage = nullptr;
    TSchedulerViewKind m_view = TSchedulerViewKind::Day;
    TSchedulerGroupBy m_group = TSchedulerGroupBy::None;
    TSchedulerOptions m_options;
    QDate m_date;
    QList<QDate> m_workWeek;
    int m_firstResource = 0;
    QHash<int, TSchedulerDrawer> m_drawers;

    // Laid out by Layout(), painted by paintEvent.
    QRect m_headerArea, m_rulerArea;
    QVector<TColumn> m_columns;
    QVector<std::pair<QRect, QString>> m_headers;       // day headers
    QVector<std::pair<QRect, QString>> m_resourceHeads;
    QVector<QRect> m_separators;
    QVector<QRect> m_allDay;                              // day and work week: per column
    QVector<TLaidEvent> m_laid;
    int m_hourFrom = 0, m_hourTo = 24;

    QScrollBar* m_scroll = nullptr;
    QString m_dragId;
    QPoint m_dragOffset;
};
