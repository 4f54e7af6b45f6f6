/*
 * Keeps a memory table's rows in row order, logs their changes up to the next check point, and
 * orders rows for the views. A row is made by NewRecord, enters through Insert or AppendLoaded,
 * and is found again by id or by binary search on its ordinal, so ordinals must rise along the
 * store. Insert, BeginChange, EndChange and Delete tell the cursors about the row; AppendLoaded,
 * Clear and CheckPoint do not. Views point to the same records without owning them, and their
 * Sort, Insert and Find rely on one shared order.
 */
#include "memtable/RecordStore.h"

#include "memtable/DataSet.h"
#include "memtable/FoldedKeys.h"
#include "memtable/FieldValue.h"

#include <algorithm>

namespace {
// The gap leaves room between two rows: ten inserts one after another before the same record halve
// it from 1024 to 1, and the next one renumbers.
constexpr qint64 kOrdinalStep = 1024;
}

TRecordStore::~TRecordStore()
{
    for (TRecord* rec : records)
        layout.Destroy(rec);
    for (TRecord* o : std::as_const(originals))
        layout.Destroy(o);
}

int TRecordStore::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < int(columns.size()); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TRecord* TRecordStore::NewRecord(const QVariant* values)
{
    if (!layout.Built(columns.size()))
        layout.Build(columns);
    return layout.Create(values);
}

