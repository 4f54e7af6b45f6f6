/*
 * Checks the report text templates, the adding of money values and the Code 128 encoder against
 * results worked out by hand. The template cases run through one fixed scope that answers field,
 * name and row requests from constants, so a wrong result points at the evaluator and not at data.
 * The barcode cases compare symbol values before bar widths, which separates a wrong choice of set
 * or checksum from a wrong drawing pattern.
 */
#include "report/Barcode128.h"
#include "report/ReportExpression.h"
#include "report/ReportLayout.h"

#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <gtest/gtest.h>

namespace {

// Unknown fields and names throw EReport instead of giving null. The test of "[text]" relies on
// this, and "Empty" is the one field that answers with a null value.
class TFixedScope : public IReportScope
{
public:
    QVariant FieldValue(const QString& ADataSet, const QString& AField) override
    {
        if (ADataSet == QLatin1String("ds") && AField == QLatin1String("Net Total"))
            return QVariant::fromValue(Currency::FromRaw(123456)); // 12.3456
        if (ADataSet == QLatin1String("ds") && AField == QLatin1String("When"))
            return QVariant::fromValue(TDateTime(EncodeDate(2026, 2, 3).Value() + 0.5));
        if (ADataSet == QLatin1String("ds") && AField == QLatin1String("Clock"))
            return QVariant::fromValue(EncodeTime(8, 42, 0, 0));
        if (ADataSet == QLatin1String("ds") && AField == QLatin1String("Midnight"))
            return QVariant::fromValue(EncodeDate(2026, 2, 3));
        if (ADataSet == QLatin1String("ds") && AField == QLatin1String("Empty"))
            return QVariant();
        throw EReport(QStringLiteral("no %1.%2").arg(ADataSet, AField));
    }
    QVariant NameValue(const QString& AName) override
    {
        if (AName == QLatin1String("pName"))
            return QStringLiteral("O'Neil");
        if (AName == QLatin1String("pCount"))
            return 3;
        throw EReport(QStringLiteral("no %1").arg(AName));
    }
    // Three rows with the same values: SUM of 12.3456 gives 37.0368, and COUNT gives 3 for a
    // filled field but 0 for the null one.
    void ForEachRow(const QString&, const std::function<void()>& AEach) override
    {
        for (int i = 0; i < 3; ++i)
            AEach();
    }
};

} // namespace

TEST(ReportExpressionTest, TextsEvaluateTheirExpressions)
{
    struct TCase
    {
        const char* Text;
        const char* Format;
        const char* Expected;
    };
    // An empty format asks for the default of the value's type: money rounds to two decimals
    // (12.3456 becomes 12.35), and a date at midnight prints without its time. The last case fixes
    // precedence: the minus binds before the plus, so -12.3456 + 2 is -10.3456 and not -14.3456.
    const QList<TCase> cases = {
        {"Plain [text] stays", nullptr, nullptr}, // replaced below: [text] is an unknown name
        {"Net [ds.\"Net Total\"]", "", "Net 12.35"},
        {"[ds.\"Net Total\"]", "#,##0.0000", "12.3456"},
        {"[ds.\"Net Total\" * 3]", "", "37.04"},
        {"[SUM(ds.\"Net Total\")]", "0.0000", "37.0368"},
        {"[COUNT(ds.\"Empty\")] of [COUNT(ds.\"Net Total\")]", "", "0 of 3"},
        {"[ds.When]", "", "03/02/2026 12:00"},
        {"[ds.When]", "dd/mm/yyyy", "03/02/2026"},
        {"[ds.Clock]", "", "08:42"},
        {"[ds.Midnight]", "", "03/02/2026"},
        {"[FORMATDATETIME('yyyy-mm-dd', ds.When)]", "", "2026-02-03"},
        {"Dear [pName], [pCount + 1] items", "", "Dear O'Neil, 4 items"},
        {"['It''s [not] a field']", "", "It's [not] a field"},
        {"[IIF(pCount > 2, 'many', 'few')] / [IIF(pCount = 2, 'two', 'not two')]", "", "many / not two"},
        {"[ds.Empty]|[ds.Empty + 1]", "", "|1"},
        {"[7 / 2] [0.1 + 0.2]", "", "3.5 0.30"},
        {"[-ds.\"Net Total\" + 2]", "0.0000", "-10.3456"},
    };
    TFixedScope scope;
    for (const TCase& c : cases) {
        // A row without an expected text is skipped here; its expression throws and is checked
        // after the loop.
        if (!c.Expected)
            continue;
        EXPECT_EQ(TReportTemplate(QString::fromUtf8(c.Text)).Evaluate(scope, QString::fromUtf8(c.Format)),
                  QString::fromUtf8(c.Expected))
            << c.Text;
    }
    EXPECT_THROW(TReportTemplate(QStringLiteral("Plain [text] stays")).Evaluate(scope, QString()), EReport);
    EXPECT_THROW(TReportTemplate(QStringLiteral("[1/0]")).Evaluate(scope, QString()), EReport);
    EXPECT_THROW(TReportTemplate(QStringLiteral("['a' * 2]")).Evaluate(scope, QString()), EReport);
}

TEST(ReportExpressionTest, MoneySumsStayExact)
{
    // A tenth added ten thousand times is a thousand, exactly, as Currency.
    QVariant total = qlonglong(0);
    for (int i = 0; i < 10000; ++i)
        total = ReportAdd(total, QVariant::fromValue(Currency::FromRaw(1000)));
    // The sum starts as an integer, so this also proves that adding Currency turns the total into
    // Currency. It must hold before the value is read as one.
    ASSERT_EQ(total.metaType(), QMetaType::fromType<Currency>());
    EXPECT_EQ(total.value<Currency>(), Currency(1000));
}

// The symbols of the standard's own reading: start, data, check (sum of start and weighted data, mod 103).
TEST(ReportExpressionTest, Code128PicksItsSetAndChecksum)
{
    struct TCase
    {
        const char* Text;
        QList<int> Symbols;
    };
    // Set B numbers a character by its ASCII code less 32, so "A" is 65 - 32 = 33. 104 starts in
    // set B and 105 in set C, where two digits make one symbol; 99 switches to C and 100 back to
    // B. For "1234" the check is (105 + 12 + 68) % 103 = 82.
    const QList<TCase> cases = {
        {"A", {104, 33, (104 + 33) % 103}},
        {"ab", {104, 65, 66, (104 + 65 + 2 * 66) % 103}},
        {"1234", {105, 12, 34, (105 + 12 + 2 * 34) % 103}},
        // Three digits are cheaper in set B than a switch.
        {"X123", {104, 56, 17, 18, 19, (104 + 56 + 2 * 17 + 3 * 18 + 4 * 19) % 103}},
        // An odd run of digits keeps its first digit in B, then pairs in C, then back to B.
        {"A12345B",
         {104, 33, 17, 99, 23, 45, 100, 34, (104 + 33 + 2 * 17 + 3 * 99 + 4 * 23 + 5 * 45 + 6 * 100 + 7 * 34) % 103}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Code128Symbols(QString::fromUtf8(c.Text)), c.Symbols) << c.Text;
    // Every symbol is 11 modules wide and the stop 13, bars first: 3 symbols for "A" = 46.
    const QList<int> widths = EncodeCode128(QStringLiteral("A"));
    int modules = 0;
    for (const int w : widths)
        modules += w;
    EXPECT_EQ(modules, 3 * 11 + 13);
    EXPECT_EQ(widths.size(), 3 * 6 + 7);
    EXPECT_THROW(Code128Symbols(QStringLiteral("é")), EReport);
}
