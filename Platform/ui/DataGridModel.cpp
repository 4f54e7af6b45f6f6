/*
 * Turns the records of a dataset into the flat list of rows a grid shows, filtered, sorted,
 * grouped and summarised, and writes edited cells back. Signals from the dataset mostly just mark
 * the model dirty, and a zero timer then runs EnsureBuilt, which calls Build, ComputeSummaries and
 * Flatten in that order. Build yields record numbers in display order plus groups, each group
 * being a contiguous range of that order; Flatten turns both into rows that stand for either a
 * group or a record. Record numbers, group numbers and display rows are three separate numberings,
 * and the first two index the arrays here only while the model is not dirty.
 */
#include "ui/DataGridParts.h"

#include "ui/Dialogs.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/FoldedKeys.h"
#include "memtable/RowLayout.h"
#include "vcl/Currency.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

// A value reduced to what ordering and comparing need: nulls first, then numbers (dates,
// money, Booleans included) by value, texts ignoring case. Not file-local: TGridSortKeys, a
// class with linkage, holds them.
class TGridSortKey
{
public:
    // A key made by default is a null key, so an unset key sorts first.
    bool Null = true;
    bool IsText = false;
    double Number = 0;
    QString Text;
};

namespace {

using TKey = TGridSortKey;

// Returns a negative, zero or positive number. A number key has an empty Text, so beside a text
// key it compares as an empty text: 5 comes before "a" and ties with "".
int CompareKeys(const TKey& a, const TKey& b)
{
    if (a.Null || b.Null)
        return a.Null == b.Null ? 0 : (a.Null ? -1 : 1);
    if (!a.IsText && !b.IsText)
        return a.Number < b.Number ? -1 : (a.Number > b.Number ? 1 : 0);
    // The exact comparison only breaks ties: "abc" and "ABC" stand next to each other in an order
    // but are still told apart.
    const int c = QString::compare(a.Text, b.Text, Qt::CaseInsensitive);
    return c != 0 ? c : QString::compare(a.Text, b.Text);
}

// Picks the key's form by the exact type of the variant. An invalid variant and one holding
// nullptr both give the null key.
TKey KeyOfValue(const QVariant& v)
{
    TKey key;
    if (!v.isValid() || v.metaType() == QMetaType::fromType<std::nullptr_t>())
        return key;
    key.Null = false;
    const QMetaType t = v.metaType();
    // Raw holds the amount in units of 1/Scale, so the division brings money onto the same scale
    // as plain numbers.
    if (t == QMetaType::fromType<Currency>())
        key.Number = double(v.value<Currency>().Raw()) / double(Currency::Scale);
    else if (t == QMetaType::fromType<TDateTime>())
        key.Number = double(v.value<TDateTime>());
    else if (t == QMetaType::fromType<QString>()) {
        key.IsText = true;
        key.Text = v.toString();
    } else if (t == QMetaType::fromType<bool>())
        key.Number = v.toBool() ? 1 : 0;
    else if (t == QMetaType::fromType<QByteArray>()) {
        // Hex digits sort in the same order as the byte values, so byte arrays are ordered byte by
        // byte.
        key.IsText = true;
        key.Text = QString::fromLatin1(v.toByteArray().toHex());
    } else {
        // Other types count as numbers if they convert to one, and otherwise take part by their
        // text.
        bool ok = false;
        key.Number = v.toDouble(&ok);
        if (!ok) {
            key.IsText = true;
            key.Text = v.toString();
        }
    }
    return key;
}

// Running totals of one summary item.
struct TAccumulator
{
    TSummaryKind Kind = skNone;
    qint64 Count = 0;
    // Money and Whole choose which of the three sums is filled; with neither set the values go
    // into FloatSum. Keeping money and whole numbers apart avoids the rounding of a double.
    bool Money = false;
    bool Whole = false;
    bool Dates = false;
    Currency MoneySum;
    qint64 WholeSum = 0;
    double FloatSum = 0;
    bool HasBest = false;
    // The key of BestValue, kept so that each further value needs only its own key worked out.
    TKey Best;
    QVariant BestValue;

    void Add(const QVariant& v)
    {
        // A plain count takes in every row, nulls and missing fields included, so it must come
        // before the null test.
        if (Kind == skCount) {
            ++Count;
            return;
        }
        // Nulls are left out of the other kinds and of their Count: the average of 10, null and 20
        // is 30 / 2 = 15.
        if (!v.isValid() || v.metaType() == QMetaType::fromType<std::nullptr_t>())
            return;
        ++Count;
        if (Kind == skSum || Kind == skAverage) {
            if (Money)
                MoneySum += v.value<Currency>();
            else if (Whole)
                WholeSum += v.toLongLong();
            else
                FloatSum += v.toDouble();
        } else if (Kind == skMin || Kind == skMax) {
            const TKey k = KeyOfValue(v);
            const int c = HasBest ? CompareKeys(k, Best) : 0;
            // The comparison is strict, so among equal values the first one met is kept.
            if (!HasBest || (Kind == skMin ? c < 0 : c > 0)) {
                Best = k;
                BestValue = v;
                HasBest = true;
            }
        }
    }

