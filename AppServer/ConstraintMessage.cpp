/*
 * Turns a database's refusal of a write into a sentence for the user by trying patterns in a fixed
 * order: SQLite's wordings first, then PostgreSQL's, then a fallback that quotes the first line of
 * the reason. Where a pattern captures column names, they are mapped back through the row to the
 * dataset's own field names before they enter the sentence. No state is kept between calls, so the
 * answer depends on the message and the row alone.
 */
#include "AppServer/ConstraintMessage.h"

#include <QRegularExpression>

namespace {

// The dataset's name of a column the database names (PostgreSQL folds unquoted names).
QString fieldName(const TConstraintRow& row, QString column)
{
    column = column.trimmed();
    // The size check keeps a lone quote character, which both starts and ends with a quote, from
    // being taken for a quoted name.
    if (column.startsWith(u'"') && column.endsWith(u'"') && column.size() >= 2)
        column = column.mid(1, column.size() - 2);
    // SQLite writes table.column.
    const qsizetype dot = column.lastIndexOf(u'.');
    if (dot >= 0)
        column = column.mid(dot + 1);
    for (const QString& f : row.Fields)
        if (f.compare(column, Qt::CaseInsensitive) == 0)
            return f;
    // A column the row does not list keeps the database's spelling, so the sentence still names
    // something.
    return column;
}

QString quoted(const QString& s)
{
    return u'"' + s + u'"';
}

QString fieldList(const TConstraintRow& row, const QStringList& columns)
{
    QStringList names;
    for (const QString& c : columns)
        names.append(quoted(fieldName(row, c)));
    if (names.size() <= 1)
        return names.value(0);
    // The last name is set apart for the "and": three names A, B and C give "A", "B" and "C", each
    // in quotes.
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString uniqueText(const TConstraintRow& row, const QStringList& columns)
{
    if (columns.size() > 1)
        return QStringLiteral("The fields %1 of %2 must be unique together: another record already has these values.")
            .arg(fieldList(row, columns), quoted(row.Table));
    return QStringLiteral("The field %1 of %2 must be unique: another record already has this value.")
        .arg(fieldList(row, columns), quoted(row.Table));
}

// The text field whose value is longer than its column allows, or -1.
int tooLongField(const TConstraintRow& row)
{
    for (int j = 0; j < row.Fields.size(); ++j) {
        // Missing entries read as -1 and as an invalid variant, so lists shorter than Fields skip
        // the column instead of running past their end.
        const int length = row.Lengths.value(j, -1);
        const QVariant v = row.Values.value(j);
        if (length > 0 && v.metaType().id() == QMetaType::QString && v.toString().size() > length)
            return j;
    }
    return -1;
}

// PostgreSQL's message gives the type but not the column, so the field is found by measuring the
// values sent. The first one that is too long is named; if none is, the sentence names just the
// table.
QString tooLongText(const TConstraintRow& row)
{
    const int j = tooLongField(row);
    if (j < 0)
        return QStringLiteral("A text of %1 is longer than its field allows.").arg(quoted(row.Table));
    // Direct indexing holds here because a field is reported only when both its length and its
    // value exist.
    return QStringLiteral("The field %1 of %2 holds %3 characters; at most %4 fit.")
        .arg(quoted(row.Fields[j]), quoted(row.Table))
        .arg(row.Values[j].toString().size())
        .arg(row.Lengths[j]);
}

QStringList splitColumns(const QString& list)
{
    QStringList columns;
    for (const QString& c : list.split(u',', Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty())
            columns.append(c.trimmed());
    return columns;
}

} // namespace

QString ConstraintFailureText(const QString& ADatabaseMessage, const TConstraintRow& ARow)
{
    const QString message = ADatabaseMessage.trimmed();
    // The pattern may match anywhere in the message, so text that a driver puts before or after it
    // does not matter.
    const auto match = [&](const char* pattern) {
        return QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption).match(message);
    };
    const QString table = quoted(ARow.Table);

    // SQLite.
    if (auto m = match(R"re(NOT NULL constraint failed: ([^\s]+))re"); m.hasMatch())
        return QStringLiteral("The field %1 of %2 must have a value.")
            .arg(quoted(fieldName(ARow, m.captured(1))), table);
    // The capture runs to the end of the line because a key of several columns is listed with
    // commas and spaces, as in Orders.Site, Orders.No.
    if (auto m = match(R"re((?:UNIQUE|PRIMARY KEY) constraint failed: ([^\r\n]+))re"); m.hasMatch())
        return uniqueText(ARow, splitColumns(m.captured(1)));
    if (auto m = match(R"re(CHECK constraint failed: ([^\r\n]+))re"); m.hasMatch())
        return QStringLiteral("A value of %1 breaks the rule %2.").arg(table, quoted(m.captured(1).trimmed()));
    if (match(R"re(FOREIGN KEY constraint failed)re").hasMatch())
        return QStringLiteral("A field of %1 refers to a record that does not exist.").arg(table);

    // PostgreSQL (the primary message, then DETAIL lines).
    if (auto m = match(R"re(null value in column "([^"]+)")re"); m.hasMatch())
        return QStringLiteral("The field %1 of %2 must have a value.")
            .arg(quoted(fieldName(ARow, m.captured(1))), table);
    if (match(R"re(duplicate key value violates unique constraint)re").hasMatch()) {
        // The primary message names just the constraint; the columns stand in the detail. Key
        // (site, no)=(1, 7) captures "site, no", which gives the plural sentence.
        if (auto d = match(R"re(Key \(([^)]*)\)=)re"); d.hasMatch())
            return uniqueText(ARow, splitColumns(d.captured(1)));
        return QStringLiteral("A record of %1 with the same key already exists.").arg(table);
    }
    if (auto m = match(R"re(violates check constraint "([^"]+)")re"); m.hasMatch())
        return QStringLiteral("A value of %1 breaks the rule %2.").arg(table, quoted(m.captured(1)));
    if (match(R"re(violates foreign key constraint)re").hasMatch()) {
        // The same violation has two directions: here the written row points to a missing record,
        // below the row itself is still pointed to by another table.
        if (auto d = match(R"re(Key \(([^)]*)\)=\(.*\) is not present in table "([^"]+)")re"); d.hasMatch())
            return QStringLiteral("The field %1 of %2 refers to a record of %3 that does not exist.")
                .arg(fieldList(ARow, splitColumns(d.captured(1))), table, quoted(d.captured(2)));
        if (auto d = match(R"re(Key \(([^)]*)\)=\(.*\) is still referenced from table "([^"]+)")re"); d.hasMatch())
            return QStringLiteral("The record of %1 is still used by a record of %2.")
                .arg(table, quoted(d.captured(2)));
        return QStringLiteral("A field of %1 refers to a record that does not exist.").arg(table);
    }
    if (match(R"re(value too long for type)re").hasMatch())
        return tooLongText(ARow);

    // Anything else: the reason's first line, without the database's prefixes or context.
    QString reason = message.section(u'\n', 0, 0).trimmed();
    // Both patterns are anchored, so only the ends of the line are cut: "ERROR:  deadlock detected
    // (40P01)" becomes "deadlock detected".
    reason.remove(QRegularExpression(QStringLiteral(R"re(^(ERROR|FATAL):\s+)re")));
    reason.remove(QRegularExpression(QStringLiteral(R"re(\s*\([0-9A-Z]{5}\)$)re")));
    if (reason.isEmpty())
        return QStringLiteral("The record of %1 could not be stored.").arg(table);
    return QStringLiteral("The record of %1 could not be stored: %2").arg(table, reason);
}
