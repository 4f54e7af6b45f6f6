/*
 * Tests the behaviour that windows inherit from TfrmBaseFormClass: mandatory fields, keyboard
 * handling, the grid side bar and its layouts, the data module binding, and the date, dataset and
 * enabling helpers. Most tests build a small window by hand, often over an in-memory table, act on
 * it and read the state of its controls. Tests that send keys to a window first make it active
 * through ShowActive. Where the code would open a dialog, a TScriptedDialogPresenter held in scope
 * answers instead and records the messages, forms and file requests for the checks.
 */
#include "Source/security/UfrmBaseFormClass.h"

#include "ClientCommon/UdmBaseDataClass.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/LayoutGroups.h"
#include "ui/PageControl.h"
#include "ui/SideBar.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTimeFormat.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QScrollArea>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// A window that counts its hooks and names its default layout.
class TCountingForm : public TfrmBaseFormClass
{
public:
    using TfrmBaseFormClass::TfrmBaseFormClass;
    int Refreshes = 0;
    int Selects = 0;
    QString LayoutFile;
    void RefreshData() override { ++Refreshes; }
    void SelectAll() override { ++Selects; }
    QString GetGridLayoutFileName() override { return LayoutFile; }
    QString GetGridLayoutFileFilter() override { return QStringLiteral("Daily Diary grid files (*.dgd)|*.DGD"); }
};

// Focus and key handling need an active window, and activation may arrive late, so the helper
// waits for it. It returns void because ASSERT_TRUE can only be used in such a function.
void ShowActive(QWidget& AForm)
{
    AForm.show();
    QApplication::setActiveWindow(&AForm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&AForm));
}

// Three vehicles of two groups.
class TVehicleTable
{
public:
    // The fields are defined before the table opens. The rows give group A two vehicles and group
    // B one, and the miles add up to 600, a total the layout test relies on.
    TVehicleTable()
    {
        table.FieldDefs().Add(QStringLiteral("Reg"), ftString, 10);
        table.FieldDefs().Add(QStringLiteral("Grp"), ftString, 5);
        table.FieldDefs().Add(QStringLiteral("Miles"), ftInteger);
        table.Open();
        table.AppendRecord({QStringLiteral("AB1"), QStringLiteral("A"), 100});
        table.AppendRecord({QStringLiteral("AB2"), QStringLiteral("A"), 200});
        table.AppendRecord({QStringLiteral("CD3"), QStringLiteral("B"), 300});
        source.SetDataSet(&table);
    }
    // The table is declared before the source that points to it, so the source is destroyed first.
    TkbmMemTable table;
    TDataSource source;
};

// Binds the grid to its data before the columns are created, since they come from the dataset's
// fields. Setting AForm.Grid is what makes the side bar actions apply; tests that show the window
// call this first, because the hot key is registered only for a window that has a grid.
TDataGrid* AddGrid(TfrmBaseFormClass& AForm, TDataSource& ASource)
{
    auto* grid = new TDataGrid(&AForm);
    grid->setObjectName(QStringLiteral("grdVehicles"));
    grid->SetDataSource(&ASource);
    grid->CreateAllColumns();
    auto* layout = new QVBoxLayout(&AForm);
    layout->addWidget(grid);
    AForm.Grid = grid;
    return grid;
}

} // namespace