std::vector<QVariant> TRecordStore::Values(const TRecord* rec) const
{
    std::vector<QVariant> out(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        out[i] = layout.Value(rec, int(i));
    return out;
}

void TRecordStore::SetValues(TRecord* rec, const QVariant* values)
{
    for (size_t i = 0; i < columns.size(); ++i)
        layout.Assign(rec, int(i), values[i]);
}

// Takes ownership of original and frees the one held before; a null original just drops the old
// one.
void TRecordStore::SetOriginal(TRecord* rec, TRecord* original)
{
    DropOriginal(rec);
    if (original)
        originals.insert(rec, original);
}

void TRecordStore::DropOriginal(const TRecord* rec)
{
    if (originals.isEmpty())
        return;
    const auto it = originals.find(rec);
    if (it == originals.end())
        return;
    layout.Destroy(it.value());
    originals.erase(it);
}

// Searches by ordinal and then checks the pointer, so a record not in the store gives -1 even when
// its ordinal matches another's.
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

void TRecordStore::Insert(TRecord* rec, qint64 before, TDataSet* origin)
{
    rec->id = nextId++;
    byId.insert(rec->id, rec);
    int pos = int(records.size());
    // lower_bound takes the first row whose ordinal is not below the given one, so if that row is
    // gone the new one goes in front of its successor.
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
        // The first row has none in front, so one is assumed two steps lower: next 1024 gives prev
        // -1024 and the new ordinal 0.
        qint64 prev = pos > 0 ? records[pos - 1]->ordinal : next - 2 * kOrdinalStep;
        if (next - prev < 2) {
            // No room between the neighbours: renumber all rows once (views order by
            // ordinal but keep their relative order, so they stay valid).
            Renumber();
            next = records[pos]->ordinal;
            prev = pos > 0 ? records[pos - 1]->ordinal : next - 2 * kOrdinalStep;
        }
        // Midway, for example 1536 between 1024 and 2048; a gap of at least 2 keeps it strictly
        // between them.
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
    // Told before any value is written, while the record still compares by its old keys and can be
    // found in a sorted view.
    for (TDataSet* ds : cursors)
        ds->StoreRecordChanging(rec);
    // Only the first change since the check point copies the record; later ones keep that copy,
    // and an inserted row has no earlier values to keep.
    if (versioning && rec->status == usUnmodified) {
        SetOriginal(rec, layout.Copy(rec));
        rec->status = usModified;
        ++changeCount;
    }
}

void TRecordStore::EndChange(TRecord* rec, TDataSet* origin)
{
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
    // The originals are keyed by address, which a later record may get again, so the entry must go
    // with the record.
    DropOriginal(rec);
    layout.Destroy(rec);
}

void TRecordStore::Delete(TRecord* rec, TDataSet* origin)
{
    // Cursors are told while the record is still in the store with its values and ordinal, since
    // Erase below frees it.
    for (TDataSet* ds : cursors)
        ds->StoreRecordRemoved(rec);
    --liveCount;
    dataModified = true;
    // With versioning on, a row inserted since the check point leaves nothing to log, so it is
    // erased and its count taken back; a modified one becomes deleted, keeping its original and
    // its single count.
    if (versioning && rec->status != usInserted) {
        if (rec->status == usUnmodified) {
            SetOriginal(rec, layout.Copy(rec));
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

void TRecordStore::Clear(bool keepSharedTexts)
{
    for (TRecord* rec : records)
        layout.Destroy(rec);
    for (TRecord* o : std::as_const(originals))
        layout.Destroy(o);
    records.clear();
    byId.clear();
    originals.clear();
    // Slots of shared texts hold indexes into this table, so it is emptied only after the store's
    // records are destroyed.
    if (!keepSharedTexts)
        layout.ClearSharedTexts();
    liveCount = 0;
    changeCount = 0;
}

void TRecordStore::CheckPoint()
{
    std::deque<TRecord*> kept;
    for (TRecord* rec : records) {
        if (rec->deleted) {
            byId.remove(rec->id);
            DropOriginal(rec);
            layout.Destroy(rec);
            continue;
        }
        rec->status = usUnmodified;
        kept.push_back(rec);
    }
    for (TRecord* o : std::as_const(originals))
        layout.Destroy(o);
    originals.clear();
    records.swap(kept);
    changeCount = 0;
    dataModified = false;
}

// The caller sets status and deleted beforehand: both counters follow them, whatever versioning
// says.
void TRecordStore::AppendLoaded(TRecord* rec)
{
    rec->id = nextId++;
    byId.insert(rec->id, rec);
    rec->ordinal = records.empty() ? kOrdinalStep : records.back()->ordinal + kOrdinalStep;
    records.push_back(rec);
    if (!rec->deleted)
        ++liveCount;
    if (rec->status != usUnmodified)
        ++changeCount;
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
        int c = layout->Compare(a, b, k.column, k.caseInsensitive);
        if (c != 0)
            return k.descending ? -c : c;
    }
    // The ordinal settles equal keys, so two different rows of the store never compare equal and a
    // binary search lands on the exact record.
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

// Searches by the record's present keys and ordinal, so it must run before they change, or it may
// miss a row that is there.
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
    // Folded keys are numbered among themselves: a case-insensitive text, an integer and another
    // such text get 0, -1 and 1.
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
            if (slotOf[k] >= 0 && layout->HasValue(tmp[r], keys[k].column))
                units += size_t(layout->Text(tmp[r], keys[k].column).size);
    TFoldedKeys folded;
    folded.Reserve(n * size_t(nf), units);
    for (size_t r = 0; r < n; ++r)
        for (size_t k = 0; k < keys.size(); ++k) {
            if (slotOf[k] < 0)
                continue;
            // One entry per row and slot, nulls too, puts row r, slot s at index r * nf + s: with
            // two slots, row 3 slot 1 is 7.
            if (layout->HasValue(tmp[r], keys[k].column))
                layout->Text(tmp[r], keys[k].column).Visit([&](auto text) { folded.Add(text); });
            else
                folded.AddNull();
        }
    // The folded texts become ranks; each row's first two ranks and its ordinal stand side
    // by side, so that a comparison of folded keys reads neither a record nor a text.
    const std::vector<quint32> ranks = folded.Ranks();
    struct Entry
    {
        quint32 r0;
        quint32 r1;
        int row;
        qint64 ordinal;
    };
    std::vector<Entry> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = {ranks[i * size_t(nf)], nf > 1 ? ranks[i * size_t(nf) + 1] : 0, int(i), tmp[i]->ordinal};
    auto rankOf = [&](const Entry& e, int slot) {
        return slot == 0 ? e.r0 : slot == 1 ? e.r1 : ranks[size_t(e.row) * size_t(nf) + size_t(slot)];
    };
    std::sort(order.begin(), order.end(), [&](const Entry& ea, const Entry& eb) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const Key& key = keys[k];
            int c;
            if (slotOf[k] >= 0) {
                const quint32 a = rankOf(ea, slotOf[k]), b = rankOf(eb, slotOf[k]);
                c = a == b ? 0 : (a < b ? -1 : 1);
            } else {
                c = layout->Compare(tmp[size_t(ea.row)], tmp[size_t(eb.row)], key.column, key.caseInsensitive);
            }
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        // std::sort is not stable, so the ordinal must settle ties, just as it does in Compare,
        // which later Find and Insert calls use.
        return ea.ordinal < eb.ordinal;
    });
    rows.clear();
    for (const Entry& e : order)
        rows.push_back(tmp[size_t(e.row)]);
}
