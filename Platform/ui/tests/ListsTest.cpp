/*
 * Checks the tree list with its tick column and the property grid with its editors. Edits are made
 * as a user would make them, through check states, keys and clicks, and the tests then read the
 * row or node value and count the change signals. In the property grid a value passes from the row
 * to an editor opened by EditRow, and returns to the row when the delegate commits it.
 */
#include "ui/PropertyGrid.h"
#include "ui/TreeList.h"

#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

// A list of sites with a visible name, a tick box and a hidden value column holding the last three
// letters of the name, so "Leeds, LDS" stores "LDS".
struct TMultiSelect
{
    TTreeList list;
    TMultiSelect()
    {
        list.AddColumn({QStringLiteral("colDisplay"), QStringLiteral("Name"), tcText, true});
        list.AddColumn({QStringLiteral("colSelected"), QStringLiteral("Selected"), tcCheckBox});
        list.AddColumn({QStringLiteral("colValue"), QString(), tcText, true, false});
        for (const char* site : {"Leeds, LDS", "Bristol, BRS", "York, YRK"}) {
            TTreeListNode* node = list.AddNode();
            node->SetValue(QStringLiteral("colDisplay"), QString::fromLatin1(site));
            node->SetValue(QStringLiteral("colValue"), QString::fromLatin1(site).right(3));
        }
    }
};

} // namespace

TEST(TreeList, ColumnsSortAndHiddenValue)
{
    TMultiSelect m;
    m.list.SortBy(QStringLiteral("colDisplay"));
    // Node indexes follow the sorted order: Bristol, Leeds, York. The hidden value must move with
    // its row, so node 2 now holds "YRK".
    EXPECT_EQ(m.list.Node(0)->Value(QStringLiteral("colDisplay")).toString(), QStringLiteral("Bristol, BRS"));
    EXPECT_EQ(m.list.Node(2)->Value(QStringLiteral("colValue")).toString(), QStringLiteral("YRK"));
    EXPECT_TRUE(m.list.isColumnHidden(m.list.ColumnIndex(QStringLiteral("colValue"))));
    EXPECT_FALSE(m.list.Node(0)->Checked(QStringLiteral("colSelected")));
}

TEST(TreeList, CheckingHookCanClearOtherRowsOrRefuse)
{
    TMultiSelect m;
    // Single choice: ticking a row first clears every tick.
    m.list.OnChecking = [&](TTreeListNode*, const QString& column, bool, bool&) {
        // The hook ignores the new state and calls SetChecked on each row, including ticked ones,
        // so the list must keep these nested calls from running the hook without end.
        for (int i = 0; i < m.list.NodeCount(); ++i)
            m.list.Node(i)->SetChecked(column, false);
    };
    QSignalSpy checked(&m.list, &TTreeList::NodeChecked);
    m.list.Node(0)->SetChecked(QStringLiteral("colSelected"), true);
    // The user's tick goes through the item's check state like a click does.
    m.list.Node(2)->setData(1, Qt::CheckStateRole, Qt::Checked);
    EXPECT_FALSE(m.list.Node(0)->Checked(QStringLiteral("colSelected")));
    EXPECT_TRUE(m.list.Node(2)->Checked(QStringLiteral("colSelected")));
    // Clearing a row that has no tick must emit nothing, or the loop in the hook would raise this
    // count.
    EXPECT_EQ(checked.count(), 3); // row 0 on, row 0 off, row 2 on

    // Replaces the clearing hook. Setting allow to false leaves the row as it was, even for a tick
    // made from code.
    m.list.OnChecking = [](TTreeListNode*, const QString&, bool, bool& allow) { allow = false; };
    m.list.Node(1)->SetChecked(QStringLiteral("colSelected"), true);
    EXPECT_FALSE(m.list.Node(1)->Checked(QStringLiteral("colSelected")));
}

