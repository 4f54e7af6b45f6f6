/*
 * Drives the grace day list and editor forms without a user. A scripted presenter receives each
 * form or message that would be shown, runs the test's handler on it and records it. Handlers
 * click buttons and set controls as a user would, and the tests then compare the modal result, the
 * recorded messages and a fresh load of the stored row. The handler must be set before the call
 * that opens a form, since that call returns only when the form is done.
 */
#include "TariffsTestSupport.h"

#include "Source/tariffs/UfrmGraceDayConfiguration.h"
#include "Source/tariffs/UfrmGraceDayConfigurationList.h"
#include "Source/tariffs/uGraceDayConfiguration.h"
#include "Source/tariffs/uGraceDayConfigurationManager.h"
#include "Source/tariffs/uGraceDayConfigurationUIManager.h"
#include "memtable/DataSet.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/PageControl.h"
#include "ui/StdCtrls.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Adds the scripted presenter and two special dates to the server fixture. A test sets OnForm and
// OnMessage, opens a form through ui or a list of its own, then reads Forms and Messages.
class GraceDayScreensTest : public GraceDayServerTest
{
protected:
    void SetUp() override
    {
        GraceDayServerTest::SetUp();
        ui = TGraceDayConfigurationUIManager::GetInstance();
        // These two dates fill the editor's special date box; T-GONE, used further down, is
        // deliberately not among them.
        StoreSpecialDate(QStringLiteral("T-XMAS"), EncodeDate(2025, 12, 25), QStringLiteral("Christmas"));
        StoreSpecialDate(QStringLiteral("T-NEWYEAR"), EncodeDate(2026, 1, 1), QStringLiteral("New Year"));
    }

    TScriptedDialogPresenter presenter;
    // Declared after presenter, so it is destroyed first and never outlives the object it refers
    // to.
    TDialogPresenterScope scope{presenter};
    TGraceDayConfigurationUIManager* ui = nullptr;

    // Runs AStep on the editor when it is shown; the editor's own result is the answer.
    void OnEditor(std::function<void(TfrmGraceDayConfiguration&)> AStep)
    {
        // AStep is copied into the handler, which runs long after OnEditor has returned. The cast
        // is to a reference, so a form of another class throws std::bad_cast instead of passing a
        // null pointer on.
        presenter.OnForm = [AStep](TForm& form) {
            AStep(dynamic_cast<TfrmGraceDayConfiguration&>(form));
            return mrNone;
        };
    }
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TMessageRequest& m : presenter.Messages)
            texts << m.Text;
        return texts;
    }
};

// Fixed keys let a test load the same row again after the editor has saved it, and tell which row
// a delete removed.
const QString Cycle = QStringLiteral("33333333-0000-0000-0000-000000000001");
const QString Dated = QStringLiteral("33333333-0000-0000-0000-000000000002");
const QString Ranged = QStringLiteral("33333333-0000-0000-0000-000000000003");

