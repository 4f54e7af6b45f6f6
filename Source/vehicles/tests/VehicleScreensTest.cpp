/*
 * These tests drive the vehicle windows in process against a test database: each one seeds or
 * changes rows with SQL, runs a query or load on a data module from NewModule, builds a window on
 * that module, presses its buttons or calls its methods, and then checks labels, enabled actions,
 * recorded calls and stored rows. A fake presenter stands in for the user: its OnForm handler acts
 * on a window as it opens, MessageAnswer replies to questions, and Forms and Messages keep what
 * was shown. Calls that leave the vehicle screens go through TUIManagerRegistry to recording
 * objects. The module must be loaded before most windows are built on it, and registrations must
 * end before the objects they return. Expected dates assume that the present moment is 01/06/2025
 * 10:00.
 */
#include "VehicleWindowsFixture.h"

#include "TestDatabases.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "Source/vehicles/IVehicleNeighbours.h"
#include "Source/vehicles/UfrmVehicleABI.h"
#include "Source/vehicles/UfrmVehicleDetails.h"
#include "Source/vehicles/UfrmVehicleExpenseList.h"
#include "Source/vehicles/UfrmVehicleList.h"
#include "Source/vehicles/UfrmVehicleMaintenance.h"
#include "Source/vehicles/UfrmVehicleSearch.h"
#include "Source/vehicles/fraMileage.h"
#include "Source/vehicles/fraMileageDB.h"
#include "Source/vehicles/fraVehicleSales.h"
#include "Source/vehicles/uVehicle.h"
#include "Source/vehicles/ufrmVehicleBatchProcess.h"
#include "Source/vehicles/ufrmVehicleWarnings.h"
#include "Source/vehicles/uVehicleWindows.h"
#include "Source/controls/uQuorvelDateTimeEdit.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "vcl/Graphics.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QSpinBox>

// GoogleTest finds this overload by argument-dependent lookup, so it must sit in the namespace of
// QString and not in the anonymous one below. With it a failed comparison prints the text itself
// rather than a list of characters.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// One object plays three neighbouring screens, so a single Calls list keeps their calls in the
// order they came. An entry is a short word for the method plus the registration, for example
// "alerts DM24 ABC"; other arguments are dropped, so a test that needs them must extend the entry.
class TRecordedNeighbours : public IVehicleNotes, public IVehicleBookingHistory, public IVehicleTracker
{
public:
    void ShowEntityNotes(const QString& ARegistrationNo) override
    {
        Calls.append(QStringLiteral("notes ") + ARegistrationNo);
    }
    void AddTask(const QString& ARegistrationNo, const QString&) override
    {
        Calls.append(QStringLiteral("task ") + ARegistrationNo);
    }
    void ShowEntityAlertNotes(const QString& ARegistrationNo) override
    {
        Calls.append(QStringLiteral("alerts ") + ARegistrationNo);
    }
    void ShowBookingHistory(const QString& ARegistrationNo) override
    {
        Calls.append(QStringLiteral("history ") + ARegistrationNo);
    }
    void ShowTrackerDetails(const QString&, const QString& ARegistrationNo) override
    {
        Calls.append(QStringLiteral("tracker ") + ARegistrationNo);
    }
    QStringList Calls;
};

// GoogleTest builds a new fixture object for each test, so the recorded calls and the answers of
// the UI manager start afresh and nothing carries over between tests.
class VehicleScreensTest : public VehicleWindowsTest
{
protected:
    // The base fixture is set up first, then the fakes are registered, so windows built in a test
    // body find them. The providers capture this fixture and hand out pointers to its members,
    // which ties their lifetime to it.
    void SetUp() override
    {
        VehicleWindowsTest::SetUp();
        // With several base classes the same object has a different address for each interface.
        // The cast picks the right base part, here and in the next two registrations.
        m_registrations.Add(
            TUIManagerRegistry::Register<IVehicleNotes>([this] { return static_cast<IVehicleNotes*>(&m_neighbours); }));
        m_registrations.Add(TUIManagerRegistry::Register<IVehicleBookingHistory>(
            [this] { return static_cast<IVehicleBookingHistory*>(&m_neighbours); }));
        m_registrations.Add(TUIManagerRegistry::Register<IVehicleTracker>(
            [this] { return static_cast<IVehicleTracker*>(&m_neighbours); }));
        m_registrations.Add(TUIManagerRegistry::Register<IVehicleUIManager>([this] { return &m_ui; }));
    }
    void TearDown() override
    {
        // The registrations go before the base class tears down, so that nothing closing down
        // there can reach the fakes through the registry.
        m_registrations.Clear();
        VehicleWindowsTest::TearDown();
    }

    // Runs the list query with only a registration pattern and a record limit set; the other
    // criteria keep their defaults. The result is left open in the module's qVehicleList, which
    // the list window reads.
    void Search(TdmVehicle& ADm, const QString& ARegNo, int AMax = 2000)
    {
        TSearchVehicle criteria;
        criteria.RegNo = ARegNo;
        criteria.MaxRecords = AMax;
        ADm.RunVehicleSearch(criteria);
    }

    TRecordedNeighbours m_neighbours;
    TTestVehicleUIManager m_ui;
};

