/*
 * Drives a shown chart with mouse, key and focus events and checks the order of the events it
 * raises, the cursors and the final bar times. The pattern is press, move, release at pixels
 * worked out from the fixture's scale, after a Paint has put the rows in place. Bar drags and
 * stretches are a proposal until the release: the host is asked, and a refusal leaves the bars
 * where they were. Plot drags differ, since they change the range during the move. Handlers that
 * free bars, and ranges with no length, test that a drag also ends properly in awkward states.
 */
#include "GkChartFixture.h"

#include <QApplication>
#include <QFocusEvent>

namespace {

void Press(QWidget* w, int x, int y, Qt::KeyboardModifiers keys = {})
{
    QTest::mousePress(w, Qt::LeftButton, keys, QPoint(x, y));
}
void MoveTo(QWidget* w, int x, int y)
{
    QTest::mouseMove(w, QPoint(x, y));
}
void Release(QWidget* w, int x, int y, Qt::KeyboardModifiers keys = {})
{
    QTest::mouseRelease(w, Qt::LeftButton, keys, QPoint(x, y));
}

} // namespace

// Bars on row slot s lie at y RowTop(s) .. RowTop(s) + 20; one day is 100 pixels from x 100.

TEST_F(TgkChartFixture, ASingleDragOntoAnotherRowRaisesItsEventsInOrder)
{
    // Without this option the pointer could not carry the bar to another row.
    chart.SetOptions(chart.Options().With(racAllowAllocationSwitchResources));
    TgkResource* from = Row("AB12 CDE", {{2, 0, 3, 0}});
    TgkResource* to = Row("XY34 ZZZ");
    Paint();
    TgkResourceAllocation* bar = from->Allocations(0);
    RecordAllocationEvents();
    // The bar runs from x 200 to 300, so 250 is its middle, well away from the 5-pixel stretch
    // handles at its ends.
    Press(&chart, 250, RowMiddle(0));
    MoveTo(&chart, 250, RowMiddle(1));
    EXPECT_EQ(chart.ScreenCursor(), crDrag);
    Release(&chart, 250, RowMiddle(1));
    // DragOverResource comes twice because the release handles its own position once more after
    // the move. On a change of row, the SwitchResource pair takes the place of DragEndQuery and
    // DragEnd, while DragEndAll and Click still follow.
    EXPECT_EQ(events, QStringList({"DragStart", "DragOverResource", "DragOverResource", "SwitchResourceQuery",
                                   "SwitchResource", "DragEndAll", "Click"}));
    EXPECT_EQ(bar->Resource(), to);
    EXPECT_EQ(from->AllocationCount(), 0);
    // The pointer moved straight down, so the times must be untouched by the change of row.
    EXPECT_DOUBLE_EQ(bar->StartAt(), Jan(2));
    EXPECT_DOUBLE_EQ(bar->EndAt(), Jan(3));
    EXPECT_EQ(chart.ScreenCursor(), crDefault);
}

