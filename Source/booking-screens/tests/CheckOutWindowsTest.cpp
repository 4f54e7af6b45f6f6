/*
 * Drives the check-out dialogs against a real test database and checks what the user sees, which
 * modal result comes back and what is stored. The fixture registers two fakes for the mobile
 * services, one that says whether a job is current and one that records job requests and returns a
 * prepared answer. Setup and booking rows are written by SQL first, then a booking module with a
 * fixed clock and rental number is built, then the dialog is constructed on it, prepared, shown
 * and triggered. Results are read from the dialog, the module's data sets or the database. Many
 * tests loop over a case table, so whatever one case stores is still there for the next unless it
 * is reset.
 */
#include "BookingScreensFixture.h"

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking-screens/ICheckOutMobileJobs.h"
#include "Source/booking-screens/UfrmBookingCheckOutDates.h"
#include "Source/booking-screens/UfrmCheckOut.h"
#include "Source/booking-screens/UfrmCheckOutValidation.h"
#include "Source/booking/IBookingMobileJobs.h"
#include "Source/booking/uBooking.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/LayoutGroups.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QToolButton>

namespace {

// Answers the booking side's mobile questions without a server. The arguments are ignored, so
// CurrentJobs applies to whichever booking is asked about and can be flipped between two windows
// on the same module.
class TMobile : public IBookingMobileJobs
{
public:
    bool CurrentJobs = false;
    bool IsSiteMobileEnabled(const QString&) override { return true; }
    QString GetStatusURL() override { return QString(); }
    bool HasCurrentJobs(const QString&, const QString&, const QString&) override { return CurrentJobs; }
    bool DeletePendingJobs(const QString&, const QString&, QString&) override { return true; }
};

class TJobs : public ICheckOutMobileJobs
{
public:
    // Set before the action is triggered; CreateJob hands it back unchanged, its first value being
    // "created" and its second "on the device".
    TJobResult Answer;
    QList<TJobRequest> Requests;
    // Grows over successive calls and is separate from Requests, so a test that compares the whole
    // list has to clear it itself.
    QStringList Recipients;
    QStringList Lists;
    TJobResult CreateJob(const TJobRequest& ARequest) override
    {
        Requests << ARequest;
        // The names are copied out during the call because the request only points at the
        // recipients' data set, which need not outlive the dialog. The walk leaves that data set
        // at its end.
        for (ARequest.Recipients->First(); !ARequest.Recipients->Eof(); ARequest.Recipients->Next())
            Recipients << ARequest.Recipients->FieldByName(QStringLiteral("NAME"))->AsString();
        return Answer;
    }
    void DisplayMobileJobList(const QString& ABookingNo) override { Lists << ABookingNo; }
};

class CheckOutWindowsTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        // The factories hand out addresses of members of this fixture, so the registrations must
        // not outlast it; TearDown drops them.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingMobileJobs>([this] { return &m_mobile; }));
        m_registrations.Add(TUIManagerRegistry::Register<ICheckOutMobileJobs>([this] { return &m_jobs; }));
    }
    void TearDown() override
    {
        // Dropped before the base class takes its own set-up down, the reverse of the order in
        // SetUp.
        m_registrations.Clear();
        BookingScreensTest::TearDown();
    }
    void SetNextRentalNo(int AValue)
    {
        Exec(QStringLiteral("update Setup set \"Next Rental No\" = %1").arg(AValue));
        // The row was changed behind the settings object's back, so it has to be read again before
        // a module or dialog asks for the next number.
        QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
    }
    std::unique_ptr<TCSBOOKING> Module(bool AMobile = false)
    {
        auto dm = Loaded();
        // Day 60000 at 10:00, since a TDateTime counts in days and 10.0 / 24 is ten hours. A fixed
        // clock lets the pickup test compare "now" with an exact value.
        dm->Clock = [] { return TDateTime(60000 + 10.0 / 24); };
        dm->FetchNextRANumber = [](const QString&) { return QStringLiteral("RA-100"); };
        // Plays the arrival of the mobile status answer. Left out, the module stays in the state
        // where no mobile job is offered.
        if (AMobile)
            dm->OnMobileStatusReply();
        return dm;
    }
    // Reads the stored row, not the module's data set, so a status that was changed only in memory
    // does not count.
    QString Status() { return Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'")); }

    TMobile m_mobile;
    TJobs m_jobs;
};