TEST_F(GraceDayScreensTest, NewThenCancelAsksAndRemovesTheRow)
{
    // The starting values -1 and "unset" would each fail a check below, so a handler that never
    // ran cannot pass unnoticed.
    int rowsBefore = -1, rowsAfter = -1;
    QString editedName = QStringLiteral("unset");
    presenter.OnMessage = [](const TMessageRequest&) { return mrYes; };
    // One handler serves both forms. Triggering New inside the list's turn opens the editor, which
    // calls this handler again before the trigger returns; that is why rowsAfter already reflects
    // the cancelled row.
    presenter.OnForm = [&](TForm& form) {
        if (auto* editor = dynamic_cast<TfrmGraceDayConfiguration*>(&form)) {
            editedName = editor->edtGraceDayConfigurationName->text();
            editor->btnCancel->click();
            return mrNone;
        }
        auto& list = dynamic_cast<TfrmGraceDayConfigurationList&>(form);
        rowsBefore = list.Configuration()->GetDataset()->RecordCount();
        list.actNewGraceDaysConfiguration->trigger();
        rowsAfter = list.Configuration()->GetDataset()->RecordCount();
        list.actClose->trigger();
        return mrNone;
    };
    ui->MaintainGraceDayConfigurations();
    EXPECT_EQ(presenter.Forms, (QStringList{QStringLiteral("frmGraceDayConfigurationList"),
                                            QStringLiteral("frmGraceDayConfiguration")}));
    // Qt compares a null and an empty string as equal, so this holds for either kind of blank
    // name.
    EXPECT_EQ(editedName, QString());
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Are you sure you would like to cancel changes?")});
    EXPECT_GT(rowsBefore, 0);
    EXPECT_EQ(rowsAfter, rowsBefore);

    // The same on a list with no rows yet.
    std::unique_ptr<TGraceDayConfiguration> empty =
        TGraceDayConfigurationManager::GetInstance()->NewGraceDayConfiguration();
    // NOBODY has no assignments, so the load gives an object with no rows.
    empty->LoadAssignedGraceDayConfigurationsByRelatedItemID(QStringLiteral("NOBODY"), QStringLiteral("CLIENT"), true);
    // The records are cleared so that the counts below belong to the second run alone. OnForm and
    // OnMessage stay as they were set above.
    presenter.Forms.clear();
    presenter.Messages.clear();
    TfrmGraceDayConfigurationList list(TfrmGraceDayConfigurationList::lmMaintain);
    EXPECT_EQ(list.Execute(empty.get(), nullptr), mrOk);
    EXPECT_EQ(presenter.Forms.size(), 2);
    EXPECT_EQ(presenter.Messages.size(), 1);
    EXPECT_TRUE(empty->IsEmpty());
    // Browse state shows that the appended row was dropped and not left waiting as an unfinished
    // insert.
    EXPECT_EQ(empty->GetDataset()->State(), dsBrowse);
}