TEST_F(TgkChartFixture, ADragInTimeIsRoundedAndTheHostHasTheLastWord)
{
    struct Case
    {
        const char* what;
        int dx;
        bool allow;
        TDateTime start;
        QStringList events;
    };
    // Half a day is 50 pixels. A refusal gives DragCancel in place of DragEnd and leaves out
    // DragEndAll, but the click is still reported.
    const Case cases[] = {
        {"half a day later",
         50,
         true,
         Jan(2, 12),
         {"DragStart", "Drag", "Drag", "DragEndQuery", "DragEnd", "DragEndAll", "Click"}},
        // 7 pixels are 1 h 40 min 48 s, rounded to the quarter: 01:45.
        {"seven pixels later",
         7,
         true,
         Jan(2, 1, 45),
         {"DragStart", "Drag", "Drag", "DragEndQuery", "DragEnd", "DragEndAll", "Click"}},
        {"refused at the end", 50, false, Jan(2), {"DragStart", "Drag", "Drag", "DragEndQuery", "DragCancel", "Click"}},
    };
    for (const Case& c : cases) {
        // The bar moved in the case before, so each case starts with a new row; the old row
        // pointer must not be used after this.
        chart.Clear();
        TgkResource* row = Row("AB12 CDE", {{2, 0, 3, 0}});
        Paint();
        events.clear();
        RecordAllocationEvents();
        // Replaces the recorder's handler, so it has to be set after RecordAllocationEvents. It
        // keeps recording the name as well as giving the answer.
        chart.OnAllocationDragEndQuery = [&](QObject*, TgkResource*, TgkResourceAllocation*, TDateTime, TDateTime,
                                             bool& allow) {
            events << "DragEndQuery";
            allow = c.allow;
        };
        Press(&chart, 250, RowMiddle(0));
        MoveTo(&chart, 250 + c.dx, RowMiddle(0));
        Release(&chart, 250 + c.dx, RowMiddle(0));
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_NEAR(double(row->Allocations(0)->StartAt()), double(c.start), 1e-9) << c.what;
        // A drag moves both ends by the same amount: the bar stays one day long whatever the
        // rounding did to its start.
        EXPECT_NEAR(double(row->Allocations(0)->EndAt()) - double(row->Allocations(0)->StartAt()), 1.0, 1e-9) << c.what;
    }
}

TEST_F(TgkChartFixture, ADragStartsAfterMinimumDragOrOnAnotherRow)
{
    struct Case
    {
        const char* what;
        int dx, startY, endY;
        bool switchRows;
        bool started;
    };
    // Row 0's bottom is 62 and row 1's top 67: from y 61 a 4-pixel move down is nearer row 1.
    const Case cases[] = {
        {"four pixels along", 4, 52, 52, false, false},
        {"five pixels along", 5, 52, 52, false, true},
        {"four pixels onto the next row", 0, 61, 65, true, true},
        {"onto the next row without switching", 0, 61, 65, false, false},
    };
    for (const Case& c : cases) {
        chart.Clear();
        chart.SetMinimumDrag(5);
        // Options outlive a case, so the switch option is first removed and then added again only
        // where the case asks for it.
        auto options = chart.Options().Without(racAllowAllocationSwitchResources);
        chart.SetOptions(c.switchRows ? options.With(racAllowAllocationSwitchResources) : options);
        Row("AB12 CDE", {{2, 0, 3, 0}});
        Row("XY34 ZZZ");
        Paint();
        Press(&chart, 250, c.startY);
        MoveTo(&chart, 250 + c.dx, c.endY);
        // The cursor leaves its default once a drag is under way, which shows the start without
        // looking at events.
        EXPECT_EQ(chart.ScreenCursor() != crDefault, c.started) << c.what;
        Release(&chart, 250 + c.dx, c.endY);
    }
}

