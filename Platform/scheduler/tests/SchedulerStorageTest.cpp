/*
 * Tests the storage's rules for moving and finding events, and the control that lays them out by
 * day, resource and time. The storage tests call it directly. The control tests set size, storage
 * and date, then ask EventRect where an event lies, an empty rectangle meaning that it is not
 * shown. Options() is written to directly, and before asking for rectangles again the tests call a
 * setter such as SetView, SetResourcePage or resize.
 */
#include "scheduler/SchedulerControl.h"
#include "scheduler/SchedulerStorage.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

QDateTime T(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 3, day), QTime(hour, minute)); }

// The id doubles as the caption; location and message keep their defaults.
TSchedulerEvent Ev(const QString& id, const QString& res, const QDateTime& s, const QDateTime& f)
{
    TSchedulerEvent e;
    e.Id = id;
    e.ResourceId = res;
    e.Start = s;
    e.Finish = f;
    e.Caption = id;
    return e;
}

} // namespace

// Runs a table of moves. Each case tries to move B, which starts on 4 March from 8:00 to 10:00,
// while A holds R1 on 2 March from 10:00 to 12:00.
TEST(SchedulerStorage, MovesFollowIntersectionAndSharing)
{
    struct Case
    {
        const char* what;
        // The first flag lets events overlap, the second lets an event go to another resource. The
        // last row shows that a move within the same resource passes with sharing off.
        bool intersection, sharing;
        QDateTime to;
        QString resource;
        bool moved;
    };
    // In the third row B would run from 12:00 to 14:00 and only touch A's end, which is no
    // overlap. In the fourth row the hours equal A's, but A is on R1 and B goes to R2, so refusing
    // overlaps does not stop it.
    const Case cases[] = {
        {"onto the other job, overlaps allowed", true, true, T(2, 10), "R1", true},
        {"onto the other job, overlaps refused", false, true, T(2, 10), "R1", false},
        {"touching the other job's end", false, true, T(2, 12), "R1", true},
        {"to another vehicle, sharing allowed", false, true, T(2, 10), "R2", true},
        {"to another vehicle, sharing refused", true, false, T(2, 10), "R2", false},
        {"same vehicle, sharing refused", true, false, T(3, 9), "R1", true},
    };
    for (const Case& c : cases) {
        // A new storage for each case, so an earlier move cannot influence a later one.
        TSchedulerStorage s;
        s.SetEvents({Ev("A", "R1", T(2, 10), T(2, 12)), Ev("B", "R1", T(4, 8), T(4, 10))});
        s.SetAllowIntersection(c.intersection);
        s.SetAllowSharing(c.sharing);
        EXPECT_EQ(s.MoveEvent("B", c.to, c.resource), c.moved) << c.what;
        const TSchedulerEvent& b = s.Events()[s.IndexOf("B")];
        // A refused move must leave start, length and resource as they were.
        EXPECT_EQ(b.Start, c.moved ? c.to : T(4, 8)) << c.what;
        EXPECT_EQ(b.Start.secsTo(b.Finish), 2 * 3600) << c.what << ": the length is kept";
        EXPECT_EQ(b.ResourceId, c.moved ? c.resource : QString("R1")) << c.what;
    }
}

// The range includes its start and excludes its end: "late" runs past midnight and still counts,
// while "next" begins exactly at the end and does not. The events go in unsorted and come out by
// start time.
TEST(SchedulerStorage, EventsInMeetsTheRangeAndResource)
{
    TSchedulerStorage s;
    s.SetEvents({Ev("late", "R1", T(2, 23), T(3, 1)), Ev("early", "R1", T(2, 8), T(2, 9)),
                 Ev("other", "R2", T(2, 10), T(2, 11)), Ev("next", "R1", T(3, 0), T(3, 2))});
    QStringList ids;
    for (const auto& e : s.EventsIn(T(2, 0), T(3, 0), "R1"))
        ids << e.Id;
    EXPECT_EQ(ids, QStringList({"early", "late"}));
    // Without a resource the event on R2 counts too: early, other and late.
    EXPECT_EQ(s.EventsIn(T(2, 0), T(3, 0)).size(), 3);
}

