/*
 * Decides whether a value about to be stored fits its column, and raises an Exception when it does
 * not. Declare turns schema types into kinds and widths kept in m_tables; it has to run before the
 * checks, because a column not found there passes unchecked. CheckStatement splits an INSERT or
 * UPDATE into tokens, pairs lone placeholders with their columns and hands the bound values to
 * Check, which looks the column up with Find and takes the verdict from Misfit. The SQL text is
 * only read, not changed.
 */
#include "AppServer/ColumnFit.h"

#include "AppServer/ServerValues.h"
#include "AppServer/SqlDialect.h"

#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// The key form of a name, used both when declaring and when finding: "Credit Limit" with its
// quotes and credit limit without them meet in one entry.
QString bare(const QString& AName)
{
    QString n = AName.trimmed();
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one.
    if (n.size() >= 2 && n.startsWith(u'"') && n.endsWith(u'"'))
        n = n.mid(1, n.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return n.toLower();
}

// A value as a number: nullopt when it is text that is not one (or bytes).
std::optional<double> numberOf(const QVariant& AValue, bool& AIsText)
{
    // AIsText is set for numeric text too, so a caller can tell the text "12" from the number 12
    // although both give 12.
    AIsText = false;
    const int id = AValue.metaType().id();
    if (id == qMetaTypeId<TDateTime>())
        return AValue.value<TDateTime>().Value();
    if (id == qMetaTypeId<Currency>())
        return AValue.value<Currency>().ToDouble();
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        AIsText = true;
        bool ok = false;
        const double d = AValue.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return d;
    }
    // True counts as -1, not as the 1 that QVariant's own conversion would give.
    if (id == QMetaType::Bool)
        return AValue.toBool() ? -1.0 : 0.0;
    bool ok = false;
    const double d = AValue.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

// The value as the error message shows it: numbers bare, text in quotes and cut to 40 characters.
// A date appears as its day number.
QString shown(const QVariant& AValue)
{
    bool text = false;
    const std::optional<double> n = numberOf(AValue, text);
    // Seventeen significant digits tell any two doubles apart, so a value just past a bound does
    // not read as the bound itself.
    if (!text && n)
        return QString::number(*n, 'g', 17);
    QString s = AValue.toString();
    constexpr int most = 40;
    if (s.size() > most)
        s = s.left(most) + QStringLiteral("…");
    return u'"' + s + u'"';
}

// The dialect's tokens without the blanks, each "?" placeholder numbered.
struct Tok
{
    TSqlTokenKind Kind;
    QString Text;
    int Param = -1; // the placeholder's position among all of the statement's
};

// Placeholders are numbered from 0 in the order they appear, which is the order of the bound
// values. Every one counts, also those no check looks at; otherwise the later ones would point at
// the wrong value.
std::vector<Tok> tokens(const QString& s)
{
    std::vector<Tok> out;
    int params = 0;
    for (const TSqlToken& t : SqlTokens(s)) {
        if (t.kind == TSqlTokenKind::Space)
            continue;
        const bool placeholder = t.kind == TSqlTokenKind::Punct && t.text == QLatin1String("?");
        out.push_back({t.kind, t.text, placeholder ? params++ : -1});
    }
    return out;
}

bool isWord(const std::vector<Tok>& t, size_t i, const char* AWord)
{
    // An index past the end answers false, here and in the two tests below, so the parser can look
    // ahead without checking the size first.
    return i < t.size() && t[i].Kind == TSqlTokenKind::Word
           && t[i].Text.compare(QLatin1String(AWord), Qt::CaseInsensitive) == 0;
}

bool isPunct(const std::vector<Tok>& t, size_t i, char AChar)
{
    return i < t.size() && t[i].Kind == TSqlTokenKind::Punct && t[i].Text == QChar::fromLatin1(AChar);
}

bool isName(const std::vector<Tok>& t, size_t i)
{
    return i < t.size() && (t[i].Kind == TSqlTokenKind::Word || t[i].Kind == TSqlTokenKind::Quoted);
}

// A possibly qualified name from i on: its last part, i moved past it.
QString nameAt(const std::vector<Tok>& t, size_t& i)
{
    QString name;
    // For main."Client" the loop drops main and returns "Client" still in its quotes, which Find
    // strips. Without a name at i the result is empty and i stays put.
    while (isName(t, i)) {
        name = t[i].Text;
        ++i;
        if (!isPunct(t, i, '.'))
            break;
        ++i;
    }
    return name;
}

// The comma-separated parts of a parenthesised list starting at the '(' at i; i is moved past
// the ')'. Each part is the range [first, last) of its tokens.
std::vector<std::pair<size_t, size_t>> listAt(const std::vector<Tok>& t, size_t& i)
{
    std::vector<std::pair<size_t, size_t>> parts;
    if (!isPunct(t, i, '('))
        return parts;
    int depth = 0;
    size_t from = i + 1;
    // Only a comma at depth 1 separates parts: (?, COALESCE(?, 0)) gives two, the second being the
    // whole call.
    for (; i < t.size(); ++i) {
        if (isPunct(t, i, '('))
            ++depth;
        else if (isPunct(t, i, ')') && --depth == 0) {
            parts.emplace_back(from, i);
            ++i;
            return parts;
        } else if (depth == 1 && isPunct(t, i, ',')) {
            parts.emplace_back(from, i);
            from = i + 1;
        }
    }
    // The list is never closed: no parts are returned, and i is at the end of the tokens.
    return {};
}

} // namespace