// Each case builds a fresh window with one control and states whether it counts as filled. Filled
// here means that it does not block: a control that is disabled, hidden, not yellow or bound to a
// closed dataset passes even when empty. Text made of blanks or line breaks counts as empty.
TEST(BaseFormClassTest, AMandatoryControlIsCheckedByItsColour)
{
    TkbmMemTable table;
    table.FieldDefs().Add(QStringLiteral("Name"), ftString, 30);
    table.FieldDefs().Add(QStringLiteral("Due"), ftDateTime);
    table.Open();
    table.AppendRecord({QStringLiteral("   "), QVariant()});
    TDataSource source;
    source.SetDataSet(&table);

    struct TCase
    {
        const char* Kind; // "edit", "date", "combo" bound to the table; "memo", "plain" not bound
        TColor Color;
        bool Enabled;
        bool Hidden;
        bool DataSetOpen;
        const char* Text;
        bool Filled;
    };
    const TCase cases[] = {
        {"edit", clYellow, true, false, true, "   ", false}, // blanks only
        {"edit", clYellow, true, false, false, "", true},    // closed dataset
        {"edit", clYellow, false, false, true, "", true},    // disabled
        {"edit", clYellow, true, true, true, "", true},      // hidden
        {"edit", clWindow, true, false, true, "", true},     // not mandatory
        {"edit", clYellow, true, false, true, "Ann", true},
        {"date", clYellow, true, false, true, "", false}, // no date
        {"date", clYellow, true, false, false, "", true},
        {"date", clYellow, true, false, true, "02/03/2026", true},
        {"combo", clYellow, true, false, true, " ", false},
        {"combo", clYellow, true, false, true, "Bob", true},
        {"memo", clYellow, true, false, true, " \n ", false},
        {"memo", clYellow, true, true, true, "", true},
        {"memo", clYellow, true, false, true, "note", true},
        {"plain", clYellow, true, false, false, " ", false}, // a plain edit needs no dataset
        {"plain", clYellow, true, true, false, "", true},
        {"plain", clYellow, true, false, false, "x", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Kind << " '" << c.Text << "' enabled " << c.Enabled << " hidden "
                                        << c.Hidden << " open " << c.DataSetOpen);
        // The cases share one table, so it is opened or closed only when the case differs from the
        // one before. A reopened table gets its blank row again, which gives the bound controls a
        // current record.
        if (c.DataSetOpen && !table.Active()) {
            table.Open();
            table.AppendRecord({QStringLiteral("   "), QVariant()});
        } else if (!c.DataSetOpen && table.Active()) {
            table.Close();
        }
        TfrmBaseFormClass form;
        const QString text = QString::fromLatin1(c.Text);
        const QLatin1String kind(c.Kind);
        QWidget* control = nullptr;
        if (kind == QLatin1String("edit") || kind == QLatin1String("date")) {
            TDBEdit* edit = kind == QLatin1String("date") ? new TDBDateTimeEdit(&form) : new TDBEdit(&form);
            edit->SetDataSource(&source);
            edit->SetDataField(kind == QLatin1String("date") ? QStringLiteral("Due") : QStringLiteral("Name"));
            // The text is set after the binding, so the check sees the case's text and not what
            // the field supplied.
            edit->setText(text);
            control = edit;
        } else if (kind == QLatin1String("combo")) {
            auto* combo = new TDBComboBox(&form);
            combo->SetDataSource(&source);
            combo->SetDataField(QStringLiteral("Name"));
            combo->setEditable(true);
            combo->setEditText(text);
            control = combo;
        } else if (kind == QLatin1String("memo")) {
            auto* memo = new QPlainTextEdit(&form);
            memo->setPlainText(text);
            control = memo;
        } else {
            auto* edit = new TEdit(&form);
            edit->setText(text);
            control = edit;
        }
        SetControlColor(control, c.Color);
        control->setEnabled(c.Enabled);
        // The window itself is never shown, so none of its controls is visible. The cases that
        // expect an empty control therefore also prove that the check goes by the control's own
        // hidden flag and not by actual visibility.
        control->setHidden(c.Hidden);
        EXPECT_EQ(TfrmBaseFormClass::IsMandatoryFilled(control), c.Filled);

        TScriptedDialogPresenter presenter;
        TDialogPresenterScope scope(presenter);
        // With a single control in the window, the check of the whole window must agree with the
        // check of that control, and it must show one message on failure and none on success.
        EXPECT_EQ(form.CheckMandatoryFields(), c.Filled);
        ASSERT_EQ(presenter.Messages.size(), c.Filled ? 0 : 1);
        // A bound control is named by its field; one with no name at all leaves the heading alone.
        const QString named = kind == QLatin1String("date") ? QStringLiteral("\r\n\r\nDue")
                              : kind == QLatin1String("edit") || kind == QLatin1String("combo")
                                  ? QStringLiteral("\r\n\r\nName")
                                  : QString();
        if (!c.Filled) {
            EXPECT_EQ(presenter.Messages[0].Text.toStdString(),
                      (QStringLiteral("Check Mandatory Fields") + named).toStdString());
        }
    }
}

