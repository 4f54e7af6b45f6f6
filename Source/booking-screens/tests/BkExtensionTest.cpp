/*
 * Tests the booking extension dialog through the booking module and the stored rows, with doubles
 * for payments and mobile jobs. SetUp prepares the hire and registers the doubles, Module loads a
 * fresh booking with a fixed clock, and a test then calls Prepare on the dialog, sets the new
 * moment and invokes the button handlers directly. The results are read from the dialog, the
 * recorded messages and requests, and the database. The cases cover typed periods, refusals,
 * payment reminders and extensions that depend on a mobile job.
 */
#include "BookingMobileJobsDouble.h"
#include "BookingPaymentsStub.h"
#include "BookingScreensFixture.h"
#include "LookupCache.h"

#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking-screens/ICheckOutMobileJobs.h"
#include "Source/booking-screens/UfrmBkExtension.h"
#include "Source/booking-screens/uBookingRequestNotes.h"
#include "Source/booking-screens/uBookingValidationDialog.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/booking/IBookingRequestNotes.h"
#include "Source/booking/IBookingValidationDialog.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>

#include <cmath>

namespace {

// Turns a day number and a time of day into a TDateTime, whose fraction is the part of the day
// gone by: At(60010, 9) is 60010 + 540/1440 = 60010.375.
TDateTime At(double ADay, int AHour, int AMinute = 0)
{
    return TDateTime(ADay + (AHour * 60 + AMinute) / 1440.0);
}

// Counts how often the payments window is asked for, instead of showing it.
class TPayments : public TBookingPaymentsStub
{
public:
    int Shown = 0;
    // The comma operator raises the counter first and then returns a default result.
    TPaymentsResult ShowPayments(const TPaymentsRequest&) override { return ++Shown, TPaymentsResult{}; }
};

// The mobile job flow as a device would run it: the user confirms, the linked request is applied.
class TJobs : public ICheckOutMobileJobs
{
public:
    // False plays the user closing the job window without confirming.
    bool Confirm = true;
    // How often the user confirms (a failed send may be tried again), and whether the last is sent.
    int Confirmations = 1;
    // Reported back as Created, after the confirmations have already run.
    bool Sent = true;
    QList<TJobRequest> Requests;
    // Records the request before anything else, so a cancelled job can be examined too. Confirming
    // calls the request's own callback with its own linked request.
    TJobResult CreateJob(const TJobRequest& ARequest) override
    {
        Requests << ARequest;
        if (!Confirm)
            return {};
        // With two confirmations the callback runs twice for one job, which is how the tests show
        // that a repeated send does not extend twice.
        for (int i = 0; i < Confirmations; ++i)
            ARequest.OnConfirm(ARequest.LinkedRequest);
        TJobResult result;
        result.Created = Sent;
        return result;
    }
    void DisplayMobileJobList(const QString&) override {}
};

// B1 on hire from day 60000 09:00 to day 60030 17:00, priced on "tf-std-a" for a cash customer,
// extended through the real booking engine on the in-process server.
class BkExtensionTest : public BookingScreensTest
{
protected:
    // Puts the booking and its vehicle on hire and registers the collaborators the dialog and the
    // booking look up. The deposit starts at 0; the test of payment reminders sets its own.
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        Exec(QStringLiteral(
            "update \"Booking\" set \"Status\" = 'ON HIRE', \"Tariff No Used\" = 'tf-std-a', \"Required Group\" = 'A', "
            "\"Required Rate\" = 'STD', \"Cust is an Account\" = 0, \"Required Deposit\" = 0, PendingReCalc = 0"));
        Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'ON HIRE'"));
        // These lambdas hand out addresses of fixture members, so the registrations must not
        // outlive the fixture.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingPayments>([this] { return &m_payments; }));
        m_registrations.Add(
            TUIManagerRegistry::Register<IBookingRequestNotes>([] { return TBookingRequestNotes::GetInstance(); }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingMobileJobs>([this] { return &m_mobile; }));
        m_registrations.Add(TUIManagerRegistry::Register<ICheckOutMobileJobs>([this] { return &m_jobs; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingValidationDialog>(
            [] { return TBookingValidationDialog::GetInstance(); }));
        // The vehicle's validation window is gone through with OK.
        m_presenter.OnForm = [](TForm&) { return mrOk; };
    }
    void TearDown() override
    {
        // The registrations go first, then the cache, which was built on the application's client,
        // and last the base fixture.
        m_registrations.Clear();
        m_cache.reset();
        BookingScreensTest::TearDown();
    }
    // Loads the booking anew from the database, so a case must make its SQL changes before calling
    // this.
    std::unique_ptr<TCSBOOKING> Module()
    {
        QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
        // Kept in the fixture because it has to live on after this method returns the booking.
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QStringLiteral("HQ"));
        auto dm = Loaded();
        // Fixes the present at noon on day 60002, inside the hire from 60000 to 60030, so the
        // results do not depend on the day the tests run.
        dm->Clock = [] { return At(60002, 12); };
        dm->LoadBookingClient(QStringLiteral("#C1"));
        // Drops messages raised while loading, so Told sees what the dialog says.
        m_presenter.Messages.clear();
        return dm;
    }
    // Searches the whole list, as the expected message need not be the last one.
    bool Told(const QString& AText) const
    {
        for (const auto& m : m_presenter.Messages)
            if (m.Text == AText)
                return true;
        return false;
    }
    // Date and time as one text, for comparing the stored moment before and after a step.
    QString ChargeTo()
    {
        return Value(QStringLiteral("select \"Required CI Date\" || ' ' || \"Required CI Time\" from \"Booking\""));
    }
    // Returns the first column of the first row, so the SQL must yield at least one.
    double Number(const QString& ASql)
    {
        TMWClientQuery q;
        q.SetClient(&m_app->Client());
        q.SetSQL(ASql);
        q.Open();
        return q.Fields()[0]->AsFloat();
    }

    TPayments m_payments;
    TBookingMobileJobsDouble m_mobile;
    TJobs m_jobs;
    std::unique_ptr<TLookupCache> m_cache;
};

// Types a period in one of two boxes. "Extend by" counts from the current end, 60030 17:00, and
// "booking length" from the start, 60000 09:00. Leaving the box replaces the text with whole days.
TEST_F(BkExtensionTest, PeriodBoxesMoveTheNewMomentFromTheirOwnBaseAndShowWholeDaysOnLeaving)
{
    struct TCase
    {
        const char* Box;
        const char* Text;
        TDateTime Expected;
        // Null means the day count is worked out in the loop, as for a month, whose length depends
        // on the calendar.
        const char* ShownOnLeaving;
    };
    // IncMonth moves the date and the 09:00 is added back as 9/24 of a day.
    const TDateTime oneMonthOn(IncMonth(TDateTime(60000), 1).Value() + 9.0 / 24);
    // "2W" adds 14 days to 60030 17:00 and gives 60044 17:00. "10d" counted from 60000 09:00 gives
    // 60010 09:00, which is before the present end of the hire.
    const TCase cases[] = {
        {"extend by", "2W", At(60044, 17), "14"},
        {"booking length", "1M", oneMonthOn, nullptr},
        {"booking length", "10d", At(60010, 9), "10"},
        // A text that names no period leaves the moment where it was.
        {"extend by", "abc", At(60030, 17), "0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Box) + " " + c.Text);
        auto dm = Module();
        TfrmBkExtension dialog(dm.get());
        dialog.Prepare();
        const bool extendBy = QByteArray(c.Box) == "extend by";
        QLineEdit* box = extendBy ? dialog.edExtendBy : dialog.edBookingLength;
        box->setText(QString::fromLatin1(c.Text));
        extendBy ? dialog.ExtendByTyped(box->text()) : dialog.BookingLengthTyped(box->text());
        // Day fractions are not exact in binary, so a difference of 1e-6 days, under a tenth of a
        // second, is allowed.
        EXPECT_NEAR(dialog.NewChargeTo().Value(), c.Expected.Value(), 1e-6);
        extendBy ? dialog.ExtendByLeft() : dialog.BookingLengthLeft();
        // Both ends are cut to whole days before subtracting, so the time of day does not affect
        // the number shown.
        const QString days =
            QString::number(qint64(std::floor(c.Expected.Value()) - std::floor(extendBy ? 60030.0 : 60000.0)));
        EXPECT_EQ(box->text(), c.ShownOnLeaving ? QString::fromLatin1(c.ShownOnLeaving) : days);
    }
}

// Clicks OK with five kinds of booking and new moment, and checks the outcome in the dialog, the
// stored extension, the notes and the payment reminder.
TEST_F(BkExtensionTest, OkRunsTheEnginesRefusalsThenExtendsOrAsksTheSupplier)
{
    // Switched on for all the cases, so a missing reminder comes from the case itself: an account
    // customer, a refusal or the broker route.
    QuorvelConfigManager()->PaymentSettingsConfigGroup()->SetPaymentEnsurePaymentIsTakenBeforeCheckout(true);
    struct TCase
    {
        const char* Name;
        bool Broker;
        int Account;
        TDateTime NewChargeTo;
        // Empty when OK is expected to be accepted.
        QString Refusal;
        bool Extended;
        int Notes;
        bool PaymentPrompt;
    };
    // The refusals cover an unchanged end, 60030 17:00, and a moment before the start, 59999
    // 09:00. The broker case is accepted but extends nothing and leaves one note.
    const TCase cases[] = {
        {"a cash hire two days longer", false, 0, At(60032, 12), QString(), true, 0, true},
        {"an account hire", false, -1, At(60032, 12), QString(), true, 0, false},
        {"the same moment", false, 0, At(60030, 17),
         QStringLiteral("The new Check In Date/Time is the same as the current one."), false, 0, false},
        {"before charge-from", false, 0, At(59999, 9),
         QStringLiteral("The new Check In Date/Time cannot be less than the Booking Check Out Date/Time"), false, 0,
         false},
        {"a broker-network installation", true, 0, At(60032, 12), QString(), false, 1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // An accepted case stores an extension and moves the end date, so the rows are cleared and
        // the dates put back for the next one.
        Exec(QStringLiteral("delete from \"BookingExtensions\""));
        Exec(QStringLiteral("delete from notes_history"));
        // The deposit not yet taken is the balance a cash hire is reminded of.
        Exec(QStringLiteral("update \"Booking\" set \"Required CI Date\" = 60030, \"Required CI Time\" = '17:00:00', "
                            "\"Cust is an Account\" = %1, "
                            "\"Required Deposit\" = 50")
                 .arg(c.Account));
        // The vehicle row holds its own return date and time, which must agree with the booking's
        // again.
        Exec(QStringLiteral("update \"BookVehicle\" set \"ReturnDate\" = 60030, \"ReturnTime\" = '17:00:00'"));
        m_payments.Shown = 0;
        auto dm = Module();
        dm->BrokerSystem = c.Broker;
        TfrmBkExtension dialog(dm.get());
        dialog.Prepare();
        dialog.SetNewChargeTo(c.NewChargeTo);
        dialog.edNotes->setText(QStringLiteral("Customer phoned"));
        // Taken before OK, for the cases that must leave the stored end untouched.
        const QString before = ChargeTo();
        dialog.OKClicked();
        // The dialog must end with mrOk exactly when no refusal is expected. The broker case does
        // so as well, although the booking is not extended.
        EXPECT_EQ(dialog.ModalResult() == mrOk, c.Refusal.isEmpty()) << LastMessage().toStdString();
        if (!c.Refusal.isEmpty())
            EXPECT_TRUE(Told(c.Refusal)) << LastMessage().toStdString();
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"BookingExtensions\"")),
                  c.Extended ? QStringLiteral("1") : QStringLiteral("0"));
        if (c.Extended) {
            // Date and time are stored in separate columns: noon on day 60032 is 60032.5, checked
            // as 60032 here and as the remaining half day in the time column.
            EXPECT_EQ(Number(QStringLiteral("select \"Required CI Date\" from \"Booking\"")),
                      std::floor(c.NewChargeTo.Value()));
            EXPECT_EQ(Value(QStringLiteral("select \"Required CI Time\" from \"Booking\"")),
                      TimeToStr(TDateTime(c.NewChargeTo.Value() - std::floor(c.NewChargeTo.Value()))));
        } else {
            EXPECT_EQ(ChargeTo(), before);
        }
        // The broker route is seen by its note of type EXTENSION, where the other accepted cases
        // store an extension row.
        EXPECT_EQ(Value(QStringLiteral("select count(*) from notes_history where entity_pkey = 'B1' and "
                                       "notes_history_type_pkey = 'EXTENSION'")),
                  QString::number(c.Notes));
        // The message and the opening of the payments window go together: both for the cash hire,
        // neither for the rest.
        EXPECT_EQ(Told(QStringLiteral("You should take payment for this extension")), c.PaymentPrompt);
        EXPECT_EQ(m_payments.Shown, c.PaymentPrompt ? 1 : 0);
    }
}

// Checks that the button follows the mobile service's answer, what the job request contains, and
// that a cancelled job extends nothing.
TEST_F(BkExtensionTest, MobileSigningWaitsForTheMobileServiceAndExtendsWhenTheJobIsConfirmed)
{
    struct TCase
    {
        const char* Name;
        bool MobileAvailable;
        bool Confirmed;
        bool Enabled;
        bool Extended;
    };
    const TCase cases[] = {
        {"mobile not available", false, true, false, false},
        {"the job confirmed", true, true, true, true},
        {"the job window cancelled", true, false, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(QStringLiteral("delete from \"BookingExtensions\""));
        Exec(QStringLiteral("update \"Booking\" set \"Required CI Date\" = 60030, \"Required CI Time\" = '17:00:00'"));
        m_jobs.Requests.clear();
        m_jobs.Confirm = c.Confirmed;
        auto dm = Module();
        // Plays the service's reply on the booking before the dialog is built. Without it the
        // button has to stay disabled.
        if (c.MobileAvailable)
            dm->OnMobileStatusReply();
        TfrmBkExtension dialog(dm.get());
        dialog.Prepare();
        EXPECT_EQ(dialog.btnMobileSigning->isEnabled(), c.Enabled);
        // The remaining steps need the button, so the unavailable case ends here.
        if (!c.Enabled)
            continue;
        dialog.SetNewChargeTo(At(60033, 10));
        dialog.edNotes->setText(QStringLiteral("Signed on the device"));
        dialog.MobileSigningClicked();
        // An assertion rather than an expectation, because the lines below read element 0.
        ASSERT_EQ(m_jobs.Requests.size(), 1);
        EXPECT_EQ(m_jobs.Requests[0].Stage, QStringLiteral("EXTENSION"));
        EXPECT_EQ(m_jobs.Requests[0].BookingNo, QStringLiteral("B1"));
        // The linked request is JSON text that carries the new moment as a day number and the
        // typed notes as the reason, enough to apply the extension on confirmation.
        const QJsonObject request = QJsonDocument::fromJson(m_jobs.Requests[0].LinkedRequest.toUtf8()).object();
        EXPECT_NEAR(request.value(QStringLiteral("date")).toDouble(), At(60033, 10).Value(), 1e-6);
        EXPECT_EQ(request.value(QStringLiteral("reason")).toString(), QStringLiteral("Signed on the device"));
        // Cancelling the job window leaves the dialog without mrOk, and the checks below find the
        // end still on 60030 and no extension stored.
        EXPECT_EQ(dialog.ModalResult() == mrOk, c.Extended) << LastMessage().toStdString();
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"BookingExtensions\"")),
                  c.Extended ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(Number(QStringLiteral("select \"Required CI Date\" from \"Booking\"")),
                  c.Extended ? 60033.0 : 60030.0);
    }
}