TEST(PropertyGrid, OneEditorPerRowKind)
{
    TPropertyGrid grid;
    grid.resize(400, 400);
    QTreeWidgetItem* general = grid.AddCategory(QStringLiteral("General"));
    QTreeWidgetItem* money = grid.AddCategory(QStringLiteral("Money"));
    grid.AddRow(general, QStringLiteral("Name"), QStringLiteral("Name"), prkText, QStringLiteral("Van"));
    grid.AddRow(general, QStringLiteral("Seats"), QStringLiteral("Seats"), prkInteger, 3);
    grid.AddRow(general, QStringLiteral("Kind"), QStringLiteral("Kind"), prkPickList, QStringLiteral("Car"))
        ->SetPickList({QStringLiteral("Car"), QStringLiteral("Van")});
    grid.AddRow(general, QStringLiteral("Due"), QStringLiteral("Due"), prkDate,
                QVariant::fromValue(EncodeDate(2024, 2, 29)));
    grid.AddRow(general, QStringLiteral("Active"), QStringLiteral("Active"), prkBoolean, true);
    // The raw number counts ten-thousandths, so 125000 is 12.5 and shows as "12.50".
    grid.AddRow(money, QStringLiteral("Rate"), QStringLiteral("Rate"), prkCurrency,
                QVariant::fromValue(Currency::FromRaw(125000)));
    grid.show();

    struct Case
    {
        const char* row;
        const char* editorClass;
    };
    // The boolean row is left out, since it is changed through the check state of its cell and not
    // by opening an editor.
    const Case cases[] = {{"Name", "QLineEdit"},
                          {"Seats", "QSpinBox"},
                          {"Kind", "QComboBox"},
                          {"Due", "QDateEdit"},
                          {"Rate", "QDoubleSpinBox"}};
    for (const Case& c : cases) {
        QWidget* editor = grid.EditRow(grid.Row(QString::fromLatin1(c.row)));
        ASSERT_NE(editor, nullptr) << c.row;
        // Tests with inherits, so a subclass of the named Qt editor also passes.
        EXPECT_TRUE(editor->inherits(c.editorClass)) << c.row << " got " << editor->metaObject()->className();
        // Closes the editor through the current item, which relies on EditRow having made the row
        // current.
        grid.closePersistentEditor(grid.currentItem(), 1);
    }
    EXPECT_EQ(grid.Row(QStringLiteral("Rate"))->DisplayText(), QStringLiteral("12.50"));
    EXPECT_EQ(grid.Row(QStringLiteral("Due"))->DisplayText(), QStringLiteral("29/02/2024"));
    // Counts the property rows alone; the two categories are not among them.
    EXPECT_EQ(grid.Rows().size(), 6);
}

