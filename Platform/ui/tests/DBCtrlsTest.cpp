/*
 * Drives the data-aware edit controls with simulated keys, clicks and focus moves over an
 * in-memory table, then checks field values, dataset state and what the controls show. Each test
 * builds its controls with the fixture, ties them to one shared data source, and shows the window
 * before it touches the focus. An edit reaches its field at once, on a post or on loss of focus,
 * depending on the control, while Post, Cancel and Next bring stored values back to the screen.
 * All controls of a test share one cursor, so the order of the steps matters.
 */
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/Dialogs.h"

#include "memtable/kbmMemTable.h"
#include "vcl/Currency.h"
#include "vcl/DateTimeFormat.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A window with a booking table behind a data source; the window is active so that
// focus moves work offscreen.
struct TBoundForm : ::testing::Test
{
    // Members are destroyed in reverse order, so the source and the table go before the window;
    // the controls, which the window owns, are still alive at that point.
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    TkbmMemTable table;
    TDataSource source;
    QLineEdit* other = new QLineEdit(&window); // somewhere to move the focus to

    TBoundForm()
    {
        table.FieldDefs().Add(QStringLiteral("Name"), ftString, 30);
        table.FieldDefs().Add(QStringLiteral("Seats"), ftInteger);
        table.FieldDefs().Add(QStringLiteral("Insured"), ftSmallint);
        table.FieldDefs().Add(QStringLiteral("Flag"), ftInteger);
        table.FieldDefs().Add(QStringLiteral("Group"), ftString, 4);
        table.FieldDefs().Add(QStringLiteral("Due"), ftDate);
        table.FieldDefs().Add(QStringLiteral("At"), ftDateTime);
        table.Open();
        // Five values for seven fields: Due and At get none, and the date test relies on them
        // starting out Null.
        table.AppendRecord({QStringLiteral("Jones"), 4, -1, 0, QStringLiteral("A")});
        table.AppendRecord({QStringLiteral("Smith"), 2, 0, 255, QStringLiteral("B")});
        table.First();
        source.SetDataSet(&table);
        layout->addWidget(other);
    }

    // Works for a control that can be built from a parent alone and has SetDataSource and
    // SetDataField. The window owns the result, so tests never delete it.
    template <class T>
    T* Add(const QString& field)
    {
        auto* control = new T(&window);
        control->SetDataSource(&source);
        control->SetDataField(field);
        layout->addWidget(control);
        return control;
    }

    // The ASSERT ends only this method. A test whose window never became active still runs on, and
    // its focus checks then fail as well.
    void Show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Entering and leaving is what triggers a control's exit handling; the focus has to arrive
    // first, or there is nothing to leave.
    void Leave(QWidget* control)
    {
        control->setFocus();
        other->setFocus();
    }
};

TEST_F(TBoundForm, EditTypesPostsCancelsAndEmpties)
{
    auto* edit = Add<TDBEdit>(QStringLiteral("Name"));
    Show();
    EXPECT_EQ(edit->text(), QStringLiteral("Jones"));

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Brown"));
    EXPECT_EQ(table.State(), dsEdit) << "typing puts the dataset into edit state";
    table.Post(); // the pending text reaches the field before the post
    EXPECT_EQ(table.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Brown"));

    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Green"));
    table.Cancel();
    EXPECT_EQ(edit->text(), QStringLiteral("Brown")) << "a cancel shows the stored value again";

    // The cancel ended the edit, so this Delete key has to start a new one by itself.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    other->setFocus(); // leaving writes the empty text: the field becomes Null
    EXPECT_TRUE(table.FieldByName(QStringLiteral("Name"))->IsNull());
    table.Post();

    table.Next();
    EXPECT_EQ(edit->text(), QStringLiteral("Smith")) << "a scroll reloads the edit";
}

TEST_F(TBoundForm, ReadOnlyUpperCaseAndColour)
{
    auto* edit = Add<TDBEdit>(QStringLiteral("Group"));
    edit->SetCharCase(ecUpperCase);
    Show();
    EXPECT_EQ(edit->Color(), clWindow);
    edit->SetColor(clYellow);
    EXPECT_EQ(edit->Color(), clYellow);
    EXPECT_EQ(GetControlColor(edit), clYellow);
    // The palette holds Qt's channel order while a TColor keeps red in its lowest byte; swapping
    // red and blue by mistake would give cyan (0, 255, 255) here.
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 0));

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    EXPECT_EQ(edit->text(), QStringLiteral("AB"));
    table.Post();
    EXPECT_EQ(table.FieldByName(QStringLiteral("Group"))->AsString(), QStringLiteral("AB"));

    edit->SetReadOnly(true);
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(edit->text(), QStringLiteral("AB"));

    // Read-only is lifted first, so that only the missing AutoEdit can keep the next key out.
    edit->SetReadOnly(false);
    source.SetAutoEdit(false);
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(table.State(), dsBrowse) << "without AutoEdit a key does not start an edit";
    EXPECT_EQ(edit->text(), QStringLiteral("AB"));
}

