#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

// What each column of the schema can hold, as the schema files declare it, and the check a
// value passes before any statement stores it: text no longer than its column; in a number,
// money or date column a finite number (never text); money within ±MoneyBound; a date (or
// date-time) within 1900–2200, on 31/12/9999 (the open end of a period) or day 0 (not set). Both backends get the same answer: SQLite keeps whatever it
// is given, and a stored infinity or text breaks every later read of the row.
class TColumnFit
{
public:
    enum class TKind { Text, Number, Money, Date, Time, Other };
    struct TColumn
    {
        TKind Kind = TKind::Other;
        int Width = -1; // characters of a text column; -1 unbounded
    };

    // The largest amount stored in a money column, either sign: below 2^39 every amount of four
    // places comes back exactly from the binary double SQLite keeps it as (above, two amounts a
    // ten-thousandth apart can share one double). Both backends keep to it.
    static constexpr double MoneyBound = 5e11;
    // Day numbers of 1 January 1900 and of 1 January 2201 (day 0 is 30 December 1899).
    static constexpr double FirstDay = 2;
    static constexpr double EndDay = 109940;
    // 31/12/9999, which the fleet history stores as the end of a period still open.
    static constexpr double OpenEndDay = 2958465;
    // Day 0, which the program stores for a date not yet set.
    static constexpr double NoDate = 0;

    // A column of a CREATE TABLE as the schema file writes its type ("VARCHAR(20)", "CURRENCY").
    void Declare(const QString& ATable, const QString& AColumn, const QString& ASchemaType);
    // Null when the schema declares no such column (names without regard to case or quotes).
    const TColumn* Find(const QString& ATable, const QString& AColumn) const;

    // Raises Exception naming the table, the column and the value when the value does not fit.
    void Check(const QString& ATable, const QString& AColumn, const QVariant& AValue) const;
    // The values a statement (this backend's dialect, '?' placeholders bound in order) writes
    // straight into columns: an INSERT's column list against its VALUES rows, an UPDATE's
    // "column = ?". Expressions and statements of other kinds are left to the database.
    void CheckStatement(const QString& ASql, const QVariantList& AValues) const;

    // The reason the value does not fit, empty when it fits.
    static QString Misfit(const TColumn& AColumn, const QVariant& AValue);

private:
    QHash<QString, QHash<QString, TColumn>> m_tables; // lower-case table -> lower-case column
};