// Sorts the type text into a kind by its spelling. A type that matches no branch stays Other,
// which accepts anything; declaring a column again replaces its entry.
void TColumnFit::Declare(const QString& ATable, const QString& AColumn, const QString& ASchemaType)
{
    static const QRegularExpression width(QStringLiteral("\\(\\s*(\\d+)"));
    const QString type = ASchemaType.trimmed().toUpper();
    TColumn c;
    if (type.contains(QLatin1String("CHAR"))) {
        c.Kind = TKind::Text;
        const QRegularExpressionMatch m = width.match(type);
        // VARCHAR(20) gives 20; a character type without a length keeps -1 and is not measured.
        if (m.hasMatch())
            c.Width = m.captured(1).toInt();
    } else if (type == QLatin1String("TEXT")) {
        c.Kind = TKind::Text;
    } else if (type == QLatin1String("CURRENCY")) {
        c.Kind = TKind::Money;
    } else if (type == QLatin1String("DATE") || type == QLatin1String("DATETIME")
               || type == QLatin1String("TIMESTAMP")) {
        c.Kind = TKind::Date;
    } else if (type == QLatin1String("TIME")) {
        c.Kind = TKind::Time;
    } else if (type.startsWith(QLatin1String("INT")) || type.contains(QLatin1String("INT "))
               || type.endsWith(QLatin1String("INT")) || type.startsWith(QLatin1String("DOUBLE"))
               || type == QLatin1String("REAL") || type == QLatin1String("FLOAT")
               || type.startsWith(QLatin1String("NUMERIC")) || type.startsWith(QLatin1String("DECIMAL"))
               || type == QLatin1String("BOOLEAN")) {
        c.Kind = TKind::Number;
    }
    m_tables[bare(ATable)].insert(bare(AColumn), c);
}

// The pointer leads into m_tables, so it must not be kept across a later Declare, which may move
// the entries.
const TColumnFit::TColumn* TColumnFit::Find(const QString& ATable, const QString& AColumn) const
{
    const auto table = m_tables.constFind(bare(ATable));
    if (table == m_tables.constEnd())
        return nullptr;
    const auto column = table->constFind(bare(AColumn));
    return column == table->constEnd() ? nullptr : &*column;
}

