/*
 * Rewrites statements of the client's SQL dialect into SQL for SQLite or PostgreSQL. SqlTokens
 * cuts the text into tokens; Translate answers EXECUTE PROCEDURE as a name with arguments, and
 * turns UPDATE OR INSERT into an insert with a conflict clause. What remains has its row limits
 * moved and columns renamed, goes through Translator's walk and is joined into text by render.
 * TColumnKinds holds what the schema says of the columns and has to be filled beforehand, as the
 * walk asks it which columns are boolean and which quoted names need folding. A statement whose
 * form cannot be followed raises EDatabaseError.
 */
#include "AppServer/SqlDialect.h"

#include "vcl/Exceptions.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <vector>

// Columns are keyed by name alone, in lower case, and the first kind recorded stays. When two
// tables disagree, the order of the calls decides.
void TColumnKinds::Add(const QString& column, TColumnKind kind)
{
    const QString key = column.toLower();
    if (!m_kinds.contains(key))
        m_kinds.insert(key, kind);
}

void TColumnKinds::AddSpelling(const QString& table, const QString& column, bool quoted)
{
    const QString bare = table.startsWith(u'"') ? table.mid(1, table.size() - 2) : table;
    m_quotedByTable[bare.toLower()].insert(column.toLower(), quoted);
    // Bit 1 stands for an unquoted declaration and bit 2 for a quoted one, gathered over the
    // tables. A name declared both ways ends up as 3.
    m_spellings[column.toLower()] |= quoted ? 2 : 1;
}

// A table the schema knows decides alone: a column it does not list gives false. An empty or
// unknown name, such as an alias, falls back to the spellings of all tables, where just the value
// 1 (unquoted wherever declared) gives true.
bool TColumnKinds::DeclaredUnquoted(const QString& table, const QString& column) const
{
    if (!table.isEmpty()) {
        const auto t = m_quotedByTable.constFind(table.toLower());
        if (t != m_quotedByTable.constEnd()) {
            const auto c = t->constFind(column.toLower());
            return c != t->constEnd() && !*c;
        }
    }
    return m_spellings.value(column.toLower()) == 1;
}

void TColumnKinds::AddText(const QString& column)
{
    m_text.insert(column.toLower());
}

TColumnKind TColumnKinds::Kind(const QString& column) const
{
    return m_kinds.value(column.toLower(), TColumnKind::Other);
}

// A column name can be a date in one table and text in another. If AddText recorded the name and
// the result reports text, the value is not read as a date.
TColumnKind TColumnKinds::Kind(const QString& column, bool AReportedAsText) const
{
    const TColumnKind kind = Kind(column);
    const bool dated = kind == TColumnKind::Date || kind == TColumnKind::Time || kind == TColumnKind::DateTime;
    if (dated && AReportedAsText && m_text.contains(column.toLower()))
        return TColumnKind::Other;
    return kind;
}

// Stored by column first and table second, so that Kind can fetch the tables of one column and
// then test those of the statement.
void TColumnKinds::AddOf(const QString& table, const QString& column, TColumnKind kind)
{
    const QString bare = table.startsWith(u'"') && table.endsWith(u'"') ? table.mid(1, table.size() - 2) : table;
    m_byTable[column.toLower()].insert(bare.toLower(), kind);
}

// Refines Currency alone; other kinds are returned as they are. Suppose AMOUNT is Currency in
// table a and something else in table b: a statement that reads just b gets Other, one that reads
// both keeps Currency, and one whose tables do not declare the column keeps it too.
TColumnKind TColumnKinds::Kind(const QString& column, bool AReportedAsText, const QStringList& ATables) const
{
    const TColumnKind kind = Kind(column, AReportedAsText);
    if (kind != TColumnKind::Currency)
        return kind;
    const auto tables = m_byTable.constFind(column.toLower());
    if (tables == m_byTable.constEnd())
        return kind;
    bool declared = false;
    for (const QString& table : ATables) {
        // The names are looked up as they come, so they must be in lower case, as TablesOf returns
        // them.
        const auto it = tables->constFind(table);
        if (it == tables->constEnd())
            continue;
        if (*it == TColumnKind::Currency)
            return kind;
        declared = true;
    }
    return declared ? TColumnKind::Other : kind;
}

