/*
 * Shows a storage's events as a day, work week, week, month, time grid or year, with an optional
 * date navigator at the side. Layout turns the view, date, options and events into lists of
 * rectangles; painting and mouse handling only read those lists, so a change that affects geometry
 * must run Layout before update. Painting offers the parts to custom drawers first. A drag starts
 * on a laid event, and on release the drop point is turned back into a day, time and resource for
 * the storage to move the event, whose Changed signal then brings a new layout.
 */
#include "scheduler/SchedulerControl.h"

#include "scheduler/SchedulerStorage.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int NavigatorWidth = 180;
constexpr int NavigatorHeight = 170;
constexpr int ControlBoxHeight = 120;
constexpr int HeaderHeight = 20;
constexpr int RulerWidth = 50;
// Dropped events start on a multiple of this, counted from the first hour shown.
constexpr int SnapMinutes = 15;
constexpr int AllDayLine = 16;
// At 20 pixels an hour a whole day needs 480 pixels. Below that height the day views show fewer
// hours and scroll, unless the scroll bar is set to Never.
constexpr int MinHourHeight = 20;

// Qt counts Monday as 1, so this means Saturday and Sunday whatever the locale's first day of the
// week is.
bool IsWeekend(const QDate& d) { return d.dayOfWeek() >= 6; }

// Goes back to the locale's first weekday, or stays if the date is one. Adding 7 keeps the
// remainder from going negative: for a Wednesday (3) in a week that starts on Sunday (7), (3 - 7 +
// 7) % 7 = 3 days back.
QDate StartOfWeek(const QDate& d)
{
    const int first = static_cast<int>(QLocale().firstDayOfWeek());
    return d.addDays(-((d.dayOfWeek() - first + 7) % 7));
}

TSchedulerDrawItem DrawItem(TSchedulerPart part, const QRect& rect, const QColor& color, const QString& text = {},
                            const QDate& date = {}, int dayOfWeek = 0, const TSchedulerEvent* event = nullptr)
{
    TSchedulerDrawItem item;
    item.Part = part;
    item.Rect = rect;
    item.Color = color;
    item.Text = text;
    item.Date = date;
    item.DayOfWeek = dayOfWeek;
    item.Event = event;
    return item;
}

// Minutes count from midnight and may pass the end of the day; 1440 gives the start of the next
// one.
QDateTime At(const QDate& d, int minutes = 0) { return QDateTime(d, QTime(0, 0)).addSecs(qint64(minutes) * 60); }

} // namespace

TSchedulerControl::TSchedulerControl(QWidget* parent) : QWidget(parent), m_date(QDate::currentDate())
{
    setMouseTracking(false);
    setMinimumSize(400, 300);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->hide();
    // Moving the bar changes which hours are laid out, so a repaint alone would show the old
    // window.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { Layout(); update(); });
}

void TSchedulerControl::SetStorage(TSchedulerStorage* storage)
{
    // Without this the former storage would go on triggering layouts here. It is only
    // disconnected, not deleted.
    if (m_storage)
        disconnect(m_storage, nullptr, this, nullptr);
    // Null is allowed: the views then lay out their days without events, and grouped views have no
    // resources to show.
    m_storage = storage;
    if (m_storage)
        connect(m_storage, &TSchedulerStorage::Changed, this, [this] { Layout(); update(); });
    Layout();
    update();
}

void TSchedulerControl::SetView(TSchedulerViewKind kind)
{
    m_view = kind;
    // VisibleDays returns the stored work week as it is, so it has to be filled before the view is
    // laid out.
    if (kind == TSchedulerViewKind::WorkWeek && m_workWeek.isEmpty())
        ShowWorkWeekOf(m_date);
    Layout();
    update();
}

void TSchedulerControl::SetGroupBy(TSchedulerGroupBy group)
{
    m_group = group;
    Layout();
    update();
}

void TSchedulerControl::SetSelectedDate(const QDate& date)
{
    // An invalid date changes nothing and sends no signal.
    if (!date.isValid())
        return;
    m_date = date;
    m_workWeek.clear();
    Layout();
    update();
    // Sent after the layout, so a receiver that asks for an event's rectangle gets the new one. It
    // is sent even if the date was already selected.
    emit SelectedDateChanged(date);
}

// Also switches the view, and unlike SetSelectedDate sends no signal. The stored days are the five
// weekdays of the week that holds the date, which itself may fall on a weekend.
void TSchedulerControl::ShowWorkWeekOf(const QDate& date)
{
    m_workWeek.clear();
    const QDate first = StartOfWeek(date);
    for (int i = 0; i < 7; ++i)
        if (!IsWeekend(first.addDays(i)))
            m_workWeek.push_back(first.addDays(i));
    m_date = date;
    m_view = TSchedulerViewKind::WorkWeek;
    Layout();
    update();
}

