/*
 * Parses and evaluates the expressions of a report layout and formats their values as text.
 * TReportTemplate splits a caption into literals and bracketed expressions; TParser turns each
 * expression into a tree of nodes when it is built, so bad syntax is thrown as EReport before any
 * row is read. Evaluation walks the tree and asks the IReportScope for fields, names and the rows
 * of aggregates. Arith and Compare hold the rules for mixing kinds of values, and
 * FormatReportValue sets how a value looks, both in captions and where text is joined.
 */
#include "report/ReportExpression.h"

#include "report/ReportLayout.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"
#include "vcl/Variants.h"

#include <cmath>

namespace {

// The kinds that arithmetic, comparison and formatting tell apart. Many variant types fall into
// each one, so the rules below need not know them.
enum class TValueKind { Null, Bool, Integer, Money, Float, Date, Text };

// Currency and TDateTime are registered at run time and have no constant for a case label, so they
// are tested before the switch. A type that is not listed counts as Text.
TValueKind KindOf(const QVariant& v)
{
    if (!v.isValid() || VarIsNull(v))
        return TValueKind::Null;
    if (v.metaType() == QMetaType::fromType<Currency>())
        return TValueKind::Money;
    if (v.metaType() == QMetaType::fromType<TDateTime>())
        return TValueKind::Date;
    switch (v.typeId()) {
    case QMetaType::Bool: return TValueKind::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return TValueKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return TValueKind::Float;
    default: return TValueKind::Text;
    }
}

// Null and Bool count as numbers, so an empty field adds as 0 and does not stop the report. Dates
// are left out, as Arith has its own rules for them.
bool IsNumber(TValueKind k)
{
    return k == TValueKind::Null || k == TValueKind::Integer || k == TValueKind::Money || k == TValueKind::Float
           || k == TValueKind::Bool;
}

double AsDouble(const QVariant& v)
{
    return KindOf(v) == TValueKind::Null ? 0.0 : VarAsDouble(v);
}

// Whole numbers go straight to Currency and not through a double, which cannot hold each large
// integer exactly.
Currency AsMoney(const QVariant& v)
{
    switch (KindOf(v)) {
    case TValueKind::Null: return Currency();
    case TValueKind::Money: return v.value<Currency>();
    case TValueKind::Integer: return Currency(qint64(v.toLongLong()));
    default: return Currency(VarAsDouble(v));
    }
}

// Uses the default pictures, so joining text to a Money value of 12.5 gives "12.50", and Null
// gives an empty string.
QString AsText(const QVariant& v)
{
    return KindOf(v) == TValueKind::Null ? QString() : FormatReportValue(v, QString());
}

enum class TOp { Add, Sub, Mul, Div };

// The kinds of the operands pick the rule, and the order of the tests matters: text joining first,
// then dates, then money, then whole numbers, and floating point for the rest.
QVariant Arith(TOp AOp, const QVariant& A, const QVariant& B)
{
    const TValueKind a = KindOf(A), b = KindOf(B);
    // One text operand is enough to make "+" join: 'No. ' + 7 gives "No. 7".
    if (AOp == TOp::Add && (a == TValueKind::Text || b == TValueKind::Text))
        return AsText(A) + AsText(B);
    if (a == TValueKind::Date || b == TValueKind::Date) {
        // A date is a count of days, so a date plus 1 is the next day, and a date plus Null is the
        // same date.
        if ((AOp == TOp::Add || AOp == TOp::Sub) && IsNumber(a != TValueKind::Date ? a : b))
            return QVariant::fromValue(
                TDateTime(AOp == TOp::Add ? AsDouble(A) + AsDouble(B) : AsDouble(A) - AsDouble(B)));
        // Two dates subtract to a plain number of days, with a fraction for the time: noon less
        // the midnight before it gives 0.5.
        if (AOp == TOp::Sub && a == b)
            return AsDouble(A) - AsDouble(B);
    }
    // Text is not parsed as a number, even when it holds digits: '5' * 2 ends here.
    if (!IsNumber(a) && a != TValueKind::Date)
        throw EReport(QStringLiteral("\"%1\" is not a number").arg(AsText(A)));
    if (!IsNumber(b) && b != TValueKind::Date)
        throw EReport(QStringLiteral("\"%1\" is not a number").arg(AsText(B)));
    const bool money = a == TValueKind::Money || b == TValueKind::Money;
    const bool floating = a == TValueKind::Float || b == TValueKind::Float;
    if (money && !(floating && (AOp == TOp::Add || AOp == TOp::Sub))) {
        // Money with whole numbers stays exact; a product or quotient with a fraction is
        // rounded to money once, at the end.
        if (floating) {
            // A zero divisor gives infinity or NaN in floating point, and the isfinite test turns
            // that into the error.
            const double r = AOp == TOp::Mul ? AsDouble(A) * AsDouble(B) : AsDouble(A) / AsDouble(B);
            if (!std::isfinite(r))
                throw EReport(QStringLiteral("Division by zero"));
            return QVariant::fromValue(Currency(r));
        }
        // No operand is Float here. Whole numbers and Null become money, so a Null divisor counts
        // as zero and is refused like one.
        const Currency x = AsMoney(A), y = AsMoney(B);
        switch (AOp) {
        case TOp::Add: return QVariant::fromValue(x + y);
        case TOp::Sub: return QVariant::fromValue(x - y);
        case TOp::Mul: return QVariant::fromValue(x * y);
        case TOp::Div:
            if (y == Currency())
                throw EReport(QStringLiteral("Division by zero"));
            return QVariant::fromValue(x / y);
        }
    }
    // Only a sum or difference of Money and Float is left at this point. The Float is turned into
    // money first, and the result stays Money.
    if (money)
        return QVariant::fromValue(AOp == TOp::Add ? AsMoney(A) + AsMoney(B) : AsMoney(A) - AsMoney(B));
    // Whole numbers stay whole under +, - and *, so 2 + 3 prints as 5. Division is kept out, since
    // 7 / 2 has to give 3.5.
    if (!floating && AOp != TOp::Div) {
        const qint64 x = a == TValueKind::Null ? 0 : VarAsInt64(A), y = b == TValueKind::Null ? 0 : VarAsInt64(B);
        return QVariant(qlonglong(AOp == TOp::Add ? x + y : AOp == TOp::Sub ? x - y : x * y));
    }
    const double x = AsDouble(A), y = AsDouble(B);
    if (AOp == TOp::Div && y == 0)
        throw EReport(QStringLiteral("Division by zero"));
    return AOp == TOp::Add ? x + y : AOp == TOp::Sub ? x - y : AOp == TOp::Mul ? x * y : x / y;
}

// Returns -1, 0 or 1 for numbers and dates, and a negative, zero or positive value for text, so
// callers may test only the sign.
int Compare(const QVariant& A, const QVariant& B)
{
    const TValueKind a = KindOf(A), b = KindOf(B);
    // If either side is text, both are compared as text, with case: the number 10 sorts before
    // '9', as "1" comes before "9". Null equals an empty string here, and equals 0 against a
    // number.
    if (a == TValueKind::Text || b == TValueKind::Text)
        return QString::compare(AsText(A), AsText(B));
    if (a == TValueKind::Money || b == TValueKind::Money || (a != TValueKind::Float && b != TValueKind::Float)) {
        // Without a Float or a Date both sides go through Currency, so decimal amounts compare
        // exactly; the rest are compared as doubles below.
        if (a != TValueKind::Float && b != TValueKind::Float && a != TValueKind::Date && b != TValueKind::Date) {
            const Currency x = AsMoney(A), y = AsMoney(B);
            return x < y ? -1 : x > y ? 1 : 0;
        }
    }
    const double x = AsDouble(A), y = AsDouble(B);
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace

// ---- the tree -------------------------------------------------------------------------------

class TReportExpressionNode
{
public:
    // One class serves for all nodes; Kind tells which of the members below are in use. The parser
    // fills a node in, and evaluation only reads it.
    enum class TKind { Constant, Field, Name, Unary, Binary, Call };
    TKind Kind = TKind::Constant;
    QVariant Value;        // constant
    QString DataSet, Name; // field: dataset and field; name; call: function; binary: operator
    QList<std::shared_ptr<TReportExpressionNode>> Args;

    QVariant Evaluate(IReportScope& AScope) const
    {
        switch (Kind) {
        case TKind::Constant: return Value;
        case TKind::Field: return AScope.FieldValue(DataSet, Name);
        case TKind::Name: return AScope.NameValue(Name);
        // Negation is 0 - x, so it follows the rules of Arith: Money stays Money, Null gives 0,
        // and text is an error.
        case TKind::Unary: return Arith(TOp::Sub, QVariant(qlonglong(0)), Args[0]->Evaluate(AScope));
        case TKind::Binary: return Binary(AScope);
        case TKind::Call: return Call(AScope);
        }
        return {};
    }

    // Walks depth first and from left to right, so the names come out in the order the expression
    // reads them. Names that differ only in case are one dataset, kept in the spelling met first.
    void CollectDataSets(QStringList& AOut) const
    {
        if (Kind == TKind::Field && !AOut.contains(DataSet, Qt::CaseInsensitive))
            AOut << DataSet;
        for (const auto& a : Args)
            a->CollectDataSets(AOut);
    }

private:
    QVariant Binary(IReportScope& AScope) const
    {
        // Both sides are evaluated before the operator is looked at, so an error on either side
        // stops the whole expression.
        const QVariant a = Args[0]->Evaluate(AScope), b = Args[1]->Evaluate(AScope);
        if (Name == QLatin1String("+"))
            return Arith(TOp::Add, a, b);
        if (Name == QLatin1String("-"))
            return Arith(TOp::Sub, a, b);
        if (Name == QLatin1String("*"))
            return Arith(TOp::Mul, a, b);
        if (Name == QLatin1String("/"))
            return Arith(TOp::Div, a, b);
        const int c = Compare(a, b);
        if (Name == QLatin1String("="))
            return c == 0;
        if (Name == QLatin1String("<>"))
            return c != 0;
        if (Name == QLatin1String("<"))
            return c < 0;
        if (Name == QLatin1String(">"))
            return c > 0;
        if (Name == QLatin1String("<="))
            return c <= 0;
        // The parser makes no other operator, so only ">=" can be left.
        return c >= 0;
    }

    // The dataset an aggregate runs over: its second argument, else the first one it reads.
    QString AggregateDataSet() const
    {
        // The argument's Value is read, not evaluated, because the parser stores a bare dataset
        // name there as a constant.
        if (Args.size() > 1)
            return Args[1]->Value.toString();
        QStringList sets;
        // For an expression over two datasets the leftmost field decides which one the aggregate
        // runs over.
        Args[0]->CollectDataSets(sets);
        if (sets.isEmpty())
            throw EReport(QStringLiteral("%1 needs a field to run over").arg(Name));
        return sets.first();
    }

    QVariant Call(IReportScope& AScope) const
    {
        if (Name == QLatin1String("SUM")) {
            // The total starts as a whole 0 and takes its kind from the rows: 10.00, Null and 2.50
            // give Money 12.50. Without any rows it stays 0, not Null.
            QVariant total = qlonglong(0);
            AScope.ForEachRow(AggregateDataSet(), [&] { total = Arith(TOp::Add, total, Args[0]->Evaluate(AScope)); });
            return total;
        }
        if (Name == QLatin1String("COUNT")) {
            qlonglong n = 0;
            AScope.ForEachRow(AggregateDataSet(), [&] {
                // Counts the rows where the argument has a value: for 5, Null and 0 the result is
                // 2.
                if (KindOf(Args[0]->Evaluate(AScope)) != TValueKind::Null)
                    ++n;
            });
            return n;
        }
        if (Name == QLatin1String("IIF")) {
            // Only the chosen branch is evaluated, so IIF(n = 0, 0, 10 / n) does not divide by
            // zero. A Null condition counts as false.
            const QVariant c = Args[0]->Evaluate(AScope);
            return (KindOf(c) == TValueKind::Null ? false : VarAsBoolean(c)) ? Args[1]->Evaluate(AScope)
                                                                             : Args[2]->Evaluate(AScope);
        }
        // FORMATFLOAT and FORMATDATETIME are left, both with the picture first and the value
        // second. A Null value prints as nothing, whatever the picture.
        const QString picture = Args[0]->Evaluate(AScope).toString();
        const QVariant v = Args[1]->Evaluate(AScope);
        if (KindOf(v) == TValueKind::Null)
            return QString();
        if (Name == QLatin1String("FORMATDATETIME"))
            return FormatDateTime(picture, VarAsDateTime(v));
        // Money is passed on as it is, to be formatted without a detour through double; other
        // values are turned into a number first.
        return FormatReportValue(KindOf(v) == TValueKind::Money ? v : QVariant(AsDouble(v)), picture);
    }
};

namespace {

using TNode = TReportExpressionNode;
using TNodePtr = std::shared_ptr<TNode>;

// A recursive descent parser. Comparison calls Sum, Sum calls Product, and so on down to Primary,
// so the deeper a method lies, the tighter its operators bind. All of them share m_pos, which only
// moves forward.
class TParser
{
public:
    explicit TParser(const QString& AText) : m_text(AText) {}

    TNodePtr Parse()
    {
        TNodePtr n = Comparison();
        Skip();
        // The whole text has to be used up; for "1 2" the rest, "2", is reported.
        if (m_pos < m_text.size())
            Fail(QStringLiteral("unexpected \"%1\"").arg(m_text.mid(m_pos)));
        return n;
    }

private:
    // Marked noreturn, so a method such as Quoted may end in a call to it without returning a
    // value.
    [[noreturn]] void Fail(const QString& AWhy) const
    {
        throw EReport(QStringLiteral("Bad expression \"%1\": %2").arg(m_text, AWhy));
    }
    void Skip()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    // Skips blanks first and moves past the token only if it matches. Near the end mid() returns a
    // shorter string, which does not match, so no length check is needed.
    bool Take(const QString& AToken)
    {
        Skip();
        if (m_text.mid(m_pos, AToken.size()) == AToken) {
            m_pos += int(AToken.size());
            return true;
        }
        return false;
    }
    static TNodePtr Make(TNode::TKind AKind, const QString& AName, QList<TNodePtr> AArgs)
    {
        auto n = std::make_shared<TNode>();
        n->Kind = AKind;
        n->Name = AName;
        n->Args = std::move(AArgs);
        return n;
    }

    TNodePtr Comparison()
    {
        TNodePtr left = Sum();
        // The two-character operators must be tried first, or "<" would match the start of "<="
        // and leave a stray "=". A comparison is not chained: in "a < b < c" the second "<" is
        // left over, and Parse reports it.
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
            if (Take(QLatin1String(op)))
                return Make(TNode::TKind::Binary, QLatin1String(op), {left, Sum()});
        }
        return left;
    }
    TNodePtr Sum()
    {
        TNodePtr left = Product();
        // The loop makes the operators group from the left: 10 - 3 - 2 becomes (10 - 3) - 2, which
        // is 5. Product works the same way for 12 / 3 * 2, which is 8.
        for (;;) {
            if (Take(QStringLiteral("+")))
                left = Make(TNode::TKind::Binary, QStringLiteral("+"), {left, Product()});
            else if (Take(QStringLiteral("-")))
                left = Make(TNode::TKind::Binary, QStringLiteral("-"), {left, Product()});
            else
                return left;
        }
    }
    TNodePtr Product()
    {
        TNodePtr left = Unary();
        for (;;) {
            if (Take(QStringLiteral("*")))
                left = Make(TNode::TKind::Binary, QStringLiteral("*"), {left, Unary()});
            else if (Take(QStringLiteral("/")))
                left = Make(TNode::TKind::Binary, QStringLiteral("/"), {left, Unary()});
            else
                return left;
        }
    }
    // Calls itself, so signs can be stacked, and binds tighter than "*": -2 * 3 is (-2) * 3.
    TNodePtr Unary()
    {
        if (Take(QStringLiteral("-")))
            return Make(TNode::TKind::Unary, QString(), {Unary()});
        return Primary();
    }
    // The caller has already stepped over the opening quote. A doubled quote stands for one, so
    // 'it''s' gives it's; a single one ends the text, with m_pos just after it.
    QString Quoted(QChar AQuote)
    {
        QString out;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == AQuote) {
                if (m_pos < m_text.size() && m_text[m_pos] == AQuote) {
                    out += c;
                    ++m_pos;
                    continue;
                }
                return out;
            }
            out += c;
        }
        Fail(QStringLiteral("unclosed %1").arg(AQuote));
    }
    // Returns an empty string and leaves m_pos alone if no letter, digit or underscore stands
    // here; the callers turn that into an error.
    QString Identifier()
    {
        const int start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_')))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }
    TNodePtr Primary()
    {
        Skip();
        if (m_pos >= m_text.size())
            Fail(QStringLiteral("it ends too soon"));
        const QChar c = m_text[m_pos];
        if (Take(QStringLiteral("("))) {
            TNodePtr n = Comparison();
            if (!Take(QStringLiteral(")")))
                Fail(QStringLiteral("\")\" expected"));
            return n;
        }
        if (c == QLatin1Char('\'')) {
            ++m_pos;
            auto n = std::make_shared<TNode>();
            n->Value = Quoted(QLatin1Char('\''));
            return n;
        }
        // A number has to start with a digit, so ".5" is refused. Without a point the literal is a
        // whole number, and with one it is Money: 7 * 0.5 is therefore calculated in Currency and
        // prints as 3.50.
        if (c.isDigit()) {
            const int start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
                ++m_pos;
            const QString digits = m_text.mid(start, m_pos - start);
            auto n = std::make_shared<TNode>();
            if (digits.contains(QLatin1Char('.'))) {
                Currency money;
                if (!Currency::TryParse(digits, money))
                    Fail(QStringLiteral("bad number %1").arg(digits));
                // A literal with decimals is exact, as money is.
                n->Value = QVariant::fromValue(money);
            } else {
                n->Value = qlonglong(digits.toLongLong());
            }
            return n;
        }
        // Double quotes enclose a name, not a text, which lets it hold blanks and other signs an
        // identifier cannot.
        if (c == QLatin1Char('"')) {
            ++m_pos;
            return Named(Quoted(QLatin1Char('"')));
        }
        const QString id = Identifier();
        if (id.isEmpty())
            Fail(QStringLiteral("unexpected \"%1\"").arg(c));
        return Named(id);
    }
    TNodePtr Named(const QString& AName)
    {
        // What follows the name decides its meaning: a dot makes it a dataset, a parenthesis a
        // function, and anything else a plain name. The dot must follow at once, as blanks are not
        // skipped before it.
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('.')) {
            ++m_pos;
            QString field;
            if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('"')) {
                ++m_pos;
                field = Quoted(QLatin1Char('"'));
            } else {
                field = Identifier();
            }
            if (field.isEmpty())
                Fail(QStringLiteral("a field name is expected after \"%1.\"").arg(AName));
            auto n = Make(TNode::TKind::Field, field, {});
            n->DataSet = AName;
            return n;
        }
        if (Take(QStringLiteral("("))) {
            const QString fn = AName.toUpper();
            QList<TNodePtr> args;
            if (!Take(QStringLiteral(")"))) {
                do
                    args << Comparison();
                while (Take(QStringLiteral(",")));
                if (!Take(QStringLiteral(")")))
                    Fail(QStringLiteral("\")\" expected"));
            }
            // The number of arguments the function takes; -1 stands for one or two, and 0 for an
            // unknown function. Call indexes Args without checking, so it relies on the test made
            // here, and a new function needs an entry in both places.
            const int arity = fn == QLatin1String("IIF")                                                      ? 3
                              : (fn == QLatin1String("SUM") || fn == QLatin1String("COUNT"))                  ? -1
                              : (fn == QLatin1String("FORMATFLOAT") || fn == QLatin1String("FORMATDATETIME")) ? 2
                                                                                                              : 0;
            if (arity == 0)
                Fail(QStringLiteral("unknown function %1").arg(AName));
            if (arity > 0 ? args.size() != arity : (args.isEmpty() || args.size() > 2))
                Fail(QStringLiteral("%1 takes other arguments").arg(fn));
            // A bare name would otherwise stay a Name node with no Value, and AggregateDataSet,
            // which reads Value, would get an empty dataset name.
            if (arity < 0 && args.size() == 2 && args[1]->Kind == TNode::TKind::Name) {
                // SUM(x, dsLines): the dataset by its bare name.
                args[1]->Kind = TNode::TKind::Constant;
                args[1]->Value = args[1]->Name;
            }
            return Make(TNode::TKind::Call, fn, args);
        }
        return Make(TNode::TKind::Name, AName, {});
    }

    QString m_text;
    int m_pos = 0;
};

} // namespace

