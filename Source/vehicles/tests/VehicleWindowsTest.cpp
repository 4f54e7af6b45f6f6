/*
 * Drives the vehicle windows and the data modules behind them as a user would, and checks
 * messages, dataset fields and stored rows. Most tests open a window through its normal entry
 * point and act inside the presenter's OnForm callback, which runs while the form is up and
 * returns the answer that closes it; others build a form and call its methods directly. Tables of
 * cases run through one loop, where an empty message usually means acceptance. Several loops carry
 * state from one case to the next, so the order of their rows matters.
 */
#include "VehicleWindowsFixture.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "ClientCommon/uUser.h"
#include "Common/qmClasses.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/vehicles/uVehicleFleetHistory.h"
#include <QFileInfo>
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uReportConfigGroup.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/IVehicleCatalogue.h"
#include "Source/vehicles/UdmABICodes.h"
#include "Source/vehicles/UdmVehicle.h"
#include "Source/vehicles/uSearchVehicle.h"
#include "Source/vehicles/UdmFixVehicleStatus.h"
#include "Source/vehicles/UfrmJobView.h"
#include "Source/vehicles/UfrmVehicleDetails.h"
#include "Source/vehicles/UfrmVehicleEntryDate.h"
#include "Source/vehicles/UfrmViewCategory.h"
#include "Source/vehicles/UfrmViewGroup.h"
#include "Source/vehicles/fChangeDefleetDate.h"
#include "Source/vehicles/fChangeOnfleetDate.h"
#include "Source/vehicles/fNewVehicle.h"
#include "Source/vehicles/fraMileageDB.h"
#include "Source/vehicles/fraVehicleGroups.h"
#include "Source/vehicles/uVehicleExitDetails.h"
#include "Source/vehicles/uVehicleGroup.h"
#include "Source/vehicles/uVehicleWindows.h"
#include "Source/catalogue/uFrogList.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/StdCtrls.h"
#include "ui/Dialogs.h"
#include <QPushButton>
#include "vcl/DateTimeFormat.h"

#include <QDateEdit>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include <memory>

// Makes GoogleTest print a QString as readable text when a comparison fails. It stands outside the
// unnamed namespace because GoogleTest finds PrintTo through the namespace of the argument's type,
// which for QString is the global one.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// Leaving the registration box has two outcomes here. A registration already stored is refused,
// the box is emptied and no lookup starts; an unknown one goes to the lookup, whose errors decide
// the message and whether a retry is offered.
TEST_F(VehicleWindowsTest, ANewVehicleRefusesARegistrationInUseAndLooksUpANewOneOfferingARetry)
{
    auto dm = NewModule();
    dm->LoadVehicle(QString());
    dm->SetRequiredFields(1);
    TfrmNewVehicle form(dm.get());
    form.edtRegistrationNo->setText(QStringLiteral("DM24 ABC"));
    form.RegistrationExit();
    EXPECT_EQ(LastMessage(), QStringLiteral("Registration : DM24 ABC already exists in this database"));
    EXPECT_TRUE(form.edtRegistrationNo->text().isEmpty());
    EXPECT_EQ(m_lookup.Lookups, 0);

    struct Case
    {
        QList<QPair<int, QString>> Errors;
        TModalResult Answer;
        const char* Message; // the last message shown, or none
        int Retries;         // retries scheduled so far
    };
    // Errors 1000 and 120 add the question about retrying, while 121 is only reported. That is why
    // the mrYes in the second row schedules nothing: no question was asked. The third row answers
    // no and the count stays at 0; the fourth answers yes and it becomes 1.
    const QList<Case> cases = {
        {{}, mrYes, "", 0},
        {{{121, QStringLiteral("Not found")}}, mrYes, "Errors have occured.\r\n121 : Not found", 0},
        {{{1000, QStringLiteral("Timed out")}},
         mrNo,
         "Errors have occured.\r\n1000 : Timed out\r\nWould you like to retry automatically",
         0},
        {{{120, QStringLiteral("Busy")}},
         mrYes,
         "Errors have occured.\r\n120 : Busy\r\nWould you like to retry automatically",
         1},
    };
    int lookups = 0;
    for (const Case& c : cases) {
        m_presenter.Messages.clear();
        m_lookup.Errors = c.Errors;
        MessageAnswer = c.Answer;
        // Box and field are both set, so the form and the data module hold the same registration
        // when the exit handler runs. The apostrophe in it is there to exercise the quoting
        // checked after the loop.
        form.edtRegistrationNo->setText(QStringLiteral("O'NEW 1"));
        TQuorvelDataLayer::SetFieldValue(dm->qVehicleDets(), QStringLiteral("Registration No"),
                                         QStringLiteral("O'NEW 1"), false);
        form.RegistrationExit();
        // GoogleTest evaluates each argument once, so the increment counts one lookup per case,
        // also for the cases that end in errors.
        EXPECT_EQ(m_lookup.Lookups, ++lookups);
        EXPECT_EQ(LastMessage(), QString::fromLatin1(c.Message));
        EXPECT_EQ(m_lookup.Retries.size(), c.Retries);
        EXPECT_EQ(dm->GetCurrentRegNo(), QStringLiteral("O'NEW 1"));
    }
    // Three days ahead (the vehicle details window offers one); the registration quoted with its own
    // quote doubled.
    ASSERT_EQ(m_lookup.Retries.size(), 1);
    // The moment is compared as text with four decimals, so both sides must be formatted alike;
    // 10:00 is 10/24 of a day and shows as .4167.
    EXPECT_EQ(
        m_lookup.Retries[0],
        (QStringList{QStringLiteral("'O''NEW 1'"), QStringLiteral("1"),
                     QString::number(EncodeDateTime(2025, 6, 4, 10, 0, 0, 0).Value(), 'f', 4), QStringLiteral("T")}));
    // With a make and model the lookup does not start by itself.
    TQuorvelDataLayer::SetFieldValue(dm->qVehicleDets(), QStringLiteral("MAKE_MODEL_PKEY"), QStringLiteral("mm-1"),
                                     false);
    form.RegistrationExit();
    // The count is still 4, one for each case above.
    EXPECT_EQ(m_lookup.Lookups, lookups);
}