// Every empty mandatory control is named once, by its label, its accessible name or its field,
// in the window's order.
TEST(BaseFormClassTest, EveryEmptyMandatoryFieldIsNamed)
{
    TkbmMemTable table;
    table.FieldDefs().Add(QStringLiteral("Name"), ftString, 30);
    table.FieldDefs().Add(QStringLiteral("Town"), ftString, 30);
    table.Open();
    table.AppendRecord({QVariant(), QVariant()});
    TDataSource source;
    source.SetDataSet(&table);
    TfrmBaseFormClass form;
    auto* layout = new QVBoxLayout(&form);
    auto* labelled = new TEdit(&form);
    auto* label = new QLabel(QStringLiteral("&Surname:"), &form);
    // The label names its buddy without the shortcut mark and the colon: "&Surname:" is reported
    // as "Surname".
    label->setBuddy(labelled);
    auto* accessible = new TEdit(&form);
    accessible->setAccessibleName(QStringLiteral("Cover Note No"));
    auto* bound = new TDBEdit(&form);
    bound->SetDataSource(&source);
    bound->SetDataField(QStringLiteral("Town"));
    auto* filled = new TEdit(&form);
    filled->setText(QStringLiteral("x"));
    for (QWidget* w : std::initializer_list<QWidget*>{label, labelled, accessible, bound, filled}) {
        layout->addWidget(w);
        if (w != label)
            SetControlColor(w, clYellow);
    }
    form.show();
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    EXPECT_FALSE(form.CheckMandatoryFields());
    ASSERT_EQ(presenter.Messages.size(), 1);
    // The heading is followed by an empty line and then one name to a line. The first name comes
    // from the label, the second from the accessible name and the third from the field; the filled
    // control is left out.
    EXPECT_EQ(presenter.Messages[0].Text.toStdString(),
              "Check Mandatory Fields\r\n\r\nSurname\r\nCover Note No\r\nTown");
}

// Marking works from the Required flag of the bound field: the edit, the lookup and the combo on
// Name turn yellow, while the edit on Note does not. The second half marks controls by their Tag
// property instead.
TEST(BaseFormClassTest, RequiredFieldsAndTaggedControlsArePaintedYellow)
{
    TkbmMemTable table;
    table.FieldDefs().Add(QStringLiteral("Name"), ftString, 30);
    table.FieldDefs().Add(QStringLiteral("Note"), ftString, 30);
    table.Open();
    table.FieldByName(QStringLiteral("Name"))->SetRequired(true);
    TDataSource source;
    source.SetDataSet(&table);

    TfrmBaseFormClass form;
    auto bind = [&](TDBControl* AControl, const char* AField) {
        AControl->SetDataSource(&source);
        AControl->SetDataField(QString::fromLatin1(AField));
    };
    auto* name = new TDBEdit(&form);
    bind(name, "Name");
    auto* note = new TDBEdit(&form);
    bind(note, "Note");
    auto* lookup = new TDBLookupComboBox(&form);
    bind(lookup, "Name");
    auto* combo = new TDBComboBox(&form);
    bind(combo, "Name");
    auto* memo = new TDBMemo(&form); // the window's marking leaves memos alone
    bind(memo, "Name");
    auto* keptYellow = new TDBEdit(&form);
    bind(keptYellow, "Note");
    SetControlColor(keptYellow, clYellow); // nothing is painted back

    form.MarkRequiredFields();
    EXPECT_EQ(GetControlColor(name), clYellow);
    EXPECT_EQ(GetControlColor(lookup), clYellow);
    EXPECT_EQ(GetControlColor(combo), clYellow);
    EXPECT_NE(GetControlColor(note), clYellow);
    EXPECT_NE(GetControlColor(memo), clYellow);
    EXPECT_EQ(GetControlColor(keptYellow), clYellow);

    QWidget* tagged[4];
    for (int tag = 0; tag < 4; ++tag) {
        tagged[tag] = new TEdit(&form);
        tagged[tag]->setProperty("Tag", tag);
    }
    // The argument is the highest tag to mark, and zero means untagged: with 2, the controls
    // tagged 1 and 2 turn yellow while 0 and 3 keep their colour.
    form.MarkTaggedMandatoryFields(2);
    EXPECT_NE(GetControlColor(tagged[0]), clYellow);
    EXPECT_EQ(GetControlColor(tagged[1]), clYellow);
    EXPECT_EQ(GetControlColor(tagged[2]), clYellow);
    EXPECT_NE(GetControlColor(tagged[3]), clYellow);
}