// The days the current view covers, in ascending order. The layouts build on that order: the time
// grid takes the first and last as the range of events to fetch, and compressed weekends need
// Saturday directly before Sunday.
QList<QDate> TSchedulerControl::VisibleDays() const
{
    QList<QDate> days;
    switch (m_view) {
    case TSchedulerViewKind::Day:
        days.push_back(m_date);
        break;
    case TSchedulerViewKind::WorkWeek:
        days = m_workWeek;
        break;
    case TSchedulerViewKind::Week:
    case TSchedulerViewKind::TimeGrid: {
        const QDate first = StartOfWeek(m_date);
        const bool workOnly = m_view == TSchedulerViewKind::TimeGrid ? m_options.TimeGridWorkTimeOnly
                                                                      : m_options.WeekHideWeekends;
        for (int i = 0; i < 7; ++i)
            if (!workOnly || !IsWeekend(first.addDays(i)))
                days.push_back(first.addDays(i));
        break;
    }
    case TSchedulerViewKind::Month: {
        const QDate first = StartOfWeek(QDate(m_date.year(), m_date.month(), 1));
        const QDate last = QDate(m_date.year(), m_date.month(), m_date.daysInMonth());
        // Runs past the month's end until the last week is full. February 2026 with weeks from
        // Monday goes from 26 January to 1 March, 35 days. Hidden weekends are left out while
        // adding, not while counting, so the weeks still end in the right place.
        for (QDate d = first; d <= last || (first.daysTo(d) % 7) != 0; d = d.addDays(1))
            if (!m_options.MonthHideWeekends || !IsWeekend(d))
                days.push_back(d);
        break;
    }
    case TSchedulerViewKind::Year:
        for (QDate d(m_date.year(), 1, 1); d.year() == m_date.year(); d = d.addDays(1))
            days.push_back(d);
        break;
    }
    return days;
}

void TSchedulerControl::SetResourcePage(int first)
{
    // This is the index of a resource, not a page number. Only the lower bound is held here, since
    // the number of resources can change later; PageResources limits the upper one.
    m_firstResource = std::max(0, first);
    Layout();
    update();
}

void TSchedulerControl::SetCustomDrawer(TSchedulerPart part, TSchedulerDrawer drawer)
{
    // Replaces the drawer set before for this part. Drawers change no geometry, so a repaint is
    // enough.
    m_drawers[int(part)] = std::move(drawer);
    update();
}

void TSchedulerControl::ClearCustomDrawer(TSchedulerPart part)
{
    m_drawers.remove(int(part));
    update();
}

// Ids of the resources on the current page; zero or less per page means all of them. With 5
// resources, 2 per page and a start of 9, the start is pulled back to index 4 and the last
// resource is shown alone. An empty result makes the grouped layouts stop early.
QVector<QString> TSchedulerControl::PageResources() const
{
    QVector<QString> ids;
    if (!m_storage)
        return ids;
    const auto all = m_storage->VisibleResources();
    const int per = m_options.ResourcesPerPage;
    const int first = per > 0 ? std::min<int>(m_firstResource, std::max<int>(0, all.size() - 1)) : 0;
    for (int i = first; i < all.size() && (per <= 0 || i < first + per); ++i)
        ids.push_back(all[i].Id);
    return ids;
}

// One strip of full height serves both the month calendar and the resource box. It is empty when
// both are switched off, and callers test for that.
QRect TSchedulerControl::NavigatorRect() const
{
    if (!m_options.DateNavigator && !m_options.ControlBox)
        return {};
    const int x = m_options.NavigatorAtLeft ? 0 : width() - NavigatorWidth;
    return QRect(x, 0, NavigatorWidth, height());
}

QRect TSchedulerControl::ContentRect() const
{
    QRect r = rect();
    const QRect nav = NavigatorRect();
    if (nav.isEmpty())
        return r;
    // QRect's right edge is the last pixel inside, hence the step of one: a navigator at the left
    // covers 0 to 179 and the content starts at 180.
    if (m_options.NavigatorAtLeft)
        r.setLeft(nav.right() + 1);
    else
        r.setRight(nav.left() - 1);
    return r;
}

void TSchedulerControl::resizeEvent(QResizeEvent*) { Layout(); }

// Rebuilds the geometry from scratch. The view layouts append to these lists, so all of them must
// be emptied first, or rectangles of the former view would still be painted and hit by the mouse.
// Pointers from ColumnAt are invalid afterwards.
void TSchedulerControl::Layout()
{
    // Only the two time column views set the bar's place and visibility, so the others have to
    // hide it.
    if (m_view != TSchedulerViewKind::Day && m_view != TSchedulerViewKind::WorkWeek)
        m_scroll->hide();
    m_columns.clear();
    m_headers.clear();
    m_resourceHeads.clear();
    m_separators.clear();
    m_allDay.clear();
    m_laid.clear();
    m_headerArea = m_rulerArea = QRect();
    const QRect area = ContentRect().adjusted(1, 1, -1, -1);
    const QList<QDate> days = VisibleDays();
    switch (m_view) {
    case TSchedulerViewKind::Day:
    case TSchedulerViewKind::WorkWeek:
        LayoutTimeColumns(days, area);
        break;
    case TSchedulerViewKind::Week:
        LayoutDayCells(days, m_options.WeekSingleColumn ? 1 : 2, area);
        break;
    case TSchedulerViewKind::Month:
        LayoutDayCells(days, m_options.MonthHideWeekends ? 5 : 7, area);
        break;
    case TSchedulerViewKind::TimeGrid:
        LayoutTimeGrid(area);
        break;
    case TSchedulerViewKind::Year:
        LayoutYear(area);
        break;
    }
}