TEST_F(TBoundForm, CheckBoxStoresMinusOneAndZeroOr255)
{
    auto* insured = Add<TDBCheckBox>(QStringLiteral("Insured"));
    auto* flag = Add<TDBCheckBox>(QStringLiteral("Flag"));
    flag->SetValueChecked(255);
    Show();
    // A check box reacts only over its indicator and text, and the layout may stretch it across
    // the window, so the click goes 8 pixels from the left edge and not to the centre.
    const auto click = [](QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); };
    EXPECT_TRUE(insured->isChecked());
    EXPECT_FALSE(flag->isChecked());

    // Jones holds Insured -1 and Flag 0, so the two clicks go in opposite directions: -1 becomes
    // 0, and 0 becomes 255.
    click(insured);
    click(flag);
    EXPECT_EQ(table.FieldByName(QStringLiteral("Insured"))->AsInteger(), 0);
    EXPECT_EQ(table.FieldByName(QStringLiteral("Flag"))->AsInteger(), 255);
    table.Post();

    table.Next();
    EXPECT_FALSE(insured->isChecked());
    EXPECT_TRUE(flag->isChecked()) << "255 is the ticked value of this box";
    QTest::keyClick(insured, Qt::Key_Space);
    EXPECT_EQ(table.FieldByName(QStringLiteral("Insured"))->AsInteger(), -1);
    table.Cancel();
    EXPECT_FALSE(insured->isChecked());

    // Clearing the field without moving the cursor shows that the box follows a change of field
    // value and not just a scroll.
    table.Edit();
    table.FieldByName(QStringLiteral("Insured"))->Clear();
    EXPECT_FALSE(insured->isChecked()) << "Null shows unticked";
    table.Cancel();

    table.SetReadOnly(true);
    click(insured);
    EXPECT_FALSE(insured->isChecked()) << "a box over a read-only dataset does not toggle";
}

TEST_F(TBoundForm, DateEditFillsTodayAndRejectsJunk)
{
    auto* due = Add<TDBDateTimeEdit>(QStringLiteral("Due"));
    // Built by hand because Add passes only the parent, and this one needs the time kind as well.
    auto* at = new TDBDateTimeEdit(&window, dtkTime);
    at->SetDataSource(&source);
    at->SetDataField(QStringLiteral("At"));
    layout->addWidget(at);
    TScriptedDialogPresenter presenter;
    // One scripted answer for the one message expected, the refusal of the bad date further down.
    presenter.Answers = {mrOk};
    TDialogPresenterScope scope(presenter);
    Show();
    EXPECT_TRUE(due->text().isEmpty());

    Leave(due);
    EXPECT_EQ(double(table.FieldByName(QStringLiteral("Due"))->AsDateTime()), double(Date()));
    EXPECT_EQ(due->text(), DateToStr(Date()));

    Leave(at);
    const double filled = double(table.FieldByName(QStringLiteral("At"))->AsDateTime());
    // The whole part of a date-time counts days and the fraction is the time of day, so 18:00 is
    // 0.75. A time-only field must have no day, and 2.0 / 1440 allows two minutes of drift.
    EXPECT_EQ(std::trunc(filled), 0.0);
    EXPECT_NEAR(filled, double(Time()), 2.0 / 1440) << "the current time of day";
    table.Post();

    due->setFocus();
    due->selectAll();
    // Well formed but impossible, as February 2024 has 29 days. Leaving must report it once and
    // keep the date filled in earlier.
    QTest::keyClicks(due, QStringLiteral("31/02/2024"));
    other->setFocus();
    ASSERT_EQ(presenter.Messages.size(), 1);
    EXPECT_TRUE(presenter.Messages[0].Text.contains(QStringLiteral("not a valid date")));
    EXPECT_EQ(double(table.FieldByName(QStringLiteral("Due"))->AsDateTime()), double(Date()));
    table.Cancel();

    // Smith's Due is still Null, so with filling switched off a visit must leave it that way.
    due->SetFillOnExit(false);
    table.Next();
    Leave(due);
    EXPECT_TRUE(table.FieldByName(QStringLiteral("Due"))->IsNull());
}

