/*
 * Checks the depreciation and loan calculators to the penny by building their frames, running a
 * calculation and reading the rows back from the in-memory tables. Most cases go through the
 * frame's fields and Calculate, while others call the static schedule functions directly with
 * their own dates and amounts. Each test builds its own frames with a fixed date wherever the
 * result depends on today. Refusals are checked twice: for the exception and for a table left
 * without rows.
 */
#include "ClientCommon/uLateModule.h"
#include "Source/vehicleops-screens/fraDepreciation.h"
#include "Source/vehicleops-screens/fraLoan.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

// Lets GoogleTest print a QString as text when a comparison fails. It is found by
// argument-dependent lookup, so it has to stay in the global namespace, where QString lives.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// Each row's "amount" column, money to two places, joined by blanks.
QString Column(TkbmMemTable* ATable, const char* AField)
{
    QStringList out;
    // Leaves the table past its last row, so a caller that wants one row must move there
    // afterwards.
    for (ATable->First(); !ATable->Eof(); ATable->Next()) {
        TField* f = ATable->FieldByName(QString::fromLatin1(AField));
        out << (f->DataType() == ftCurrency ? QString::number(f->AsCurrency().ToDouble(), 'f', 2)
                : f->DataType() == ftDate   ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), f->AsDateTime())
                                            : f->AsString());
    }
    return out.join(u' ');
}

class CalculatorsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before a test body builds its frames, and put back in TearDown so that it does not
        // carry over to the next test.
        TLateModule::SetFolder(QStringLiteral(QUORVEL_MODULE_DIR));
        m_scope = std::make_unique<TDialogPresenterScope>(m_presenter);
    }
    void TearDown() override
    {
        m_scope.reset();
        TLateModule::SetFolder(QString());
    }
    TScriptedDialogPresenter m_presenter;
    // Built on m_presenter and declared after it, so it is destroyed first.
    std::unique_ptr<TDialogPresenterScope> m_scope;
};

TEST_F(CalculatorsTest, FourYearsMonthlyFrom20000To14000Are48PeriodsOf125)
{
    // Only the date is given; the amounts and the period are the frame's defaults. (20000 - 14000)
    // / 48 = 125.00 leaves no pence over.
    TframeDepreciation frame(nullptr, EncodeDate(2025, 3, 15));
    frame.Calculate();
    TkbmMemTable* t = frame.mtDep();
    ASSERT_EQ(t->RecordCount(), 48);
    EXPECT_EQ(Column(t, "DepreciationAmount"), QStringList(48, QStringLiteral("125.00")).join(u' '));
    t->Last();
    EXPECT_EQ(t->FieldByName(QStringLiteral("EndingValue"))->AsCurrency(), Currency(14000));
    EXPECT_EQ(t->FieldByName(QStringLiteral("periodID"))->AsInteger(), 48);
    // A row is dated by the start of its period, so the 48th lies 47 months after 15/03/2025.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy"), t->FieldByName(QStringLiteral("DateofDepreciation"))->AsDateTime()),
              QStringLiteral("15/02/2029"));
    EXPECT_FALSE(t->FieldByName(QStringLiteral("posted"))->AsBoolean());
}

TEST_F(CalculatorsTest, ThePenceLeftOverGoToTheFirstOrTheLastPeriod)
{
    // 100 / 3 is cut to 33.33, and three of those leave 0.01 over. At the start it makes 33.34 and
    // an ending value of 66.66; at the end the first period leaves 66.67 and the last takes 33.34.
    // Both finish on exactly 0.00.
    const struct
    {
        bool AtEnd;
        const char* Amounts;
        const char* Ending;
    } cases[] = {{false, "33.34 33.33 33.33", "66.66 33.33 0.00"}, {true, "33.33 33.33 33.34", "66.67 33.34 0.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.AtEnd);
        TframeDepreciation frame;
        TkbmMemTable* t = frame.mtDep();
        TframeDepreciation::AddSchedule(t, QStringLiteral("Monthly"), EncodeDate(2025, 1, 1), EncodeDate(2025, 4, 1),
                                        Currency(100), Currency(0), c.AtEnd);
        EXPECT_EQ(Column(t, "DepreciationAmount"), QString::fromLatin1(c.Amounts));
        EXPECT_EQ(Column(t, "EndingValue"), QString::fromLatin1(c.Ending));
    }
}

TEST_F(CalculatorsTest, AMonthlyScheduleFrom31JanuaryKeepsTheEndOfFebruary)
{
    // Each date is stepped from the one before, so after February the schedule stays on the 28th,
    // or the 29th in a leap year. The next start would fall after 1 May, which leaves four rows.
    const struct
    {
        int Year;
        const char* Dates;
    } cases[] = {{2025, "31/01/2025 28/02/2025 28/03/2025 28/04/2025"}, {2024, "31/01/2024 29/02/2024 29/03/2024 29/04/2024"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Year);
        TframeDepreciation frame;
        TkbmMemTable* t = frame.mtDep();
        TframeDepreciation::AddSchedule(t, QStringLiteral("Monthly"), EncodeDate(c.Year, 1, 31), EncodeDate(c.Year, 5, 1),
                                        Currency(400), Currency(0), false);
        EXPECT_EQ(Column(t, "DateofDepreciation"), QString::fromLatin1(c.Dates));
    }
    // A period counts only if it starts before the end date: 1 and 8 January count, 15 January
    // does not.
    EXPECT_EQ(TframeDepreciation::PeriodCount(QStringLiteral("Weekly"), EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 15)), 2);
    // One day past the year is enough for a fifth quarter, the one starting on 1 January 2026.
    EXPECT_EQ(TframeDepreciation::PeriodCount(QStringLiteral("Quarterly"), EncodeDate(2025, 1, 1), EncodeDate(2026, 1, 2)), 5);
}