// Day and work week: a time ruler and one column per day (and resource when grouped).
void TSchedulerControl::LayoutTimeColumns(const QList<QDate>& days, const QRect& area)
{
    // Without grouping a single empty id stands in for the resources, so the same loops serve both
    // cases.
    const QVector<QString> resources = m_group == TSchedulerGroupBy::None ? QVector<QString>{QString()} : PageResources();
    if (days.isEmpty() || resources.isEmpty())
        return;
    const int headRows = (m_options.DayHeader ? 1 : 0) + (m_group == TSchedulerGroupBy::None ? 0 : 1);
    const int allDayH = AllDayLine * (m_options.AllDayAreaEvents > 0 ? m_options.AllDayAreaEvents : 2);
    const int top = area.top() + headRows * HeaderHeight + allDayH;
    // The hours shown: all of them, or a window of them the scroll bar moves.
    const int fits = std::max(1, (area.bottom() - top) / MinHourHeight);
    const TSchedulerScrollBar mode = m_options.DayScrollBar;
    const bool scrolls = mode != TSchedulerScrollBar::Never && fits < 24;
    const int shown = scrolls ? fits : 24;
    // Changing the range or value would send valueChanged, which runs Layout again while this one
    // is still filling the lists.
    const QSignalBlocker quiet(m_scroll);
    // The position is reset only when the number of hours that fit has changed; otherwise a layout
    // after scrolling or an edit would throw the user back. With 300 pixels 15 hours fit, the
    // range is 0 to 9, and a WorkStart of 0.25 (a fraction of the day) opens the window at 6:00 to
    // 21:00.
    if (scrolls && m_scroll->maximum() != 24 - shown) {
        m_scroll->setRange(0, 24 - shown);
        m_scroll->setValue(std::min(int(m_options.WorkStart * 24), 24 - shown));
    } else if (!scrolls) {
        // Also makes the maximum differ from any scrolling range, so the next time scrolling is
        // needed it opens at the start of work again.
        m_scroll->setRange(0, 0);
    }
    m_hourFrom = scrolls ? m_scroll->value() : 0;
    m_hourTo = m_hourFrom + shown;
    const bool bar = scrolls || mode == TSchedulerScrollBar::Always;
    const int barW = bar ? m_scroll->sizeHint().width() : 0;
    m_scroll->setVisible(bar);
    if (bar)
        m_scroll->setGeometry(area.right() - barW + 1, top, barW, area.bottom() - top);
    m_rulerArea = QRect(area.left(), top, RulerWidth, area.bottom() - top);
    m_headerArea = QRect(area.left() + RulerWidth, area.top(), area.width() - RulerWidth - barW, headRows * HeaderHeight);
    const int n = days.size() * resources.size();
    // The width stays fractional and edges are rounded from the running index, so neighbours meet
    // exactly: 100 pixels over three columns give edges 0, 33 and 66 and no gap at the end. A
    // rounded width would add up its error.
    const double w = double(area.width() - RulerWidth - barW) / n;
    // Grouped by resource, a resource spans all its days; otherwise a day spans all its resources.
    // The number of columns is the same, only the nesting changes.
    const bool resourceOuter = m_group == TSchedulerGroupBy::Resource;
    const int outer = resourceOuter ? resources.size() : days.size();
    const int inner = resourceOuter ? days.size() : resources.size();
    for (int o = 0; o < outer; ++o) {
        const int x0 = area.left() + RulerWidth + int(o * inner * w);
        const int x1 = area.left() + RulerWidth + int((o + 1) * inner * w);
        // The outer level gets a heading across its inner columns, and a two pixel separator in
        // front of all groups but the first.
        if (m_group != TSchedulerGroupBy::None) {
            const QRect outerHead(x0, area.top(), x1 - x0, HeaderHeight);
            if (resourceOuter)
                m_resourceHeads.push_back({outerHead, resources[o]});
            else
                m_headers.push_back({outerHead, QLocale().toString(days[o], QStringLiteral("ddd d MMM"))});
            if (o > 0)
                m_separators.push_back(QRect(x0 - 1, area.top(), 2, area.height()));
        }
        for (int i = 0; i < inner; ++i) {
            const QDate day = resourceOuter ? days[i] : days[o];
            const QString res = resourceOuter ? resources[o] : resources[i];
            const int cx = area.left() + RulerWidth + int((o * inner + i) * w);
            const int cw = area.left() + RulerWidth + int((o * inner + i + 1) * w) - cx;
            const int headTop = area.top() + (m_group == TSchedulerGroupBy::None ? 0 : HeaderHeight);
            if (m_options.DayHeader || m_group == TSchedulerGroupBy::Date) {
                const QRect innerHead(cx, headTop, cw, HeaderHeight);
                if (m_group == TSchedulerGroupBy::Date)
                    m_resourceHeads.push_back({innerHead, res});
                else if (m_options.DayHeader)
                    m_headers.push_back({innerHead, QLocale().toString(day, QStringLiteral("ddd d MMM"))});
            }
            // Both lists grow together: the all-day strip of a column is found by the column's
            // index further down, so neither may get an entry without the other.
            m_columns.push_back({day, res, QRect(cx, top, cw, area.bottom() - top)});
            m_allDay.push_back(QRect(cx, top - allDayH, cw, allDayH));
        }
    }
    if (!m_storage)
        return;
    for (int ci = 0; ci < m_columns.size(); ++ci) {
        const TColumn& c = m_columns[ci];
        QVector<TSchedulerEvent> events;
        // A day or longer goes to the all-day area, as many lines as it holds.
        int line = 0;
        for (const TSchedulerEvent& e : m_storage->EventsIn(At(c.Day), At(c.Day.addDays(1)), c.ResourceId)) {
            // Duration decides, not the calendar: an event from 22:00 to 22:00 the next day goes
            // to the strip, while one from 23:00 to 1:00 stays among the timed events.
            if (e.Start.secsTo(e.Finish) < 24 * 3600) {
                events.push_back(e);
                continue;
            }
            const QRect strip = m_allDay[ci];
            if ((line + 1) * AllDayLine <= strip.height())
                m_laid.push_back({e.Id, QRect(strip.left() + 2, strip.top() + line * AllDayLine + 1, strip.width() - 4,
                                              AllDayLine - 2)});
            ++line;
        }
        // Overlapping events share the column's width side by side.
        QVector<QDateTime> laneEnds;
        QVector<int> lanes;
        for (const TSchedulerEvent& e : events) {
            int lane = 0;
            while (lane < laneEnds.size() && laneEnds[lane] > e.Start)
                ++lane;
            if (lane == laneEnds.size())
                laneEnds.push_back(e.Finish);
            else
                laneEnds[lane] = e.Finish;
            lanes.push_back(lane);
        }
        // The widest overlap sets the lane width for the whole column, so an event that overlaps
        // nothing is narrow too. At least one lane avoids a division by zero on a day without
        // timed events.
        const int laneCount = std::max<int>(1, laneEnds.size());
        const double minuteH = double(c.Rect.height()) / ((m_hourTo - m_hourFrom) * 60);
        for (int k = 0; k < events.size(); ++k) {
            const TSchedulerEvent& e = events[k];
            const qint64 span = qint64(m_hourTo - m_hourFrom) * 60;
            // Minutes from the first hour shown, cut to the window. With 6:00 to 21:00 the span is
            // 900; an event from 8:00 to 9:30 gives 120 to 210, which at half a pixel a minute
            // lies 60 to 105 pixels below the top.
            const qint64 from = std::max<qint64>(0, At(c.Day, m_hourFrom * 60).secsTo(e.Start) / 60);
            const qint64 to = std::min<qint64>(span, At(c.Day, m_hourFrom * 60).secsTo(e.Finish) / 60);
            if (to <= 0 || from >= span)
                continue; // scrolled out of sight
            const int y0 = c.Rect.top() + int(from * minuteH);
            // Short events keep a height of 12 pixels, enough for their caption, even if that
            // reaches past their real finish.
            const int y1 = std::max(y0 + 12, c.Rect.top() + int(to * minuteH));
            const int lw = c.Rect.width() / laneCount;
            m_laid.push_back({e.Id, QRect(c.Rect.left() + lanes[k] * lw + 2, y0, lw - 4, y1 - y0)});
        }
    }
}

