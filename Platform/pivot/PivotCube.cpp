/*
 * Turns the records of a data set into a cross table of sums, counts, averages, minima and maxima.
 * Setting a source or a slice rebuilds it: one pass over the records collects keys and values, the
 * keys are sorted, and each record is then added to its cell and to the totals. Cells are found by
 * row, column and measure index, where -1 as row or column stands for the total. Value and Fill
 * read these stored results, while Records and Values walk the source again and put its cursor
 * back. Changed source data reaches the cells only with another build.
 */
#include "pivot/PivotCube.h"

#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/FieldDefs.h"
#include "vcl/Currency.h"
#include "vcl/Exceptions.h"

#include <QCollator>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

enum class TSumKind { Money, Whole, Real };

// Chooses how a measure is added and compared. The kind also decides which type the stored
// QVariants hold, so valueOf, add, less and Result must all use the same kind for one measure.
TSumKind kindOf(int AType)
{
    switch (AType) {
    case ftCurrency:
    case ftBCD: return TSumKind::Money;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint: return TSumKind::Whole;
    default: return TSumKind::Real;
    }
}

QVariant valueOf(TField* AField, TSumKind AKind)
{
    switch (AKind) {
    case TSumKind::Money: return QVariant::fromValue(AField->AsCurrency());
    case TSumKind::Whole: return QVariant(AField->AsVariant().toLongLong());
    default: return QVariant(AField->AsVariant().toDouble());
    }
}

// An invalid AA is a sum not yet begun and gives AB as it is. A cell that met only nulls therefore
// keeps an invalid sum and shows null, not zero.
QVariant add(const QVariant& AA, const QVariant& AB, TSumKind AKind)
{
    if (!AA.isValid())
        return AB;
    switch (AKind) {
    case TSumKind::Money: return QVariant::fromValue(AA.value<Currency>() + AB.value<Currency>());
    case TSumKind::Whole: return QVariant(AA.toLongLong() + AB.toLongLong());
    default: return QVariant(AA.toDouble() + AB.toDouble());
    }
}

bool less(const QVariant& AA, const QVariant& AB, TSumKind AKind)
{
    switch (AKind) {
    case TSumKind::Money: return AA.value<Currency>() < AB.value<Currency>();
    case TSumKind::Whole: return AA.toLongLong() < AB.toLongLong();
    default: return AA.toDouble() < AB.toDouble();
    }
}

// Compares field by field, a later field deciding only when the earlier ones are equal. Numeric
// mode puts "Item 2" before "Item 10".
void sortKeys(QList<QStringList>& AKeys)
{
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(AKeys.begin(), AKeys.end(), [&](const QStringList& a, const QStringList& b) {
        for (qsizetype i = 0; i < a.size() && i < b.size(); ++i)
            if (const int c = collator.compare(a[i], b[i]); c != 0)
                return c < 0;
        return a.size() < b.size();
    });
}

} // namespace

void TPivotCube::SetSource(TDataSet* ASource)
{
    m_source = ASource;
    Build();
}

QStringList TPivotCube::FieldNames() const
{
    QStringList names;
    if (m_source)
        for (TField* f : m_source->Fields())
            names.append(f->FieldName());
    return names;
}

QStringList TPivotCube::Values(const QString& AField) const
{
    QList<QStringList> keys;
    if (!m_source || !m_source->Active())
        return {};
    TField* f = m_source->FieldByName(AField);
    QSet<QString> seen;
    m_source->DisableControls();
    // The walk moves the source's own cursor, so its place is kept here and restored afterwards if
    // the bookmark still holds.
    const TBookmark at = m_source->GetBookmark();
    // Values are told apart by their text, as in KeyOf and Passes, so an entry of this list can
    // serve as a filter value unchanged.
    for (m_source->First(); !m_source->Eof(); m_source->Next())
        if (!seen.contains(f->AsString())) {
            seen.insert(f->AsString());
            keys.append({f->AsString()});
        }
    if (!at.IsNull() && m_source->BookmarkValid(at))
        m_source->GotoBookmark(at);
    m_source->EnableControls();
    sortKeys(keys);
    QStringList values;
    for (const QStringList& k : keys)
        values.append(k.value(0));
    return values;
}