TEST_F(VehicleWindowsTest, WithNoLookupRegisteredLeavingTheRegistrationDoesNothingAndLookupIsDisabled)
{
    // Registering nullptr takes the place of the fixture's own lookup while this handle is held.
    // The count of 0 at the end confirms that m_lookup was not reached by another way.
    const TRegistration noLookup = TUIManagerRegistry::Register<IVehicleLookupCore>(nullptr);
    auto dm = NewModule();
    dm->LoadVehicle(QString());
    dm->SetRequiredFields(1);
    {
        TfrmNewVehicle form(dm.get());
        // The button is checked inside the callback because ShowNewVehicle has prepared the form
        // by then. The returned mrNewCancel ends the window without saving.
        m_presenter.OnForm = [&form](TForm&) -> TModalResult {
            EXPECT_FALSE(form.btnLookup->isEnabled());
            return TfrmNewVehicle::mrNewCancel;
        };
        form.ShowNewVehicle();
        form.edtRegistrationNo->setText(QStringLiteral("NEW 1"));
        TQuorvelDataLayer::SetFieldValue(dm->qVehicleDets(), QStringLiteral("Registration No"), QStringLiteral("NEW 1"),
                                         false);
        form.RegistrationExit();
        // Called directly, since a disabled button alone would not show that the method itself
        // copes with having no lookup.
        form.Lookup();
        // The callback holds a reference to form, which is destroyed at the end of this block, so
        // it must not stay installed.
        m_presenter.OnForm = {};
    }
    {
        TfrmVehicleDets form(dm.get());
        form.show();
        EXPECT_FALSE(form.btnLookup->isEnabled());
        form.Lookup();
        form.hide();
    }
    EXPECT_EQ(LastMessage(), QString());
    EXPECT_EQ(m_lookup.Lookups, 0);
}

TEST_F(VehicleWindowsTest, ANewVehicleIsSavedOnlyWithItsExitAfterItsEntryAndItsMandatoryFields)
{
    // The window factory of the application replaces m_windows here, because the callback needs
    // the actual TfrmNewVehicle: its cast to a reference throws if another kind of form is shown.
    const TRegistration vehicleWindowFactoryRegistration =
        TUIManagerRegistry::Register<IVehicleWindowFactory>([] { return TVehicleWindows::GetInstance(); });
    auto dm = NewModule();
    TDataSet* vehicle = dm->qVehicleDets();
    TDataSet* stats = dm->qVehicleStats();
    struct Case
    {
        TDateTime Exit;
        int ExitMiles;
        const char* Group;
        const char* Message; // the refusal, or none
    };
    // The entry date is the clock's day, 1 June 2025, and the starting distance is 100. The first
    // row leaves one day too early but carries 90000, so its distance cannot be what is refused.
    // The second is one short at 99, and the third differs from the passing row only in its
    // missing group.
    const Case cases[] = {
        {EncodeDate(2025, 5, 31), 90000, "A", "Note - Proposed Exit Date must be after Entry Date"},
        {EncodeDate(2025, 6, 1), 99, "A", "Note - Proposed Exit Mileage must be after Entry Mileage"},
        {EncodeDate(2025, 6, 1), 100, "", "Check Mandatory Fields\r\n\r\nGroup"},
        // Entry and exit on one day, at the starting distance, pass.
        {EncodeDate(2025, 6, 1), 100, "A", ""},
    };
    for (const Case& c : cases) {
        m_presenter.Messages.clear();
        TModalResult result = mrNone;
        // The callback fills the new record as a user would and then presses the button. These
        // values have to be written for each case, as every AddNewVehicle call opens the window
        // afresh.
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& form = dynamic_cast<TfrmNewVehicle&>(AForm);
            vehicle->FieldByName(QStringLiteral("Registration No"))->SetAsString(QStringLiteral("NV25 AAA"));
            vehicle->FieldByName(QStringLiteral("Make"))->SetAsString(QStringLiteral("TALLIS"));
            vehicle->FieldByName(QStringLiteral("Group"))->SetAsString(QString::fromLatin1(c.Group));
            vehicle->FieldByName(QStringLiteral("Exit Date"))->SetAsDateTime(c.Exit);
            vehicle->FieldByName(QStringLiteral("Exit Mileage"))->SetAsInteger(c.ExitMiles);
            stats->FieldByName(QStringLiteral("Starting Miles"))->SetAsInteger(100);
            form.btnSaveAndNew->click();
            // Read from the form itself, because the callback returns mrCancel in each case. A
            // refused click leaves the form at mrNone, still open; an accepted one sets
            // mrNewSaveAndNew.
            result = form.ModalResult();
            return mrCancel;
        };
        dm->AddNewVehicle();
        EXPECT_EQ(LastMessage(), QString::fromLatin1(c.Message)) << c.Message;
        // The first character of the message is tested, so an empty literal marks the case that is
        // accepted.
        EXPECT_EQ(result, *c.Message ? mrNone : TfrmNewVehicle::mrNewSaveAndNew) << c.Message;
    }
    // Rows puts bars between fields and semicolons between records, so this text is a single
    // record: the three refused attempts left nothing beside the accepted one. The join also shows
    // that the vehicle and its statistics were stored together under the same registration.
    EXPECT_EQ(Rows(QStringLiteral("select v.CURRENT_REG_NO, v.\"Group\", s.\"Starting Miles\" from \"Vehicle\" v "
                                  "join \"Vehicle Stats\" s on s.\"Registration No\" = v.\"Registration No\" "
                                  "where v.\"Registration No\" = 'NV25 AAA'")),
              QStringLiteral("NV25 AAA|A|100"));
}