TEST(SchedulerControl, VisibleDaysOfEachView)
{
    // The default locale belongs to the whole process, so it stays set for tests that run after
    // this one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); // weeks start on Monday
    TSchedulerControl c;
    c.SetSelectedDate(QDate(2026, 3, 18)); // a Wednesday
    c.SetView(TSchedulerViewKind::Day);
    EXPECT_EQ(c.VisibleDays(), QList<QDate>{QDate(2026, 3, 18)});
    c.ShowWorkWeekOf(QDate(2026, 3, 18));
    ASSERT_EQ(c.VisibleDays().size(), 5);
    EXPECT_EQ(c.VisibleDays().front(), QDate(2026, 3, 16));
    EXPECT_EQ(c.VisibleDays().back(), QDate(2026, 3, 20));
    c.SetView(TSchedulerViewKind::Week);
    EXPECT_EQ(c.VisibleDays().size(), 7);
    // Takes effect at the next VisibleDays call, with no setter in between.
    c.Options().WeekHideWeekends = true;
    EXPECT_EQ(c.VisibleDays().size(), 5);
    c.SetView(TSchedulerViewKind::Month);
    const QList<QDate> month = c.VisibleDays();
    // 1 March 2026 is a Sunday, so its week begins on Monday 23 February. 31 March is a Tuesday,
    // whose week ends on Sunday 5 April. That makes 42 days, or six full weeks.
    EXPECT_EQ(month.front(), QDate(2026, 2, 23)) << "the week holding the first";
    EXPECT_EQ(month.back(), QDate(2026, 4, 5)) << "the week holding the last";
    EXPECT_EQ(month.size() % 7, 0);
    c.Options().MonthHideWeekends = true;
    for (const QDate& d : c.VisibleDays())
        EXPECT_LT(d.dayOfWeek(), 6);
    c.SetView(TSchedulerViewKind::Year);
    // Both weekend options are still on here, and the year view must ignore them.
    EXPECT_EQ(c.VisibleDays().size(), 365);
}

// Both events have the same hours and differ only in resource, so any difference in place comes
// from grouping, paging or the sharing of width.
TEST(SchedulerControl, GroupingPutsEventsUnderTheirResource)
{
    TSchedulerStorage s;
    s.SetResources({{"R1", "AB12 CDE"}, {"R2", "XY34 ZZZ"}});
    s.SetEvents({Ev("one", "R1", T(18, 9), T(18, 11)), Ev("two", "R2", T(18, 9), T(18, 11))});
    TSchedulerControl c;
    c.resize(800, 600);
    c.SetStorage(&s);
    c.SetSelectedDate(QDate(2026, 3, 18));
    c.SetGroupBy(TSchedulerGroupBy::Resource);
    const QRect one = c.EventRect("one"), two = c.EventRect("two");
    ASSERT_FALSE(one.isEmpty());
    ASSERT_FALSE(two.isEmpty());
    EXPECT_EQ(one.top(), two.top()) << "same time";
    EXPECT_LT(one.right(), two.left()) << "resource columns side by side";
    EXPECT_EQ(c.EventAt(one.center()), "one");

    c.Options().ResourcesPerPage = 1;
    // Pages count from 0. With one resource on a page, page 1 shows R2 alone.
    c.SetResourcePage(1);
    EXPECT_TRUE(c.EventRect("one").isEmpty()) << "the first vehicle is on the other page";
    EXPECT_FALSE(c.EventRect("two").isEmpty());

    // One resource per page and page 1 are still set, but without grouping they must not hide
    // anything.
    c.SetGroupBy(TSchedulerGroupBy::None);
    EXPECT_FALSE(c.EventRect("one").isEmpty());
    EXPECT_FALSE(c.EventRect("two").isEmpty());
    EXPECT_NE(c.EventRect("one").left(), c.EventRect("two").left()) << "overlapping events share the width";

    for (TSchedulerViewKind v : {TSchedulerViewKind::Week, TSchedulerViewKind::Month, TSchedulerViewKind::TimeGrid,
                                 TSchedulerViewKind::Year}) {
        c.SetView(v);
        EXPECT_FALSE(c.EventRect("one").isEmpty()) << int(v);
    }
}

