#include "BookingScreensFixture.h"

#include "Source/booking-screens/ICheckOutMobileJobs.h"
#include "Source/booking-screens/IServerReports.h"
#include "Source/booking-screens/dChangeover.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/booking-screens/fNewVehicleChangeover.h"
#include "Source/booking/uBookVehicle.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTimeFormat.h"

#include <QAction>
#include <QCheckBox>
#include <QScopeGuard>

namespace {

// Booking B1 on hire since day 60000 09:00 with "DM24 ABC" (row V1, due back day 60030 17:00);
// "CO NEW" waits ready at HQ, "CO BUSY" is on hire elsewhere.
class ChangeoverTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        SetBool("BOOKING_DONT_DISPLAY_MOT_IF_ALL_OK", true);
        // Being on hire is stored in three places: the booking, its vehicle row and the vehicle's
        // own statistics. The three updates keep them in agreement, as the tests later compare the
        // last two separately.
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ON HIRE' where \"Booking No\" = 'B1'"));
        Exec(QStringLiteral(
            "update \"BookVehicle\" set \"Status\" = 'ON HIRE', \"ReturnSite\" = 'HQ', \"PR Current Mileage\" = 500 "
            "where \"BKVeh\" = 'V1'"));
        Exec(QStringLiteral(
            "update \"Vehicle Stats\" set \"Status\" = 'ON HIRE' where \"Registration No\" = 'DM24 ABC'"));
        // Adds the two candidates, which differ in code, plate and status. The 1200 miles set here
        // are what a new row is expected to take over as its check-out mileage.
        for (const auto& [code, plate, status] :
             {std::tuple{"CO1", "CO NEW", "READY"}, std::tuple{"CO2", "CO BUSY", "ON HIRE"}}) {
            Exec(QStringLiteral(
                     "insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO, \"Current "
                     "Site\", "
                     "\"Group\", \"Make\", \"Model\", \"Entry Date\", \"PR Current Mileage\", \"PR Fuel Level\") "
                     "values ('%1', '%2', '%2', 'HQ', 'A', 'Corvan', 'Hatch 1.2', 45000, 1200, '8/8')")
                     .arg(QString::fromLatin1(code), QString::fromLatin1(plate)));
            Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\", \"Miles to Date\") "
                                "values ('%1', '%2', 1200)")
                     .arg(QString::fromLatin1(plate), QString::fromLatin1(status)));
        }
        // The question about returning a vehicle on hire is picked out by its wording and gets its
        // own answer; other messages get a yes, so they do not hold up a test.
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            return ARequest.Text.contains(u"is on hire, do you wish to return it") ? m_onHireAnswer : mrYes;
        };
    }
    // The changeover module over row V1 with the new row picked up at HQ, "now" day 60010 12:00.
    std::unique_ptr<TdmChangeover> Prepared(const char* APlate = "CO NEW")
    {
        // The order matters. The clock is replaced before the preparation so that "now" is fixed
        // from the start, NewRow is used after PrepareNewChangeover has set it up, and the vehicle
        // is loaded once the pick-up site is posted. Nothing has been changed over yet when the
        // module is returned; the test does that through ChangeoverAt.
        auto changeover = std::make_unique<TdmChangeover>(nullptr, &m_app->Client());
        changeover->Clock = [] { return TDateTime(60010.5); };
        changeover->PrepareNewChangeover(QStringLiteral("V1"), false);
        TDataSet* row = changeover->NewRow()->GetDataset();
        row->Edit();
        row->FieldByName(QStringLiteral("PUSite"))->SetAsString(QStringLiteral("HQ"));
        row->Post();
        changeover->LoadNewVehicle(QString::fromLatin1(APlate));
        return changeover;
    }
    // Puts the booking's rows into one text of key:SeqNo:status:plate, for example "V1:1:ON
    // HIRE:DM24 ABC". Rows are sorted by SeqNo, so a planned row with -1 comes before V1. The
    // coalesce keeps a row without a plate in the list, because joining a NULL would make the
    // whole entry NULL and group_concat leaves those out.
    QString Rows()
    {
        return Value(
            QStringLiteral("select group_concat(\"BKVeh\" || ':' || \"SeqNo\" || ':' || \"Status\" || ':' || "
                           "coalesce(\"RegistrationNo\", ''), ',') from (select * from \"BookVehicle\" "
                           "where \"BookingNo\" = 'B1' order by \"SeqNo\")"));
    }
    // Reads the vehicle's own status, which can differ from the status of its row on the booking.
    QString StatusOf(const char* APlate)
    {
        return Value(QStringLiteral("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = '%1'")
                         .arg(QString::fromLatin1(APlate)));
    }
    QString SyncRows()
    {
        return Value(QStringLiteral("select count(*) from DATA_SYNC where ENTITY_NAME = 'BROKER_BOOKING_CHANGEOVER'"));
    }

    // With mrNo the vehicle on hire is not returned, which leads to the refusal expected for "CO
    // BUSY".
    TModalResult m_onHireAnswer = mrNo;
};