// One loop serves both dialogs, which share the base form TfrmChangeFleetDetails. Only the
// dataset, the distance field and the source of the latest moment differ between going on fleet
// and coming off it.
TEST_F(VehicleWindowsTest, TheFleetDateDialogsTakeTheLatestMomentAndCancelPutsTheDistanceBack)
{
    auto dm = NewModule();
    dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
    TQuorvelVehicleAvailability* availability = dm->GetVehicleAvailability();
    struct Case
    {
        bool OnFleet;
        TDataSet* Rows;
        const char* Distance;
    };
    const Case cases[] = {
        {true, dm->qVehicleStats(), "Starting Miles"},
        {false, dm->qVehicleDets(), "Actual Exit Mileage"},
    };
    for (const Case& c : cases) {
        const TDateTime latest = c.OnFleet ? availability->GetLatestOnFleetDateTime(QStringLiteral("DEMO1"))
                                           : availability->GetLatestOffFleetDateTime(QStringLiteral("DEMO1"));
        // Kept as a QVariant, so that a null distance is also compared as null after the cancel,
        // and not as 0.
        const QVariant before = c.Rows->FieldByName(QString::fromLatin1(c.Distance))->Value();
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& form = dynamic_cast<TfrmChangeFleetDetails&>(AForm);
            // The date box has no time of day, so only the date part of the latest moment can be
            // compared with it.
            EXPECT_EQ(TDateTime::FromQDate(form.dtNewDate->date()).Value(), latest.DatePart().Value()) << c.Distance;
            // A new time only: the same day at that time.
            form.teNewTime->setTime(QTime(9, 30));
            // Half past nine is 9.5/24 of a day, about 0.3958, added to the whole-day number of
            // the unchanged date.
            EXPECT_DOUBLE_EQ(form.NewMoment().Value(), latest.DatePart().Value() + 9.5 / 24.0) << c.Distance;
            form.frmDistance->edtMileageBase->setText(QStringLiteral("777"));
            // The distance is written to the dataset as well as to the box, so the cancel has to
            // undo a change that has already reached the record and not merely drop some typed
            // text.
            TQuorvelDataLayer::SetFieldValue(c.Rows, QString::fromLatin1(c.Distance), 777, false);
            form.btnCancel->click();
            // The callback itself gives no answer, so the mrCancel expected below has to come from
            // the click on the button.
            return mrNone;
        };
        const TModalResult result = c.OnFleet ? TfrmChangeOnfleetDetails::ShowChangeOnfleet(dm.get())
                                              : TfrmChangeDefleetDetails::ShowChangeDefleet(dm.get());
        EXPECT_EQ(result, mrCancel);
        EXPECT_EQ(c.Rows->FieldByName(QString::fromLatin1(c.Distance))->Value(), before) << c.Distance;
    }

    // With no fleet period the entry dialog offers the vehicle's entry date.
    Exec(QStringLiteral("delete from RESOURCE_AVAILABILITY where RESOURCE_PKEY = 'DEMO1'"));
    Exec(QStringLiteral("update \"Vehicle\" set \"Entry Date\" = 45720 where \"Vehicle Stock Code\" = 'DEMO1'"));
    // The rows were changed by plain SQL behind the module's back, so the vehicle is loaded again
    // before the dialog reads it.
    dm->GetVehicleRecs(QStringLiteral("DM24 ABC"), true);
    QDate offered;
    m_presenter.OnForm = [&](TForm& AForm) {
        offered = dynamic_cast<TfrmChangeFleetDetails&>(AForm).dtNewDate->date();
        return mrCancel;
    };
    TfrmChangeOnfleetDetails::ShowChangeOnfleet(dm.get());
    // As a day number 45720 is 4 March 2025. It differs from the clock's 1 June 2025, so a dialog
    // that fell back on today's date would fail here.
    EXPECT_EQ(offered, TDateTime(45720).ToQDate());
    m_presenter.OnForm = {};
}

TEST_F(VehicleWindowsTest, TheEntryDialogNeedsADateAndBothDistanceBoxes)
{
    auto dm = NewModule();
    dm->LoadVehicle(QString());
    TfrmVehicleEntryDets form(dm.get());
    struct Case
    {
        const char* Date;
        const char* Distance;
        const char* Message;
    };
    // The two refusals differ only in the capitals of "Check Mandatory" and "check mandatory", and
    // that tells which test stopped the form: the first comes from the missing date, the second
    // from the missing distance. The texts must therefore be compared exactly.
    const Case cases[] = {
        {"", "100", "Please Check Mandatory Fields"},
        {"01/06/2025", "", "Please check mandatory Fields"},
        {"01/06/2025", "100", ""},
    };
    for (const Case& c : cases) {
        m_presenter.Messages.clear();
        form.dtEntryDate->setText(QString::fromLatin1(c.Date));
        // Both distance boxes get the same text, since they are set from code and the form looks
        // at the two of them. The rows thus cover both boxes filled and both empty.
        form.frmEntryMileage->edtMileageBase->setText(QString::fromLatin1(c.Distance));
        form.frmEntryMileage->edtMileageConverted->setText(QString::fromLatin1(c.Distance));
        EXPECT_EQ(form.Accept(), !*c.Message) << c.Message;
        EXPECT_EQ(LastMessage(), QString::fromLatin1(c.Message));
    }
}

TEST_F(VehicleWindowsTest, AnExitWarningStopsTheCheckOutUnlessItsWindowEndsWithOK)
{
    const TRegistration vehicleWindowFactoryRegistration =
        TUIManagerRegistry::Register<IVehicleWindowFactory>([] { return TVehicleWindows::GetInstance(); });
    // The exit date lies before the 8 June 2025 passed to the check below, which is what brings up
    // the warning.
    Exec(QStringLiteral("update \"Vehicle\" set \"Exit Date\" = '2025-01-01' where \"Vehicle Stock Code\" = 'DEMO1'"));
    auto dm = NewModule();
    for (TModalResult answer : {mrCancel, mrOk}) {
        // Declared inside the loop, so they start empty for each answer. If the window did not
        // open the second time, the comparisons at the end would fail instead of passing on old
        // text.
        QString text, topic;
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& form = dynamic_cast<TfrmVehicleExitDetails&>(AForm);
            // The text is copied out while the form is up, because the form is owned by the code
            // under test and may be gone when the call returns.
            text = form.memText->toPlainText();
            topic = form.Topic + u'|' + form.Reference;
            return answer;
        };
        // The answer comes back to the caller as an exception or as its absence: anything that
        // calls CheckVehicleExitDetails must expect an Exception when the user cancels the window.
        if (answer == mrCancel)
            EXPECT_THROW(dm->CheckVehicleExitDetails(QStringLiteral("DM24 ABC"), EncodeDate(2025, 6, 8)), Exception);
        else
            EXPECT_NO_THROW(dm->CheckVehicleExitDetails(QStringLiteral("DM24 ABC"), EncodeDate(2025, 6, 8)));
        // Runs of blanks and line breaks are reduced to one blank, so the check does not depend on
        // how the memo's text is broken into lines.
        EXPECT_EQ(text.simplified(),
                  QStringLiteral("The vehicle (DM24 ABC) has passed its exit date. Do you wish to continue?"));
        EXPECT_EQ(topic, QStringLiteral("Vehicle/ExitPassed|DM24 ABC"));
    }
}