// Sends a press and a release straight to the control, with no move event between them, so the
// drop has to be worked out from the release position.
TEST(SchedulerControl, DraggingAnEventMovesItInTheStorage)
{
    TSchedulerStorage s;
    s.SetEvents({Ev("one", "", T(18, 9), T(18, 10))});
    TSchedulerControl c;
    c.Options().DateNavigator = false;
    c.resize(600, 24 * 20 + 22);
    c.SetStorage(&s);
    c.SetSelectedDate(QDate(2026, 3, 18));
    const QRect r = c.EventRect("one");
    ASSERT_FALSE(r.isEmpty());
    const QPoint from = r.topLeft() + QPoint(5, 2);
    // The event lasts one hour, so twice its height is two hours down: 9:00 becomes 11:00 whatever
    // the pixel height of an hour is.
    const QPoint to = from + QPoint(0, 2 * r.height());
    QMouseEvent press(QEvent::MouseButtonPress, from, c.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The button state is empty because the left button is already up at a release.
    QMouseEvent release(QEvent::MouseButtonRelease, to, c.mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&c, &press);
    QCoreApplication::sendEvent(&c, &release);
    const TSchedulerEvent& e = s.Events().front();
    // Compared as ISO text, which leaves out milliseconds.
    EXPECT_EQ(e.Start.toString(Qt::ISODate), T(18, 11).toString(Qt::ISODate));
    EXPECT_EQ(e.Finish.toString(Qt::ISODate), T(18, 12).toString(Qt::ISODate));
}

TEST(SchedulerControl, DayLongEventsFillTheAllDayAreaAsFarAsItsLinesGo)
{
    TSchedulerStorage s;
    // a, b and c each cover all of 18 March, from midnight to midnight. "timed" takes only the
    // first hour, so it sits at the top of the time cells and serves as the mark for what lies
    // above them.
    s.SetEvents({Ev("timed", "", T(18, 0), T(18, 1)), Ev("a", "", T(17, 0), T(19, 0)),
                 Ev("b", "", T(18, 0), T(19, 0)), Ev("c", "", T(18, 0), T(20, 0))});
    TSchedulerControl c;
    c.resize(800, 600);
    c.SetStorage(&s);
    c.SetSelectedDate(QDate(2026, 3, 18));
    const QRect timed = c.EventRect("timed");
    ASSERT_FALSE(timed.isEmpty());
    for (const char* id : {"a", "b"}) {
        const QRect r = c.EventRect(id);
        ASSERT_FALSE(r.isEmpty()) << id;
        EXPECT_LT(r.bottom(), timed.top()) << id << " sits above the time cells";
    }
    EXPECT_TRUE(c.EventRect("c").isEmpty()) << "the default area holds two lines";
    c.Options().AllDayAreaEvents = 3;
    c.SetView(TSchedulerViewKind::Day);
    // Three lines now have room for a, b and c.
    EXPECT_FALSE(c.EventRect("c").isEmpty());
    EXPECT_GT(c.EventRect("timed").top(), timed.top()) << "a taller area pushes the time cells down";
}

TEST(SchedulerControl, TheDayViewScrollsWhenItsHoursDoNotFit)
{
    TSchedulerStorage s;
    s.SetEvents({Ev("night", "", T(18, 2), T(18, 3)), Ev("work", "", T(18, 9), T(18, 10))});
    TSchedulerControl c;
    c.Options().DateNavigator = false;
    c.resize(600, 300);
    c.SetStorage(&s);
    c.SetSelectedDate(QDate(2026, 3, 18));
    // A child widget reports itself visible only when its window is shown, so the scroll bar
    // checks below need this call.
    c.show();
    ASSERT_TRUE(c.DayScrollBar()->isVisible()) << "24 hours do not fit in 300 pixels";
    EXPECT_TRUE(c.EventRect("night").isEmpty()) << "it opens at the working day";
    EXPECT_FALSE(c.EventRect("work").isEmpty());
    EXPECT_GE(c.EventRect("work").height(), 19) << "an hour keeps its height";
    // Scrolls to the top, where the first hours of the day are.
    c.DayScrollBar()->setValue(0);
    EXPECT_FALSE(c.EventRect("night").isEmpty());

    // Without a scroll bar the same 300 pixels must show the whole day, so both the event at 2:00
    // and the one at 9:00 have a rectangle.
    c.Options().DayScrollBar = TSchedulerScrollBar::Never;
    c.SetView(TSchedulerViewKind::Day);
    EXPECT_FALSE(c.DayScrollBar()->isVisible());
    EXPECT_FALSE(c.EventRect("night").isEmpty()) << "all hours squeezed in";
    EXPECT_FALSE(c.EventRect("work").isEmpty());

    // At this height the whole day fits. Always shows the bar even so, while Default hides it.
    c.resize(600, 900);
    c.Options().DayScrollBar = TSchedulerScrollBar::Always;
    c.SetView(TSchedulerViewKind::Day);
    EXPECT_TRUE(c.DayScrollBar()->isVisible());
    c.Options().DayScrollBar = TSchedulerScrollBar::Default;
    c.SetView(TSchedulerViewKind::Day);
    EXPECT_FALSE(c.DayScrollBar()->isVisible()) << "all hours fit";
}