    // Over no values at all a sum is zero in its own type, while average, minimum and maximum give
    // Null(), as there is nothing to divide by or choose.
    QVariant Result() const
    {
        switch (Kind) {
        case skNone: return {};
        case skCount: return QVariant::fromValue(Count);
        case skSum:
            if (Money)
                return QVariant::fromValue(MoneySum);
            if (Whole)
                return QVariant::fromValue(WholeSum);
            return FloatSum;
        case skAverage:
            if (Count == 0)
                return Null();
            // An average of money is a double, not a Currency, so the quotient keeps its fraction
            // beyond the money scale.
            if (Money)
                return double(MoneySum.Raw()) / double(Currency::Scale) / double(Count);
            if (Whole)
                return double(WholeSum) / double(Count);
            return FloatSum / double(Count);
        case skMin:
        case skMax: return HasBest ? BestValue : Null();
        }
        return {};
    }
};

// Without a field the flags stay false; the callers then pass invalid variants to Add, so only
// skCount counts anything.
TAccumulator MakeAccumulator(const TGridSummaryItem& item, const TField* field)
{
    TAccumulator a;
    a.Kind = item.Kind;
    if (field) {
        const TFieldType t = field->DataType();
        a.Money = t == ftCurrency || t == ftBCD;
        a.Whole = t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
        a.Dates = IsDateTimeFieldType(t);
    }
    return a;
}

// The filter-row test of one column: an operator (= <> < <= > >=) before a value compares
// by value; otherwise the text matches by prefix, ignoring case, with * or % as wild cards.
struct TColumnFilter
{
    TGridColumn* Column = nullptr;
    const TField* Field = nullptr;
    enum { Prefix, Wildcard, Compare } Mode = Prefix;
    QString Op;
    QString Text;
    // The value after the operator as a key, used in Compare mode only. Whether it is a text or a
    // number also decides what Accept reads from the cell.
    TKey Operand;
    QRegularExpression Pattern;

    // Parses the filter text of one column once, so that Accept, which runs for each record, does
    // not parse again.
    static TColumnFilter Make(TGridColumn* column)
    {
        TColumnFilter f;
        f.Column = column;
        f.Field = column->Field();
        QString text = column->FilterText().trimmed();
        // The two-character operators must come first: with "<" ahead of "<=", the filter "<=5"
        // would be read as "<" followed by "=5".
        static const char* const ops[] = {"<>", "<=", ">=", "=", "<", ">"};
        for (const char* op : ops) {
            if (text.startsWith(QLatin1String(op))) {
                f.Mode = Compare;
                f.Op = QLatin1String(op);
                text = text.mid(f.Op.size()).trimmed();
                break;
            }
        }
        f.Text = text;
        if (f.Mode == Compare) {
            // The operand starts as text and becomes a date or number only if the field's type
            // asks for it and the text parses. For ">= 10" on an integer field the operator is
            // ">=" and the operand the number 10.
            QVariant v = text;
            // A column with a display handler is compared by what it shows, so its operand stays a
            // text whatever the field's type.
            if (f.Field && !column->OnGetDisplayText) {
                const TFieldType t = f.Field->DataType();
                TDateTime d;
                if (IsDateTimeFieldType(t) && TryStrToDateTime(text, d))
                    v = QVariant::fromValue(d);
                else if (IsNumericFieldType(t) || t == ftBoolean) {
                    bool ok = false;
                    const double n = text.toDouble(&ok);
                    if (ok)
                        v = n;
                }
            }
            f.Operand = KeyOfValue(v);
        } else if (text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('%'))) {
            f.Mode = Wildcard;
            // Escaping comes first so that other special characters typed by the user match
            // themselves; the escaped stars are then turned into ".*". The filter "a.b*" becomes
            // "a\.b.*".
            QString pattern = QRegularExpression::escape(text);
            pattern.replace(QStringLiteral("\\*"), QStringLiteral(".*"))
                .replace(QStringLiteral("%"), QStringLiteral(".*"));
            // The anchors make the pattern cover the whole text: "a*c" accepts "abc" but not
            // "abcd".
            f.Pattern = QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'),
                                           QRegularExpression::CaseInsensitiveOption);
        }
        return f;
    }

    bool Accept(const TDataGrid* grid, int record) const
    {
        if (Mode == Compare) {
            // A text operand is compared with the shown text and any other operand with the cell's
            // value, so that both keys are of a like kind.
            const TKey k = Column->OnGetDisplayText || Operand.IsText ? KeyOfValue(grid->CellText(record, Column))
                                                                      : KeyOfValue(grid->CellValue(record, Column));
            // A null cell differs from any given operand, so "<>" keeps it, and every other
            // operator drops it.
            if (k.Null)
                return Op == QLatin1String("<>") && !Operand.Null;
            const int c = CompareKeys(k, Operand);
            if (Op == QLatin1String("="))
                return c == 0;
            if (Op == QLatin1String("<>"))
                return c != 0;
            if (Op == QLatin1String("<"))
                return c < 0;
            if (Op == QLatin1String("<="))
                return c <= 0;
            if (Op == QLatin1String(">"))
                return c > 0;
            return c >= 0;
        }
        // A check box is matched by its value as a string, so a cell holding the Boolean true is
        // found by the filter "tr".
        const QString shown =
            Column->Kind() == gckCheckBox ? grid->CellValue(record, Column).toString() : grid->CellText(record, Column);
        if (Mode == Wildcard)
            return Pattern.match(shown).hasMatch();
        return shown.startsWith(Text, Qt::CaseInsensitive);
    }
};

} // namespace

