#pragma once

#include "pivot/PivotSlice.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDataSet;

// A pivot over the rows of a dataset: the slice's row and column fields make the keys (their
// values as text), each measure is summed up per cell, per row, per column and overall. Money
// fields are summed as Currency, whole numbers as whole numbers. The dataset is not owned.
class TPivotCube
{
public:
    explicit TPivotCube(TDataSet* ASource = nullptr) : m_source(ASource) {}

    TDataSet* Source() const { return m_source; }
    void SetSource(TDataSet* ASource);
    QStringList FieldNames() const;
    // The distinct values of a field, as text, in order.
    QStringList Values(const QString& AField) const;

    const TPivotSlice& Slice() const { return m_slice; }
    // Exception for a field the source does not have; the cube is then as it was.
    void SetSlice(const TPivotSlice& ASlice);

    // After SetSlice or SetSource: the keys in order, and a cell's value (null when no row
    // falls into it). A row or column of -1 is the total over all of them.
    const QList<QStringList>& RowKeys() const { return m_rowKeys; }
    const QList<QStringList>& ColumnKeys() const { return m_columnKeys; }
    QVariant Value(int ARow, int AColumn, int AMeasure) const;
    // The source's records (1-based numbers) that make up a cell: drill-through.
    QList<int> Records(int ARow, int AColumn) const;

    // The cube as a flat table: the row fields, then one column per column key and measure,
    // then the row totals; the last row holds the column totals. Closes and refills ATarget.
    // Without ARepeatMasters an outer row field's value stands only on the first row of its run.
    void Fill(TDataSet& ATarget, bool ARepeatMasters = true) const;
    // For a column of Fill's table: the column key (-1 the totals) and the measure; false for a
    // row field's column.
    bool CellOfColumn(int ATableColumn, int& AColumn, int& AMeasure) const;
    // A measure's caption, "Sum of Price".
    QString MeasureCaption(int AMeasure) const;

private:
    struct TCell
    {
        QVariant Sum; // Currency, double or qint64 by the field
        QVariant Min;
        QVariant Max;
        qint64 Count = 0;
    };
    void Build();
    bool Passes() const;
    QStringList KeyOf(const QStringList& AFields) const;
    QVariant Result(const TCell& ACell, int AMeasure) const;
    static QString CellKey(int ARow, int AColumn, int AMeasure);

    TDataSet* m_source;
    TPivotSlice m_slice;
    QList<QStringList> m_rowKeys;
    QList<QStringList> m_columnKeys;
    QHash<QString, TCell> m_cells;
    QList<int> m_measureTypes; // TFieldType of each measure's field
};
