/*
 * Drives the VAT periods and rates window against a test database and checks both what it shows
 * and what it leaves in VAT_RATE and VAT_PERIOD. The tests change rates through the window's edit
 * boxes and its period dataset, call Save, and then read the tables by SQL, so the window's own
 * view is not taken as proof. A scripted presenter takes the place of the message boxes: Answers
 * holds the replies to give, and Shown hands back the recorded texts. Rows changed by SQL are
 * picked up by building a new window, so several tests replace m_window in their loops.
 */
#include "ClientServerTest.h"

#include "Source/billing/uVatPeriod.h"
#include "Source/billing/uVatRate.h"
#include "Source/setup/UfrmVatPeriodsAndRates.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPixmap>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The window over the demonstration periods with T0 given: vp-2010 (T0 20, T1 17.5) and
// vp-2011 (T0 20, T1 20, T5 5), the first focused.
class VatPeriodsWindowTest : public ClientServerTest
{
protected:
    void SetUp() override
    {
        ClientServerTest::SetUp();
        // The T0 rates have to be in the table before the window is built, because the tests use
        // its edit boxes straight away and a T0 of 0 is refused by Save.
        Sql(QStringLiteral("UPDATE VAT_RATE SET VAT_RATE_VALUE = 20 WHERE TAX_CODE = 'T0'"));
        m_window = std::make_unique<TfrmVatPeriodsAndRates>();
    }
    void TearDown() override
    {
        // The window goes first, so that it does not outlive what the base fixture tears down.
        m_window.reset();
        ClientServerTest::TearDown();
    }
    // The stored rates as "period code value" lines, in key order.
    QStringList StoredRates()
    {
        QStringList rows;
        // The value is formatted as a double, so 20.0 prints as 20 and 17.50 as 17.5, whatever
        // form the column returns.
        for (const QVariantList& r :
             Sql(QStringLiteral(
                     "SELECT VAT_PERIOD_ID, TAX_CODE, VAT_RATE_VALUE FROM VAT_RATE ORDER BY VAT_PERIOD_ID, TAX_CODE"))
                 .Rows)
            rows << QStringLiteral("%1 %2 %3").arg(r[0].toString(), r[1].toString()).arg(r[2].toDouble());
        return rows;
    }
    int StoredPeriods() { return Count(QStringLiteral("SELECT count(*) FROM VAT_PERIOD")); }
    TDataSet* Periods() { return m_window->Periods()->GetDataset(); }
    QString Focused() { return m_window->Periods()->GetPkey(); }
    void SetRate(int ACode, double AValue) { m_window->RateEdit(ACode)->setValue(AValue); }
    // Empties the record as it reads it, so a test sees just the messages since its previous call.
    QStringList Shown()
    {
        QStringList texts;
        for (const TMessageRequest& m : m_presenter.Messages)
            texts << m.Text;
        m_presenter.Messages.clear();
        return texts;
    }

    // Declared before the scope that refers to it and before the window, since members are
    // destroyed in reverse order: window, scope, presenter.
    TScriptedDialogPresenter m_presenter;
    TDialogPresenterScope m_scope{m_presenter};
    std::unique_ptr<TfrmVatPeriodsAndRates> m_window;
};

TEST_F(VatPeriodsWindowTest, TheFocusedPeriodsRatesAreShownAndAT0OfNothingIsRefused)
{
    ASSERT_EQ(Focused(), QStringLiteral("vp-2010"));
    EXPECT_EQ(m_window->RateEdit(1)->value(), 17.5);
    EXPECT_EQ(m_window->RateEdit(5)->value(), TfrmVatPeriodsAndRates::NoRate);
    EXPECT_TRUE(m_window->grpRates->isEnabled());
    const QStringList before = StoredRates();
    SetRate(0, 0);

    // Neither saved nor left while T0 is 0.
    EXPECT_FALSE(m_window->Save());
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Vat Rate T0 cannot be 0.")});
    try {
        // Moving away reports the refusal as an exception where Save used a message box, and the
        // focus must stay on vp-2010.
        Periods()->Next();
        FAIL() << "left a period whose T0 is 0";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Vat Rate T0 cannot be 0."));
    }
    EXPECT_EQ(Focused(), QStringLiteral("vp-2010"));
    EXPECT_EQ(StoredRates(), before);

    // Leaving stores the edits into the period left; the next shows its own.
    SetRate(0, 20);
    // Unlike T0, a T1 of 0 is accepted. This edit is carried by the window while vp-2011 is
    // focused, and the one Save below writes it together with the new T3 row.
    SetRate(1, 0);
    Periods()->Next();
    EXPECT_EQ(Focused(), QStringLiteral("vp-2011"));
    EXPECT_EQ(m_window->RateEdit(1)->value(), 20);
    EXPECT_EQ(m_window->RateEdit(5)->value(), 5);
    SetRate(3, 7.5);
    EXPECT_TRUE(m_window->Save());
    EXPECT_EQ(m_window->ModalResult(), mrOk);
    // T1 of 2010 is 0 now, a row of its own; nothing else of the other period changed.
    EXPECT_EQ(StoredRates(), (QStringList{"vp-2010 T0 20", "vp-2010 T1 0", "vp-2011 T0 20", "vp-2011 T1 20",
                                          "vp-2011 T3 7.5", "vp-2011 T5 5"}));
}