// Sort keys of every record and key column. Texts are folded once into one block and turned
// into ranks (the exact text breaking a tie between texts that fold alike), so that the sort
// compares integers. A text read from the dataset's store is folded from there, and full keys
// are kept only for the values that are not such texts, so that a sort of texts touches
// little fresh memory.
class TGridSortKeys
{
public:
    // Starts the keys of a new build, keeping the memory of the last one.
    void Reset(size_t records, size_t width)
    {
        m_width = width;
        // Keys lie record by record: key k of a record stands at record * width + k. Every slot
        // starts as null, so records dropped by the filter and null values need no further work.
        m_slot.assign(records * width, NullSlot);
        m_keys.clear();
        m_atOfText.clear();
        m_atOfText.reserve(records * width);
        m_fields.assign(width, nullptr);
        m_number.assign(width, false);
        m_texts.Clear();
        m_texts.Reserve(records * width, records * width * 16);
    }

    // Stores a key worked out by the caller. Setting a null does nothing, as Reset has already
    // marked the slot.
    void Set(int record, size_t k, TKey key)
    {
        const size_t at = size_t(record) * m_width + k;
        if (key.Null)
            return;
        // The full keys are allocated only when the first one is needed; columns read wholly
        // through SetText never cost this memory.
        if (m_keys.empty())
            m_keys.resize(m_slot.size());
        if (key.IsText) {
            // The text must be folded before the move below empties the key.
            AddText(at, [&](TFoldedKeys& texts) { return texts.Add(key.Text); });
        } else {
            m_slot[at] = NumberSlot;
            m_number[k] = true;
        }
        m_keys[at] = std::move(key);
    }

    // A text of the column's field read from the dataset's store; the store gives it again
    // when a tie needs the exact text.
    void SetText(int record, size_t k, const TDataSet* dataSet, const TField* field, const TTextView& text)
    {
        // One dataset serves the whole build, and the field is kept per column; together they let
        // View fetch the text again.
        m_dataSet = dataSet;
        m_fields[k] = field;
        AddText(size_t(record) * m_width + k,
                [&](TFoldedKeys& texts) { return text.Visit([&](auto t) { return texts.Add(t); }); });
    }

    // After the last Set: each text's place among all of them.
    void Rank()
    {
        // The ranking knows texts by their number in m_texts, so m_atOfText leads each number back
        // to its key for the exact comparison. A text added later has no rank until this runs
        // again.
        m_texts.Ranks([this](int a, int b) { return CompareExact(m_atOfText[size_t(a)], m_atOfText[size_t(b)]); },
                      m_ranks);
    }

    // Whether a column holds texts and nulls only, so that its rank orders it alone.
    bool RanksOnly(size_t k) const { return !m_number[k]; }
    // A text's rank, 0 for a null; valid for columns of texts and nulls.
    quint32 RankOf(int record, size_t k) const
    {
        // Both negative slots give 0, numbers as well as nulls, which is why a column holding
        // numbers must go through Compare instead.
        const int slot = m_slot[size_t(record) * m_width + k];
        return slot < 0 ? 0 : m_ranks[size_t(slot)];
    }