TEST_F(TgkChartFixture, AMultiDragWhoseSecondBarIsRefusedMovesNone)
{
    chart.SetOptions(chart.Options().With(racMultiSelect));
    // Six hours are 25 pixels, so the bars lie at x 200, 300 and 400. The press at 210 is past the
    // left handle, which ends at 205.
    TgkResource* row = Row("AB12 CDE", {{2, 0, 2, 6}, {3, 0, 3, 6}, {4, 0, 4, 6}});
    Paint();
    std::vector<TgkResourceAllocation*> bars{row->Allocations(0), row->Allocations(1), row->Allocations(2)};
    for (auto* b : bars)
        b->SetSelected(true);
    QList<TgkResourceAllocation*> asked, cancelled, ended;
    int endAll = 0;
    chart.OnAllocationDragEndQuery = [&](QObject*, TgkResource*, TgkResourceAllocation* a, TDateTime, TDateTime,
                                         bool& allow) {
        asked << a;
        // Refuses the second bar only, to show what happens to one already accepted and to one not
        // yet asked.
        allow = a != bars[1];
    };
    chart.OnAllocationDragCancel = [&](QObject*, TgkResource*, TgkResourceAllocation* a) { cancelled << a; };
    chart.OnAllocationDragEnd = [&](QObject*, TgkResource*, TgkResourceAllocation* a) { ended << a; };
    chart.OnAllocationDragEndAll = [&](QObject*) { ++endAll; };
    Press(&chart, 210, RowMiddle(0));
    MoveTo(&chart, 260, RowMiddle(0));
    EXPECT_EQ(chart.ScreenCursor(), crMultiDrag);
    // The third bar was not pressed, but as part of the selection it is dragged too.
    EXPECT_TRUE(bars[2]->Dragging());
    Release(&chart, 260, RowMiddle(0));
    // Questions come first and stop at the first refusal; no bar has been moved by then. That is
    // why cancelling needs no undo, and why the bar that was accepted is cancelled as well.
    EXPECT_EQ(asked, (QList<TgkResourceAllocation*>{bars[0], bars[1]})) << "the third is not asked";
    EXPECT_EQ(cancelled, (QList<TgkResourceAllocation*>{bars[0], bars[1], bars[2]}));
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_EQ(endAll, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(bars[size_t(i)]->StartAt(), Jan(2 + i)) << i;
        EXPECT_FALSE(bars[size_t(i)]->Dragging()) << i;
    }

    // Allowed, the same drag moves all three by half a day.
    chart.OnAllocationDragEndQuery = nullptr;
    Press(&chart, 210, RowMiddle(0));
    MoveTo(&chart, 260, RowMiddle(0));
    Release(&chart, 260, RowMiddle(0));
    EXPECT_EQ(ended, (QList<TgkResourceAllocation*>{bars[0], bars[1], bars[2]}));
    EXPECT_EQ(endAll, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(bars[size_t(i)]->StartAt(), Jan(2 + i, 12)) << i;
}

TEST_F(TgkChartFixture, AMultiDragPastTheLastRowOrOntoEachOtherIsRefusedWhole)
{
    chart.SetOptions(chart.Options().With(racMultiSelect).With(racAllowAllocationSwitchResources));
    TgkResource* one = Row("A", {{2, 0, 2, 12}});
    TgkResource* two = Row("B", {{2, 0, 2, 12}});
    Paint();
    one->Allocations(0)->SetSelected(true);
    two->Allocations(0)->SetSelected(true);
    int cancels = 0;
    chart.OnAllocationDragCancel = [&](QObject*, TgkResource*, TgkResourceAllocation*) { ++cancels; };
    // One row down: the bar of the last row would leave the rows.
    Press(&chart, 220, RowMiddle(0));
    MoveTo(&chart, 220, RowMiddle(1));
    // Moving both bars down one row would put the second below the last row. One bar without a
    // target refuses the whole group, even though the first bar has a row to go to.
    EXPECT_EQ(chart.ScreenCursor(), crNoDrop);
    Release(&chart, 220, RowMiddle(1));
    // A cancel is raised for each bar of the group, not once for the drag.
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(one->AllocationCount(), 1);
    EXPECT_EQ(two->AllocationCount(), 1);
}

TEST_F(TgkChartFixture, ADoubleClickSelectsOnlyThatBar)
{
    for (bool dblHandler : {true, false}) {
        chart.Clear();
        chart.SetOptions(chart.Options().With(racMultiSelect));
        TgkResource* row = Row("AB12 CDE", {{2, 0, 3, 0}, {4, 0, 5, 0}});
        Paint();
        // Selects the other bar first, so the test can show that it loses its selection.
        row->Allocations(1)->SetSelected(true);
        events.clear();
        RecordAllocationEvents();
        if (dblHandler)
            chart.OnAllocationDblClick = [this](QObject*, TgkResource*, TgkResourceAllocation*) {
                events << "DblClick";
            };
        else
            chart.OnAllocationDblClick = nullptr;
        QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(250, RowMiddle(0)));
        // Drops the events of the plain click, leaving just those of the double click to compare.
        events.clear();
        QTest::mouseDClick(&chart, Qt::LeftButton, {}, QPoint(250, RowMiddle(0)));
        // Forty pixels are far beyond the default MinimumDrag of 2, so this would move the bar if
        // the double click had started a drag.
        MoveTo(&chart, 290, RowMiddle(0));
        Release(&chart, 290, RowMiddle(0));
        // With a handler set the double click is reported as such; without one it falls back to a
        // plain click. One of the two is raised, not both.
        EXPECT_EQ(events, QStringList({dblHandler ? "DblClick" : "Click"})) << "no drag after a double click";
        EXPECT_TRUE(row->Allocations(0)->Selected());
        EXPECT_FALSE(row->Allocations(1)->Selected());
        EXPECT_EQ(chart.SelectedCount(), 1);
        EXPECT_DOUBLE_EQ(row->Allocations(0)->StartAt(), Jan(2));
    }
}

