/*
 * Drives the accident report windows through their own actions and buttons, and checks the
 * messages, the posts and the stored rows that result. The fixture swaps the password prompt and
 * the web page fetcher for local functions that count or record their calls, and puts the real
 * ones back afterwards. Modal windows do not wait for a user: the presenter hands each form to the
 * test's callback, which acts on it and returns the modal result.
 */
#include "ClaimsFixture.h"

#include "Source/claims/UfrmPersonalInjuryClaimReportedList.h"
#include "Source/claims/UfrmPersonalInjuryClaimReporting.h"
#include "Source/claims/UfrmPersonalInjuryClaimReportingAdditionalDrivers.h"
#include "Source/claims/uPersonalInjuryClaim.h"
#include "Source/claims/uPersonalInjuryClaimReportingUIManager.h"
#include "Source/help/uWebPane.h"
#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "memtable/DataSet.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/DataGrid.h"
#include "vcl/DateTimeFormat.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace {

const QString AgreeFirst = QStringLiteral("The client must agree for the data to be sent.");
const QString Logged = QStringLiteral("The report has been successfully logged.");

// The report windows over the in-process server; the sign-off is answered by the user "user-1"
// unless a test refuses it.
class PersonalInjuryClaimScreensTest : public ClaimsTest
{
protected:
    void SetUp() override
    {
        ClaimsTest::SetUp();
        if (IsSkipped())
            return;
        // The hooks are static and outlive the test, so the originals are kept for TearDown.
        m_signOff = TPersonalInjuryClaimReportingUIManager::SignOff();
        // Counts the call before it may throw, so a refused sign-off is counted as well.
        TPersonalInjuryClaimReportingUIManager::SignOff() = [this] {
            ++SignOffs;
            // Emptying Signer is how a test plays a refused password: the exception takes the same
            // path as a real refusal.
            if (Signer.isEmpty())
                throw Exception(QStringLiteral("User not authorised"));
            return Signer;
        };
        m_fetcher = TWebPane::Fetcher();
        // Pages come from memory, so no network is needed, and the recorded addresses show how
        // often a pane really navigated.
        TWebPane::Fetcher() = [this](const QString& AURL) {
            Fetched << AURL;
            return QByteArray("<html><body>page</body></html>");
        };
    }
    void TearDown() override
    {
        // A skipped SetUp saved nothing. Without this test an empty function would be installed as
        // the hook.
        if (m_signOff)
            TPersonalInjuryClaimReportingUIManager::SignOff() = m_signOff;
        if (m_fetcher)
            TWebPane::Fetcher() = m_fetcher;
        ClaimsTest::TearDown();
    }
    // Fills what the client and vehicle leave empty, as the desk would (through the dataset the
    // window's edits show).
    static void Complete(TfrmPersonalInjuryClaimReporting& AForm)
    {
        // Writes through the claim, not the edits. Driver, make and model are left alone because
        // Prepare has already filled them from the client and the vehicle.
        TPersonalInjuryClaim* claim = AForm.Claim();
        // Half an hour before the test runs, so the accident lies in the past whatever the day.
        claim->SetAccidentDate(IncMinute(Now(), -30));
        claim->SetAccidentLocation(QStringLiteral("Mill Lane roundabout"));
        claim->SetAccidentCircumstances(QStringLiteral("Hit from behind at the lights"));
        claim->SetVehicleDamageDetails(QStringLiteral("Rear bumper"));
    }
    // A new report of booking B1001 for client #C1001 and vehicle DM24 ABC, shown.
    struct TReportWindow
    {
        // Declared before the form on purpose: members are destroyed in reverse order, so the form
        // goes while the claim it points to still exists.
        std::unique_ptr<TPersonalInjuryClaim> Claim;
        std::unique_ptr<TfrmPersonalInjuryClaimReporting> Form;
    };
    static TReportWindow NewReport()
    {
        TReportWindow window;
        window.Claim = PersonalInjuryClaimManager()->NewClaim();
        window.Form = std::make_unique<TfrmPersonalInjuryClaimReporting>(
            window.Claim.get(), QStringLiteral("B1001"), QStringLiteral("#C1001"), QStringLiteral("DM24 ABC"));
        window.Form->Prepare(true);
        // The form has to be shown, because isVisible on its toolbar actions is checked later.
        window.Form->show();
        return window;
    }
    // Counts rows in the database, so it sees what was stored and not what a window holds.
    int Claims(const char* ABookingNo = "B1001")
    {
        return Count(QStringLiteral("select count(*) from PERSONAL_INJURY_CLAIM where BOOKING_NO = ?"),
                     {QString::fromLatin1(ABookingNo)});
    }