// The walk visits placedFirst, first, onPage1 and onPage2 in a circle. The other edits are there
// to be skipped: "optional" is not yellow, "disabled" cannot take the focus and "hidden" is not
// shown although its page can be opened.
TEST(BaseFormClassTest, CtrlTabWalksTheMandatoryControlsByTabPath)
{
    TfrmBaseFormClass form;
    auto* layout = new QVBoxLayout(&form);
    auto edit = [&](QWidget* AParent, const char* AName, TColor AColor) {
        auto* e = new TEdit(AParent);
        e->setObjectName(QString::fromLatin1(AName));
        SetControlColor(e, AColor);
        if (AParent == &form)
            layout->addWidget(e);
        else
            AParent->layout()->addWidget(e);
        return e;
    };
    TEdit* first = edit(&form, "first", clYellow);
    edit(&form, "optional", clWindow);
    TEdit* disabled = edit(&form, "disabled", clYellow);
    disabled->setEnabled(false);
    auto* pages = new TPageControl(&form);
    layout->addWidget(pages);
    TTabSheet* page1 = pages->AddPage(QStringLiteral("One"));
    // The edit helper adds a control to its parent's layout, so each page needs a layout before
    // its first control.
    new QVBoxLayout(page1);
    TTabSheet* page2 = pages->AddPage(QStringLiteral("Two"));
    new QVBoxLayout(page2);
    TEdit* onPage1 = edit(page1, "onPage1", clYellow);
    TEdit* onPage2 = edit(page2, "onPage2", clYellow);
    TEdit* hidden = edit(page2, "hidden", clYellow);
    hidden->hide();
    // Created last but placed first: the walk follows tab orders, not creation.
    TEdit* placedFirst = edit(&form, "placedFirst", clYellow);
    // Puts the last created edit ahead of "first", so the wrap at the end of the walk must land on
    // it.
    SetTabOrder(placedFirst, 0);
    SetTabOrder(first, 1);
    ShowActive(form);

    // Sends the key to whichever control has the focus and returns the name of the one that has it
    // afterwards, so successive calls continue the walk from where the last one ended. Going back
    // uses Backtab with Shift, as Qt reports Shift+Tab that way.
    auto press = [&](bool AForward) {
        QTest::keyClick(QApplication::focusWidget(), AForward ? Qt::Key_Tab : Qt::Key_Backtab,
                        AForward ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    first->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(press(true), QStringLiteral("onPage1"));
    // A control on another page is reached through its page.
    EXPECT_EQ(press(true), QStringLiteral("onPage2"));
    // Focusing the control was not enough by itself: its page had to become the active one as
    // well.
    EXPECT_EQ(pages->ActivePage(), page2);
    EXPECT_EQ(press(true), QStringLiteral("placedFirst")); // wraps to the first
    EXPECT_EQ(press(false), QStringLiteral("onPage2"));    // and back to the last
    EXPECT_EQ(press(false), QStringLiteral("onPage1"));
    Q_UNUSED(onPage1);
    Q_UNUSED(onPage2);

    // Without a mandatory control nothing moves.
    for (QWidget* w : form.findChildren<TEdit*>())
        SetControlColor(w, clWindow);
    // All edits are now in the plain window colour, so the same key press must leave the focus
    // where it is.
    first->setFocus();
    EXPECT_EQ(press(true), QStringLiteral("first"));
}

// The keys are sent to a focused edit, so the window has to pick them up although a control has
// the focus. F5 counts with and without Shift, which makes two refreshes; A counts only with Ctrl,
// so the plain letter adds nothing to the one selection.
TEST(BaseFormClassTest, F5AndCtrlAReachTheirHooks)
{
    TCountingForm form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new TEdit(&form);
    layout->addWidget(edit);
    ShowActive(form);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F5);
    QTest::keyClick(edit, Qt::Key_F5, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(form.Refreshes, 2);
    EXPECT_EQ(form.Selects, 1);
}

// Hot key 1 is the one for Alt+F12. It is registered while a window with a grid is shown; a window
// without a grid neither registers it nor has its margins changed.
TEST(BaseFormClassTest, AltF12TogglesTheGridSideBarOfAWindowWithAGrid)
{
    TVehicleTable data;
    {
        TCountingForm plain;
        plain.setContentsMargins(5, 5, 5, 5);
        ShowActive(plain);
        EXPECT_FALSE(plain.IsHotKeyRegistered(1));
        EXPECT_EQ(plain.contentsMargins(), QMargins(5, 5, 5, 5)); // no bar, no change
    }
    TCountingForm form;
    AddGrid(form, data.source);
    ShowActive(form);
    ASSERT_TRUE(form.IsHotKeyRegistered(1));
    ASSERT_EQ(form.dxSideBar1->Groups().size(), 1);
    QStringList items;
    for (TSideBarItem* item : form.dxSideBar1->Groups()[0]->Items())
        items.append(item->Caption() + u'/' + item->Button()->toolTip());
    // Fixes the captions, the hints and the order of the eight items in one comparison, each
    // written as caption/hint.
    EXPECT_EQ(items, (QStringList{"Load/Load Layout", "Save/Save Layout", "Expand/Expand Groups",
                                  "Collapse/Collapse Groups", "Groups/Show Hide Groups", "Footers/Show Hide Footers",
                                  "Columns/Column Customization", "Summary/Add Summary"}));

    EXPECT_FALSE(form.dxSideBar1->isVisible());
    QTest::keyClick(&form, Qt::Key_F12, Qt::AltModifier);
    EXPECT_TRUE(form.dxSideBar1->isVisible());
    EXPECT_EQ(form.dxSideBar1->width(), 82);
    EXPECT_EQ(form.dxSideBar1->geometry().right(), form.width() - 1);
    // The right edge of a rectangle is its last pixel. In a window 500 wide the bar of 82 covers
    // 418 to 499, so the content must end at 417, which is 500 - 83.
    EXPECT_EQ(form.contentsRect().right(), form.width() - 83); // the content makes room
    QTest::keyClick(&form, Qt::Key_F12, Qt::AltModifier);
    EXPECT_FALSE(form.dxSideBar1->isVisible());
    EXPECT_EQ(form.contentsRect().width(), form.width());

    // Showing again does not add the items twice; a closed window gives the key back.
    form.hide();
    EXPECT_FALSE(form.IsHotKeyRegistered(1));
    ShowActive(form);
    // The items were added at the first showing, so the count must still be eight after the
    // second.
    EXPECT_EQ(form.dxSideBar1->Groups()[0]->Items().size(), 8);
}

TEST(BaseFormClassTest, SideBarActionsWorkOnTheGridView)
{
    TVehicleTable data;
    TCountingForm form;
    TDataGrid* grid = AddGrid(form, data.source);
    // Grouping by Grp gives the view group rows, without which collapsing and expanding would have
    // nothing to act on.
    grid->ColumnForField(QStringLiteral("Grp"))->SetGroupIndex(0);
    ShowActive(form);

    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    form.acCollapse->trigger();
    EXPECT_FALSE(grid->GroupExpanded(0));
    form.acExpand->trigger();
    EXPECT_TRUE(grid->GroupExpanded(0));
    for (QAction* toggle : {form.acGroups, form.acFooters, form.acColumns}) {
        SCOPED_TRACE(toggle->objectName().toStdString());
        auto state = [&] {
            return toggle == form.acGroups    ? grid->GroupByBoxVisible()
                   : toggle == form.acFooters ? grid->FooterVisible()
                                              : grid->ColumnsCustomizing();
        };
        // Each toggle is compared with the state it started from, so the test does not depend on
        // which of the three parts a new grid shows. The second trigger must restore that state.
        const bool before = state();
        toggle->trigger();
        EXPECT_NE(state(), before);
        toggle->trigger();
        EXPECT_EQ(state(), before);
    }
    form.acSummary->trigger();
    // The summary editor is recognised by its form name in the presenter's record; no real dialog
    // opens.
    EXPECT_EQ(presenter.Forms, QStringList{QStringLiteral("SummaryFooterDemoEditSummaryForm")});

    // GridView, when set, is the grid the actions work on.
    auto* other = new TDataGrid(&form);
    other->SetDataSource(&data.source);
    other->CreateAllColumns();
    // Grid still points to the first grid. The trigger that follows must change the second grid
    // and leave the first alone, which shows that GridView takes precedence.
    form.GridView = other;
    form.acGroups->trigger();
    EXPECT_TRUE(other->GroupByBoxVisible());
    EXPECT_FALSE(grid->GroupByBoxVisible());
}

// Runs a full round trip: change the grid, save, undo the changes by hand, load, and look for the
// changes again. The saved file then serves as the default layout in the second part.
TEST(BaseFormClassTest, GridLayoutsAreSavedLoadedAndLoadedByDefault)
{
    TVehicleTable data;
    TCountingForm form;
    TDataGrid* grid = AddGrid(form, data.source);
    TGridColumn* miles = grid->ColumnForField(QStringLiteral("Miles"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vehicles.dgd"));

    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    // Answers both the save and the load dialog with the same temporary file.
    presenter.OnFile = [&](const TFileDialogRequest&) { return file; };
    miles->SetVisible(false);
    grid->AddFooterSummary(miles->Name(), QStringLiteral("Miles"), skSum);
    form.acSaveGrid->trigger();
    ASSERT_EQ(presenter.FileRequests.size(), 1);
    EXPECT_TRUE(presenter.FileRequests[0].Save);
    EXPECT_EQ(presenter.FileRequests[0].Filter, QStringLiteral("Daily Diary grid files (*.dgd)|*.DGD"));
    EXPECT_EQ(presenter.FileRequests[0].DefaultExt, QStringLiteral("dgd"));
    ASSERT_TRUE(QFile::exists(file));

    // Puts the grid back to a state that differs from the file, so the checks below can pass only
    // if loading really restores the column's visibility and the footer.
    miles->SetVisible(true);
    grid->ClearSummaries();
    form.acLoadGrid->trigger();
    EXPECT_FALSE(presenter.FileRequests[1].Save);
    EXPECT_FALSE(miles->Visible());
    ASSERT_EQ(grid->FooterSummaries().size(), 1);
    // The sum is 100 + 200 + 300, so the restored summary is calculating over the rows and not
    // merely listed.
    EXPECT_EQ(grid->FooterValue(0).toInt(), 600);

    // A cancelled dialog leaves the grid as it is.
    presenter.OnFile = nullptr;
    // The file would hide this column, so a column that stays visible proves that nothing was
    // loaded.
    miles->SetVisible(true);
    form.acLoadGrid->trigger();
    EXPECT_TRUE(miles->Visible());

    // The default layout comes from the program folder, and only when the file is there.
    const QString name = QStringLiteral("base_form_test_layout.dgd");
    const QString programFile = QCoreApplication::applicationDirPath() + u'/' + name;
    // Removes the copy from the program folder on every way out of the test, including an early
    // return from a failed assertion.
    auto remove = qScopeGuard([&] { QFile::remove(programFile); });
    // QFile::copy does not overwrite, so a file left from an earlier run has to go first.
    QFile::remove(programFile);
    ASSERT_TRUE(QFile::copy(file, programFile));
    // A missing file is passed over without an error and leaves the column visible; with the real
    // name the same call hides it.
    form.LayoutFile = QStringLiteral("missing_layout.dgd");
    form.LoadDefaultGridLayout();
    EXPECT_TRUE(miles->Visible());
    form.LayoutFile = name;
    form.LoadDefaultGridLayout();
    EXPECT_FALSE(miles->Visible());
}

TEST(BaseFormClassTest, TheDataModuleConstructorBindsTheWindowToItsModule)
{
    auto* module = new TdmBaseDataClass();
    // A QPointer turns null when its object is destroyed, which lets the test see that deleting
    // the module took the window with it. The window must not be deleted here as well.
    QPointer<TfrmBaseFormClass> form = new TfrmBaseFormClass(module, nullptr);
    EXPECT_TRUE(form->CreatedWithDataModule());
    EXPECT_EQ(form->DataModule(), module);
    EXPECT_EQ(form->GetOwnerForm(), module);
    EXPECT_EQ(form->ds1()->DataSet(), module->ClientQuery1());
    EXPECT_TRUE(form->KeyPreview());
    EXPECT_TRUE(form->PopupModeAuto());
    delete module; // the module owns its window
    EXPECT_TRUE(form.isNull());

    // The parent is declared first, so the window on the stack is destroyed before it. In the
    // other order the parent's destructor would try to delete a child that was not allocated with
    // new.
    QWidget parent;
    TfrmBaseFormClass plain(&parent);
    EXPECT_EQ(plain.GetOwnerForm(), &parent);
    EXPECT_EQ(plain.ds1()->DataSet(), nullptr);
}

TEST(BaseFormClassTest, DateAndTimeTextsFallBackToTodayNowOrTheDefault)
{
    EXPECT_EQ(double(TfrmBaseFormClass::StrToDateOrToday(QStringLiteral("  "))), double(Date()));
    // The text is read day first: 02/03/2026 is the second of March.
    EXPECT_EQ(double(TfrmBaseFormClass::StrToDateOrToday(QStringLiteral("02/03/2026"))),
              double(EncodeDate(2026, 3, 2)));
    EXPECT_THROW(TfrmBaseFormClass::StrToDateOrToday(QStringLiteral("soon")), Exception);

    // A time of 23:59 stands for the end of the day and becomes 23:59:59, while 10:15 gets no
    // extra seconds.
    const double endOfDay = EncodeTime(23, 59, 59, 0);
    EXPECT_EQ(double(TfrmBaseFormClass::StrToTimeOrNow(QStringLiteral("23:59"))), endOfDay);
    EXPECT_EQ(double(TfrmBaseFormClass::StrToTimeOrNow(QStringLiteral("10:15"))), double(EncodeTime(10, 15, 0, 0)));
    EXPECT_THROW(TfrmBaseFormClass::StrToTimeOrNow(QStringLiteral("late")), Exception);
    const double before = Time();
    const double now = TfrmBaseFormClass::StrToTimeOrNow(QString());
    // A time is the fraction of a day, so the current time lies between the value taken just
    // before and 1.
    EXPECT_TRUE(now >= before && now < 1) << now;

    // Unlike StrToTimeOrNow, this variant does not throw. Empty text gives 0.0, which is midnight,
    // and only unreadable text such as "late" calls the function for the default, here 08:00.
    const auto defaultAM = [] { return EncodeTime(8, 0, 0, 0); };
    const std::pair<const char*, double> cases[] = {
        {"", 0.0}, {"23:59", endOfDay}, {"10:15", EncodeTime(10, 15, 0, 0)}, {"late", EncodeTime(8, 0, 0, 0)}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(double(TfrmBaseFormClass::StrToTimeOrDefault(QString::fromLatin1(text), defaultAM)), expected)
            << text;
}

TEST(BaseFormClassTest, FieldTimesAndEditStateAreSetOnTheDataset)
{
    TkbmMemTable table;
    table.FieldDefs().Add(QStringLiteral("OutTime"), ftString, 10);
    table.Open();
    table.AppendRecord({QString()});
    TDataSource source;
    source.SetDataSet(&table);
    ASSERT_EQ(table.State(), dsBrowse);
    // The dataset is in browse state here, so the helper has to open the edit itself. It leaves
    // the record unposted, which is why the state is still dsEdit afterwards.
    TfrmBaseFormClass::SetFieldTime(&table, QStringLiteral("OutTime"), EncodeTime(9, 5, 7, 0));
    EXPECT_EQ(table.State(), dsEdit);
    EXPECT_EQ(table.FieldByName(QStringLiteral("OutTime"))->AsString(), TimeToStr(EncodeTime(9, 5, 7, 0)));
    // Posting returns the table to browse state, so the next call has an edit to start.
    table.Post();
    TfrmBaseFormClass::EnsureEditState(&source);
    EXPECT_EQ(table.State(), dsEdit);
    table.Cancel();
    table.Append();
    TfrmBaseFormClass::EnsureEditState(&source);
    EXPECT_EQ(table.State(), dsInsert); // an insert stays an insert
}

// In Qt a disabled parent disables its children, whatever their own setting. The routines
// therefore switch the input controls one by one and leave group boxes, panels, pages and scroll
// areas enabled, so that single controls can be enabled again later.
TEST(BaseFormClassTest, EnablingRoutinesSpareContainers)
{
    TfrmBaseFormClass form;
    auto* layout = new QVBoxLayout(&form);
    auto* direct = new TEdit(&form);
    auto* box = new QGroupBox(&form);
    auto* inBox = new TEdit(box);
    auto* panel = new QWidget(&form);
    auto* inPanel = new TEdit(panel);
    auto* pages = new TPageControl(&form);
    auto* onPage = new TEdit(pages->AddPage(QStringLiteral("One")));
    auto* scroll = new QScrollArea(&form);
    auto* scrolled = new QWidget;
    auto* inScroll = new TEdit(scrolled);
    scroll->setWidget(scrolled);
    for (QWidget* w : {static_cast<QWidget*>(direct), static_cast<QWidget*>(box), panel, static_cast<QWidget*>(pages),
                       static_cast<QWidget*>(scroll)})
        layout->addWidget(w);
    form.DisableAllControls();
    // isEnabledTo looks at the control and its parents below the form, so it answers correctly
    // although the form is never shown. The five edits lie directly on the form, in a box, in a
    // panel, on a page and in a scroll area.
    for (QWidget* control : {direct, inBox, inPanel, onPage, inScroll})
        EXPECT_FALSE(control->isEnabledTo(&form)) << control->metaObject()->className();
    for (QWidget* container :
         {static_cast<QWidget*>(box), panel, static_cast<QWidget*>(pages), static_cast<QWidget*>(scroll), scrolled})
        EXPECT_TRUE(container->isEnabledTo(&form)) << container->metaObject()->className();
    // The tab bar must keep working, or the other pages of a disabled window could not be reached.
    EXPECT_TRUE(pages->tabBar()->isEnabledTo(&form));

    TfrmBaseFormClass::EnableChildControls(box);
    EXPECT_TRUE(inBox->isEnabledTo(&form));
    // Gives the box one enabled and one disabled edit, so that hiding the disabled ones has to
    // tell them apart.
    auto* second = new TEdit(box);
    second->setEnabled(false);
    TfrmBaseFormClass::HideDisabledChildControls(box);
    EXPECT_FALSE(inBox->isHidden());
    EXPECT_TRUE(second->isHidden());
    TfrmBaseFormClass::DisableChildControls(box);
    EXPECT_FALSE(inBox->isEnabledTo(&form));

    TLayoutGroup group(nullptr, QStringLiteral("Outer"));
    auto* a = new TEdit;
    TLayoutItem* itemA = group.AddItem(a, QStringLiteral("A"));
    TLayoutGroup* inner = group.AddGroup(QStringLiteral("Inner"));
    auto* b = new TEdit;
    TLayoutItem* itemB = inner->AddItem(b, QStringLiteral("B"));
    // Disabling goes down into nested groups: b lies in the inner group and is disabled along with
    // a.
    TfrmBaseFormClass::DisableLayoutGroupControls(&group);
    EXPECT_FALSE(a->isEnabledTo(&group));
    EXPECT_FALSE(b->isEnabledTo(&group));
    // Only the inner group is enabled again, so the item of b stays visible while the item of a is
    // hidden.
    TfrmBaseFormClass::SetLayoutGroupEnabled(inner, true);
    TfrmBaseFormClass::ShowEnabledLayoutItems(&group);
    EXPECT_FALSE(itemA->Visible());
    EXPECT_TRUE(itemB->Visible());
    TfrmBaseFormClass::EnableLayoutGroupControls(&group);
    // The routine also shows items again: once a is enabled, its item, hidden by the earlier call,
    // comes back.
    TfrmBaseFormClass::ShowEnabledLayoutItems(&group);
    EXPECT_TRUE(itemA->Visible());
}

// The buttons must appear in the order of the calls, each with the action as its default action,
// from which it takes its text.
TEST(BaseFormClassTest, AToolButtonForAnActionGoesAfterTheLastButton)
{
    TToolBar bar;
    QAction first(QStringLiteral("First"));
    QAction second(QStringLiteral("Second"));
    TfrmBaseFormClass::AddToolButtonForAction(&bar, &first);
    TfrmBaseFormClass::AddToolButtonForAction(&bar, &second);
    ASSERT_EQ(bar.ButtonCount(), 2);
    EXPECT_EQ(bar.Button(0)->defaultAction(), &first);
    EXPECT_EQ(bar.Button(1)->text(), QStringLiteral("Second"));
    EXPECT_EQ(bar.Button(1)->width(), 100);
}