// Quoted and unquoted names both come out in lower case and without repeats: FROM "Veh" JOIN veh
// gives the single entry veh.
QStringList TColumnKinds::TablesOf(const QString& ASql)
{
    static const QRegularExpression read(
        QStringLiteral("\\b(?:FROM|JOIN)\\s+(?:\"([^\"]+)\"|([A-Za-z_][A-Za-z0-9_$]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (auto it = read.globalMatch(ASql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toLower();
        if (!tables.contains(name))
            tables.append(name);
    }
    return tables;
}

namespace {

using K = TSqlTokenKind;
using Tok = TSqlToken;

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

} // namespace

std::vector<TSqlToken> SqlTokens(const QString& s)
{
    std::vector<Tok> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Throws, so the code after a call to it can rely on the closing mark having been found.
    auto fail = [](const QString& what) { throw EDatabaseError(what); };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < n && s[j].isSpace())
                ++j;
            out.push_back({K::Space, QStringLiteral(" ")});
            i = j;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype j = s.indexOf(QStringLiteral("*/"), i + 2);
            if (j < 0)
                fail(QStringLiteral("Unterminated comment in SQL"));
            out.push_back({K::Space, QStringLiteral(" ")});
            i = j + 2;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            // The line feed itself is left for the next round, where it becomes a blank of its
            // own.
            qsizetype j = s.indexOf(u'\n', i);
            if (j < 0)
                j = n;
            out.push_back({K::Space, QStringLiteral(" ")});
            i = j;
        } else if (c == u'\'' || c == u'"') {
            QString text;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    fail(c == u'\'' ? QStringLiteral("Unterminated string in SQL")
                                    : QStringLiteral("Unterminated quoted identifier in SQL"));
                if (s[j] == c) {
                    // A doubled quote stands for one character and does not end the text: 'it''s'
                    // is stored as it's.
                    if (j + 1 < n && s[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += s[j++];
            }
            out.push_back({c == u'\'' ? K::String : K::Quoted, text});
            i = j + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            // The exponent belongs to the number just when a digit follows: 2e+5 is one token,
            // while 2e gives the number 2 and the word e.
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-'))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            out.push_back({K::Number, s.mid(i, j - i)});
            i = j;
        } else if (isWordStart(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(s[j]))
                ++j;
            out.push_back({K::Word, s.mid(i, j - i)});
            // In a::text the first colon is followed by another, so this branch passes it by and
            // both go out below as one operator. In a = :id the word after the colon becomes the
            // parameter id.
            i = j;
        } else if (c == u':' && i + 1 < n && isWordStart(s[i + 1]) && !(i > 0 && s[i - 1] == u':')) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(s[j]))
                ++j;
            out.push_back({K::Param, s.mid(i + 1, j - i - 1)});
            i = j;
        } else {
            // Pairs are tried before single characters. Split into < and >, the operator <> would
            // not be recognised by BooleanCompare.
            static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<="),
                                                QStringLiteral(">="), QStringLiteral("||"), QStringLiteral("::")};
            const QString two = s.mid(i, 2);
            if (twoChar.contains(two)) {
                out.push_back({K::Punct, two});
                i += 2;
            } else {
                out.push_back({K::Punct, QString(c)});
                ++i;
            }
        }
    }
    return out;
}