TEST(PropertyGrid, EditsReachTheRowValue)
{
    TPropertyGrid grid;
    QTreeWidgetItem* general = grid.AddCategory(QStringLiteral("General"));
    TPropertyRow* seats = grid.AddRow(general, QStringLiteral("Seats"), QStringLiteral("Seats"), prkInteger, 3);
    TPropertyRow* active = grid.AddRow(general, QStringLiteral("Active"), QStringLiteral("Active"), prkBoolean, false);
    grid.show();
    QSignalSpy changed(&grid, &TPropertyGrid::ValueChanged);

    auto* spin = qobject_cast<QSpinBox*>(grid.EditRow(seats));
    ASSERT_NE(spin, nullptr);
    spin->setValue(7);
    QTest::keyClick(spin, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on a queued call
    EXPECT_EQ(seats->Value().toInt(), 7);

    active->setData(1, Qt::CheckStateRole, Qt::Checked); // what a click on the box does
    EXPECT_TRUE(active->Value().toBool());
    // One signal for the committed spin box and one for the tick, so setting the editor's value
    // must not emit an extra one.
    EXPECT_EQ(changed.count(), 2);

    active->SetReadOnly(true);
    // On a read-only row the new check state must be refused, so the value stays true.
    active->setData(1, Qt::CheckStateRole, Qt::Unchecked);
    EXPECT_TRUE(active->Value().toBool());
}

TEST(PropertyGrid, MemoTimeAndCheckComboRowsEditTheirValues)
{
    TPropertyGrid grid;
    grid.resize(400, 400);
    QTreeWidgetItem* general = grid.AddCategory(QStringLiteral("General"));
    TPropertyRow* name = grid.AddRow(general, QStringLiteral("Name"), QStringLiteral("Name"), prkText, QStringLiteral("Van"));
    TPropertyRow* notes = grid.AddRow(general, QStringLiteral("Notes"), QStringLiteral("Notes"), prkMemo,
                                      QStringLiteral("Scratch"));
    notes->SetHeight(75);
    // The value carries a date as well, to show that the row drops it and keeps the fraction of
    // the day.
    TPropertyRow* at = grid.AddRow(general, QStringLiteral("At"), QStringLiteral("At"), prkTime,
                                   QVariant::fromValue(TDateTime(EncodeDate(2024, 2, 29) + EncodeTime(14, 30, 0, 0))));
    // Each pick list item stands for one bit in list order: Jack 1, Triangle 2, Vest 4. So 6 is 2
    // + 4. The list is set after the value, so the text must be worked out from the bits later.
    TPropertyRow* kit = grid.AddRow(general, QStringLiteral("Kit"), QStringLiteral("Kit"), prkCheckCombo, 6);
    kit->SetPickList({QStringLiteral("Jack"), QStringLiteral("Triangle"), QStringLiteral("Vest")});
    grid.show();
    QSignalSpy changed(&grid, &TPropertyGrid::ValueChanged);

    // The time row keeps the time only; the bit set 6 is the second and third items.
    EXPECT_EQ(at->DisplayText(), QStringLiteral("14:30"));
    // The values are in days, so the tolerance of 1e-9 is about a tenth of a millisecond.
    EXPECT_NEAR(double(at->Value().value<TDateTime>()), double(EncodeTime(14, 30, 0, 0)), 1e-9);
    EXPECT_EQ(kit->DisplayText(), QStringLiteral("Triangle;Vest"));
    EXPECT_EQ(grid.visualItemRect(notes).height(), 75);
    EXPECT_LT(grid.visualItemRect(name).height(), 75);
    EXPECT_EQ(grid.Row(QStringLiteral("At"))->DisplayText(), QStringLiteral("14:30"));
    TPropertyRow* empty = grid.AddRow(general, QStringLiteral("Later"), QStringLiteral("Later"), prkTime);
    EXPECT_EQ(empty->DisplayText(), QString()); // no time, not midnight

    // Emits the delegate's signal by hand, so the view writes the editor's content to the row at
    // once, and closes the editor afterwards. The order matters, since the editor must still exist
    // when it is read.
    const auto commit = [&grid](QWidget* editor) {
        emit grid.itemDelegate()->commitData(editor);
        grid.closePersistentEditor(grid.currentItem(), 1);
    };

    auto* memo = qobject_cast<QPlainTextEdit*>(grid.EditRow(notes));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Scratch"));
    memo->setFocus();
    // Moves the cursor to the end of the text, so the new line and "Dent" follow "Scratch".
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Return); // a new line, not the end of the edit
    QTest::keyClicks(memo, QStringLiteral("Dent"));
    commit(memo);
    EXPECT_EQ(notes->Value().toString(), QStringLiteral("Scratch\nDent"));

    auto* time = qobject_cast<QTimeEdit*>(grid.EditRow(at));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->time(), QTime(14, 30));
    time->setTime(QTime(9, 5));
    commit(time);
    EXPECT_EQ(at->DisplayText(), QStringLiteral("09:05"));

    QWidget* editor = grid.EditRow(kit);
    auto* combo = qobject_cast<QComboBox*>(editor);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemData(0, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(combo->itemData(1, Qt::CheckStateRole).toInt(), Qt::Checked);
    // A click on an item in the open list ticks it and leaves the list open.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // Item views receive mouse events on their viewport, so the click goes there. It adds Jack and
    // turns 6 into 7.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_TRUE(list->isVisible());
    // Vest was ticked, so this click clears it and turns 7 into 3.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    // The space bar ticks too: Vest off and on again.
    list->setCurrentIndex(list->model()->index(2, 0));
    // Vest is clear at this point, so the first space ticks it, which gives all three names, and
    // the second clears it again.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Jack;Triangle;Vest"));
    QTest::keyClick(list, Qt::Key_Space);
    // The open list takes the focus: the edit goes on.
    QPointer<QComboBox> alive(combo);
    QCoreApplication::processEvents();
    // Deferred deletes may stay pending after processEvents, so they are forced through. Had the
    // view closed the editor on losing focus, the combo would be gone now and the guarded pointer
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive);
    combo->hidePopup();
    EXPECT_EQ(combo->currentText(), QStringLiteral("Jack;Triangle"));
    commit(combo);
    // Jack 1 + Triangle 2 = 3.
    EXPECT_EQ(kit->Value().toLongLong(), 3);
    EXPECT_EQ(kit->CheckedItems(), (QStringList{QStringLiteral("Jack"), QStringLiteral("Triangle")}));
    // One signal for each commit: memo, time and kit. The separate ticks in the open list must not
    // emit any.
    EXPECT_EQ(changed.count(), 3);

    kit->SetReadOnly(true);
    EXPECT_EQ(grid.indexWidget(grid.indexFromItem(kit, 1)), nullptr);
}
