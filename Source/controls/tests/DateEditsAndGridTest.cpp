/*
 * Drives the date-time edits and the mouse grid as live widgets in shown windows, so focus moves,
 * key strokes and clicks take the paths they take in the program. The edit tests put a control
 * beside a second edit, move the focus between the two and read the outcome from the texts, the
 * bound field and the messages a scripted presenter collected. The grid tests fill an in-memory
 * table, bind it through a data source and ask for hints at computed pixel positions. Both
 * fixtures rely on the window being active or exposed before a test acts on it.
 */
#include "Source/controls/uMouseDBGrid.h"
#include "Source/controls/uQuorvelDBDateTimeEdit.h"
#include "Source/controls/uQuorvelDateTimeEdit.h"
#include "ui/Dialogs.h"

#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/DateTimeFormat.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// An active window with somewhere to move the focus to, and a presenter that answers.
class DateEditTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Four answers are enough for the longest test, which is refused three times.
        presenter.Answers = {mrOk, mrOk, mrOk, mrOk};
        layout->addWidget(other);
    }
    template <class T, class... A>
    T* Add(A... AArgs)
    {
        // The window is the parent and deletes the control, so a test keeps only a plain pointer.
        auto* control = new T(&window, AArgs...);
        layout->addWidget(control);
        return control;
    }
    void Show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Focuses the control first, so that moving on to the other edit is a real exit. After a
    // refusal the control already has the focus, and the first call changes nothing.
    void Leave(QWidget* AControl)
    {
        AControl->setFocus();
        other->setFocus();
        QCoreApplication::processEvents(); // the focus given back after a refusal
    }

    // Declared first because the layout and the other edit take its address when they are built;
    // it deletes them and each added control.
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QLineEdit* other = new QLineEdit(&window);
    TScriptedDialogPresenter presenter;
    // Declared after the presenter it refers to, so it lets go of it before the presenter is
    // destroyed.
    TDialogPresenterScope scope{presenter};
};