TEST_F(TgkChartFixture, CtrlTogglesAndAPlainPressSelectsOnly)
{
    chart.SetOptions(chart.Options().With(racMultiSelect));
    TgkResource* row = Row("AB12 CDE", {{2, 0, 3, 0}, {4, 0, 5, 0}});
    Paint();
    TgkResourceAllocation* a = row->Allocations(0);
    TgkResourceAllocation* b = row->Allocations(1);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(250, RowMiddle(0)));
    // Ctrl adds the second bar, at x 400 to 500, and leaves the first selected; the next Ctrl
    // click on a selected bar removes just that one.
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::ControlModifier, QPoint(450, RowMiddle(0)));
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(b->Selected());
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::ControlModifier, QPoint(250, RowMiddle(0)));
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(b->Selected());
    // At this point b alone is selected. A press without Ctrl on a replaces the selection and does
    // not add to it.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(250, RowMiddle(0)));
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(b->Selected());
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(600, RowMiddle(0)));
    EXPECT_EQ(chart.SelectedCount(), 0) << "a press on the empty plot clears the selection";
}

TEST_F(TgkChartFixture, ARubberBandTogglesTheBarsItMeets)
{
    // With racAllowDragScroll on, pulling at the empty plot would move the date range, so it is
    // turned off to get a selection band.
    chart.SetOptions(chart.Options().With(racMultiSelect).Without(racAllowDragScroll));
    TgkResourceAllocation* first = Row("A", {{2, 0, 2, 6}})->Allocations(0);
    TgkResourceAllocation* second = Row("B", {{2, 0, 2, 6}})->Allocations(0);
    TgkResourceAllocation* far = Row("C", {{5, 0, 5, 6}})->Allocations(0);
    Paint();
    Press(&chart, 150, 45);
    // The band covers y 45 to 100 and so reaches into all three rows, but the third bar starts at
    // x 500, far to the right of it.
    MoveTo(&chart, 230, 100);
    Release(&chart, 230, 100);
    EXPECT_TRUE(first->Selected());
    EXPECT_TRUE(second->Selected());
    EXPECT_FALSE(far->Selected());

    // SelectInRect toggles: a selected bar it meets is deselected.
    chart.SelectInRect(TRect{150, 65, 230, 100});
    EXPECT_TRUE(first->Selected());
    EXPECT_FALSE(second->Selected());
    // A zero-width rectangle is widened by one pixel.
    chart.SelectInRect(TRect{210, 45, 210, 100});
    EXPECT_FALSE(first->Selected());
    EXPECT_TRUE(second->Selected());

    // A band of 6 pixels from the empty plot onto the first bar: it counts only above MinimumDrag.
    for (unsigned minimum : {10u, 2u}) {
        chart.SetMinimumDrag(minimum);
        Press(&chart, 195, 45);
        MoveTo(&chart, 201, 46);
        Release(&chart, 201, 46);
        EXPECT_EQ(first->Selected(), minimum == 2u) << minimum;
        EXPECT_FALSE(second->Selected()) << minimum;
    }
}