// The text is parsed here, so a bad expression throws when it is built and not on its first row.
// Copies share one tree, which is sound because evaluation does not change it.
TReportExpression::TReportExpression(const QString& AText) : m_text(AText), m_root(TParser(AText).Parse()) {}
TReportExpression::~TReportExpression() = default;
TReportExpression::TReportExpression(const TReportExpression&) = default;
TReportExpression& TReportExpression::operator=(const TReportExpression&) = default;

QVariant TReportExpression::Evaluate(IReportScope& AScope) const
{
    // An expression without a tree, such as the one in a literal part of a template, gives an
    // invalid variant, which counts as Null.
    return m_root ? m_root->Evaluate(AScope) : QVariant();
}

QStringList TReportExpression::DataSets() const
{
    QStringList out;
    if (m_root)
        m_root->CollectDataSets(out);
    return out;
}

// Cuts the text into parts in order. "Sum [a + b] net" gives the literal "Sum ", the expression "a
// + b" and the literal " net". A "]" outside an expression is plain text.
TReportTemplate::TReportTemplate(const QString& AText)
{
    QString literal;
    int i = 0;
    while (i < AText.size()) {
        const QChar c = AText[i];
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // The closing bracket outside quotes ends the expression.
        int j = i + 1;
        QChar quote;
        // Counts the brackets opened inside the expression, so only the "]" that matches the first
        // "[" ends it. A doubled quote closes and reopens the quoted state at once, which leaves
        // it right.
        int depth = 0;
        for (; j < AText.size(); ++j) {
            const QChar d = AText[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                quote = d;
            } else if (d == QLatin1Char('[')) {
                ++depth;
            } else if (d == QLatin1Char(']')) {
                if (depth-- == 0)
                    break;
            }
        }
        if (j >= AText.size())
            throw EReport(QStringLiteral("Unclosed \"[\" in \"%1\"").arg(AText));
        if (!literal.isEmpty())
            m_parts << TPart{literal, {}, false};
        literal.clear();
        // Here i is on the opening bracket and j on the closing one, so j - i - 1 characters lie
        // between them. Empty brackets reach the parser as an empty text and throw.
        m_parts << TPart{QString(), TReportExpression(AText.mid(i + 1, j - i - 1)), true};
        i = j + 1;
    }
    if (!literal.isEmpty())
        m_parts << TPart{literal, {}, false};
}

