/*
 * Tests the Rival insurance from single scoring rules up to the windows, on SQLite and PostgreSQL.
 * The fixture's Add helpers write clients, bookings, drivers and rules; the tests then go through
 * the scoring manager, the service helper or the real windows and check returned values, recorded
 * messages and stored rows. Windows and prompts opened by the code under test are answered by
 * handlers on m_presenter, which must be set first and which read locals that a test changes
 * between steps. Scoring and the booking check depend on the demonstration scheme's rules and
 * bands, except where a test replaces the rules.
 */
#include "ClientServerTest.h"
#include "RecordedDialogs.h"
#include "InsuranceScreenshot.h"

#include "AppServer/ServerValues.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uQVExceptions.h"
#include "TestApplication.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/insurance/UfrmRivalInsuranceExcesses.h"
#include "Source/insurance/UfrmRivalInsuranceQuestions.h"
#include "Source/insurance/UfrmRivalInsuranceValidation.h"
#include "Source/insurance/UfrmRivalScoringSettings.h"
#include "Source/insurance/UfrmRivalSetup.h"
#include "Source/insurance/uRivalInsuranceScoring.h"
#include "Source/insurance/uRivalInsuranceScoringServiceHelper.h"
#include "Source/insurance/uRivalInsuranceUIManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "vcl/Classes.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberFormat.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// The keys a test passes to the Add helpers are stored as given, so it links a booking to its
// hirer and drivers simply by repeating them.
class RivalScoringServerTest : public ClientServerTest, public TRecordedDialogs
{
protected:
    bool UsesSettingGroups() const override { return true; }
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class({.KeyInfix = QStringLiteral("T")});
    }
    void TearDown() override
    {
        // The helper is a singleton, so it is freed before the base class takes down what the test
        // ran on.
        TRivalInsuranceScoringServiceHelper::FreeInstance();
        ClientServerTest::TearDown();
    }
    // A driver born AAge years and 30 days ago who passed his test AExperience years and 30 days ago.
    void AddClient(const char* ANo, const char* AName, int AAge, int AExperience, int AStatus)
    {
        // The extra 30 days keep the date clear of the birthday: AAge 40 means 40 whole years
        // whatever day the test runs. An AExperience of 0 is a test passed 30 days ago.
        const QDate today = Now().ToQDate();
        // Name2 is TEST for every client, which is why results name the drivers TEST HIRER or TEST
        // YOUNG.
        Sql(QStringLiteral("insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\", \"Name2\", DOB, "
                           "\"Date of Test\", EMPLOYMENT_STATUS) values (?, 'P', ?, 'TEST', ?, ?, ?)"),
            {QString::fromLatin1(ANo), QString::fromLatin1(AName),
             TDateTime::FromQDate(today.addYears(-AAge).addDays(-30)).Value(),
             TDateTime::FromQDate(today.addYears(-AExperience).addDays(-30)).Value(), AStatus});
    }
    // The flag is stored as -1 for true and 0 for false. When it is set the hirer is not scored,
    // and only the drivers added to the booking count.
    void AddBooking(const char* ABookingNo, const char* AClientNo, bool AClientNotDriver)
    {
        Sql(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Client Not Driver\") "
                           "values (?, 'BOOKING', ?, ?)"),
            {QString::fromLatin1(ABookingNo), QString::fromLatin1(AClientNo), AClientNotDriver ? -1 : 0});
    }
    // Adds a driver besides the hirer, who needs no row here because the booking itself names him.
    void AddDriver(const char* AKey, const char* ABookingNo, const char* AClientNo)
    {
        Sql(QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values "
                           "(?, ?, ?)"),
            {QString::fromLatin1(AKey), QString::fromLatin1(ABookingNo), QString::fromLatin1(AClientNo)});
    }
    // A range rule gives AMin and AMax and a null AActual; a list rule leaves both bounds null and
    // gives the text to match.
    void AddRule(const char* AId, const char* ARule, QVariant AMin, QVariant AMax, int AScore, QVariant AActual)
    {
        Sql(QStringLiteral("insert into RIVAL_SCORING_RULE (ID, RULE_NAME, MIN_VALUE, MAX_VALUE, SCORE, ACTUAL_VALUE) "
                           "values (?, ?, ?, ?, ?, ?)"),
            {QString::fromLatin1(AId), QString::fromLatin1(ARule), AMin, AMax, AScore, AActual});
    }
    // Gives each history row as "action|comments", oldest first, so a booking's second check is at
    // index 1.
    QStringList Log(const QString& ABookingNo)
    {
        QStringList rows;
        for (const QVariantList& row :
             SelectRows(QStringLiteral("select INSURANCE_ACTION, COMMENTS from BOOKING_INSURANCE_HISTORY where "
                                       "BOOKING_NO = ? order by INSURANCE_ACTION_DT"),
                        {ABookingNo}))
            rows << row.value(0).toString() + u'|' + row.value(1).toString();
        return rows;
    }
};