// Week and month: a cell per day listing its events; resources as bands when grouped.
void TSchedulerControl::LayoutDayCells(const QList<QDate>& days, int columns, const QRect& area)
{
    const QVector<QString> resources = m_group == TSchedulerGroupBy::None ? QVector<QString>{QString()} : PageResources();
    if (days.isEmpty() || resources.isEmpty())
        return;
    const bool compress = m_view == TSchedulerViewKind::Week && m_options.CompressWeekends && !m_options.WeekHideWeekends;
    // Slots: each day its own, or Saturday and Sunday sharing one when compressed.
    QVector<QVector<QDate>> dayGroups;
    for (const QDate& d : days) {
        // Sunday joins the slot before it only if that holds a Saturday. In a week that starts on
        // Sunday the two are not neighbours, so both keep their own slots.
        if (compress && d.dayOfWeek() == 7 && !dayGroups.isEmpty() && dayGroups.back().front().dayOfWeek() == 6)
            dayGroups.back().push_back(d);
        else
            dayGroups.push_back({d});
    }
    // Rounds up: in two columns, 6 slots make 3 rows and 7 slots make 4.
    const int rows = (int(dayGroups.size()) + columns - 1) / columns;
    const int bandH = area.height() / resources.size();
    for (int b = 0; b < resources.size(); ++b) {
        QRect band(area.left(), area.top() + b * bandH, area.width(), bandH);
        if (m_group != TSchedulerGroupBy::None) {
            m_resourceHeads.push_back({QRect(band.left(), band.top(), RulerWidth, band.height()), resources[b]});
            if (b > 0)
                m_separators.push_back(QRect(band.left(), band.top() - 1, band.width(), 2));
            band.setLeft(band.left() + RulerWidth);
        }
        const double cw = double(band.width()) / columns, ch = double(band.height()) / rows;
        for (int s = 0; s < dayGroups.size(); ++s) {
            // Week: days run down the columns; month: across the rows.
            const int col = m_view == TSchedulerViewKind::Week ? s / rows : s % columns;
            const int row = m_view == TSchedulerViewKind::Week ? s % rows : s / columns;
            const QRect slot(band.left() + int(col * cw), band.top() + int(row * ch), int(cw), int(ch));
            // Saturday and Sunday in one slot get half its height each, with their own heading and
            // body, so a drop still finds a single day.
            for (int k = 0; k < dayGroups[s].size(); ++k) {
                const int h = slot.height() / dayGroups[s].size();
                const QRect cell(slot.left(), slot.top() + k * h, slot.width(), h);
                const QDate day = dayGroups[s][k];
                const QRect head(cell.left(), cell.top(), cell.width(), HeaderHeight);
                if (m_options.DayHeader || m_view == TSchedulerViewKind::Month)
                    m_headers.push_back({head, QLocale().toString(day, QStringLiteral("ddd d MMM"))});
                const QRect body = cell.adjusted(0, HeaderHeight, 0, 0);
                m_columns.push_back({day, resources[b], body});
                if (!m_storage)
                    continue;
                // The event height option is held between 14 and 20 pixels here, so text stays
                // readable and a cell still takes several lines.
                const int lineH = std::max(14, std::min(m_options.EventHeight, 20));
                int y = body.top() + 1;
                for (const TSchedulerEvent& e : m_storage->EventsIn(At(day), At(day.addDays(1)), resources[b])) {
                    // The first event that does not fit ends the list for this day; the rest get
                    // no rectangle and cannot be clicked.
                    if (y + lineH > body.bottom())
                        break;
                    m_laid.push_back({e.Id, QRect(body.left() + 2, y, body.width() - 4, lineH - 2)});
                    y += lineH;
                }
            }
        }
    }
}

