/*
 * Checks the form that asks whether to keep the original rental quote or take the recalculated
 * one. Small in-memory tables stand in for the two quotes and are passed to the form as raw
 * pointers. The first test checks the wording of the question and the modal result of each way out
 * of the form. The second opens the detailed view and checks the footer totals.
 */
#include "Source/booking-screens/fChooseQuote.h"

#include "Common/uQuorvelConfigManager.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Every row gets the same figures, so a column total depends only on the number of rows: two rows
// give Net 240 and VAT 48, one row gives 120 and 24. The caller owns the table and has to keep it
// alive as long as the form using it.
std::unique_ptr<TkbmMemTable> Lines(const QList<std::pair<const char*, const char*>>& AItems)
{
    auto lines = std::make_unique<TkbmMemTable>();
    lines->FieldDefs().Add(QStringLiteral("Item_Ref"), ftString, 20);
    lines->FieldDefs().Add(QStringLiteral("RATE_CALC_DESCRIPTION"), ftString, 100);
    lines->FieldDefs().Add(QStringLiteral("No_Units"), ftInteger);
    lines->FieldDefs().Add(QStringLiteral("Rate1"), ftString, 30);
    lines->FieldDefs().Add(QStringLiteral("Net"), ftCurrency);
    lines->FieldDefs().Add(QStringLiteral("VAT"), ftCurrency);
    lines->Open();
    for (const auto& [item, description] : AItems)
        lines->AppendRecord(
            {QString::fromLatin1(item), QString::fromLatin1(description), 3, QStringLiteral("40"), 120, 24});
    return lines;
}

TEST(ChooseQuoteTest, TheQuestionNamesBothRentLinesAndTheAnswersMapToTheirResults)
{
    // The rent line comes second here, so the question can only be right if the form looks for the
    // RENT item instead of taking the first row.
    auto recalculated = Lines({{"CDW", "3 days CDW"}, {"RENT", "3 days @ 45.00"}});
    auto original = Lines({{"RENT", "3 days @ 40.00"}});
    auto noRent = Lines({{"CDW", "3 days CDW"}});
    {
        TfrmChooseQuote form(recalculated.get(), original.get(), QStringLiteral("B1"));
        EXPECT_EQ(form.QuestionText(),
                  QStringLiteral("Do you wish to preserve the Original Rate per Day 3 days @ 40.00\r\n\r\n"
                                 "or use the Standard Recalculated Quote 3 days @ 45.00 ?"));
        EXPECT_EQ(form.height(), TfrmChooseQuote::CompactHeight);
        EXPECT_EQ(form.GetReference(), QStringLiteral("B1"));
        EXPECT_EQ(form.GetTopic(), QStringLiteral("Choose Quote"));
    }
    // A quote without a RENT line gives an empty description.
    EXPECT_EQ(TfrmChooseQuote::RentDescription(noRent.get()), QString());

    const struct
    {
        const char* Name;
        std::function<void(TfrmChooseQuote&)> Act;
        int Result;
    } cases[] = {
        {"original", [](TfrmChooseQuote& F) { F.btnOriginalRate->click(); }, TfrmChooseQuote::ResultOriginalRate},
        {"recalculated", [](TfrmChooseQuote& F) { F.btnRecalculated->click(); }, TfrmChooseQuote::ResultRecalculated},
        {"recalculated below the grid",
         [](TfrmChooseQuote& F) {
             // The button below the grid belongs to the detailed view, so that view is opened
             // first.
             F.ShowMoreInfo();
             F.btnGridRecalculated->click();
         },
         TfrmChooseQuote::ResultRecalculated},
        {"closed", [](TfrmChooseQuote& F) { F.close(); }, mrCancel},
    };
    for (const auto& c : cases) {
        // A new form for each case keeps the modal result of one case from passing for that of the
        // next.
        TfrmChooseQuote form(recalculated.get(), original.get(), QStringLiteral("B1"));
        form.show();
        c.Act(form);
        EXPECT_EQ(form.ModalResult(), c.Result) << c.Name;
    }
}

TEST(ChooseQuoteTest, MoreInfoShowsBothQuotesWithTheirTotals)
{
    auto recalculated = Lines({{"RENT", "3 days @ 45.00"}, {"CDW", "3 days CDW"}});
    auto original = Lines({{"RENT", "3 days @ 40.00"}});
    TfrmChooseQuote form(recalculated.get(), original.get(), QStringLiteral("B1"));
    form.show();
    form.ShowMoreInfo();
    EXPECT_EQ(form.height(), TfrmChooseQuote::DetailedHeight);
    EXPECT_TRUE(form.pnlButtons->isHidden());
    EXPECT_FALSE(form.pnlGrids->isHidden());
    // Two rows of 120 make 240. The test looks for the digits only, so the currency format of the
    // footer does not matter.
    EXPECT_TRUE(
        form.grdRecalculated->FooterText(form.grdRecalculated->ColumnForField(QStringLiteral("Net"))).contains(u"240"));
    EXPECT_TRUE(form.grdOriginal->FooterText(form.grdOriginal->ColumnForField(QStringLiteral("Net"))).contains(u"120"));
    EXPECT_TRUE(form.grdOriginal->FooterText(form.grdOriginal->ColumnForField(QStringLiteral("VAT"))).contains(u"24"));
}

} // namespace