// Follows the list from its status text through selection and batch start to cell colours and
// select mode. The steps share one window and one result set, so their order matters: the colour
// checks need the statuses written after the limit checks.
TEST_F(VehicleScreensTest, TheListReportsTheLimitAndActsOnItsSelection)
{
    auto dm = NewModule();
    TfrmVehicleList list(dm.get());
    // The limit counts as reached when the row count equals it, even if nothing was cut off. Two
    // vehicles match DM24*, so a limit of 2 gives the warning while a limit of 3 gives the plain
    // count.
    const std::tuple<const char*, int, const char*> limits[] = {
        {"DM24*", 2, "Max records (2) reached - refine Search Criteria."},
        {"DM24*", 3, "2 records returned."},
        {"ZZ99*", 5, "0 records returned."},
    };
    for (const auto& [reg, max, text] : limits) {
        Search(*dm, QString::fromLatin1(reg), max);
        list.UpdateStatusBar();
        EXPECT_EQ(list.lblStatus->text(), QString::fromLatin1(text)) << reg << max;
    }

    // The leading space and mixed case are deliberate: the colour check further down expects this
    // status to be recognised as on hire all the same.
    Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = ' On hire' where \"Registration No\" = 'DM24 ABC'"));
    Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'READY' where \"Registration No\" = 'DM24 XYZ'"));
    // The query runs again because the open result still holds the statuses read before the two
    // updates.
    Search(*dm, QStringLiteral("DM24*"));
    list.grdVehicles->ClearSelection();
    list.BatchProcess();
    EXPECT_EQ(LastMessage(), QStringLiteral("At least one vehicle must be selected to perform a batch operation"));

    list.grdVehicles->SelectRecords({0});
    // Enabled states are worked out from the selection at the moment of this call, so it is made
    // by hand after the selection is set from code.
    list.UpdateActions();
    EXPECT_TRUE(list.acViewVehicle->isEnabled());
    EXPECT_TRUE(list.acNewVehicle->isEnabled());
    // Viewing and New both need exactly one chosen vehicle. With two rows selected they are
    // disabled, while a batch is still allowed.
    list.SelectAll();
    EXPECT_FALSE(list.acViewVehicle->isEnabled());
    EXPECT_FALSE(list.acNewVehicle->isEnabled());
    // The quoted, comma-separated form is what the batch window takes through
    // SetBatchRegistrations, ready to stand inside an SQL list.
    EXPECT_EQ(list.SelectedRegistrations(), QStringLiteral("'DM24 ABC', 'DM24 XYZ'"));
    list.BatchProcess();
    EXPECT_EQ(m_presenter.Forms.last(), QStringLiteral("TfrmVehicleBatchProcess"));

    // Only the Status cells take the status colours.
    TGridColumn* status = list.grdVehicles->ColumnForField(QStringLiteral("Status"));
    TGridColumn* make = list.grdVehicles->ColumnForField(QStringLiteral("Make"));
    // Calls the grid's style handler directly, as painting would, and returns the background it
    // chose. Both colours start as clNone, so a colour the handler leaves alone shows up as clNone
    // and not as a leftover from another cell.
    auto background = [&](int ARecord, TGridColumn* AColumn) {
        TGridCellInfo cell;
        cell.Record = ARecord;
        cell.Column = AColumn;
        cell.Text = list.grdVehicles->CellText(ARecord, AColumn);
        TColor back = clNone, text = clNone;
        QFont font;
        list.grdVehicles->OnGetCellStyle(cell, back, text, font);
        return back;
    };
    EXPECT_EQ(background(0, status), clAqua);
    EXPECT_EQ(background(1, status), clYellow);
    // A TColor holds red in the lowest byte, then green, then blue, so this is the light blue with
    // red 217, green 234 and blue 247. The Make cell has it although the Status cell of the same
    // record is aqua.
    EXPECT_EQ(background(0, make), TColor(217 | (234 << 8) | (247 << 16)));

    list.SetSelectMode(true);
    // In Qt texts a doubled ampersand shows as one, and the single one before the C marks the
    // shortcut key, so the user reads "Select & Close".
    EXPECT_EQ(list.acClose->text(), QStringLiteral("Select && &Close"));
    EXPECT_FALSE(list.acBatchProcess->isVisible());
    // A tool bar keeps a widget's visibility in its own action: hiding the button alone leaves it on show.
    auto barAction = [&list] {
        auto* bar = qobject_cast<QToolBar*>(list.btnBatchProcess->parentWidget());
        for (QAction* a : bar->actions())
            if (bar->widgetForAction(a) == list.btnBatchProcess)
                return a;
        // The cast gives this return the same type as the one in the loop; a lambda without a
        // declared return type needs both to agree.
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(barAction(), nullptr);
    EXPECT_FALSE(barAction()->isVisible());
    list.SetSelectMode(false);
    EXPECT_TRUE(barAction()->isVisible());
}

// Covers the selection made on opening, a selection that must survive a later SelectFocusedRow,
// and an empty result.
TEST_F(VehicleScreensTest, TheListOpensWithItsFirstVehicleSelectedSoThatItCanBeViewed)
{
    auto dm = NewModule();
    Search(*dm, QStringLiteral("DM24*"));
    TfrmVehicleList list(dm.get());
    list.show();
    EXPECT_EQ(list.grdVehicles->SelectedRecords(), QList<int>{0});
    EXPECT_EQ(list.grdVehicles->FocusedRecord(), 0);
    EXPECT_TRUE(list.acViewVehicle->isEnabled());
    EXPECT_TRUE(list.acNewVehicle->isEnabled());
    // A row the user chose stays chosen; nothing found selects nothing.
    list.grdVehicles->SelectRecords({1});
    // The method only fills an empty selection. Record 1 is already chosen, so it stays and record
    // 0 is not added.
    list.SelectFocusedRow();
    EXPECT_EQ(list.grdVehicles->SelectedRecords(), QList<int>{1});
    Search(*dm, QStringLiteral("ZZ99*"));
    // The selection is cleared after the new search, so the check below shows that the method
    // itself selects nothing when there is no row, rather than reading an old selection.
    list.grdVehicles->ClearSelection();
    list.SelectFocusedRow();
    EXPECT_TRUE(list.grdVehicles->SelectedRecords().isEmpty());
    EXPECT_FALSE(list.acViewVehicle->isEnabled());
}