    QString Signer = QStringLiteral("user-1");
    int SignOffs = 0;
    QStringList Fetched;

private:
    TPersonalInjuryClaimReportingUIManager::TSignOff m_signOff;
    TWebPane::TFetcher m_fetcher;
};

// Covers what Prepare does for a new report: names from the client, make and registration from the
// vehicle, the details page in front and the colours of the fields.
TEST_F(PersonalInjuryClaimScreensTest, ANewReportIsFilledFromTheBookingAndMarksItsRequiredFields)
{
    TReportWindow window = NewReport();
    TfrmPersonalInjuryClaimReporting& form = *window.Form;
    EXPECT_EQ(form.Caption(), QStringLiteral("Accident Details Report"));
    EXPECT_EQ(form.edFirstName->text(), QStringLiteral("ANNA"));
    EXPECT_EQ(form.edMake->text(), QStringLiteral("Corvan"));
    EXPECT_EQ(form.edRegNo->text(), QStringLiteral("DM24 ABC"));
    EXPECT_EQ(form.pcMain->currentWidget(), form.tsDetails);
    EXPECT_TRUE(form.acSendDetails->isVisible());
    EXPECT_FALSE(form.acAccidentDetails->isEnabled());
    // Required fields are yellow, the others are not.
    EXPECT_EQ(GetControlColor(form.edLocation), clYellow);
    // The date of birth is required while the county and the known injuries are optional, so the
    // colours are checked in both directions.
    EXPECT_EQ(GetControlColor(form.dedDOB), clYellow);
    EXPECT_NE(GetControlColor(form.edCounty), clYellow);
    EXPECT_NE(GetControlColor(form.mmInjuries), clYellow);
    EXPECT_FALSE(form.ckAgree->isChecked());
    // The picture is for looking at only. The result of save is ignored, so a missing folder does
    // not fail the test.
    form.grab().save(QStringLiteral("/tmp/s25d/claim-report.png"));
}

// Sends twice, each time with one thing missing, to show the order of the checks in SendDetails.
TEST_F(PersonalInjuryClaimScreensTest, SendDetailsNeedsTheAgreementThenTheMandatoryFieldsAndSendsNothingBefore)
{
    TReportWindow window = NewReport();
    TfrmPersonalInjuryClaimReporting& form = *window.Form;
    // All fields are complete at the first attempt, so the missing agreement is the one thing that
    // can stop it.
    Complete(form);
    form.acSendDetails->trigger();
    EXPECT_EQ(Messages, QStringList{AgreeFirst});
    form.ckAgree->setChecked(true);
    // The damage is required: emptied, the mandatory check stops the send.
    form.Claim()->SetVehicleDamageDetails(QString());
    // Emptying the claim's field shows in the memo at once, which proves that the edit is bound to
    // the dataset and holds no copy.
    EXPECT_EQ(form.mmDamage->toPlainText(), QString());
    // Drops the message of the first attempt so that the next comparison sees the second alone.
    Messages.clear();
    form.acSendDetails->trigger();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Please check mandatory Fields")});
    // The mandatory check stops the send before the password, the service and the database are
    // reached, so all three counts stay at 0.
    EXPECT_EQ(SignOffs, 0);
    EXPECT_EQ(PostsReceived(), 0);
    EXPECT_EQ(Claims(), 0);
    EXPECT_TRUE(form.Editable());
}