TEST_F(GraceDayScreensTest, EachModeOffersItsActionsAndSelectionReturnsTheSelectedKeys)
{
    // The names start with A, B and C so that the display order is known, and the rows have types
    // 3, 1 and 2 so that a type's caption can be checked.
    StoreConfiguration(Cycle, QStringLiteral("A cycle"), 3, QStringLiteral("PERIODIC=[1,7]"));
    StoreConfiguration(Dated, QStringLiteral("B dated"), 1, QStringLiteral("SPECIAL_DATE=T-XMAS"));
    StoreConfiguration(Ranged, QStringLiteral("C ranged"), 2, QStringLiteral("DATE_RANGE=[2026-01-01,2026-01-02]"));
    const struct
    {
        TfrmGraceDayConfigurationList::TMode Mode;
        QStringList Shown;
    } modes[] = {
        {TfrmGraceDayConfigurationList::lmMaintain,
         {"actNewGraceDaysConfiguration", "actEditGraceDayConfiguration", "actDeleteGraceDayConfiguration",
          "actClose"}},
        {TfrmGraceDayConfigurationList::lmSelect, {"actOK", "actCancel", "actViewGraceDayConfiguration"}},
    };
    for (const auto& m : modes) {
        std::unique_ptr<TGraceDayConfiguration> configuration = LoadAll();
        TfrmGraceDayConfigurationList list(m.Mode);
        presenter.OnForm = [&](TForm&) {
            QStringList shown;
            // Other widgets on the form can own actions as well, so only visible ones whose name
            // starts with "act" are counted. Both lists are sorted, which keeps the order of
            // creation out of the comparison.
            for (QAction* a : list.findChildren<QAction*>())
                if (a->isVisible() && a->objectName().startsWith(QStringLiteral("act")))
                    shown << a->objectName();
            shown.sort();
            QStringList expected = m.Shown;
            expected.sort();
            EXPECT_EQ(shown, expected);
            EXPECT_EQ(list.sepView->isVisible(), m.Mode == TfrmGraceDayConfigurationList::lmSelect);
            EXPECT_EQ(list.grdGraceDayConfigurations->MultiSelect(), m.Mode == TfrmGraceDayConfigurationList::lmSelect);
            return mrCancel;
        };
        list.Execute(configuration.get(), nullptr);
    }

    // Rows in name order: the three stored above come first.
    std::unique_ptr<TGraceDayConfiguration> configuration = LoadAll();
    // The marker shows whether the call touched the caller's list: Cancel must leave it, and OK
    // must replace it.
    QStringList ids{QStringLiteral("kept")};
    presenter.OnForm = [&](TForm& form) {
        auto& list = dynamic_cast<TfrmGraceDayConfigurationList&>(form);
        TDataGrid* grid = list.grdGraceDayConfigurations;
        const TGridColumn* type = grid->ColumnForField(QStringLiteral("GRACE_DAY_CONFIGURATION_TYPE"));
        // DisplayRowRecord turns a row's place on screen into its record number, so the first row
        // by name is the one read. Its stored type 3 is shown as the word Periodic.
        EXPECT_EQ(grid->CellText(grid->DisplayRowRecord(0), type), QStringLiteral("Periodic"));
        // Rows are selected before Cancel, so an unchanged ids list proves that the selection was
        // ignored and not merely empty.
        grid->SelectRecords({grid->DisplayRowRecord(0), grid->DisplayRowRecord(1), grid->DisplayRowRecord(2)});
        list.actCancel->trigger();
        return mrNone;
    };
    EXPECT_EQ(ui->SelectGraceDayConfigurations(ids, configuration.get()), mrCancel);
    EXPECT_EQ(ids, QStringList{QStringLiteral("kept")});

    presenter.OnForm = [&](TForm& form) {
        auto& list = dynamic_cast<TfrmGraceDayConfigurationList&>(form);
        TDataGrid* grid = list.grdGraceDayConfigurations;
        grid->SelectRecords({grid->DisplayRowRecord(0), grid->DisplayRowRecord(1), grid->DisplayRowRecord(2)});
        list.actOK->trigger();
        return mrNone;
    };
    EXPECT_EQ(ui->SelectGraceDayConfigurations(ids, configuration.get()), mrOk);
    // The order of the returned keys is not part of the check. The three keys differ only in their
    // last digit, so sorting gives Cycle, Dated, Ranged.
    QStringList sorted = ids;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{Cycle, Dated, Ranged}));
}

TEST_F(GraceDayScreensTest, ThePeriodicIndexStaysWithinThePeriod)
{
    StoreConfiguration(Cycle, QStringLiteral("cycle"), 3, QStringLiteral("PERIODIC=[5,7]"));
    std::unique_ptr<TGraceDayConfiguration> configuration = LoadAll(Cycle);
    OnEditor([](TfrmGraceDayConfiguration& editor) {
        // The page index equals the configuration type, here 3 for a periodic one.
        EXPECT_EQ(editor.pcGraceDayTypes->ActivePageIndex(), 3);
        EXPECT_EQ(editor.edtGraceDayIndex->value(), 5);
        // Shortening the period pulls the index down with it: 5 of 7 becomes 2 of 2.
        editor.edtPeriodDayCount->setValue(2);
        EXPECT_EQ(editor.edtGraceDayIndex->value(), 2);
        // Lengthening the period to 3 does not bring the old index back. It stays at 2, one step
        // takes it to 3, and the next step is held there by the new limit.
        editor.edtPeriodDayCount->setValue(3);
        editor.edtGraceDayIndex->stepUp();
        EXPECT_EQ(editor.edtGraceDayIndex->value(), 3);
        editor.edtGraceDayIndex->stepUp();
        EXPECT_EQ(editor.edtGraceDayIndex->value(), 3);
        editor.btnOK->click();
    });
    EXPECT_EQ(ui->EditGraceDayConfiguration(configuration.get(), false), mrOk);
    // Read through a new load, so it shows what was stored and not what the edited object holds.
    EXPECT_EQ(LoadAll(Cycle)->GetGraceDayConfigurationString(), QStringLiteral("PERIODIC=[3,3]"));
}