TEST_F(CheckOutWindowsTest, ATypedRentalNumberIsShownAndRequiredOnlyWhenTheSetupCountsNone)
{
    SetBool("CLIENT_SECOND_IDENTIFICATION_REQUIRED", false);
    // With no counter and nothing typed the dialog stays open (mrNone). With "RA-7" typed it
    // proceeds. With the counter at 12 the edit is hidden and disabled, and an empty number does
    // not hold the check-out up.
    const struct
    {
        int NextRentalNo;
        const char* Typed;
        bool Shown;
        int Result;
    } cases[] = {{0, "", true, mrNone},
                 {0, "RA-7", true, TfrmCheckOut::ResultPutOnHire},
                 {12, "", false, TfrmCheckOut::ResultPutOnHire}};
    for (const auto& c : cases) {
        SetNextRentalNo(c.NextRentalNo);
        auto dm = Module();
        TfrmCheckOut form(dm.get());
        form.Prepare();
        form.show();
        // isHidden reports the edit's own flag, while isVisible would also depend on its parents
        // being on screen.
        EXPECT_EQ(!form.DBEdit1->isHidden(), c.Shown) << c.NextRentalNo;
        EXPECT_EQ(form.DBEdit1->isEnabled(), c.Shown) << c.NextRentalNo;
        form.DBEdit1->setText(QString::fromLatin1(c.Typed));
        // The presenter is shared by the cases, so the refusal from the first one would otherwise
        // still be the last message when a later case expects none.
        m_presenter.Messages.clear();
        form.acPrintRAAndPutOnHire->trigger();
        EXPECT_EQ(form.ModalResult(), c.Result) << c.NextRentalNo << " " << c.Typed;
        EXPECT_EQ(LastMessage().toStdString(), c.Result == mrNone ? "Check Mandatory Fields\r\n\r\nRental No" : "")
            << c.NextRentalNo;
    }
}

TEST_F(CheckOutWindowsTest, TheGrossTotalIsTheBookingsTotalAndTheBalanceItsBalance)
{
    // A part payment keeps the two figures apart. With nothing paid, total and balance could be
    // equal and swapped edits would pass unnoticed.
    Exec(QStringLiteral("update \"Booking\" set \"Gross Total\" = 132, \"Total Payment\" = 100"));
    auto dm = Module();
    TfrmCheckOut form(dm.get());
    form.Prepare();
    form.show();
    const auto shown = [&](const char* AName) {
        return form.findChild<QLineEdit*>(QString::fromLatin1(AName))->text();
    };
    // Only the amount is looked for, so text around it, such as a currency sign, does not matter.
    EXPECT_TRUE(shown("edtGrossTotal").contains(u"132.00")) << shown("edtGrossTotal").toStdString();
    EXPECT_EQ(shown("edtBalance"), dm->qryBooking()->FieldByName(QStringLiteral("OUTSTANDING_BALANCE"))->DisplayText());
    EXPECT_NE(shown("edtGrossTotal"), shown("edtBalance"));
}

TEST_F(CheckOutWindowsTest, TheSecondIdentificationIsAskedOnlyWhenRequiredAndPostedInCapitals)
{
    SetNextRentalNo(12);
    // The order matters: the pass with true comes last and leaves the setting on for the check
    // after the loop.
    for (const bool required : {false, true}) {
        SetBool("CLIENT_SECOND_IDENTIFICATION_REQUIRED", required);
        auto dm = Module();
        TfrmCheckOut form(dm.get());
        form.Prepare();
        form.show();
        EXPECT_EQ(!form.lcgSecondID->isHidden(), required);
        // Filled in on both passes, even while the group is hidden, to show that the text reaches
        // the booking only when the identification is required: "passport" is posted as "PASSPORT"
        // or not at all.
        form.dedSecondID->setEditText(QStringLiteral("passport"));
        // Enter anywhere is "Proceed".
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Sent straight to the rental number edit, which is hidden while the counter is 12.
        // sendEvent delivers synchronously and needs no focus, so the result can be read on the
        // next line.
        QApplication::sendEvent(form.DBEdit1, &enter);
        EXPECT_EQ(form.ModalResult(), TfrmCheckOut::ResultPutOnHire) << required;
        EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Second Id"))->AsString(), required ? u"PASSPORT" : u"")
            << required;
    }
    // Still required from the last pass, but now left empty: the dialog must stay open and name
    // the missing field.
    auto dm = Module();
    TfrmCheckOut form(dm.get());
    form.Prepare();
    form.show();
    form.dedSecondID->setEditText(QString());
    form.acPrintRAAndPutOnHire->trigger();
    EXPECT_EQ(form.ModalResult(), mrNone);
    EXPECT_EQ(LastMessage().toStdString(), "Check Mandatory Fields\r\n\r\nSecond ID");
}