    // Gives the ascending order of two records in key column k; the caller applies a descending
    // order. Needs Rank to have run.
    int Compare(int ra, int rb, size_t k) const
    {
        const size_t ia = size_t(ra) * m_width + k;
        const size_t ib = size_t(rb) * m_width + k;
        const int sa = m_slot[ia], sb = m_slot[ib];
        // Two nulls are equal, which puts them into one group, and a null comes before any value.
        if (sa == NullSlot || sb == NullSlot)
            return sa == sb ? 0 : (sa == NullSlot ? -1 : 1);
        if (sa == NumberSlot && sb == NumberSlot) {
            const double a = m_keys[ia].Number, b = m_keys[ib].Number;
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        // A number beside a text compares as an empty text, as CompareKeys does.
        if (sa == NumberSlot)
            return TextEmpty(ib) ? 0 : -1;
        if (sb == NumberSlot)
            return TextEmpty(ia) ? 0 : 1;
        const quint32 xa = m_ranks[size_t(sa)], xb = m_ranks[size_t(sb)];
        return xa == xb ? 0 : (xa < xb ? -1 : 1);
    }

private:
    static constexpr int NullSlot = -2;
    static constexpr int NumberSlot = -1;

    // Relies on add returning consecutive numbers from 0, one per call: m_atOfText grows by one
    // entry each time and is indexed by that number.
    template <typename Add>
    void AddText(size_t at, Add add)
    {
        m_slot[at] = add(m_texts);
        m_atOfText.push_back(quint32(at));
    }
    // A text key not held in m_keys was read from the store.
    bool IsView(size_t at) const { return m_slot[at] >= 0 && (m_keys.empty() || m_keys[at].Null); }
    // Takes the key's place apart again: with a width of 3, place 7 is record 2, column 1.
    TTextView View(size_t at) const
    {
        TTextView text;
        m_dataSet->RowText(int(at / m_width), m_fields[at % m_width], text);
        return text;
    }
    bool TextEmpty(size_t at) const { return IsView(at) ? View(at).size == 0 : m_keys[at].Text.isEmpty(); }
    // Two stored texts are compared where they lie, without building strings; if either is a full
    // key, both are compared as QString.
    int CompareExact(size_t ia, size_t ib) const
    {
        const bool va = IsView(ia), vb = IsView(ib);
        if (va && vb)
            return View(ia).Compare(View(ib), Qt::CaseSensitive);
        const QString a = va ? View(ia).ToString() : m_keys[ia].Text;
        const QString b = vb ? View(ib).ToString() : m_keys[ib].Text;
        return QString::compare(a, b);
    }

    std::vector<int> m_slot;             // per key: its text in m_texts, NullSlot or NumberSlot
    std::vector<TKey> m_keys;            // per key, for numbers and texts not read as views
    std::vector<quint32> m_atOfText;     // per text in m_texts, where its key stands
    const TDataSet* m_dataSet = nullptr; // of the texts read from its store
    std::vector<const TField*> m_fields; // per column, its field there
    std::vector<quint32> m_ranks;        // per text in m_texts
    std::vector<bool> m_number;          // per column: holds a number
    TFoldedKeys m_texts;
    size_t m_width = 0;

public:
    // Scratch of the counting sort.
    std::vector<int> Sorted;
    std::vector<quint32> Counts;
};

TGridModel::TGridModel(TDataGrid* grid)
    : QAbstractTableModel(grid), m_grid(grid), m_sortKeys(std::make_unique<TGridSortKeys>())
{}

// Defined here because destroying the unique_ptr needs the full TGridSortKeys type, which the
// header user does not see.
TGridModel::~TGridModel() = default;

// A null source is allowed and leaves the model without a dataset, so the next build gives no
// rows.
void TGridModel::Attach(TDataSource* source)
{
    Detach();
    m_source = source;
    if (source) {
        m_connections << connect(source, &TDataSource::DataSetChanged, this, [this] {
            ConnectDataSet();
            Invalidate();
        });
        m_connections << connect(source, &TDataSource::StateChange, this, [this] {
            // A state change alone leaves the connections as they are; they are renewed only when
            // the source has come to point at another dataset.
            if (m_dataSet != m_source->DataSet())
                ConnectDataSet();
        });
    }
    ConnectDataSet();
    Invalidate();
}

// Drops all connections but leaves the rows until the next build; data() answers with nothing for
// record rows meanwhile.
void TGridModel::Detach()
{
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    for (const auto& c : m_dataSetConnections)
        disconnect(c);
    m_dataSetConnections.clear();
    m_dataSet = nullptr;
}

// Old connections go first, so that calling this again for the same dataset does not make each
// signal arrive twice.
void TGridModel::ConnectDataSet()
{
    for (const auto& c : m_dataSetConnections)
        disconnect(c);
    m_dataSetConnections.clear();
    m_dataSet = m_source ? m_source->DataSet() : nullptr;
    if (!m_dataSet)
        return;
    const auto invalidate = [this] { Invalidate(); };
    m_dataSetConnections << connect(m_dataSet, &TDataSet::DataSetChanged, this, invalidate);
    m_dataSetConnections << connect(m_dataSet, &TDataSet::LayoutChanged, this, [this] {
        Invalidate();
        m_grid->SyncColumnsToView();
    });
    m_dataSetConnections << connect(m_dataSet, &TDataSet::RowInserted, this, invalidate);
    m_dataSetConnections << connect(m_dataSet, &TDataSet::RowRemoved, this, invalidate);
    m_dataSetConnections << connect(m_dataSet, &TDataSet::RowChanged, this, [this](int record) {
        // A plain list only repaints the row and recounts; any order or group rebuilds.
        const bool plain = m_grid->GroupColumns().isEmpty() && m_grid->SortColumns().isEmpty()
                           && std::none_of(m_grid->m_columns.begin(), m_grid->m_columns.end(),
                                           [](TGridColumn* c) { return !c->FilterText().isEmpty(); });
        // While a rebuild is due, the record numbers behind the current rows may be out of date,
        // so a single row cannot be picked out for repainting.
        if (!plain || m_dirty) {
            Invalidate();
            return;
        }
        const int row = DisplayRowOfRecord(record);
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        ComputeSummaries();
        m_grid->m_footer->update();
    });
    m_dataSetConnections << connect(m_dataSet, &TDataSet::Scrolled, this, [this] {
        // The cursor may move before the timer has fired; the rows must be built first so that the
        // record can be found among them.
        if (m_dirty)
            EnsureBuilt();
        m_grid->FollowCursor();
    });
    m_dataSetConnections << connect(m_dataSet, &QObject::destroyed, this, [this] { Invalidate(); });
}

// Joins any number of changes into one rebuild: a thousand inserted rows before the event loop
// runs again start a single timer.
void TGridModel::Invalidate()
{
    m_dirty = true;
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the build, so that a change arriving during it can schedule another. If
        // something has already built the rows, EnsureBuilt returns at once.
        m_scheduled = false;
        EnsureBuilt();
    });
}