TEST_F(TgkChartFixture, LosingTheFocusCancelsADrag)
{
    TgkResource* row = Row("AB12 CDE", {{2, 0, 3, 0}});
    Paint();
    RecordAllocationEvents();
    Press(&chart, 250, RowMiddle(0));
    MoveTo(&chart, 300, RowMiddle(0));
    EXPECT_EQ(chart.ScreenCursor(), crDrag);
    // Forgets the events of the start, so what remains belongs to the loss of focus and the
    // release.
    events.clear();
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&chart, &out);
    EXPECT_EQ(chart.ScreenCursor(), crDefault);
    Release(&chart, 300, RowMiddle(0));
    // The cancel is silent: neither DragCancel nor Click is raised, and the later release finds no
    // drag to finish.
    EXPECT_TRUE(events.isEmpty()) << events.join(',').toStdString();
    EXPECT_DOUBLE_EQ(row->Allocations(0)->StartAt(), Jan(2));
}

TEST_F(TgkChartFixture, StretchingAnEnd)
{
    TgkResource* row = Row("AB12 CDE", {{2, 0, 3, 0}, {4, 0, 5, 0}});
    Paint();
    TgkResourceAllocation* bar = row->Allocations(0);
    QStringList got;
    chart.OnAllocationStretchStart = [&](QObject*, TgkResource*, TgkResourceAllocation*, bool&) {
        got << "StretchStart";
    };
    chart.OnAllocationStretch = [&](QObject*, TgkResource*, TgkResourceAllocation*, TDateTime&, TDateTime&, bool&) {
        got << "Stretch";
    };
    chart.OnAllocationStretchEndQuery = [&](QObject*, TgkResource*, TgkResourceAllocation*, TDateTime, TDateTime,
                                            bool&) { got << "StretchEndQuery"; };
    chart.OnAllocationStretchEnd = [&](QObject*, TgkResource*, TgkResourceAllocation*) { got << "StretchEnd"; };
    chart.OnAllocationStretchCancel = [&](QObject*, TgkResource*, TgkResourceAllocation*) { got << "StretchCancel"; };
    chart.OnAllocationDragStart = [&](QObject*, TgkResource*, TgkResourceAllocation*, bool&) { got << "DragStart"; };

    // The bar ends at x 300 and its right handle covers 295 to 300. A stretch starts there and no
    // DragStart is raised.
    Press(&chart, 298, RowMiddle(0)); // the right handle
    EXPECT_EQ(chart.ScreenCursor(), crSizeWE);
    MoveTo(&chart, 348, RowMiddle(0));
    Release(&chart, 348, RowMiddle(0));
    EXPECT_EQ(got, QStringList({"StretchStart", "Stretch", "Stretch", "StretchEndQuery", "StretchEnd"}));
    EXPECT_DOUBLE_EQ(bar->StartAt(), Jan(2));
    // The distance from the press counts, not the pointer's position: 348 - 298 is 50 pixels, half
    // a day, so the end lands at x 350 although the pointer stopped at 348.
    EXPECT_DOUBLE_EQ(bar->EndAt(), Jan(3, 12));

    // Stretching the start over the next bar's range is refused and changes nothing.
    got.clear();
    // The first bar has a new end, so the picture is brought up to date before the next press.
    Paint();
    Press(&chart, 401, RowMiddle(0)); // the left handle of the second bar
    // One hundred pixels to the left asks for a start at 3 January 00:00, while the first bar now
    // runs until 12:00 that day.
    MoveTo(&chart, 301, RowMiddle(0));
    EXPECT_EQ(chart.ScreenCursor(), crNoDrop);
    Release(&chart, 301, RowMiddle(0));
    // An overlap is settled by the chart itself: the stretch is cancelled without asking
    // StretchEndQuery.
    EXPECT_EQ(got, QStringList({"StretchStart", "Stretch", "Stretch", "StretchCancel"}));
    EXPECT_DOUBLE_EQ(row->Allocations(1)->StartAt(), Jan(4));
}