QString TColumnFit::Misfit(const TColumn& AColumn, const QVariant& AValue)
{
    // Null as the database stores it: a null text or byte array too.
    const int type = AValue.metaType().id();
    // QVariant::isNull does not look inside the QString or QByteArray it holds, hence the separate
    // tests. An empty text that is not null goes on: it fits a text column but is refused as text
    // in a number column.
    if (!AValue.isValid() || AValue.isNull() || type == QMetaType::Nullptr
        || (type == QMetaType::QString && static_cast<const QString*>(AValue.constData())->isNull())
        || (type == QMetaType::QByteArray && static_cast<const QByteArray*>(AValue.constData())->isNull()))
        return {};
    switch (AColumn.Kind) {
    case TKind::Other: return {};
    case TKind::Text: {
        const int id = AValue.metaType().id();
        // Only text and bytes are measured; a number bound to a text column passes whatever its
        // length.
        if (AColumn.Width < 0 || (id != QMetaType::QString && id != QMetaType::QByteArray))
            return {};
        // Characters as the database counts them, not UTF-16 units.
        const qsizetype length = AValue.toString().toUcs4().size();
        if (length <= AColumn.Width)
            return {};
        return QStringLiteral("it holds %1 characters; at most %2 fit").arg(length).arg(AColumn.Width);
    }
    default: break;
    }
    bool text = false;
    const std::optional<double> n = numberOf(AValue, text);
    if (!n)
        return text ? QStringLiteral("the column holds numbers, not text") : QStringLiteral("it is not a number");
    // Text such as "inf" or "nan" converts to a double without error. This test must precede the
    // ranges below, since comparisons with NaN are false and it would slip through them.
    if (!std::isfinite(*n))
        return QStringLiteral("it is not a finite number");
    switch (AColumn.Kind) {
    case TKind::Money: {
        // The bound is compared in Currency, exactly; the double only turns away what no
        // Currency can hold before it is read as money.
        static constexpr Currency limit = Currency::FromRaw(qint64(MoneyBound) * 10000);
        // 600000000000 passes this coarse test, which starts at twice the bound, and is refused by
        // the exact one below. The bound itself is accepted with either sign.
        if (std::fabs(*n) > 2 * MoneyBound)
            return QStringLiteral("an amount lies within ±500000000000");
        const Currency amount = MoneyOf(AValue);
        if (amount > limit || amount < Currency::FromRaw(-limit.Raw()))
            return QStringLiteral("an amount lies within ±500000000000");
        return {};
    }
    // EndDay is exclusive, so 109939.99, late on the last day of 2200, fits and 109940 does not.
    // Day 1 is refused, as it lies between the unset day and FirstDay. The floor lets the open end
    // carry a time of day.
    case TKind::Date:
        // Day 0 with a fraction is a time of day alone, as the program keeps times in date columns.
        if ((*n < FirstDay || *n >= EndDay) && std::floor(*n) != OpenEndDay && !(*n >= NoDate && *n < NoDate + 1))
            return QStringLiteral("a date lies within the years 1900 to 2200");
        return {};
    // 0.5 and 2.5 fit, 1.5 does not. Unlike a date column, this one refuses the open end day.
    case TKind::Time:
        // A time of day alone, or a time on a date of the years above.
        if (*n < 0 || *n >= EndDay || (*n >= 1 && *n < FirstDay))
            return QStringLiteral("a time lies within a day or on a date of the years 1900 to 2200");
        return {};
    // For a plain number column, being finite is enough.
    default: return {};
    }
}

void TColumnFit::Check(const QString& ATable, const QString& AColumn, const QVariant& AValue) const
{
    const TColumn* column = Find(ATable, AColumn);
    if (!column)
        return;
    const QString reason = Misfit(*column, AValue);
    if (!reason.isEmpty())
        throw Exception(QStringLiteral("The value %1 of the field \"%2\" of \"%3\" cannot be stored: %4.")
                            .arg(shown(AValue), AColumn, ATable, reason));
}