// Follows one complete report through to the service, the table and the read-only window.
TEST_F(PersonalInjuryClaimScreensTest, ASentReportIsSignedOffStoredAndBecomesReadOnly)
{
    TReportWindow window = NewReport();
    TfrmPersonalInjuryClaimReporting& form = *window.Form;
    Complete(form);
    form.ckAgree->setChecked(true);
    form.acSendDetails->trigger();
    EXPECT_EQ(Messages, QStringList{Logged});
    EXPECT_EQ(SignOffs, 1);
    EXPECT_EQ(PostsReceived(), 1);
    // A report that was accepted has status 2. The signer and the location in the condition show
    // that the row holds this window's data.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from PERSONAL_INJURY_CLAIM where BOOKING_NO = 'B1001' and "
                                   "SYSTEM_STATUS = 2 and SALES_PERSON_ID = 'user-1' and ACCIDENT_LOCATION = "
                                   "'Mill Lane roundabout'")),
              1);
    EXPECT_FALSE(form.acSendDetails->isVisible());
    EXPECT_FALSE(form.Editable());
    // One sample from each group plus the agreement panel, since SetEditable works through the
    // three groups in turn.
    for (QWidget* control : std::initializer_list<QWidget*>{form.edLocation, form.mmDamage, form.edFirstName,
                                                             form.btnPopulateClient, form.pnlAgree})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(GetControlColor(form.pnlAgree), clBtnFace);
    form.grab().save(QStringLiteral("/tmp/s25d/claim-sent.png"));
}

// Fails the same window in two ways, one after the other, and expects it to remain usable after
// both.
TEST_F(PersonalInjuryClaimScreensTest, ARefusedSignOffOrAnUnreachableServiceKeepsTheReportEditable)
{
    TReportWindow window = NewReport();
    TfrmPersonalInjuryClaimReporting& form = *window.Form;
    Complete(form);
    form.ckAgree->setChecked(true);
    // The sign-off now throws. SendDetails catches that and sets an empty signer, so the message
    // expected below comes from the claim's validation and not from the exception.
    Signer.clear();
    form.acSendDetails->trigger();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("A user must sign this off, the password must be valid.")});
    EXPECT_EQ(PostsReceived(), 0);
    EXPECT_TRUE(form.Editable());

    Signer = QStringLiteral("user-1");
    // Points at a loopback port where nothing is expected to listen, so the connection fails
    // without leaving the machine.
    SetClaimAddress(QStringLiteral("https://127.0.0.1:1/accident/claim/logclaim"));
    Messages.clear();
    form.acSendDetails->trigger();
    // An ASSERT, because the next line reads the first message and must not run on an empty list.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QLatin1String("It has not been possible to send the claim data at this time.  ")))
        << Messages[0].toStdString();
    EXPECT_TRUE(form.Editable());
    EXPECT_TRUE(form.acSendDetails->isVisible());
    // The report is stored although it could not be sent: status 1 marks it, against 2 for one
    // that was accepted.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from PERSONAL_INJURY_CLAIM where SYSTEM_STATUS = 1")), 1);
}

// Moves through the pages with the toolbar and counts the fetches that this causes.
TEST_F(PersonalInjuryClaimScreensTest, TheDocumentPanesFollowTheirSettingsAndTheToolbarSwitchesPages)
{
    std::unique_ptr<TPersonalInjuryClaim> claim = PersonalInjuryClaimManager()->NewClaim();
    // Client and registration are empty, which makes Prepare skip both lookups; the pages do not
    // depend on them.
    TfrmPersonalInjuryClaimReporting form(claim.get(), QStringLiteral("B1001"), QString(), QString());
    form.Prepare(true);
    // The address is written after Prepare, so the test also shows that it is read when the action
    // is triggered.
    QuorvelConfigManager()
        ->FindRepository(QuorvelDBSettings())
        ->WriteString(QStringLiteral("PERSONAL_INJURY_CLAIM_URL_DOC_FAQ"), nullptr,
                      QStringLiteral("http://claims.test/accidentclaim/content/docs/faq.html"));
    form.acFAQ->trigger();
    EXPECT_EQ(form.pcMain->currentWidget(), form.tsFAQ);
    EXPECT_TRUE(form.acAccidentDetails->isEnabled());
    EXPECT_FALSE(form.acSendDetails->isEnabled());
    // The sequence is F.A.Q., details, F.A.Q., selling notes: three document pages opened but two
    // fetches expected, because the F.A.Q. pane still holds its address.
    form.acAccidentDetails->trigger();
    form.acFAQ->trigger();
    form.acSellingNotes->trigger();
    EXPECT_EQ(form.pcMain->currentWidget(), form.tsSellingNotes);
    form.acAccidentDetails->trigger();
    EXPECT_EQ(form.pcMain->currentWidget(), form.tsDetails);
    EXPECT_TRUE(form.acSendDetails->isEnabled());
    // The F.A.Q. page is fetched once: the pane already shows it the second time.
    ASSERT_EQ(Fetched.size(), 2);
    EXPECT_EQ(Fetched[0], QStringLiteral("http://claims.test/accidentclaim/content/docs/faq.html"));
    // This test does not set the selling notes address, so only its ending is compared.
    EXPECT_TRUE(Fetched[1].endsWith(QLatin1String("/accidentclaim/content/docs/selling_notes.html")));
}