TEST_F(CheckOutWindowsTest, DeliverIsOfferedOnlyForADeliveryAndLeavesTheBookingCheckingOut)
{
    SetBool("CLIENT_SECOND_IDENTIFICATION_REQUIRED", false);
    SetNextRentalNo(12);
    // -1 is the stored form of true. The delivery pass comes last, so the status read after the
    // loop is the one that Deliver left.
    for (const int delivery : {0, -1}) {
        Exec(QStringLiteral("update \"BookVehicle\" set \"Delivery\" = %1").arg(delivery));
        auto dm = Module();
        TfrmCheckOut form(dm.get());
        form.Prepare();
        // Without a delivery the button is not created at all, so the pointer has to be tested
        // before it is used.
        EXPECT_EQ(form.btnDeliver != nullptr, delivery == -1);
        // No mobile status answer yet: no mobile job offered.
        form.show();
        EXPECT_FALSE(form.findChild<QToolButton*>(QStringLiteral("btnCreateMobileJob"))->isVisible());
        if (!form.btnDeliver)
            continue;
        EXPECT_EQ(form.btnDeliver->width() >= 100, true);
        form.show();
        form.acDeliver->trigger();
        EXPECT_EQ(form.ModalResult(), TfrmCheckOut::ResultDeliver);
    }
    EXPECT_EQ(Status(), QStringLiteral("CHECKING OUT"));
    EXPECT_EQ(Value(QStringLiteral("select \"CResAssignStatus\" from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("H"));
}

TEST_F(CheckOutWindowsTest, AMobileJobDecidesWhetherTheAgreementIsPrintedHereAndNoJobKeepsTheDialogOpen)
{
    SetBool("CLIENT_SECOND_IDENTIFICATION_REQUIRED", false);
    SetNextRentalNo(12);
    Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'READY' where \"Registration No\" = 'DM24 ABC'"));
    // A job that was not created keeps the dialog open and the status at BOOKING. A created job
    // closes it with ResultMobileJob either way, and being on the device decides the rest: true
    // means no local print and MOBILE_RA stored, false means the agreement is printed here and the
    // code stays null.
    const struct
    {
        bool Created;
        bool OnDevice;
        int Result;
        bool PrintLocally;
        const char* Status;
    } cases[] = {{false, false, mrNone, true, "BOOKING"},
                 {true, true, TfrmCheckOut::ResultMobileJob, false, "CHECKING OUT"},
                 {true, false, TfrmCheckOut::ResultMobileJob, true, "CHECKING OUT"}};
    for (const auto& c : cases) {
        // Undoes the previous case: a created job leaves CHECKING OUT, and the MOBILE_RA of the
        // second case would break the null expected in the third. The rental number is not reset,
        // so later cases start with the one already stored.
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'BOOKING', ACRISS_CODE_REQUESTED = null"));
        Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'BOOKING'"));
        m_jobs.Answer = {c.Created, c.OnDevice};
        // Cleared so that exactly one request per case can be expected. Recipients keeps growing
        // here, which is why only its last entry is compared.
        m_jobs.Requests.clear();
        auto dm = Module(true);
        TfrmCheckOut form(dm.get());
        form.Prepare();
        ASSERT_TRUE(form.acCreateMobileJob->isVisible());
        form.show();
        form.acCreateMobileJob->trigger();
        EXPECT_EQ(form.ModalResult(), c.Result) << c.Created << c.OnDevice << " " << LastMessage().toStdString();
        EXPECT_EQ(form.PrintLocally(), c.PrintLocally) << c.Created << c.OnDevice;
        // Checked after the trigger, since both actions must be usable again whether or not a job
        // came back.
        EXPECT_TRUE(form.acPrintRAAndPutOnHire->isEnabled() && form.acCreateMobileJob->isEnabled()) << "enabled again";
        ASSERT_EQ(m_jobs.Requests.size(), 1) << LastMessage().toStdString();
        EXPECT_EQ(m_jobs.Requests[0].Stage, QStringLiteral("CHECK_OUT"));
        EXPECT_EQ(m_jobs.Recipients.last(), QStringLiteral("Ada Hirer"));
        EXPECT_EQ(Status(), QString::fromLatin1(c.Status)) << c.Created << c.OnDevice;
        // The rental number is given before the job is offered, and kept without a job.
        EXPECT_EQ(Value(QStringLiteral("select \"Rental No\" from \"Booking\" where \"Booking No\" = 'B1'")),
                  QStringLiteral("RA-100"));
        // Value renders a database null as the text "<null>", which keeps it distinct from an
        // empty string.
        EXPECT_EQ(Value(QStringLiteral("select ACRISS_CODE_REQUESTED from \"Booking\" where \"Booking No\" = 'B1'")),
                  c.OnDevice ? QStringLiteral("MOBILE_RA") : QStringLiteral("<null>"));
    }
}

TEST_F(CheckOutWindowsTest, TheMobileJobIsOfferedToTheHirerAndTheCompanionContacts)
{
    SetBool("CLIENT_SECOND_IDENTIFICATION_REQUIRED", false);
    SetNextRentalNo(12);
    Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'READY' where \"Registration No\" = 'DM24 ABC'"));
    // Two contacts that differ in the companion flag: Cody with -1 must be offered the job, Otto
    // with 0 must not.
    Exec(QStringLiteral(
        "insert into BOOKING_CONTACT (BOOKING_CONTACT_ID, BOOKING_NO, CONTACT_NAME, CONTACT_EMAIL, COMPANION_CONTACT) "
        "values ('bc1', 'B1', 'Cody Companion', 'cody@example.com', -1)"));
    Exec(QStringLiteral(
        "insert into BOOKING_CONTACT (BOOKING_CONTACT_ID, BOOKING_NO, CONTACT_NAME, CONTACT_EMAIL, COMPANION_CONTACT) "
        "values ('bc2', 'B1', 'Otto Office', 'otto@example.com', 0)"));
    // A client of type P is named from "Name2" and "Name", giving "Ada Hirer". Type C uses the
    // contact name and falls back to "Name" when that is null. "Name2" still holds 'Ada' from the
    // first case, so the later ones also show that it is ignored for type C.
    const struct
    {
        const char* Client;
        const char* Hirer;
    } cases[] = {{"\"Client Type\" = 'P', \"Name2\" = 'Ada', \"Name\" = 'Hirer'", "Ada Hirer"},
                 {"\"Client Type\" = 'C', \"Name\" = 'Northam Ltd', \"Contact Name\" = 'Sam Hollis'", "Sam Hollis"},
                 {"\"Client Type\" = 'C', \"Name\" = 'Northam Ltd', \"Contact Name\" = null", "Northam Ltd"}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("update \"Client\" set %1 where \"Client No\" = '#C1'").arg(QString::fromLatin1(c.Client)));
        // With no job created the booking stays at BOOKING, so the next case needs no reset.
        m_jobs.Answer = {false, false};
        m_jobs.Recipients.clear();
        auto dm = Module(true);
        TfrmCheckOut form(dm.get());
        form.Prepare();
        form.show();
        form.acCreateMobileJob->trigger();
        // Compares the whole list, so the order counts too: the hirer first, then the companion.
        EXPECT_EQ(m_jobs.Recipients, (QStringList{QString::fromLatin1(c.Hirer), QStringLiteral("Cody Companion")}))
            << c.Client;
    }
}