using RivalScoringTest = ClientServerBackendTest<RivalScoringServerTest>;

TEST_P(RivalScoringTest, NumericRulesHoldTheirLowerBoundAndListRulesIgnoreCase)
{
    // The scheme's own rules would add to the count and the scores, so the test works with just
    // its five rows.
    Sql(QStringLiteral("delete from RIVAL_SCORING_RULE"));
    AddRule("a1", "DRIVER_AGE", 17, 25, 10, QVariant());
    AddRule("a2", "DRIVER_AGE", 25, 70, 20, QVariant());
    AddRule("e3", "EMPLOYMENT_STATUS", QVariant(), QVariant(), 7, QStringLiteral("self employed"));
    AddRule("p1", "METHOD_OF_PAYMENT", QVariant(), QVariant(), 4, QStringLiteral("CASH"));
    AddRule("q1", "O'NEIL", 0, 1, 1, QVariant());
    std::unique_ptr<TRivalInsuranceScoring> rules = RivalInsuranceScoringManager()->NewScoring();
    rules->LoadAllScoringRules();
    ASSERT_TRUE(rules->GetDataset()->Active());
    EXPECT_EQ(rules->GetDataset()->RecordCount(), 5);
    // The two ranges meet at 25 to show which one owns the bound. A range holds its lower bound
    // but not its upper: 24 scores 10, 25 already scores 20, and 70 is past both ranges and scores
    // 0.
    const struct {
        int Age, Score;
    } ages[] = {{16, 0}, {17, 10}, {24, 10}, {25, 20}, {69, 20}, {70, 0}};
    for (const auto& c : ages)
        EXPECT_EQ(rules->GetDriverAgeScore(c.Age), c.Score) << c.Age;
    // The number is turned into its text and compared with ACTUAL_VALUE without regard to case, so
    // status 3 finds the row in small letters and scores 7.
    EXPECT_EQ(rules->GetEmploymentStatusScore(3), 7);
    EXPECT_EQ(rules->GetEmploymentStatusScore(1), 0) << "no row for Full Time Employed";
    EXPECT_EQ(rules->GetMethodOfPaymentScore(1), 4);
    // A known payment method without a rule scores 0, just like a known employment status without
    // one.
    EXPECT_EQ(rules->GetMethodOfPaymentScore(2), 0);
    // Set before the call because the message for an unknown status names the driver.
    rules->DriverName = QStringLiteral("Ann Lee");
    try {
        // Status 0 is unknown, which is not the same as having no rule: it raises an exception, so
        // a driver with missing data is not scored as if he carried no risk.
        rules->GetEmploymentStatusScore(0);
        FAIL();
    } catch (const ERivalInsuranceScoring& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ann Lee has an unknown employment status. This needs to be corrected "
                                              "before the Insurance can be scored."));
    }
    try {
        rules->GetMethodOfPaymentScore(0);
        FAIL();
    } catch (const ERivalInsuranceScoring& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("This booking has an unknown payment method, or a payment has not been "
                                              "taken. This needs to be corrected before the Insurance can be "
                                              "scored."));
    }
    try {
        // The first manager already exists, having made the rules above, so the constructor itself
        // must refuse a second.
        TRivalInsuranceScoringManager second;
        FAIL() << "a second manager";
    } catch (const ERivalInsuranceScoringManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TRivalInsuranceScoringManager"));
    }
    // A quote in a rule name is part of the compared text, not the end of it.
    rules->FilterRule(QStringLiteral("O'NEIL"));
    // The count follows the filter: one row of the five is left, and the current record is that
    // row.
    EXPECT_EQ(rules->GetDataset()->RecordCount(), 1);
    EXPECT_EQ(rules->GetID(), QStringLiteral("q1"));
}

