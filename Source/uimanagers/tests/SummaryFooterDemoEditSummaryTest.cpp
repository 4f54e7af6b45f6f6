/*
 * Drives the summary editor form against a real grid over an in-memory table with a string, a date
 * and a currency column. The fixture fills the table and hands the grid to the form; each test
 * shows the form, works its combo boxes and buttons, and checks both the form and the summaries
 * stored in the grid. The form takes in the grid's state when it is shown, so changes made
 * directly to the grid need a new show before they are visible.
 */
#include "Source/uimanagers/uSummaryFooterDemoEditSummary.h"

#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"
#include "vcl/Currency.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct TSummaryEditor : ::testing::Test
{
    // Members are destroyed in reverse order, so the form goes before the grid it was given, the
    // grid before its source, and the source before the table.
    TkbmMemTable table;
    TDataSource source;
    TDataGrid grid;
    TScriptedDialogPresenter presenter;
    // Declared after the presenter it refers to, so that the scope ends while the presenter still
    // exists.
    TDialogPresenterScope scope{presenter};
    TSummaryFooterDemoEditSummaryForm form;

    TSummaryEditor()
    {
        table.FieldDefs().Add(QStringLiteral("Name"), ftString, 40);
        table.FieldDefs().Add(QStringLiteral("Due"), ftDate);
        table.FieldDefs().Add(QStringLiteral("Net"), ftCurrency);
        table.Open();
        // Due stays null in both records, as the kinds offered depend on the field's type and not
        // on its values.
        table.AppendRecord({QStringLiteral("A"), QVariant(), QVariant::fromValue(Currency::FromRaw(150000))});
        table.AppendRecord({QStringLiteral("B"), QVariant(), QVariant::fromValue(Currency::FromRaw(25000))});
        source.SetDataSet(&table);
        grid.SetDataSource(&source);
        grid.AddColumn(QStringLiteral("Name"), QStringLiteral("Client"));
        grid.AddColumn(QStringLiteral("Due"), QStringLiteral("Due Date"));
        grid.AddColumn(QStringLiteral("Net"), QStringLiteral("Net"));
        form.SetGrid(&grid);
    }

    // A failed ASSERT_TRUE returns from this helper only; the calling test records the failure but
    // carries on.
    void Show()
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    static QStringList Items(const QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    QStringList ListItems() const
    {
        QStringList items;
        for (int i = 0; i < form.lbSummaries->count(); ++i)
            items << form.lbSummaries->item(i)->text();
        return items;
    }
};

TEST_F(TSummaryEditor, ShowsColumnsAndOffersTheKindsOfTheFieldType)
{
    Show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Insert/Delete Summaries"));
    const QStringList captions{QStringLiteral("Client"), QStringLiteral("Due Date"), QStringLiteral("Net")};
    EXPECT_EQ(Items(form.cbFooterSummaryColumn), captions);
    EXPECT_EQ(Items(form.cbCalculatedColumn), captions);
    EXPECT_EQ(form.cbFooterSummaryColumn->currentIndex(), 0);
    EXPECT_TRUE(form.btnAdd->isEnabled());
    EXPECT_FALSE(form.btnDelete->isEnabled()) << "no summaries yet";

    // Each field type widens the choice: a string can only be counted, a date also has a largest
    // and a smallest value, and a currency can be summed and averaged as well.
    const struct
    {
        int Column;
        QStringList Kinds;
    } cases[] = {
        {0, {"None", "Count"}},
        {1, {"None", "Count", "Max", "Min"}},
        {2, {"None", "Count", "Max", "Min", "Sum", "Average"}},
    };
    for (const auto& c : cases) {
        // Adds the column number to a failure message, since all cases share the same checks.
        SCOPED_TRACE(c.Column);
        form.cbCalculatedColumn->setCurrentIndex(c.Column);
        EXPECT_EQ(Items(form.cbSummaryKind), c.Kinds);
        EXPECT_EQ(form.cbSummaryKind->currentText(), QStringLiteral("None"));
        EXPECT_TRUE(form.cbSummaryKind->isEnabled());
    }
    // The loop ended on column 2, whose kinds are None 0, Count 1, Max 2, Min 3 and Sum 4, hence
    // row 4.
    EXPECT_EQ(form.cbSummaryKind->itemData(4, Qt::UserRole + 1).toInt(), 6) << "the image of Sum";

    // Put back to 0 first, so that the 2 expected below can only come from the change of the
    // footer column.
    form.cbCalculatedColumn->setCurrentIndex(0);
    form.cbFooterSummaryColumn->setCurrentIndex(2);
    EXPECT_EQ(form.cbCalculatedColumn->currentIndex(), 2) << "the footer column picks the same calculated column";
}

TEST_F(TSummaryEditor, AddsFooterAndGroupSummariesAndDeletesTheFooterOne)
{
    Show();
    // None is a kind like the others.
    form.btnAdd->click();
    // One click stores two items, one in the footer list and one in the group list.
    ASSERT_EQ(grid.FooterSummaries().size(), 1);
    EXPECT_EQ(grid.FooterSummaries()[0].ColumnName, QStringLiteral("colName"));
    EXPECT_EQ(grid.FooterSummaries()[0].Kind, skNone);
    ASSERT_EQ(grid.GroupSummaries().size(), 1);
    EXPECT_EQ(grid.GroupSummaries()[0].Format, QStringLiteral("Client:None= 0 "));

    // The sum of Net under the Net column.
    form.cbFooterSummaryColumn->setCurrentIndex(2);
    // The kind is chosen after the column, because a change of column refills the kinds and falls
    // back to None.
    form.cbSummaryKind->setCurrentIndex(form.cbSummaryKind->findText(QStringLiteral("Sum")));
    form.btnAdd->click();
    ASSERT_EQ(grid.FooterSummaries().size(), 2);
    const TGridSummaryItem& sum = grid.FooterSummaries()[1];
    EXPECT_EQ(sum.ColumnName, QStringLiteral("colNet"));
    EXPECT_EQ(sum.FieldName, QStringLiteral("Net"));
    EXPECT_EQ(sum.Kind, skSum);
    EXPECT_EQ(grid.GroupSummaries()[1].Format, QStringLiteral("Net:Sum= 0 "));
    EXPECT_EQ(grid.GroupSummaries()[1].Kind, skSum);
    // Both records count: 150000 + 25000 = 175000 in raw units.
    EXPECT_EQ(grid.FooterValue(1).value<Currency>(), Currency::FromRaw(175000));
    EXPECT_TRUE(presenter.Messages.isEmpty());
    // Back to the first column and None, the new entry selected.
    EXPECT_EQ(form.cbFooterSummaryColumn->currentIndex(), 0);
    EXPECT_EQ(form.cbSummaryKind->currentText(), QStringLiteral("None"));
    EXPECT_EQ(ListItems(), (QStringList{QStringLiteral("Client"), QStringLiteral("Net")}));
    EXPECT_EQ(form.lbSummaries->currentRow(), 1);
    EXPECT_TRUE(form.btnDelete->isEnabled());

    // A summary whose column is gone is listed as Unassigned.
    grid.AddFooterSummary(QString(), QStringLiteral("Net"), skCount);
    // Hiding and showing again makes the form read the list anew, which also moves the selection
    // to the first row.
    form.hide();
    Show();
    EXPECT_EQ(ListItems().last(), QStringLiteral("Unassigned"));
    EXPECT_EQ(form.lbSummaries->currentRow(), 0);

    // Delete shows the item's settings, then removes only the footer item.
    form.lbSummaries->setCurrentRow(1);
    form.btnDelete->click();
    EXPECT_EQ(form.cbCalculatedColumn->currentIndex(), 2);
    EXPECT_EQ(form.cbFooterSummaryColumn->currentIndex(), 2);
    EXPECT_EQ(form.cbSummaryKind->currentText(), QStringLiteral("Sum"));
    // Three footer items, None, Sum and Count, become two, while the two group items stay.
    EXPECT_EQ(grid.FooterSummaries().size(), 2);
    EXPECT_EQ(grid.GroupSummaries().size(), 2);
    EXPECT_EQ(ListItems(), (QStringList{QStringLiteral("Client"), QStringLiteral("Unassigned")}));
    // The selection lands on a remaining row, so the next two clicks can empty the list without
    // selecting anything.
    EXPECT_EQ(form.lbSummaries->currentRow(), 0);
    form.btnDelete->click();
    form.btnDelete->click();
    EXPECT_TRUE(grid.FooterSummaries().isEmpty());
    EXPECT_FALSE(form.btnDelete->isEnabled());
}

TEST_F(TSummaryEditor, AGridWithoutColumnsCannotAdd)
{
    // The columns go after SetGrid but before Show, so the empty boxes also prove that columns are
    // read on showing.
    grid.ClearColumns();
    Show();
    EXPECT_FALSE(form.btnAdd->isEnabled());
    EXPECT_FALSE(form.cbSummaryKind->isEnabled());
    EXPECT_EQ(form.cbFooterSummaryColumn->count(), 0);
}

} // namespace