// Two ways to the same window: an existing group is opened directly on the current record, then a
// new one through the frame. The group's code can be typed only for the new one, as the two checks
// of edtGroup show.
TEST_F(VehicleWindowsTest, TheGroupWindowChecksThenAsksAndSavesAndANewGroupNotKeptIsRemoved)
{
    std::unique_ptr<TVehicleGroup> groups(TVehicleGroupManager::GetInstance()->NewVehicleGroup());
    groups->LoadAllVehicleGroups(true);
    // The window and the setters work on the current record, so the test stops here if group C is
    // not found.
    ASSERT_TRUE(groups->GetDataset()->Locate(QStringLiteral("Group"), QStringLiteral("C")));
    const QString version = groups->GetVersionNo();
    {
        TfrmViewGroup form(groups.get(), nullptr, nullptr);
        EXPECT_FALSE(form.edtGroup->isEnabled());
        EXPECT_TRUE(form.btnArchive->isEnabled());
        EXPECT_FALSE(form.btnUnarchive->isEnabled());
        // The accepted range starts at 17, so 16 is the nearest value outside it. The refusal
        // comes before the question about saving, which is why the last message is the range text.
        groups->SetMinimumAge(16);
        EXPECT_FALSE(form.Accept());
        EXPECT_EQ(LastMessage(), QStringLiteral("HOI Minimum Age must be between 17 and 100.\r\n"));
        groups->SetMinimumAge(30);
        // Answers the question that Accept asks once the checks have passed. With the fixture's
        // default of mrOk the reply would not be the yes that the question calls for.
        MessageAnswer = mrYes;
        EXPECT_TRUE(form.Accept());
        EXPECT_EQ(LastMessage(), QStringLiteral("Do you wish to save the changes?"));
        // The group was not archived to begin with, so the buttons should look the same
        // afterwards.
        form.Unarchive();
        EXPECT_TRUE(form.btnArchive->isEnabled());
    }
    EXPECT_EQ(Rows(QStringLiteral("select \"Minimum Age\" from \"Group\" where \"Group\" = 'C'")),
              QStringLiteral("30"));
    // Saving has to change the version number as well as the age; the value before the save was
    // read at the top of the test.
    EXPECT_NE(Rows(QStringLiteral("select VERSION_NO from \"Group\" where \"Group\" = 'C'")), version);

    TframeVehicleGroups frame;
    frame.Init(groups.get(), nullptr, nullptr);
    // NewGroup adds its record before the window opens, so after a cancel the count must be back
    // at this number and no change may be left pending in the group.
    const int count = groups->GetDataset()->RecordCount();
    m_presenter.OnForm = [](TForm& AForm) {
        EXPECT_TRUE(dynamic_cast<TfrmViewGroup&>(AForm).edtGroup->isEnabled());
        return mrCancel;
    };
    EXPECT_FALSE(frame.NewGroup());
    EXPECT_EQ(groups->GetDataset()->RecordCount(), count);
    EXPECT_FALSE(groups->IsModified());
}

TEST_F(VehicleWindowsTest, ACategoryNeedsADescriptionAndAJobTypeItsDescription)
{
    // The window is given a memory table with the columns it uses, so this test needs no stored
    // category. Append leaves an empty record in insert state, and the form then edits that
    // record.
    TkbmMemTable categories;
    categories.FieldDefs().Add(QStringLiteral("VEH_CATEGORY_PKEY"), ftString, 38);
    categories.FieldDefs().Add(QStringLiteral("CATEGORY"), ftString, 50);
    categories.FieldDefs().Add(QStringLiteral("CATEGORY_TYPE"), ftString, 20);
    categories.FieldDefs().Add(QStringLiteral("min_daily_revenue"), ftCurrency);
    categories.FieldDefs().Add(QStringLiteral("frog_id"), ftString, 255);
    categories.FieldDefs().Add(QStringLiteral("internal_frog_id"), ftString, 255);
    categories.Open();
    categories.Append();
    TfrmViewCategory category(&categories, nullptr, nullptr);
    EXPECT_FALSE(category.Accept());
    EXPECT_EQ(LastMessage(), QStringLiteral("DESCRIPTION is mandatory."));
    category.edtDescription->setText(QStringLiteral("Estate"));
    EXPECT_TRUE(category.Accept());

    // The job type itself is one unsaved record, while its lines start as an empty table which
    // AddLine and DeleteLine then change.
    TkbmMemTable types, lines;
    types.FieldDefs().Add(QStringLiteral("Job Type No"), ftString, 10);
    types.FieldDefs().Add(QStringLiteral("Description"), ftString, 30);
    types.FieldDefs().Add(QStringLiteral("VATable"), ftSmallint);
    types.FieldDefs().Add(QStringLiteral("Notes"), ftMemo);
    types.Open();
    types.Append();
    lines.FieldDefs().Add(QStringLiteral("Job Type Line No"), ftString, 10);
    lines.FieldDefs().Add(QStringLiteral("Description"), ftString, 30);
    lines.Open();
    TfrmJobView job(&types, &lines);
    m_presenter.Messages.clear();
    job.btnOK->click();
    EXPECT_EQ(LastMessage().toStdString(), "Check Mandatory Fields\r\n\r\nDescription");
    job.AddLine();
    lines.FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("CHECK TYRES"));
    lines.Post();
    // A second line is posted without a description and then deleted, which must leave the first:
    // two added less one deleted is the single record counted below.
    job.AddLine();
    lines.Post();
    job.DeleteLine();
    EXPECT_EQ(lines.RecordCount(), 1);
    job.edtDescription->setText(QStringLiteral("SERVICE"));
    // Cleared so that an empty list after the click means that this click raised no message, and
    // not that an older one was overlooked.
    m_presenter.Messages.clear();
    job.btnOK->click();
    EXPECT_TRUE(m_presenter.Messages.isEmpty());
    EXPECT_EQ(job.ModalResult(), mrOk);
}