// Tests the search window in three stages: on its own, as opened by ShowVehicleSearch with each of
// its buttons, and as the first step of SelectVehicle.
TEST_F(VehicleScreensTest, TheSearchWindowCollectsItsCriteriaAndItsResultDecidesWhatFollows)
{
    auto dm = NewModule();
    {
        TfrmVehicleSearch search(dm.get());
        TSearchVehicle criteria;
        // The window writes into the caller's object through this pointer when CollectCriteria
        // runs, so the criteria must outlive its use. Pointing it at a second object later keeps
        // the two collections apart.
        search.SetCriteria(&criteria);
        search.show();
        // A preset is a "name=value" text whose left side names the criteria frame. The frame then
        // returns its value quoted, so VANS comes back as 'VANS'.
        search.PresetCriteria({QStringLiteral("frameGroup=VANS"), QStringLiteral("frameOther=X")});
        EXPECT_EQ(search.frameGroup->Value(), QStringLiteral("'VANS'"));
        // A range ticked and unticked stays out; its dates, preset to this month, stay in the editors.
        search.rngWarranty.Use->click();
        search.CollectCriteria();
        EXPECT_TRUE(criteria.Warranty.Use);
        // With the present date at 1 June 2025, the preset range runs from 1 June to 1 July, one
        // month later.
        EXPECT_EQ(criteria.Warranty.From.Value(), EncodeDate(2025, 6, 1).Value());
        EXPECT_EQ(criteria.Warranty.To.Value(), EncodeDate(2025, 7, 1).Value());
        EXPECT_EQ(criteria.ExitDate.Use, false);
        TSearchVehicle again;
        search.SetCriteria(&again);
        // The second click unticks the range. Only the Use flag decides whether it counts, so the
        // dates can stay in the editors for the next tick.
        search.rngWarranty.Use->click();
        search.CollectCriteria();
        EXPECT_FALSE(again.Warranty.Use);
        EXPECT_EQ(search.rngWarranty.From->Value().Value(), EncodeDate(2025, 6, 1).Value());
        // The default statuses: all but off fleet, in the criteria's order.
        QStringList ticked;
        for (const auto& [name, on] : again.Statuses)
            if (on)
                ticked.append(name);
        EXPECT_EQ(ticked.join(u','), QStringLiteral("AVAILABLE,RETURNED,ON HIRE,READY,CHECKING OUT"));
        EXPECT_EQ(again.MaxRecords, 2000);
    }

    // "Search" runs the query; "New Vehicle" starts the quick window; Cancel does nothing.
    struct Case
    {
        QPushButton* TfrmVehicleSearch::*Button;
        bool Result;
        const char* LastForm;
    };
    const Case cases[] = {{&TfrmVehicleSearch::btnSearch, true, "frmVehicleSearch"},
                          {&TfrmVehicleSearch::btnNewVehicle, false, "TfrmNewVehicle"},
                          {&TfrmVehicleSearch::btnCancel, false, "frmVehicleSearch"}};
    for (const Case& c : cases) {
        // The handler answers mrNone after the click, so the outcome has to come from the pressed
        // button and not from the presenter.
        m_presenter.OnForm = [&](TForm& AForm) -> TModalResult {
            if (auto* search = qobject_cast<TfrmVehicleSearch*>(&AForm)) {
                search->edtRegNo->setText(QStringLiteral("DM24 XYZ"));
                (search->*c.Button)->click();
            }
            return mrNone;
        };
        // The list query is closed before each case. Otherwise a result left by the "Search" case
        // would make the later ones look as if they had run the query too.
        dm->qVehicleList()->Close();
        EXPECT_EQ(dm->ShowVehicleSearch(), c.Result);
        // When New Vehicle is pressed a further window opens after the search, so the last
        // recorded form differs. For the other two buttons the search window itself is the last
        // one.
        EXPECT_EQ(m_presenter.Forms.last(), QString::fromLatin1(c.LastForm));
        EXPECT_EQ(dm->qVehicleList()->Active() && dm->qVehicleList()->RecordCount() == 1, c.Result);
    }

    // Select mode hands back the list's current row, whatever closed the list.
    m_presenter.OnForm = [&](TForm& AForm) -> TModalResult {
        if (auto* search = qobject_cast<TfrmVehicleSearch*>(&AForm)) {
            search->edtRegNo->setText(QStringLiteral("DM24%"));
            search->btnSearch->click();
        } else if (auto* list = qobject_cast<TfrmVehicleList*>(&AForm)) {
            list->grdVehicles->SetFocusedRecord(1);
            return mrCancel;
        }
        return mrNone;
    };
    TdmVehicle::TSelectedVehicle selected;
    dm->SelectVehicle(true, {}, selected);
    EXPECT_EQ(selected.RegistrationNo, QStringLiteral("DM24 XYZ"));
    EXPECT_EQ(selected.CurrentRegNo, QStringLiteral("DM24 XYZ"));
    EXPECT_FALSE(dm->qVehicleList()->Active());
}

// Keeps each condition passed to the import screen, so a test can compare its exact text.
class TRecordedImport : public IVehicleImport
{
public:
    void ShowVehicleUpdate(const QString& AWhere) override { Conditions.append(AWhere); }
    QStringList Conditions;
};

// "Update Vehicles" acts on the vehicles of the list: it gets the list's condition, nothing of the
// query around it.
TEST_F(VehicleScreensTest, UpdateVehiclesTakesTheListsOwnCondition)
{
    // Declared before its registration, so it is destroyed after it and the provider cannot return
    // a dead object.
    TRecordedImport import;
    const TRegistration vehicleImportRegistration =
        TUIManagerRegistry::Register<IVehicleImport>([&import] { return &import; });
    auto dm = NewModule();
    TfrmVehicleList list(dm.get());
    struct Case
    {
        std::function<void(TSearchVehicle&)> Fill;
        const char* Condition;
    };
    // A registration pattern turns its star into a percent sign and looks in both registration
    // columns. No criteria give an empty text without even the WHERE. An attribute condition is
    // wrapped in a subquery that matches on the vehicle's stock code.
    const Case cases[] = {
        {[](TSearchVehicle& c) { c.RegNo = QStringLiteral("DM24*"); },
         "WHERE ((\"Vehicle\".\"Registration No\" LIKE 'DM24%') OR (\"Vehicle\".\"CURRENT_REG_NO\" LIKE 'DM24%'))"},
        {[](TSearchVehicle&) {}, ""},
        {[](TSearchVehicle& c) { c.AttributeWhere = QStringLiteral("ATTRIBUTE_VALUE = 'blue'"); },
         "WHERE (\"Vehicle\".\"Vehicle Stock Code\" in (select ENTITY_ID from ATTRIBUTE_VALUES WHERE ATTRIBUTE_VALUE = "
         "'blue'))"},
    };
    for (const Case& c : cases) {
        TSearchVehicle criteria;
        c.Fill(criteria);
        dm->RunVehicleSearch(criteria);
        import.Conditions.clear();
        list.acUpdateVehicles->trigger();
        // Asserted rather than expected because the next line reads the first entry; with an empty
        // list that would be out of range.
        ASSERT_EQ(import.Conditions.size(), 1);
        EXPECT_EQ(import.Conditions[0], QString::fromLatin1(c.Condition));
    }
}

