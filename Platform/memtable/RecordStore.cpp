#include "memtable/RecordStore.h"

#include "memtable/DataSet.h"
#include "memtable/FoldedKeys.h"
#include "memtable/FieldValue.h"

#include <algorithm>

namespace {
constexpr qint64 kOrdinalStep = 1024;
// Distinct texts kept per column for sharing: enough for codes, cities and states, small
// beside the rows when a column's values are all different.
constexpr qsizetype kSharedTextsPerColumn = 256;
}

TRecordStore::~TRecordStore()
{
    for (TRecord* rec : records)
        delete rec;
}

int TRecordStore::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < int(columns.size()); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TRecord* TRecordStore::NewRecord() const
{
    auto* rec = new TRecord;
    rec->values.reset(new QVariant[columns.size()]);
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].type == ftVariant)
            rec->values[i] = EmptyStoredValue(ftVariant);
    return rec;
}

int TRecordStore::PositionOf(const TRecord* rec) const
{
    auto it = std::lower_bound(records.begin(), records.end(), rec->ordinal,
                               [](const TRecord* r, qint64 o) { return r->ordinal < o; });
    if (it != records.end() && *it == rec)
        return int(it - records.begin());
    return -1;
}

void TRecordStore::Renumber()
{
    qint64 o = 0;
    for (TRecord* r : records)
        r->ordinal = (o += kOrdinalStep);
}

void TRecordStore::ShareTexts(TRecord* rec)
{
    if (sharedTexts.size() != columns.size())
        sharedTexts.assign(columns.size(), {});
    for (size_t i = 0; i < columns.size(); ++i) {
        QVariant& v = rec->values[i];
        if (!IsStringFieldType(columns[i].type) || v.typeId() != QMetaType::QString)
            continue;
        QSet<QString>& texts = sharedTexts[i];
        const QString& text = *static_cast<const QString*>(v.constData());
        const auto it = texts.constFind(text);
        if (it != texts.cend()) {
            if (!it->isSharedWith(text))
                v = QVariant(*it);
        } else if (texts.size() < kSharedTextsPerColumn) {
            texts.insert(text);
        }
    }
}

void TRecordStore::Insert(TRecord* rec, qint64 before, TDataSet* origin)
{
    ShareTexts(rec);
    rec->id = nextId++;
    byId.insert(rec->id, rec);
    int pos = int(records.size());
    if (before >= 0) {
        auto it = std::lower_bound(records.begin(), records.end(), before,
                                   [](const TRecord* r, qint64 o) { return r->ordinal < o; });
        pos = int(it - records.begin());
    }
    if (pos >= int(records.size())) {
        rec->ordinal = records.empty() ? kOrdinalStep : records.back()->ordinal + kOrdinalStep;
        records.push_back(rec);
    } else {
        qint64 next = records[pos]->ordinal;
        qint64 prev = pos > 0 ? records[pos - 1]->ordinal : next - 2 * kOrdinalStep;
        if (next - prev < 2) {
            // No room between the neighbours: renumber all rows once (views order by
            // ordinal but keep their relative order, so they stay valid).
            Renumber();
            next = records[pos]->ordinal;
            prev = pos > 0 ? records[pos - 1]->ordinal : next - 2 * kOrdinalStep;
        }
        rec->ordinal = prev + (next - prev) / 2;
        records.insert(records.begin() + pos, rec);
    }
    ++liveCount;
    dataModified = true;
    if (versioning) {
        rec->status = usInserted;
        ++changeCount;
    }
    for (TDataSet* ds : cursors)
        ds->StoreRecordInserted(rec);
    Q_UNUSED(origin);
}

void TRecordStore::BeginChange(TRecord* rec)
{
    for (TDataSet* ds : cursors)
        ds->StoreRecordChanging(rec);
    if (versioning && rec->status == usUnmodified) {
        rec->original.reset(new QVariant[columns.size()]);
        for (size_t i = 0; i < columns.size(); ++i)
            rec->original[i] = rec->values[i];
        rec->status = usModified;
        ++changeCount;
    }
}

void TRecordStore::EndChange(TRecord* rec, TDataSet* origin)
{
    ShareTexts(rec);
    dataModified = true;
    for (TDataSet* ds : cursors)
        ds->StoreRecordChanged(rec);
    Q_UNUSED(origin);
}

void TRecordStore::Erase(TRecord* rec)
{
    const int pos = PositionOf(rec);
    if (pos >= 0)
        records.erase(records.begin() + pos);
    byId.remove(rec->id);
    delete rec;
}

void TRecordStore::Delete(TRecord* rec, TDataSet* origin)
{
    for (TDataSet* ds : cursors)
        ds->StoreRecordRemoved(rec);
    --liveCount;
    dataModified = true;
    if (versioning && rec->status != usInserted) {
        if (rec->status == usUnmodified) {
            rec->original.reset(new QVariant[columns.size()]);
            for (size_t i = 0; i < columns.size(); ++i)
                rec->original[i] = rec->values[i];
            ++changeCount;
        }
        rec->status = usDeleted;
        rec->deleted = true;
    } else {
        if (rec->status != usUnmodified)
            --changeCount;
        Erase(rec);
    }
    Q_UNUSED(origin);
}

void TRecordStore::Clear()
{
    for (TRecord* rec : records)
        delete rec;
    records.clear();
    byId.clear();
    sharedTexts.clear();
    liveCount = 0;
    changeCount = 0;
}