TEST_F(VehicleWindowsTest, ANewJobNeedsAnAuthorisedUserAndIsStoredOnlyWhenItsWindowEndsWithOK)
{
    auto dm = NewModule();
    dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
    // An empty user name stands for a failed authorisation. The job must stop before a window is
    // requested, which the empty LastArgs of the fixture's factory confirms.
    dm->AuthoriseJobUser = [] { return QString(); };
    EXPECT_FALSE(dm->NewMaintenanceJob());
    EXPECT_EQ(LastMessage(), QStringLiteral("Invalid Password, aborting!"));
    EXPECT_TRUE(m_windows.LastArgs.isEmpty());

    dm->AuthoriseJobUser = [] { return QStringLiteral("USR-ADMIN"); };
    // The cancel goes first, so the table must still hold 0 jobs after it. In the other order the
    // stored job would be counted again after the cancel and hide the difference.
    for (TModalResult answer : {mrCancel, mrOk}) {
        m_presenter.OnForm = [&](TForm& AForm) {
            // The form is recognised by its object name and not by a cast, as the fixture's own
            // factory supplies the window here. The supplier and job type are then set on the
            // module's dataset, as the real window's boxes would do.
            EXPECT_EQ(AForm.objectName(), QStringLiteral("TfrmVehicleMaintenance"));
            dm->qVehMain()->FieldByName(QStringLiteral("Supplier No"))->SetAsString(QStringLiteral("#1001"));
            dm->qVehMain()->FieldByName(QStringLiteral("Job Type No"))->SetAsString(QStringLiteral("#JT1"));
            return answer;
        };
        EXPECT_EQ(dm->NewMaintenanceJob(), answer == mrOk);
        EXPECT_EQ(
            Rows(QStringLiteral("select count(*) from \"Vehicle_Maintenence\" where \"Registration No\" = 'DM24 ABC'")),
            answer == mrOk ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The user stored with the job is the one that AuthoriseJobUser returned, and the text of one
    // record shows again that the cancelled run left nothing.
    EXPECT_EQ(Rows(QStringLiteral("select userid, siteid from \"Vehicle_Maintenence\"")),
              QStringLiteral("USR-ADMIN|HQ"));

    TRecordedJobReports reports;
    const TRegistration vehicleJobReportsRegistration =
        TUIManagerRegistry::Register<IVehicleJobReports>([&reports] { return &reports; });
    const QString jobNo = dm->qVehMain()->FieldByName(QStringLiteral("Job No"))->AsString();
    // The setting chooses the way to print. A name ending in .fr3 goes to PrintJobReport without
    // its extension, so WorkshopJob.fr3 is recorded as WorkshopJob. An empty setting and Job.rav
    // both lead to RunJobProject with VehicleJob.rav, so the name Job.rav itself is not used.
    for (const char* report : {"WorkshopJob.fr3", "", "Job.rav"}) {
        QuorvelConfigManager()
            ->FindRepository(QuorvelDBSettings())
            ->WriteString(QStringLiteral("REPORT_INTERNAL_VEHICLE_JOB"), nullptr, QString::fromLatin1(report));
        // The older project's failure is swallowed.
        EXPECT_NO_THROW(dm->PrintMaintenanceJob());
    }
    // The second and third entries are there although RunJobProject threw each time, because the
    // recorder adds its entry first. The job number in them also shows that the main dataset was
    // passed first and under its expected name.
    EXPECT_EQ(reports.Calls,
              (QStringList{QStringLiteral("WorkshopJob|") + jobNo, QStringLiteral("VehicleJob.rav|") + jobNo,
                           QStringLiteral("VehicleJob.rav|") + jobNo}));
}

TEST_F(VehicleWindowsTest, TheAbiPickerListsEachMakeWithTheHighestInsuranceGroupFirst)
{
    TdmABICodes dm;
    dm.Search(QStringLiteral("CORVAN"), 0);
    QStringList groups;
    for (dm.qABI()->First(); !dm.qABI()->Eof(); dm.qABI()->Next())
        groups.append(dm.qABI()->FieldByName(QStringLiteral("INSGROUP"))->AsString());
    // The groups are ordered as numbers: sorted downwards as text, they would come out as 8,15,12.
    EXPECT_EQ(groups.join(u','), QStringLiteral("15,12,8"));
}

TEST_F(VehicleWindowsTest, EachStatusCheckListsItsOwnVehiclesAndItsButtonRepairsOnlyThose)
{
    // Without a where clause this resets each vehicle, and the next statement each booking, so
    // rows already in the database cannot add errors of their own to the lists.
    Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'RETURNED'"));
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'CHECKED IN'"));
    TdmFixVehicleStatus dm;
    using C = TdmFixVehicleStatus;
    EXPECT_FALSE(dm.CheckVehicles(C::ckOnHire));
    EXPECT_EQ(LastMessage(), QStringLiteral("No errors found!"));
    // With nothing found the list stays closed, so callers must test Active before they read
    // fields from it.
    EXPECT_FALSE(dm.ErrorVehicles(C::ckOnHire)->Active());

    // Marked on hire in mixed case with no booking; available while a booking is overdue.
    Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'On Hire' where \"Registration No\" = 'DM24 ABC'"));
    Exec(
        QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'AVAILABLE' where \"Registration No\" = 'DM24 XYZ'"));
    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", \"Status\") values "
                       "('bv-od', 'B77', 'DM24 XYZ', 'OVERDUE_CI')"));
    // Both checks run before either repair. The second check must therefore keep its result apart
    // from the first one's, or the repairs below would reach the wrong vehicle.
    EXPECT_TRUE(dm.CheckVehicles(C::ckOnHire));
    EXPECT_TRUE(dm.CheckVehicles(C::ckAvailable));
    EXPECT_EQ(dm.ErrorVehicles(C::ckOnHire)->FieldByName(QStringLiteral("Registration No"))->AsString(),
              QStringLiteral("DM24 ABC"));
    EXPECT_EQ(dm.ErrorVehicles(C::ckAvailable)->FieldByName(QStringLiteral("Registration No"))->AsString(),
              QStringLiteral("DM24 XYZ"));
    // The on-hire group's button after the other group's check still repairs its own vehicle.
    dm.SetStatus(C::ckOnHire, QStringLiteral("AVAILABLE"));
    dm.SetStatus(C::ckAvailable, QStringLiteral("ON HIRE"));
    EXPECT_EQ(Rows(QStringLiteral("select \"Registration No\", \"Status\" from \"Vehicle Stats\" where \"Registration "
                                  "No\" in ('DM24 ABC', 'DM24 XYZ') "
                                  "order by \"Registration No\"")),
              QStringLiteral("DM24 ABC|AVAILABLE;DM24 XYZ|ON HIRE"));
    // The list on screen is brought up to date as well, so a repaired vehicle shows its new status
    // without a second check.
    EXPECT_EQ(dm.ErrorVehicles(C::ckOnHire)->FieldByName(QStringLiteral("Status"))->AsString(),
              QStringLiteral("AVAILABLE"));

    // A plate with blanks around it is the same vehicle, in the statistics or in the booking.
    const std::pair<const char*, const char*> blanks[] = {
        {"BLNK 1", "BLNK 1 "}, {"BLNK 1", " BLNK 1"}, {"BLNK 1 ", "BLNK 1"}};
    // The earlier part left DM24 ABC and DM24 XYZ repaired and a booking overdue, so the statuses
    // are reset for a fresh start.
    Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'RETURNED'"));
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'CHECKED IN'"));
    for (const auto& [stored, booked] : blanks) {
        const QString plate = QString::fromLatin1(stored);
        Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values ('%1', 'ON HIRE')")
                 .arg(plate));
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", \"Status\") "
                            "values ('bv-blank', 'B78', '%1', 'ON HIRE')")
                 .arg(QString::fromLatin1(booked)));
        // The statistics and the booking both say on hire, so once the blanks are ignored there is
        // no error. A comparison that kept the blanks would report the vehicle as having no
        // booking.
        EXPECT_EQ(dm.FindErrorRegistrations(C::ckOnHire), QString()) << stored << "|" << booked;
        Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'AVAILABLE' where \"Registration No\" = '%1'")
                 .arg(plate));
        // Now the booking contradicts the status, so the vehicle must be listed. The plate is
        // returned as it is stored, blanks included, so "BLNK 1 " comes back as 'BLNK 1 ' and
        // still names the row in the table.
        EXPECT_EQ(dm.FindErrorRegistrations(C::ckAvailable), u'\'' + plate + u'\'') << stored << "|" << booked;
        Exec(QStringLiteral("delete from \"Vehicle Stats\" where \"Registration No\" = '%1'").arg(plate));
        // Both rows are removed after each pair, as the next one inserts the same booking key
        // again.
        Exec(QStringLiteral("delete from \"BookVehicle\" where \"BKVeh\" = 'bv-blank'"));
    }

    // Many vehicles: the list stops one entry past 2048 characters.
    for (int i = 0; i < 300; ++i)
        Exec(QStringLiteral(
                 "insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values ('MANY%1', 'ON HIRE')")
                 .arg(i, 3, 10, QLatin1Char('0')));
    const QString list = dm.FindErrorRegistrations(C::ckOnHire);
    EXPECT_GT(list.size(), C::MaxListLength);
    // With 186 entries the list has 2044 characters, still within 2048, so one more is added and
    // it ends at 2055. That lies under the upper bound of 2048 + 11 = 2059.
    EXPECT_LE(list.size(), C::MaxListLength + QStringLiteral(", 'MANY000'").size());
    EXPECT_TRUE(list.startsWith(QStringLiteral("'MANY")));
}