// Works the summaries out again over the present order, without sorting or grouping.
void TGridModel::RecountSummaries()
{
    // A rebuild on its way counts them anyway.
    if (m_dirty)
        return;
    ComputeSummaries();
    // Group rows carry their summaries in their text, so they have to be repainted along with the
    // footer.
    if (!m_groups.empty() && !m_rows.empty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1));
    m_grid->m_footer->update();
}

// Columns are added at the end. The list may change only between the begin and end calls, as Qt
// requires of a model.
void TGridModel::InsertColumn(TGridColumn* column)
{
    const int at = int(m_grid->m_columns.size());
    beginInsertColumns(QModelIndex(), at, at);
    m_grid->m_columns.append(column);
    endInsertColumns();
}

// The column must be in the list, since its position is used unchecked.
void TGridModel::RemoveColumn(TGridColumn* column)
{
    const int at = int(m_grid->m_columns.indexOf(column));
    beginRemoveColumns(QModelIndex(), at, at);
    m_grid->m_columns.removeAt(at);
    endRemoveColumns();
}

void TGridModel::EnsureBuilt()
{
    if (!m_dirty)
        return;
    // Cleared before building, so that a change signalled during the build marks the model dirty
    // again instead of being lost.
    m_dirty = false;
    std::vector<int> order;
    std::vector<TGroup> groups;
    // Built into locals, so the old rows stay consistent with the old order and groups until they
    // are removed.
    Build(order, groups, !m_ignoreFilter);
    // Rows go and come back, so that the column header keeps its sections.
    if (!m_rows.empty()) {
        beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    m_order = std::move(order);
    m_groups = std::move(groups);
    for (TGroup& g : m_groups)
        g.Expanded = m_defaultExpanded != m_toggled.contains(g.Key);
    ComputeSummaries();
    std::vector<TRow> rows;
    // Flatten fills m_rows directly, but Qt must see no rows until beginInsertRows. The finished
    // list is therefore taken out again and put back between the begin and end calls.
    std::swap(rows, m_rows);
    Flatten();
    std::vector<TRow> built;
    std::swap(built, m_rows);
    if (!built.empty()) {
        beginInsertRows(QModelIndex(), 0, int(built.size()) - 1);
        m_rows = std::move(built);
        endInsertRows();
    }
    m_grid->UpdateParts();
    m_grid->FollowCursor();
}

// Works out the order of the accepted records and the groups over it. It leaves the shown rows
// alone and changes only the scratch memory of m_sortKeys.
void TGridModel::Build(std::vector<int>& order, std::vector<TGroup>& groups, bool applyFilter) const
{
    order.clear();
    groups.clear();
    TDataSet* ds = m_dataSet;
    if (!ds || !ds->Active())
        return;
    const int records = ds->RecordCount();

    std::vector<TColumnFilter> filters;
    if (applyFilter)
        for (TGridColumn* c : m_grid->m_columns)
            if (!c->FilterText().trimmed().isEmpty())
                filters.push_back(TColumnFilter::Make(c));
    // Records enter in ascending number, and as both sorts below are stable, that stays the order
    // among equal keys.
    order.reserve(size_t(records));
    for (int r = 0; r < records; ++r) {
        bool accept = true;
        for (const TColumnFilter& f : filters)
            if (!(accept = f.Accept(m_grid, r)))
                break;
        if (accept)
            order.push_back(r);
    }

    // Keys of the group columns, then of the sort columns, worked out once per record.
    const QList<TGridColumn*> groupColumns = m_grid->GroupColumns();
    // Group columns lead the keys, so that the records of one group come to lie side by side.
    QList<TGridColumn*> keyColumns = groupColumns;
    keyColumns.append(m_grid->SortColumns());
    const size_t width = size_t(keyColumns.size());
    // With nothing to sort or group by, the records stay in dataset order and there are no groups.
    if (width == 0)
        return;
    TGridSortKeys& keys = *m_sortKeys;
    keys.Reset(size_t(records), width);
    std::vector<bool> descending(width);
    for (size_t k = 0; k < width; ++k) {
        TGridColumn* c = keyColumns[int(k)];
        descending[k] = c->SortOrder() == soDescending;
        // A column with a display handler is sorted and grouped by the text it shows, not by the
        // field's value.
        const bool byText = bool(c->OnGetDisplayText);
        const TField* field = c->Field();
        TTextView text;
        for (int r : order) {
            // RowText lets the text be folded straight from the store; when it yields none, the
            // value goes through an ordinary key.
            if (!byText && field && ds->RowText(r, field, text))
                keys.SetText(r, k, ds, field, text);
            else
                keys.Set(r, k,
                         byText ? KeyOfValue(m_grid->CellText(r, c))
                                : (field ? KeyOfValue(ds->RowValue(r, field)) : TKey()));
        }
    }
    // Must follow the last key and come before anything reads a rank, including the grouping
    // below.
    keys.Rank();
    bool ranksOnly = true;
    for (size_t k = 0; k < width; ++k)
        ranksOnly = ranksOnly && keys.RanksOnly(k);
    if (ranksOnly) {
        // Texts and nulls only: a counting sort on each key's ranks, the last key first; each
        // pass is stable, so rows of equal keys keep their order.
        quint32 maxRank = 0;
        for (int r : order)
            for (size_t k = 0; k < width; ++k)
                maxRank = std::max(maxRank, keys.RankOf(r, k));
        std::vector<int>& sorted = keys.Sorted;
        std::vector<quint32>& counts = keys.Counts;
        sorted.resize(order.size());
        // Sorting by the least important key first works because each later pass keeps the order
        // of the earlier ones among its equals.
        for (size_t k = width; k-- > 0;) {
            const auto bucket = [&](int r) {
                const quint32 rank = keys.RankOf(r, k);
                // Mirroring the rank reverses the order without reversing equal rows: with maxRank
                // 5, rank 2 goes to bucket 3, and nulls, rank 0, go to bucket 5, the last.
                return descending[k] ? maxRank - rank : rank;
            };
            // Bucket b is counted at b + 1, so after the running sum counts[b] is where bucket b
            // starts. Buckets 1, 0, 1 give 0, 1, 3: bucket 0 starts at place 0 and bucket 1 at
            // place 1.
            counts.assign(size_t(maxRank) + 2, 0);
            for (int r : order)
                ++counts[size_t(bucket(r)) + 1];
            for (size_t i = 1; i < counts.size(); ++i)
                counts[i] += counts[i - 1];
            for (int r : order)
                sorted[counts[size_t(bucket(r))]++] = r;
            // The result becomes the input of the next pass, and the old order becomes its scratch
            // space.
            std::swap(order, sorted);
        }
    } else {
        // Taken as soon as one column holds a number, since numbers have no rank. The first key
        // that differs decides, and equal keys leave the records in their former order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (size_t k = 0; k < width; ++k) {
                const int c = keys.Compare(a, b, k);
                if (c != 0)
                    return descending[k] ? c > 0 : c < 0;
            }
            return false;
        });
    }

    // Groups: a new group of a level starts where its key or any outer key changes.
    const int levels = int(groupColumns.size());
    // The number of the group now open at each level. Indexes are used because pointers into
    // groups would break when it grows.
    std::vector<int> open(size_t(levels), -1);
    for (size_t pos = 0; pos < order.size(); ++pos) {
        const int r = order[pos];
        // Equal to levels means that nothing changed and no group starts. With sort columns only,
        // levels is 0 and groups stays empty.
        int firstChanged = levels;
        if (pos == 0) {
            firstChanged = 0;
        } else {
            const int prev = order[pos - 1];
            for (int l = 0; l < levels; ++l)
                if (keys.Compare(r, prev, size_t(l)) != 0) {
                    firstChanged = l;
                    break;
                }
        }
        // Inner groups start anew with an outer one: when the country changes, a new city group
        // opens even if the city's text is the same.
        for (int l = firstChanged; l < levels; ++l) {
            TGroup g;
            g.Level = l;
            g.Parent = l > 0 ? open[size_t(l - 1)] : -1;
            g.First = int(pos);
            g.ValueText = m_grid->CellText(r, groupColumns[l]);
            // The key is the path of texts from the outermost group, joined by a control
            // character, so equal texts under different parents stay apart.
            g.Key = (g.Parent >= 0 ? groups[size_t(g.Parent)].Key + QChar(0x1F) : QString()) + g.ValueText;
            groups.push_back(g);
            const int id = int(groups.size()) - 1;
            if (g.Parent >= 0)
                groups[size_t(g.Parent)].Children.push_back(id);
            open[size_t(l)] = id;
        }
        // The record counts at every level, so the range First to First + Count of an outer group
        // covers those of its children.
        for (int l = 0; l < levels; ++l)
            ++groups[size_t(open[size_t(l)])].Count;
    }
}

