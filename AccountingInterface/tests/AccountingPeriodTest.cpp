/*
 * Checks how a date is matched to an accounting period, and how the list and edit forms add a
 * period, on both SQLite and PostgreSQL. The lookup tests mostly write their own rows with SQL,
 * load a fresh TAccountingPeriod and compare the name found or the failure message. The form test
 * drives the two dialogs through a presenter callback and then looks at the rows left in the
 * table.
 */
#include "PostingFixture.h"

#include "AccountingInterface/fAccountingPeriodEdit.h"
#include "AccountingInterface/fAccountingPeriods.h"
#include "AccountingInterface/uAccountingPeriod.h"
#include "memtable/DataSet.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/FieldDataLink.h"
#include "ui/Dialogs.h"
#include "vcl/DateTime.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>

namespace {

class AccountingPeriodTest : public PostingBackendTest
{
protected:
    void Periods(const QList<QPair<QString, TDateTime>>& APeriods)
    {
        // The database starts with the demonstration periods that another test reads, so they must
        // go before a test's own rows are inserted.
        Sql(QStringLiteral("DELETE FROM ACCOUNTING_PERIOD"));
        int n = 0;
        for (const auto& [name, starts] : APeriods)
            Sql(QStringLiteral("INSERT INTO ACCOUNTING_PERIOD (ACCOUNTING_PERIOD_ID, ACCOUNTING_PERIOD_NAME, "
                               "ACCOUNTING_PERIOD_STARTS) VALUES (?, ?, ?)"),
                {QStringLiteral("period-%1").arg(++n), name, starts.Value()});
    }
    QString NameFor(TDateTime ADate)
    {
        // A new object is loaded per call, so a lookup sees rows written since the previous one.
        std::unique_ptr<TAccountingPeriod> periods = AccountingPeriodManager()->NewAccountingPeriod();
        periods->LoadAll();
        return periods->GetPeriodNameForDate(ADate);
    }
    QString FailureFor(TDateTime ADate)
    {
        try {
            NameFor(ADate);
        } catch (const EAccountingPeriod& e) {
            return e.Message();
        }
        return QStringLiteral("no failure");
    }
};

TEST_P(AccountingPeriodTest, APeriodLastsUntilTheNextStartsToTheMinute)
{
    // The later period goes in first and gets the key period-1, so neither insertion order nor key
    // order gives the right answer.
    Periods({{QStringLiteral("P02"), EncodeDate(2011, 2, 1)}, {QStringLiteral("P01"), EncodeDate(2011, 1, 1)}});
    struct TCase
    {
        TDateTime Date;
        QString Name;
    };
    const QList<TCase> cases = {
        {EncodeDateTime(2011, 1, 1, 0, 0, 0, 0), QStringLiteral("P01")},
        {EncodeDateTime(2011, 1, 31, 23, 59, 0, 0), QStringLiteral("P01")},
        {EncodeDateTime(2011, 2, 1, 0, 0, 0, 0), QStringLiteral("P02")},
        {EncodeDateTime(2011, 2, 1, 13, 30, 0, 0), QStringLiteral("P02")},
        {EncodeDate(2013, 6, 1), QStringLiteral("P02")}, // after the last start
    };
    for (const TCase& c : cases)
        EXPECT_EQ(NameFor(c.Date), c.Name) << c.Date.Value();
    // A date before the earliest start belongs to no period, and the message writes it day first.
    EXPECT_EQ(FailureFor(EncodeDate(2010, 12, 31)), QStringLiteral("Cannot find Accounting Period for date 31/12/2010"));
}

TEST_P(AccountingPeriodTest, WithNoPeriodAtAllADateHasNoPeriod)
{
    Periods({});
    EXPECT_EQ(FailureFor(EncodeDate(2026, 12, 13)), QStringLiteral("Cannot find Accounting Period for date 13/12/2026"));
}

TEST_P(AccountingPeriodTest, TheDemonstrationPeriodsNameEachMonth)
{
    EXPECT_EQ(NameFor(EncodeDateTime(2026, 12, 13, 9, 36, 0, 0)), QStringLiteral("2026012"));
    EXPECT_EQ(NameFor(EncodeDate(2027, 1, 1)), QStringLiteral("2027001"));
}

TEST_P(AccountingPeriodTest, AFailedLoadSaysWhy)
{
    // The skip has to come before the DROP, so that the PostgreSQL run keeps its table.
    if (GetParam() != TSqlBackend::SQLite)
        GTEST_SKIP() << "the table is dropped on the embedded database";
    Sql(QStringLiteral("DROP TABLE ACCOUNTING_PERIOD"));
    std::unique_ptr<TAccountingPeriod> periods = AccountingPeriodManager()->NewAccountingPeriod();
    try {
        periods->LoadAll();
        FAIL() << "loaded without a table";
    } catch (const EAccountingPeriod& e) {
        // Just the prefix is compared; the reason after the colon may vary.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Unable to load all Accounting Periods: "))) << e.Message().toStdString();
    }
}

TEST_P(AccountingPeriodTest, OneManagerPerProcess)
{
    // Makes sure the process already has its manager, so the one constructed below is a second.
    AccountingPeriodManager();
    try {
        TAccountingPeriodManager second;
        FAIL() << "a second manager was made";
    } catch (const EAccountingPeriodManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TAccountingPeriodManager"));
    }
}

// New then Cancel leaves no period; New then Save stores one at once, under a new key.
TEST_P(AccountingPeriodTest, NewThenCancelLeavesNoneAndSaveStoresOne)
{
    Periods({{QStringLiteral("P01"), EncodeDate(2011, 1, 1)}});
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    bool save = false;
    QString shownCaptions;
    presenter.OnForm = [&](TForm& AForm) -> TModalResult {
        if (auto* list = qobject_cast<TfrmAccountingPeriods*>(&AForm)) {
            shownCaptions += list->windowTitle() + u'|' + list->acSave->text() + u'|';
            // The edit form opens inside this call, so OnForm is entered again for it before
            // trigger() returns.
            list->actNew->trigger();
            // The save run cancels the list afterwards, so a stored P02 must come from the edit
            // form's own Save.
            if (save) {
                list->show();
                QCoreApplication::processEvents();
                list->grab().save(QStringLiteral("/tmp/s25g/accounting-periods.png"));
            }
            // Saving the list after a cancelled edit stores nothing new.
            if (save)
                list->acCancel->trigger();
            else
                list->acSave->trigger();
            return mrNone;
        }
        auto* edit = qobject_cast<TfrmAccountingPeriodEdit*>(&AForm);
        EXPECT_NE(edit, nullptr);
        // EXPECT_NE does not stop the callback, and an ASSERT cannot be used in a lambda that
        // returns a value.
        if (!edit)
            return mrCancel;
        shownCaptions += edit->windowTitle() + u'|' + edit->actSave->text();
        edit->edtPeriodName->setText(QStringLiteral("P02"));
        // The text is set from code, so the data link is told explicitly that the field has
        // changed.
        edit->edtPeriodName->DataLink()->Modified();
        edit->edtStartsDate->setText(QStringLiteral("01/02/2011"));
        edit->edtStartsDate->DataLink()->Modified();
        if (save) {
            edit->grab().save(QStringLiteral("/tmp/s25g/accounting-period-edit.png"));
            edit->actSave->trigger();
        } else
            edit->acCancel->trigger();
        return mrNone;
    };
    ShowAccountingPeriods();
    EXPECT_EQ(shownCaptions, QStringLiteral("Accounting Periods|     Save     |Accounting Period Edit|     Save     "));
    // The one row is the P01 inserted above.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ACCOUNTING_PERIOD")), 1);

    // The callback captured this flag by reference, so the same lambda now takes its other path.
    save = true;
    ShowAccountingPeriods();
    const auto rows = SelectRows(QStringLiteral(
        "SELECT ACCOUNTING_PERIOD_ID, ACCOUNTING_PERIOD_STARTS FROM ACCOUNTING_PERIOD WHERE ACCOUNTING_PERIOD_NAME = 'P02'"));
    // ASSERT ends the test here, before rows[0] is read from an empty result.
    ASSERT_EQ(rows.size(), 1);
    const QString key = rows[0][0].toString();
    // Unlike the period-1 style of key that Periods writes, the stored key has 36 characters and
    // no capitals.
    EXPECT_EQ(key.size(), 36);
    EXPECT_EQ(key, key.toLower());
    EXPECT_EQ(NameFor(EncodeDate(2011, 2, 3)), QStringLiteral("P02"));
}

// The generated name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, AccountingPeriodTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

} // namespace