TEST_P(RivalScoringTest, TheServerScoresEachDriverAndBasesTheExcessesOnTheRiskiest)
{
    // Demonstration scheme: 30 to 69 and 10 years' test score 0 (band 500), 20 with 1 year scores
    // 30 + 20 (band 1000), unemployed adds 20.
    AddClient("#RV1", "HIRER", 40, 10, 1);
    AddClient("#RV2", "YOUNG", 20, 1, 1);
    AddClient("#RV3", "CHILD", 16, 0, 1);
    // The hirer drives too, so RB1 has two drivers to score although only one is added.
    AddBooking("RB1", "#RV1", false);
    AddDriver("RD1", "RB1", "#RV2");
    AddBooking("RB2", "#RV1", true);
    AddDriver("RD2", "RB2", "#RV3");

    QString basis, refusal;
    Currency damage, theft;
    // Starts as true so that the check for false proves the call has written it.
    bool cannot = true;
    // The caller makes the table for the scores and owns it. The same table goes into several
    // calls, and the single row after RB2, where RB1 had left two, shows that a call replaces the
    // earlier rows.
    std::unique_ptr<TkbmMemTable> scores(MemTableManager()->CreateMemTable(33));
    ASSERT_TRUE(RivalInsuranceScoringServiceHelper()->ScoreBooking(QStringLiteral("RB1"), scores.get(), basis, damage,
                                                                   theft, cannot, refusal));
    // YOUNG scores 50 against HIRER's 0, so the excesses come from his band, 1000, and not from
    // the hirer's 500. The scores are not added up over the drivers.
    EXPECT_EQ(basis, QStringLiteral("TEST YOUNG"));
    EXPECT_EQ(damage, Currency(1000));
    EXPECT_EQ(theft, Currency(1000));
    EXPECT_FALSE(cannot);
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    ASSERT_EQ(scores->RecordCount(), 2);
    scores->First();
    EXPECT_EQ(scores->FieldByName(QStringLiteral("DRIVER_NAME"))->AsString(), QStringLiteral("TEST HIRER"));
    EXPECT_EQ(scores->FieldByName(QStringLiteral("DRIVER_SCORE"))->AsInteger(), 0);
    scores->Next();
    EXPECT_EQ(scores->FieldByName(QStringLiteral("DRIVER_SCORE"))->AsInteger(), 50);

    // The hirer does not drive; the only driver is too young for the scheme.
    ASSERT_TRUE(RivalInsuranceScoringServiceHelper()->ScoreBooking(QStringLiteral("RB2"), scores.get(), basis, damage,
                                                                   theft, cannot, refusal));
    EXPECT_EQ(scores->RecordCount(), 1);
    // An age outside the scheme is an answer and not a failed call: ScoreBooking still returns
    // true and the reason comes back as text.
    EXPECT_EQ(refusal, QStringLiteral("TEST CHILD is outside the ages the scheme covers."));

    // One imaginary driver: 33, 8 years, 2 months' ID, self employed, cash, with CDW: 10 + 5 + 10 = 25.
    ASSERT_TRUE(RivalInsuranceScoringServiceHelper()->TestScoring(QStringLiteral("Driver Name"), 3, 33, 8, 2, 1, true,
                                                                  scores.get(), damage, theft, cannot, refusal));
    EXPECT_EQ(damage, Currency(400));
    EXPECT_FALSE(cannot);
    // 19, 0 years, unemployed, cash: 30 + 20 + 20 + 10 + 10 = 90 has no band.
    ASSERT_TRUE(RivalInsuranceScoringServiceHelper()->TestScoring(QStringLiteral("Driver Name"), 4, 19, 0, 2, 1, false,
                                                                  scores.get(), damage, theft, cannot, refusal));
    // A score without a band sets this flag while the call still succeeds, so callers must look at
    // it before they use the excesses.
    EXPECT_TRUE(cannot);
}