TEST_F(CheckOutWindowsTest, ThePickupDialogBelongsToABookingAndResetsToThePickupShownAtOpening)
{
    QString refusal;
    // The constructor itself must refuse an owner that is not a booking module. If nothing is
    // thrown, refusal stays empty and the comparison fails.
    try {
        TComponent stranger;
        TfrmBookingCheckOutDates form(&stranger);
    } catch (const Exception& e) {
        refusal = e.Message();
    }
    EXPECT_EQ(refusal, QStringLiteral("AOwner must be TCSBooking"));

    auto dm = Module();
    // Taken before the dialog exists, as the value that Reset has to bring back.
    const double opened = dm->GetPickupDateTime().Value();
    TfrmBookingCheckOutDates form(dm.get());
    form.Prepare();
    // A compact question, not a window the size of a booking.
    EXPECT_LE(form.width(), 700);
    EXPECT_LE(form.height(), 300);
    EXPECT_EQ(form.edtOriginalTime->text(), QStringLiteral("09:00:00"));
    EXPECT_FALSE(form.edtOriginalDate->isEnabled());
    form.btnSetToNow->click();
    // The tolerance is one second, 1/86400 of a day, because date and time are added up as
    // floating-point days. The 10:00 expected here comes from the module's clock and differs from
    // the 09:00 shown as the original time.
    EXPECT_NEAR(dm->GetPickupDateTime().Value(), 60000 + 10.0 / 24, 1.0 / 86400);
    form.btnReset->click();
    EXPECT_NEAR(dm->GetPickupDateTime().Value(), opened, 1.0 / 86400);
}

