/*
 * Turns a filter text into a tree of nodes once and walks that tree for each record tested. Lexer
 * cuts the text into tokens, Parser builds the nodes by recursive descent with one token of
 * lookahead, and Eval computes the answer. From loosest to tightest the operators bind as OR, AND,
 * NOT, comparison. Parser and Eval depend on each other: Eval casts constants to the type that
 * ConvertConstant has given them. The tree keeps plain TField pointers, so the dataset's fields
 * must outlive it.
 */
#include "memtable/FilterExpression.h"

#include "memtable/DataSet.h"
#include "memtable/FieldValue.h"
#include "memtable/RecordStore.h"
#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

#include <vector>

namespace {

enum class Tok { End, Ident, Str, Num, LParen, RParen, Op, Comma };

struct Token
{
    // End is the default, so a fresh token returned at the end of the text is already right.
    Tok kind = Tok::End;
    QString text; // identifier (as written), string value, number text, operator
};

// Keeps a reference to the filter text and no copy, so the text must live as long as the lexer.
// That holds because the parser owning it is a local of the TFilterExpression constructor.
class Lexer
{
public:
    explicit Lexer(const QString& s) : m_s(s) {}

    // Skips white space, chooses the token kind from the first character and leaves m_i on the
    // first unit after the token. Once the text is used up, further calls keep returning End.
    Token Next()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
        Token t;
        if (m_i >= m_s.size())
            return t;
        const QChar c = m_s[m_i];
        if (c == u'(') {
            ++m_i;
            t.kind = Tok::LParen;
            return t;
        }
        if (c == u')') {
            ++m_i;
            t.kind = Tok::RParen;
            return t;
        }
        if (c == u',') {
            ++m_i;
            t.kind = Tok::Comma;
            return t;
        }
        if (c == u'\'') {
            ++m_i;
            QString v;
            for (;;) {
                if (m_i >= m_s.size())
                    Fail(QStringLiteral("unterminated string"));
                if (m_s[m_i] == u'\'') {
                    // A doubled quote stands for one quote: 'it''s' gives it's. Both units are
                    // skipped, or the second would be taken for the end of the string.
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == u'\'') {
                        v += u'\'';
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                v += m_s[m_i++];
            }
            t.kind = Tok::Str;
            t.text = v;
            return t;
        }
        // Brackets and double quotes admit names with spaces or punctuation. The name runs to the
        // first closing character, which therefore cannot be part of it.
        if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            const int end = m_s.indexOf(close, m_i + 1);
            if (end < 0)
                Fail(QStringLiteral("unterminated field name"));
            t.kind = Tok::Ident;
            t.text = m_s.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
            return t;
        }
        if (c == u'<' || c == u'>' || c == u'=' || c == u'!') {
            QString op(c);
            ++m_i;
            // A '>' joins only a preceding '<', so <> is one operator while >< is read as two.
            if (m_i < m_s.size() && (m_s[m_i] == u'=' || (c == u'<' && m_s[m_i] == u'>'))) {
                op += m_s[m_i];
                ++m_i;
            }
            if (op == QLatin1String("!"))
                Fail(QStringLiteral("unexpected '!'"));
            t.kind = Tok::Op;
            // Both spellings of not-equal leave the lexer as <>, so the parser has one form to
            // test for.
            t.text = op == QLatin1String("!=") ? QStringLiteral("<>") : op;
            return t;
        }
        // A sign or point starts a number only when a digit follows at once: -5 and .5 are
        // numbers, while -.5 is refused as an unexpected character.
        if (c.isDigit() || ((c == u'-' || c == u'.') && m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit())) {
            const int start = m_i++;
            // Digits and points are collected without counting the points. A text such as 1.2.3
            // becomes one token and is turned down by ParseOperand, where it does not convert.
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == u'.'))
                ++m_i;
            t.kind = Tok::Num;
            t.text = m_s.mid(start, m_i - start);
            return t;
        }
        if (c.isLetter() || c == u'_') {
            const int start = m_i++;
            // A point may be part of an unquoted name, so Orders.Total is one identifier and is
            // looked up whole.
            while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == u'_' || m_s[m_i] == u'.'))
                ++m_i;
            t.kind = Tok::Ident;
            t.text = m_s.mid(start, m_i - start);
            return t;
        }
        Fail(QStringLiteral("unexpected character '%1'").arg(c));
        return t;
    }

    // The noreturn mark is what lets ParseOperand end in this call without a return statement.
    [[noreturn]] void Fail(const QString& why) const
    {
        throw EDatabaseError(QStringLiteral("Invalid filter expression '%1': %2").arg(m_s, why));
    }

