#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// How a measure's values are summed up in a cell.
enum class TPivotAggregate { Sum, Count, Average, Min, Max };

struct TPivotMeasure
{
    QString Field;
    TPivotAggregate Aggregate = TPivotAggregate::Sum;
    bool operator==(const TPivotMeasure&) const = default;
};

// One arrangement of a cube: the fields down the rows and across the columns, the measures in
// the cells and, per field, the values let through (a field not listed lets every value
// through). Saved as a small JSON document, the program's slice format.
struct TPivotSlice
{
    QStringList RowFields;
    QStringList ColumnFields;
    QList<TPivotMeasure> Measures;
    QMap<QString, QStringList> Filters;

    bool operator==(const TPivotSlice&) const = default;
    bool IsEmpty() const { return RowFields.isEmpty() && ColumnFields.isEmpty() && Measures.isEmpty(); }

    QByteArray ToJson() const;
    // Exception when the bytes are not a slice.
    static TPivotSlice FromJson(const QByteArray& AJson);

    static QString AggregateName(TPivotAggregate AAggregate);
    static TPivotAggregate AggregateOf(const QString& AName); // Sum for an unknown name
};
