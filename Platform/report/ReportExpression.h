#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TReportExpressionNode;

// What an expression reads: fields of data connections, named values (parameters, variables,
// Page …), and the rows an aggregate runs over.
class IReportScope
{
public:
    virtual ~IReportScope() = default;
    // The field's value in the dataset's current row; null when the dataset has no row.
    virtual QVariant FieldValue(const QString& ADataSet, const QString& AField) = 0;
    virtual QVariant NameValue(const QString& AName) = 0;
    // Calls AEach once per row of the dataset's aggregate range, with that row current.
    virtual void ForEachRow(const QString& ADataSet, const std::function<void()>& AEach) = 0;
};

// One expression of a text: field references ds."FIELD" or ds.FIELD, names, 'strings',
// numbers, + - * /, comparisons = <> < > <= >=, and the functions SUM(expr), COUNT(expr),
// IIF(condition, a, b), FORMATFLOAT('picture', n) and FORMATDATETIME('picture', d).
// Money stays exact: sums and products of money and whole numbers are Currency.
class TReportExpression
{
public:
    TReportExpression() = default;
    explicit TReportExpression(const QString& AText); // EReport on a syntax error
    ~TReportExpression();
    TReportExpression(const TReportExpression&);
    TReportExpression& operator=(const TReportExpression&);

    QVariant Evaluate(IReportScope& AScope) const;
    const QString& Text() const { return m_text; }
    // The datasets the expression reads, in order of appearance.
    QStringList DataSets() const;

private:
    QString m_text;
    std::shared_ptr<const TReportExpressionNode> m_root;
};

// A text with [expression] parts, parsed once.
class TReportTemplate
{
public:
    TReportTemplate() = default;
    explicit TReportTemplate(const QString& AText); // EReport for an unclosed "[" or a bad expression
    // The text with each part's value written in the display format (see FormatReportValue).
    QString Evaluate(IReportScope& AScope, const QString& ADisplayFormat) const;
    // The value of a text that is one expression and nothing else; else the evaluated text.
    QVariant Value(IReportScope& AScope) const;
    bool IsConstant() const
    {
        for (const TPart& p : m_parts)
            if (p.IsExpression)
                return false;
        return true;
    }

private:
    struct TPart
    {
        QString Literal;
        TReportExpression Expression;
        bool IsExpression = false;
    };
    QList<TPart> m_parts;
};

// A value as a report shows it: dates, money and numbers in APicture when given ("dd/mm/yyyy",
// "#,##0.00"); otherwise dates as dd/mm/yyyy (with hh:nn when they hold a time), money with
// two decimals, null as nothing.
QString FormatReportValue(const QVariant& AValue, const QString& APicture);
// Report arithmetic, also used for sums: null counts as 0, text joins with +.
QVariant ReportAdd(const QVariant& A, const QVariant& B);