TEST_F(TgkChartFixture, DraggingThePlotMovesTheRange)
{
    Row("AB12 CDE");
    Paint();
    int ends = 0, rangeChanges = 0;
    chart.OnDragPlotEnd = [&](QObject*) { ++ends; };
    chart.OnDateRangeChange = [&](QObject*) { ++rangeChanges; };
    // The one row lies at y 42 to 62, so y 200 is empty plot and the press takes hold of the plot.
    Press(&chart, 500, 200);
    MoveTo(&chart, 400, 200);
    // Pulling left by 100 pixels brings later days into view: the start goes from the 1st to the
    // 2nd.
    EXPECT_DOUBLE_EQ(chart.StartAt(), Jan(2));
    EXPECT_EQ(rangeChanges, 0) << "the move sets the range directly";
    // The release applies its own position, 150 pixels from the press, so the start becomes 2
    // January 12:00 and the length stays seven days.
    Release(&chart, 350, 200);
    EXPECT_DOUBLE_EQ(chart.StartAt(), Jan(2, 12));
    EXPECT_DOUBLE_EQ(chart.EndAt(), Jan(9, 12));
    EXPECT_EQ(ends, 1);
    // A whole drag counts as one change of range, raised at the release however many moves came
    // before it.
    EXPECT_EQ(rangeChanges, 1);
}

TEST_F(TgkChartFixture, APlotDragToAnEmptyRangeDrawsNothingAndRaisesAtTheRelease)
{
    TgkResource* row = Row("AB12 CDE", {{2, 0, 3, 0}});
    Paint();
    // The host may rewrite the proposed range. This handler leaves it with no length, and the move
    // stores that unchecked.
    chart.OnDragPlot = [](QObject*, TDateTime& start, TDateTime& end) { end = start; };
    Press(&chart, 500, 200);
    MoveTo(&chart, 400, 200);
    Paint();
    EXPECT_DOUBLE_EQ(chart.StartAt(), chart.EndAt());
    EXPECT_EQ(row->Allocations(0)->DisplayRect(), NoRect);
    // The same rule as for a plot of no width: without a scale, x maps to the start.
    EXPECT_DOUBLE_EQ(chart.XToDateTime(650), chart.StartAt());
    try {
        // Called directly and not through QTest, because Qt does not support exceptions passing
        // through its event delivery.
        chart.MouseUp(Qt::LeftButton, {}, 400, 200);
        ADD_FAILURE() << "nothing raised";
    } catch (const EgkBadValueException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("EndAt must be after StartAt"));
    }
    // The release still ended the drag.
    chart.SetDateRange(Jan(1), Jan(8));
    Paint();
    MoveTo(&chart, 100, 200);
    // A drag still in progress would have changed the range on this move.
    EXPECT_DOUBLE_EQ(chart.StartAt(), Jan(1));
}

TEST_F(TgkChartFixture, ClicksOnNamesAndRightClicks)
{
    TgkResource* first = Row("AB12 CDE", {{2, 0, 3, 0}});
    TgkResource* second = Row("XY34 ZZZ");
    Paint();
    QStringList got;
    chart.OnResourceNameClick = [&](QObject*, TgkResource* r) { got << "NameClick " + r->Name(); };
    chart.OnAllocationRightClick = [&](QObject*, TgkResource* r, TgkResourceAllocation*) {
        got << "AllocationRightClick " + r->Name();
    };
    chart.OnResourceNameRightClick = [&](QObject*, TgkResource* r) { got << "NameRightClick " + r->Name(); };
    chart.OnRightClick = [&](QObject*) { got << "RightClick"; };
    // The plot starts at x 100, so x 50 lies on the names.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(50, RowMiddle(1)));
    QTest::mouseClick(&chart, Qt::RightButton, {}, QPoint(250, RowMiddle(0)));
    QTest::mouseClick(&chart, Qt::RightButton, {}, QPoint(50, RowMiddle(0)));
    QTest::mouseClick(&chart, Qt::RightButton, {}, QPoint(600, RowMiddle(1)));
    // A right click is reported for what lies under it, a bar or a name, and the general
    // RightClick is raised only for the empty plot. The four clicks give four events, with none
    // reported twice.
    EXPECT_EQ(got, QStringList({"NameClick " + second->Name(), "AllocationRightClick " + first->Name(),
                                "NameRightClick " + first->Name(), "RightClick"}));
}