// Works one batch window through building its changes, a refused run, a good run, a failed run, a
// run with nothing ticked and a last run that closes it. Boxes stay ticked from one stage to the
// next, so each click below toggles the state left by the one before.
TEST_F(VehicleScreensTest, TheBatchWindowConfirmsEachChangeAndAppliesThemToEveryVehicle)
{
    Exec(
        QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO) values "
                       "('DEMO9', 'DM24 NEW', 'DM24 NEW')"));
    // Day 45688 is 31 January 2025. One month later has no 31st, so the result expected below is
    // 28/02/2025: adding months stops at the month's last day. The new vehicle is inserted first
    // so that all three rows get the date.
    Exec(QStringLiteral("update \"Vehicle\" set \"MOT Due\" = 45688"));
    auto dm = NewModule();
    dm->SetBatchRegistrations(QStringLiteral("'DM24 ABC', 'DM24 XYZ', 'DM24 NEW'"));
    TfrmVehicleBatchProcess form(dm.get());
    form.show();
    auto* mot = form.Row(QStringLiteral("MOT Due"));
    // The two boxes of a row exclude each other.
    mot->SetTo->click();
    EXPECT_TRUE(mot->SetDate->isEnabled());
    mot->IncreaseBy->click();
    EXPECT_FALSE(mot->SetTo->isChecked());
    EXPECT_FALSE(mot->SetDate->isEnabled());
    EXPECT_TRUE(mot->Amount->isEnabled());
    mot->Amount->setValue(1);
    // Index 2 is the unit Months, as the confirmation text below shows.
    mot->Unit->setCurrentIndex(2);
    auto* exit = form.Row(QStringLiteral("Exit Date"));
    // No date is typed: ticking the box leaves the row's own preset, which the text below shows as
    // 01/07/2025.
    exit->SetTo->click();
    auto* service = form.Row(QStringLiteral("Next Service Miles"));
    service->IncreaseBy->click();
    service->IncreaseDistance->edtMileageBase->setText(QStringLiteral("500"));
    auto* exitMiles = form.Row(QStringLiteral("Exit Mileage"));
    exitMiles->SetTo->click();
    exitMiles->SetDistance->edtMileageBase->setText(QStringLiteral("90000"));

    QList<TBatchProcessRecord> changes;
    QString text;
    // Gives both results at once, the change records to apply and the question to ask. The lines
    // keep the order of the window's rows and not of the clicks: MOT Due was ticked first but
    // comes third.
    form.BuildChanges(changes, text);
    EXPECT_EQ(text, QStringLiteral("Are you sure you want to change the Exit Date to 01/07/2025\r\n"
                                   "Are you sure you want to change the Exit Mileage to 90000\r\n"
                                   "Are you sure you want to change the MOT Due Date by 1 Months\r\n"
                                   "Are you sure you want to change the Service Miles by 500\r\n"));
    ASSERT_EQ(changes.size(), 4);

    // No changes nothing, and No is the question's default; Yes applies every change to the three vehicles.
    service->IncreaseBy->click();
    exitMiles->SetTo->click();
    MessageAnswer = mrNo;
    // Process also returns true when the user says No: declining is not a failure. The count of
    // unchanged MOT dates shows that nothing was written.
    EXPECT_TRUE(form.Process());
    EXPECT_EQ(m_presenter.Messages.last().DefaultResult, mrNo);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from \"Vehicle\" where \"MOT Due\" = 45688")), QStringLiteral("3"));
    MessageAnswer = mrYes;
    EXPECT_TRUE(form.Process());
    EXPECT_EQ(LastMessage(), QStringLiteral("The batch process has finished sucessfully!"));
    EXPECT_EQ(
        Rows(QStringLiteral("select \"Registration No\", \"Exit Date\", \"MOT Due\" from \"Vehicle\" where "
                            "\"Registration No\" like 'DM24%' "
                            "order by \"Registration No\"")),
        QStringLiteral("DM24 ABC|01/07/2025|28/02/2025;DM24 NEW|01/07/2025|28/02/2025;DM24 XYZ|01/07/2025|28/02/2025"));

    // A failed run shows its error and keeps the window open.
    form.SetModalResult(mrNone);
    // The text does not form a valid SQL list, so the update fails in the database. Two messages
    // are then expected, the question and the error, and the modal result stays at mrNone.
    dm->SetBatchRegistrations(QStringLiteral("'DM24 ABC' ) and ( nonsense"));
    m_presenter.Messages.clear();
    form.btnProcess->click();
    ASSERT_EQ(m_presenter.Messages.size(), 2);
    EXPECT_NE(LastMessage(), QStringLiteral("The batch process has finished sucessfully!"));
    EXPECT_EQ(form.ModalResult(), mrNone);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from \"Vehicle\" where \"Exit Date\" is not null")),
              QStringLiteral("3"));

    // With nothing ticked it says so and asks nothing.
    dm->SetBatchRegistrations(QStringLiteral("'DM24 ABC'"));
    // Unticks the last two active rows, so there is nothing left to apply and the single message
    // is the notice itself.
    mot->IncreaseBy->click();
    exit->SetTo->click();
    m_presenter.Messages.clear();
    form.btnProcess->click();
    ASSERT_EQ(m_presenter.Messages.size(), 1);
    EXPECT_EQ(LastMessage(), TfrmVehicleBatchProcess::NothingTickedText());
    EXPECT_EQ(form.ModalResult(), mrNone);
    // A run that went through closes the window.
    exit->SetTo->click();
    form.btnProcess->click();
    EXPECT_EQ(form.ModalResult(), mrOk);
}

// Runs two tables of values through one details window: first the checks made on saving, then the
// daily distance still allowed before the exit.
TEST_F(VehicleScreensTest, TheDetailsChecksTheExitAndShowsTheTargetDistancePerDay)
{
    auto dm = NewModule();
    dm->LoadVehicle(QStringLiteral("DM24 ABC"));
    TfrmVehicleDets form(dm.get());
    TDataSet* v = dm->qVehicleDets();
    TDataSet* s = dm->qVehicleStats();
    EXPECT_EQ(form.edtABICode->DataField(), QStringLiteral("ABICODE"));
    struct Case
    {
        TDateTime Entry, Exit;
        int ExitMiles;
        bool Passes;
        const char* Message;
    };
    // Dates are compared without their time, so leaving at 08:00 on the day of an 18:00 entry
    // passes. The start distance is 6000: an exit at 6000 is accepted and one at 5999 is refused.
    const Case cases[] = {
        // The same day at different times, and an exit distance equal to the start.
        {EncodeDateTime(2025, 6, 1, 18, 0, 0, 0), EncodeDateTime(2025, 6, 1, 8, 0, 0, 0), 6000, true, ""},
        {EncodeDate(2025, 6, 2), EncodeDate(2025, 6, 1), 60000, false,
         "Note - Proposed Exit Date must be after Entry Date"},
        {EncodeDate(2025, 6, 1), EncodeDate(2025, 7, 1), 5999, false,
         "Note - Proposed Exit Mileage must be after Entry Mileage"},
    };
    for (const Case& c : cases) {
        // Clearing first makes LastMessage empty for the case that passes, so a message left by an
        // earlier case cannot be taken for its own.
        m_presenter.Messages.clear();
        v->Edit();
        v->FieldByName(QStringLiteral("Entry Date"))->SetAsDateTime(c.Entry);
        v->FieldByName(QStringLiteral("Exit Date"))->SetAsDateTime(c.Exit);
        v->FieldByName(QStringLiteral("Exit Mileage"))->SetAsInteger(c.ExitMiles);
        EXPECT_EQ(form.SaveVehicleDetails(false), c.Passes) << c.Message;
        EXPECT_EQ(LastMessage(), QString::fromLatin1(c.Message));
    }

    // Miles to date 12000; now is 01/06/2025 10:00.
    const std::tuple<TDateTime, int, const char*> targets[] = {
        {EncodeDate(2025, 6, 1), 20000, "N/A"},
        {EncodeDate(2025, 5, 20), 20000, "N/A"},
        {EncodeDateTime(2025, 6, 11, 10, 0, 0, 0), 13000, "100"},
    };
    for (const auto& [exitDate, exitMiles, shown] : targets) {
        v->Edit();
        v->FieldByName(QStringLiteral("Exit Date"))->SetAsDateTime(exitDate);
        v->FieldByName(QStringLiteral("Exit Mileage"))->SetAsInteger(exitMiles);
        form.UpdateTargetMpd();
        EXPECT_EQ(form.lblTargetMpd->text(), QString::fromLatin1(shown));
    }
    (void)s;
}