// Time grid: resources as rows, the week's days (working hours only when asked) across.
void TSchedulerControl::LayoutTimeGrid(const QRect& area)
{
    const QList<QDate> days = VisibleDays();
    const QVector<QString> resources = m_group == TSchedulerGroupBy::None ? QVector<QString>{QString()} : PageResources();
    if (days.isEmpty() || resources.isEmpty())
        return;
    // The work times are fractions of a day: 0.375 and 0.75 give 9 to 18 hours, so a day is 540
    // minutes wide and the hours between two working days take no room.
    m_hourFrom = m_options.TimeGridWorkTimeOnly ? int(m_options.WorkStart * 24) : 0;
    m_hourTo = m_options.TimeGridWorkTimeOnly ? int(m_options.WorkFinish * 24) : 24;
    const int minutesPerDay = (m_hourTo - m_hourFrom) * 60;
    const QRect grid(area.left() + RulerWidth * 2, area.top() + HeaderHeight, area.width() - RulerWidth * 2,
                     area.height() - HeaderHeight);
    const double dayW = double(grid.width()) / days.size();
    for (int d = 0; d < days.size(); ++d)
        m_headers.push_back({QRect(grid.left() + int(d * dayW), area.top(), int(dayW), HeaderHeight),
                             QLocale().toString(days[d], QStringLiteral("ddd d MMM"))});
    // A row never gets lower than an event plus its margins; with many resources the rows may
    // therefore run past the bottom of the area.
    const int rowH = std::max(m_options.EventHeight + 4, grid.height() / int(resources.size()));
    for (int r = 0; r < resources.size(); ++r) {
        const QRect row(grid.left(), grid.top() + r * rowH, grid.width(), rowH);
        if (m_group != TSchedulerGroupBy::None)
            m_resourceHeads.push_back({QRect(area.left(), row.top(), RulerWidth * 2, rowH), resources[r]});
        for (int d = 0; d < days.size(); ++d)
            m_columns.push_back({days[d], resources[r], QRect(row.left() + int(d * dayW), row.top(), int(dayW), rowH)});
        if (!m_storage)
            continue;
        // Maps a time to the first day whose shown hours end after it, then limits it to that day.
        // With 9 to 18 shown, Tuesday 20:00 is past Tuesday's 540 minutes and lies before
        // Wednesday's start, so it lands on Wednesday's left edge. Times before the first day or
        // after the last stick to the outer edges.
        auto xOf = [&](const QDateTime& t) {
            for (int d = 0; d < days.size(); ++d) {
                const qint64 m = At(days[d], m_hourFrom * 60).secsTo(t) / 60;
                if (m < minutesPerDay || d == days.size() - 1)
                    return row.left() + int(d * dayW + std::clamp<qint64>(m, 0, minutesPerDay) * dayW / minutesPerDay);
            }
            return row.right();
        };
        for (const TSchedulerEvent& e : m_storage->EventsIn(At(days.front()), At(days.back().addDays(1)), resources[r])) {
            // Both ends can fall on the same edge, as for an event wholly in hidden hours, so a
            // bar keeps at least 6 pixels.
            const int x0 = xOf(e.Start), x1 = std::max(x0 + 6, xOf(e.Finish));
            m_laid.push_back({e.Id, QRect(x0, row.top() + 2, x1 - x0, std::min(m_options.EventHeight, rowH - 4))});
        }
    }
}