// Fills the footer from all records in m_order and each group from its own range, so filtered-out
// records are not counted. m_order must match the dataset's present records.
void TGridModel::ComputeSummaries()
{
    TDataSet* ds = m_dataSet;
    const bool active = ds && ds->Active();
    const auto fieldOf = [&](const TGridSummaryItem& item) -> const TField* {
        return active && !item.FieldName.isEmpty() ? ds->FindField(item.FieldName) : nullptr;
    };
    const QList<TGridSummaryItem>& footer = m_grid->m_footerItems;
    m_footerValues.assign(size_t(footer.size()), QVariant());
    for (int i = 0; i < footer.size(); ++i) {
        const TField* field = fieldOf(footer[i]);
        TAccumulator acc = MakeAccumulator(footer[i], field);
        if (active)
            for (int r : m_order)
                acc.Add(field ? ds->RowValue(r, field) : QVariant());
        m_footerValues[size_t(i)] = acc.Result();
    }
    const QList<TGridSummaryItem>& groupItems = m_grid->m_groupItems;
    for (TGroup& g : m_groups) {
        g.Summaries.assign(size_t(groupItems.size()), QVariant());
        for (int i = 0; i < groupItems.size(); ++i) {
            const TField* field = fieldOf(groupItems[i]);
            TAccumulator acc = MakeAccumulator(groupItems[i], field);
            // Each group is added up from its records rather than from its children's results, as
            // averages of averages would be wrong.
            for (int p = g.First; p < g.First + g.Count; ++p)
                acc.Add(field ? ds->RowValue(m_order[size_t(p)], field) : QVariant());
            g.Summaries[size_t(i)] = acc.Result();
        }
    }
}