private:
    const QString& m_s;
    int m_i = 0;
};

} // namespace

// One struct serves all kinds, and kind decides which members count. Or, And and Compare use a and
// b; Not, IsNull and Truth use a alone; Const and FieldRef are leaves. A node owns its children.
struct TFilterExpression::Node
{
    // Nested, not file-local: a member of a class with linkage may not use a file-local type.
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
    enum Kind { Or, And, Not, Compare, IsNull, Const, FieldRef, Truth } kind;
    std::unique_ptr<Node> a, b;
    Op op = Op::Eq;
    // Set for IS NOT NULL only; a NOT in front of a condition becomes a node of its own.
    bool negate = false;
    bool partial = false; // '=' with a trailing '*'
    QVariant value;       // constant (converted to the compared field's type)
    const TField* field = nullptr;
    int column = -1; // stored column, -1 for a computed field
    // Stays ftUnknown except in a FieldRef node, where it is the field's data type.
    TFieldType type = ftUnknown;

    explicit Node(Kind k) : kind(k) {}
};

namespace {

using NodePtr = std::unique_ptr<TFilterExpression::Node>;
using Node = TFilterExpression::Node;
using Op = Node::Op;

// Each Parse method finds its first token in m_tok and leaves there the first token it did not
// use.
class Parser
{
public:
    Parser(const QString& text, const TDataSet& ds, TFilterOptions options, bool& usesComputed)
        : m_lex(text), m_ds(ds), m_options(options), m_usesComputed(usesComputed)
    {
        // Loads the first token, so a faulty text can already throw from this constructor.
        Advance();
    }

    NodePtr ParseAll()
    {
        NodePtr n = ParseOr();
        // Without this test the text A = 1 B = 2 would be accepted as A = 1 and the rest ignored.
        if (m_tok.kind != Tok::End)
            m_lex.Fail(QStringLiteral("unexpected '%1'").arg(m_tok.text));
        return n;
    }

private:
    void Advance() { m_tok = m_lex.Next(); }
    bool IsKeyword(const char* kw) const
    {
        return m_tok.kind == Tok::Ident && m_tok.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0
               && !m_quotedIdent;
    }

    // The loop groups to the left: a or b or c becomes (a or b) or c. Since the operands come from
    // ParseAnd, a or b and c means a or (b and c).
    NodePtr ParseOr()
    {
        NodePtr left = ParseAnd();
        while (IsKeyword("or")) {
            Advance();
            auto n = std::make_unique<Node>(Node::Or);
            n->a = std::move(left);
            n->b = ParseAnd();
            left = std::move(n);
        }
        return left;
    }

    NodePtr ParseAnd()
    {
        NodePtr left = ParseNot();
        while (IsKeyword("and")) {
            Advance();
            auto n = std::make_unique<Node>(Node::And);
            n->a = std::move(left);
            n->b = ParseNot();
            left = std::move(n);
        }
        return left;
    }

    NodePtr ParseNot()
    {
        if (IsKeyword("not")) {
            Advance();
            auto n = std::make_unique<Node>(Node::Not);
            // Calling itself allows NOT NOT x. The operand takes in a whole comparison, so not A =
            // 1 means not (A = 1).
            n->a = ParseNot();
            return n;
        }
        return ParseComparison();
    }

