/*
 * Drives the group availability window and its rule editor without a user, then checks the rows
 * that reach the server. A scripted presenter receives each form when it is shown and hands it to
 * a callback of the test. The editor callback runs nested inside the main window's callback, at
 * the moment an action such as acNew or acEdit is triggered, so code after the trigger sees the
 * state left by the closed editor. Message boxes go through the same presenter, which records them
 * and gives the scripted answer.
 */
#include "AvailabilityTestSupport.h"

#include "Common/uQVExceptions.h"
#include "Source/tariffs/UfrmGroupAvailability.h"
#include "Source/tariffs/UfrmGroupAvailabilityView.h"
#include "Source/tariffs/uGroupAvailabilityRules.h"
#include "Source/tariffs/uGroupAvailabilityUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>

#include <functional>

namespace {

// Fixture that ties the scripted presenter to the UI manager. A test calls Run, possibly more than
// once, and inspects the database or the recorded messages afterwards.
class GroupAvailabilityScreensTest : public AvailabilityServerTest
{
protected:
    void SetUp() override
    {
        AvailabilityServerTest::SetUp();
        ui = TGroupAvailabilityUIManager::GetInstance();
    }

    // Opens the main window; AMain runs on it, AEditor on each rule editor it opens.
    void Run(std::function<void(TfrmGroupAvailability&)> AMain,
             std::function<void(TfrmGroupAvailabilityView&)> AEditor = {})
    {
        // The callbacks are captured by value, because OnForm is stored in the fixture and lives
        // on after Run has returned.
        presenter.OnForm = [AMain, AEditor](TForm& AForm) {
            if (auto* editor = dynamic_cast<TfrmGroupAvailabilityView*>(&AForm)) {
                if (AEditor)
                    AEditor(*editor);
            } else {
                // The reference cast throws if any other kind of form turns up, so an unexpected
                // window fails the test.
                AMain(dynamic_cast<TfrmGroupAvailability&>(AForm));
            }
            return mrNone;
        };
        ui->ShowGroupAvailability();
    }

    // Chooses day, month (1..12) and year (a number, or 0 for " Repeat Yearly") of one date.
    static void ChooseDate(TfrmGroupAvailabilityView& AView, bool AStart, int ADay, int AMonth, int AYear)
    {
        // Month and year are set before the day, because the list of days is rebuilt from them.
        QComboBox* year = AStart ? AView.cmbStartYear : AView.cmbEndYear;
        (AStart ? AView.cmbStartMonth : AView.cmbEndMonth)->setCurrentIndex(AMonth);
        // Index 0 is the blank entry and 1 is " Repeat Yearly". Actual years are looked up by
        // text; one that is not in the list gives -1, which leaves the box without a selection.
        year->setCurrentIndex(AYear == 0 ? 1 : year->findText(QString::number(AYear)));
        QComboBox* day = AStart ? AView.cmbStartDay : AView.cmbEndDay;
        day->setCurrentIndex(day->findText(QString::number(ADay)));
    }

    // Selects by key rather than by shown text, and leaves the dates and the rule value as they
    // are.
    static void ChooseRule(TfrmGroupAvailabilityView& AView, const QString& AGroup, const QString& AStatus)
    {
        AView.lcbGroup->SetKeyValue(AGroup);
        AView.lcbStatus->SetKeyValue(AStatus);
        AView.lcbRule->SetKeyValue(MinDuration);
    }

    // Returns the text of a refused save, or an empty string when the save went through. Other
    // exception types pass on to the test.
    static QString SaveMessage(TfrmGroupAvailabilityView& AView)
    {
        try {
            AView.SaveAndClose();
        } catch (const EQVGroupAvailability& e) {
            return e.Message();
        }
        return QString();
    }