TEST_F(GraceDayScreensTest, ADeletedSpecialDateShowsNothingSelectedAndOKNeedsAnother)
{
    // No special date has the key T-GONE, which is how a configuration looks once its date has
    // been deleted.
    StoreConfiguration(Dated, QStringLiteral("dated"), 1, QStringLiteral("SPECIAL_DATE=T-GONE"));
    std::unique_ptr<TGraceDayConfiguration> configuration = LoadAll(Dated);
    OnEditor([](TfrmGraceDayConfiguration& editor) {
        const int newYear = editor.cmbSpecialDates->findData(QStringLiteral("T-NEWYEAR"));
        // A failed ASSERT leaves only this step and not the whole test, because it returns from
        // the lambda.
        ASSERT_GE(newYear, 0);
        EXPECT_EQ(editor.cmbSpecialDates->itemText(newYear), QStringLiteral("01/01/2026, New Year"));
        // The box has entries but selects none. Falling back to the first entry would let OK
        // quietly store a different date.
        EXPECT_EQ(editor.cmbSpecialDates->currentIndex(), -1);
        try {
            // OKClick is called directly and not through the button, so its exception reaches this
            // try block without passing through Qt's signal delivery.
            editor.OKClick();
            ADD_FAILURE() << "OK passed without a special date";
        } catch (const EfrmGraceDayConfiguration& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Manditory field(s) missing"));
        }
        // A refused OK leaves no modal result, so the form is still open and a second OK can
        // succeed.
        EXPECT_EQ(editor.ModalResult(), mrNone);
        editor.cmbSpecialDates->setCurrentIndex(newYear);
        editor.OKClick();
    });
    EXPECT_EQ(ui->EditGraceDayConfiguration(configuration.get(), false), mrOk);
    EXPECT_EQ(LoadAll(Dated)->GetGraceDayConfigurationString(), QStringLiteral("SPECIAL_DATE=T-NEWYEAR"));
}

TEST_F(GraceDayScreensTest, AReversedRangeWritesNothingAndATypeSwitchStoresTheNewType)
{
    StoreConfiguration(Ranged, QStringLiteral("ranged"), 2,
                       QStringLiteral("DATE_RANGE=[2026-01-01T00:00:00,2026-01-05T00:00:00]"));
    std::unique_ptr<TGraceDayConfiguration> configuration = LoadAll(Ranged);
    presenter.OnMessage = [](const TMessageRequest&) { return mrYes; };
    OnEditor([&](TfrmGraceDayConfiguration& editor) {
        EXPECT_EQ(editor.dtpFromDate->DateValue(), double(EncodeDate(2026, 1, 1)));
        // The name is changed as well as the range, so the checks below can show that no field is
        // written before the range has been tested.
        editor.edtGraceDayConfigurationName->SetText(QStringLiteral("renamed"));
        // One day before the stored start of 1 January 2026, which makes the range run backwards.
        editor.dtpToDate->SetDateValue(EncodeDate(2025, 12, 31));
        try {
            editor.OKClick();
            ADD_FAILURE() << "a reversed range was accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("\"From Date\" cannot be after \"To Date\""));
        }
        EXPECT_EQ(configuration->GetGraceDayConfigurationName(), QStringLiteral("ranged"));
        // The dataset was not left in edit state by the refused OK.
        EXPECT_EQ(configuration->GetDataset()->State(), dsBrowse);
        editor.btnCancel->click();
    });
    EXPECT_EQ(ui->EditGraceDayConfiguration(configuration.get(), false), mrCancel);
    // Only the cancel question was recorded, because the range error arrives as an exception and
    // not as a message. The question is asked since the controls still hold the new name and date.
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Are you sure you would like to cancel changes?")});

    StoreConfiguration(Cycle, QStringLiteral("cycle"), 3, QStringLiteral("PERIODIC=[1,7]"));
    configuration = LoadAll(Cycle);
    OnEditor([](TfrmGraceDayConfiguration& editor) {
        // Changing the type must also turn the page, or the user would be filling in the controls
        // of the old type.
        editor.cmbType->setCurrentIndex(0);
        EXPECT_EQ(editor.pcGraceDayTypes->ActivePageIndex(), 0);
        editor.chkDays[0]->setChecked(true);
        editor.btnOK->click();
    });
    EXPECT_EQ(ui->EditGraceDayConfiguration(configuration.get(), false), mrOk);
    std::unique_ptr<TGraceDayConfiguration> stored = LoadAll(Cycle);
    // The type and the string have to change together: a type of 0 beside a PERIODIC string would
    // read back as no days at all.
    EXPECT_EQ(stored->GetGraceDayConfigurationType(), 0);
    EXPECT_EQ(stored->GetGraceDayConfigurationString(), QStringLiteral("DOTW=[0]"));
}