TEST_F(TgkChartFixture, HoveringABarShowsItsHintAndTheHandleCursor)
{
    TgkResource* row = Row("AB12 CDE", {{2, 6, 3, 18}});
    Paint();
    // The bar lies at x 225 to 375, so 250 is on its body. No button is down, so this is hovering
    // and not a drag.
    chart.MouseMove({}, 250, RowMiddle(0));
    EXPECT_EQ(chart.Hint(), QStringLiteral("02/01/2024 06:00:00 - 03/01/2024 18:00:00 (1 12:00:00)"));
    chart.OnAllocationAutoHint = [&](QObject*, TgkResource* r, TgkResourceAllocation*, TDateTime, TDateTime,
                                     TgkResource* to, QString& hint) {
        EXPECT_EQ(r, row);
        // The target row is null because nothing is being dragged.
        EXPECT_EQ(to, nullptr);
        hint = QStringLiteral("Booking 24100");
    };
    // The pointer moves a little so the hint is worked out again and the new handler gets to
    // replace the text.
    chart.MouseMove({}, 260, RowMiddle(0));
    EXPECT_EQ(chart.Hint(), QStringLiteral("Booking 24100"));
    EXPECT_EQ(chart.cursor().shape(), Qt::ArrowCursor);
    // One pixel inside the right end, at 374, is within the 5-pixel handle.
    chart.MouseMove({}, chart.DateTimeToX(Jan(3, 18)) - 1, RowMiddle(0));
    EXPECT_EQ(chart.cursor().shape(), Qt::SizeHorCursor);
    chart.MouseMove({}, 700, RowMiddle(0));
    // Leaving the bar empties the hint, so its text does not linger over the empty plot.
    EXPECT_EQ(chart.Hint(), QString());
}

