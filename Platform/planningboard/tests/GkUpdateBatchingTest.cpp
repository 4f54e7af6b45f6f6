/*
 * Counts handler calls to check how often the chart reports changes and redraws its picture. Each
 * change outside an update block is reported at once, while BeginUpdate holds reports and redraws
 * back until the matching outermost EndUpdate.
 */
#include "GkChartFixture.h"

#include <array>

TEST_F(TgkChartFixture, NestedUpdatesChangeDataAndRedrawOnceAtTheOutermostEnd)
{
    int dataChanges = 0;
    int redraws = 0;
    chart.OnDataChange = [&](QObject*) { ++dataChanges; };
    chart.OnBitmapRedrawn = [&](QObject*) { ++redraws; };
    chart.BeginUpdate();
    chart.BeginUpdate();
    TgkResource* row = Row("AB12 CDE", {{2, 0, 3, 0}});
    row->SetName(QStringLiteral("XY34 ZZZ"));
    chart.ChartAppearance()->SetPlotBackColor(clCream);
    // Even an explicit Redraw is held back while an update is open.
    chart.Redraw();
    chart.EndUpdate();
    EXPECT_EQ(dataChanges, 0);
    EXPECT_EQ(redraws, 0);
    chart.EndUpdate();
    EXPECT_EQ(dataChanges, 1);
    EXPECT_EQ(redraws, 1);
    // The redraw took place inside the last EndUpdate, so nothing is left for the next paint
    // event.
    EXPECT_FALSE(chart.PictureStale());
}

TEST_F(TgkChartFixture, OnChangeStandsInWhenNoDataChangeHandlerIsSet)
{
    int changes = 0;
    chart.OnChange = [&](QObject*) { ++changes; };
    Row("A");
    EXPECT_EQ(changes, 1);
    int dataChanges = 0;
    chart.OnDataChange = [&](QObject*) { ++dataChanges; };
    Row("B");
    // Once OnDataChange is set, it replaces OnChange and does not run beside it.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dataChanges, 1);
}

TEST_F(TgkChartFixture, AssigningAnAppearanceRedrawsOnce)
{
    // Belongs to no chart yet, so its four setters cause no redraw here; only the assignment does.
    TgkResourceAllocationChartAppearance other;
    other.SetPlotBackColor(clCream);
    other.SetRowGap(6);
    other.SetShadowDepth(0);
    other.SetDateTimeStyle(dtTimeOnly);
    int redraws = 0;
    chart.OnBitmapRedrawn = [&](QObject*) { ++redraws; };
    chart.SetChartAppearance(other);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(chart.ChartAppearance()->RowGap(), 6);
    EXPECT_EQ(chart.ChartAppearance()->DateTimeStyle(), dtTimeOnly);
    EXPECT_EQ(chart.ChartAppearance()->PlotBackColor(), clCream);
}