TEST_F(VehicleWindowsTest, SearchCriteriaBecomeOneWhereTextWithTypedValuesKeptAsLiterals)
{
    struct Case
    {
        std::function<void(TSearchVehicle&)> Fill;
        const char* Where;
    };
    // A comparison is recognised only at the start of the text, so "A=B" is a plain value. What
    // follows the operator becomes one literal. If it both starts and ends with a quote, that pair
    // is removed and the quotes inside are doubled; otherwise the whole rest is kept, its own
    // quotes doubled. So = 'x' OR 1=1 keeps its quotes as text, while = 'x' OR 'a'='a' loses the
    // outer two.
    const Case cases[] = {
        {[](TSearchVehicle&) {}, ""},
        {[](TSearchVehicle& c) { c.Make = QStringLiteral("FO*"); }, " WHERE (\"Vehicle\".\"Make\" LIKE 'FO%')"},
        // "*" is a wildcard only in a pattern; a typed comparison keeps it.
        {[](TSearchVehicle& c) { c.Make = QStringLiteral("= 'F*'"); }, " WHERE (\"Vehicle\".\"Make\" = 'F*')"},
        {[](TSearchVehicle& c) { c.RegNo = QStringLiteral("AB*"); },
         " WHERE ((\"Vehicle\".\"Registration No\" LIKE 'AB%') OR (\"Vehicle\".\"CURRENT_REG_NO\" LIKE 'AB%'))"},
        {[](TSearchVehicle& c) { c.KeyNo = QStringLiteral("K*"); },
         " WHERE ((\"Vehicle\".\"Key No1\" LIKE 'K%') OR (\"Vehicle\".\"Key No2\" LIKE 'K%') OR "
         "(\"Vehicle\".\"KEY_NO_3\" LIKE 'K%') OR "
         "(\"Vehicle\".\"KEY_NO_4\" LIKE 'K%'))"},
        {[](TSearchVehicle& c) { c.Make = QStringLiteral(">= 'F'"); }, " WHERE (\"Vehicle\".\"Make\" >= 'F')"},
        {[](TSearchVehicle& c) { c.Make = QStringLiteral("<>O'NEIL"); }, " WHERE (\"Vehicle\".\"Make\" <> 'O''NEIL')"},
        // A typed comparison never reaches the SQL as code.
        {[](TSearchVehicle& c) { c.Make = QStringLiteral("= 'x' OR 1=1"); },
         " WHERE (\"Vehicle\".\"Make\" = '''x'' OR 1=1')"},
        {[](TSearchVehicle& c) { c.Make = QStringLiteral("= 'x' OR 'a'='a'"); },
         " WHERE (\"Vehicle\".\"Make\" = 'x'' OR ''a''=''a')"},
        {[](TSearchVehicle& c) { c.Model = QStringLiteral("A=B"); }, " WHERE (\"Vehicle\".\"Model\" = 'A=B')"},
        {[](TSearchVehicle& c) {
             // A full registration names one vehicle, so the other criteria are dropped: the make
             // X does not appear in the expected text.
             c.RegNo = QStringLiteral("AB12");
             c.Make = QStringLiteral("X");
         },
         " WHERE ((\"Vehicle\".\"Registration No\" = 'AB12') OR (\"Vehicle\".\"CURRENT_REG_NO\" = 'AB12'))"},
        {[](TSearchVehicle& c) {
             // With a wildcard the registration may match several vehicles, so the make stays as a
             // further condition. A typed % counts as a wildcard just as * does.
             c.RegNo = QStringLiteral("AB1%");
             c.Make = QStringLiteral("X");
         },
         " WHERE ((\"Vehicle\".\"Registration No\" LIKE 'AB1%') OR (\"Vehicle\".\"CURRENT_REG_NO\" LIKE 'AB1%')) AND "
         "(\"Vehicle\".\"Make\" = 'X')"},
        {[](TSearchVehicle& c) {
             // Ticked statuses are joined into one IN list, here from the first and fifth entries,
             // and compared in capitals so that a stored "Ready" is found too.
             c.Statuses[0].second = true;
             c.Statuses[4].second = true;
         },
         " WHERE (UPPER(\"Status\") IN ('AVAILABLE','READY'))"},
        {[](TSearchVehicle& c) {
             // These criteria hold the number of a choice and not the stored value: 2 for
             // CrossHire becomes -1, and 1 for VOR becomes 0.
             c.CrossHire = 2;
             c.VOR = 1;
         },
         " WHERE (\"Vehicle\".\"Cross Hire\" = -1) AND (\"Vehicle Stats\".\"VOR\" = 0)"},
        {[](TSearchVehicle& c) {
             // Both ends belong to the range. The cast to a date drops a time of day, so a value
             // late on the last day still counts, and the dates are written with the month first.
             c.MOTDue = {true, EncodeDate(2025, 2, 1), EncodeDate(2025, 2, 28)};
         },
         " WHERE (cast(\"Vehicle\".\"MOT Due\" as Date) >= '02/01/2025') AND (cast(\"Vehicle\".\"MOT Due\" as Date) <= "
         "'02/28/2025')"},
        {[](TSearchVehicle& c) { c.SaleState = 2; }, " WHERE (\"VEHICLES_FOR_SALE\".\"STATE\" = 2)"},
        {[](TSearchVehicle& c) { c.KeyNo = QStringLiteral("K7"); },
         " WHERE ((\"Vehicle\".\"Key No1\" = 'K7') OR (\"Vehicle\".\"Key No2\" = 'K7') OR (\"Vehicle\".\"KEY_NO_3\" = "
         "'K7') OR "
         "(\"Vehicle\".\"KEY_NO_4\" = 'K7'))"},
    };
    for (const Case& c : cases) {
        // Fresh criteria for each case, so nothing set by an earlier one remains; left untouched,
        // they give no WHERE at all, as the first row expects.
        TSearchVehicle criteria;
        c.Fill(criteria);
        EXPECT_EQ(TdmVehicle::BuildSearchWhere(criteria), QString::fromLatin1(c.Where));
    }
}