TEST_F(CalculatorsTest, TheWayPointSplitsTheScheduleAndNumbersEachPartFromOne)
{
    TframeDepreciation frame(nullptr, EncodeDate(2025, 1, 1));
    frame.CalculateWayPoint();
    TkbmMemTable* t = frame.mtDep();
    ASSERT_EQ(t->RecordCount(), 48);
    // Found by date because periodID is not unique here: both parts start at 1. January to June
    // 2025 make 6 rows and July 2025 to December 2028 another 42, together the 48 above.
    ASSERT_TRUE(t->Locate(QStringLiteral("DateofDepreciation"), QVariant::fromValue(EncodeDate(2025, 7, 1))));
    EXPECT_EQ(t->FieldByName(QStringLiteral("periodID"))->AsInteger(), 1);
    EXPECT_EQ(t->FieldByName(QStringLiteral("StartingValue"))->AsCurrency(), Currency(16000));
    t->Last();
    EXPECT_EQ(t->FieldByName(QStringLiteral("EndingValue"))->AsCurrency(), Currency(14000));
}

TEST_F(CalculatorsTest, ADepreciationWithoutPeriodsIsRefusedNamingTheDates)
{
    TframeDepreciation frame(nullptr, EncodeDate(2025, 1, 1));
    // The same day as the start, which is the boundary: no period starts before the end.
    frame.dtProposedSaleDate->setDate(QDate(2025, 1, 1));
    try {
        frame.Calculate();
        ADD_FAILURE() << "no refusal";
    } catch (const EDepreciation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The Proposed Sale Date must be after the Start Depreciation Date."));
    }
    EXPECT_EQ(frame.mtDep()->RecordCount(), 0);
    frame.dtProposedSaleDate->setDate(QDate(2029, 1, 1));
    // The sale date is valid again, but now the way point falls on the start date, so the first
    // part has no period. The second part alone must not be left in the table.
    frame.dtWayPoint->setDate(QDate(2025, 1, 1));
    EXPECT_THROW(frame.CalculateWayPoint(), EDepreciation);
    EXPECT_EQ(frame.mtDep()->RecordCount(), 0);
}

TEST_F(CalculatorsTest, TheLoanExampleToThePenny)
{
    TframeLoan frame(nullptr, EncodeDate(2025, 1, 31));
    EXPECT_EQ(frame.edtDeposit->value(), 2000.0);
    EXPECT_EQ(frame.edtFinalPayment->value(), 8000.0);
    frame.Calculate();
    EXPECT_EQ(frame.edtAmountOfCredit->text(), QStringLiteral("18075.00"));
    TkbmMemTable* t = frame.mtPayments();
    ASSERT_EQ(t->RecordCount(), 36);
    t->First();
    // Raw values count ten-thousandths, so 3218500 is 321.85. This first payment carries the odd
    // penny that the second lacks.
    EXPECT_EQ(t->FieldByName(QStringLiteral("totalPayment"))->AsCurrency(), Currency::FromRaw(3218500));
    EXPECT_EQ(t->FieldByName(QStringLiteral("interestPayment"))->AsCurrency(), Currency::FromRaw(816800));
    t->Next();
    EXPECT_EQ(t->FieldByName(QStringLiteral("totalPayment"))->AsCurrency(), Currency::FromRaw(3218400));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy"), t->FieldByName(QStringLiteral("date"))->AsDateTime()),
              QStringLiteral("28/02/2025"));
    Currency interest, payments;
    for (t->First(); !t->Eof(); t->Next()) {
        interest += t->FieldByName(QStringLiteral("interestPayment"))->AsCurrency();
        payments += t->FieldByName(QStringLiteral("totalPayment"))->AsCurrency();
    }
    // 1511.07, which is 0.18 less than the full 1511.25 because each month's interest is cut to
    // whole pence. The payments lose nothing: 11586.25 is 10075 plus 1511.25.
    EXPECT_EQ(interest, Currency::FromRaw(15110700));
    EXPECT_EQ(payments, Currency::FromRaw(115862500));
    t->Last();
    // The same 0.18 has gone into the principle, so the balance ends at -0.18 and not at zero.
    EXPECT_EQ(t->FieldByName(QStringLiteral("Settlement"))->AsCurrency(), Currency::FromRaw(-1800));
}

TEST_F(CalculatorsTest, ALoanOfNoMonthsIsRefusedNamingTheDuration)
{
    TframeLoan frame(nullptr, EncodeDate(2025, 1, 31));
    // The spin box accepts 0, so the refusal has to come from the calculation.
    frame.spnDuration->setValue(0);
    try {
        frame.Calculate();
        ADD_FAILURE() << "no refusal";
    } catch (const ELoan& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The Duration must be at least 1 month."));
    }
    EXPECT_EQ(frame.mtPayments()->RecordCount(), 0);
}

} // namespace