void TPivotCube::SetSlice(const TPivotSlice& ASlice)
{
    // The names are checked before m_slice changes, so an unknown field throws and leaves the
    // previous slice and its cells in place. Without an active source they are accepted unchecked.
    if (m_source && m_source->Active()) {
        QStringList used = ASlice.RowFields + ASlice.ColumnFields + ASlice.Filters.keys();
        for (const TPivotMeasure& m : ASlice.Measures)
            used.append(m.Field);
        for (const QString& name : used)
            if (!m_source->FindField(name))
                throw Exception(QStringLiteral("The query has no field %1").arg(name));
    }
    m_slice = ASlice;
    Build();
}

QString TPivotCube::CellKey(int ARow, int AColumn, int AMeasure)
{
    // The total of row 2 for the first measure is "2/-1/0".
    return QStringLiteral("%1/%2/%3").arg(ARow).arg(AColumn).arg(AMeasure);
}

QStringList TPivotCube::KeyOf(const QStringList& AFields) const
{
    QStringList key;
    for (const QString& name : AFields)
        key.append(m_source->FieldByName(name)->AsString());
    return key;
}

// Filters on different fields must all match, while within one filter any listed value will do. An
// empty list does not restrict its field.
bool TPivotCube::Passes() const
{
    for (auto it = m_slice.Filters.cbegin(); it != m_slice.Filters.cend(); ++it)
        if (!it.value().isEmpty() && !it.value().contains(m_source->FieldByName(it.key())->AsString()))
            return false;
    return true;
}

void TPivotCube::Build()
{
    m_rowKeys.clear();
    m_columnKeys.clear();
    m_cells.clear();
    m_measureTypes.clear();
    if (!m_source || !m_source->Active())
        return;
    QList<TField*> measures;
    for (const TPivotMeasure& m : m_slice.Measures) {
        // A missing measure field ends the build without keys or cells. It can happen when the
        // slice was set while the source was closed, or when the source was replaced.
        TField* f = m_source->FindField(m.Field);
        if (!f)
            return;
        measures.append(f);
        m_measureTypes.append(f->DataType());
    }
    // The keys first, so that cells are addressed by their index in the sorted keys.
    QMap<QString, QStringList> rows, columns;
    struct TSeen
    {
        QStringList Row, Column;
        QVariantList Values;
        QList<bool> Null;
    };
    QList<TSeen> seen;
    m_source->DisableControls();
    const TBookmark at = m_source->GetBookmark();
    for (m_source->First(); !m_source->Eof(); m_source->Next()) {
        if (!Passes())
            continue;
        TSeen s{KeyOf(m_slice.RowFields), KeyOf(m_slice.ColumnFields), {}, {}};
        for (int i = 0; i < measures.size(); ++i) {
            s.Null.append(measures[i]->IsNull());
            s.Values.append(measures[i]->IsNull() ? QVariant()
                                                  : valueOf(measures[i], kindOf(m_measureTypes[i])));
        }
        // The separator keeps the keys ("a", "bc") and ("ab", "c") apart. The index lookups below
        // must join in the same way.
        rows.insert(s.Row.join(QChar(0x1f)), s.Row);
        columns.insert(s.Column.join(QChar(0x1f)), s.Column);
        seen.append(std::move(s));
    }
    if (!at.IsNull() && m_source->BookmarkValid(at))
        m_source->GotoBookmark(at);
    m_source->EnableControls();
    // The maps removed duplicates but are ordered by plain text; the collator sets the final
    // order, and only then are the indexes fixed.
    m_rowKeys = rows.values();
    m_columnKeys = columns.values();
    sortKeys(m_rowKeys);
    sortKeys(m_columnKeys);
    QHash<QString, int> rowIndex, columnIndex;
    for (int i = 0; i < m_rowKeys.size(); ++i)
        rowIndex.insert(m_rowKeys[i].join(QChar(0x1f)), i);
    for (int i = 0; i < m_columnKeys.size(); ++i)
        columnIndex.insert(m_columnKeys[i].join(QChar(0x1f)), i);
    for (const TSeen& s : seen) {
        const int r = rowIndex.value(s.Row.join(QChar(0x1f)));
        const int c = columnIndex.value(s.Column.join(QChar(0x1f)));
        // Each record is added to four cells: at row 2, column 1 these are 2/1, 2/-1, -1/1 and
        // -1/-1. The totals thus come from the records themselves, not from finished cells.
        for (int m = 0; m < measures.size(); ++m)
            for (const auto& [row, column] : {std::pair{r, c}, {r, -1}, {-1, c}, {-1, -1}}) {
                TCell& cell = m_cells[CellKey(row, column, m)];
                // Counted before the null test, so Count is the number of records, while a null
                // leaves Sum, Min and Max untouched.
                ++cell.Count;
                if (s.Null[m])
                    continue;
                const TSumKind kind = kindOf(m_measureTypes[m]);
                const QVariant& v = s.Values[m];
                cell.Sum = add(cell.Sum, v, kind);
                if (!cell.Min.isValid() || less(v, cell.Min, kind))
                    cell.Min = v;
                if (!cell.Max.isValid() || less(cell.Max, v, kind))
                    cell.Max = v;
            }
    }
}