TEST_P(RivalScoringTest, ValidationRefusesTowingAndHireOrRewardAndAsksAuthorisationForAnOccupation)
{
    AddClient("#RV1", "HIRER", 40, 10, 1);
    AddBooking("RB1", "#RV1", false);
    // Towing and hire or reward each refuse the insurance, while a listed occupation only asks for
    // authorisation. The third row combines two of them to show that both flags can be set at
    // once, with one line of message for each reason.
    const struct {
        bool Towing, Reward, Occupation, Refused, Authorisation;
        int Lines;
    } cases[] = {{false, false, false, false, false, 0},
                 {true, false, false, true, false, 1},
                 {false, true, true, true, true, 2},
                 {false, false, true, false, true, 1}};
    for (const auto& c : cases) {
        QString message;
        // Both flags start as the opposite of what is expected, so a call that failed to write
        // them would fail the test. The increase starts at 5 for the same reason.
        bool refused = !c.Refused, authorisation = !c.Authorisation;
        Currency increase(5);
        ASSERT_TRUE(RivalInsuranceScoringServiceHelper()->ValidateRivalInsurance(
            QStringLiteral("RB1"), QStringLiteral("#RV1"), c.Towing, c.Reward, c.Occupation, QStringLiteral("DM24 ABC"),
            false, message, refused, authorisation, increase));
        EXPECT_EQ(refused, c.Refused);
        EXPECT_EQ(authorisation, c.Authorisation);
        // The reasons are joined by line breaks, so the parts are counted. An empty message is
        // taken as 0 separately, because splitting it would still give one part.
        EXPECT_EQ(message.isEmpty() ? 0 : message.split(QStringLiteral("\r\n")).size(), c.Lines) << message.toStdString();
        EXPECT_EQ(increase, Currency());
    }
}

// The whole check through the booking UI manager with the real windows answered by the presenter.
TEST_P(RivalScoringTest, TheBookingCheckAsksScoresAndLogsThroughTheRealWindows)
{
    AddClient("#RV1", "HIRER", 40, 10, 1);
    AddBooking("RB1", "#RV1", false);
    // The booking UI manager reaches the insurance through the IBookingInsurance interface, and
    // this names the real Rival manager as its provider. The registration is held until the test
    // ends.
    TRegistration registration =
        TUIManagerRegistry::Register<IBookingInsurance>([] { return RivalInsuranceUIManager(); });
    bool occupation = false;
    QString code;
    QStringList forms;
    // One handler serves both rounds, because it holds the locals by reference: changing
    // occupation and code is enough to change the answers. It tells the windows apart by their
    // class and notes their order in forms.
    m_presenter.OnForm = [&](TForm& AForm) -> TModalResult {
        forms << AForm.objectName();
        if (auto* questions = dynamic_cast<TfrmRivalInsuranceQuestions*>(&AForm)) {
            questions->rbTowingNo->setChecked(true);
            questions->rbProfitNo->setChecked(true);
            (occupation ? questions->rbOccupationYes : questions->rbOccupationNo)->setChecked(true);
            questions->OK();
        } else if (auto* validation = dynamic_cast<TfrmRivalInsuranceValidation*>(&AForm)) {
            // Only the second round gets here, where a code is demanded and the box must therefore
            // accept one.
            EXPECT_TRUE(validation->edCode->isEnabled());
            validation->edCode->setText(code);
            validation->OK();
        } else {
            // The excesses window needs no input and is accepted as it stands.
            AForm.SetModalResult(mrOk);
        }
        return AForm.ModalResult();
    };
    QString message, reference;
    EXPECT_TRUE(TBookingUIManager::GetInstance()->ValidateRivalInsurance(
        QStringLiteral("RB1"), QStringLiteral("DM24 ABC"), QStringLiteral("#RV1"), true, false, message, reference));
    // With every answer "no" there is nothing to authorise, so the check goes from the questions
    // straight to the excesses.
    EXPECT_EQ(forms, (QStringList{"frmRivalInsuranceQuestions", "frmRivalInsuranceExcesses"}));
    // Nobody typed a code in this round, so the reference is one the check made itself, and the
    // log must carry the same one.
    EXPECT_TRUE(reference.startsWith(u'R')) << reference.toStdString();
    // The hirer is 40 with 10 years' experience and scores 0, which gives the 500 band for both
    // excesses.
    EXPECT_EQ(Log(QStringLiteral("RB1")),
              (QStringList{QStringLiteral("Validate : ") + reference + QStringLiteral("|Damage Excess : ")
                           + CurrToStr(Currency(500)) + QStringLiteral(", Theft Excess : ")
                           + CurrToStr(Currency(500))}));

    // A listed occupation: the code is demanded and becomes the reference; the message stops the booking.
    occupation = true;
    code = QStringLiteral("AUTH77");
    // Emptied so that what the first round left behind cannot satisfy the checks of the second.
    forms.clear();
    reference.clear();
    EXPECT_FALSE(TBookingUIManager::GetInstance()->ValidateRivalInsurance(
        QStringLiteral("RB1"), QStringLiteral("DM24 ABC"), QStringLiteral("#RV1"), true, false, message, reference));
    EXPECT_EQ(forms.last(), QStringLiteral("frmRivalInsuranceValidation"));
    EXPECT_EQ(reference, QStringLiteral("AUTH77"));
    EXPECT_TRUE(message.contains(QStringLiteral("listed occupations")));
    ASSERT_EQ(Log(QStringLiteral("RB1")).size(), 2);
    // The second check adds its own row and leaves the first in place. The typed code stands where
    // the made reference stood before, and the comments give the reason instead of the excesses.
    EXPECT_TRUE(Log(QStringLiteral("RB1"))[1].startsWith(QStringLiteral("Validate : AUTH77|Authorisation Required. \r\n")));
}