// Runs the lookup from the button to the claim: the drivers are loaded, the picker opens, Select
// is clicked and the claim's driver changes.
TEST_F(PersonalInjuryClaimScreensTest, TheAdditionalDriverChosenBecomesTheClaimsDriver)
{
    // Name holds the surname and Name2 the first name. The phone columns are left out on purpose,
    // for the last check of the test.
    Sql(QStringLiteral("insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\", \"Name2\", "
                       "\"Contact Town\") values ('#C77', 'P', 'DRIVER', 'DAN', 'Southam')"));
    Sql(QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values "
                       "('AD1', 'B1001', '#C77')"));
    std::unique_ptr<TPersonalInjuryClaim> claim = PersonalInjuryClaimManager()->NewClaim();
    TfrmPersonalInjuryClaimReporting form(claim.get(), QStringLiteral("B1001"), QStringLiteral("#C1001"),
                                          QStringLiteral("DM24 ABC"));
    form.Prepare(true);
    // Runs in place of the modal loop, while the picker still exists, so its button can be clicked
    // here.
    m_presenter.OnForm = [](TForm& AForm) {
        auto* pick = dynamic_cast<TfrmPersonalInjuryClaimReportingAdditionalDrivers*>(&AForm);
        // EXPECT does not stop the callback, so the pointer is tested again before it is used.
        EXPECT_NE(pick, nullptr);
        if (pick) {
            EXPECT_EQ(pick->Caption(), QStringLiteral("Additional Drivers"));
            pick->btnSelect->click();
        }
        // LookupAdditionalDrivers ignores the modal result; the driver was already taken over when
        // Select was clicked.
        return mrNone;
    };
    form.btnLookupAdditionalDrivers->click();
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmPersonalInjuryClaimReportingAdditionalDrivers")});
    EXPECT_EQ(claim->GetDriverFirstName(), QStringLiteral("DAN"));
    EXPECT_EQ(claim->GetDriverSurname(), QStringLiteral("DRIVER"));
    EXPECT_EQ(claim->GetDriverAddressTown(), QStringLiteral("Southam"));
    // The chosen client has no phone, so a number kept from the earlier driver would show up here.
    // Populating has to clear what the new client lacks.
    EXPECT_EQ(claim->GetDriverTelNo(), QString());
}

// Runs the same path twice, once closing the new report unsent and once sending it. The list must
// open after the report in both cases.
TEST_F(PersonalInjuryClaimScreensTest, ReportAccidentOnABookingWithoutReportsOpensANewOneFirst)
{
    struct Case
    {
        const char* Name;
        bool Send;
        int Rows;
    };
    for (const Case& c : {Case{"closed without sending", false, 0}, Case{"sent", true, 1}}) {
        SCOPED_TRACE(c.Name);
        // Each case needs a booking without reports, as this is what makes the new report open
        // first.
        Sql(QStringLiteral("delete from PERSONAL_INJURY_CLAIM"));
        m_presenter.Forms.clear();
        // Starts at -1 so that a list that never opened differs from one that opened with 0 rows.
        int listed = -1;
        // Called once for each window. The cast tells which one it is: the report is filled or
        // left alone, the list only has its rows counted. It captures the loop's variables by
        // reference and is therefore set anew for every case.
        m_presenter.OnForm = [&](TForm& AForm) {
            if (auto* report = dynamic_cast<TfrmPersonalInjuryClaimReporting*>(&AForm)) {
                EXPECT_TRUE(report->Editable());
                EXPECT_EQ(report->edFirstName->text(), QStringLiteral("ANNA"));
                if (c.Send) {
                    Complete(*report);
                    report->ckAgree->setChecked(true);
                    report->acSendDetails->trigger();
                }
                // The report returns mrCancel in both cases, as its Close action does, so the list
                // cannot depend on that result to open.
                return mrCancel;
            }
            if (auto* list = dynamic_cast<TfrmPersonalInjuryClaimReportedList*>(&AForm)) {
                EXPECT_TRUE(list->acNewAccident->isVisible());
                listed = list->Reports()->RecordCount();
                if (c.Send) {
                    list->grdReports->Rebuild();
                    list->grab().save(QStringLiteral("/tmp/s25d/claim-list.png"));
                }
            }
            return mrOk;
        };
        PersonalInjuryClaimReportingUIManager()->ShowReportedClaims(QStringLiteral("B1001"), QStringLiteral("#C1001"),
                                                                    QStringLiteral("DM24 ABC"));
        // The comparison covers the order as well: the report first, then the list.
        EXPECT_EQ(m_presenter.Forms, QStringList({QStringLiteral("frmPersonalInjuryClaimReporting"),
                                                  QStringLiteral("frmPersonalInjuryClaimReportedList")}));
        EXPECT_EQ(listed, c.Rows);
        // The row count in the table must match what the list showed: 0 for the unsent report, 1
        // for the sent one.
        EXPECT_EQ(Claims(), c.Rows);
    }
}