void TRecordStore::CheckPoint()
{
    std::deque<TRecord*> kept;
    for (TRecord* rec : records) {
        if (rec->deleted) {
            byId.remove(rec->id);
            delete rec;
            continue;
        }
        rec->status = usUnmodified;
        rec->original.reset();
        kept.push_back(rec);
    }
    records.swap(kept);
    changeCount = 0;
    dataModified = false;
}

void TRecordStore::AppendLoaded(TRecord* rec)
{
    ShareTexts(rec);
    rec->id = nextId++;
    byId.insert(rec->id, rec);
    rec->ordinal = records.empty() ? kOrdinalStep : records.back()->ordinal + kOrdinalStep;
    records.push_back(rec);
    if (!rec->deleted) ++liveCount;
    if (rec->status != usUnmodified) ++changeCount;
}

void TRecordStore::Reset(TDataSet* origin)
{
    Q_UNUSED(origin);
    for (TDataSet* ds : cursors)
        ds->StoreReset();
}

// --- view

int TDataView::Compare(const TRecord* a, const TRecord* b) const
{
    for (const Key& k : keys) {
        int c = CompareStoredValues(a->values[k.column], b->values[k.column], k.type, k.caseInsensitive);
        if (c != 0)
            return k.descending ? -c : c;
    }
    return a->ordinal < b->ordinal ? -1 : (a->ordinal > b->ordinal ? 1 : 0);
}

bool TDataView::Less(const TRecord* a, const TRecord* b) const
{
    return Compare(a, b) < 0;
}

int TDataView::InsertPosition(const TRecord* rec) const
{
    if (keys.empty()) {
        auto it = std::lower_bound(rows.begin(), rows.end(), rec->ordinal,
                                   [](const TRecord* r, qint64 o) { return r->ordinal < o; });
        return int(it - rows.begin());
    }
    auto it = std::lower_bound(rows.begin(), rows.end(), rec,
                               [this](const TRecord* a, const TRecord* b) { return Less(a, b); });
    return int(it - rows.begin());
}

int TDataView::Find(const TRecord* rec) const
{
    const int pos = InsertPosition(rec);
    if (pos < int(rows.size()) && rows[pos] == rec)
        return pos;
    return -1;
}

int TDataView::Insert(TRecord* rec)
{
    const int pos = InsertPosition(rec);
    rows.insert(rows.begin() + pos, rec);
    return pos;
}

void TDataView::Sort()
{
    if (keys.empty()) {
        // The row order: rows come from the store in that order already, as a rule.
        const auto byOrdinal = [](const TRecord* a, const TRecord* b) { return a->ordinal < b->ordinal; };
        if (!std::is_sorted(rows.begin(), rows.end(), byOrdinal))
            std::sort(rows.begin(), rows.end(), byOrdinal);
        return;
    }
    const size_t n = rows.size();
    std::vector<TRecord*> tmp(rows.begin(), rows.end());
    // Case-insensitive text keys are folded once per row into one block rather than in
    // every comparison; folded texts order rows as QString's case-insensitive compare does.
    std::vector<int> slotOf(keys.size(), -1);
    int nf = 0;
    for (size_t k = 0; k < keys.size(); ++k)
        if (keys[k].caseInsensitive && IsStringFieldType(keys[k].type))
            slotOf[k] = nf++;
    if (nf == 0) {
        std::sort(tmp.begin(), tmp.end(), [this](const TRecord* a, const TRecord* b) { return Less(a, b); });
        rows.assign(tmp.begin(), tmp.end());
        return;
    }
    size_t units = 0;
    for (size_t r = 0; r < n; ++r)
        for (size_t k = 0; k < keys.size(); ++k)
            if (slotOf[k] >= 0) {
                const QVariant& v = tmp[r]->values[keys[k].column];
                if (v.isValid())
                    units += size_t(static_cast<const QString*>(v.constData())->size());
            }
    TFoldedKeys folded;
    folded.Reserve(n * size_t(nf), units);
    for (size_t r = 0; r < n; ++r)
        for (size_t k = 0; k < keys.size(); ++k) {
            if (slotOf[k] < 0)
                continue;
            const QVariant& v = tmp[r]->values[keys[k].column];
            if (v.isValid())
                folded.Add(*static_cast<const QString*>(v.constData()));
            else
                folded.AddNull();
        }
    // Each row's place in the block and its ordinal side by side, so that a comparison of
    // folded keys alone reads no record.
    struct Entry { int row; qint64 ordinal; };
    std::vector<Entry> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = {int(i), tmp[i]->ordinal};
    std::sort(order.begin(), order.end(), [&](const Entry& ea, const Entry& eb) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const Key& key = keys[k];
            const int c = slotOf[k] >= 0
                ? folded.Compare(ea.row * nf + slotOf[k], eb.row * nf + slotOf[k])
                : CompareStoredValues(tmp[size_t(ea.row)]->values[key.column], tmp[size_t(eb.row)]->values[key.column],
                                      key.type, key.caseInsensitive);
            if (c != 0) return key.descending ? c > 0 : c < 0;
        }
        return ea.ordinal < eb.ordinal;
    });
    rows.clear();
    for (const Entry& e : order) rows.push_back(tmp[size_t(e.row)]);
}
