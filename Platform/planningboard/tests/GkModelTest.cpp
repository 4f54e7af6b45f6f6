/*
 * Exercises the data side of the chart: rows, bars, date range, selection and sorting, without
 * showing a widget or painting. Charts are built locally, so no state passes between tests. A
 * typical test changes the model through the chart, a row or a bar, then checks both the result
 * and how often the matching event fired. Refused changes are run through Raised, which turns the
 * exception into its message, and the old values are then read back to show that nothing was half
 * applied.
 */
#include "GkChartFixture.h"

#include <QSignalSpy>

#include <array>

namespace {

// Goes down to milliseconds, unlike the fixture's function of the same name, because the overlap
// cases need ends that differ by just one.
TDateTime Jan(int day, int hour = 0, int minute = 0, int sec = 0, int ms = 0)
{
    return EncodeDateTime(2024, 1, day, hour, minute, sec, ms);
}

// Gives the message of the exception that the action raises, or a fixed text when it finishes
// normally, so one comparison checks both that it raised and why. An exception of another type is
// not caught and fails the test.
QString Raised(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EgkBadValueException& e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

} // namespace

TEST(GkModel, OverlapRulesOfOneRow)
{
    struct Case
    {
        const char* what;
        TDateTime start, end;
        bool allowed;
    };
    // The row already holds 10:00 to 12:00. Ranges behave as half open: a bar may start at the
    // moment another ends, but sharing even one minute is refused.
    const Case cases[] = {
        {"touching at the end", Jan(2, 12), Jan(2, 14), true},
        {"touching at the start", Jan(2, 8), Jan(2, 10), true},
        {"starting a minute early", Jan(2, 11, 59), Jan(2, 14), false},
        {"ending a minute late", Jan(2, 8), Jan(2, 10, 1), false},
        {"covering it", Jan(2, 9), Jan(2, 13), false},
        {"inside it", Jan(2, 10, 30), Jan(2, 11), false},
        {"equal within a millisecond", Jan(2, 10, 0, 0, 1), Jan(2, 11, 59, 59, 999), false},
        {"another day", Jan(3, 10), Jan(3, 12), true},
    };
    for (const Case& c : cases) {
        // A new chart for each case keeps an accepted bar from taking part in the next case.
        TgkResourceAllocationChart chart;
        TgkResource* row = chart.AddResource(QStringLiteral("AB12 CDE"));
        row->AddAllocation(Jan(2, 10), Jan(2, 12));
        // The null first argument means that no bar is left out of the check. The query and
        // AddAllocation must agree on each case.
        EXPECT_EQ(row->TimeRangeAvailable(nullptr, c.start, c.end), c.allowed) << c.what;
        if (c.allowed) {
            EXPECT_NO_THROW(row->AddAllocation(c.start, c.end)) << c.what;
            EXPECT_EQ(row->AllocationCount(), 2) << c.what;
        } else {
            EXPECT_EQ(Raised([&] { row->AddAllocation(c.start, c.end); }),
                      QStringLiteral("Specified time range is not available."))
                << c.what;
            EXPECT_EQ(row->AllocationCount(), 1) << c.what << ": the refused bar is not kept";
        }
    }
}

TEST(GkModel, SetTimesRefusesAReversedRangeAndKeepsTheBar)
{
    TgkResourceAllocationChart chart;
    TgkResource* row = chart.AddResource(QStringLiteral("A"));
    TgkResourceAllocation* bar = row->AddAllocation(Jan(2, 10), Jan(2, 12));
    TgkResourceAllocation* other = row->AddAllocation(Jan(2, 14), Jan(2, 16));
    // An end equal to the start counts as reversed: a bar must have some length.
    EXPECT_EQ(Raised([&] { bar->SetTimes(Jan(2, 12), Jan(2, 12)); }), QStringLiteral("EndAt must be after StartAt"));
    EXPECT_EQ(Raised([&] { bar->SetTimes(Jan(2, 13), Jan(2, 15)); }),
              QStringLiteral("Specified time range is not available."));
    EXPECT_DOUBLE_EQ(bar->StartAt(), Jan(2, 10));
    EXPECT_DOUBLE_EQ(bar->EndAt(), Jan(2, 12));
    // A bar may move within its own old range: it is not tested against itself.
    EXPECT_NO_THROW(bar->SetTimes(Jan(2, 11), Jan(2, 14)));
    EXPECT_DOUBLE_EQ(other->StartAt(), Jan(2, 14));
}

TEST(GkModel, InsertResourceCountsAnIndexBelowZeroAsZero)
{
    TgkResourceAllocationChart chart;
    chart.AddResource(QStringLiteral("B"));
    chart.AddResource(QStringLiteral("C"));
    // An index below the list goes to the front and one past its end is appended, so neither
    // raises.
    chart.InsertResource(-5, QStringLiteral("A"));
    chart.InsertResource(99, QStringLiteral("D"));
    ASSERT_EQ(chart.ResourceCount(), 4);
    QStringList names;
    for (int i = 0; i < chart.ResourceCount(); ++i)
        names << chart.Resources(i)->Name();
    EXPECT_EQ(names, QStringList({"A", "B", "C", "D"}));
    // Reading is stricter than inserting: an index outside the list gives null and is not moved to
    // the nearest row.
    EXPECT_EQ(chart.Resources(4), nullptr);
    EXPECT_EQ(chart.Resources(-1), nullptr);
}

TEST(GkModel, FindResourceWithAndWithoutCase)
{
    TgkResourceAllocationChart chart;
    TgkResource* upper = chart.AddResource(QStringLiteral("ABC"));
    TgkResource* exact = chart.AddResource(QStringLiteral("abc"));
    struct Case
    {
        const char* name;
        bool caseSensitive;
        TgkResource* found;
    };
    // Two rows differ only in case, so the result shows which rule was applied. Without case the
    // earlier row wins even when a later one matches exactly, and a mere prefix such as "ab" finds
    // nothing.
    const Case cases[] = {
        {"abc", false, upper}, // the first row that matches, ignoring case
        {"abc", true, exact},  {"ABC", true, upper},   {"Abc", true, nullptr},
        {"Abc", false, upper}, {"ab", false, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chart.FindResource(QString::fromLatin1(c.name), c.caseSensitive), c.found)
            << c.name << " " << c.caseSensitive;
    TgkResourceAllocationChart only;
    only.AddResource(QStringLiteral("ABC"));
    EXPECT_NE(only.FindResource(QStringLiteral("abc"), false), nullptr);
    EXPECT_EQ(only.FindResource(QStringLiteral("abc"), true), nullptr);
}

TEST(GkModel, RangeSettersRaiseAndKeepTheRange)
{
    TgkResourceAllocationChart chart;
    chart.SetDateRange(Jan(1), Jan(8));
    int changes = 0;
    // Set after the first SetDateRange, so the counter starts at 0 for the changes under test.
    chart.OnDateRangeChange = [&](QObject*) { ++changes; };
    EXPECT_EQ(Raised([&] { chart.SetEndAt(chart.StartAt()); }), QStringLiteral("EndAt must be after StartAt"));
    EXPECT_EQ(Raised([&] { chart.SetStartAt(Jan(9)); }), QStringLiteral("StartAt must be before EndAt"));
    EXPECT_EQ(Raised([&] { chart.SetDateRange(Jan(5), Jan(4)); }), QStringLiteral("EndAt must be after StartAt"));
    // The checks run before anything is stored: three refused calls leave both ends as they were
    // and fire no event.
    EXPECT_DOUBLE_EQ(chart.StartAt(), Jan(1));
    EXPECT_DOUBLE_EQ(chart.EndAt(), Jan(8));
    EXPECT_EQ(changes, 0);
    chart.SetEndAt(Jan(10));
    chart.SetEndAt(Jan(10)); // equal: nothing happens
    EXPECT_EQ(changes, 1);
    // The range is 1 to 10 January at this point; moving both ends by one day gives 2 to 11 and
    // keeps its length of nine days.
    chart.ShiftDateRange(1);
    EXPECT_DOUBLE_EQ(chart.StartAt(), Jan(2));
    EXPECT_DOUBLE_EQ(chart.EndAt(), Jan(11));
    EXPECT_EQ(changes, 1) << "a shift fires no range change";
}

TEST(GkModel, LoadingAcceptsAnEmptyRangeAndRepairsItAfterwards)
{
    TgkResourceAllocationChart chart;
    chart.SetDateRange(Jan(1), Jan(8));
    chart.BeginLoading();
    // The same call raises outside loading. Between BeginLoading and Loaded the ends may arrive
    // one at a time, so a passing state with no length has to be accepted.
    chart.SetEndAt(Jan(1));
    EXPECT_DOUBLE_EQ(chart.EndAt(), Jan(1));
    chart.Loaded();
    // Loaded restores the rule that the end follows the start by making the range one day long.
    EXPECT_DOUBLE_EQ(chart.EndAt(), Jan(2));
}

TEST(GkModel, TheDefaultsOfTheControl)
{
    TgkResourceAllocationChart chart;
    EXPECT_DOUBLE_EQ(chart.StartAt(), Date());
    EXPECT_DOUBLE_EQ(chart.EndAt(), double(Date()) + 7);
    EXPECT_EQ(chart.width(), 305);
    EXPECT_EQ(chart.height(), 155);
    EXPECT_EQ(chart.MinimumDrag(), 2u);
    EXPECT_EQ(chart.SizingHandleWidth(), 5u);
    // RoundTo is stored in days; times 24 and 60 it reads as minutes.
    EXPECT_DOUBLE_EQ(chart.RoundTo() * 24 * 60, 15.0);
    // Compares the whole set of bits, so an option that becomes a default without being listed
    // here fails the test, as does one that stops being a default.
    EXPECT_EQ(chart.Options().Bits(), (1u << racAllowDragAllocation) | (1u << racAllowDragScroll)
                                          | (1u << racAllowStretchAllocation) | (1u << racAutoHint)
                                          | (1u << racDateAxisAtTop));
    const auto* ap = chart.ChartAppearance();
    EXPECT_EQ(ap->RowGap(), 4);
    EXPECT_EQ(ap->ShadowDepth(), 4);
    EXPECT_EQ(ap->DateLineStyle(), psDot);
    EXPECT_DOUBLE_EQ(ap->DateLineInterval(), 1);
    EXPECT_EQ(ap->DateTimeStyle(), dtDateAndTime);
    EXPECT_EQ(ap->PlotBackAlternateColor(), clInfoBk);
    EXPECT_EQ(ap->ResourceNameFont().Font.pointSize(), 10);
    EXPECT_EQ(chart.Version(), QStringLiteral("3.3"));
    // The setter accepts a value and leaves the version as it is.
    chart.SetVersion(QStringLiteral("9"));
    EXPECT_EQ(chart.Version(), QStringLiteral("3.3"));
    EXPECT_EQ(chart.SelectedAllocations(0), nullptr);
}

TEST(GkModel, SingleSelectionKeepsOneBar)
{
    TgkResourceAllocationChart chart;
    TgkResource* row = chart.AddResource(QStringLiteral("A"));
    TgkResourceAllocation* a = row->AddAllocation(Jan(2), Jan(3));
    TgkResourceAllocation* b = row->AddAllocation(Jan(3), Jan(4));
    QList<TgkResourceAllocation*> told;
    chart.OnAllocationSelectionChange = [&](QObject*, TgkResource* r, TgkResourceAllocation* x) {
        EXPECT_EQ(r, row);
        told << x;
    };
    a->SetSelected(true);
    b->SetSelected(true);
    // Without racMultiSelect, selecting a second bar deselects the first.
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(b->Selected());
    ASSERT_EQ(chart.SelectedCount(), 1);
    EXPECT_EQ(chart.SelectedAllocations(0), b);
    // Three calls: a is selected, a is deselected, then b is selected. The old bar is reported
    // before the new one, and a handler has to read Selected() to tell the two kinds apart.
    EXPECT_EQ(told, (QList<TgkResourceAllocation*>{a, a, b}));
}

TEST(GkModel, TurningMultiSelectOffKeepsTheLastSelectedBar)
{
    TgkResourceAllocationChart chart;
    chart.SetOptions(chart.Options().With(racMultiSelect));
    TgkResource* row = chart.AddResource(QStringLiteral("A"));
    TgkResourceAllocation* a = row->AddAllocation(Jan(2), Jan(3));
    TgkResourceAllocation* b = row->AddAllocation(Jan(3), Jan(4));
    TgkResourceAllocation* c = row->AddAllocation(Jan(4), Jan(5));
    a->SetSelected(true);
    // The bars are selected in the order a, c, b, so the last one selected is neither the first
    // nor the last in the row. A rule based on position would keep the wrong bar.
    c->SetSelected(true);
    b->SetSelected(true);
    EXPECT_EQ(chart.SelectedCount(), 3);
    chart.SetOptions(chart.Options().Without(racMultiSelect));
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(b->Selected());
    EXPECT_FALSE(c->Selected());
    ASSERT_EQ(chart.SelectedCount(), 1);
    EXPECT_EQ(chart.SelectedAllocations(0), b);
}

TEST(GkModel, FreeingBarsAndRowsLeavesTheSelection)
{
    TgkResourceAllocationChart chart;
    chart.SetOptions(chart.Options().With(racMultiSelect));
    TgkResource* one = chart.AddResource(QStringLiteral("A"));
    TgkResource* two = chart.AddResource(QStringLiteral("B"));
    TgkResourceAllocation* a = one->AddAllocation(Jan(2), Jan(3));
    TgkResourceAllocation* b = two->AddAllocation(Jan(2), Jan(3));
    TgkResourceAllocation* c = two->AddAllocation(Jan(3), Jan(4));
    a->SetSelected(true);
    b->SetSelected(true);
    c->SetSelected(true);
    // Deleting a bar directly also takes it out of its row and out of the selection, so no list
    // keeps a pointer to it.
    delete c;
    EXPECT_EQ(chart.SelectedCount(), 2);
    EXPECT_EQ(two->AllocationCount(), 1);
    // Deleting a row takes its bars along: a leaves the selection and b, in the other row, stays.
    delete one;
    EXPECT_EQ(chart.ResourceCount(), 1);
    ASSERT_EQ(chart.SelectedCount(), 1);
    EXPECT_EQ(chart.SelectedAllocations(0), b);
    chart.Clear();
    EXPECT_EQ(chart.ResourceCount(), 0);
    EXPECT_EQ(chart.SelectedCount(), 0);
}

TEST(GkModel, MovingABarBetweenRowsKeepsItSelected)
{
    TgkResourceAllocationChart chart;
    TgkResource* one = chart.AddResource(QStringLiteral("A"));
    TgkResource* two = chart.AddResource(QStringLiteral("B"));
    TgkResourceAllocation* a = one->AddAllocation(Jan(2), Jan(3));
    a->SetSelected(true);
    // Between these two calls the bar has no row but remains selected; the selection belongs to
    // the chart and not to the row.
    one->RemoveAllocation(a);
    EXPECT_EQ(a->Resource(), nullptr);
    two->InsertAllocation(a);
    EXPECT_EQ(a->Resource(), two);
    // InsertAllocation marks the row as unsorted, since the bar may have landed out of time order.
    EXPECT_TRUE(two->Unsorted());
    EXPECT_EQ(one->AllocationCount(), 0);
    EXPECT_EQ(chart.SelectedCount(), 1);
    EXPECT_TRUE(a->Selected());
}

TEST(GkModel, ARowColourChangeTouchesOnlyTheBarsOfTheOldColour)
{
    TgkResourceAllocationChart chart;
    TgkResource* row = chart.AddResource(QStringLiteral("A"), clRed, asRectangle);
    TgkResourceAllocation* red = row->AddAllocation(Jan(2), Jan(3));
    TgkResourceAllocation* green = row->AddAllocation(Jan(3), Jan(4));
    // Gives one bar its own colour and shape before the counter is set, so these calls are not
    // counted.
    green->SetColor(clGreen);
    green->SetShape(asEllipse);
    int changes = 0;
    chart.OnDataChange = [&](QObject*) { ++changes; };
    row->SetColor(clBlue);
    row->SetShape(asHexagon);
    EXPECT_EQ(red->Color(), clBlue);
    EXPECT_EQ(green->Color(), clGreen);
    EXPECT_EQ(red->Shape(), asHexagon);
    EXPECT_EQ(green->Shape(), asEllipse);
    // One event for SetColor and one for SetShape, although each changes the row and a bar.
    EXPECT_EQ(changes, 2) << "each change runs under one lock";
    // A new bar takes the row's present colour, not the one the row was created with.
    EXPECT_EQ(row->AddAllocation(Jan(5), Jan(6))->Color(), clBlue);
}

TEST(GkModel, FirstAndLastAllocationOverAllRows)
{
    TgkResourceAllocationChart chart;
    EXPECT_EQ(chart.FirstAllocation(), nullptr);
    TgkResource* one = chart.AddResource(QStringLiteral("A"));
    TgkResource* two = chart.AddResource(QStringLiteral("B"));
    TgkResourceAllocation* firstTie = one->AddAllocation(Jan(2), Jan(3));
    TgkResourceAllocation* latest = one->AddAllocation(Jan(5), Jan(9));
    // The first bar is chosen by the earliest start and the last by the latest end. On a tie the
    // bar found earlier in row order stays, so neither bar of the second row replaces one from the
    // first.
    two->AddAllocation(Jan(2), Jan(4)); // ties with the first: the first found keeps it
    two->AddAllocation(Jan(6), Jan(9)); // ties with the latest end
    EXPECT_EQ(chart.FirstAllocation(), firstTie);
    EXPECT_EQ(chart.LastAllocation(), latest);
    EXPECT_EQ(two->FirstAllocation()->StartAt(), Jan(2));
}

TEST(GkModel, SortingBarsAndRows)
{
    TgkResourceAllocationChart chart;
    TgkResource* row = chart.AddResource(QStringLiteral("B"));
    chart.AddResource(QStringLiteral("C"));
    chart.AddResource(QStringLiteral("A"));
    TgkResourceAllocation* late = row->AddAllocation(Jan(5), Jan(6));
    TgkResourceAllocation* early = row->AddAllocation(Jan(2), Jan(3));
    // Without racSortAllocations the bars keep the order in which they were added.
    EXPECT_EQ(row->Allocations(0), late);
    chart.SetOptions(chart.Options().With(racSortAllocations));
    // Turning the option on sorts the existing bars at once, without waiting for a change to one
    // of them.
    EXPECT_EQ(row->Allocations(0), early);
    EXPECT_FALSE(row->Unsorted());
    // The bar moves from 5 January to the 1st and now touches the other at the 2nd, so it is valid
    // and has to come first.
    late->SetTimes(Jan(1), Jan(2)); // DataChanged sorts the marked row
    EXPECT_EQ(row->Allocations(0), late);

    int compared = 0;
    chart.SortResources(
        [](void* context, TgkResource* a, TgkResource* b) {
            // The lambda captures nothing, so the counter travels through the context pointer. The
            // result follows the usual rule of negative, zero or positive.
            ++*static_cast<int*>(context);
            return a->Name().compare(b->Name());
        },
        &compared);
    EXPECT_GT(compared, 0) << "the context reaches the compare function";
    QStringList names;
    for (int i = 0; i < chart.ResourceCount(); ++i)
        names << chart.Resources(i)->Name();
    EXPECT_EQ(names, QStringList({"A", "B", "C"}));
}