// Cancel or the close box after "Set to Now", "Reset" or a typed time leaves the vehicle row as
// the dialog found it, and the next save stores none of it.
TEST_F(CheckOutWindowsTest, ACancelledPickupDialogLeavesTheVehicleRowAsItWas)
{
    // Each row edits the open dialog and names how it is left. mrNone marks the close box and is
    // turned into mrCancel when the form handler returns.
    const struct
    {
        const char* Name;
        std::function<void(TfrmBookingCheckOutDates&)> Edit;
        TModalResult Close;
    } cases[] = {
        {"set to now, cancelled", [](TfrmBookingCheckOutDates& F) { F.btnSetToNow->click(); }, mrCancel},
        {"now and reset, closed",
         [](TfrmBookingCheckOutDates& F) {
             F.btnSetToNow->click();
             F.btnReset->click();
         },
         mrNone},
        {"typed time, cancelled",
         [](TfrmBookingCheckOutDates& F) {
             F.btnSetToNow->click();
             // Typed on top of "Set to Now", so both a button's change and a typed one have to be
             // taken back.
             F.dedNewTime->setText(QStringLiteral("11:11"));
         },
         mrCancel},
    };
    // Date and time are joined into one string, so a single comparison covers both columns of the
    // first vehicle row.
    const QString stored = QStringLiteral(
        "select \"PUDate\" || ' ' || \"PUTime\" from \"BookVehicle\" where \"BookingNo\" = 'B1' and \"SeqNo\" = 1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString before = Value(stored);
        auto dm = Module();
        TDataSet* vehicle = dm->qryBookVehicle();
        // The row in memory is remembered as well as the stored one: the first shows whether the
        // dialog cleaned up, the second whether a later save writes anything left over.
        const QVariant date = vehicle->FieldByName(QStringLiteral("PUDate"))->Value();
        const QVariant time = vehicle->FieldByName(QStringLiteral("PUTime"))->Value();
        // Runs while the dialog is being shown and plays the user. It refers to the current case,
        // so it is assigned anew on each pass before ShowDates is called.
        m_presenter.OnForm = [&](TForm& AForm) {
            auto* form = qobject_cast<TfrmBookingCheckOutDates*>(&AForm);
            if (form)
                c.Edit(*form);
            return c.Close == mrNone ? mrCancel : c.Close;
        };
        EXPECT_NE(TfrmBookingCheckOutDates(dm.get()).ShowDates(), mrOk);
        EXPECT_EQ(vehicle->FieldByName(QStringLiteral("PUDate"))->Value(), date);
        EXPECT_EQ(vehicle->FieldByName(QStringLiteral("PUTime"))->Value(), time);
        // Saving is what would carry a forgotten edit into the database, so the stored row is
        // compared only afterwards.
        ASSERT_TRUE(dm->SaveBooking());
        EXPECT_EQ(Value(stored), before);
    }
}