TEST_P(RivalScoringTest, TheWindowsKeepTheUserUntilTheyAreAnswered)
{
    TfrmRivalInsuranceQuestions questions;
    questions.rbTowingNo->setChecked(true);
    questions.rbOccupationYes->setChecked(true);
    // Hire or reward is still unanswered, so OK shows the message and leaves the result at mrNone,
    // which keeps the window open.
    questions.OK();
    EXPECT_EQ(questions.ModalResult(), mrNone);
    EXPECT_EQ(Messages, (QStringList{"Please answer all questions."}));
    questions.rbProfitYes->setChecked(true);
    Grab(questions, QStringLiteral("rival-questions"));
    questions.OK();
    EXPECT_EQ(questions.ModalResult(), mrOk);
    // The answers differ, so a getter that read the wrong pair of buttons would be noticed for
    // towing.
    EXPECT_FALSE(questions.Towing());
    EXPECT_TRUE(questions.HireOrReward());
    EXPECT_TRUE(questions.ListedOccupation());

    std::unique_ptr<TkbmMemTable> scores(MemTableManager()->CreateMemTable(33));
    TfrmRivalInsuranceExcesses excesses;
    // The second argument says that the excesses cannot be calculated. The amounts passed with it
    // are then dropped: 750 and 250 go in, but both excesses read back as zero, so a caller cannot
    // store figures that do not apply.
    excesses.Present(QStringLiteral("Ann Lee"), true, scores.get(), Currency(750), Currency(250));
    Grab(excesses, QStringLiteral("rival-excesses-phone"));
    EXPECT_TRUE(excesses.pnlTop->isHidden());
    EXPECT_FALSE(excesses.lblCannotCalculate->isHidden());
    EXPECT_EQ(excesses.lblCannotCalculate->text(),
              QStringLiteral("Excesses cannot be automatically calculated. Please phone Rival"));
    EXPECT_EQ(excesses.DamageExcess(), Currency());
    EXPECT_EQ(excesses.TheftExcess(), Currency());

    // Clears the message of the questions window, so the check at the end sees only what the
    // validation windows showed.
    Messages.clear();
    TfrmRivalInsuranceValidation free;
    // With false the text is only information: the code box is disabled, and OK closes the window
    // with an empty code.
    free.Present(QStringLiteral("Check the licence."), false);
    EXPECT_FALSE(free.edCode->isEnabled());
    free.OK();
    EXPECT_EQ(free.ModalResult(), mrOk);
    EXPECT_TRUE(free.Code().isEmpty());
    TfrmRivalInsuranceValidation required;
    required.Present(QStringLiteral("Phone Rival."), true);
    Grab(required, QStringLiteral("rival-validation"));
    // Here a code is demanded and none was typed, so OK must keep the window open and ask for it.
    required.OK();
    EXPECT_EQ(required.ModalResult(), mrNone);
    EXPECT_EQ(Messages, (QStringList{"Please enter authorisation code."}));
    EXPECT_EQ(required.memMessage->toPlainText(), QStringLiteral("Phone Rival."));
}