QVariant TPivotCube::Result(const TCell& ACell, int AMeasure) const
{
    const TSumKind kind = kindOf(m_measureTypes[AMeasure]);
    switch (m_slice.Measures[AMeasure].Aggregate) {
    case TPivotAggregate::Count: return QVariant(ACell.Count);
    case TPivotAggregate::Min: return ACell.Min;
    case TPivotAggregate::Max: return ACell.Max;
    case TPivotAggregate::Average:
        if (!ACell.Sum.isValid() || ACell.Count == 0)
            return QVariant();
        // Divided as Currency, so that the result has the type Fill declares for an average of
        // money.
        if (kind == TSumKind::Money)
            return QVariant::fromValue(ACell.Sum.value<Currency>() / Currency(ACell.Count));
        return QVariant(ACell.Sum.toDouble() / double(ACell.Count));
    default: return ACell.Sum;
    }
}

// A combination that no record has, or an index out of range, finds no cell and gives null before
// Result indexes the measures.
QVariant TPivotCube::Value(int ARow, int AColumn, int AMeasure) const
{
    const auto it = m_cells.constFind(CellKey(ARow, AColumn, AMeasure));
    return it == m_cells.cend() ? QVariant() : Result(it.value(), AMeasure);
}

// Finds the records behind a cell by applying the filters and key comparison of Build once more. A
// negative index accepts every key on that side, so -1 and -1 give all records that pass the
// filters.
QList<int> TPivotCube::Records(int ARow, int AColumn) const
{
    QList<int> records;
    if (!m_source || !m_source->Active())
        return records;
    const QStringList row = ARow >= 0 ? m_rowKeys.value(ARow) : QStringList();
    const QStringList column = AColumn >= 0 ? m_columnKeys.value(AColumn) : QStringList();
    m_source->DisableControls();
    const TBookmark at = m_source->GetBookmark();
    for (m_source->First(); !m_source->Eof(); m_source->Next())
        if (Passes() && (ARow < 0 || KeyOf(m_slice.RowFields) == row)
            && (AColumn < 0 || KeyOf(m_slice.ColumnFields) == column))
            records.append(m_source->RecNo());
    if (!at.IsNull() && m_source->BookmarkValid(at))
        m_source->GotoBookmark(at);
    m_source->EnableControls();
    return records;
}

QString TPivotCube::MeasureCaption(int AMeasure) const
{
    // Indexed by the aggregate's numeric value, so the order must follow that of TPivotAggregate.
    static const char* const verbs[] = {"Sum", "Count", "Average", "Min", "Max"};
    const TPivotMeasure& m = m_slice.Measures[AMeasure];
    return QStringLiteral("%1 of %2").arg(QLatin1String(verbs[int(m.Aggregate)]), m.Field);
}

bool TPivotCube::CellOfColumn(int ATableColumn, int& AColumn, int& AMeasure) const
{
    const int measures = int(m_slice.Measures.size());
    const int columns = m_slice.ColumnFields.isEmpty() ? 0 : int(m_columnKeys.size());
    // With 1 row field, 3 column keys and 2 measures, table column 4 gives c = 3, hence column 1
    // and measure 1. Table column 7 gives c = 6, and as 6 / 2 = 3 is past the last key, it is the
    // total of measure 0. The limit is (3 + 1) * 2 = 8.
    const int c = ATableColumn - int(m_slice.RowFields.size());
    if (c < 0 || measures == 0 || c >= (columns + 1) * measures)
        return false;
    AColumn = c / measures < columns ? c / measures : -1;
    AMeasure = c % measures;
    return true;
}