TEST_F(CheckOutWindowsTest, TheCheckingOutWindowOffersTheMobileJobOrTheManualWaysAndEveryActionAborts)
{
    // Viewing the job needs both a current job and the mobile service. In the second row, a job
    // without the service, the manual text is shown and Back to Booking is enabled, yet Set to On
    // Hire is already blocked.
    const struct
    {
        bool Jobs;
        bool Mobile;
        bool ViewJob;
    } cases[] = {{false, false, false}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        m_mobile.CurrentJobs = c.Jobs;
        auto dm = Module(c.Mobile);
        TfrmCheckOutValidation form(dm.get());
        form.Prepare();
        EXPECT_EQ(form.acViewMobileJob->isVisible(), c.ViewJob) << c.Jobs << c.Mobile;
        EXPECT_EQ(form.acBackToBooking->isEnabled(), !c.ViewJob);
        EXPECT_EQ(form.acSetToOnHire->isEnabled(), !c.Jobs)
            << "a current job puts the booking on hire, the service on or off";
        EXPECT_EQ(form.mmMessage->toPlainText(),
                  c.ViewJob ? TfrmCheckOutValidation::MobileJobPendingText : TfrmCheckOutValidation::ManualText);
    }

    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'CHECKING OUT'"));
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'CHECKING OUT'"));
    // One module serves the three windows below, so a status changed by one is what the next one
    // finds.
    auto dm = Module(true);
    const struct
    {
        bool Jobs;
        // A pointer to member lets the table name an action before any window exists; each pass
        // applies it to its own form.
        QAction* TfrmCheckOutValidation::*Action;
        const char* Status;
    } actions[] = {{true, &TfrmCheckOutValidation::acCancel, "CHECKING OUT"},
                   {true, &TfrmCheckOutValidation::acViewMobileJob, "CHECKING OUT"},
                   {false, &TfrmCheckOutValidation::acBackToBooking, "BOOKING"}};
    // Back to Booking comes last because it changes the status to BOOKING. It also needs Jobs to
    // be false: with a current job and the service on it is disabled, and trigger does nothing on
    // a disabled QAction.
    for (const auto& a : actions) {
        m_mobile.CurrentJobs = a.Jobs;
        TfrmCheckOutValidation form(dm.get());
        form.Prepare();
        form.show();
        (form.*a.Action)->trigger();
        EXPECT_EQ(form.ModalResult(), mrAbort) << a.Status;
        EXPECT_EQ(Status(), QString::fromLatin1(a.Status));
    }
    // Exactly one entry, so only View Mobile Job opened the list, and for the right booking.
    EXPECT_EQ(m_jobs.Lists, QStringList{QStringLiteral("B1")});
    // Set to On Hire is refused while a job is current, with the mobile service off as well,
    // even when reached past its disabled action.
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'CHECKING OUT'"));
    // Back to Booking has just left BOOKING behind, so both rows are put back before new modules
    // load them.
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'CHECKING OUT'"));
    for (const bool mobile : {false, true}) {
        auto off = Module(mobile);
        m_mobile.CurrentJobs = true;
        TfrmCheckOutValidation refused(off.get());
        refused.Prepare();
        refused.show();
        EXPECT_FALSE(refused.acSetToOnHire->isEnabled());
        // Needed to reach the handler at all, because a disabled QAction ignores trigger. The
        // refusal must therefore come from the handler's own check, with one message and the
        // status untouched.
        refused.acSetToOnHire->setEnabled(true);
        m_presenter.Messages.clear();
        refused.acSetToOnHire->trigger();
        EXPECT_NE(refused.ModalResult(), mrAbort);
        EXPECT_EQ(Status(), QStringLiteral("CHECKING OUT")) << mobile;
        EXPECT_EQ(m_presenter.Messages.size(), 1) << mobile;
    }
    // Closed by its box, the window leaves no result, so the check-out runs its checks again.
    TfrmCheckOutValidation form(dm.get());
    form.Prepare();
    form.show();
    form.close();
    EXPECT_NE(form.ModalResult(), mrAbort);
}

} // namespace