    NodePtr ParseComparison()
    {
        // Parentheses enclose a condition, not an operand: in (A) = 1 the = is left over and
        // ParseAll rejects it. They need no node, as the shape of the tree carries the grouping.
        if (m_tok.kind == Tok::LParen) {
            Advance();
            NodePtr inner = ParseOr();
            if (m_tok.kind != Tok::RParen)
                m_lex.Fail(QStringLiteral("')' expected"));
            Advance();
            return inner;
        }
        NodePtr left = ParseOperand();
        if (IsKeyword("is")) {
            Advance();
            bool negate = false;
            if (IsKeyword("not")) {
                negate = true;
                Advance();
            }
            if (!IsKeyword("null"))
                m_lex.Fail(QStringLiteral("NULL expected after IS"));
            Advance();
            auto n = std::make_unique<Node>(Node::IsNull);
            n->a = std::move(left);
            n->negate = negate;
            return n;
        }
        if (m_tok.kind == Tok::Op) {
            // Copied before Advance, which overwrites m_tok.
            const QString opText = m_tok.text;
            Advance();
            NodePtr right = ParseOperand();
            auto n = std::make_unique<Node>(Node::Compare);
            n->op = opText == QLatin1String("=")    ? Op::Eq
                    : opText == QLatin1String("<>") ? Op::Ne
                    : opText == QLatin1String("<")  ? Op::Lt
                    : opText == QLatin1String("<=") ? Op::Le
                    : opText == QLatin1String(">")  ? Op::Gt
                                                    : Op::Ge;
            // keep the field on the left so constants convert to its type
            if (left->kind == Node::Const && right->kind == Node::FieldRef) {
                std::swap(left, right);
                // With the sides exchanged the operator must be mirrored: 5 < A becomes A > 5.
                // Equal and not-equal read the same both ways.
                n->op = n->op == Op::Lt   ? Op::Gt
                        : n->op == Op::Gt ? Op::Lt
                        : n->op == Op::Le ? Op::Ge
                        : n->op == Op::Ge ? Op::Le
                                          : n->op;
            }
            // Has to come before the moves below, which leave left and right null. Other pairings
            // keep their values as they are.
            if (left->kind == Node::FieldRef && right->kind == Node::Const)
                ConvertConstant(*left, *right, *n);
            n->a = std::move(left);
            n->b = std::move(right);
            return n;
        }
        // a bare operand: a boolean field or constant
        auto n = std::make_unique<Node>(Node::Truth);
        n->a = std::move(left);
        return n;
    }

    // Gives the constant the form Eval expects next to this field: text for text and variant
    // fields, the stored type for the rest. A null constant stays null, and Eval then answers
    // false.
    void ConvertConstant(const Node& field, Node& constant, Node& cmp)
    {
        if (IsEmptyValue(constant.value))
            return;
        const TFieldType type = field.type;
        if (IsStringFieldType(type) || type == ftVariant) {
            QString s = VarToStr(constant.value);
            // The star means a prefix match only with = and without foNoPartialCompare. Name =
            // 'Ab*' finds texts that start with Ab, while in Name <> 'Ab*' the star is an ordinary
            // character.
            if (cmp.op == Op::Eq && !(m_options & foNoPartialCompare) && s.endsWith(u'*')) {
                s.chop(1);
                cmp.partial = true;
            }
            // Eval casts this value to QString, so it must be text even when the literal was
            // written as a number. A variant field is therefore compared with a constant as text.
            constant.value = s;
            return;
        }
        try {
            // A literal that does not fit is reported while compiling: a smallint field compared
            // with 40000 raises an error instead of quietly matching no record.
            constant.value = ToStoredValue(constant.value, type, 0, field.field->FieldName());
        } catch (const Exception& e) {
            m_lex.Fail(QStringLiteral("'%1' is not a valid value for field '%2' (%3)")
                           .arg(VarToStr(constant.value), field.field->FieldName(), e.Message()));
        }
    }