TEST_F(TgkChartFixture, AHostThatFreesBarsDuringADropEndsItCleanly)
{
    chart.SetOptions(chart.Options().With(racMultiSelect));
    TgkResource* row = Row("AB12 CDE", {{2, 0, 2, 12}, {3, 0, 3, 12}, {4, 0, 4, 12}});
    Paint();
    TgkResourceAllocation* first = row->Allocations(0);
    TgkResourceAllocation* third = row->Allocations(2);
    for (int i = 0; i < 3; ++i)
        row->Allocations(i)->SetSelected(true);
    int clicks = 0, ended = 0;
    chart.OnAllocationClick = [&](QObject*, TgkResource*, TgkResourceAllocation*) { ++clicks; };
    // The host rebuilds its bars after the first one lands: it frees the second.
    chart.OnAllocationDragEnd = [&](QObject*, TgkResource* r, TgkResourceAllocation* a) {
        ++ended;
        // Runs while the drop still has bars to land, so the chart must not rely on the list it
        // started with.
        if (a == first)
            delete r->Allocations(1);
    };
    Press(&chart, 210, RowMiddle(0));
    MoveTo(&chart, 260, RowMiddle(0));
    Release(&chart, 260, RowMiddle(0));
    // The end is raised for the first and third bars; the freed one is skipped and the third still
    // gets its new time.
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(row->AllocationCount(), 2);
    EXPECT_DOUBLE_EQ(first->StartAt(), Jan(2, 12));
    EXPECT_DOUBLE_EQ(third->StartAt(), Jan(4, 12));

    // A single drag whose bar the host frees at its end raises no click on it.
    chart.ClearSelection();
    Paint();
    chart.OnAllocationDragEnd = [&](QObject*, TgkResource*, TgkResourceAllocation* a) { delete a; };
    // The third bar now runs from 4 January 12:00 to midnight, x 450 to 500, and 18:00 is its
    // middle. The move to 6:00 next day is again 50 pixels.
    Press(&chart, chart.DateTimeToX(Jan(4, 18)), RowMiddle(0));
    MoveTo(&chart, chart.DateTimeToX(Jan(5, 6)), RowMiddle(0));
    Release(&chart, chart.DateTimeToX(Jan(5, 6)), RowMiddle(0));
    // The handler freed the very bar being dragged, so the release has to find out that it is gone
    // before raising a click. It must not stay in the selection either.
    EXPECT_EQ(row->AllocationCount(), 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(chart.SelectedCount(), 0);
}

TEST_F(TgkChartFixture, ArrowAndTabKeysReachTheControlOnlyWhenAskedFor)
{
    QList<int> keys;
    chart.OnKeyDown = [&](QObject*, int& key, Qt::KeyboardModifiers) { keys << key; };
    chart.setFocus();
    struct Case
    {
        TgkResourceAllocationChartOption option;
        Qt::Key key;
    };
    // Each key is tried with its option off and then on, so the option alone decides whether the
    // handler hears of it.
    for (const Case& c : {Case{racWantArrowKeys, Qt::Key_Down}, Case{racWantTabKeys, Qt::Key_Tab}}) {
        keys.clear();
        chart.SetOptions(chart.Options().Without(c.option));
        QTest::keyClick(&chart, c.key);
        EXPECT_TRUE(keys.isEmpty()) << c.key;
        chart.SetOptions(chart.Options().With(c.option));
        QTest::keyClick(&chart, c.key);
        EXPECT_EQ(keys, QList<int>{c.key});
    }
    keys.clear();
    // An ordinary letter needs no option.
    QTest::keyClick(&chart, Qt::Key_A);
    EXPECT_EQ(keys, QList<int>{Qt::Key_A});
}

TEST_F(TgkChartFixture, DragFeedbackIsAnOverlayOverTheCachedPicture)
{
    // The dragged rectangle will have its left edge at x 300, which is also a day boundary and the
    // bar's right end. A date line or a shadow there would spoil the plain background that the
    // pixel checks expect.
    chart.ChartAppearance()->SetDateLineStyle(psClear);
    chart.ChartAppearance()->SetShadowDepth(0);
    Row("AB12 CDE", {{2, 0, 3, 0}});
    Paint();
    int redraws = 0;
    chart.OnBitmapRedrawn = [&](QObject*) { ++redraws; };
    Press(&chart, 250, RowMiddle(0)); // selects the bar: one redraw
    redraws = 0;
    MoveTo(&chart, 330, RowMiddle(0));
    MoveTo(&chart, 350, RowMiddle(0)); // the bar's rectangle now runs from x 300 to 400
    // Grabbing the widget captures the picture together with the feedback drawn over it, whereas
    // Bitmap() holds the picture alone. The checks below compare the two.
    const QImage screen = chart.grab().toImage();
    EXPECT_EQ(redraws, 0) << "moving the feedback leaves the picture alone";
    EXPECT_EQ(chart.Bitmap().pixelColor(300, 52), TColorToQColor(clWindow));
    EXPECT_NE(screen.pixelColor(300, 52), chart.Bitmap().pixelColor(300, 52)) << "the rectangle inverts the picture";
    EXPECT_EQ(screen.pixelColor(350, 52), chart.Bitmap().pixelColor(350, 52)) << "inside stays as it was";
    // Ends the drag by the loss of focus, so the bar stays put and any difference left on screen
    // could come only from the feedback.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&chart, &out);
    const QImage after = chart.grab().toImage();
    EXPECT_EQ(after.pixelColor(300, 52), chart.Bitmap().pixelColor(300, 52)) << "taken away with the drag";
    Release(&chart, 350, RowMiddle(0));
}