void TGridModel::Flatten()
{
    m_rows.clear();
    TDataSet* ds = m_dataSet;
    // One entry per record of the dataset; -1 stays for those the filter left out.
    m_displayOfRecord.assign(size_t(ds && ds->Active() ? ds->RecordCount() : 0), -1);
    if (m_groups.empty()) {
        m_rows.reserve(m_order.size());
        for (int r : m_order) {
            m_displayOfRecord[size_t(r)] = int(m_rows.size());
            // A row is a pair of group and record, one of which is -1.
            m_rows.push_back({-1, r});
        }
        return;
    }
    const std::function<void(int)> emitGroup = [&](int id) {
        const TGroup& g = m_groups[size_t(id)];
        const int groupRow = int(m_rows.size());
        m_rows.push_back({id, -1});
        // All records of a closed group, those of its subgroups too, lead to the group's own row,
        // so looking up a hidden record still finds a visible row.
        if (!g.Expanded) {
            for (int p = g.First; p < g.First + g.Count; ++p)
                m_displayOfRecord[size_t(m_order[size_t(p)])] = groupRow;
            return;
        }
        // Only the innermost groups list records; an outer group's range is shown through its
        // children.
        if (!g.Children.empty()) {
            for (int child : g.Children)
                emitGroup(child);
            return;
        }
        for (int p = g.First; p < g.First + g.Count; ++p) {
            const int r = m_order[size_t(p)];
            m_displayOfRecord[size_t(r)] = int(m_rows.size());
            m_rows.push_back({-1, r});
        }
    };
    // Groups are numbered as they were met in the order, so the top-level ones come out in display
    // order.
    for (size_t id = 0; id < m_groups.size(); ++id)
        if (m_groups[id].Parent < 0)
            emitGroup(int(id));
}

// Gives -1 both for a record row and for a row out of range, so a result of 0 or more proves a
// group row.
int TGridModel::RowGroup(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].Group : -1;
}

int TGridModel::RowRecord(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].Record : -1;
}

int TGridModel::DisplayRowOfRecord(int record) const
{
    return record >= 0 && record < int(m_displayOfRecord.size()) ? m_displayOfRecord[size_t(record)] : -1;
}

// Builds a text such as "City : Oslo (3 pcs, 12 kg)", where the part in brackets appears only if
// there are summaries.
QString TGridModel::GroupText(int group) const
{
    const TGroup& g = m_groups[size_t(group)];
    const QList<TGridColumn*> groupColumns = m_grid->GroupColumns();
    // value() gives null when the grid has fewer group columns than at the last build.
    const TGridColumn* column = groupColumns.value(g.Level);
    QString text = (column ? column->Caption() : QString()) + QStringLiteral(" : ") + g.ValueText;
    QStringList parts;
    const QList<TGridSummaryItem>& items = m_grid->m_groupItems;
    // Both bounds are needed, as the items may have changed since the summaries were last worked
    // out.
    for (int i = 0; i < items.size() && i < int(g.Summaries.size()); ++i) {
        const QString value = m_grid->FormatSummary(items[i], g.Summaries[size_t(i)]);
        // An item with its own Format is shown as formatted; one without is led by the name of its
        // kind.
        parts.append(items[i].Format.isEmpty() ? SummaryKindName(items[i].Kind) + QStringLiteral(" = ") + value
                                               : value);
    }
    if (!parts.isEmpty())
        text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}

void TGridModel::SetGroupExpanded(int group, bool expanded)
{
    if (group < 0 || group >= int(m_groups.size()) || m_groups[size_t(group)].Expanded == expanded)
        return;
    // A reference into m_groups, so it may be used only before EnsureBuilt replaces the groups.
    const QString& key = m_groups[size_t(group)].Key;
    if (expanded == m_defaultExpanded)
        m_toggled.remove(key);
    else
        m_toggled.insert(key);
    // Builds at once instead of going through the timer, so the rows are up to date on return.
    // Group numbers taken before the call need not hold afterwards.
    m_dirty = true;
    EnsureBuilt();
}

void TGridModel::SetAllExpanded(bool expanded)
{
    m_defaultExpanded = expanded;
    // With a new default the recorded exceptions would mean the opposite, so they are dropped.
    m_toggled.clear();
    m_dirty = true;
    EnsureBuilt();
}

QVariant TGridModel::FooterValue(int index) const
{
    return index >= 0 && index < int(m_footerValues.size()) ? m_footerValues[size_t(index)] : QVariant();
}