    NodePtr ParseOperand()
    {
        m_quotedIdent = false;
        if (m_tok.kind == Tok::Str) {
            auto n = std::make_unique<Node>(Node::Const);
            n->value = m_tok.text;
            Advance();
            return n;
        }
        if (m_tok.kind == Tok::Num) {
            auto n = std::make_unique<Node>(Node::Const);
            bool ok = false;
            // A number stays a 64-bit integer if it can: 5 is an integer, while 5.0 or a number of
            // thirty digits becomes a double.
            const qlonglong i = m_tok.text.toLongLong(&ok);
            if (ok)
                n->value = i;
            else {
                const double d = m_tok.text.toDouble(&ok);
                if (!ok)
                    m_lex.Fail(QStringLiteral("bad number '%1'").arg(m_tok.text));
                n->value = d;
            }
            Advance();
            return n;
        }
        if (m_tok.kind == Tok::Ident) {
            if (IsKeyword("null")) {
                Advance();
                auto n = std::make_unique<Node>(Node::Const);
                n->value = Null();
                return n;
            }
            if (IsKeyword("true")) {
                Advance();
                auto n = std::make_unique<Node>(Node::Const);
                n->value = true;
                return n;
            }
            if (IsKeyword("false")) {
                Advance();
                auto n = std::make_unique<Node>(Node::Const);
                n->value = false;
                return n;
            }
            const TField* f = m_ds.FindField(m_tok.text);
            if (!f)
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(m_tok.text));
            auto n = std::make_unique<Node>(Node::FieldRef);
            n->field = f;
            n->type = f->DataType();
            // FieldNo counts from 1 and columns from 0, so FieldNo 3 reads column 2.
            n->column = f->IsStored() ? f->FieldNo() - 1 : -1;
            // Sets the flag of the TFilterExpression through a reference. One computed field is
            // enough, and nothing resets it.
            if (n->column < 0)
                m_usesComputed = true;
            Advance();
            return n;
        }
        m_lex.Fail(m_tok.kind == Tok::End ? QStringLiteral("unexpected end") : QStringLiteral("operand expected"));
    }

    Lexer m_lex;
    const TDataSet& m_ds;
    TFilterOptions m_options;
    bool& m_usesComputed;
    Token m_tok;
    bool m_quotedIdent = false;
};

// Takes the sign of c and not its size, because QString::compare may return values other than -1,
// 0 and 1.
bool Holds(Op op, int c)
{
    switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Le: return c <= 0;
    case Op::Gt: return c > 0;
    case Op::Ge: return c >= 0;
    }
    return false;
}

// Holds references to the arguments of Evaluate, so it must not outlive that call.
struct Context
{
    const TRowLayout& layout;
    const TFilterExpression::ValueReader& reader;
    bool ci;
};

// Expects a Const or FieldRef node. The kind has to be tested first: a constant also has column -1
// and would otherwise go to the reader with a null field.
QVariant ValueOf(const Node& n, const TRecord* rec, const Context& cx)
{
    if (n.kind == Node::Const)
        return n.value;
    if (n.column >= 0)
        return cx.layout.Value(rec, n.column); // stored form: invalid when empty
    return cx.reader(rec, n.field);
}

