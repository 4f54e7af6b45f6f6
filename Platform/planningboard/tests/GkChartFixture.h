/*
 * Shows a real chart widget at a fixed size and pins its plot, so tests can state expected times
 * and pixels as plain numbers. SetUp configures the chart, shows it and paints it once; a test
 * then adds rows with Row, calls Paint, and sends input or reads positions. The members chart,
 * events and plot are shared state: the handlers set here append to events, and the plot hook
 * reads plot.
 */
#pragma once

#include "planningboard/GkResourceAllocationChart.h"

#include "vcl/DateTime.h"

#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[';
    // The separator is written before an element, not after it, so {"A", "B"} prints as ["A", "B"]
    // and an empty list as [].
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    *os << ']';
}

// A shown chart whose plot is fixed at x 100..800, y 40..240 (700 by 200 pixels) over
// 1 to 8 January 2024, so one day is 100 pixels; rows are 20 high with a gap of 4 (pitch
// 25), the first row's top at 42.
struct TgkChartFixture : ::testing::Test
{
    TgkResourceAllocationChart chart;
    QStringList events;
    TRect plot{100, 40, 800, 240};

    static TDateTime Jan(int day, int hour = 0, int minute = 0)
    {
        return EncodeDateTime(2024, 1, day, hour, minute, 0, 0);
    }
    static int RowTop(int slot) { return 42 + 25 * slot; }
    static int RowMiddle(int slot) { return RowTop(slot) + 10; }

    void SetUp() override
    {
        chart.resize(840, 270);
        chart.ChartAppearance()->SetRowHeight(20);
        chart.ChartAppearance()->SetRowGap(4);
        // Replaces the rectangle the chart offers. The member is read when the hook runs, so a
        // test can assign a new plot and call Paint to bring it in.
        chart.OnAdjustPlotRect = [this](QObject*, QPainter*, TRect& r) { r = plot; };
        chart.SetDateRange(Jan(1), Jan(8));
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        Paint();
    }

    void Paint()
    {
        chart.Redraw();
        chart.RefreshPicture();
    }

    // A row with bars given as (start day, start hour, end day, end hour).
    TgkResource* Row(const QString& name, std::initializer_list<std::array<int, 4>> bars = {})
    {
        TgkResource* r = chart.AddResource(name, clBlue, asRectangle);
        // Bars in one call must not overlap, since AddAllocation raises on a taken range. For
        // example {2, 0, 3, 0} runs from 2 to 3 January at midnight and lies at x 200 to 300.
        for (const auto& b : bars)
            r->AddAllocation(Jan(b[0], b[1]), Jan(b[2], b[3]));
        return r;
    }

    // Records every allocation event by name, so a test can read their order.
    void RecordAllocationEvents()
    {
        // The handlers leave their bool and time arguments untouched, so recording does not change
        // the outcome of a drag. Names are appended, so clear events between runs, and set a
        // handler of your own after this call or it is replaced.
        chart.OnAllocationDragStart = [this](QObject*, TgkResource*, TgkResourceAllocation*, bool&) {
            events << "DragStart";
        };
        chart.OnAllocationDrag = [this](QObject*, TgkResource*, TgkResourceAllocation*, TDateTime&, TDateTime&, bool&) {
            events << "Drag";
        };
        chart.OnAllocationDragOverResource = [this](QObject*, TgkResource*, TgkResource*, TgkResourceAllocation*,
                                                    TDateTime&, TDateTime&, bool&) { events << "DragOverResource"; };
        chart.OnAllocationSwitchResourceQuery = [this](QObject*, TgkResource*, TgkResource*, TgkResourceAllocation*,
                                                       TDateTime, TDateTime,
                                                       bool&) { events << "SwitchResourceQuery"; };
        chart.OnAllocationSwitchResource = [this](QObject*, TgkResource*, TgkResource*, TgkResourceAllocation*) {
            events << "SwitchResource";
        };
        chart.OnAllocationDragEndQuery = [this](QObject*, TgkResource*, TgkResourceAllocation*, TDateTime, TDateTime,
                                                bool&) { events << "DragEndQuery"; };
        chart.OnAllocationDragEnd = [this](QObject*, TgkResource*, TgkResourceAllocation*) { events << "DragEnd"; };
        chart.OnAllocationDragEndAll = [this](QObject*) { events << "DragEndAll"; };
        chart.OnAllocationDragCancel = [this](QObject*, TgkResource*, TgkResourceAllocation*) {
            events << "DragCancel";
        };
        chart.OnAllocationClick = [this](QObject*, TgkResource*, TgkResourceAllocation*) { events << "Click"; };
    }
};
