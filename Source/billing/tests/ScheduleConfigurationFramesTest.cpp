/*
 * Drives the schedule and billing configuration frames against the fixture's database: a record is
 * loaded and shown in a frame, the frame's widgets are changed, the frame is saved and the stored
 * row is read back by SQL. Schedule() and Billing() fetch the records, Load() hands them to a
 * schedule frame, and Stored() looks at the result behind the frame's back. The frames get raw
 * pointers while the test keeps ownership of the records. RelatedItemID has to be on the frame
 * before a save, because the tests find the new row by it.
 */
#include "InvoiceRecordsFixture.h"
#include "RecordedDialogs.h"

#include "Common/uQuorvelDataProvider.h"
#include "Source/billing/fraBillingConfiguration.h"
#include "Source/billing/fraScheduleConfiguration.h"
#include "Source/billing/uBillingConfiguration.h"
#include "Source/billing/uScheduleConfiguration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>

#include <memory>

namespace {

class ScheduleConfigurationFramesTest : public InvoiceRecordsTest
{
protected:
    // The text GLOBAL selects the shared configuration; anything else is taken as a client id and
    // looked up under the type CLIENT. The caller owns the record and keeps it alive for as long
    // as a frame loaded from it is still to be saved.
    std::unique_ptr<TScheduleConfiguration> Schedule(const QString& AClient)
    {
        auto record = std::make_unique<TScheduleConfiguration>();
        if (AClient == QLatin1String("GLOBAL"))
            record->LoadGlobalScheduleConfiguration(QStringLiteral("BILLING"));
        else
            record->LoadScheduleConfigurationByRelatedItemIDAndTypeAndScheduleType(AClient, QStringLiteral("CLIENT"),
                                                                                   QStringLiteral("BILLING"));
        return record;
    }
    // AQuery names a query that is opened through the record's own data provider, so the record
    // itself then holds the row found. An empty AClient passes no parameters, as the GLOBAL query
    // is called; otherwise the client id is the single parameter.
    std::unique_ptr<TBillingConfiguration> Billing(const QString& AQuery, const QString& AClient)
    {
        auto record = std::make_unique<TBillingConfiguration>();
        TQuorvelDataProvider* p = record->GetDataProvider();
        p->OpenWithParams(p->SelectDataset(AQuery, QString(), false),
                          AClient.isEmpty() ? QVariantList{} : QVariantList{AClient});
        return record;
    }
    // AColumns goes into the select as plain SQL, so an expression works as well as a column:
    // count(*), or several columns joined by || into one text that a single comparison can check.
    QString Stored(const QString& AColumns, const QString& AClient)
    {
        return Sql(QStringLiteral("select %1 from schedule_configuration where RELATED_ITEM_ID = '%2'")
                       .arg(AColumns, AClient));
    }
    // The client screens' options: "Schedule Active", the every-days row, terms, own active flag.
    static void Load(TframeScheduleConfiguration& AFrame, TScheduleConfiguration* AOwn,
                     TScheduleConfiguration* AFallback = nullptr)
    {
        // The type is set here for all schedule tests, the id by each test that saves.
        AFrame.RelatedItemType = QStringLiteral("CLIENT");
        AFrame.LoadScheduleConfiguration(AOwn, AFallback, true, true, true, false);
    }
};

// Saves each schedule choice for one client, then loads the row into a second frame to prove that
// the stored triple leads back to the same radio button.
TEST_F(ScheduleConfigurationFramesTest, EachScheduleChoiceIsStoredAndShownAgainUnmodified)
{
    const struct
    {
        const char* Case;
        std::function<void(TframeScheduleConfiguration&)> Choose;
        // Two choices share the frequency MONTHLY and differ by INTERVAL: -1 is the last day of
        // the month, -2 the calendar month. DURATION holds the number of months for MONTHLY and is
        // -1 for the other frequencies.
        const char* Stored; // FREQUENCY|INTERVAL|DURATION
        // A pointer to member, because the frame it is applied to does not exist until the loop
        // runs.
        QRadioButton* TframeScheduleConfiguration::*Shown;
    } cases[] = {
        {"every 14 days",
         [](TframeScheduleConfiguration& f) {
             f.radEveryXDays->setChecked(true), f.cmbEveryXDays->setCurrentText(QStringLiteral("14"));
         },
         "DAILY|14|-1", &TframeScheduleConfiguration::radEveryXDays},
        {"every Wednesday",
         [](TframeScheduleConfiguration& f) {
             // The stored interval is the list index plus one: index 3 is Wednesday and is stored
             // as 4.
             f.radEveryDayOfWeek->setChecked(true), f.cmbEveryDayOfWeek->setCurrentIndex(3);
         },
         "WEEKLY|4|-1", &TframeScheduleConfiguration::radEveryDayOfWeek},
        {"up to the last day every 3 months",
         [](TframeScheduleConfiguration& f) {
             f.radDayOfTheMonth->setChecked(true), f.cmbDayOfMonth->setCurrentText(QStringLiteral("last"));
             f.cmbEveryXMonths->setCurrentText(QStringLiteral("3"));
         },
         "MONTHLY|-1|3", &TframeScheduleConfiguration::radDayOfTheMonth},
        {"calendar monthly", [](TframeScheduleConfiguration& f) { f.radMonthly->setChecked(true); }, "MONTHLY|-2|1",
         &TframeScheduleConfiguration::radMonthly},
        {"to the end of the booking", [](TframeScheduleConfiguration& f) { f.radBillToEndOfBooking->setChecked(true); },
         "END_OF_BOOKING|-1|-1", &TframeScheduleConfiguration::radBillToEndOfBooking},
    };
    // One record serves all the cases, so the first save creates the row and the following ones
    // must edit it. The count after the loop depends on this.
    auto own = Schedule(QStringLiteral("C-MAP"));
    for (const auto& c : cases) {
        TframeScheduleConfiguration frame;
        Load(frame, own.get());
        frame.RelatedItemID = QStringLiteral("C-MAP");
        c.Choose(frame);
        // Passing false saves without relying on a confirmation; the test that expects the
        // question passes true.
        ASSERT_TRUE(frame.SaveScheduleConfiguration(false)) << c.Case;
        EXPECT_EQ(
            Stored(QStringLiteral("FREQUENCY || '|' || \"INTERVAL\" || '|' || DURATION"), QStringLiteral("C-MAP")),
            QString::fromLatin1(c.Stored))
            << c.Case;
        // A fresh record is read from the database, so the check covers what was stored and not
        // what the first record still holds in memory.
        auto reread = Schedule(QStringLiteral("C-MAP"));
        TframeScheduleConfiguration shown;
        Load(shown, reread.get());
        EXPECT_TRUE((shown.*c.Shown)->isChecked()) << c.Case;
        // Filling the widgets from a record must not count as an edit, or a form that was merely
        // opened would look changed.
        EXPECT_FALSE(shown.IsModified()) << c.Case;
    }
    EXPECT_EQ(Sql(QStringLiteral("select count(*) from schedule_configuration where RELATED_ITEM_ID = 'C-MAP'")),
              QStringLiteral("1"))
        << "later saves edit the one record";
    // The row now holds the last case, END_OF_BOOKING, so picking a day of the month is a real
    // difference and has to be noticed.
    TframeScheduleConfiguration frame;
    auto reread = Schedule(QStringLiteral("C-MAP"));
    Load(frame, reread.get());
    frame.radDayOfTheMonth->setChecked(true);
    frame.cmbDayOfMonth->setCurrentText(QStringLiteral("last"));
    EXPECT_TRUE(frame.IsModified());
}

TEST_F(ScheduleConfigurationFramesTest, AClientWithoutItsOwnShowsTheGlobalOneUntickedAndSavingCreatesItsOwn)
{
    // The GLOBAL row is made active (-1 is true) on purpose: the box staying unticked below then
    // proves that the flag is not taken from the fallback.
    Sql(QStringLiteral("update schedule_configuration set IS_ACTIVE = -1 where RELATED_ITEM_TYPE = 'GLOBAL'"));
    auto own = Schedule(QStringLiteral("C-NEW"));
    auto global = Schedule(QStringLiteral("GLOBAL"));
    TframeScheduleConfiguration frame;
    Load(frame, own.get(), global.get());
    EXPECT_FALSE(frame.chkActive->isChecked()) << "the fallback's active flag is not used";
    EXPECT_TRUE(frame.radMonthly->isChecked()) << "the GLOBAL configuration is shown";

    TRecordedDialogs dialogs;
    dialogs.Install();
    // The lambda reads this variable by reference, so changing it later changes the reply to the
    // next question. The handler is assigned after Install(), which would otherwise overwrite it
    // with its own.
    TModalResult answer = mrNo;
    dialogs.Presenter.OnMessage = [&](const TMessageRequest& ARequest) {
        dialogs.Shown << ARequest.Text;
        return answer;
    };
    frame.RelatedItemID = QStringLiteral("C-NEW");
    // A refused question makes the save return false before a row is written.
    EXPECT_FALSE(frame.SaveScheduleConfiguration(true));
    EXPECT_EQ(Stored(QStringLiteral("count(*)"), QStringLiteral("C-NEW")), QStringLiteral("0")) << "No changes nothing";
    answer = mrYes;
    frame.chkActive->setChecked(true);
    EXPECT_TRUE(frame.SaveScheduleConfiguration(true));
    // value(0) gives an empty text when no message was recorded, so a missing question fails the
    // comparison instead of stopping the run. Entry 0 is the question that was answered No.
    EXPECT_EQ(dialogs.Shown.value(0),
              QStringLiteral("Are you sure you would like to create a Billing Schedule for this Client/Account?"));
    // The new row mixes three sources: MONTHLY and -2 come from the GLOBAL schedule on show, -1
    // from the box just ticked, and CLIENT from the type that Load() put on the frame.
    EXPECT_EQ(Stored(QStringLiteral("FREQUENCY || '|' || \"INTERVAL\" || '|' || IS_ACTIVE || '|' || RELATED_ITEM_TYPE"),
                     QStringLiteral("C-NEW")),
              QStringLiteral("MONTHLY|-2|-1|CLIENT"));
    const QString id = Stored(QStringLiteral("SCHEDULE_CONFIGURATION_ID"), QStringLiteral("C-NEW"));
    EXPECT_FALSE(id.contains(u'{')) << "a GUID key without braces";
    EXPECT_EQ(id, id.toLower());
}

TEST_F(ScheduleConfigurationFramesTest, DisplayRulesOfTheMinimumTheLastDayAndTheEndOfBooking)
{
    // The row is written directly to get a minimum of 0 beside the last day (-1) of every second
    // month, billed in arrears.
    Sql(QStringLiteral(
        "insert into schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, "
        "SCHEDULE_TYPE, "
        "IS_ACTIVE, FREQUENCY, \"INTERVAL\", DURATION, MINIMUM_SCHEDULE_DAYS, INVOICE_IN_ARREARS, "
        "INVOICE_DATE_TO_PREVIOUS_PERIOD, LAST_DAY_INCLUSIVE) values ('sc-min', 'C-MIN', 'CLIENT', 'BILLING', -1, "
        "'MONTHLY', -1, 2, 0, -1, 0, -1)"));
    auto own = Schedule(QStringLiteral("C-MIN"));
    TframeScheduleConfiguration frame;
    Load(frame, own.get());
    EXPECT_TRUE(frame.rbMinimumDisabled->isChecked()) << "a minimum of 0 reads Disabled";
    // The box shows 1 although 0 is stored. The frame therefore reports a change before anyone has
    // touched it.
    EXPECT_EQ(frame.udMinimumBillingDays->value(), 1);
    EXPECT_TRUE(frame.IsModified()) << "and then counts as a change";
    EXPECT_EQ(frame.cmbDayOfMonth->currentText(), QStringLiteral("last"));
    EXPECT_EQ(frame.cmbEveryXMonths->currentText(), QStringLiteral("2"));
    EXPECT_TRUE(frame.rbBillInArrears->isChecked());
    EXPECT_TRUE(frame.chkLastDayInclusive->isEnabled());

    // click() emits clicked as well as toggled, while setChecked() would emit only toggled, so the
    // frame reacts as it does to a user. Arrears was loaded from the row and has to give way to
    // advance here.
    frame.radBillToEndOfBooking->click();
    EXPECT_TRUE(frame.rbBillInAdvance->isChecked()) << "the end of the booking is billed in advance";
    EXPECT_FALSE(frame.lcgMinBIllingDays->isEnabled());
    EXPECT_FALSE(frame.lcgInvoiceTerms->isEnabled());
    EXPECT_FALSE(frame.udMinimumBillingDays->isEnabled());
    EXPECT_FALSE(frame.chkLastDayInclusive->isEnabled());
    // Leaving the end of the booking must release the groups it locked.
    frame.radMonthly->click();
    EXPECT_TRUE(frame.lcgMinBIllingDays->isEnabled());
}

TEST_F(ScheduleConfigurationFramesTest, EverySaveActivatesOrDeactivatesTheConfigurationsSchedules)
{
    auto own = Schedule(QStringLiteral("C-ACT"));
    TframeScheduleConfiguration frame;
    Load(frame, own.get());
    frame.RelatedItemID = QStringLiteral("C-ACT");
    frame.chkActive->setChecked(false);
    // The first save creates the configuration, whose generated id the schedule row below needs.
    // It is saved inactive so that the first case is a genuine switch.
    frame.SaveScheduleConfiguration(false);
    const QString id = Stored(QStringLiteral("SCHEDULE_CONFIGURATION_ID"), QStringLiteral("C-ACT"));
    Sql(QStringLiteral("insert into schedule (SCHEDULE_ID, SCHEDULE_STATE, SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID) "
                       "values ('s-act', 5, '%1', 'B-ACT')")
            .arg(id));
    // A changed configuration first sends its schedules back to EXECUTED (1); then every save
    // resumes (2) the ones ON HOLD (5) or puts them on hold.
    const struct
    {
        const char* Case;
        bool Active;
        const char* Before;
        // Switched on: the change moves 5 to 1, and resuming skips it because it is no longer ON
        // HOLD. Saved active unchanged: 5 goes straight to 2. Switched off: 2 goes to 1, then to
        // 5. The order of the cases matters, as each starts from the flag the one before it saved.
        const char* After;
    } saves[] = {
        {"switched on", true, "5", "1"},
        {"saved active unchanged", true, "5", "2"},
        {"switched off", false, "2", "5"},
        {"saved inactive unchanged", false, "2", "5"},
    };
    for (const auto& s : saves) {
        // The state is forced before each save, so a case does not inherit the schedule state left
        // by the previous one.
        Sql(QStringLiteral("update schedule set SCHEDULE_STATE = %1 where SCHEDULE_ID = 's-act'")
                .arg(QString::fromLatin1(s.Before)));
        frame.chkActive->setChecked(s.Active);
        frame.SaveScheduleConfiguration(false);
        EXPECT_EQ(Sql(QStringLiteral("select SCHEDULE_STATE from schedule where SCHEDULE_ID = 's-act'")),
                  QString::fromLatin1(s.After))
            << s.Case;
    }
}

// The configuration row and its schedules' updates are one transaction: a schedule the
// database refuses to move keeps the stored configuration as it was, and the other way round.
TEST_F(ScheduleConfigurationFramesTest, ARefusedPartOfTheSaveStoresNoneOfIt)
{
    auto own = Schedule(QStringLiteral("C-ONE"));
    TframeScheduleConfiguration frame;
    Load(frame, own.get());
    frame.RelatedItemID = QStringLiteral("C-ONE");
    // The starting point is inactive and MONTHLY with one schedule on hold; both refused saves
    // must leave exactly this.
    frame.chkActive->setChecked(false);
    frame.radMonthly->setChecked(true);
    ASSERT_TRUE(frame.SaveScheduleConfiguration(false));
    const QString id = Stored(QStringLiteral("SCHEDULE_CONFIGURATION_ID"), QStringLiteral("C-ONE"));
    Sql(QStringLiteral("insert into schedule (SCHEDULE_ID, SCHEDULE_STATE, SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID) "
                       "values ('s-one', 5, '%1', 'B-ONE')")
            .arg(id));
    const struct
    {
        const char* Case;
        // The trigger makes one of the two updates fail. Trying each table in turn shows that the
        // other update is undone whichever of them runs first.
        const char* Trigger;
    } cases[] = {
        {"the schedules' update refused",
         "CREATE TRIGGER refuse_part BEFORE UPDATE ON schedule BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"the configuration row refused",
         "CREATE TRIGGER refuse_part BEFORE UPDATE ON schedule_configuration BEGIN SELECT RAISE(ABORT, 'refused'); "
         "END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        Sql(QString::fromLatin1(c.Trigger));
        // Flag and frequency are both changed, so the save has something to write to the
        // configuration row and to the schedule.
        frame.chkActive->setChecked(true);
        frame.radEveryXDays->setChecked(true);
        frame.cmbEveryXDays->setCurrentText(QStringLiteral("14"));
        EXPECT_ANY_THROW(frame.SaveScheduleConfiguration(false));
        // Both cases use the same trigger name, so it must be dropped before the next one is
        // created and before the final save.
        Sql(QStringLiteral("DROP TRIGGER refuse_part"));
        EXPECT_EQ(Stored(QStringLiteral("IS_ACTIVE || '|' || FREQUENCY"), QStringLiteral("C-ONE")),
                  QStringLiteral("0|MONTHLY"));
        EXPECT_EQ(Sql(QStringLiteral("select SCHEDULE_STATE from schedule where SCHEDULE_ID = 's-one'")),
                  QStringLiteral("5"));
    }
    // With nothing refused the same save stores both.
    frame.chkActive->setChecked(true);
    EXPECT_TRUE(frame.SaveScheduleConfiguration(false));
    EXPECT_EQ(Stored(QStringLiteral("IS_ACTIVE || '|' || FREQUENCY"), QStringLiteral("C-ONE")),
              QStringLiteral("-1|DAILY"));
    // State 1 and not 2 shows that the save still counted as a change after the two failures: an
    // unchanged active save would have moved 5 to 2.
    EXPECT_EQ(Sql(QStringLiteral("select SCHEDULE_STATE from schedule where SCHEDULE_ID = 's-one'")),
              QStringLiteral("1"));
}

// The client has no choice of its own at first, so the frame shows the GLOBAL one; saving must
// write a CLIENT row and leave the GLOBAL row alone.
TEST_F(ScheduleConfigurationFramesTest, ContractAsShowsTheFallbackAndSavesTheOwnRecord)
{
    auto own =
        Billing(QStringLiteral("TBillingConfiguration.LoadClientBillingConfiguration"), QStringLiteral("C-BILL"));
    auto global = Billing(QStringLiteral("TBillingConfiguration.LoadGlobalBillingConfiguration"), QString());
    TframeBillingConfiguration frame;
    frame.LoadBillingConfiguration(own.get(), global.get());
    EXPECT_TRUE(frame.rbSumOfBills->isChecked()) << "the GLOBAL sum of bills";
    EXPECT_FALSE(frame.IsModified());
    frame.rbInterimBills->setChecked(true);
    EXPECT_TRUE(frame.IsModified());
    frame.RelatedItemID = QStringLiteral("C-BILL");
    frame.RelatedItemType = QStringLiteral("CLIENT");
    EXPECT_TRUE(frame.SaveBillingConfiguration());
    // The number and the type are joined without a separator: 0 for interim bills followed by
    // CLIENT.
    EXPECT_EQ(
        Sql(QStringLiteral(
            "select CONTRACT_AS || RELATED_ITEM_TYPE from billing_configuration where RELATED_ITEM_ID = 'C-BILL'")),
        QStringLiteral("0CLIENT"));
    // Still 1, the sum of bills: the fallback record was shown but not edited.
    EXPECT_EQ(Sql(QStringLiteral("select CONTRACT_AS from billing_configuration where RELATED_ITEM_TYPE = 'GLOBAL'")),
              QStringLiteral("1"));
}

} // namespace