// Opens the window at its own size and checks that it stays within the available screen area,
// which leaves out task bars and the like.
TEST_F(VehicleScreensTest, TheDetailsWindowFitsTheScreenAndScrollsItsBody)
{
    auto dm = NewModule();
    dm->LoadVehicle(QStringLiteral("DM24 ABC"));
    TfrmVehicleDets form(dm.get());
    form.show();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(form.height(), screen.height());
    EXPECT_LE(form.width(), screen.width());
    // What does not fit scrolls under the ribbon.
    auto* scroll = form.findChild<QScrollArea*>(QStringLiteral("sbDetails"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->isAncestorOf(form.pcDetails));
}

// Lists the full set of enabled actions for each access mode, so a newly added action makes this
// test fail until its modes have been decided. Mode 0 allows the most and mode 1 the least.
TEST_F(VehicleScreensTest, EachAccessModeLeavesItsOwnActionsUsable)
{
    const std::pair<int, const char*> modes[] = {
        {0,
         "acBookingHistory,acCancel,acDefleet,acEntryDetails,acFleetHistory,acHistory,acNewTask,acPreRentalCheck,"
         "acResetToAvailable,acSave,acTransfer,acViewDamageItems,acViewDocuments,acViewNotes,acViewTracker"},
        {1, "acBookingHistory,acCancel,acHistory,acSave,acViewNotes"},
        {2,
         "acBookingHistory,acCancel,acHistory,acPreRentalCheck,acSave,acTransfer,acViewDamageItems,acViewNotes,"
         "acViewTracker"},
    };
    // "&Close" is hidden, so it never counts as enabled.
    for (const auto& [mode, expected] : modes) {
        // A new module and window for each mode keep one mode's disabled controls from carrying
        // over into the next.
        auto dm = NewModule();
        dm->LoadVehicle(QStringLiteral("DM24 ABC"));
        TfrmVehicleDets form(dm.get());
        form.SetAccessMode(mode);
        form.show();
        QStringList enabled;
        for (QAction* action : std::as_const(form.Actions))
            if (action->isEnabled())
                enabled.append(action->objectName());
        // Sorted by name, so the expected texts do not depend on the order in which the window
        // holds its actions.
        enabled.sort();
        EXPECT_EQ(enabled.join(u','), QString::fromLatin1(expected)) << mode;
        // The distances of the Management tab stay editable; the codes of the Details tab do not.
        EXPECT_TRUE(form.frmToDate->edtMileageBase->isEnabled()) << mode;
        EXPECT_EQ(form.edtSeats->isEnabled(), mode == 0) << mode;
        EXPECT_TRUE(form.btnLookup->isEnabled()) << mode;
        form.hide();
    }
    EXPECT_TRUE(m_neighbours.Calls.contains(QStringLiteral("alerts DM24 ABC")));
}

// A transfer first saves pending edits and only then calls the UI manager, so the other screen
// works on stored data. The colour typed here is found both in the table and in the dataset after
// the transfer.
TEST_F(VehicleScreensTest, ATransferStoresWhatWasTypedFirstAndRefusesAVehicleOnHire)
{
    auto dm = NewModule();
    dm->LoadVehicle(QStringLiteral("DM24 ABC"));
    TfrmVehicleDets form(dm.get());
    form.show();
    dm->qVehicleDets()->FieldByName(QStringLiteral("Colour"))->SetAsString(QStringLiteral("PURPLE"));
    m_ui.Answer = mrOk;
    form.Transfer();
    ASSERT_EQ(m_ui.Transfers.size(), 1);
    // The joined entry shows the arguments handed over: stock code, registration, an empty third
    // value, then 60 and the status.
    EXPECT_EQ(m_ui.Transfers[0].join(u'|'), QStringLiteral("DEMO1|DM24 ABC||60|CHECKED IN"));
    EXPECT_EQ(Rows(QStringLiteral("select \"Colour\" from \"Vehicle\" where \"Registration No\" = 'DM24 ABC'")),
              QStringLiteral("PURPLE"));
    EXPECT_EQ(dm->qVehicleDets()->FieldByName(QStringLiteral("Colour"))->AsString(), QStringLiteral("PURPLE"));

    // Both statuses are refused with the same "ON HIRE" message, and the lower-case one shows that
    // case does not matter. The vehicle is loaded again each time because the status is read from
    // the loaded data.
    for (const char* status : {"CHECKING OUT", "on hire"}) {
        Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = '%1' where \"Registration No\" = 'DM24 ABC'")
                 .arg(QLatin1String(status)));
        dm->LoadVehicle(QStringLiteral("DM24 ABC"));
        form.Transfer();
        EXPECT_EQ(LastMessage(), QStringLiteral("You can not transfer a vehicle with a status of \"ON HIRE\"."));
    }
    EXPECT_EQ(m_ui.Transfers.size(), 1);
}