namespace {

std::vector<Tok> tokenize(const QString& s)
{
    return SqlTokens(s);
}

using Toks = std::vector<Tok>;

// The kind is tested too, so a quoted name such as "order" is not taken for a keyword.
bool isWord(const Tok& t, const char* word)
{
    return t.kind == K::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool isPunct(const Tok& t, const char* p)
{
    return t.kind == K::Punct && t.text == QLatin1String(p);
}

// The next token that is not blank, at or after i; size() when none.
size_t nextSig(const Toks& t, size_t i, size_t end)
{
    while (i < end && t[i].kind == K::Space)
        ++i;
    return i;
}

// The index of the ')' matching the '(' at open; raises when unbalanced.
size_t matching(const Toks& t, size_t open, size_t end)
{
    // The bracket at open is counted by the loop itself: for (a(b)) the depth runs 1, 2, 1, 0 and
    // the last one is returned.
    int depth = 0;
    for (size_t i = open; i < end; ++i) {
        if (isPunct(t[i], "("))
            ++depth;
        else if (isPunct(t[i], ")") && --depth == 0)
            return i;
    }
    throw EDatabaseError(QStringLiteral("Unbalanced parentheses in SQL"));
}

// Splits [b, e) at top-level tokens for which pred is true; returns the ranges and the
// separators' indices.
std::vector<std::pair<size_t, size_t>> splitTop(const Toks& t, size_t b, size_t e,
                                                const std::function<bool(const Tok&)>& pred,
                                                std::vector<size_t>* seps = nullptr)
{
    std::vector<std::pair<size_t, size_t>> parts;
    int depth = 0;
    size_t start = b;
    // Separators inside brackets do not split: f(a, b), c gives two parts. There is one part more
    // than there are separators, so an empty range still yields one blank part, which callers have
    // to test for.
    for (size_t i = b; i < e; ++i) {
        if (isPunct(t[i], "("))
            ++depth;
        else if (isPunct(t[i], ")"))
            --depth;
        else if (depth == 0 && pred(t[i])) {
            parts.emplace_back(start, i);
            if (seps)
                seps->push_back(i);
            start = i + 1;
        }
    }
    parts.emplace_back(start, e);
    return parts;
}

bool blankRange(const Toks& t, size_t b, size_t e)
{
    return nextSig(t, b, e) == e;
}

Tok word(const QString& s)
{
    return {K::Word, s};
}
Tok punct(const QString& s)
{
    return {K::Punct, s};
}
Tok space()
{
    return {K::Space, QStringLiteral(" ")};
}

QString quoteIdent(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(u'"', QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Gives a name back in the form it has in SQL, with its quotes if it had them. Without them a name
// such as "Category ID" would fall apart.
QString identText(const Tok& t)
{
    return t.kind == K::Quoted ? quoteIdent(t.text) : t.text;
}

// One object serves one statement, since params grows across the nested Walk calls. Each piece of
// input must be walked once, and in the order in which it is written out, or the collected names
// would no longer line up with the ? marks.
class Translator
{
public:
    Translator(TSqlBackend backend, const TColumnKinds* kinds, double now)
        : m_backend(backend), m_kinds(kinds), m_now(now)
    {}

    // One name for each ? written for a named parameter, in order; a parameter used twice is
    // listed twice.
    QStringList params;

    // A quoted column name in another case than the schema's unquoted (folded) declaration.
    bool QuotedMeetsUnquoted(const Toks& in, size_t b, size_t i) const
    {
        // Without a schema to ask, the name keeps its case.
        if (!m_kinds)
            return false;
        QString table;
        size_t p = i;
        if (p > b + 1 && isPunct(in[p - 1], ".") && (in[p - 2].kind == K::Word || in[p - 2].kind == K::Quoted))
            table = in[p - 2].text;
        else if (p + 1 < in.size() && isPunct(in[p + 1], "."))
            return false; // the table of a qualified name, not a column
        return m_kinds->DeclaredUnquoted(table, in[i].text);
    }

    // Translates the range [b, e) into a new list and leaves the input as it was. Function and
    // Containing call it again for their operands. Such an inner walk starts outside any SET list,
    // so comparisons within a function's arguments are rewritten even when the call stands in an
    // UPDATE's assignment.
    Toks Walk(const Toks& in, size_t b, size_t e)
    {
        Toks out;
        // Inside an UPDATE's SET list "flag = -1" assigns: only comparisons are rewritten.
        bool inSet = false;
        int depth = 0;
        // True for a column that is being assigned: at the top level of a SET list, straight after
        // SET or a comma. In SET Active = -1 it is true, so the value is stored as written. In SET
        // x = CASE WHEN Active = -1 the word before Active is WHEN, so that one is a comparison.
        auto assigning = [&](size_t i) {
            if (!inSet || depth != 0)
                return false;
            size_t p = i;
            while (p > b && in[p - 1].kind == K::Space)
                --p;
            return p > b && (isWord(in[p - 1], "set") || isPunct(in[p - 1], ","));
        };
        for (size_t i = b; i < e; ++i) {
            const Tok& tok = in[i];
            if (isPunct(tok, "("))
                ++depth;
            else if (isPunct(tok, ")"))
                --depth;
            if (tok.kind == K::Word && depth == 0) {
                if (isWord(tok, "set"))
                    inSet = true;
                else if (isWord(tok, "where") || isWord(tok, "from") || isWord(tok, "returning"))
                    inSet = false;
            }
            if (isWord(tok, "containing")) {
                // The last index consumed is returned, and the loop's own step moves past it.
                i = Containing(in, i, e, out);
                continue;
            }
            if (tok.kind == K::Word) {
                const size_t open = nextSig(in, i + 1, e);
                if (open < e && isPunct(in[open], "(")) {
                    const size_t close = matching(in, open, e);
                    // On false nothing has been written, so the word goes out below as it stands
                    // and the loop goes on into its arguments.
                    if (Function(in, tok, open, close, out)) {
                        i = close;
                        continue;
                    }
                }
                // Both words become the one moment given to the translator, so two mentions in a
                // statement agree. As a day number it can be compared with date columns, which
                // ColumnType declares as floating point.
                const QString lower = tok.text.toLower();
                if (lower == QLatin1String("current_timestamp") || lower == QLatin1String("localtimestamp")) {
                    out.push_back({K::Number, TSqlDialect::SerialLiteral(m_now)});
                    continue;
                }
                // True is written as -1. BooleanCompare accepts 1 and 255 as well when a boolean
                // column is compared.
                if (lower == QLatin1String("true") || lower == QLatin1String("false")) {
                    out.push_back(
                        {K::Number, lower == QLatin1String("true") ? QStringLiteral("-1") : QStringLiteral("0")});
                    continue;
                }
                out.push_back(tok);
                if (!assigning(i))
                    i = BooleanCompare(in, i, e, tok.text, out);
                continue;
            }
            if (tok.kind == K::Quoted) {
                Tok q = tok;
                // PostgreSQL folds unquoted names to lower case, so a column declared without
                // quotes is not found as "NAME". Names wholly in capitals are therefore lowered at
                // once; a mixed one such as "Name" is lowered when the schema declares it
                // unquoted. A name with a space, such as "Category ID", fails the pattern and
                // depends on the schema alone.
                static const QRegularExpression upperIdent(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
                if (m_backend == TSqlBackend::PostgreSQL
                    && (upperIdent.match(q.text).hasMatch() || QuotedMeetsUnquoted(in, b, i)))
                    q.text = q.text.toLower();
                out.push_back(q);
                if (!assigning(i))
                    i = BooleanCompare(in, i, e, q.text, out);
                continue;
            }
            if (tok.kind == K::String) {
                double serial = 0;
                // A string that is a date in full becomes its day number wherever it stands, and
                // so does the word Now in any letter case. Other strings stay text.
                if (TSqlDialect::ParseDateLiteral(tok.text, serial))
                    out.push_back({K::Number, TSqlDialect::SerialLiteral(serial)});
                else if (TSqlDialect::IsNowLiteral(tok.text))
                    out.push_back({K::Number, TSqlDialect::SerialLiteral(m_now)});
                else
                    out.push_back(tok);
                continue;
            }
            if (tok.kind == K::Param) {
                params.append(tok.text);
                out.push_back(punct(QStringLiteral("?")));
                continue;
            }
            out.push_back(tok);
        }
        return out;
    }

private:
    void Append(Toks& out, const Toks& more) { out.insert(out.end(), more.begin(), more.end()); }
    void Text(Toks& out, const QString& s) { out.push_back(punct(s)); }

    // "a [NOT] CONTAINING b": whether text a holds text b, letter case aside, without
    // wildcards; a null on either side gives null, as for LIKE. a is what was written since
    // the last boundary of the same depth (a comparison, AND, OR, NOT, a ',' or an open
    // bracket, ...), b what follows up to the next one. Returns the last index consumed.
    size_t Containing(const Toks& in, size_t at, size_t e, Toks& out)
    {
        // The position just after the last token before from that is not blank; 0 when there is
        // none.
        auto sigEnd = [&out](size_t from) {
            while (from > 0 && out[from - 1].kind == K::Space)
                --from;
            return from;
        };
        // The comparison signs, the comma and the semicolon end an operand on both sides; the
        // words differ by side. In a AND name CONTAINING :p OR b the left operand reaches back to
        // AND and the right one forward to OR.
        auto boundary = [](const Tok& t, std::initializer_list<const char*> words) {
            static const char* const comparisons[] = {",", ";", "=", "<>", "!=", "<", ">", "<=", ">="};
            for (const char* c : comparisons)
                if (isPunct(t, c))
                    return true;
            for (const char* w : words)
                if (isWord(t, w))
                    return true;
            return false;
        };
        bool negated = false;
        // A NOT before CONTAINING has already been written to out. It is taken off again and
        // turned into = 0 at the end, as it would otherwise stand between the operand and the
        // function.
        size_t last = sigEnd(out.size());
        if (last > 0 && isWord(out[last - 1], "not")) {
            negated = true;
            out.resize(last - 1);
        }
        size_t l = out.size();
        // Read backwards, a closing bracket leads in and an opening one leads out. An opening
        // bracket met at depth 0 encloses the whole condition, so the operand starts after it.
        for (int depth = 0; l > 0; --l) {
            const Tok& t = out[l - 1];
            if (isPunct(t, ")"))
                ++depth;
            else if (isPunct(t, "(") && depth-- == 0)
                break;
            else if (depth == 0
                     && boundary(t, {"and", "or", "not", "where", "on", "when", "then", "else", "having", "select",
                                     "case", "set"}))
                break;
        }
        if (sigEnd(out.size()) <= l)
            throw EDatabaseError(QStringLiteral("CONTAINING without a value before it"));
        size_t r = at + 1;
        // The same search forwards on the untranslated input: a closing bracket at depth 0 belongs
        // to something outside and ends the operand.
        for (int depth = 0; r < e; ++r) {
            if (isPunct(in[r], "("))
                ++depth;
            else if (isPunct(in[r], ")") && depth-- == 0)
                break;
            else if (depth == 0
                     && boundary(in[r], {"and", "or", "not", "then", "else", "end", "when", "from", "where", "as",
                                         "into", "order", "group", "having", "union", "limit", "containing"}))
                break;
        }
        if (blankRange(in, at + 1, r))
            throw EDatabaseError(QStringLiteral("CONTAINING without a value after it"));
        // The left operand comes from out and is already translated, while the right one is still
        // raw and is walked here. Walking the left again would list its parameters twice.
        const Toks left(out.begin() + qsizetype(l), out.end());
        out.resize(l);
        const Toks right = Walk(in, at + 1, r);
        // SQLite's upper() folds ASCII letters only; PostgreSQL's folds every letter.
        Text(out,
             m_backend == TSqlBackend::PostgreSQL ? QStringLiteral(" strpos(upper(") : QStringLiteral(" instr(upper("));
        Append(out, left);
        Text(out, QStringLiteral("), upper("));
        Append(out, right);
        // Both functions return a position counted from 1, and 0 when nothing is found: OR in FORD
        // gives 2.
        Text(out, negated ? QStringLiteral(")) = 0 ") : QStringLiteral(")) > 0 "));
        // The boundary at r is not consumed, so Walk still handles it.
        return r - 1;
    }

    // A boolean column followed by = / <> / != and -1, 1 or 255: compared with "<> 0" (or
    // "= 0"), so every spelling of true matches. Returns the last index consumed.
    size_t BooleanCompare(const Toks& in, size_t i, size_t e, const QString& name, Toks& out)
    {
        // The column name is already in out; what is added here replaces the operator and the
        // value. For a boolean Active, Active = -1 becomes Active <> 0 and Active <> 1 becomes
        // Active = 0. When nothing fits, i is returned unchanged and Walk goes on with the
        // operator as usual.
        if (!m_kinds || m_kinds->Kind(name) != TColumnKind::Boolean)
            return i;
        const size_t op = nextSig(in, i + 1, e);
        if (op >= e || !(isPunct(in[op], "=") || isPunct(in[op], "<>") || isPunct(in[op], "!=")))
            return i;
        size_t v = nextSig(in, op + 1, e);
        bool negative = false;
        if (v < e && isPunct(in[v], "-")) {
            negative = true;
            v = nextSig(in, v + 1, e);
        }
        // TRUE is accepted just without a minus, and then counts as 1. FALSE is left to Walk,
        // which writes it as 0.
        if (v >= e || !(in[v].kind == K::Number || (!negative && isWord(in[v], "true"))))
            return i;
        const QString num = in[v].kind == K::Word ? QStringLiteral("1") : in[v].text;
        // After a minus 1 alone counts as true, so -255 is left as written.
        const bool isTrue =
            negative ? num == QLatin1String("1") : (num == QLatin1String("1") || num == QLatin1String("255"));
        if (!isTrue)
            return i;
        Text(out, isPunct(in[op], "=") ? QStringLiteral(" <> 0") : QStringLiteral(" = 0"));
        return v;
    }

    // Returns true when the whole call has been written to out, and false before anything is
    // written, so that Walk can treat the name as an ordinary word. Arguments go through Walk,
    // which translates calls nested in them.
    bool Function(const Toks& in, const Tok& name, size_t open, size_t close, Toks& out)
    {
        const QString f = name.text.toLower();
        const bool pg = m_backend == TSqlBackend::PostgreSQL;
        if (f == QLatin1String("substring")) {
            std::vector<size_t> seps;
            // Splits on the words FROM and FOR at the top level: SUBSTRING(Name FROM 1 FOR 3) has
            // three parts and becomes substr(Name, 1, 3). The form with commas has no such word,
            // so its arguments are passed on in one piece.
            auto parts = splitTop(
                in, open + 1, close, [](const Tok& t) { return isWord(t, "from") || isWord(t, "for"); }, &seps);
            Text(out, QStringLiteral("substr("));
            if (seps.empty()) {
                Append(out, Walk(in, open + 1, close));
            } else {
                if (!isWord(in[seps[0]], "from") || (seps.size() == 2 && !isWord(in[seps[1]], "for"))
                    || seps.size() > 2)
                    throw EDatabaseError(QStringLiteral("SUBSTRING expects (value FROM start [FOR length])"));
                for (size_t k = 0; k < parts.size(); ++k) {
                    if (k)
                        Text(out, QStringLiteral(", "));
                    Append(out, Walk(in, parts[k].first, parts[k].second));
                }
            }
            Text(out, QStringLiteral(")"));
            return true;
        }
        if (f == QLatin1String("strlen")) {
            Text(out, QStringLiteral("length("));
            Append(out, Walk(in, open + 1, close));
            Text(out, QStringLiteral(")"));
            return true;
        }
        if (f == QLatin1String("list")) {
            // The aggregate that joins a column's values with a separator.
            auto parts = splitTop(in, open + 1, close, [](const Tok& t) { return isPunct(t, ","); });
            // Just the form with a value and a separator is rewritten. On PostgreSQL the value is
            // cast because string_agg joins text and would not take a number.
            if (parts.size() != 2)
                return false;
            Text(out, pg ? QStringLiteral("string_agg(CAST(") : QStringLiteral("group_concat("));
            Append(out, Walk(in, parts[0].first, parts[0].second));
            Text(out, pg ? QStringLiteral(" AS TEXT), ") : QStringLiteral(", "));
            Append(out, Walk(in, parts[1].first, parts[1].second));
            Text(out, QStringLiteral(")"));
            return true;
        }
        // SQLite's random() is a signed 64-bit integer. Divided by 2 to the power 64 it lies from
        // -0.5 up to 0.5, and adding 0.5 moves it to the range from 0 to 1.
        if (f == QLatin1String("rand") && blankRange(in, open + 1, close)) {
            // A uniform value in [0, 1).
            Text(out, pg ? QStringLiteral("random()") : QStringLiteral("(random() / 18446744073709551616.0 + 0.5)"));
            return true;
        }
        // SQLite's cast to INTEGER cuts towards zero, as PostgreSQL's trunc does: -2.7 gives -2 in
        // both. A call with a second argument is left as it is.
        if (f == QLatin1String("trunc")) {
            auto parts = splitTop(in, open + 1, close, [](const Tok& t) { return isPunct(t, ","); });
            if (parts.size() != 1)
                return false;
            Text(out, pg ? QStringLiteral("CAST(trunc(") : QStringLiteral("CAST(("));
            Append(out, Walk(in, open + 1, close));
            Text(out, pg ? QStringLiteral(") AS BIGINT)") : QStringLiteral(") AS INTEGER)"));
            return true;
        }
        // A date is a day number here, so a cast to DATE means dropping the time of day: 45000.75
        // becomes 45000. Casts to other types return false and stay as written, with their value
        // still walked by the caller.
        if (f == QLatin1String("cast")) {
            std::vector<size_t> seps;
            auto parts = splitTop(
                in, open + 1, close, [](const Tok& t) { return isWord(t, "as"); }, &seps);
            if (parts.size() != 2)
                throw EDatabaseError(QStringLiteral("CAST expects (value AS type)"));
            const size_t t0 = nextSig(in, parts[1].first, parts[1].second);
            const bool toDate =
                t0 < parts[1].second && isWord(in[t0], "date") && blankRange(in, t0 + 1, parts[1].second);
            if (!toDate)
                return false;
            Text(out, pg ? QStringLiteral("floor(") : QStringLiteral("CAST(CAST(("));
            Append(out, Walk(in, parts[0].first, parts[0].second));
            Text(out, pg ? QStringLiteral(")") : QStringLiteral(") AS INTEGER) AS REAL)"));
            return true;
        }
        return false;
    }

    TSqlBackend m_backend;
    const TColumnKinds* m_kinds;
    double m_now;
};

// Columns the client's statements name as the system's own database did, where this schema
// keeps them under another name. In a select list the column keeps the name the statement
// gave it (an alias is added).
struct TColumnSynonym
{
    const char* Table;
    const char* Written;
    const char* Stored;
};
const TColumnSynonym ColumnSynonyms[] = {
    {"AUDIT", "secconitemsid", "ITEMNAME"},
    {"VEH_CATEGORY", "Description", "CATEGORY"},
    {"VEH_CATEGORY", "Category ID", "VEH_CATEGORY_PKEY"},
};

// Works on names qualified by the table, as in AUDIT.secconitemsid, compared without regard to
// case. SELECT AUDIT.secconitemsid FROM AUDIT becomes SELECT AUDIT.ITEMNAME AS "secconitemsid"
// FROM AUDIT, so that a reader of the result finds the column under the name it asked for.
void renameColumnSynonyms(Toks& t)
{
    bool inSelectList = false;
    for (size_t i = 0; i < t.size(); ++i) {
        if (isWord(t[i], "select"))
            inSelectList = true;
        else if (isWord(t[i], "from"))
            inSelectList = false;
        if (i + 2 >= t.size() || !(t[i].kind == K::Word || t[i].kind == K::Quoted) || !isPunct(t[i + 1], "."))
            continue;
        Tok& column = t[i + 2];
        if (column.kind != K::Word && column.kind != K::Quoted)
            continue;
        for (const TColumnSynonym& s : ColumnSynonyms) {
            if (t[i].text.compare(QLatin1String(s.Table), Qt::CaseInsensitive) != 0
                || column.text.compare(QLatin1String(s.Written), Qt::CaseInsensitive) != 0)
                continue;
            // Copied before the token is overwritten, as the alias needs the old name. The
            // insertion below may move the tokens, so the column reference is not used after it.
            const QString written = column.text;
            column = word(QLatin1String(s.Stored));
            const size_t next = nextSig(t, i + 3, t.size());
            // A column in a WHERE clause takes no alias, and neither does one followed by an AS of
            // its own.
            if (inSelectList && (next >= t.size() || isPunct(t[next], ",") || isWord(t[next], "from"))) {
                Tok alias{K::Quoted, written};
                t.insert(t.begin() + long(i) + 3, {space(), word(QStringLiteral("AS")), space(), alias});
            }
            break;
        }
    }
}

// "select [distinct] top n" / "select first n": the row limit moves to a LIMIT at the end
// of that select (its closing parenthesis, a ';' or the end of the text).
void rewriteRowLimits(Toks& t)
{
    // Goes from the last SELECT to the first. The edits fall behind position s, so the positions
    // still to be visited stay valid, and a subquery has its limit in place before the select
    // around it is handled. SELECT TOP 5 Name FROM t becomes SELECT Name FROM t LIMIT 5.
    for (size_t s = t.size(); s-- > 0;) {
        if (!isWord(t[s], "select"))
            continue;
        size_t k = nextSig(t, s + 1, t.size());
        if (k < t.size() && (isWord(t[k], "distinct") || isWord(t[k], "all")))
            k = nextSig(t, k + 1, t.size());
        if (k >= t.size() || !(isWord(t[k], "top") || isWord(t[k], "first")))
            continue;
        const size_t v = nextSig(t, k + 1, t.size());
        if (v >= t.size())
            throw EDatabaseError(QStringLiteral("Row limit without a count"));
        // The count is a number, a parameter or an expression in brackets; for the last the range
        // runs to the matching bracket.
        size_t vEnd = v + 1;
        if (isPunct(t[v], "("))
            vEnd = matching(t, v, t.size()) + 1;
        else if (t[v].kind != K::Number && t[v].kind != K::Param)
            throw EDatabaseError(QStringLiteral("Row limit without a count"));
        Toks limit{space(), word(QStringLiteral("LIMIT")), space()};
        // The count is copied before it is erased. A parameter moves along with it, and since Walk
        // runs later, its name is listed at the new place.
        limit.insert(limit.end(), t.begin() + long(v), t.begin() + long(vEnd));
        t.erase(t.begin() + long(k), t.begin() + long(vEnd));
        // The end of this select's scope.
        int depth = 0;
        // Without a closing bracket or a semicolon the limit goes to the very end. In (SELECT TOP
        // 1 x FROM t) the depth falls to -1 at the last bracket, and the limit is put in front of
        // it.
        size_t end = t.size();
        for (size_t i = s; i < t.size(); ++i) {
            if (isPunct(t[i], "("))
                ++depth;
            else if (isPunct(t[i], ")") && --depth < 0) {
                end = i;
                break;
            } else if (depth == 0 && isPunct(t[i], ";")) {
                end = i;
                break;
            }
        }
        t.insert(t.begin() + long(end), limit.begin(), limit.end());
    }
}

// The reverse of SqlTokens: quotes come back around strings and quoted names, and quotes inside
// them are doubled again, so that it's is written as 'it''s'.
QString render(const Toks& t)
{
    QString s;
    for (const Tok& x : t) {
        switch (x.kind) {
        case K::Quoted: s += quoteIdent(x.text); break;
        case K::String:
            s += QLatin1Char('\'') + QString(x.text).replace(u'\'', QStringLiteral("''")) + QLatin1Char('\'');
            break;
        case K::Param: s += QLatin1Char(':') + x.text; break;
        default: s += x.text; break;
        }
    }
    return s.trimmed();
}

// Each part between commas must be a single name; an expression or an empty part raises. The names
// keep their quotes, because Translate compares them in that form and writes them into new SQL.
QStringList identList(const Toks& t, size_t open, size_t close)
{
    QStringList names;
    for (auto [b, e] : splitTop(t, open + 1, close, [](const Tok& x) { return isPunct(x, ","); })) {
        const size_t i = nextSig(t, b, e);
        if (i >= e || (t[i].kind != K::Word && t[i].kind != K::Quoted) || !blankRange(t, i + 1, e))
            throw EDatabaseError(QStringLiteral("Column list expected"));
        names.append(identText(t[i]));
    }
    return names;
}

} // namespace

// The column kinds are borrowed, so they must outlive the dialect. They may be null, which turns
// the boolean rewriting and the schema's part of the case folding off. The key lookup may be empty
// as well; UPDATE OR INSERT then needs MATCHING.
TSqlDialect::TSqlDialect(TSqlBackend backend, const TColumnKinds* kinds, TPrimaryKeyLookup primaryKey)
    : m_backend(backend), m_kinds(kinds), m_primaryKey(std::move(primaryKey))
{}

// 17 significant digits bring a double back exactly. A whole day gets .0, as in 45000.0, because
// the database would read 45000 as an integer and might then divide without a fraction.
QString TSqlDialect::SerialLiteral(double serial)
{
    QString s = QString::number(serial, 'g', 17);
    if (!s.contains(u'.') && !s.contains(u'e'))
        s += QStringLiteral(".0");
    return s;
}

bool TSqlDialect::IsNowLiteral(const QString& text)
{
    return text.compare(QLatin1String("Now"), Qt::CaseInsensitive) == 0;
}

bool TSqlDialect::ParseDateLiteral(const QString& text, double& serial)
{
    // The pattern covers the whole text, month first, so a remark that merely contains a date
    // stays text. The time is optional, and so are its seconds and their fraction.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?: (\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[:.](\\d{1,4}))?)?)?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    // QDate takes year, month and day, hence the order of the groups. An impossible day such as
    // 2/30/2024 is refused and stays a string.
    const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    if (!date.isValid())
        return false;
    // Groups that did not take part are empty and read as 0, so a date alone means midnight.
    const int h = m.captured(4).toInt(), n = m.captured(5).toInt(), sec = m.captured(6).toInt();
    if (h > 23 || n > 59 || sec > 59)
        return false;
    const QString frac = m.captured(7);
    // Scaled by the number of digits: 5 is 0.5 of a second and 050 is 0.05.
    const double fraction = frac.isEmpty() ? 0.0 : frac.toDouble() / std::pow(10.0, frac.size());
    // Day 0 is 30 December 1899 and the time is a fraction of a day: 1/1/1900 12:00 gives 2.5.
    serial = double(QDate(1899, 12, 30).daysTo(date)) + (h * 3600.0 + n * 60.0 + sec + fraction) / 86400.0;
    return true;
}

// The types follow the literals that the translator writes: dates are day numbers with a fraction,
// and a boolean is a small integer that can hold -1. A type not named here is passed on trimmed,
// in its own letter case.
QString TSqlDialect::ColumnType(const QString& schemaType) const
{
    const QString t = schemaType.trimmed().toUpper();
    if (t == QLatin1String("DATE") || t == QLatin1String("TIME") || t == QLatin1String("DATETIME")
        || t == QLatin1String("TIMESTAMP"))
        return QStringLiteral("DOUBLE PRECISION");
    if (t == QLatin1String("BOOLEAN"))
        return QStringLiteral("SMALLINT");
    if (t == QLatin1String("CURRENCY"))
        return QStringLiteral("NUMERIC(19,4)");
    if (t == QLatin1String("BLOB"))
        return m_backend == TSqlBackend::PostgreSQL ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    return schemaType.trimmed();
}

// An empty result means there is nothing to run, so the caller has to test for it. On PostgreSQL
// the bound text is hashed to a 64-bit key, and the lock is held until the transaction ends. Two
// texts with the same hash would share one lock.
QString TSqlDialect::TransactionLockSql() const
{
    if (m_backend == TSqlBackend::SQLite)
        return QString();
    // The function answers void: counted, so that the driver reads a plain number.
    return QStringLiteral(
        "SELECT count(*) FROM (SELECT pg_advisory_xact_lock(hashtextextended(CAST(? AS text), 0))) AS claimed");
}

TTranslatedSql TSqlDialect::Translate(const QString& sql, TDateTime now) const
{
    Toks t = tokenize(sql);
    TTranslatedSql result;
    // The same moment is used for each Now in the statement.
    Translator tr(m_backend, m_kinds, now.Value());

    size_t first = nextSig(t, 0, t.size());
    // EXECUTE PROCEDURE name [(] args [)]
    if (first < t.size() && isWord(t[first], "execute")) {
        const size_t p = nextSig(t, first + 1, t.size());
        // EXECUTE followed by anything else goes on to the general rewriting below.
        if (p < t.size() && isWord(t[p], "procedure")) {
            const size_t nameAt = nextSig(t, p + 1, t.size());
            if (nameAt >= t.size() || (t[nameAt].kind != K::Word && t[nameAt].kind != K::Quoted))
                throw EDatabaseError(QStringLiteral("EXECUTE PROCEDURE without a name"));
            result.IsProcedure = true;
            result.ProcedureName = t[nameAt].text;
            size_t b = nextSig(t, nameAt + 1, t.size());
            size_t e = t.size();
            // Blanks and semicolons at the end are cut off first, so that e marks the end of the
            // arguments, or their closing bracket.
            while (e > b && (t[e - 1].kind == K::Space || isPunct(t[e - 1], ";")))
                --e;
            if (b < e && isPunct(t[b], "(")) {
                // With brackets the range shrinks to what is between them, so p(1, 2) and p 1, 2
                // are read alike from here on.
                const size_t close = matching(t, b, e);
                if (!blankRange(t, close + 1, e))
                    throw EDatabaseError(QStringLiteral("Unexpected text after the procedure's arguments"));
                e = close;
                ++b;
            }
            // Needed for p(), as splitting an empty range gives one blank part, which would raise
            // as a bad argument.
            if (!blankRange(t, b, e)) {
                for (auto [ab, ae] : splitTop(t, b, e, [](const Tok& x) { return isPunct(x, ","); })) {
                    size_t i = nextSig(t, ab, ae);
                    bool negative = false;
                    // The tokenizer does not join a sign to a number: -5 arrives as a minus and a
                    // 5.
                    if (i < ae && isPunct(t[i], "-")) {
                        negative = true;
                        i = nextSig(t, i + 1, ae);
                    }
                    // Refuses an empty argument, as in p(1,,2), and expressions of more than one
                    // token.
                    if (i >= ae || !blankRange(t, i + 1, ae))
                        throw EDatabaseError(QStringLiteral("Procedure arguments must be literals or parameters"));
                    TProcedureArg arg;
                    const Tok& a = t[i];
                    double serial = 0;
                    if (a.kind == K::Param && !negative) {
                        arg.IsParam = true;
                        arg.ParamName = a.text;
                    } else if (a.kind == K::Number) {
                        bool isInt = false;
                        // Read as an integer first, so that 5 stays whole. 5.0, or a number too
                        // large for 64 bits, is kept as a double.
                        const qlonglong n = a.text.toLongLong(&isInt);
                        if (isInt)
                            arg.Value = negative ? -n : n;
                        else
                            arg.Value = negative ? -a.text.toDouble() : a.text.toDouble();
                    } else if (a.kind == K::String && !negative) {
                        // Dates stay TDateTime values here, whereas Walk writes them as numbers,
                        // because these arguments are handed on as values and not as SQL text.
                        if (ParseDateLiteral(a.text, serial))
                            arg.Value = QVariant::fromValue(TDateTime(serial));
                        else if (IsNowLiteral(a.text))
                            arg.Value = QVariant::fromValue(now);
                        else
                            arg.Value = a.text;
                    } else if (isWord(a, "null") && !negative) {
                        arg.Value = QVariant::fromValue(nullptr);
                    } else {
                        throw EDatabaseError(QStringLiteral("Procedure arguments must be literals or parameters"));
                    }
                    result.ProcedureArgs.append(arg);
                }
            }
            // Returns before any rewriting: Sql and ParamNames stay as they were created, and the
            // caller works from the name and the arguments.
            return result;
        }
    }

    // UPDATE OR INSERT INTO t (cols) VALUES (vals) [MATCHING (keys)]
    if (first < t.size() && isWord(t[first], "update")) {
        const size_t o = nextSig(t, first + 1, t.size());
        // The size of the list stands for "not found" and fails the bounds test that follows, so a
        // plain UPDATE passes on to the general rewriting.
        const size_t ins = o < t.size() && isWord(t[o], "or") ? nextSig(t, o + 1, t.size()) : t.size();
        if (ins < t.size() && isWord(t[ins], "insert")) {
            const size_t into = nextSig(t, ins + 1, t.size());
            const size_t tableAt =
                into < t.size() && isWord(t[into], "into") ? nextSig(t, into + 1, t.size()) : t.size();
            if (tableAt >= t.size() || (t[tableAt].kind != K::Word && t[tableAt].kind != K::Quoted))
                throw EDatabaseError(QStringLiteral("UPDATE OR INSERT INTO expects a table"));
            const size_t colsOpen = nextSig(t, tableAt + 1, t.size());
            if (colsOpen >= t.size() || !isPunct(t[colsOpen], "("))
                throw EDatabaseError(QStringLiteral("UPDATE OR INSERT INTO needs a column list"));
            const size_t colsClose = matching(t, colsOpen, t.size());
            const QStringList cols = identList(t, colsOpen, colsClose);
            const size_t values = nextSig(t, colsClose + 1, t.size());
            if (values >= t.size() || !isWord(t[values], "values"))
                throw EDatabaseError(QStringLiteral("UPDATE OR INSERT INTO expects VALUES"));
            const size_t valsOpen = nextSig(t, values + 1, t.size());
            if (valsOpen >= t.size() || !isPunct(t[valsOpen], "("))
                throw EDatabaseError(QStringLiteral("UPDATE OR INSERT INTO expects VALUES (...)"));
            const size_t valsClose = matching(t, valsOpen, t.size());
            QStringList keys;
            size_t rest = nextSig(t, valsClose + 1, t.size());
            if (rest < t.size() && isWord(t[rest], "matching")) {
                const size_t kOpen = nextSig(t, rest + 1, t.size());
                if (kOpen >= t.size() || !isPunct(t[kOpen], "("))
                    throw EDatabaseError(QStringLiteral("MATCHING expects a column list"));
                const size_t kClose = matching(t, kOpen, t.size());
                keys = identList(t, kOpen, kClose);
                rest = kClose + 1;
            } else {
                // The lookup gets the table's name without quotes. Without key columns there is no
                // conflict to name, so the statement is refused.
                keys = m_primaryKey ? m_primaryKey(t[tableAt].text) : QStringList();
                if (keys.isEmpty())
                    throw EDatabaseError(QStringLiteral("UPDATE OR INSERT INTO %1 needs MATCHING or a primary key")
                                             .arg(t[tableAt].text));
            }
            // Just a semicolon may follow, and it is dropped, because the conflict clause is added
            // at the end.
            if (!blankRange(t, rest, t.size()) && !(isPunct(t[nextSig(t, rest, t.size())], ";")))
                throw EDatabaseError(QStringLiteral("Unexpected text after UPDATE OR INSERT"));
            Toks u{word(QStringLiteral("INSERT INTO")), space(), t[tableAt], space()};
            u.insert(u.end(), t.begin() + long(colsOpen), t.begin() + long(colsClose) + 1);
            u.push_back(space());
            u.push_back(word(QStringLiteral("VALUES")));
            u.push_back(space());
            u.insert(u.end(), t.begin() + long(valsOpen), t.begin() + long(valsClose) + 1);
            QStringList sets;
            // Once either name is quoted, both must match exactly, quotes included; two unquoted
            // names match without regard to case.
            auto sameName = [](const QString& a, const QString& b) {
                return a.startsWith(u'"') || b.startsWith(u'"') ? a == b : a.compare(b, Qt::CaseInsensitive) == 0;
            };
            // Columns outside the key take the new row's value. UPDATE OR INSERT INTO T (ID, NAME)
            // VALUES (:i, :n) MATCHING (ID) ends as INSERT INTO T (ID, NAME) VALUES (?, ?) ON
            // CONFLICT (ID) DO UPDATE SET NAME = excluded.NAME.
            for (const QString& c : cols) {
                bool isKey = false;
                for (const QString& k : keys)
                    isKey = isKey || sameName(c, k);
                if (!isKey)
                    sets.append(c + QStringLiteral(" = excluded.") + c);
            }
            QString tail = QStringLiteral(" ON CONFLICT (") + keys.join(QStringLiteral(", ")) + QStringLiteral(") ");
            // When all columns belong to the key, an empty SET list would be a syntax error, so an
            // existing row is left as it is.
            tail += sets.isEmpty() ? QStringLiteral("DO NOTHING")
                                   : QStringLiteral("DO UPDATE SET ") + sets.join(QStringLiteral(", "));
            // The conflict clause is rewritten like the rest (quoted identifiers fold on PostgreSQL).
            Toks tailToks = tokenize(tail);
            u.insert(u.end(), tailToks.begin(), tailToks.end());
            t = std::move(u);
        }
    }

    // Walk comes last because it turns :name into ? and lists the names in the order of the final
    // text. Moving a row limit after it would separate a parameter from its place in that list.
    // Renamed columns are also in place by then and pass through the same rewriting as the rest.
    rewriteRowLimits(t);
    renameColumnSynonyms(t);
    const Toks out = tr.Walk(t, 0, t.size());
    result.Sql = render(out);
    result.ParamNames = tr.params;
    return result;
}