void TColumnFit::CheckStatement(const QString& ASql, const QVariantList& AValues) const
{
    const QString head = ASql.trimmed().left(6);
    const bool insert = head.compare(QLatin1String("insert"), Qt::CaseInsensitive) == 0;
    const bool update = head.compare(QLatin1String("update"), Qt::CaseInsensitive) == 0;
    if ((!insert && !update) || m_tables.isEmpty())
        return;
    const std::vector<Tok> t = tokens(ASql);
    // Token 0 is the verb, so parsing starts behind it.
    size_t i = 1;
    // Checks only a part that is exactly one placeholder; in "? + 1" the stored value is not the
    // bound one. A placeholder without a bound value is skipped.
    auto check = [&](const QString& ATable, const QString& AColumn, size_t AFrom, size_t ATo) {
        if (ATo == AFrom + 1 && t[AFrom].Param >= 0 && t[AFrom].Param < AValues.size())
            Check(ATable, AColumn, AValues[t[AFrom].Param]);
    };
    if (insert) {
        // Steps over both words of a form such as OR REPLACE.
        if (isWord(t, i, "or"))
            i += 2;
        if (!isWord(t, i, "into"))
            return;
        ++i;
        const QString table = nameAt(t, i);
        if (isWord(t, i, "as"))
            i += 2;
        // Without a column list this is empty and i does not move; no names are then known, and
        // the rows go unchecked.
        std::vector<std::pair<size_t, size_t>> columns = listAt(t, i);
        QStringList names;
        for (const auto& [from, to] : columns) {
            size_t at = from;
            const QString name = nameAt(t, at);
            // An entry that is not a plain name keeps its place as an empty string, so that later
            // names still line up with their values.
            names.append(at == to ? name : QString());
        }
        if (!isWord(t, i, "values"))
            return;
        ++i;
        // With (A, B) VALUES (?, 0), (?, ?) the bound values 0 and 1 are checked against A and
        // value 2 against B.
        while (isPunct(t, i, '(')) {
            const std::vector<std::pair<size_t, size_t>> row = listAt(t, i);
            for (size_t c = 0; c < row.size() && c < size_t(names.size()); ++c)
                if (!names[c].isEmpty())
                    check(table, names[c], row[c].first, row[c].second);
            if (!isPunct(t, i, ','))
                break;
            ++i;
        }
        return;
    }
    const QString table = nameAt(t, i);
    // AS is tested first because it would itself pass for an alias; SET is excluded so that a
    // statement without an alias keeps its keyword.
    if (isWord(t, i, "as"))
        i += 2;
    else if (isName(t, i) && !isWord(t, i, "set"))
        ++i;
    if (!isWord(t, i, "set"))
        return;
    ++i;
    int depth = 0;
    size_t from = i;
    // A left side that does not start with a name, such as a parenthesised column list, gives an
    // empty column and is passed over.
    auto assignment = [&](size_t AFrom, size_t ATo) {
        size_t at = AFrom;
        const QString column = nameAt(t, at);
        if (!column.isEmpty() && isPunct(t, at, '='))
            check(table, column, at + 1, ATo);
    };
    // In SET A = COALESCE(?, A), B = ? WHERE C = ? only value 1 is checked, against B: value 0
    // sits inside a call, and value 2 is compared, not stored.
    for (; i < t.size(); ++i) {
        if (isPunct(t, i, '('))
            ++depth;
        else if (isPunct(t, i, ')'))
            --depth;
        else if (depth == 0
                 && (isPunct(t, i, ',') || isPunct(t, i, ';') || isWord(t, i, "where") || isWord(t, i, "from")
                     || isWord(t, i, "returning"))) {
            assignment(from, i);
            if (!isPunct(t, i, ','))
                return;
            from = i + 1;
        }
    }
    // Reached when the statement ends without a closing clause or semicolon; the last assignment
    // is still pending then.
    assignment(from, i);
}