// The leading "@:vehicle_id" is removed, along with a quoted title where there is one. The
// character right after the last quote goes too, which is why the X disappears in the second case;
// without quotes the leading space stays. Each remaining :vehicle_id becomes a quoted literal with
// inner quotes doubled, so DM'1 turns into 'DM''1'.
TEST_F(VehicleScreensTest, AStoredUserQueryIsRewrittenForTheVehicle)
{
    const std::tuple<const char*, const char*> cases[] = {
        {"@:vehicle_id \"Vehicle Jobs\" select * from J where R = :vehicle_id", "select * from J where R = 'DM''1'"},
        {"@:vehicle_id\"Xselect * from J where R = :vehicle_id or C = :vehicle_id",
         "select * from J where R = 'DM''1' or C = 'DM''1'"},
        {"@:vehicle_id select 1 from J where R = :vehicle_id", " select 1 from J where R = 'DM''1'"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TfrmVehicleDets::PrepareUserQuery(QString::fromLatin1(text), QStringLiteral("DM'1")),
                  QString::fromLatin1(expected));
}

// Stage moves the frame's edits into the module's data and tells whether there was a change; the
// database is written later by SaveVehicle. The test reads the table between the two calls to keep
// these steps apart.
TEST_F(VehicleScreensTest, TheSalesFrameKeepsASoldStateAndStoresOnlyAChange)
{
    Exec(QStringLiteral(
        "insert into VEHICLES_FOR_SALE (VEHICLE_FOR_SALE_ID, VEHICLE_ID, STATE, SOLD_DATE, FOR_SALE_FROM_DATE) "
        "values ('vfs-sold', 'DEMO1', 2, 45700, 45600)"));
    auto dm = NewModule();
    // Reads the table itself and not the frame. A date that is not set comes out as an empty text,
    // as in "DEMO1|2|", and a set one as its day number: 45717 is 1 March 2025 and 45748 is 1
    // April 2025.
    auto rows = [this] {
        return Rows(
            QStringLiteral("select VEHICLE_ID, STATE, cast(AVAILABLE_FROM_DATE as integer) from VEHICLES_FOR_SALE "
                           "order by VEHICLE_ID"));
    };
    {
        TframeVehicleSales frame;
        frame.SetVehicleID(QStringLiteral("DEMO1"));
        frame.Bind(dm->GetVehicleForSale());
        EXPECT_FALSE(frame.chkForSale->isEnabled());
        EXPECT_FALSE(frame.dtDateSold->isHidden());
        EXPECT_EQ(frame.edtState->text(), QStringLiteral("SOLD"));
        frame.dtAvailableFrom->setDateTime(EncodeDate(2025, 3, 1).ToQDateTime());
        EXPECT_TRUE(frame.Stage());
        // The row is unchanged after Stage, since the new date is still only pending.
        EXPECT_EQ(rows(), QStringLiteral("DEMO1|2|"));
        EXPECT_TRUE(dm->SaveVehicle(false));
        EXPECT_EQ(rows(), QStringLiteral("DEMO1|2|45717"));
    }
    {
        TframeVehicleSales frame;
        frame.SetVehicleID(QStringLiteral("DEMO2"));
        frame.Bind(dm->GetVehicleForSale());
        EXPECT_TRUE(frame.dtDateSold->isHidden());
        EXPECT_EQ(frame.edtState->text(), QStringLiteral("ON FLEET"));
        // Never offered and untouched: no row.
        EXPECT_FALSE(frame.Stage());
        // With nothing staged SaveVehicle returns false, and DEMO2 still has no row of its own.
        EXPECT_FALSE(dm->SaveVehicle(false));
        EXPECT_EQ(rows(), QStringLiteral("DEMO1|2|45717"));
        // A first Available From picked is a change.
        frame.dtAvailableFrom->setDateTime(EncodeDate(2025, 4, 1).ToQDateTime());
        EXPECT_TRUE(frame.Stage());
        EXPECT_TRUE(dm->SaveVehicle(false));
        EXPECT_EQ(rows(), QStringLiteral("DEMO1|2|45717;DEMO2|0|45748"));
        // After a save and a reload the editors match the stored row again, so the same date no
        // longer counts as a change.
        frame.Reload();
        EXPECT_FALSE(frame.Stage());
    }
}

// Starts without any job, adds one through the window's own method and then exports the grid to a
// real file.
TEST_F(VehicleScreensTest, TheExpensesWindowOffersViewOnlyWithRowsAndExportsItsGrid)
{
    auto dm = NewModule();
    dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
    dm->LoadExpenses();
    TfrmVehicleExpenses form(dm.get());
    form.show();
    EXPECT_FALSE(form.btnView->isEnabled());
    // NewJob needs a user and a VAT rate, and both come from these hooks, so they must be set
    // before it is called.
    dm->AuthoriseJobUser = [] { return QStringLiteral("USR-ADMIN"); };
    dm->JobVatRateSource = [](TDateTime) { return Currency(20); };
    // Fills the supplier and job type while the job window is open and closes it with mrOk, as a
    // user would. The new row then enables the View button.
    m_presenter.OnForm = [&](TForm&) {
        dm->qVehMain()->FieldByName(QStringLiteral("Supplier No"))->SetAsString(QStringLiteral("#1001"));
        dm->qVehMain()->FieldByName(QStringLiteral("Job Type No"))->SetAsString(QStringLiteral("#JT1"));
        return mrOk;
    };
    form.NewJob();
    EXPECT_TRUE(form.btnView->isEnabled());

    QString opened;
    // Replaces the function that opens files, so the export records the path instead of starting a
    // spreadsheet program. The setting is shared by the whole process, so the guard puts the
    // former one back however the test ends.
    const auto previous = TQuorvelUIHelper::SetFileOpener([&opened](const QString& AFile) {
        opened = AFile;
        return true;
    });
    const auto restore = qScopeGuard([previous] { TQuorvelUIHelper::SetFileOpener(previous); });
    const QString file = form.ExportToExcel();
    EXPECT_EQ(opened, file);
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("vehicleexpenses_")));
    EXPECT_TRUE(file.endsWith(QStringLiteral(".xlsx")));
    EXPECT_TRUE(QFileInfo::exists(file));
    QFile::remove(file);
}

// The window is built but never shown, so its user list and VAT display have to work from
// construction on.
TEST_F(VehicleScreensTest, TheJobWindowListsTheCompanysUsersAndShowsTheJobsVat)
{
    // UsersSource returns a reference to a shared function, so assigning to it changes it for all
    // windows. The former one is copied here and restored by the guard.
    const auto previous = TfrmVehicleMaintenance::UsersSource();
    TfrmVehicleMaintenance::UsersSource() = [] {
        return QList<QPair<QString, QString>>{{QStringLiteral("u2"), QStringLiteral("Zoe Quinn")},
                                              {QStringLiteral("u1"), QStringLiteral("Adam Bell")}};
    };
    const auto restore = qScopeGuard([previous] { TfrmVehicleMaintenance::UsersSource() = previous; });
    auto dm = NewModule();
    dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
    dm->JobVatRateSource = [](TDateTime) { return Currency(20); };
    dm->NewMaintenanceJob(QStringLiteral("USR-ADMIN"));
    TfrmVehicleMaintenance form(dm.get());
    QStringList users;
    for (form.mtUsers->First(); !form.mtUsers->Eof(); form.mtUsers->Next())
        users.append(form.mtUsers->FieldByName(QStringLiteral("username"))->AsString());
    // The source gives Zoe first, so this order shows that the window sorts the users by name.
    EXPECT_EQ(users.join(u','), QStringLiteral("Adam Bell,Zoe Quinn"));
    TDataSet* job = dm->qVehMain();
    job->FieldByName(QStringLiteral("Supplier No"))->SetAsString(QStringLiteral("#1001"));
    job->FieldByName(QStringLiteral("Job Type No"))->SetAsString(QStringLiteral("#JT1"));
    job->FieldByName(QStringLiteral("Net Price"))->SetAsFloat(100.0);
    // The VAT follows from the net price as it is set: 20 percent of 100.00 gives 20.00, without a
    // save in between.
    EXPECT_EQ(form.edtVAT->text(), QStringLiteral("20.00"));
    EXPECT_EQ(form.edtJobNo->text(), job->FieldByName(QStringLiteral("Job No"))->AsString());
}