// A rate of 0 and no rate differ: 0 is stored as a row, a cleared edit removes the row, and
// a T0 of either is refused.
TEST_F(VatPeriodsWindowTest, AZeroRateIsStoredAndAClearedOneRemoved)
{
    const struct
    {
        const char* Case;
        int Code;
        double Value;
        QStringList Stored;
    } cases[] = {
        {"a new code at 0",
         5,
         0,
         {"vp-2010 T0 20", "vp-2010 T1 17.5", "vp-2010 T5 0", "vp-2011 T0 20", "vp-2011 T1 20", "vp-2011 T5 5"}},
        {"a rate set to 0", 1, 0, {"vp-2010 T0 20", "vp-2010 T1 0", "vp-2011 T0 20", "vp-2011 T1 20", "vp-2011 T5 5"}},
        {"a rate cleared",
         1,
         TfrmVatPeriodsAndRates::NoRate,
         {"vp-2010 T0 20", "vp-2011 T0 20", "vp-2011 T1 20", "vp-2011 T5 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Puts vp-2010 back to T0 20 and T1 17.5 ahead of each case: the delete drops the T5 row
        // left by the first case, the update undoes the T1 of 0 left by the second, and the insert
        // serves a case that follows one which removed the T1 row.
        Sql(QStringLiteral("DELETE FROM VAT_RATE WHERE VAT_PERIOD_ID = 'vp-2010' AND TAX_CODE NOT IN ('T0', 'T1')"));
        Sql(QStringLiteral(
            "UPDATE VAT_RATE SET VAT_RATE_VALUE = 17.5 WHERE VAT_PERIOD_ID = 'vp-2010' AND TAX_CODE = 'T1'"));
        if (Count(QStringLiteral("SELECT count(*) FROM VAT_RATE WHERE VAT_PERIOD_ID = 'vp-2010' AND TAX_CODE = 'T1'"))
            == 0)
            Sql(
                QStringLiteral("INSERT INTO VAT_RATE (VAT_RATE_ID, VAT_PERIOD_ID, TAX_CODE, VAT_RATE_VALUE) VALUES "
                               "('vr-t1-again', 'vp-2010', 'T1', 17.5)"));
        m_window = std::make_unique<TfrmVatPeriodsAndRates>();
        SetRate(c.Code, c.Value);
        EXPECT_TRUE(m_window->Save());
        EXPECT_EQ(StoredRates(), c.Stored);
        // A second window reads the rates afresh, so the value compared is the stored one and not
        // the edit still held by the first window.
        m_window = std::make_unique<TfrmVatPeriodsAndRates>();
        EXPECT_EQ(m_window->RateEdit(c.Code)->value(), c.Value) << "shown as stored";
    }
    m_window = std::make_unique<TfrmVatPeriodsAndRates>();
    // Clearing T0 gives the same refusal and the same text as setting it to 0.
    SetRate(0, TfrmVatPeriodsAndRates::NoRate);
    EXPECT_FALSE(m_window->Save());
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Vat Rate T0 cannot be 0.")});
}

TEST_F(VatPeriodsWindowTest, PeriodsAndRatesAreSavedInOneTransaction)
{
    // The server refuses a rate of 99; the new period must not be stored without it.
    Sql(
        QStringLiteral("CREATE TRIGGER refuse_rate BEFORE INSERT ON VAT_RATE WHEN NEW.VAT_RATE_VALUE = 99 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    m_window->AddVatPeriod();
    EXPECT_NE(Focused(), QStringLiteral("vp-2011")) << "a new period is focused";
    EXPECT_EQ(m_window->RateEdit(1)->value(), TfrmVatPeriodsAndRates::NoRate);
    // Field values can be set just while the dataset is editing or inserting; if AddVatPeriod left
    // it browsing, it is put into edit first.
    if (Periods()->State() == dsBrowse)
        Periods()->Edit();
    Periods()
        ->FieldByName(QStringLiteral("vat_period_start_date"))
        ->SetValue(QVariant::fromValue(EncodeDate(2030, 1, 1)));
    Periods()->FieldByName(QStringLiteral("vat_period_description"))->SetValue(QStringLiteral("Future"));
    // 99 passes the window's own check that T0 is not 0, so the failure comes from the trigger
    // during the save.
    SetRate(0, 99);
    const QStringList before = StoredRates();
    EXPECT_FALSE(m_window->Save());
    EXPECT_EQ(Shown().size(), 1);
    EXPECT_EQ(StoredPeriods(), 2);
    EXPECT_EQ(StoredRates(), before);
    // The changes stay for another try.
    EXPECT_EQ(m_window->RateEdit(0)->value(), 99);
    // The same window is saved again without re-entering the date or the description, which shows
    // that the failed save dropped neither.
    SetRate(0, 21);
    EXPECT_TRUE(m_window->Save());
    EXPECT_EQ(StoredPeriods(), 3);
    // The new period is found by its description, as the test does not know the key it was given.
    EXPECT_EQ(Sql(QStringLiteral(
                      "SELECT VAT_RATE_VALUE FROM VAT_RATE r JOIN VAT_PERIOD p ON p.VAT_PERIOD_ID = r.VAT_PERIOD_ID "
                      "WHERE p.vat_period_description = 'Future'"))
                  .Rows.value(0)
                  .value(0)
                  .toDouble(),
              21);
}

TEST_F(VatPeriodsWindowTest, DeletingAPeriodAsksAndKeepsOneInUse)
{
    Sql(QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", VAT_PERIOD_ID) VALUES ('TB1', 'vp-2011')"));
    const QString question = QStringLiteral("Are you sure you want to delete the selected Vat Period?");
    const QStringList all{"vp-2010 T0 20", "vp-2010 T1 17.5", "vp-2011 T0 20", "vp-2011 T1 20", "vp-2011 T5 5"};
    struct TCase
    {
        const char* Name;
        const char* Period;
        TModalResult Answer;
        QStringList Shown;
        const char* FocusedAfter;
        QStringList Rates; // stored after the save
    };
    // The order matters: the first two cases leave the rates as they were, while the last really
    // removes vp-2010, which the first case has to locate and all three expect in the table before
    // their save.
    const TCase cases[] = {
        {"answered No", "vp-2010", mrNo, {question}, "vp-2010", all},
        {"in use",
         "vp-2011",
         mrYes,
         {question, "Unable to delete vat period. It is used by one or more bookings."},
         "vp-2011",
         all},
        {"unused", "vp-2010", mrYes, {question}, "vp-2011", {"vp-2011 T0 20", "vp-2011 T1 20", "vp-2011 T5 5"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        m_window = std::make_unique<TfrmVatPeriodsAndRates>();
        ASSERT_TRUE(m_window->Periods()->Locate(QStringLiteral("VAT_PERIOD_ID"), QLatin1String(c.Period)));
        m_presenter.Answers = {c.Answer};
        m_window->DeleteVatPeriod();
        EXPECT_EQ(Shown(), c.Shown);
        EXPECT_EQ(Focused(), QLatin1String(c.FocusedAfter));
        EXPECT_EQ(m_window->RateEdit(0)->value(), 20) << "the focused period's rates are shown";
        EXPECT_EQ(StoredRates(), all) << "nothing is stored before the save";
        EXPECT_TRUE(m_window->Save());
        EXPECT_EQ(StoredRates(), c.Rates);
    }
}

TEST_F(VatPeriodsWindowTest, ClosingAsksOnlyWhenChangesWouldBeLost)
{
    // A stored rate of 0 is no change to save.
    Sql(
        QStringLiteral("INSERT INTO VAT_RATE (VAT_RATE_ID, VAT_PERIOD_ID, TAX_CODE, VAT_RATE_VALUE) VALUES ('vr-zero', "
                       "'vp-2010', 'T3', 0)"));
    struct TCase
    {
        const char* Name;
        double T1;
        TModalResult Answer;
        bool Asked, Closes;
    };
    const TCase cases[] = {
        {"nothing changed", 17.5, mrYes, false, true},
        {"a changed rate, answered Cancel", 18, mrCancel, true, false},
        {"a changed rate, answered Yes", 18, mrYes, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        m_window = std::make_unique<TfrmVatPeriodsAndRates>();
        // In the first case T1 is set to the 17.5 it already has, which must not count as a
        // change.
        SetRate(1, c.T1);
        m_presenter.Answers = {c.Answer};
        EXPECT_EQ(m_window->CanClose(), c.Closes);
        EXPECT_EQ(Shown(),
                  c.Asked ? QStringList{QStringLiteral("Are you sure you want to cancel changes?")} : QStringList{});
        // The first case asks nothing, so its queued answer is dropped here before the next round.
        m_presenter.Answers.clear();
    }
    // Neither answer saves: T1 is still 17.5 after two rounds with 18.
    EXPECT_EQ(StoredRates(), (QStringList{"vp-2010 T0 20", "vp-2010 T1 17.5", "vp-2010 T3 0", "vp-2011 T0 20",
                                          "vp-2011 T1 20", "vp-2011 T5 5"}));
}

TEST_F(VatPeriodsWindowTest, TheWindowDrawsForAScreenshot)
{
    m_window->show();
    // Lets the show and paint events run before the row count is read and the window is grabbed.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->grdPeriods->DisplayRowCount(), 2);
    const QPixmap shot = m_window->grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(
        shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vat-periods-and-rates.png"))));
}

} // namespace