// The display format goes to each expression in the text, while literals are copied unchanged.
QString TReportTemplate::Evaluate(IReportScope& AScope, const QString& ADisplayFormat) const
{
    QString out;
    for (const TPart& p : m_parts)
        out += p.IsExpression ? FormatReportValue(p.Expression.Evaluate(AScope), ADisplayFormat) : p.Literal;
    return out;
}

// A template that is one expression and nothing else keeps the type of its value, so a Money value
// can still be added or compared as money. A single blank beside the brackets is enough to make
// the result text.
QVariant TReportTemplate::Value(IReportScope& AScope) const
{
    if (m_parts.size() == 1 && m_parts.first().IsExpression)
        return m_parts.first().Expression.Evaluate(AScope);
    return Evaluate(AScope, QString());
}

QString FormatReportValue(const QVariant& AValue, const QString& APicture)
{
    switch (KindOf(AValue)) {
    case TValueKind::Null: return QString();
    case TValueKind::Date: {
        const TDateTime d = AValue.value<TDateTime>();
        if (!APicture.isEmpty())
            return FormatDateTime(APicture, d);
        // The whole part of a TDateTime is the day and the fraction is the time of day: 2.75
        // prints as a date with 18:00, 2.0 as a date alone, and 0.5 as 12:00. In these pictures nn
        // means minutes, since mm is the month.
        const double date = std::trunc(d.Value());
        const double time = d.Value() - date;
        // A time of day alone (the report's Time) has no date to show.
        if (date == 0 && time != 0)
            return FormatDateTime(QStringLiteral("hh:nn"), d);
        return FormatDateTime(time == 0 ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:nn"), d);
    }
    case TValueKind::Money:
        return FormatCurr(APicture.isEmpty() ? QStringLiteral("0.00") : APicture, AValue.value<Currency>());
    case TValueKind::Integer:
    case TValueKind::Float:
        if (!APicture.isEmpty())
            return FormatFloat(APicture, VarAsDouble(AValue));
        // Whole numbers are printed without passing through double, so large ones keep their
        // digits. Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
        return KindOf(AValue) == TValueKind::Integer ? QString::number(AValue.toLongLong())
                                                     : QString::number(AValue.toDouble(), 'g', 15);
    // The picture has no effect on these two kinds, so a display format set for numbers leaves
    // text in the same template alone.
    case TValueKind::Bool:
    case TValueKind::Text: return VarAsString(AValue);
    }
    return QString();
}

// Gives callers outside the addition that "+" and SUM use, so totals kept elsewhere follow the
// same rules: Null adds as 0, and Money stays Money.
QVariant ReportAdd(const QVariant& A, const QVariant& B)
{
    return Arith(TOp::Add, A, B);
}