// Year: a row per month, a column per day of the month.
void TSchedulerControl::LayoutYear(const QRect& area)
{
    const QRect grid(area.left() + RulerWidth, area.top() + HeaderHeight, area.width() - RulerWidth,
                     area.height() - HeaderHeight);
    // The grid is 31 days wide for all months; shorter ones leave the end of their row blank and
    // without columns, so nothing can be dropped there.
    const double dayW = grid.width() / 31.0, rowH = grid.height() / 12.0;
    for (int m = 0; m < 12; ++m) {
        const QDate first(m_date.year(), m + 1, 1);
        m_headers.push_back({QRect(area.left(), grid.top() + int(m * rowH), RulerWidth, int(rowH)),
                             QLocale().monthName(m + 1, QLocale::ShortFormat)});
        for (int d = 0; d < first.daysInMonth(); ++d)
            m_columns.push_back({first.addDays(d), QString(),
                                 QRect(grid.left() + int(d * dayW), grid.top() + int(m * rowH), int(dayW), int(rowH))});
    }
    if (!m_storage)
        return;
    for (const TColumn& c : m_columns) {
        int y = c.Rect.top() + 2;
        for (const TSchedulerEvent& e : m_storage->EventsIn(At(c.Day), At(c.Day.addDays(1)))) {
            if (m_options.YearAllDayEventsOnly && e.Start.secsTo(e.Finish) < 24 * 3600)
                continue;
            // Bars are 4 pixels high and 5 apart, and those that no longer fit in the cell are
            // left out. At this height PaintEvent writes no caption.
            if (y + 4 > c.Rect.bottom())
                break;
            m_laid.push_back({e.Id, QRect(c.Rect.left() + 1, y, c.Rect.width() - 2, 4)});
            y += 5;
        }
    }
}

// True means the drawer has painted the part and the default drawing is to be skipped. No drawer,
// an empty one or one that returns false leaves the default in place.
bool TSchedulerControl::Custom(QPainter& p, const TSchedulerDrawItem& item) const
{
    const auto it = m_drawers.constFind(int(item.Part));
    return it != m_drawers.constEnd() && it.value() && it.value()(p, item);
}

void TSchedulerControl::PaintEvent(QPainter& p, const TSchedulerEvent& e, const QRect& r) const
{
    const TSchedulerDrawItem item = DrawItem(TSchedulerPart::Event, r, e.LabelColor, e.Caption, e.Start.date(), 0, &e);
    if (!Custom(p, item)) {
        p.fillRect(r, e.LabelColor.isValid() ? e.LabelColor : QColor(Qt::white));
    }
    // Frame and caption are drawn over a custom drawer's work too; for events the drawer replaces
    // only the background.
    p.setPen(QColor(64, 64, 64));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (r.height() >= 10) {
        const QColor fill = e.LabelColor.isValid() ? e.LabelColor : QColor(Qt::white);
        // White text on dark labels, black on light ones. An event without a valid colour counts
        // as white.
        p.setPen(fill.lightness() < 110 ? Qt::white : Qt::black);
        p.drawText(r.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   e.Caption + (e.Location.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(e.Location)));
    }
}