TEST_P(RivalScoringTest, TheSetupUnlocksOnlyForTheAccessCodeInAnyCase)
{
    Sql(QStringLiteral("insert into secret_setting (configuration_name, configuration_value) values "
                       "('RIVAL_SCORING_ACCESS_CODE', 'YXV')"));
    QString typed;
    QStringList prompts;
    // Answers each prompt with whatever typed holds at that moment. Returning true stands for OK,
    // so the empty entry below is a confirmed answer and not a cancelled prompt.
    m_presenter.OnInput = [&](const QString& APrompt, QString& AValue) {
        prompts << APrompt;
        AValue = typed;
        return true;
    };
    TfrmRivalSetup setup;
    setup.LoadSettings();
    Grab(setup, QStringLiteral("rival-setup-locked"));
    // The controls that need the access code. The others, such as the site's own e-mail address,
    // stay usable without it, as the loop below checks.
    const QList<QWidget*> locked{setup.ckEnabled, setup.ckAutoCreateDaySheets, setup.grpMethod,
                                 setup.edRivalEmail, setup.dtpNextMID, setup.nedHCI_PremiumRate,
                                 setup.nedMonthlyCharge};
    // Nothing at all, a different last letter and only the beginning of the code: the whole text
    // has to match, not just a part of it.
    for (const char* wrong : {"", "YXW", "YX"}) {
        typed = QString::fromLatin1(wrong);
        setup.Edit();
        for (QWidget* control : locked)
            EXPECT_FALSE(control->isEnabled()) << wrong << " " << control->objectName().toStdString();
        EXPECT_TRUE(setup.ckDefaultOnHOIBookings->isEnabled());
        EXPECT_TRUE(setup.edSiteEmail->isEnabled());
    }
    EXPECT_TRUE(Messages.isEmpty()) << "a wrong code gives no message";
    typed = QStringLiteral("yxv");
    // The same window is used again, so earlier wrong entries do not bar the right one. The code
    // is stored in capitals and typed in small letters here.
    setup.Edit();
    EXPECT_TRUE(setup.Unlocked());
    for (QWidget* control : locked)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
}

TEST_P(RivalScoringTest, ABadRateWritesNothingAndTheDaySheetScheduleFollowsOK)
{
    // Counts the rows of a setting and does not read its value, so 0 means it was never written
    // and 1 that repeated saves made no duplicate.
    const auto stored = [this](const char* AKey) {
        return Count(QStringLiteral("select count(*) from configuration where configuration_name = ?"),
                     {QString::fromLatin1(AKey)});
    };
    // Only schedules of the day sheet billing kind are counted, so others in the table do not
    // disturb the result.
    const auto schedules = [this] {
        return Count(QStringLiteral("select count(*) from schedule where RELATED_ITEM_TYPE = 'DAY_SHEET' and "
                                    "SCHEDULE_TYPE = 'BILLING'"));
    };
    {
        TfrmRivalSetup setup;
        setup.LoadSettings();
        setup.ckEnabled->setChecked(true);
        // Text that is not a number, in just one of the boxes; the message must quote it so that
        // the user can find it.
        setup.nedCOI_PremiumRate->setText(QStringLiteral("0,0x"));
        setup.OK();
        EXPECT_EQ(setup.ModalResult(), mrNone);
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(QStringLiteral("0,0x"))) << Messages[0].toStdString();
        // The bad box stops the whole save: neither the tick set above nor the other premium
        // reaches the database, so no half of the settings is stored.
        EXPECT_EQ(stored("RIVAL_ENABLED"), 0) << "nothing before the bad box is written";
        EXPECT_EQ(stored("RIVAL_HCI_PREMIUM"), 0);
        // Ticking and leaving keeps the schedule as it was.
        setup.ckAutoCreateDaySheets->click();
        setup.SetModalResult(mrCancel);
        // The tick alone makes no schedule. Only OK does, so a cancelled window leaves the table
        // as it was.
        EXPECT_EQ(schedules(), 0);
    }
    // The second round saves the same values over the first, so the counts of 1 below prove that
    // saving again neither adds a schedule nor a second row for the setting.
    for (int round = 0; round < 2; ++round) {
        TfrmRivalSetup setup;
        setup.LoadSettings();
        setup.ckAutoCreateDaySheets->setChecked(true);
        setup.nedCOI_PremiumRate->setText(QStringLiteral("0.002"));
        setup.OK();
        EXPECT_EQ(setup.ModalResult(), mrOk);
    }
    EXPECT_EQ(schedules(), 1);
    EXPECT_EQ(stored("RIVAL_COI_PREMIUM"), 1);
    // Compared in small letters, so the test depends on the value and not on how its capitals are
    // written.
    EXPECT_EQ(Value(QStringLiteral("select configuration_value from configuration where configuration_name = "
                                   "'DAY_SHEET_AUTO_CREATE'"))
                  .toString()
                  .toLower(),
              QStringLiteral("true"));
    // A second schedule found by the first is never made, even when asked for again.
    ApplyAutoDaySheetSchedule(true);
    EXPECT_EQ(schedules(), 1);
    {
        // The new window must show the tick from what was stored; clearing it and pressing OK then
        // removes the schedule.
        TfrmRivalSetup setup;
        setup.LoadSettings();
        EXPECT_TRUE(setup.ckAutoCreateDaySheets->isChecked());
        setup.ckAutoCreateDaySheets->setChecked(false);
        setup.OK();
    }
    EXPECT_EQ(schedules(), 0);
}

