/*
 * Checks the grid's column customisation window and its hints for cut-off cell text. The fixture
 * fills an in-memory table, connects it to the grid through a data source and shows the grid,
 * because the hint tests need real cell positions. Each test then changes the grid or the window
 * and reads the result from the other side.
 */
#include "ui/DataGrid.h"
#include "ui/GridCustomizationForm.h"

#include "memtable/kbmMemTable.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the grid goes before the source and the source before
// the table it reads.
struct TGridWindow : ::testing::Test
{
    TkbmMemTable table;
    TDataSource source;
    TDataGrid grid;

    TGridWindow()
    {
        table.FieldDefs().Add(QStringLiteral("Reg No"), ftString, 10);
        table.FieldDefs().Add(QStringLiteral("Note"), ftString, 200);
        table.FieldDefs().Add(QStringLiteral("Miles"), ftInteger);
        table.Open();
        table.AppendRecord({QStringLiteral("AB12 CDE"), QStringLiteral("Short"), 12});
        table.AppendRecord({QStringLiteral("XY99 ZZZ"),
                            QStringLiteral("Windscreen chipped on the passenger side, booked in for repair"), 7});
        source.SetDataSet(&table);
        grid.SetDataSource(&source);
        grid.CreateAllColumns();
        // Narrow enough to cut off the long note in row 1 while "Short" in row 0 still fits.
        grid.ColumnByName(QStringLiteral("colNote"))->SetWidth(90);
        grid.resize(500, 200);
        grid.show();
        // A fatal ASSERT cannot be used in a constructor because it returns from the function,
        // hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Gives the point in the coordinates of the view's viewport, which is what visualRect returns
    // and what CellHintAt is given.
    QPoint CellCentre(int row, const char* column)
    {
        const int logical = grid.ColumnByName(QString::fromLatin1(column))->Index();
        return grid.View()->visualRect(grid.View()->model()->index(row, logical)).center();
    }
};

TEST_F(TGridWindow, CustomisationWindowShowsAndHidesColumns)
{
    EXPECT_FALSE(grid.ColumnsCustomizing());
    grid.SetColumnsCustomizing(true);
    ASSERT_TRUE(grid.ColumnsCustomizing());
    QListWidget* list = grid.CustomizationForm()->ColumnList();
    // Fatal, because the item calls below would return null on a shorter list.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Note"));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);

    list->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(grid.ColumnByName(QStringLiteral("colNote"))->Visible());
    EXPECT_EQ(grid.VisibleColumns().size(), 2);

    // Now the change starts at the grid and the open window must follow; above, the window's tick
    // changed the grid.
    grid.ColumnByName(QStringLiteral("colMiles"))->SetVisible(false);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked) << "the window follows the grid";
    list->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(grid.ColumnByName(QStringLiteral("colMiles"))->Visible());

    grid.SetColumnsCustomizing(false);
    EXPECT_FALSE(grid.ColumnsCustomizing());
}

TEST_F(TGridWindow, CellHintsShowTextThatIsCutOff)
{
    const QPoint shortNote = CellCentre(0, "colNote");
    const QPoint longNote = CellCentre(1, "colNote");
    EXPECT_TRUE(grid.CellHintAt(longNote).isEmpty()) << "hints are off by default";

    grid.SetCellHints(true);
    EXPECT_EQ(grid.CellHintAt(longNote),
              QStringLiteral("Windscreen chipped on the passenger side, booked in for repair"));
    EXPECT_TRUE(grid.CellHintAt(shortNote).isEmpty()) << "text that fits shows no hint";
    EXPECT_TRUE(grid.CellHintAt(QPoint(-5, -5)).isEmpty());

    // The window may give its own text, here the whole note of a one-line cell.
    grid.OnGetCellHint = [](const TGridCellInfo& cell, QString& hint) {
        // Only Miles gets its own text. For the other columns the hint is left as it was passed
        // in.
        if (cell.Column->FieldName() == QStringLiteral("Miles"))
            hint = QStringLiteral("%1 miles").arg(cell.Text);
    };
    EXPECT_EQ(grid.CellHintAt(CellCentre(0, "colMiles")), QStringLiteral("12 miles"));
}

} // namespace