// Lists the groups and records in display order, closed groups included. With allRows the filter
// is ignored, and the grid itself shows all records until EndExport is called.
QList<TDataGrid::TExportRow> TGridModel::ExportRows(bool allRows)
{
    // A rebuild is forced only when the filter setting really changes; otherwise the present order
    // is used as it is.
    if (allRows != m_ignoreFilter) {
        m_ignoreFilter = allRows;
        m_dirty = true;
    }
    EnsureBuilt();
    QList<TDataGrid::TExportRow> result;
    const std::function<void(int)> emitGroup = [&](int id) {
        const TGroup& g = m_groups[size_t(id)];
        result.append({id, -1});
        if (!g.Children.empty()) {
            for (int child : g.Children)
                emitGroup(child);
            return;
        }
        for (int p = g.First; p < g.First + g.Count; ++p)
            result.append({-1, m_order[size_t(p)]});
    };
    if (m_groups.empty()) {
        for (int r : m_order)
            result.append({-1, r});
    } else {
        for (size_t id = 0; id < m_groups.size(); ++id)
            if (m_groups[id].Parent < 0)
                emitGroup(int(id));
    }
    return result;
}

void TGridModel::EndExport()
{
    // Nothing needs undoing after an export that kept the filter.
    if (m_ignoreFilter) {
        m_ignoreFilter = false;
        m_dirty = true;
        EnsureBuilt();
    }
}

int TGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_grid->m_columns.size());
}

QVariant TGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const TRow& row = m_rows[size_t(index.row())];
    TGridColumn* column = m_grid->m_columns.value(index.column());
    if (!column)
        return {};
    // A group row has one text, given for its first column only.
    if (row.Group >= 0)
        return role == Qt::DisplayRole && index.column() == 0 ? GroupText(row.Group) : QVariant();
    TDataSet* ds = m_dataSet;
    if (!ds || !ds->Active() || row.Record >= ds->RecordCount())
        return {}; // a change is pending: the rows are rebuilt at once
    switch (role) {
    case Qt::DisplayRole: return m_grid->CellText(row.Record, column);
    case Qt::EditRole: {
        const TField* f = column->Field();
        // The editor starts from the field's own text rather than CellText, which may differ when
        // the column has a display handler.
        return f ? ds->RowDisplayText(row.Record, f) : QVariant();
    }
    case Qt::CheckStateRole:
        if (column->Kind() != gckCheckBox)
            return {};
        return VarSameValue(
                   m_grid->CellValue(row.Record, column),
                   column->Field() ? column->Field()->ConvertValue(column->CheckedValue()) : column->CheckedValue())
                   ? Qt::Checked
                   : Qt::Unchecked;
    case Qt::TextAlignmentRole: return int(column->Alignment());
    case Qt::ToolTipRole: {
        const QString text = m_grid->CellText(row.Record, column);
        // Only longer texts get a tool tip: 20 characters give none, 21 do.
        return text.size() > 20 ? text : QVariant();
    }
    default: return {};
    }
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TGridColumn* column = m_grid->m_columns.value(index.column());
    if (!column || RowGroup(index.row()) >= 0)
        return f;
    const TField* field = column->Field();
    // Writing needs the consent of the grid, the column, the field and the dataset together.
    const bool writable =
        m_grid->m_editing && !column->ReadOnly() && field && !field->ReadOnly() && m_dataSet && m_dataSet->CanModify();
    // Only text columns open an editor; check boxes are changed through ToggleCheck.
    if (writable && column->Kind() == gckText)
        f |= Qt::ItemIsEditable;
    return f;
}

// Makes the record current, edits it and posts it in one go. Returns false if there is nothing to
// write to or if the dataset raised an Exception, whose message has then been shown.
bool TGridModel::WriteCell(int record, TGridColumn* column, const QVariant& value, bool asText)
{
    TDataSet* ds = m_dataSet;
    TField* field = column->Field();
    if (!ds || !field)
        return false;
    try {
        // Records count from 0 here and from 1 in SetRecNo. The cursor is moved only if it stands
        // elsewhere.
        if (ds->CurrentRow() != record)
            ds->SetRecNo(record + 1);
        ds->Edit();
        // Emptied text clears the field instead of being handed to SetText as a value.
        if (asText && value.toString().isEmpty())
            field->Clear();
        else if (asText)
            field->SetText(value.toString());
        else
            field->SetValue(value);
        ds->Post();
        return true;
    } catch (const Exception& e) {
        // The exception may come before Edit or after it, so only an edit still open is cancelled.
        // This is done before the message, so the dataset is not left in edit state while the
        // dialog is open.
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Cancel();
        MessageDlg(e.Message(), mtError, {mbOK});
    }
    return false;
}

bool TGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The editable flag also rules out group rows, so RowRecord gives a real record below. No
    // dataChanged is emitted here; repainting is left to the dataset's signals.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    return WriteCell(RowRecord(index.row()), m_grid->m_columns.value(index.column()), value, true);
}

bool TGridModel::ToggleCheck(const QModelIndex& index)
{
    TGridColumn* column = m_grid->m_columns.value(index.column());
    const int record = RowRecord(index.row());
    const TField* field = column ? column->Field() : nullptr;
    if (!column || column->Kind() != gckCheckBox || record < 0 || !field || column->ReadOnly() || !m_grid->m_editing
        || field->ReadOnly() || !m_dataSet->CanModify())
        return false;
    // Whatever is not the checked value counts as unticked, so a null or foreign value becomes
    // checked at the first toggle.
    const bool checked = data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
    // A tick goes into the record and is posted at once.
    return WriteCell(record, column, checked ? column->UncheckedValue() : column->CheckedValue(), false);
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (const TGridColumn* c = m_grid->m_columns.value(section))
            return c->Caption();
    return {};
}