// Logic here has two values, not three. With A empty, A = 1 and A <> 1 are both false, so NOT A =
// 1 is true.
bool Eval(const Node& n, const TRecord* rec, const Context& cx)
{
    const bool ci = cx.ci;
    switch (n.kind) {
    // The right side is skipped once the left side decides, which can save a call to the reader.
    case Node::Or: return Eval(*n.a, rec, cx) || Eval(*n.b, rec, cx);
    case Node::And: return Eval(*n.a, rec, cx) && Eval(*n.b, rec, cx);
    case Node::Not: return !Eval(*n.a, rec, cx);
    case Node::IsNull: {
        const bool isNull = IsEmptyValue(ValueOf(*n.a, rec, cx));
        return n.negate ? !isNull : isNull;
    }
    case Node::Truth: {
        const QVariant v = ValueOf(*n.a, rec, cx);
        if (IsEmptyValue(v))
            return false;
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        // A bare operand of another type holds when it differs from 0: a number field is true for
        // 5 and false for 0.
        return CompareAnyValues(v, QVariant(0), false) != 0;
    }
    case Node::Compare: {
        int c;
        const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (n.a->column >= 0 && IsStringFieldType(n.a->type) && n.b->kind == Node::Const) {
            // a stored text against a constant is read in place
            if (!cx.layout.HasValue(rec, n.a->column) || IsEmptyValue(n.b->value))
                return false;
            const TTextView ls = cx.layout.Text(rec, n.a->column);
            // The cast is valid because ConvertConstant made every non-null constant beside a text
            // field a QString, and the test above has ruled out null.
            const QString& rs = *static_cast<const QString*>(n.b->value.constData());
            if (n.partial)
                return ls.StartsWith(rs, cs);
            c = ls.Compare(TTextView{rs.utf16(), rs.size(), false}, cs);
            return Holds(n.op, c);
        }
        // constants are read in place
        QVariant lTmp, rTmp;
        // Both branches are QVariant lvalues, so l binds without a copy. lTmp keeps a value read
        // from the record alive until the comparison is done.
        const QVariant& l = n.a->kind == Node::Const ? n.a->value : (lTmp = ValueOf(*n.a, rec, cx));
        const QVariant& r = n.b->kind == Node::Const ? n.b->value : (rTmp = ValueOf(*n.b, rec, cx));
        if (IsEmptyValue(l) || IsEmptyValue(r))
            return false; // a comparison with an empty value is never true; use IS NULL
        const TFieldType lt = n.a->kind == Node::FieldRef ? n.a->type : ftUnknown;
        // Reached by variant fields and computed text fields; a stored text field has already
        // returned above. The constant on the right is a QString here as well.
        if (lt != ftUnknown && (IsStringFieldType(lt) || lt == ftVariant) && n.b->kind == Node::Const) {
            QString lv;
            const QString& ls =
                l.typeId() == QMetaType::QString ? *static_cast<const QString*>(l.constData()) : (lv = VarToStr(l));
            const QString& rs = *static_cast<const QString*>(r.constData());
            if (n.partial)
                return ls.startsWith(rs, cs);
            c = ls.compare(rs, cs);
        } else if (lt != ftUnknown && n.b->kind == Node::Const) {
            // The constant has the stored type thanks to ConvertConstant. For a computed field the
            // reader must deliver that type too, since CompareStoredValues does not check it.
            c = CompareStoredValues(l, r, lt, ci);
        } else if (n.a->kind == Node::FieldRef && n.b->kind == Node::FieldRef && n.a->type == n.b->type
                   && n.a->column >= 0 && n.b->column >= 0) {
            // Two stored columns of one type hold the same QVariant type, so the direct compare
            // applies; other pairings must go through the general one.
            c = CompareStoredValues(l, r, n.a->type, ci);
        } else {
            c = CompareAnyValues(l, r, ci);
        }
        return Holds(n.op, c);
    }
    // The parser wraps a bare operand in a Truth node, so leaves are read by ValueOf and do not
    // arrive here.
    case Node::Const:
    case Node::FieldRef: break;
    }
    return false;
}

} // namespace

TFilterExpression::TFilterExpression(const QString& text, const TDataSet& dataSet, TFilterOptions options)
    : m_options(options)
{
    // The parser writes m_usesComputed through a reference, which works because members are
    // initialised before this body runs.
    Parser p(text, dataSet, options, m_usesComputed);
    m_root = p.ParseAll();
}

// Defined here because unique_ptr needs the complete Node to delete it, and the header only
// declares that type.
TFilterExpression::~TFilterExpression() = default;

bool TFilterExpression::Evaluate(const TRowLayout& layout, const TRecord* rec, const ValueReader& reader) const
{
    return Eval(*m_root, rec, Context{layout, reader, m_options.testFlag(foCaseInsensitive)});
}