TEST_F(VehicleWindowsTest, TheSearchRunsWithItsLimitJobAndSaleConditionsAndAttributes)
{
    Exec(QStringLiteral(
        "insert into \"Vehicle_Maintenence\" (\"Job No\", \"Registration No\") values ('#J1', 'DM24 XYZ')"));
    Exec(QStringLiteral(
        "insert into \"Vehicle_Maintenence\" (\"Job No\", \"Registration No\") values ('#J2', 'DM24 XYZ')"));
    Exec(QStringLiteral(
        "insert into VEHICLES_FOR_SALE (VEHICLE_FOR_SALE_ID, VEHICLE_ID, STATE) values ('vfs-1', 'DEMO1', 2)"));
    Exec(
        QStringLiteral("update \"Vehicle\" set \"Next Service Miles\" = 20000 where \"Vehicle Stock Code\" = 'DEMO1'"));
    // The two models differ only in the character that is also the wildcard. A comparison with
    // ST*R must find the first alone, while the pattern ST* finds both.
    Exec(QStringLiteral("update \"Vehicle\" set \"Model\" = 'ST*R' where \"Vehicle Stock Code\" = 'DEMO1'"));
    Exec(QStringLiteral("update \"Vehicle\" set \"Model\" = 'STAR' where \"Vehicle Stock Code\" = 'DEMO2'"));
    Exec(
        QStringLiteral("insert into ATTRIBUTE_VALUES (ATTRIBUTE_VALUE_ID, ATTRIBUTE_DEFINITION_ID, ENTITY_ID, "
                       "ENTITY_TYPE, ATTRIBUTE_VALUE) "
                       "values ('av-1', 'ad-1', 'DEMO2', 'VEHICLE', 'blue')"));
    auto dm = NewModule();
    // Collects the plates in the order of the result list, so the expected texts below also fix
    // the order of the rows and would show a vehicle listed twice.
    auto registrations = [&] {
        QStringList found;
        for (dm->qVehicleList()->First(); !dm->qVehicleList()->Eof(); dm->qVehicleList()->Next())
            found.append(dm->qVehicleList()->FieldByName(QStringLiteral("Registration No"))->AsString());
        return found.join(u',');
    };
    struct Case
    {
        std::function<void(TSearchVehicle&)> Fill;
        const char* Found;
    };
    const Case cases[] = {
        // Two jobs of one vehicle still list it once.
        {[](TSearchVehicle& c) { c.RegNo = QStringLiteral("DM24*"); }, "DM24 ABC,DM24 XYZ"},
        {[](TSearchVehicle& c) {
             // The same pattern as in the row above finds two vehicles, so the single plate here
             // is the work of the limit.
             c.RegNo = QStringLiteral("DM24*");
             c.MaxRecords = 1;
         },
         "DM24 ABC"},
        {[](TSearchVehicle& c) { c.JobNo = QStringLiteral("#J2"); }, "DM24 XYZ"},
        {[](TSearchVehicle& c) { c.SaleState = 2; }, "DM24 ABC"},
        {[](TSearchVehicle& c) { c.Make = QStringLiteral("= 'x' OR 1=1"); }, ""},
        // A typed "*" is a character in a comparison and a wildcard in a pattern.
        {[](TSearchVehicle& c) { c.Model = QStringLiteral("= 'ST*R'"); }, "DM24 ABC"},
        {[](TSearchVehicle& c) { c.Model = QStringLiteral("ST*"); }, "DM24 ABC,DM24 XYZ"},
        // 20000 to the next service less 12000 driven.
        {[](TSearchVehicle& c) {
             // The remaining distance of 8000 equals the lower bound, so the range includes its
             // ends.
             c.UseServiceDistance = true;
             c.ServiceDueFrom = 8000;
             c.ServiceDueTo = 9000;
         },
         "DM24 ABC"},
        {[](TSearchVehicle& c) {
             // The pattern % matches any plate, which leaves the attribute condition to narrow the
             // result to DEMO2, the one vehicle with the value blue.
             c.RegNo = QStringLiteral("%");
             c.AttributeWhere = QStringLiteral("ATTRIBUTE_VALUE = 'blue'");
         },
         "DM24 XYZ"},
    };
    for (const Case& c : cases) {
        TSearchVehicle criteria;
        c.Fill(criteria);
        dm->RunVehicleSearch(criteria);
        EXPECT_EQ(registrations(), QString::fromLatin1(c.Found)) << c.Found;
    }
}