TEST_P(RivalScoringTest, TheScoringSettingsSaveEditedRulesAndTestADriver)
{
    // The test owns the rules and bands and loads them first. The window gets plain pointers to
    // them, so they are declared before it and outlive it.
    std::unique_ptr<TRivalInsuranceScoring> rules = RivalInsuranceScoringManager()->NewScoring();
    std::unique_ptr<TRivalInsuranceExcess> bands = RivalInsuranceScoringManager()->NewExcess();
    rules->LoadAllScoringRules();
    bands->LoadExcesses();
    TfrmRivalScoringSettings settings(rules.get(), bands.get());
    Grab(settings, QStringLiteral("rival-scoring-settings"));
    ASSERT_TRUE(rules->GetDataset()->Locate(QStringLiteral("ID"), QStringLiteral("rule-age-1")));
    // The edit is deliberately left without a Post, as when a user saves while still in a cell.
    // SaveAndExit must store the 35 all the same.
    rules->GetDataset()->Edit();
    rules->GetDataset()->FieldByName(QStringLiteral("SCORE"))->SetAsInteger(35);
    settings.SaveAndExit();
    EXPECT_EQ(settings.ModalResult(), mrOk);
    EXPECT_EQ(Value(QStringLiteral("select SCORE from RIVAL_SCORING_RULE where ID = 'rule-age-1'")).toInt(), 35);

    QStringList forms;
    // Serves only to prove that the window came up and is compared with null, not followed. Its
    // texts are copied into basedOn inside the handler, while the window surely exists.
    TfrmRivalInsuranceExcesses* shown = nullptr;
    QString basedOn;
    m_presenter.OnForm = [&](TForm& AForm) -> TModalResult {
        forms << AForm.objectName();
        if (auto* excesses = dynamic_cast<TfrmRivalInsuranceExcesses*>(&AForm)) {
            shown = excesses;
            Grab(*excesses, QStringLiteral("rival-excesses"));
            basedOn = excesses->edBasedOn->text() + u'|' + CurrToStr(excesses->DamageExcess());
        }
        return mrOk;
    };
    ASSERT_EQ(settings.lcbEmploymentStatus->count(), 5);
    EXPECT_EQ(settings.lcbEmploymentStatus->itemText(0), QStringLiteral("Full Time Employed"));
    ASSERT_EQ(settings.lcbMethodOfPayment->count(), 3);
    // Chosen by the number behind the entry and not by its place in the list, so the order of the
    // entries does not matter: 3 is self employed and 1 is cash.
    settings.lcbEmploymentStatus->setCurrentIndex(settings.lcbEmploymentStatus->findData(3));
    settings.lcbMethodOfPayment->setCurrentIndex(settings.lcbMethodOfPayment->findData(1));
    settings.ckCDW->setChecked(true);
    // Age, experience and months are not set here, so the window's starting values of 33, 8 and 2
    // are what is scored.
    settings.Test();
    EXPECT_EQ(forms, (QStringList{"frmRivalInsuranceExcesses"}));
    EXPECT_NE(shown, nullptr);
    // 33, 8 years, 2 months, self employed, cash, CDW: 0 + 0 + 10 + 5 + 10 = 25, band 400.
    EXPECT_EQ(basedOn, QStringLiteral("Driver Name|") + CurrToStr(Currency(400)));
}

// Runs every test of the suite once on each database, so the SQL in the helpers must suit both.
INSTANTIATE_TEST_SUITE_P(Backends, RivalScoringTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