// Asks the window factory for each form name in turn. The caller owns the returned window, so it
// goes straight into a unique_ptr and is gone before the next is made.
TEST_F(VehicleScreensTest, TheVehicleScreensMakeEveryWindowTheDataModuleOpens)
{
    auto dm = NewModule();
    dm->LoadVehicle(QStringLiteral("DM24 ABC"));
    for (const char* name : {"TfrmNewVehicle", "TfrmVehicleExit", "TfrmVehicleDetails", "TfrmVehicleWarnings",
                             "TfrmVehicleExpenses", "TfrmVehicleMaintenance", "TfrmVehicleBatchProcess"}) {
        // The same parameters go to every window in the list; AccessMode matters to the details
        // and Lines to the warnings, whose memo joins them with line breaks.
        std::unique_ptr<TForm> form(TVehicleWindows::GetInstance()->CreateVehicleWindow(
            QString::fromLatin1(name), dm.get(),
            {{QStringLiteral("AccessMode"), 2},
             {QStringLiteral("Lines"), QStringList{QStringLiteral("L1"), QStringLiteral("L2")}}}));
        ASSERT_TRUE(form) << name;
        if (auto* details = qobject_cast<TfrmVehicleDets*>(form.get()))
            EXPECT_EQ(details->AccessMode(), 2);
        if (auto* warnings = qobject_cast<TfrmVehicleWarnings*>(form.get())) {
            EXPECT_EQ(warnings->memWarnings->toPlainText(), QStringLiteral("L1\nL2"));
            EXPECT_TRUE(warnings->memWarnings->isReadOnly());
        }
    }
    // An unknown name gives a null pointer rather than an exception, so callers have to check the
    // result.
    EXPECT_EQ(TVehicleWindows::GetInstance()->CreateVehicleWindow(QStringLiteral("TfrmUnknown"), dm.get(), {}),
              nullptr);
}

// Pictures of the list and the details window over the seeded fleet, written where
// QUORVEL_SCREENSHOT_DIR points (a temporary folder otherwise).
TEST_F(VehicleScreensTest, TheListAndTheDetailsDrawOverTheSeededFleet)
{
    const QString folder =
        qEnvironmentVariableIsSet("QUORVEL_SCREENSHOT_DIR") ? qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR") : Folder();
    auto dm = NewModule();
    // A lone percent sign matches any registration, so the list shows the whole seeded fleet of
    // two vehicles.
    Search(*dm, QStringLiteral("%"));
    TfrmVehicleList list(dm.get());
    // A fixed size keeps the picture's layout independent of the window's default size.
    list.resize(1400, 500);
    list.show();
    const QImage listPicture = list.grab().toImage();
    EXPECT_TRUE(listPicture.save(folder + QStringLiteral("/vehicle-list.png")));
    EXPECT_EQ(list.lblStatus->text(), QStringLiteral("2 records returned."));
    list.hide();

    dm->LoadVehicle(QStringLiteral("DM24 ABC"));
    TfrmVehicleDets details(dm.get());
    details.resize(1300, 900);
    details.show();
    const QImage detailsPicture = details.grab().toImage();
    EXPECT_TRUE(detailsPicture.save(folder + QStringLiteral("/vehicle-details.png")));
    EXPECT_EQ(details.edtRegistrationNo->text(), QStringLiteral("DM24 ABC"));
}

// The search queries over PostgreSQL, which refuses what SQLite lets pass.
class VehicleSearchOnPostgreSQL : public VehicleWindowsTest
{
protected:
    TSqlBackend Backend() const override { return TSqlBackend::PostgreSQL; }
};

TEST_F(VehicleSearchOnPostgreSQL, TheSearchQueriesTakeEveryConditionForm)
{
    // Each of these rows ties one vehicle to one kind of condition: the job to DM24 XYZ, the sale
    // in state 2 to DEMO1, which is DM24 ABC, and the attribute to DEMO2, which is DM24 XYZ.
    Exec(QStringLiteral(
        "insert into \"Vehicle_Maintenence\" (\"Job No\", \"Registration No\") values ('#J1', 'DM24 XYZ')"));
    Exec(QStringLiteral(
        "insert into VEHICLES_FOR_SALE (VEHICLE_FOR_SALE_ID, VEHICLE_ID, STATE) values ('vfs-1', 'DEMO1', 2)"));
    Exec(
        QStringLiteral("insert into ATTRIBUTE_VALUES (ATTRIBUTE_VALUE_ID, ATTRIBUTE_DEFINITION_ID, ENTITY_ID, "
                       "ENTITY_TYPE, ATTRIBUTE_VALUE) "
                       "values ('av-1', 'ad-1', 'DEMO2', 'VEHICLE', 'blue')"));
    auto dm = NewModule();
    struct Case
    {
        std::function<void(TSearchVehicle&)> Fill;
        const char* Found;
    };
    // A make may begin with an operator, and >= 'D' then compares as text and finds one vehicle.
    // In "= 'x' OR 1=1" the second half is not read as a condition of its own; if it were, both
    // vehicles would appear. The case with MOT dates, service distance and key finds nothing and
    // checks that the server accepts these conditions together.
    const Case cases[] = {
        {[](TSearchVehicle& c) { c.RegNo = QStringLiteral("DM24*"); }, "DM24 ABC,DM24 XYZ"},
        {[](TSearchVehicle& c) {
             c.RegNo = QStringLiteral("DM24*");
             // Two vehicles match the pattern, and the limit of 1 keeps the one that comes first
             // in the result.
             c.MaxRecords = 1;
         },
         "DM24 ABC"},
        {[](TSearchVehicle& c) { c.JobNo = QStringLiteral("#J1"); }, "DM24 XYZ"},
        {[](TSearchVehicle& c) { c.SaleState = 2; }, "DM24 ABC"},
        {[](TSearchVehicle& c) { c.Make = QStringLiteral("= 'x' OR 1=1"); }, ""},
        {[](TSearchVehicle& c) { c.Make = QStringLiteral(">= 'D'"); }, "DM24 XYZ"},
        {[](TSearchVehicle& c) {
             c.MOTDue = {true, EncodeDate(2025, 2, 1), EncodeDate(2025, 2, 28)};
             c.UseServiceDistance = true;
             c.ServiceDueFrom = -100000;
             c.ServiceDueTo = 100000;
             c.KeyNo = QStringLiteral("K*");
         },
         ""},
        {[](TSearchVehicle& c) {
             c.RegNo = QStringLiteral("%");
             c.AttributeWhere = QStringLiteral("ATTRIBUTE_VALUE = 'blue'");
         },
         "DM24 XYZ"},
    };
    for (const Case& c : cases) {
        // New criteria for each case, so a field filled by one does not narrow the next.
        TSearchVehicle criteria;
        c.Fill(criteria);
        dm->RunVehicleSearch(criteria);
        QStringList found;
        for (dm->qVehicleList()->First(); !dm->qVehicleList()->Eof(); dm->qVehicleList()->Next())
            found.append(dm->qVehicleList()->FieldByName(QStringLiteral("Registration No"))->AsString());
        EXPECT_EQ(found.join(u','), QString::fromLatin1(c.Found)) << c.Found;
    }
}

} // namespace

namespace {

// Notes all four arguments of ShowInvoice, since the test has to tell the invoice's ID from its
// number.
class TRecordedInvoices : public IVehicleInvoices
{
public:
    void ShowInvoice(int AInvoiceType, const QString& AInvoiceNo, const QString& ASiteID,
                     const QString& ARegistrationNo) override
    {
        // The three texts are put in by a single call, so a percent sign inside one of them is not
        // taken for a later placeholder.
        Calls.append(QStringLiteral("%1|%2|%3|%4").arg(AInvoiceType).arg(AInvoiceNo, ASiteID, ARegistrationNo));
    }
    // Spaces around the type are ignored, and a text that is not a number gives 0.
    int InvoiceTypeOfTransaction(const QString& AType) override { return AType.trimmed().toInt(); }
    QStringList Calls;
};

} // namespace