TEST_F(GraceDayScreensTest, TheCancelTestAsksOnlyAboutChanges)
{
    StoreConfiguration(Cycle, QStringLiteral("cycle"), 0, QStringLiteral("DOTW=[1]"));
    std::unique_ptr<TGraceDayConfiguration> configuration = LoadAll(Cycle);
    // Each case changes one kind of control, and Asks says whether Cancel must then put its
    // question. The stored row has day 1, so ticking day 2 is a real change.
    const struct
    {
        const char* Name;
        std::function<void(TfrmGraceDayConfiguration&)> Change;
        bool Asks;
    } cases[] = {
        {"nothing changed", [](TfrmGraceDayConfiguration&) {}, false},
        {"a day box", [](TfrmGraceDayConfiguration& e) { e.chkDays[2]->setChecked(true); }, true},
        {"the description", [](TfrmGraceDayConfiguration& e) { e.memGraceDayConfigDescription->setPlainText("x"); },
         true},
        {"the type", [](TfrmGraceDayConfiguration& e) { e.cmbType->setCurrentIndex(3); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        presenter.Messages.clear();
        // Answering the question with Cancel means staying in the editor, so nothing is lost or
        // written and the same object serves the next case.
        presenter.OnMessage = [](const TMessageRequest&) { return mrCancel; };
        bool stayedOpen = false;
        OnEditor([&](TfrmGraceDayConfiguration& editor) {
            c.Change(editor);
            editor.btnCancel->click();
            // Read inside the step, while the form still exists and right after the click that may
            // have closed it.
            stayedOpen = editor.ModalResult() == mrNone;
        });
        const int result = ui->EditGraceDayConfiguration(configuration.get(), false);
        EXPECT_EQ(presenter.Messages.size(), c.Asks ? 1 : 0);
        EXPECT_EQ(stayedOpen, c.Asks);
        // With nothing changed, the Cancel button closes the editor with mrOk; mrCancel is the
        // result when changes are given up. The other cases are left out because their editor was
        // still open when the step ended.
        if (!c.Asks)
            EXPECT_EQ(result, mrOk);
    }
}

TEST_F(GraceDayScreensTest, TheReadOnlyEditorOffersOnlyCloseAndAnEmptyObjectIsRefused)
{
    StoreConfiguration(Cycle, QStringLiteral("cycle"), 0, QStringLiteral("DOTW=[1]"));
    std::unique_ptr<TGraceDayConfiguration> configuration = LoadAll(Cycle);
    OnEditor([](TfrmGraceDayConfiguration& editor) {
        // isHidden tells whether the widget itself was hidden, whereas isVisible would also be
        // false if its parent were not on screen.
        EXPECT_TRUE(editor.btnOK->isHidden());
        EXPECT_EQ(editor.btnCancel->text(), QStringLiteral("&Close"));
        // The casts give the list a single element type, which a braced list in a range-for needs.
        // Controls of pages other than the day page are included, so the whole form must be
        // disabled.
        for (QWidget* control :
             {static_cast<QWidget*>(editor.edtGraceDayConfigurationName),
              static_cast<QWidget*>(editor.memGraceDayConfigDescription), static_cast<QWidget*>(editor.cmbType),
              static_cast<QWidget*>(editor.chkDays[1]), static_cast<QWidget*>(editor.cmbSpecialDates),
              static_cast<QWidget*>(editor.edtGraceDayIndex)})
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        // Disabled controls still show the stored values, here day 1.
        EXPECT_TRUE(editor.chkDays[1]->isChecked());
        EXPECT_FALSE(editor.pcGraceDayTypes->TabsVisible());
        editor.btnCancel->click();
    });
    // Closing a read-only editor returns mrOk and asks nothing.
    EXPECT_EQ(ui->EditGraceDayConfiguration(configuration.get(), true), mrOk);
    EXPECT_TRUE(presenter.Messages.isEmpty());

    std::unique_ptr<TGraceDayConfiguration> empty =
        TGraceDayConfigurationManager::GetInstance()->NewGraceDayConfiguration();
    empty->LoadAssignedGraceDayConfigurationsByRelatedItemID(QStringLiteral("NOBODY"), QStringLiteral("CLIENT"), true);
    try {
        ui->EditGraceDayConfiguration(empty.get(), false);
        ADD_FAILURE() << "an empty object was opened";
    } catch (const EfrmGraceDayConfiguration& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to open empty TGraceDayConfiguration"));
    }
}

TEST_F(GraceDayScreensTest, DeleteAsksByNameAndAnAssignedRowStays)
{
    StoreConfiguration(Cycle, QStringLiteral("Assigned one"), 0, QStringLiteral("DOTW=[1]"));
    StoreConfiguration(Dated, QStringLiteral("Free one"), 0, QStringLiteral("DOTW=[2]"));
    StoreAssignment(Cycle, QStringLiteral("C300"));
    // One answer for each question in turn: No and Yes for the assigned row, Yes for the free one.
    // A fourth question would find the list empty.
    QList<TModalResult> answers{mrNo, mrYes, mrYes};
    presenter.OnMessage = [&](const TMessageRequest&) { return answers.takeFirst(); };
    std::unique_ptr<TGraceDayConfiguration> configuration = LoadAll(Cycle);
    TfrmGraceDayConfigurationList list(TfrmGraceDayConfigurationList::lmMaintain);
    presenter.OnForm = [&](TForm&) {
        list.actDeleteGraceDayConfiguration->trigger(); // answered No
        // The user is asked before the assignment is checked, so this attempt records its question
        // and then throws. That is why "Assigned one" appears twice in the messages.
        EXPECT_THROW(list.actDeleteGraceDayConfiguration->trigger(), EGraceDayConfiguration);
        // A refused delete leaves the same row current.
        EXPECT_EQ(configuration->GetPkey(), Cycle);
        // The action deletes the current row, so the dataset has to be moved to the free row
        // first.
        EXPECT_TRUE(configuration->Locate(QStringLiteral("GRACE_DAY_CONFIGURATION_ID"), Dated));
        list.actDeleteGraceDayConfiguration->trigger();
        return mrOk;
    };
    list.Execute(configuration.get(), nullptr);
    EXPECT_EQ(
        MessageTexts(),
        (QStringList{QStringLiteral("Are you sure you would like to delete \"Assigned one\" grace day configuration?"),
                     QStringLiteral("Are you sure you would like to delete \"Assigned one\" grace day configuration?"),
                     QStringLiteral("Are you sure you would like to delete \"Free one\" grace day configuration?")}));
    // The test never calls Save, so the missing row in a new load shows that the action stores the
    // deletion itself.
    std::unique_ptr<TGraceDayConfiguration> stored = LoadAll();
    EXPECT_TRUE(stored->Locate(QStringLiteral("GRACE_DAY_CONFIGURATION_ID"), Cycle));
    EXPECT_FALSE(stored->Locate(QStringLiteral("GRACE_DAY_CONFIGURATION_ID"), Dated));
}

} // namespace