// Paints back to front: cells, all-day strips, ruler, headings, separators, events, then the
// navigator. The order matters, since what comes later covers what came before.
void TSchedulerControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect content = ContentRect();
    p.fillRect(content, palette().base());
    const bool timeView = m_view == TSchedulerViewKind::Day || m_view == TSchedulerViewKind::WorkWeek;
    if (timeView) {
        const TSchedulerDrawItem container = DrawItem(TSchedulerPart::DayContainer, content, palette().base().color(), {}, m_date);
        // The result is not needed: the base is already filled, and the cells are painted on top
        // in either case.
        Custom(p, container);
    }
    for (const TColumn& c : m_columns) {
        // Week and month cells are light on weekdays and darker at weekends, and time grid cells
        // take the darker shade on all days. In the time views this colour goes unused, as the
        // shade is chosen hour by hour below.
        const bool work = timeView || m_view == TSchedulerViewKind::TimeGrid ? false : !IsWeekend(c.Day);
        QColor cell = work || timeView ? QColor(255, 255, 213) : QColor(255, 244, 188);
        if (m_view == TSchedulerViewKind::Year)
            cell = IsWeekend(c.Day) ? QColor(235, 235, 235) : QColor(255, 255, 245);
        if (timeView) {
            // Working hours light, the rest darker, a line every hour.
            const double hourH = double(c.Rect.height()) / (m_hourTo - m_hourFrom);
            for (int h = m_hourFrom; h < m_hourTo; ++h) {
                // The height is the difference of two rounded edges, so the slots join: at 20.5
                // pixels an hour the edges are 0, 20 and 41, and the heights 20 and 21.
                const QRect slot(c.Rect.left(), c.Rect.top() + int((h - m_hourFrom) * hourH), c.Rect.width(),
                                 int((h - m_hourFrom + 1) * hourH) - int((h - m_hourFrom) * hourH));
                const bool inWork = h >= int(m_options.WorkStart * 24) && h < int(m_options.WorkFinish * 24) && !IsWeekend(c.Day);
                const QColor fill = inWork ? QColor(255, 255, 213) : QColor(255, 244, 188);
                const TSchedulerDrawItem item = DrawItem(TSchedulerPart::Content, slot, fill, {}, c.Day);
                if (!Custom(p, item))
                    p.fillRect(slot, fill);
                p.setPen(QColor(246, 219, 162));
                p.drawLine(slot.topLeft(), slot.topRight());
            }
        } else {
            const TSchedulerDrawItem item = DrawItem(TSchedulerPart::Content, c.Rect, cell, {}, c.Day);
            if (!Custom(p, item))
                p.fillRect(c.Rect, cell);
        }
        p.setPen(QColor(200, 200, 200));
        p.drawRect(c.Rect.adjusted(0, 0, -1, -1));
    }
    for (const QRect& r : m_allDay) {
        p.fillRect(r, QColor(230, 230, 230));
        p.setPen(QColor(200, 200, 200));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (!m_rulerArea.isEmpty()) {
        const TSchedulerDrawItem ruler = DrawItem(TSchedulerPart::TimeRuler, m_rulerArea, palette().button().color());
        if (!Custom(p, ruler))
            p.fillRect(m_rulerArea, palette().button());
        p.setPen(palette().buttonText().color());
        const double hourH = double(m_rulerArea.height()) / (m_hourTo - m_hourFrom);
        for (int h = m_hourFrom; h < m_hourTo; ++h)
            if (hourH >= 12 || h % 2 == 0)
                p.drawText(QRect(m_rulerArea.left(), m_rulerArea.top() + int((h - m_hourFrom) * hourH), RulerWidth - 4,
                                 int(std::max(hourH, 12.0))),
                           Qt::AlignRight | Qt::AlignTop, QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
    }
    for (const auto& [r, text] : m_headers) {
        const TSchedulerDrawItem item = DrawItem(TSchedulerPart::DayHeader, r, palette().button().color(), text);
        if (!Custom(p, item)) {
            p.fillRect(r, palette().button());
            p.setPen(palette().mid().color());
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(palette().buttonText().color());
            p.drawText(r, Qt::AlignCenter, text);
        }
    }
    for (const auto& [r, id] : m_resourceHeads) {
        // The layout keeps only the id. The name is looked up while painting, and the id is shown
        // if the storage has no such resource.
        QString name = id;
        if (m_storage)
            for (const TSchedulerResource& res : m_storage->Resources())
                if (res.Id == id)
                    name = res.Name;
        const TSchedulerDrawItem item = DrawItem(TSchedulerPart::ResourceHeader, r, palette().button().color(), name);
        if (!Custom(p, item)) {
            p.fillRect(r, palette().button());
            p.setPen(palette().mid().color());
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(palette().buttonText().color());
            p.drawText(r, Qt::AlignCenter, name);
        }
    }
    for (const QRect& r : m_separators) {
        const TSchedulerDrawItem item = DrawItem(TSchedulerPart::GroupSeparator, r, palette().dark().color());
        if (!Custom(p, item))
            p.fillRect(r, palette().dark());
    }
    if (m_storage)
        for (const TLaidEvent& l : m_laid) {
            // Laid events hold an id and not a pointer, so one that has left the storage is
            // skipped.
            const int i = m_storage->IndexOf(l.Id);
            if (i >= 0)
                PaintEvent(p, m_storage->Events()[i], l.Rect);
        }
    PaintNavigator(p);
}

void TSchedulerControl::PaintNavigator(QPainter& p) const
{
    const QRect nav = NavigatorRect();
    if (nav.isEmpty())
        return;
    p.fillRect(nav, palette().window());
    if (m_options.DateNavigator) {
        const QRect head(nav.left() + 2, 2, nav.width() - 4, HeaderHeight);
        const QString month = QLocale().toString(m_date, QStringLiteral("MMMM yyyy"));
        const TSchedulerDrawItem mh = DrawItem(TSchedulerPart::NavMonthHeader, head, palette().button().color(), month, m_date);
        if (!Custom(p, mh)) {
            p.fillRect(head, palette().button());
            p.setPen(palette().buttonText().color());
            p.drawText(head, Qt::AlignCenter, month);
        }
        const QRect body(nav.left() + 2, head.bottom() + 1, nav.width() - 4, NavigatorHeight - HeaderHeight - 4);
        const TSchedulerDrawItem area = DrawItem(TSchedulerPart::NavContent, body, palette().base().color(), {}, m_date);
        if (!Custom(p, area))
            p.fillRect(body, palette().base());
        // Seven rows: one for the day captions and six for weeks. Whole pixels leave a small rest
        // at the right and bottom.
        const int cw = body.width() / 7, ch = body.height() / 7;
        const int first = static_cast<int>(QLocale().firstDayOfWeek());
        for (int c = 0; c < 7; ++c) {
            // Turns the column into Qt's day number from 1 to 7. With Sunday (7) first, column 0
            // gives 7 and column 1 wraps round to 1.
            const int dow = (first - 1 + c) % 7 + 1;
            const QRect cap(body.left() + c * cw, body.top(), cw, ch);
            const QString text = QLocale().dayName(dow, QLocale::ShortFormat).left(2);
            const TSchedulerDrawItem item = DrawItem(TSchedulerPart::NavDayCaption, cap, palette().base().color(), text, {}, dow);
            p.setPen(palette().text().color());
            if (!Custom(p, item))
                p.drawText(cap, Qt::AlignCenter, text);
        }
        const QDate start = StartOfWeek(QDate(m_date.year(), m_date.month(), 1));
        // Six weeks hold any month: at most 6 days before the first plus 31 make 37. The spare
        // cells show days of the neighbouring months in a paler colour.
        for (int k = 0; k < 42; ++k) {
            const QDate d = start.addDays(k);
            const QRect r(body.left() + (k % 7) * cw, body.top() + (k / 7 + 1) * ch, cw, ch);
            // The highlight goes under the day before its drawer is asked, so a drawer that only
            // adds to the cell keeps the selection visible.
            if (d == m_date)
                p.fillRect(r, palette().highlight());
            const QString text = QString::number(d.day());
            const TSchedulerDrawItem item = DrawItem(TSchedulerPart::NavDays, r, palette().base().color(), text, d, d.dayOfWeek());
            // The pen is set before the drawer runs, so a drawer that writes text itself starts
            // with the right colour.
            p.setPen(d.month() == m_date.month() ? palette().text().color() : palette().mid().color());
            if (!Custom(p, item))
                p.drawText(r, Qt::AlignCenter, text);
        }
    }
    if (m_options.ControlBox && m_storage) {
        const int top = m_options.DateNavigator ? NavigatorHeight + 4 : 2;
        const QRect box(nav.left() + 2, top, nav.width() - 4, ControlBoxHeight);
        p.fillRect(box, palette().base());
        p.setPen(palette().text().color());
        int y = box.top() + 2;
        // Lists all visible resources, not only those on the current page, until the box is full.
        for (const TSchedulerResource& r : m_storage->VisibleResources()) {
            if (y + 14 > box.bottom())
                break;
            p.drawText(QRect(box.left() + 4, y, box.width() - 8, 14), Qt::AlignLeft, r.Name);
            y += 14;
        }
    }
}

// Gives the first rectangle laid for the event, though one that covers several days can have one
// on each. An event that was not laid out gives an empty rectangle.
QRect TSchedulerControl::EventRect(const QString& id) const
{
    for (const TLaidEvent& l : m_laid)
        if (l.Id == id)
            return l.Rect;
    return {};
}

QString TSchedulerControl::EventAt(const QPoint& pt) const
{
    // Searches backwards because later events are painted on top, so the one the user sees is the
    // one found.
    for (auto it = m_laid.crbegin(); it != m_laid.crend(); ++it)
        if (it->Rect.contains(pt))
            return it->Id;
    return {};
}

// The pointer leads into the current layout's list and holds only until the next Layout; null
// means the point is on no day.
const TSchedulerControl::TColumn* TSchedulerControl::ColumnAt(const QPoint& pt) const
{
    for (const TColumn& c : m_columns)
        if (c.Rect.contains(pt))
            return &c;
    return nullptr;
}

// The way back from pixels to a time, using the same hour window as the layout. In a column 450
// pixels high that shows 6:00 to 21:00, 130 pixels are 260 minutes, rounded to 255, so 10:15. A
// point above the column gives the first hour shown.
QDateTime TSchedulerControl::TimeAt(const TColumn& column, int y) const
{
    const double minutes = double(y - column.Rect.top()) / column.Rect.height() * (m_hourTo - m_hourFrom) * 60;
    const int snapped = std::clamp(qRound(minutes / SnapMinutes) * SnapMinutes, 0, 24 * 60 - SnapMinutes);
    return At(column.Day, m_hourFrom * 60 + snapped);
}

void TSchedulerControl::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    const QRect nav = NavigatorRect();
    if (m_options.DateNavigator && nav.contains(pt) && pt.y() < NavigatorHeight) {
        const QRect body(nav.left() + 2, HeaderHeight + 3, nav.width() - 4, NavigatorHeight - HeaderHeight - 4);
        const int cw = body.width() / 7, ch = body.height() / 7;
        // The caption row comes out as -1 and is ignored. With cells of 25 by 20 pixels, a click
        // 60 across and 50 down gives column 2 and row 1, which is day 9 after the first cell. A
        // day of a neighbouring month turns the calendar to that month.
        const int row = (pt.y() - body.top()) / ch - 1, col = (pt.x() - body.left()) / cw;
        if (row >= 0 && row < 6 && col >= 0 && col < 7)
            SetSelectedDate(StartOfWeek(QDate(m_date.year(), m_date.month(), 1)).addDays(row * 7 + col));
        // A click on the calendar ends here even if it hits no day, so it cannot start a drag.
        return;
    }
    // Empty when no event is hit, which also ends a drag that was never released here.
    m_dragId = EventAt(pt);
    if (!m_dragId.isEmpty())
        m_dragOffset = pt - EventRect(m_dragId).topLeft();
}

// Nothing follows the mouse during a drag; the event moves once, on release.
void TSchedulerControl::mouseMoveEvent(QMouseEvent*) {}

void TSchedulerControl::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_dragId.isEmpty() || !m_storage)
        return;
    const QString id = m_dragId;
    // Cleared before the checks below, so the drag is over whichever way this returns.
    m_dragId.clear();
    const QPoint pt = e->position().toPoint();
    const TColumn* c = ColumnAt(pt);
    const int i = m_storage->IndexOf(id);
    // A release outside the days, or an event that has gone from the storage meanwhile, cancels
    // the move.
    if (!c || i < 0)
        return;
    const TSchedulerEvent& ev = m_storage->Events()[i];
    QDateTime start;
    if (m_view == TSchedulerViewKind::Day || m_view == TSchedulerViewKind::WorkWeek)
        start = TimeAt(*c, pt.y() - m_dragOffset.y());
    else
        start = QDateTime(c->Day, ev.Start.time());
    m_storage->MoveEvent(id, start, c->ResourceId);
}