// Covers the list that is not tied to a booking, first with one stored report and then with none.
TEST_F(PersonalInjuryClaimScreensTest, TheListOfAllReportsHasNoNewAccidentAndViewsAReportReadOnly)
{
    InsertClaim(QStringLiteral("c-1"), QStringLiteral("B7"), 2);
    // InsertClaim stores user-1 as the signer, so this row supplies the full name that the list
    // shows for the claim.
    Sql(QStringLiteral("insert into SECUSERDEFS (USERID, FULLNAME) values ('user-1', 'Desk Clerk')"));
    TfrmPersonalInjuryClaimReportedList list;
    list.PrepareAll();
    list.show();
    EXPECT_FALSE(list.acNewAccident->isVisible());
    ASSERT_EQ(list.Reports()->RecordCount(), 1);
    // The column must exist before its text is read, hence ASSERT.
    ASSERT_NE(list.grdReports->ColumnForField(QStringLiteral("fullname")), nullptr);
    EXPECT_EQ(list.grdReports->CellText(0, list.grdReports->ColumnForField(QStringLiteral("accident_date"))),
              FormatDateTime(QStringLiteral("dd/mm/yyyy"), TDateTime(46000)));
    EXPECT_EQ(list.grdReports->CellText(0, list.grdReports->ColumnForField(QStringLiteral("fullname"))),
              QStringLiteral("Desk Clerk"));
    // The stored status 2 is shown as a word.
    EXPECT_EQ(list.grdReports->CellText(0, list.grdReports->ColumnForField(QStringLiteral("Status"))), QStringLiteral("Sent"));
    // Set inside the callback and false to begin with, so the check fails if the report never
    // opens.
    bool readOnly = false;
    m_presenter.OnForm = [&](TForm& AForm) {
        if (auto* report = dynamic_cast<TfrmPersonalInjuryClaimReporting*>(&AForm)) {
            // Read while the report is open, because it is gone once the action returns.
            readOnly = !report->Editable() && !report->acSendDetails->isVisible() && !report->edLocation->isEnabled();
            EXPECT_EQ(report->edLocation->text(), QStringLiteral("Mill Lane"));
        }
        return mrCancel;
    };
    list.acViewAccident->trigger();
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmPersonalInjuryClaimReporting")});

    // An empty list: "View Accident" and "View Booking" do nothing.
    Sql(QStringLiteral("delete from PERSONAL_INJURY_CLAIM"));
    // A second list is prepared after the delete, so that it opens on the empty table instead of
    // keeping the first one's row.
    TfrmPersonalInjuryClaimReportedList empty;
    empty.PrepareAll();
    m_presenter.Forms.clear();
    empty.acViewAccident->trigger();
    empty.acViewBooking->trigger();
    // No window and no message: with no current row both actions end quietly.
    EXPECT_TRUE(m_presenter.Forms.isEmpty());
    EXPECT_TRUE(Messages.isEmpty());
}

} // namespace