TEST_F(VehicleWindowsTest, ABatchChangesEveryRememberedVehicleAndLeavesAMissingDateAsItIs)
{
    // This vehicle has neither a due date nor a next service distance, so it shows what the batch
    // does with nulls.
    Exec(
        QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO) values "
                       "('DEMO9', 'DM24 NUL', 'DM24 NUL')"));
    Exec(
        QStringLiteral("update \"Vehicle\" set \"MOT Due\" = 45688, \"Next Service Miles\" = 20000 where \"Vehicle "
                       "Stock Code\" in ('DEMO1', 'DEMO2')"));
    auto dm = NewModule();
    // No registrations have been remembered yet, so the batch is refused before any change is
    // looked at.
    EXPECT_FALSE(dm->ApplyBatchProcess({}));
    EXPECT_EQ(LastMessage(), QStringLiteral("There are no vehicles to process!"));
    dm->SetBatchRegistrations(QStringLiteral("'DM24 ABC', 'DM24 XYZ', 'DM24 NUL'"));
    // A record without a value shifts what is stored: the due date by 1 month, the service
    // distance by 500. A record with a value overwrites, so 75000 is written whatever was there
    // before.
    TBatchProcessRecord month{QStringLiteral("MOT Due"), QVariant(), 1, 2};
    TBatchProcessRecord exit{QStringLiteral("Exit Mileage"), 75000, -1, 0};
    TBatchProcessRecord service{QStringLiteral("Next Service Miles"), QVariant(), 500, -1};
    ASSERT_TRUE(dm->ApplyBatchProcess({month, exit, service}));
    // 31/01/2025 and a month is the last day of February.
    for (const char* registration : {"DM24 ABC", "DM24 XYZ", "DM24 NUL"}) {
        // A new module reads each vehicle from the database, so the check cannot be satisfied by
        // values that the batch module still holds in memory.
        auto stored = NewModule();
        stored->GetVehicleRecs(QString::fromLatin1(registration));
        TDataSet* v = stored->qVehicleDets();
        const bool dated = QByteArray(registration) != "DM24 NUL";
        EXPECT_EQ(v->FieldByName(QStringLiteral("MOT Due"))->IsNull(), !dated) << registration;
        if (dated)
            EXPECT_EQ(v->FieldByName(QStringLiteral("MOT Due"))->AsDateTime().Value(), EncodeDate(2025, 2, 28).Value())
                << registration;
        EXPECT_EQ(v->FieldByName(QStringLiteral("Exit Mileage"))->AsInteger(), 75000) << registration;
        // Adding to a null leaves it null: 20000 becomes 20500 for the two dated vehicles, but the
        // third does not get 500.
        EXPECT_EQ(v->FieldByName(QStringLiteral("Next Service Miles"))->IsNull(), !dated) << registration;
        if (dated)
            EXPECT_EQ(v->FieldByName(QStringLiteral("Next Service Miles"))->AsInteger(), 20500) << registration;
    }
}

// The frog buttons of the category and group windows open the picker on the kind's list; the
// chosen frog's id is written only when it differs, and nothing changes on Cancel or when the
// portal cannot be reached.
TEST_F(VehicleWindowsTest, AFrogButtonWritesTheChosenFrogOnlyWhenItDiffers)
{
    // Returns empty bytes for any picture address, so the two lists are built from the JSON text
    // alone and nothing is fetched.
    const auto noPicture = [](const QString&) { return QByteArray(); };
    TFrogList exterior(
        QStringLiteral(
            R"([{"id":"E1","label":"Hatch","urlToImage":"u/E1"},{"id":"E2","label":"Van","urlToImage":"u/E2"}])"),
        false, noPicture);
    TFrogList interior(
        QStringLiteral(
            R"([{"id":"I1","label":"Five","urlToImage":"u/I1"},{"id":"I2","label":"Two","urlToImage":"u/I2"}])"),
        false, noPicture);
    TkbmMemTable categories;
    categories.FieldDefs().Add(QStringLiteral("VEH_CATEGORY_PKEY"), ftString, 38);
    categories.FieldDefs().Add(QStringLiteral("CATEGORY"), ftString, 50);
    categories.FieldDefs().Add(QStringLiteral("CATEGORY_TYPE"), ftString, 20);
    categories.FieldDefs().Add(QStringLiteral("min_daily_revenue"), ftCurrency);
    categories.FieldDefs().Add(QStringLiteral("frog_id"), ftString, 255);
    categories.FieldDefs().Add(QStringLiteral("internal_frog_id"), ftString, 255);
    categories.Open();
    categories.AppendRecord({QStringLiteral("cat-1"), QStringLiteral("Estate"), QString(), QVariant(),
                             QStringLiteral("E1"), QStringLiteral("I1")});
    // Both windows edit the same table and record, the second without any frog lists. A change
    // made in one case is therefore the starting point of the next.
    TfrmViewCategory category(&categories, &exterior, &interior);
    TfrmViewCategory unreachable(&categories, nullptr, nullptr);
    // The order counts. The first three rows must leave E1|I1 and the table out of edit state; the
    // fourth writes E2 and puts it into edit state, where it stays for the fifth. Put earlier, a
    // writing row would hide an unwanted edit in the others.
    const struct
    {
        const char* Name;
        QPushButton* Button;
        TDataSet* Frogs; // the list the picker should show; nullptr: no picker
        int Move;        // rows down from the first
        TModalResult Answer;
        const char* After; // frog_id|internal_frog_id
        bool Editing;
    } cases[] = {
        {"the current frog chosen", category.btnExteriorFrog, exterior.GetDataSet(), 0, mrOk, "E1|I1", false},
        {"another frog, cancelled", category.btnExteriorFrog, exterior.GetDataSet(), 1, mrCancel, "E1|I1", false},
        {"the portal not reached", unreachable.btnExteriorFrog, nullptr, 0, mrOk, "E1|I1", false},
        {"another exterior frog", category.btnExteriorFrog, exterior.GetDataSet(), 1, mrOk, "E2|I1", true},
        {"another interior frog", category.btnInteriorFrog, interior.GetDataSet(), 1, mrOk, "E2|I2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList shown;
        m_presenter.Messages.clear();
        m_presenter.OnForm = [&](TForm& AForm) {
            shown << AForm.objectName();
            // Frogs is null in the case without a portal, but then no picker opens and this
            // callback does not run; the comparison of shown below confirms it.
            c.Frogs->First();
            c.Frogs->MoveBy(c.Move);
            return c.Answer;
        };
        c.Button->click();
        EXPECT_EQ(shown, c.Frogs ? QStringList{QStringLiteral("frmFrogList")} : QStringList());
        EXPECT_EQ(categories.FieldByName(QStringLiteral("frog_id"))->AsString() + u'|'
                      + categories.FieldByName(QStringLiteral("internal_frog_id"))->AsString(),
                  QString::fromLatin1(c.After));
        EXPECT_EQ(categories.State() == dsEdit, c.Editing);
        // A message is expected exactly when there is no list to show, and opening the picker must
        // not raise one.
        EXPECT_EQ(m_presenter.Messages.isEmpty(), c.Frogs != nullptr) << LastMessage().toStdString();
    }

    std::unique_ptr<TVehicleGroup> groups(TVehicleGroupManager::GetInstance()->NewVehicleGroup());
    groups->LoadAllVehicleGroups(true);
    ASSERT_TRUE(groups->GetDataset()->Locate(QStringLiteral("Group"), QStringLiteral("C")));
    TfrmViewGroup group(groups.get(), &exterior, &interior);
    m_presenter.OnForm = [&](TForm&) {
        // The last case left this list on its second row, I2, so the cursor is put back to pick
        // I1.
        interior.GetDataSet()->First();
        return mrOk;
    };
    group.btnInteriorFrog->click();
    EXPECT_EQ(groups->GetInteriorFrogID(), QStringLiteral("I1"));
    // The choice is only pending in the group at this point: it marks the group as modified, and
    // nothing here saves it.
    EXPECT_TRUE(groups->IsModified());
}

} // namespace