    // Has to be declared before scope, which is built with a reference to it. Members are
    // destroyed in reverse order, so the scope ends while the presenter still exists.
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope{presenter};
    TGroupAvailabilityUIManager* ui = nullptr;
};

const QString EnsureFilled = QStringLiteral("Ensure that the date is filled in.");
const QString EndAfterStart = QStringLiteral("Please ensure that the End Date is greater than the Start Date");
const QString Exists = QStringLiteral("This rule already exists, please correct, or cancel changes.");

// Makes three save attempts in one editor: without dates, with the end before the start, and with
// the same days repeated yearly. A refused save leaves the editor usable, so each attempt builds
// on the previous input.
TEST_F(GroupAvailabilityScreensTest, SavingANewRuleChecksItsDates)
{
    QStringList messages;
    Run(
        [&](TfrmGroupAvailability& AMain) {
            EXPECT_EQ(AMain.Caption(), QStringLiteral("Group Availability"));
            EXPECT_EQ(AMain.acClose->text(), QStringLiteral("      Close      "));
            AMain.acNew->trigger();
        },
        [&](TfrmGroupAvailabilityView& AView) {
            EXPECT_EQ(AView.Caption(), QStringLiteral("Group Availability View"));
            ChooseRule(AView, QStringLiteral("A"), QStringLiteral("YES"));
            messages << SaveMessage(AView);
            ChooseDate(AView, true, 10, 6, 2024);
            ChooseDate(AView, false, 1, 6, 2024);
            messages << SaveMessage(AView);
            // The period name is built from the chosen dates even though the save was refused.
            EXPECT_EQ(AView.edtPeriodName->text(), QStringLiteral("10/June/2024 => 1/June/2024"));
            // The same days every year: the end year follows the start year.
            AView.cmbStartYear->setCurrentIndex(1);
            EXPECT_EQ(AView.cmbEndYear->currentText(), QStringLiteral(" Repeat Yearly"));
            EXPECT_EQ(AView.edtPeriodName->text(), QStringLiteral("10/June/?? => 1/June/??"));
            // 10 June to 1 June is accepted once it repeats yearly: such a period runs over the
            // new year, so the end may come earlier in the calendar than the start.
            messages << SaveMessage(AView);
        });
    EXPECT_EQ(messages, (QStringList{EnsureFilled, EndAfterStart, QString()}));
    const TResultSet stored =
        Sql(QStringLiteral("SELECT START_DATE, END_DATE, PERIOD_NAME, GROUP_ID FROM GROUP_AVAILABILITY"));
    ASSERT_EQ(stored.Rows.size(), 1);
    EXPECT_EQ(stored.Rows[0][0].toString(), QStringLiteral("10/6/??|00:00:00"));
    EXPECT_EQ(stored.Rows[0][1].toString(), QStringLiteral("1/6/??|23:59:00"));
    EXPECT_EQ(stored.Rows[0][2].toString(), QStringLiteral("10/June/?? => 1/June/??"));
    EXPECT_EQ(stored.Rows[0][3].toString(), QStringLiteral("A"));
}

// Opens the editor twice in one run, first for a new rule that initially copies the stored one,
// then for the stored rule itself. Both go through the same editor callback, which has to tell
// them apart.
TEST_F(GroupAvailabilityScreensTest, ADuplicateOfASavedRuleIsRefusedButTheSavedRowItselfIsNot)
{
    StoreRule(QStringLiteral("A"), QStringLiteral("DEFAULT"), QStringLiteral("DEFAULT"), QStringLiteral("YES"),
              MinDuration, 2);
    QStringList messages;
    Run(
        [&](TfrmGroupAvailability& AMain) {
            AMain.acNew->trigger();
            // The new rule was saved just before, so the cursor has to be moved back to A before
            // editing.
            ASSERT_TRUE(AMain.Rules()->Locate(QStringLiteral("GROUP_ID"), QStringLiteral("A")));
            AMain.acEdit->trigger();
        },
        [&](TfrmGroupAvailabilityView& AView) {
            // A new rule opens with the box unchecked, while the stored row has a DEFAULT period
            // and opens with it checked; that is how the two openings are told apart.
            if (AView.chkDefault->isChecked()) { // the saved row, matching itself in the snapshot
                messages << SaveMessage(AView);
                return;
            }
            AView.chkDefault->setChecked(true);
            // Together with the default period this matches the stored row, so the save is
            // refused.
            ChooseRule(AView, QStringLiteral("A"), QStringLiteral("YES"));
            messages << SaveMessage(AView);
            // Changing the group alone is enough to make the rule a different one, and the same
            // editor can then save it.
            AView.lcbGroup->SetKeyValue(QStringLiteral("C"));
            messages << SaveMessage(AView);
        });
    // In order: the copy refused, the same editor saved for group C, and the unchanged stored row
    // saved without complaint.
    EXPECT_EQ(messages, (QStringList{Exists, QString(), QString()}));
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM GROUP_AVAILABILITY")).Rows[0][0].toInt(), 2);
}

// February is the case that matters: its length comes from the chosen year, or from the clock's
// year when the date repeats yearly.
TEST_F(GroupAvailabilityScreensTest, DayListsFollowTheChosenMonthAndYear)
{
    struct TCase
    {
        const char* Name;
        int Month;
        int YearIndex; // 0 blank, 1 " Repeat Yearly", 2 the current year (2024) ...
        int ClockYear;
        int Days;
    };
    // With the clock in 2024, year index 2 is 2024 and index 3 is 2025, giving 29 and 28 days. For
    // " Repeat Yearly" the same selection gives 29 or 28 depending only on ClockYear. Without a
    // month all 31 days are offered.
    const TCase cases[] = {
        {"no month", 0, 0, 2024, 31},
        {"February 2024", 2, 2, 2024, 29},
        {"February 2025", 2, 3, 2024, 28},
        {"February every year, the current year a leap year", 2, 1, 2024, 29},
        {"February every year, the current year not one", 2, 1, 2025, 28},
        {"April", 4, 0, 2024, 30},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set before the window opens, since the year list and the yearly February depend on the
        // current year.
        SetNow(EncodeDate(c.ClockYear, 3, 1));
        // Stays at -1 if the editor never opens, which then fails the count check below.
        int days = -1;
        QString day;
        Run([](TfrmGroupAvailability& AMain) { AMain.acNew->trigger(); },
            [&](TfrmGroupAvailabilityView& AView) {
                // Entry 0 is blank, so index 31 is day 31. It is chosen first, so that a shorter
                // month has to pull it back: with April selected it becomes 30.
                AView.cmbStartDay->setCurrentIndex(31);
                AView.cmbStartYear->setCurrentIndex(c.YearIndex);
                AView.cmbStartMonth->setCurrentIndex(c.Month);
                // The blank first entry is not a day and is taken off the count.
                days = AView.cmbStartDay->count() - 1;
                day = AView.cmbStartDay->currentText();
                AView.CloseView();
            });
        EXPECT_EQ(days, c.Days);
        EXPECT_EQ(day, QString::number(c.Days)) << "a day past the month's end becomes its last day";
    }
}

// Opens two stored rules of opposite kinds, a yearly one with a rule to meet and a DEFAULT one
// with status NO, and records what the editor shows before closing it unchanged.
TEST_F(GroupAvailabilityScreensTest, EditorShowsTheStoredPeriodAndStatus)
{
    StoreRule(QStringLiteral("A"), QStringLiteral("24/12/??|08:30:00"), QStringLiteral("2/1/??|23:59:00"),
              QStringLiteral("YES"), MinDuration, 3, QStringLiteral("24/December/?? => 2/January/??"));
    StoreRule(QStringLiteral("C"), QStringLiteral("DEFAULT"), QStringLiteral("DEFAULT"), QStringLiteral("NO"),
              QString(), 0, QStringLiteral("DEFAULT"));
    // Filled by position in the editor callback, so the order of these fields has to match the
    // list there.
    struct TShown
    {
        QString Day, Month, Year, Time;
        bool DatesEnabled, Default, RuleEnabled;
    };
    QMap<QString, TShown> shown;
    Run(
        [](TfrmGroupAvailability& AMain) {
            for (const char* group : {"A", "C"}) {
                ASSERT_TRUE(AMain.Rules()->Locate(QStringLiteral("GROUP_ID"), QString::fromLatin1(group)));
                AMain.acEdit->trigger();
            }
        },
        [&](TfrmGroupAvailabilityView& AView) {
            // Keyed by the group shown in the editor, so the results do not depend on the order in
            // which the rules are opened.
            shown[AView.lcbGroup->currentText()] = {
                AView.cmbStartDay->currentText(),  AView.cmbStartMonth->currentText(),
                AView.cmbStartYear->currentText(), AView.tmStartTime->time().toString(QStringLiteral("HH:mm")),
                AView.cmbStartDay->isEnabled(),    AView.chkDefault->isChecked(),
                AView.lcbRule->isEnabled()};
            AView.CloseView();
        });
    // Stops here unless both editors were seen; value() would otherwise return an empty TShown for
    // a missing group and the checks below would mislead.
    ASSERT_EQ(shown.size(), 2);
    const TShown yearly = shown.value(QStringLiteral("A"));
    EXPECT_EQ(yearly.Day, QStringLiteral("24"));
    EXPECT_EQ(yearly.Month, QStringLiteral("December"));
    EXPECT_EQ(yearly.Year, QStringLiteral(" Repeat Yearly"));
    EXPECT_EQ(yearly.Time, QStringLiteral("08:30"));
    EXPECT_TRUE(yearly.DatesEnabled);
    EXPECT_FALSE(yearly.Default);
    EXPECT_TRUE(yearly.RuleEnabled);
    const TShown dflt = shown.value(QStringLiteral("C"));
    EXPECT_TRUE(dflt.Default);
    EXPECT_FALSE(dflt.DatesEnabled);
    // A DEFAULT period has no day to show, so the disabled box stays blank.
    EXPECT_EQ(dflt.Day, QString());
    EXPECT_FALSE(dflt.RuleEnabled) << "a NO rule has no rule to meet";
    EXPECT_TRUE(presenter.Messages.isEmpty()) << "closing unchanged asks nothing";
}

TEST_F(GroupAvailabilityScreensTest, StatusNoStoresValueZeroAndDisablesTheRule)
{
    Run([](TfrmGroupAvailability& AMain) { AMain.acNew->trigger(); },
        [&](TfrmGroupAvailabilityView& AView) {
            AView.chkDefault->setChecked(true);
            AView.lcbGroup->SetKeyValue(QStringLiteral("DEFAULT"));
            // A rule is picked before the status becomes NO, so the test covers switching away
            // from a rule and not just starting without one.
            AView.lcbRule->SetKeyValue(MinDuration);
            AView.lcbStatus->SetKeyValue(QStringLiteral("NO"));
            EXPECT_FALSE(AView.lcbRule->isEnabled());
            EXPECT_FALSE(AView.edtValue->isEnabled());
            EXPECT_EQ(SaveMessage(AView), QString());
        });
    const TResultSet stored =
        Sql(QStringLiteral("SELECT RULE_VALUE, RULE_STATUS_ID, GROUP_ID, START_DATE FROM GROUP_AVAILABILITY"));
    ASSERT_EQ(stored.Rows.size(), 1);
    // No value was typed in; the status NO alone has to lead to a stored 0.
    EXPECT_EQ(stored.Rows[0][0].toDouble(), 0.0);
    EXPECT_EQ(stored.Rows[0][1].toString(), QStringLiteral("NO"));
    EXPECT_EQ(stored.Rows[0][2].toString(), QStringLiteral("DEFAULT")) << "the group list offers DEFAULT";
    EXPECT_EQ(stored.Rows[0][3].toString(), QStringLiteral("DEFAULT"));
}

// Once the user refuses to save, the row begun by acNew has to vanish from the local rules as
// well, leaving nothing for a later save to send.
TEST_F(GroupAvailabilityScreensTest, ClosingANewRuleAnsweredNoLeavesNoRow)
{
    int before = -1, after = -1;
    // Answers the question about saving with No.
    presenter.OnMessage = [](const TMessageRequest&) { return mrNo; };
    Run(
        [&](TfrmGroupAvailability& AMain) {
            before = AMain.Rules()->GetDataset()->RecordCount();
            // Returns only after the editor has closed, so the count taken next already reflects
            // the refused save.
            AMain.acNew->trigger();
            after = AMain.Rules()->GetDataset()->RecordCount();
            EXPECT_FALSE(AMain.Rules()->IsModified());
        },
        [](TfrmGroupAvailabilityView& AView) {
            // This change is what makes CloseView ask; an editor closed unchanged asks nothing.
            AView.lcbGroup->SetKeyValue(QStringLiteral("A"));
            AView.CloseView();
        });
    EXPECT_EQ(after, before);
    ASSERT_EQ(presenter.Messages.size(), 1);
    EXPECT_EQ(presenter.Messages[0].Text, QStringLiteral("Do you wish to save the Changes?"));
}

TEST_F(GroupAvailabilityScreensTest, DeleteAsksAndSavesAtOnce)
{
    StoreRule(QStringLiteral("A"), QStringLiteral("DEFAULT"), QStringLiteral("DEFAULT"), QStringLiteral("NO"),
              QString(), 0);
    // Answers are used up in order: the first delete is refused and the second confirmed. Each
    // question takes one, so the list has to cover every message box shown.
    QList<TModalResult> answers{mrNo, mrYes};
    presenter.OnMessage = [&](const TMessageRequest&) { return answers.takeFirst(); };
    Run([](TfrmGroupAvailability& AMain) {
        AMain.actDelete->trigger();
        // After the answer No the row is still in the local table.
        EXPECT_EQ(AMain.Rules()->GetDataset()->RecordCount(), 1);
        AMain.actDelete->trigger();
    });
    ASSERT_EQ(presenter.Messages.size(), 2);
    EXPECT_EQ(presenter.Messages[0].Text, QStringLiteral("Are you sure you wish to delete this Rule?"));
    // No save action is triggered after the confirmed delete, so the row can only have left the
    // server as part of the delete itself.
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM GROUP_AVAILABILITY")).Rows[0][0].toInt(), 0);
}

// Opens the window twice, before and after a rule is stored, to show that a test run works from
// the rules on the server at that time.
TEST_F(GroupAvailabilityScreensTest, GoTestsTheSavedRulesForEveryGroup)
{
    QStringList groups, statuses;
    // Runs the test and copies the grid's rows in their shown order. The lists are cleared first
    // because both runs below share them.
    auto collect = [&](TfrmGroupAvailability& AMain) {
        groups.clear();
        statuses.clear();
        AMain.Go();
        TDataSet* results = AMain.grdResults->DataSet();
        for (results->First(); !results->Eof(); results->Next()) {
            groups << results->FieldByName(QStringLiteral("GROUP_ID"))->AsString();
            statuses << results->FieldByName(QStringLiteral("GROUP_RULE_STATUS_NAME"))->AsString();
        }
    };
    Run([&](TfrmGroupAvailability& AMain) {
        EXPECT_EQ(AMain.dtpFrom->date(), QDate(2024, 6, 10)) << "the test dates start at today";
        EXPECT_EQ(AMain.tmCheckOut->time(), QTime(9, 0));
        collect(AMain);
    });
    // Every group is listed even without any rule, and each then gets NO.
    EXPECT_EQ(groups, (QStringList{"A", "C", "LWB", "X"}));
    EXPECT_EQ(statuses, (QStringList{"NO", "NO", "NO", "NO"}));

    // A single DEFAULT row has to reach all four groups, since none of them has a rule of its own.
    StoreRule(QStringLiteral("DEFAULT"), QStringLiteral("DEFAULT"), QStringLiteral("DEFAULT"), QStringLiteral("YES"),
              MinDuration, 2);
    Run([&](TfrmGroupAvailability& AMain) {
        // Moves the return to 12 June, two days after the start, which meets the stored minimum of
        // 2.
        AMain.dtpTo->setDate(QDate(2024, 6, 12));
        collect(AMain);
    });
    EXPECT_EQ(statuses, (QStringList{"YES", "YES", "YES", "YES"}));
}

} // namespace