// The later invoice is inserted first and a third belongs to another vehicle, so the expected list
// proves both the ordering by date and the filter on the registration.
TEST_F(VehicleScreensTest, TheTransactionsTabListsTheVehiclesInvoicesByDateAndOpensTheChosenOne)
{
    Sql(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"InvoiceDate\", "
                       "\"NetTotal\", REGISTRATION_NO) "
                       "values ('inv-late', 'S-2', 12, 45800, -20, 'DM24 ABC')"));
    Sql(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"InvoiceDate\", "
                       "\"NetTotal\", REGISTRATION_NO) "
                       "values ('inv-early', 'S-1', 3, 45700, 150, 'DM24 ABC')"));
    Sql(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"InvoiceDate\", "
                       "\"NetTotal\", REGISTRATION_NO) "
                       "values ('inv-other', 'S-3', 3, 45750, 99, 'DM24 XYZ')"));
    // Runs once without an invoice screen and once with one. The list is the same in both, but the
    // view button is enabled only when something is registered to open the invoice.
    for (const bool registered : {false, true}) {
        TRecordedInvoices invoices;
        const TRegistration vehicleInvoicesRegistration =
            registered ? TUIManagerRegistry::Register<IVehicleInvoices>([&invoices] { return &invoices; })
                       : TRegistration();
        auto dm = NewModule();
        dm->LoadVehicle(QStringLiteral("DM24 ABC"));
        TfrmVehicleDets form(dm.get());
        form.show();
        EXPECT_EQ(form.grdTransactions->DataSource(), nullptr) << "loaded only when the tab is shown";
        // Switching to the tab is what loads the transactions; until then the grid has no data
        // source, which keeps opening the window cheap.
        form.pcDetails->setCurrentWidget(form.tsTransactions);
        ASSERT_NE(form.grdTransactions->DataSource(), nullptr);
        TDataSet* rows = form.grdTransactions->DataSource()->DataSet();
        QStringList shown;
        for (rows->First(); !rows->Eof(); rows->Next())
            shown.append(rows->FieldByName(QStringLiteral("O_REF_NO"))->AsString() + u'|'
                         + rows->FieldByName(QStringLiteral("O_STR_TYPE"))->DisplayText());
        EXPECT_EQ(shown.join(u';'), QStringLiteral("S-1|Sales Invoice;S-2|Sundry Credit Note"));
        EXPECT_EQ(form.btnViewInvoice->isEnabled(), registered);
        if (!registered)
            continue;
        // The loop above ran to the end of the data, so the cursor is placed on the last row, S-2,
        // before the click. The call then carries the row's ID, inv-late, and not its number.
        rows->Last();
        form.btnViewInvoice->click();
        EXPECT_EQ(invoices.Calls, QStringList{QStringLiteral("12|inv-late|HQ|DM24 ABC")});
    }
}

// The three test models share the prefix QQ, which sets them apart from other rows of the table.
// Two belong to one make and are inserted around the other make, so grouping cannot come from the
// insertion order.
TEST_F(VehicleWindowsTest, TheAbiWindowGroupsItsRowsByMake)
{
    Exec(QStringLiteral(
        "insert into ABI (ABICODE, MAKE, MODEL, MADEEND, INSGROUP) values (901, 'ZEDCAR', 'QQ ONE', 0, 4)"));
    Exec(QStringLiteral(
        "insert into ABI (ABICODE, MAKE, MODEL, MADEEND, INSGROUP) values (902, 'ABCAR', 'QQ TWO', 0, 7)"));
    Exec(QStringLiteral(
        "insert into ABI (ABICODE, MAKE, MODEL, MADEEND, INSGROUP) values (903, 'ZEDCAR', 'QQ THREE', 0, 9)"));
    auto dm = NewModule();
    dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
    TdmABICodes abi;
    abi.SetTarget(dm->qVehicleDets());
    TfrmVehicleABI form(&abi);
    form.edtModel->setText(QStringLiteral("QQ"));
    ASSERT_TRUE(form.Search());
    // The row count is read again on each pass because expanding a group adds its rows to the
    // display, and later groups move down.
    for (int row = 0; row < form.grdABI->DisplayRowCount(); ++row)
        if (form.grdABI->IsGroupRow(row) && !form.grdABI->GroupExpanded(row))
            form.grdABI->SetGroupExpanded(row, true);
    QStringList lines;
    for (int row = 0; row < form.grdABI->DisplayRowCount(); ++row)
        if (form.grdABI->IsGroupRow(row)) {
            const QString group = form.grdABI->GroupRowText(row); // "Make : ABCAR ..."
            // Takes the first word after the colon, so "Make : ABCAR ..." becomes ABCAR and
            // whatever follows the make does not matter.
            lines.append(group.mid(group.indexOf(u':') + 1).trimmed().section(u' ', 0, 0));
        } else {
            lines.append(QStringLiteral("  ")
                         + form.grdABI->CellText(form.grdABI->DisplayRowRecord(row), form.grdABI->Column(1)));
        }
    // Makes come in alphabetical order. Inside ZEDCAR, QQ THREE stands before QQ ONE, which is
    // neither the order of insertion nor that of the names.
    EXPECT_EQ(lines.join(u';'), QStringLiteral("ABCAR;  QQ TWO;ZEDCAR;  QQ THREE;  QQ ONE"))
        << lines.join(u';').toStdString();
}

// Checks that the date of the last distance check reaches the list query with its time of day, not
// only its day.
TEST_F(VehicleScreensTest, TheListShowsWhenTheDistanceWasLastChecked)
{
    const TDateTime checked = EncodeDateTime(2025, 5, 20, 14, 30, 0, 0);
    Sql(QStringLiteral("update \"Vehicle Stats\" set LAST_MILEAGE_CHECK = ? where \"Registration No\" = 'DM24 ABC'"),
        {QVariant::fromValue(checked)});
    auto dm = NewModule();
    Search(*dm, QStringLiteral("DM24 ABC"));
    ASSERT_TRUE(dm->qVehicleList()->Active());
    ASSERT_EQ(dm->qVehicleList()->RecordCount(), 1);
    TField* field = dm->qVehicleList()->FindField(QStringLiteral("last_mileage_check"));
    ASSERT_NE(field, nullptr);
    // A day has 1440 minutes, so both values are compared as whole minutes. 14:30 is a fraction of
    // a day that a double cannot hold exactly, and a tiny difference after storing it would fail a
    // direct comparison.
    EXPECT_EQ(qRound64(field->AsDateTime().Value() * 1440.0), qRound64(checked.Value() * 1440.0));
}