// Defines the fields first, opens the target and then appends rows, so the old structure of
// ATarget is lost. The column order of row fields, cells by column and measure, then totals is the
// one CellOfColumn reckons with.
void TPivotCube::Fill(TDataSet& ATarget, bool ARepeatMasters) const
{
    ATarget.Close();
    ATarget.FieldDefs().Clear();
    QStringList names;
    // Repeated captions are numbered, ignoring case: a second "Sales" becomes "Sales (2)".
    auto unique = [&names](QString AName) {
        const QString base = AName.isEmpty() ? QStringLiteral("(blank)") : AName;
        AName = base;
        for (int n = 2; names.contains(AName, Qt::CaseInsensitive); ++n)
            AName = QStringLiteral("%1 (%2)").arg(base).arg(n);
        names.append(AName);
        return AName;
    };
    // Each row field as wide as its longest value: a key is never cut.
    for (int i = 0; i < m_slice.RowFields.size(); ++i) {
        // At least 11 characters, so that the label of the last row fits even when all keys are
        // short.
        int width = int(QStringLiteral("Grand Total").size());
        for (const QStringList& key : m_rowKeys)
            width = qMax(width, int(key.value(i).size()));
        ATarget.FieldDefs().Add(unique(m_slice.RowFields[i]), ftString, width);
    }
    const int measures = int(m_slice.Measures.size());
    // Must agree with what Result returns: a count is whole for any field, and an average of whole
    // numbers is a float. The fallback to ftFloat serves a slice whose measure types were not
    // determined.
    auto typeOf = [this](int AMeasure) {
        if (m_slice.Measures[AMeasure].Aggregate == TPivotAggregate::Count)
            return ftLargeint;
        switch (kindOf(m_measureTypes.value(AMeasure, ftFloat))) {
        case TSumKind::Money: return ftCurrency;
        case TSumKind::Whole:
            return m_slice.Measures[AMeasure].Aggregate == TPivotAggregate::Average ? ftFloat : ftLargeint;
        default: return ftFloat;
        }
    };
    // Without column fields each measure has one column, its total.
    const int columns = m_slice.ColumnFields.isEmpty() ? 0 : int(m_columnKeys.size());
    for (int c = 0; c < columns; ++c)
        for (int m = 0; m < measures; ++m) {
            QString caption = m_columnKeys[c].join(QStringLiteral(" / "));
            // With a single measure the key alone names the column, as in "North / A"; with
            // several, the measure is added to tell them apart.
            if (measures > 1)
                caption += QStringLiteral(" - ") + MeasureCaption(m);
            ATarget.FieldDefs().Add(unique(caption), typeOf(m));
        }
    for (int m = 0; m < measures; ++m)
        ATarget.FieldDefs().Add(unique(columns == 0 ? MeasureCaption(m)
                                                    : QStringLiteral("Grand Total - ") + MeasureCaption(m)),
                                typeOf(m));
    ATarget.Open();
    // The outer fields of a row whose leading values repeat the row before.
    auto repeated = [this](int ARow, int AField) {
        // The first row has nothing above it, and the innermost field is never blanked. After
        // (North, A), the row (North, B) shows an empty first field and B.
        if (ARow <= 0 || AField >= int(m_slice.RowFields.size()) - 1)
            return false;
        for (int i = 0; i <= AField; ++i)
            if (m_rowKeys[ARow].value(i) != m_rowKeys[ARow - 1].value(i))
                return false;
        return true;
    };
    // Values must come in the order in which the fields were defined above. A negative ARow gives
    // the grand total row, labelled in its first field.
    auto rowValues = [&](int ARow) {
        QVariantList values;
        for (int i = 0; i < m_slice.RowFields.size(); ++i)
            values.append(ARow < 0                                ? (i == 0 ? QStringLiteral("Grand Total") : QString())
                          : !ARepeatMasters && repeated(ARow, i) ? QString()
                                                                 : m_rowKeys[ARow].value(i));
        for (int c = 0; c < columns; ++c)
            for (int m = 0; m < measures; ++m)
                values.append(Value(ARow, c, m));
        for (int m = 0; m < measures; ++m)
            values.append(Value(ARow, -1, m));
        return values;
    };
    for (int r = 0; r < m_rowKeys.size(); ++r)
        ATarget.AppendRecord(rowValues(r));
    // Without row fields the single row already is the total, so a second one would only repeat
    // it.
    if (!m_slice.RowFields.isEmpty())
        ATarget.AppendRecord(rowValues(-1));
    ATarget.First();
}