TEST_F(DateEditTest, LeavingAPlainEditFillsChecksAndRunsTheWindowsExit)
{
    auto* date = Add<TQuorvelDateTimeEdit>(dtkDate);
    auto* time = Add<TQuorvelDateTimeEdit>(dtkTime);
    int exits = 0;
    QObject::connect(date, &TQuorvelDateTimeEdit::Exit, [&] { ++exits; });
    Show();

    Leave(date);
    EXPECT_EQ(date->text(), DateToStr(Date())) << "an empty date edit becomes today";
    EXPECT_EQ(exits, 1);
    Leave(time);
    // A date-time value counts days, so 2.0 / 1440 is two minutes: room for the time that passes
    // between the filling and this comparison.
    EXPECT_NEAR(double(time->Value()), double(Time()), 2.0 / 1440) << "an empty time edit becomes the time of day";
    // The whole part of the value is the day, so zero means the edit holds a time and no date.
    EXPECT_EQ(std::trunc(double(time->Value())), 0.0);

    // Texts are read day first. 29/02/2024 exists because 2024 is a leap year, and blanks around a
    // date are accepted. 31/02/2024 has no such day, 01/13/2026 asks for a month 13, and the last
    // is no date at all.
    struct
    {
        const char* Text;
        bool Valid;
    } cases[] = {
        {"29/02/2024", true}, {" 01/12/2026 ", true}, {"31/02/2024", false}, {"01/13/2026", false}, {"tomorrow", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Messages pile up in the presenter, so both records start afresh for each text.
        presenter.Messages.clear();
        exits = 0;
        date->setText(QString::fromLatin1(c.Text));
        Leave(date);
        EXPECT_EQ(exits, c.Valid ? 1 : 0) << "a refused text skips the window's exit handling";
        // An assertion rather than an expectation, because the checks below read the first
        // message.
        ASSERT_EQ(presenter.Messages.size(), c.Valid ? 0 : 1);
        EXPECT_EQ(date->text(), QString::fromLatin1(c.Text)) << "the text stays for the user to mend";
        if (!c.Valid) {
            EXPECT_EQ(presenter.Messages[0].Text, QStringLiteral("Date is beyond valid date range"));
            EXPECT_EQ(presenter.Messages[0].DlgType, mtError);
            EXPECT_FALSE(presenter.Messages[0].Caption.isEmpty()) << "the application title";
            EXPECT_TRUE(date->hasFocus()) << "the focus goes back";
        }
    }

    // The calendar's own focus moves are no exit.
    presenter.Messages.clear();
    // A text that cannot be converted: if opening the calendar counted as an exit, a message would
    // appear.
    date->setText(QStringLiteral("not yet"));
    date->setFocus();
    date->ShowCalendar();
    EXPECT_TRUE(date->Validating());
    EXPECT_TRUE(presenter.Messages.isEmpty());
    date->Calendar()->setSelectedDate(QDate(2026, 5, 4));
    // Selecting a day in code does not emit this signal, so the test emits it as a double click or
    // Enter on the day would.
    emit date->Calendar()->activated(QDate(2026, 5, 4));
    EXPECT_EQ(date->text(), DateToStr(EncodeDate(2026, 5, 4)));
    EXPECT_FALSE(date->Validating());
}

TEST_F(DateEditTest, DataAwareEditReportsTheRangeThenGoesOnToItsOwnExit)
{
    TkbmMemTable table;
    table.FieldDefs().Add(QStringLiteral("Due"), ftDate);
    table.Open();
    // One record with a null date, so the edit starts empty.
    table.AppendRecord({QVariant()});
    TDataSource source;
    source.SetDataSet(&table);
    auto* due = Add<TQuorvelDBDateTimeEdit>(dtkDate);
    due->SetDataSource(&source);
    due->SetDataField(QStringLiteral("Due"));
    Show();

    Leave(due);
    EXPECT_EQ(double(table.FieldByName(QStringLiteral("Due"))->AsDateTime()), double(Date())) << "empty becomes today";
    EXPECT_TRUE(presenter.Messages.isEmpty());
    // Stores today's date, which the refused entry below must leave in place.
    table.Post();

    due->setFocus();
    due->selectAll();
    // Typed key by key over the selected text, so the edit sees a user's input and not a value set
    // by code.
    QTest::keyClicks(due, QStringLiteral("31/02/2024"));
    other->setFocus();
    QCoreApplication::processEvents();
    // Only the first message is pinned down, since the edit goes on to its own exit handling after
    // reporting the range.
    ASSERT_GE(presenter.Messages.size(), 1);
    EXPECT_EQ(presenter.Messages[0].Text, QStringLiteral("Date is beyond valid date range"));
    EXPECT_EQ(double(table.FieldByName(QStringLiteral("Due"))->AsDateTime()), double(Date()))
        << "the field keeps its date";
    EXPECT_TRUE(due->hasFocus());
    // Drops the pending edit, so the valid entry below starts from the posted record.
    table.Cancel();

    presenter.Messages.clear();
    due->selectAll();
    QTest::keyClicks(due, QStringLiteral("03/04/2026"));
    other->setFocus();
    EXPECT_TRUE(presenter.Messages.isEmpty());
    // Day first again: 03/04/2026 is 3 April, hence month 4 and day 3.
    EXPECT_EQ(double(table.FieldByName(QStringLiteral("Due"))->AsDateTime()), double(EncodeDate(2026, 4, 3)));
}

// A grid of two columns over a small table, shown and laid out.
class MouseDBGridTest : public testing::Test
{
protected:
    // The columns need 60 + 300 + 60 = 420 pixels of the 600, so both rows and the three titles
    // lie in view without scrolling. The last column takes up the spare width, which leaves the
    // name and seats columns at the widths the tests give them.
    void SetUp() override
    {
        table.FieldDefs().Add(QStringLiteral("Client Name"), ftString, 80);
        table.FieldDefs().Add(QStringLiteral("Seats"), ftInteger);
        table.FieldDefs().Add(QStringLiteral("Group"), ftString, 4);
        table.Open();
        table.AppendRecord({QStringLiteral("Dunmore Plant and Machinery Hire of the North"), 4, QStringLiteral("A")});
        table.AppendRecord({QStringLiteral("Ann"), 12345678, QStringLiteral("B")});
        table.First();
        source.SetDataSet(&table);
        grid.SetDataSource(&source);
        name = grid.AddColumn(QStringLiteral("Client Name"), QStringLiteral("Name"), 60);
        seats = grid.AddColumn(QStringLiteral("Seats"), QStringLiteral("Number of seats in the vehicle"), 300);
        grid.AddColumn(QStringLiteral("Group"), QStringLiteral("Group"), 60); // the last column stretches
        grid.resize(600, 200);
        grid.show();
        QApplication::setActiveWindow(&grid);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // The result is in viewport coordinates, which both CellHint and a click on the viewport
    // expect.
    QPoint CellCentre(int ARow, TGridColumn* AColumn)
    {
        return grid.View()->visualRect(grid.View()->model()->index(ARow, AColumn->Index())).center();
    }
    // Left edge of the section plus half its width: with name 60 wide and seats 300, the seats
    // title is centred at 60 + 150 = 210.
    QPoint TitleCentre(TGridColumn* AColumn)
    {
        QHeaderView* header = grid.View()->horizontalHeader();
        return {header->sectionViewportPosition(AColumn->Index()) + header->sectionSize(AColumn->Index()) / 2,
                header->height() / 2};
    }

    TkbmMemTable table;
    TDataSource source;
    // Declared after the table and the source, so the grid is destroyed while both still exist.
    TMouseDBGrid grid;
    TGridColumn* name = nullptr;
    TGridColumn* seats = nullptr;
};

TEST_F(MouseDBGridTest, HintsShowTextThatDoesNotFit)
{
    EXPECT_EQ(grid.DefaultRowHeight(), 24);
    TMouseDBGrid::THint hint;
    ASSERT_TRUE(grid.CellHint(CellCentre(0, name), hint)) << "the first record's name is cut off";
    EXPECT_EQ(hint.Text, QStringLiteral("Dunmore Plant and Machinery Hire of the North"));
    const QRect cell = grid.View()->visualRect(grid.View()->model()->index(0, name->Index()));
    EXPECT_EQ(hint.Rect, cell.adjusted(-1, -1, 1, 1));
    EXPECT_EQ(hint.ScreenPos, grid.View()->viewport()->mapToGlobal(cell.topLeft()));
    EXPECT_FALSE(grid.CellHint(CellCentre(1, name), hint)) << "a name that fits has no hint";
    EXPECT_FALSE(grid.CellHint(CellCentre(1, seats), hint)) << "nor a number that fits";

    // Titles: only a caption that is cut off.
    EXPECT_FALSE(grid.TitleHint(TitleCentre(name), hint));
    EXPECT_FALSE(grid.TitleHint(TitleCentre(seats), hint));
    // Far narrower than the caption, which fitted at 300.
    seats->SetWidth(40);
    ASSERT_TRUE(grid.TitleHint(TitleCentre(seats), hint));
    EXPECT_EQ(hint.Text, QStringLiteral("Number of seats in the vehicle"));

    // A text exactly as wide as its column: shown for a right-aligned number, not for a
    // left-aligned text, which still fits the hint's wider rectangle.
    const QFontMetrics metrics = grid.View()->fontMetrics();
    // Measured with the view's own font metrics, the ones CellHint uses, so text and column are
    // equal to the pixel.
    seats->SetWidth(metrics.horizontalAdvance(QStringLiteral("12345678")));
    name->SetWidth(metrics.horizontalAdvance(QStringLiteral("Ann")));
    EXPECT_TRUE(grid.CellHint(CellCentre(1, seats), hint));
    EXPECT_FALSE(grid.CellHint(CellCentre(1, name), hint));

    // Without an open dataset there are no hints.
    table.Close();
    EXPECT_FALSE(grid.CellHint(CellCentre(0, name), hint));
    EXPECT_FALSE(grid.TitleHint(TitleCentre(seats), hint));
}

TEST_F(MouseDBGridTest, MouseDownIsToldBeforeTheGridMoves)
{
    // Not a record's index, so the check for 0 fails if the handler never runs.
    int recordAtPress = -2;
    QPoint pressedAt;
    grid.OnMouseDown = [&](QMouseEvent* AEvent) {
        recordAtPress = grid.FocusedRecord();
        pressedAt = AEvent->position().toPoint();
    };
    grid.SetFocusedRecord(0);
    const QPoint second = CellCentre(1, name);
    // Sent to the viewport, where the grid's event filter listens, and not to the view around it.
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(recordAtPress, 0) << "told before the grid's own handling";
    EXPECT_EQ(pressedAt, second);
    EXPECT_EQ(grid.FocusedRecord(), 1);
    EXPECT_EQ(grid.Row(), 1);
    // SetRow moves the view's current index, and the focused record has to follow it.
    grid.SetRow(0);
    EXPECT_EQ(grid.FocusedRecord(), 0);
}

} // namespace