// The extension waits for the job: a confirmed job the portal does not create leaves the
// booking as it was, on screen and stored; a send tried again extends once.
TEST_F(BkExtensionTest, AMobileExtensionWhoseJobIsNotCreatedIsTakenBack)
{
    // Here Confirmations and Sent vary independently, so the callback may run once or twice before
    // the job turns out created or not.
    struct TCase
    {
        const char* Name;
        int Confirmations;
        bool Sent;
        const char* Extensions; // stored rows afterwards
    };
    // The second and third cases both confirm twice. Not created leaves no row; created leaves
    // one, not two.
    const TCase cases[] = {
        {"confirmed, the job not created", 1, false, "0"},
        {"sent again, then not created", 2, false, "0"},
        {"sent again, then created", 2, true, "1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(QStringLiteral("delete from \"BookingExtensions\""));
        Exec(QStringLiteral("update \"Booking\" set \"Required CI Date\" = 60030, \"Required CI Time\" = '17:00:00'"));
        m_jobs.Requests.clear();
        m_jobs.Confirm = true;
        m_jobs.Confirmations = c.Confirmations;
        m_jobs.Sent = c.Sent;
        auto dm = Module();
        dm->OnMobileStatusReply();
        // Kept as text from the loaded dataset, to show later that the price is back as well as
        // the date.
        const QString grossBefore = dm->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsString();
        // The extension dataset may be closed, in which case it counts as 0 rows, so the numbers
        // before and after can be compared.
        auto extensionRows = [&] { return dm->qryBKExtension()->Active() ? dm->qryBKExtension()->RecordCount() : 0; };
        const int extensionRowsBefore = extensionRows();
        TfrmBkExtension dialog(dm.get());
        dialog.Prepare();
        dialog.SetNewChargeTo(At(60033, 10));
        dialog.edNotes->setText(QStringLiteral("Signed on the device"));
        dialog.MobileSigningClicked();
        EXPECT_EQ(dialog.ModalResult() == mrOk, c.Sent);
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"BookingExtensions\"")),
                  QString::fromLatin1(c.Extensions));
        EXPECT_EQ(Number(QStringLiteral("select \"Required CI Date\" from \"Booking\"")), c.Sent ? 60033.0 : 60030.0);
        // Read from the booking in memory, whereas the check before it reads the database; the two
        // must agree.
        const double onScreen = dm->qryBooking()->FieldByName(QStringLiteral("Required CI Date"))->AsFloat();
        EXPECT_EQ(onScreen, c.Sent ? 60033.0 : 60030.0);
        // For a job that was not created, the price and the extension rows in memory must be back
        // at their earlier values too.
        if (!c.Sent) {
            EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsString(), grossBefore);
            EXPECT_EQ(extensionRows(), extensionRowsBefore);
            // A later save of the booking stores none of it.
            dm->SaveBooking();
            // Saving would write out leftover changes held in memory, so unchanged rows after it
            // show that the extension was really taken back.
            EXPECT_EQ(Value(QStringLiteral("select count(*) from \"BookingExtensions\"")), QStringLiteral("0"));
            EXPECT_EQ(Number(QStringLiteral("select \"Required CI Date\" from \"Booking\"")), 60030.0);
        }
    }
}

} // namespace