TEST_F(TBoundForm, ComboLookupSpinMemoAndMask)
{
    TkbmMemTable groups;
    groups.FieldDefs().Add(QStringLiteral("Code"), ftString, 4);
    groups.FieldDefs().Add(QStringLiteral("Description"), ftString, 30);
    groups.Open();
    groups.AppendRecord({QStringLiteral("A"), QStringLiteral("Small car")});
    groups.AppendRecord({QStringLiteral("B"), QStringLiteral("Estate")});
    TDataSource groupSource;
    groupSource.SetDataSet(&groups);

    // The control stores Code and shows Description: Jones has Group A, which appears as Small
    // car.
    auto* lookup = Add<TDBLookupComboBox>(QStringLiteral("Group"));
    lookup->SetListSource(&groupSource);
    lookup->SetKeyField(QStringLiteral("Code"));
    lookup->SetListField(QStringLiteral("Description"));
    auto* combo = Add<TDBComboBox>(QStringLiteral("Name"));
    combo->SetStyle(csDropDownList);
    combo->SetItems({QStringLiteral("Jones"), QStringLiteral("Patel")});
    auto* seats = Add<TDBSpinEdit>(QStringLiteral("Seats"));
    auto* memo = Add<TDBMemo>(QStringLiteral("Name"));
    Show();

    EXPECT_EQ(lookup->currentText(), QStringLiteral("Small car"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Jones"));
    EXPECT_EQ(seats->value(), 4);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Jones"));

    lookup->SetKeyValue(QStringLiteral("B"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("Group"))->AsString(), QStringLiteral("B"));
    // The step from 4 to 6 is checked only after the focus has left the control, which is when it
    // must be in the field.
    seats->setFocus();
    seats->stepBy(2);
    other->setFocus();
    EXPECT_EQ(table.FieldByName(QStringLiteral("Seats"))->AsInteger(), 6);
    table.Post();

    table.Next();
    EXPECT_EQ(combo->currentIndex(), -1) << "Smith is not one of the items";
    EXPECT_EQ(lookup->currentText(), QStringLiteral("Estate"));

    // The two mask languages use 9 and 0 the opposite way round: here 9 is an optional digit and 0
    // a required one, in Qt the reverse. So 99/99/0000 turns into 00/00/9999, and the leading ! is
    // dropped. The second part, 1 or 0, decides SaveLiterals.
    const TEditMaskInfo mask = ParseEditMask(QStringLiteral("!99/99/0000;1;_"));
    EXPECT_EQ(mask.InputMask, QStringLiteral("00/00/9999;_"));
    EXPECT_TRUE(mask.SaveLiterals);
    const TEditMaskInfo postcode = ParseEditMask(QStringLiteral(">LL00 0LL;0;_"));
    EXPECT_EQ(postcode.InputMask, QStringLiteral(">AA99 9AA;_"));
    EXPECT_FALSE(postcode.SaveLiterals);
    // One entry per typed position, with the > not counted: of the eight positions in LL00 0LL
    // only index 4, the blank, is a literal.
    EXPECT_EQ(postcode.LiteralAt, (QList<bool>{false, false, false, false, true, false, false, false}));
}

} // namespace