TEST_F(ChangeoverTest, AChangeoverNowEndsTheOldRowAndPutsTheNewVehicleOnHireInOneGo)
{
    auto changeover = Prepared();
    // The first argument tells whether the changeover is planned; false carries it out at the
    // given moment.
    changeover->ChangeoverAt(false, TDateTime(60010.5));
    // The new row's key is made at run time, so it is read from the module and put into the
    // expected text.
    const QString newKey = changeover->NewRow()->GetDataset()->FieldByName(QStringLiteral("BKVeh"))->AsString();
    EXPECT_EQ(Rows(), QStringLiteral("V1:1:RETURNED:DM24 ABC,%1:2:ON HIRE:CO NEW").arg(newKey));
    // The fraction .5 of day 60010.5 is noon, and the old row ends at that time in place of its
    // former 17:00.
    EXPECT_EQ(Value(QStringLiteral("select \"ReturnTime\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
              QStringLiteral("12:00:00"));
    EXPECT_EQ(
        Value(QStringLiteral("select \"PR Current Mileage\" from \"BookVehicle\" where \"BKVeh\" = '%1'").arg(newKey)),
        QStringLiteral("1200"));
    EXPECT_EQ(StatusOf("CO NEW"), QStringLiteral("ON HIRE"));
    EXPECT_EQ(StatusOf("DM24 ABC"), QStringLiteral("RETURNED"));
    // The booking has no broker id set here, so no network message is due.
    EXPECT_EQ(SyncRows(), QStringLiteral("0"));
}

// A planned change stores its new row but leaves both vehicles' statuses alone. The new row waits
// with SeqNo -1 and status BOOKING, and V1 stays on hire with its return brought forward.
TEST_F(ChangeoverTest, APlannedChangeoverWaitsLockedAndLeavesTheOldRowOnHire)
{
    auto changeover = Prepared();
    changeover->ChangeoverAt(true, TDateTime(60020.75));
    const QString newKey = changeover->NewRow()->GetDataset()->FieldByName(QStringLiteral("BKVeh"))->AsString();
    EXPECT_EQ(Rows(), QStringLiteral("%1:-1:BOOKING:CO NEW,V1:1:ON HIRE:DM24 ABC").arg(newKey));
    // 60020.75 splits into day 60020 and three quarters of a day, 18:00. The old row was due back
    // on day 60030 before.
    EXPECT_EQ(Value(QStringLiteral("select cast(\"ReturnDate\" as integer) || ' ' || \"ReturnTime\" from "
                                   "\"BookVehicle\" where \"BKVeh\" = 'V1'")),
              QStringLiteral("60020 18:00:00"));
    // The lock keeps the allocated plate on the waiting row, with the reason CHANGEOVER; -1 is the
    // stored form of true.
    EXPECT_EQ(
        Value(QStringLiteral("select \"Lock Allocated Reg No\" || ' ' || BOOKING_LOCK_REASON_ID from \"BookVehicle\" "
                             "where \"BKVeh\" = '%1'")
                  .arg(newKey)),
        QStringLiteral("-1 CHANGEOVER"));
    EXPECT_EQ(StatusOf("CO NEW"), QStringLiteral("READY"));
    EXPECT_EQ(StatusOf("DM24 ABC"), QStringLiteral("ON HIRE"));
}

TEST_F(ChangeoverTest, APlannedChangeoverCarriedOutPutsItsRowOnHireAndUnlocksIt)
{
    auto planned = Prepared();
    planned->ChangeoverAt(true, TDateTime(60020.75));
    const QString newKey = planned->NewRow()->GetDataset()->FieldByName(QStringLiteral("BKVeh"))->AsString();
    // The planning module is gone before the second one is made, so the second has to work from
    // what was stored.
    planned.reset();
    TdmChangeover changeover(nullptr, &m_app->Client());
    changeover.Clock = [] { return TDateTime(60010.5); };
    // Takes the key of the old row V1, not that of the planned row. The vehicle must come back
    // loaded without a call to LoadNewVehicle, which the next check confirms.
    changeover.PreparePlannedChangeover(QStringLiteral("V1"));
    ASSERT_TRUE(changeover.IsNewVehicleLoaded());
    changeover.ChangeoverAt(false, TDateTime(60010.5));
    // The key is the one from the plan, so the waiting row itself moved from SeqNo -1 to 2 and no
    // extra row was added.
    EXPECT_EQ(Rows(), QStringLiteral("V1:1:RETURNED:DM24 ABC,%1:2:ON HIRE:CO NEW").arg(newKey));
    // A cleared reason may be stored as an empty text or as NULL; nullif and coalesce turn both
    // into '-'.
    EXPECT_EQ(Value(QStringLiteral("select \"Lock Allocated Reg No\" || ' ' || coalesce(nullif(BOOKING_LOCK_REASON_ID, "
                                   "''), '-') from \"BookVehicle\" "
                                   "where \"BKVeh\" = '%1'")
                        .arg(newKey)),
              QStringLiteral("0 -"));
    EXPECT_EQ(StatusOf("CO NEW"), QStringLiteral("ON HIRE"));
}

TEST_F(ChangeoverTest, ABrokerBookingFromTheNetworkIsNotifiedOnceAndOnlyWhenChangedOverNow)
{
    Exec(QStringLiteral("update \"Booking\" set BROKER_BOOKING_ID = 'NET-7' where \"Booking No\" = 'B1'"));
    // Planning must not tell the network. The temporary module lasts until the end of the
    // statement, so it is gone before the rows are read.
    Prepared()->ChangeoverAt(true, TDateTime(60020.75));
    EXPECT_EQ(SyncRows(), QStringLiteral("0"));
    // Removes the planned row so that the second changeover starts with V1 alone.
    Exec(QStringLiteral("delete from \"BookVehicle\" where \"SeqNo\" = -1"));
    Prepared()->ChangeoverAt(false, TDateTime(60010.5));
    EXPECT_EQ(SyncRows(), QStringLiteral("1"));
}

// Tries moments and vehicles that must be refused, and after each refusal compares the rows and
// both vehicle statuses with the start. As the same data serves the whole loop, a refusal that
// stored something would also upset the cases after it.
TEST_F(ChangeoverTest, EveryRefusalComesBeforeAnythingIsStored)
{
    const QString before = Rows();
    const struct
    {
        const char* Name;
        const char* Plate;
        double Moment;
        const char* Refusal;
    } cases[] = {
        {"at the pick-up moment", "CO NEW", 60000 + 9.0 / 24,
         "The changeover cannot be before the current vehicle went on hire"},
        {"before the pick-up", "CO NEW", 59999.5, "The changeover cannot be before the current vehicle went on hire"},
        {"a vehicle on hire that is not returned", "CO BUSY", 60010.5, "Cannot pre-check a vehicle that is on hire."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto changeover = Prepared(c.Plate);
        EXPECT_EQ(RefusalOf([&] { changeover->ChangeoverAt(false, TDateTime(c.Moment)); }),
                  QString::fromLatin1(c.Refusal));
        EXPECT_EQ(Rows(), before);
        EXPECT_EQ(StatusOf("CO NEW"), QStringLiteral("READY"));
        EXPECT_EQ(StatusOf("DM24 ABC"), QStringLiteral("ON HIRE"));
    }
    // Prepared is not used here because it would load a vehicle. An unknown plate is refused, and
    // the module must then still count as having no vehicle, so the changeover is refused as well.
    auto changeover = std::make_unique<TdmChangeover>(nullptr, &m_app->Client());
    changeover->PrepareNewChangeover(QStringLiteral("V1"), false);
    EXPECT_EQ(RefusalOf([&] { changeover->LoadNewVehicle(QStringLiteral("NO SUCH")); }),
              QStringLiteral("The vehicle NO SUCH cannot be found"));
    EXPECT_EQ(RefusalOf([&] { changeover->ChangeoverAt(false, TDateTime(60010.5)); }),
              QStringLiteral("Please load a vehicle to continue"));
}

// Acts on the window as a user would and checks the message and the modal result. A failed check
// leaves mrNone, so the window stays open; a successful change answers with the module's own
// result code.
TEST_F(ChangeoverTest, TheWindowChecksItsVehicleAndDateAndAnswersTheEnginesResult)
{
    const struct
    {
        const char* Name;
        std::function<void(TfrmNewVehicleChangeover&)> Act;
        const char* Message;
        int Result;
    } cases[] = {
        {"no vehicle loaded", [](TfrmNewVehicleChangeover& W) { W.acChangeoverNow->trigger(); },
         "Please load a vehicle to continue", mrNone},
        {"a plate retyped without Enter",
         [](TfrmNewVehicleChangeover& W) {
             // "CO NEW" is loaded, then the text is changed without loading again. The window has
             // to notice that the plate shown is no longer the loaded one, or it would change over
             // to a vehicle other than the one on screen.
             W.edtRegistrationNo->setText(QStringLiteral("CO NEW"));
             W.LoadTypedVehicle();
             W.edtRegistrationNo->setText(QStringLiteral("CO BUSY"));
             W.acChangeoverNow->trigger();
         },
         "Please reload the vehicle", mrNone},
        {"a future date after the return",
         [](TfrmNewVehicleChangeover& W) {
             W.edtRegistrationNo->setText(QStringLiteral("CO NEW"));
             W.LoadTypedVehicle();
             W.SetWhen(TfrmNewVehicleChangeover::TWhen::Future);
             // Day 60031 at noon is later than the return on day 60030 at 17:00. The message gives
             // the allowed range day first: 08/04/2064 is day 60000, the pick-up, and 08/05/2064
             // is day 60030.
             W.SetChosenMoment(TDateTime(60031.5));
             W.acPlanChangeover->trigger();
         },
         "Date must be between 08/04/2064 09:00:00 and 08/05/2064 17:00:00", mrNone},
        {"now, checking the old vehicle in",
         [](TfrmNewVehicleChangeover& W) {
             W.edtRegistrationNo->setText(QStringLiteral("CO NEW"));
             W.LoadTypedVehicle();
             W.acChangeoverNow->trigger();
         },
         "", TdmChangeover::ResultCheckInPrevious},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_presenter.Messages.clear();
        TdmChangeover changeover(nullptr, &m_app->Client());
        changeover.Clock = [] { return TDateTime(60010.5); };
        changeover.PrepareNewChangeover(QStringLiteral("V1"), false);
        TDataSet* row = changeover.NewRow()->GetDataset();
        row->Edit();
        row->FieldByName(QStringLiteral("PUSite"))->SetAsString(QStringLiteral("HQ"));
        row->Post();
        // Works on the module through a pointer. The module is declared first, so it outlives the
        // window.
        TfrmNewVehicleChangeover window(&changeover);
        window.Prepare();
        window.show();
        c.Act(window);
        // The list was cleared at the start of the case, so the empty text expected for the
        // successful case means that no message was shown.
        EXPECT_EQ(LastMessage(), QString::fromLatin1(c.Message));
        EXPECT_EQ(window.ModalResult(), c.Result);
        TChangeoverResult result;
        // Turns the modal result into what the caller is told. mrNone gives Done false;
        // ResultCheckInPrevious gives Done true and also asks for the old vehicle's full check-in.
        changeover.SetResult(window.ModalResult(), result);
        EXPECT_EQ(result.Done, c.Result != mrNone);
        EXPECT_EQ(result.FullyCheckInPrevious, c.Result == TdmChangeover::ResultCheckInPrevious);
    }
}

TEST_F(ChangeoverTest, AMobileChangeoverIsPlannedFirstAndAPrintedOneRunsTheCheckSheetReport)
{
    // Records a request as booking, stage and due time, and reports the job as made or not
    // according to Create. The due time is turned into whole minutes, with rounding, so that small
    // floating-point errors cannot alter the text.
    struct TJobs : ICheckOutMobileJobs
    {
        bool Create = true;
        QStringList Requests;
        TJobResult CreateJob(const TJobRequest& ARequest) override
        {
            Requests << ARequest.BookingNo + u' ' + ARequest.Stage + u' '
                            + QString::number(qRound64(ARequest.Due.Value() * 1440));
            TJobResult result;
            result.Created = Create;
            return result;
        }
        void DisplayMobileJobList(const QString&) override {}
    } jobs;
    struct TReports : IServerReports
    {
        QStringList Runs;
        void RunServerReport(const QString& AName, const QStringList& ANames, const QStringList& AValues) override
        {
            // Joins names and values by position; value(i) gives an empty text if there are fewer
            // values than names.
            QStringList pairs;
            for (int i = 0; i < ANames.size(); ++i)
                pairs << ANames[i] + u'=' + AValues.value(i);
            Runs << AName + u' ' + pairs.join(u' ');
        }
    } reports;
    // Does the same groundwork as Prepared but loads no vehicle, because here the window loads it
    // from the typed plate.
    const auto prepare = [this](TdmChangeover& AChangeover) {
        AChangeover.Clock = [] { return TDateTime(60010.5); };
        AChangeover.PrepareNewChangeover(QStringLiteral("V1"), false);
        TDataSet* row = AChangeover.NewRow()->GetDataset();
        row->Edit();
        row->FieldByName(QStringLiteral("PUSite"))->SetAsString(QStringLiteral("HQ"));
        row->Post();
    };
    {
        SCOPED_TRACE("not registered");
        TdmChangeover changeover(nullptr, &m_app->Client());
        prepare(changeover);
        TfrmNewVehicleChangeover window(&changeover);
        window.Prepare();
        EXPECT_FALSE(window.acCreateMobileChangeover->isEnabled());
        EXPECT_FALSE(window.acChangeoverAndPrint->isEnabled());
    }
    // The lambdas hand out pointers to the local recorders, which are declared earlier and so
    // outlive both registrations.
    TRegistration checkOutMobileJobsRegistration =
        TUIManagerRegistry::Register<ICheckOutMobileJobs>([&jobs] { return &jobs; });
    TRegistration serverReportsRegistration =
        TUIManagerRegistry::Register<IServerReports>([&reports] { return &reports; });
    // Names the report to run for the check sheet. The upsert works whether or not the setting
    // already exists.
    Exec(QStringLiteral(
        "insert into configuration (configuration_name, configuration_value) values ('REPORT_INTERNAL_CHECK_SHEET', "
        "'CheckSheet') "
        "on conflict (configuration_name) do update set configuration_value = excluded.configuration_value"));
    // With a job made the plan stays, as "-1:BOOKING,1:ON HIRE". With no job the plan must be gone
    // again and the window stays open. The printed case changes over at once and leaves V1
    // returned.
    const struct
    {
        const char* Name;
        bool Print, JobMade;
        int Result;
        const char* Rows;
    } cases[] = {
        {"a job made", false, true, TdmChangeover::ResultChangedOver, "-1:BOOKING,1:ON HIRE"},
        {"no job made", false, false, mrNone, "1:ON HIRE"},
        {"printed", true, false, TdmChangeover::ResultCheckInPrevious, "1:RETURNED,2:ON HIRE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Undoes the previous case: new or planned rows go, V1 is on hire again with its first
        // return date, and both vehicles get their starting status. A kept plan would otherwise
        // leave V1 with an earlier return.
        Exec(QStringLiteral("delete from \"BookVehicle\" where \"BKVeh\" <> 'V1'"));
        Exec(
            QStringLiteral("update \"BookVehicle\" set \"Status\" = 'ON HIRE', \"ReturnDate\" = 60030, \"ReturnTime\" "
                           "= '17:00' where \"BKVeh\" = 'V1'"));
        Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'READY' where \"Registration No\" = 'CO NEW'"));
        Exec(QStringLiteral(
            "update \"Vehicle Stats\" set \"Status\" = 'ON HIRE' where \"Registration No\" = 'DM24 ABC'"));
        jobs.Create = c.JobMade;
        jobs.Requests.clear();
        reports.Runs.clear();
        m_presenter.Messages.clear();
        TdmChangeover changeover(nullptr, &m_app->Client());
        prepare(changeover);
        TfrmNewVehicleChangeover window(&changeover);
        window.Prepare();
        window.show();
        window.edtRegistrationNo->setText(QStringLiteral("CO NEW"));
        window.LoadTypedVehicle();
        EXPECT_TRUE(window.acCreateMobileChangeover->isEnabled());
        EXPECT_TRUE(window.acChangeoverAndPrint->isEnabled());
        (c.Print ? window.acChangeoverAndPrint : window.acCreateMobileChangeover)->trigger();
        // Holds for the three cases, so even a job that was not made brings up no message from the
        // window.
        EXPECT_EQ(LastMessage(), QString());
        EXPECT_EQ(window.ModalResult(), c.Result);
        EXPECT_EQ(Value(QStringLiteral(
                      "select group_concat(\"SeqNo\" || ':' || \"Status\", ',') from (select * from \"BookVehicle\" "
                      "where \"BookingNo\" = 'B1' order by \"SeqNo\")")),
                  QString::fromLatin1(c.Rows));
        // The request is made in both mobile cases, whatever its outcome. Noon on day 60010 is
        // 60010.5 * 1440 = 86415120 minutes, so the job is due at the clock's "now".
        EXPECT_EQ(jobs.Requests, c.Print ? QStringList() : QStringList{QStringLiteral("B1 CHANGEOVER 86415120")});
        // The time reads "17:00" as it was seeded, while a time written by a changeover reads like
        // "18:00:00". The old return is thus put back exactly as it was.
        if (!c.Print && !c.JobMade)
            EXPECT_EQ(Value(QStringLiteral("select cast(\"ReturnDate\" as integer) || ' ' || \"ReturnTime\" from "
                                           "\"BookVehicle\" where \"BKVeh\" = 'V1'")),
                      QStringLiteral("60030 17:00"))
                << "the replaced row's return as before the plan";
        // The report gets the plate of the new vehicle but the row key of the old one, V1. The
        // mobile cases must not run a report.
        EXPECT_EQ(reports.Runs,
                  c.Print ? QStringList{QStringLiteral("CheckSheet RELATED_ITEM_ID=CO NEW BOOK_VEHICLE_ID=V1")}
                          : QStringList());
    }
}

// One postcode lookup fills the first address line of delivery and collection, as the collection
// is still empty and copying is switched on. A collection postcode that cannot be found is
// refused, and the text typed by the user stays in place.
TEST_F(ChangeoverTest, TheNewRowsDeliveryLookupFillsAnEmptyCollectionToo)
{
    // Switched on before the module is made, so that the setting is there from the start.
    SetBool("BOOKING_COPY_DELIVERY_ADDRESS_TO_COLLECTION_ADDRESS", true);
    auto changeover = Prepared();
    TDataSet* row = changeover->NewRow()->GetDataset();
    row->Edit();
    row->FieldByName(QStringLiteral("DELIVERY_ADDRESS_POSTCODE"))->SetAsString(QStringLiteral("NR1 1AA"));
    // The postcode is posted before the lookup is called, so the lookup finds it in a settled row
    // and not in a pending edit.
    row->Post();
    changeover->LookupDeliveryPostcode();
    for (const char* field : {"DELIVERY_ADDRESS_LINE_1", "COLLECTION_ADDRESS_LINE_1"})
        EXPECT_EQ(row->FieldByName(QString::fromLatin1(field))->AsString(), QStringLiteral("Station Road")) << field;
    row->Edit();
    row->FieldByName(QStringLiteral("COLLECTION_ADDRESS_POSTCODE"))->SetAsString(QStringLiteral("ZZ9 9ZZ"));
    row->Post();
    // Just the first three characters are compared, which leaves the wording after the code open.
    EXPECT_EQ(RefusalOf([&] { changeover->LookupCollectionPostcode(); }).left(3), QStringLiteral("!6!"));
    EXPECT_EQ(row->FieldByName(QStringLiteral("COLLECTION_ADDRESS_POSTCODE"))->AsString(), QStringLiteral("ZZ9 9ZZ"));
}

} // namespace

#include "Source/booking-screens/UfrmVehicleChangeovers.h"
#include "Source/controls/uQuorvelButton.h"
#include "ui/DataGrid.h"

namespace {

// Ends the picker in four ways and checks its yes or no answer. OK and a double click count as
// chosen; Cancel and closing the window do not. The caller takes the chosen row from the query
// itself, so the current row matters as much as the answer.
TEST_F(ChangeoverTest, ThePickerAnswersWhetherARowWasChosenAndLeavesItCurrent)
{
    auto booking = Loaded();
    TMWClientQuery* rows = booking->qryBookVehicle();
    const struct
    {
        const char* Name;
        std::function<void(TfrmVehicleChangeovers&)> Act;
        bool Chosen;
    } cases[] = {
        {"OK", [](TfrmVehicleChangeovers& W) { W.btnOK->click(); }, true},
        {"double click", [](TfrmVehicleChangeovers& W) { emit W.grdChangeovers->RecordDoubleClicked(0); }, true},
        {"Cancel", [](TfrmVehicleChangeovers& W) { W.btnCancel->click(); }, false},
        {"closed", [](TfrmVehicleChangeovers& W) { W.close(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Installed before ShowVehicleChangeovers, which opens the window and takes its answer
        // from the result returned here.
        m_presenter.OnForm = [&](TForm& AForm) {
            c.Act(static_cast<TfrmVehicleChangeovers&>(AForm));
            return AForm.ModalResult();
        };
        // Puts the query on V1 again for each case, so the check at the end does not depend on
        // where the previous one left it.
        ASSERT_TRUE(rows->Locate(QStringLiteral("BKVeh"), QStringLiteral("V1")));
        EXPECT_EQ(ShowVehicleChangeovers(rows), c.Chosen);
        EXPECT_EQ(rows->FieldByName(QStringLiteral("BKVeh"))->AsString(), QStringLiteral("V1"));
    }
}

} // namespace
