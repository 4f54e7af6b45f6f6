/*
 * Keeps a dataset's rows in a record store and fills that store from other datasets, streams,
 * files, byte arrays and variants. An attached table opens on its base's store, so both work on
 * the same rows, and the base closes its attached tables before itself. Saves and loads go through
 * a stream format object, either one that was set or a shared built-in one. ApplyDecoded takes a
 * decoded stream and swaps its rows in, either as they are or converted column by column. The
 * change log is read from the status each record carries, and ForEachChange is the one place that
 * turns it into values.
 */
#include "vcl/ScopeExit.h"
#include "memtable/kbmMemTable.h"

#include "memtable/FieldValue.h"
#include "memtable/RecordStore.h"
#include "memtable/StreamData.h"
#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

#include <QBuffer>
#include <QFile>

namespace {
const TkbmBinaryStreamFormat& BuiltInFormat()
{
    static const TkbmBinaryStreamFormat format;
    return format;
}

// Builds the text by which merge keys are matched. Each value is closed with 0x1F, so "ab","c" and
// "a","bc" give different keys, and an empty value is written as the mark 0x01 so that it still
// takes part.
QString KeyText(const QVariantList& values)
{
    QString key;
    for (const QVariant& v : values) {
        key += IsEmptyValue(v) ? QStringLiteral("\x01") : VarToStr(v);
        key += QChar(0x1F);
    }
    return key;
}
} // namespace

TkbmCustomStreamFormat::~TkbmCustomStreamFormat() = default;

TkbmCustomMemTable::TkbmCustomMemTable(TComponent* AOwner) : TDataSet(AOwner) {}

TkbmCustomMemTable::~TkbmCustomMemTable()
{
    // Attached tables go first, while the store they share is still in place. The close is done
    // here and not left to the base class, because once this destructor has ended a virtual call
    // no longer reaches this class's InternalClose.
    DetachAll();
    if (m_attachedTo)
        m_attachedTo->m_attached.removeAll(this);
    if (Active()) {
        // no events while the object goes
        BeforeClose = nullptr;
        AfterClose = nullptr;
        Close();
    }
}

TkbmCustomMemTable* TkbmCustomMemTable::Base()
{
    return m_attachedTo ? m_attachedTo.data() : this;
}

void TkbmCustomMemTable::DetachAll()
{
    for (const auto& t : m_attached)
        if (t) {
            // Closed before the link is cut, so that its InternalClose still sees it as attached.
            t->Close();
            t->m_attachedTo = nullptr;
        }
    m_attached.clear();
}

void TkbmCustomMemTable::SetAttachedTo(TkbmCustomMemTable* table)
{
    // Follows the links to the table that owns the rows: attaching to B while B is attached to A
    // attaches to A, and A's limit is the one that counts.
    while (table && table->m_attachedTo)
        table = table->m_attachedTo.data();
    // Setting the same base again is accepted even while the table is open, since this return
    // comes before CheckInactive.
    if (table == m_attachedTo.data())
        return;
    CheckInactive();
    // Tested after the links are followed, so it also catches a ring: if B is attached to this
    // table, attaching this table to B resolves to itself. The checks all come before the first
    // change, so a refusal leaves the old link standing.
    if (table == this)
        throw EDatabaseError(QStringLiteral("A table cannot be attached to itself"));
    if (table && table->AttachCount() >= table->m_attachMaxCount)
        throw EDatabaseError(
            QStringLiteral("Maximum number of attached tables (%1) reached").arg(table->m_attachMaxCount));
    if (m_attachedTo)
        m_attachedTo->m_attached.removeAll(this);
    m_attachedTo = table;
    if (table)
        table->m_attached.append(this);
}

void TkbmCustomMemTable::SetAttachMaxCount(int value)
{
    // Zero, also the result of a negative value, refuses every new attachment. Tables already
    // attached stay, even above a lowered limit.
    m_attachMaxCount = qMax(0, value);
}

int TkbmCustomMemTable::AttachCount() const
{
    // Entries are guarded pointers that turn null when their table is destroyed; those do not
    // count towards the limit.
    int n = 0;
    for (const auto& t : m_attached)
        if (t)
            ++n;
    return n;
}

void TkbmCustomMemTable::InternalOpen()
{
    if (m_attachedTo) {
        if (!m_attachedTo->Active())
            throw EDatabaseError(QStringLiteral("Cannot open an attached table while its base table is closed"));
        // The store is the base's own, not a copy. The definitions are rebuilt from its columns
        // before the inherited open, so this table's own earlier definitions are dropped.
        SetStore(m_attachedTo->Store());
        FieldDefs().Clear();
        for (const TColumn& c : Store()->columns) {
            TFieldDef* d = FieldDefs().Add(c.name, c.type, c.size, c.required);
            d->SetInternalCalcField(c.internalCalc);
        }
        TDataSet::InternalOpen();
        return;
    }
    TDataSet::InternalOpen();
    // Applied only to a store this table owns; an attached table works with the versioning of its
    // base.
    Store()->versioning = m_enableVersioning;
}

void TkbmCustomMemTable::InternalClose()
{
    // Attached tables read this table's store, so they close before it does. Closing an attached
    // table leaves its base and the other attached tables open.
    if (!m_attachedTo)
        for (const auto& t : m_attached)
            if (t)
                t->Close();
    TDataSet::InternalClose();
}

// --- contents

void TkbmCustomMemTable::EmptyTable()
{
    if (!Active())
        return;
    CheckBrowseMode();
    // On an attached table this empties the base as well, since the store is shared.
    Store()->Clear();
    Store()->dataModified = false;
    Store()->Reset(this);
}

QStringList TkbmCustomMemTable::StoredFieldNames() const
{
    QStringList names;
    // An open table answers from the store's columns; without a store the names come from the
    // definitions.
    if (Store())
        for (const TColumn& c : Store()->columns)
            names << c.name;
    else
        names = FieldDefs().Names();
    return names;
}

void TkbmCustomMemTable::LoadFromDataSet(TDataSet* source, TkbmCopyOptions options)
{
    if (!source || source == this)
        return;
    // Checked before anything is closed or cleared, so a closed source leaves this table
    // untouched.
    source->CheckActive();
    if (options & mtcpoStructure) {
        // Closing drops the rows, so with mtcpoStructure there is nothing left for mtcpoAppend to
        // keep.
        Close();
        FieldDefs().Clear();
        for (TField* f : source->Fields())
            if (f->IsStored())
                FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), f->Required());
    }
    if (!Active())
        Open();
    CheckBrowseMode();
    source->CheckBrowseMode();
    struct Map
    {
        int column;
        TFieldType type;
        int size;
        const TField* from;
    };
    // Pairs each stored column with the source field of the same name, looked up once instead of
    // per row. Columns without a namesake get no entry and so receive their empty value below.
    std::vector<Map> map;
    for (int c = 0; c < Store()->ColumnCount(); ++c) {
        const TColumn& col = Store()->columns[size_t(c)];
        if (const TField* f = source->FindField(col.name))
            map.push_back({c, col.type, col.size, f});
    }
    DisableControls();
    // Runs on every way out, so a value that fails to convert does not leave the controls
    // disabled.
    const auto enable = ScopeExit([&] { EnableControls(); });
    if (!(options & mtcpoAppend)) {
        Store()->Clear();
        Store()->Reset(this);
    }
    // Read once before the loop, so the rows inserted here cannot lengthen it if the source shares
    // this store.
    const int rows = source->RecordCount();
    std::vector<QVariant> values(size_t(Store()->ColumnCount()));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < Store()->ColumnCount(); ++c)
            values[size_t(c)] = EmptyStoredValue(Store()->columns[size_t(c)].type);
        for (const Map& m : map)
            values[size_t(m.column)] = ToStoredValue(source->RowValue(r, m.from), m.type, m.size, m.from->FieldName());
        Store()->Insert(Store()->NewRecord(values.data()), -1, this);
    }
    First();
}

void TkbmCustomMemTable::MergeFromDataSet(TDataSet* source, const QString& keyFields)
{
    if (!source || source == this)
        return;
    source->CheckActive();
    CheckActive();
    CheckBrowseMode();
    // Names are trimmed after the split, so "A; B" works like "A;B". FieldByName looks up each key
    // on both sides before any row is changed.
    const QStringList keys = keyFields.split(u';', Qt::SkipEmptyParts);
    std::vector<const TField*> targetKeys, sourceKeys;
    for (const QString& k : keys) {
        targetKeys.push_back(FieldByName(k.trimmed()));
        sourceKeys.push_back(source->FieldByName(k.trimmed()));
    }
    struct Map
    {
        int column;
        TFieldType type;
        int size;
        const TField* from;
    };
    std::vector<Map> map;
    for (int c = 0; c < Store()->ColumnCount(); ++c) {
        const TColumn& col = Store()->columns[size_t(c)];
        if (const TField* f = source->FindField(col.name))
            map.push_back({c, col.type, col.size, f});
    }
    // the rows of this table by key text, built once
    QHash<QString, TRecord*> byKey;
    // Deleted rows are left out, so a source row with such a key is inserted anew and the deletion
    // stays in the log. If several rows share a key, the last one in store order is the one that
    // gets edited.
    for (TRecord* rec : Store()->records) {
        if (rec->deleted)
            continue;
        QVariantList kv;
        // FieldNo counts from 1 and store columns from 0. Stored values are brought to field form
        // because RowValue supplies the source side of the key in that form.
        for (const TField* f : targetKeys)
            kv << ToFieldValue(Store()->Value(rec, f->FieldNo() - 1), f->DataType());
        byKey.insert(KeyText(kv), rec);
    }
    const int rows = source->RecordCount();
    for (int r = 0; r < rows; ++r) {
        QVariantList kv;
        for (const TField* f : sourceKeys)
            kv << source->RowValue(r, f);
        const QString key = KeyText(kv);
        TRecord* rec = byKey.value(key, nullptr);
        if (!rec) {
            std::vector<QVariant> values(size_t(Store()->ColumnCount()));
            for (int c = 0; c < Store()->ColumnCount(); ++c)
                values[size_t(c)] = EmptyStoredValue(Store()->columns[size_t(c)].type);
            for (const Map& m : map)
                values[size_t(m.column)] =
                    ToStoredValue(source->RowValue(r, m.from), m.type, m.size, m.from->FieldName());
            rec = Store()->NewRecord(values.data());
            Store()->Insert(rec, -1, this);
            // Entered at once, so a second source row with the same key edits this new row instead
            // of adding another.
            byKey.insert(key, rec);
            continue;
        }
        // Starts from the current values, so columns the source lacks keep what they hold.
        std::vector<QVariant> values = Store()->Values(rec);
        bool changed = false;
        for (const Map& m : map) {
            QVariant v = ToStoredValue(source->RowValue(r, m.from), m.type, m.size, m.from->FieldName());
            // A change is empty against filled, or a different value with case taken into account.
            // Variants must also agree in type: going from integer 1 to double 1.0 counts as a
            // change even where the two compare equal.
            if (v.isValid() != values[size_t(m.column)].isValid()
                || (v.isValid() && CompareStoredValues(v, values[size_t(m.column)], m.type, false) != 0)
                || (m.type == ftVariant && v.metaType() != values[size_t(m.column)].metaType())) {
                values[size_t(m.column)] = std::move(v);
                changed = true;
            }
        }
        // An identical row is not touched at all, so it makes no entry in the change log.
        if (!changed)
            continue;
        // The write is bracketed by BeginChange and EndChange, so the store meets the row both
        // before and after its new values.
        Store()->BeginChange(rec);
        Store()->SetValues(rec, values.data());
        Store()->EndChange(rec, this);
    }
}

// --- change log

bool TkbmCustomMemTable::EnableVersioning() const
{
    return m_enableVersioning;
}

void TkbmCustomMemTable::SetEnableVersioning(bool value)
{
    m_enableVersioning = value;
    // Takes effect at once on an open table's own store. An attached table only remembers the
    // flag, because the store belongs to its base.
    if (Store() && !m_attachedTo)
        Store()->versioning = value;
}

bool TkbmCustomMemTable::IsDataModified() const
{
    return Store() && Store()->dataModified;
}

void TkbmCustomMemTable::ClearModified()
{
    // Clears the flag only; the change log stays, so HasChanges can still be true afterwards.
    if (Store())
        Store()->dataModified = false;
}

void TkbmCustomMemTable::CheckPoint()
{
    if (!Store())
        return;
    // A pending edit is settled first, so that it falls before the check point and not after it.
    if (Active())
        CheckBrowseMode();
    Store()->CheckPoint();
}

bool TkbmCustomMemTable::HasChanges() const
{
    return Store() && Store()->changeCount > 0;
}
int TkbmCustomMemTable::ChangeCount() const
{
    return Store() ? Store()->changeCount : 0;
}

QList<TkbmChange> TkbmCustomMemTable::GetChanges() const
{
    QList<TkbmChange> changes;
    if (!Store())
        return changes;
    const qsizetype n = Store()->ColumnCount();
    changes.reserve(Store()->changeCount);
    // First of two passes: this one takes status and bookmark, the second the values. Both walk
    // the same records and skip the same unmodified ones, which is what keeps the index k in step;
    // a filter changed in one must be changed in the other.
    for (const TRecord* rec : Store()->records) {
        if (rec->status == usUnmodified)
            continue;
        TkbmChange& c = changes.emplace_back();
        c.Status = rec->status;
        if (!rec->deleted)
            c.Bookmark = TBookmark(rec->id);
    }
    qsizetype k = 0;
    ForEachChange([&](TUpdateStatus, const QVariant* values, const QVariant* original) {
        TkbmChange& c = changes[k++];
        // The values are copied into lists because the pointers lead to buffers that the next row
        // overwrites.
        c.Values = QVariantList(values, values + n);
        if (original)
            c.OriginalValues = QVariantList(original, original + n);
    });
    return changes;
}

void TkbmCustomMemTable::ForEachChange(
    const std::function<void(TUpdateStatus, const QVariant*, const QVariant*)>& visit) const
{
    if (!Store())
        return;
    const TRecordStore& store = *Store();
    const auto& cols = store.columns;
    const size_t n = cols.size();
    // One buffer for every row: the field form differs from the stored one only for empties.
    std::vector<QVariant> values(n), original(n);
    // The loop walks the store's own record list, so visit must not add or remove rows.
    for (const TRecord* rec : store.records) {
        if (rec->status == usUnmodified)
            continue;
        for (size_t i = 0; i < n; ++i)
            values[i] = ToFieldValue(store.Value(rec, int(i)), cols[i].type);
        const TRecord* old = store.Original(rec);
        if (old)
            for (size_t i = 0; i < n; ++i)
                original[i] = ToFieldValue(store.Value(old, int(i)), cols[i].type);
        // Without an old record the second buffer still holds values of an earlier row, hence the
        // null instead of its address.
        visit(rec->status, values.data(), old ? original.data() : nullptr);
    }
}

void TkbmCustomMemTable::DoResolveError(const TkbmChange& change, const QString& message)
{
    if (OnResolveError)
        OnResolveError(this, change, message);
}

// --- streams

TkbmCustomStreamFormat* TkbmCustomMemTable::EffectiveAllDataFormat() const
{
    // The cast only fits the shared constant format to the return type; the saving and loading
    // called on it are const. A format that was set is not freed by this table, so it has to
    // outlive its use here.
    return m_allDataFormat ? m_allDataFormat : const_cast<TkbmBinaryStreamFormat*>(&BuiltInFormat());
}

TkbmCustomStreamFormat* TkbmCustomMemTable::EffectiveDefaultFormat() const
{
    return m_defaultFormat ? m_defaultFormat : const_cast<TkbmBinaryStreamFormat*>(&BuiltInFormat());
}

void TkbmCustomMemTable::SaveToStream(QIODevice& stream)
{
    EffectiveDefaultFormat()->SaveToStream(*this, stream);
}
void TkbmCustomMemTable::LoadFromStream(QIODevice& stream)
{
    EffectiveDefaultFormat()->LoadFromStream(*this, stream);
}

void TkbmCustomMemTable::SaveToStreamViaFormat(QIODevice& stream, const TkbmCustomStreamFormat& format)
{
    format.SaveToStream(*this, stream);
}

void TkbmCustomMemTable::LoadFromStreamViaFormat(QIODevice& stream, const TkbmCustomStreamFormat& format)
{
    format.LoadFromStream(*this, stream);
}

void TkbmCustomMemTable::SaveToFileViaFormat(const QString& fileName, const TkbmCustomStreamFormat& format)
{
    QFile file(fileName);
    // Truncate empties an existing file on opening, before the format writes anything. Both texts
    // go to a single arg call, so a "%2" inside the file name is not taken for a placeholder.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    format.SaveToStream(*this, file);
}

void TkbmCustomMemTable::LoadFromFileViaFormat(const QString& fileName, const TkbmCustomStreamFormat& format)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    format.LoadFromStream(*this, file);
}

QByteArray TkbmCustomMemTable::SaveToByteArray()
{
    if (!Active())
        return QByteArray();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EffectiveAllDataFormat()->SaveToStream(*this, buffer);
    return data;
}

void TkbmCustomMemTable::LoadFromByteArray(const QByteArray& data)
{
    // SaveToByteArray gives an empty array for a closed table, so loading that result back changes
    // nothing.
    if (data.isEmpty())
        return;
    // QBuffer wants a non-const array. The copy shares its bytes with data, so reading through it
    // duplicates nothing.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    EffectiveAllDataFormat()->LoadFromStream(*this, buffer);
}

QVariant TkbmCustomMemTable::SaveToVariant()
{
    if (!Active())
        return QVariant();
    return QVariant(SaveToByteArray());
}

void TkbmCustomMemTable::LoadFromVariant(const QVariant& value)
{
    // The type is tested exactly, because toByteArray would also convert a string.
    if (value.typeId() != QMetaType::QByteArray)
        return; // empty, Null or not a byte array
    LoadFromByteArray(value.toByteArray());
}

void TkbmCustomMemTable::SaveToCSV(QIODevice& stream, bool header, TCsvEncoding encoding)
{
    TkbmCSVStreamFormat format(header);
    format.SetEncoding(encoding);
    format.SaveToStream(*this, stream);
}

void TkbmCustomMemTable::LoadFromCSV(QIODevice& stream, bool header)
{
    TkbmCSVStreamFormat(header).LoadFromStream(*this, stream);
}

void TkbmCustomMemTable::Lock()
{
    // An attached table and its base take the same mutex, and one thread may take it repeatedly if
    // it unlocks as often. The attachment must not change in between, or Unlock would reach a
    // different mutex.
    Base()->m_lock.lock();
}
void TkbmCustomMemTable::Unlock()
{
    Base()->m_lock.unlock();
}

// Moves a decoded stream into the table: settle the structure, make sure there is a store, map
// stream columns to table columns, then take over or convert the rows. Records not taken over are
// freed by the decoded stream itself.
void TkbmCustomMemTable::ApplyDecoded(TDecodedStream& decoded)
{
    if (Active())
        CheckBrowseMode();
    bool persistent = false;
    // One stored field created by code is enough to keep the present structure; the stream's
    // columns are then matched to it by name.
    for (TField* f : Fields())
        if (!f->DefaultField() && f->IsStored())
            persistent = true;
    if (m_attachedTo)
        throw EDatabaseError(QStringLiteral("Cannot load data into an attached table"));

    const bool restructure = decoded.hasDefs && !persistent;
    if (restructure) {
        // the stream's definitions replace the table's
        const bool sameColumns = Active() && Store()->columns.size() == decoded.columns.size()
                                 && std::equal(decoded.columns.begin(), decoded.columns.end(), Store()->columns.begin(),
                                               [](const TColumn& a, const TColumn& b) {
                                                   // Only name, type and size decide. When they all
                                                   // match in order, the table stays open and keeps its
                                                   // definitions, including required and internalCalc.
                                                   return a.name == b.name && a.type == b.type && a.size == b.size;
                                               });
        if (!sameColumns) {
            Close();
            FieldDefs().Clear();
            for (const TColumn& c : decoded.columns) {
                TFieldDef* d = FieldDefs().Add(c.name, c.type, c.size, c.required);
                d->SetInternalCalcField(c.internalCalc);
            }
        }
    }
    // The stream's indexes are taken only by a table that has none of its own.
    if (decoded.hasIndexDefs && IndexDefs().isEmpty())
        for (const TIndexDef& d : decoded.indexDefs)
            AddIndex(d.Name, d.Fields, d.Options, d.DescFields, d.CaseInsFields);

    // Read after the possible Close above, so an open table that was restructured counts as closed
    // here and is opened again at the end.
    const bool wasActive = Active();
    if (!wasActive) {
        SetStore(nullptr);
        BuildStoreFromDefs();
    }
    TRecordStore& store = *Store();
    // stream column -> table column
    std::vector<int> map(decoded.columns.size(), -1);
    // With definitions in the stream, columns are matched by name, otherwise by position. A stream
    // column without a counterpart keeps -1 and its values are dropped.
    for (size_t i = 0; i < decoded.columns.size(); ++i) {
        if (decoded.hasDefs)
            map[i] = store.ColumnIndex(decoded.columns[i].name);
        else if (int(i) < store.ColumnCount())
            map[i] = int(i);
    }
    // True only if both sides have the same number of columns, in the same places and of the same
    // types. A stream with A, B loaded into a table with B, A maps to 1, 0 and takes the
    // converting branch.
    bool identity = int(map.size()) == store.ColumnCount();
    for (size_t i = 0; identity && i < map.size(); ++i)
        identity = map[i] == int(i) && store.columns[i].type == decoded.columns[i].type;
    if (identity) {
        // The decoded records are already in this table's form: they and the layout their
        // shared texts live in replace the store's.
        std::vector<TRecord*> rows = std::move(decoded.rows);
        std::vector<TRecord*> olds = std::move(decoded.originals);
        // The records now belong to the local lists. Emptying the decoded ones makes sure its
        // destructor does not free the same records again.
        decoded.rows.clear();
        decoded.originals.clear();
        // The old rows must go while the layout they were made with is still in place; only then
        // may the stream's layout replace it.
        store.Clear();
        store.layout = std::move(decoded.layout);
        for (size_t i = 0; i < rows.size(); ++i) {
            TRecord* rec = rows[i];
            TRecord* old = olds[i];
            if (!store.versioning) {
                // without a change log a deleted row is gone and every row counts as unchanged
                store.DestroyRecord(old);
                old = nullptr;
                if (rec->deleted) {
                    store.DestroyRecord(rec);
                    continue;
                }
                rec->status = usUnmodified;
            }
            store.AppendLoaded(rec);
            if (old)
                store.SetOriginal(rec, old);
        }
    } else {
        // Each value is converted to its column's type; a value that does not convert leaves
        // the table as it was.
        std::vector<TRecord*> rows, olds;
        rows.reserve(decoded.rows.size());
        olds.reserve(decoded.rows.size());
        // Frees the records made so far if a conversion throws; the store's old rows have not been
        // touched by then.
        auto undo = ScopeExit([&] {
            for (TRecord* r : rows)
                store.DestroyRecord(r);
            for (TRecord* r : olds)
                store.DestroyRecord(r);
        });
        const size_t n = store.columns.size();
        std::vector<QVariant> values(n);
        // Makes a record of this store from one of the stream's. Source values are read through
        // the stream's layout, as the record was laid out by it. Equal types pass in stored form,
        // others go through the field form of the stream's type to the stored form of the column's
        // type. Columns the stream lacks stay empty.
        auto convert = [&](const TRecord* src) {
            for (size_t c = 0; c < n; ++c)
                values[c] = EmptyStoredValue(store.columns[c].type);
            for (size_t i = 0; i < map.size(); ++i) {
                const int c = map[i];
                if (c < 0)
                    continue;
                const TColumn& col = store.columns[size_t(c)];
                const QVariant v = decoded.layout.Value(src, int(i));
                values[size_t(c)] =
                    col.type == decoded.columns[i].type
                        ? v
                        : ToStoredValue(ToFieldValue(v, decoded.columns[i].type), col.type, col.size, col.name);
            }
            return store.NewRecord(values.data());
        };
        for (size_t r = 0; r < decoded.rows.size(); ++r) {
            const TRecord* src = decoded.rows[r];
            if (!store.versioning && src->deleted)
                continue;
            // A null slot is added to both lists first, so they stay equally long and the new
            // record lands where the undo step already finds it.
            rows.push_back(nullptr);
            olds.push_back(nullptr);
            TRecord* rec = rows.back() = convert(src);
            rec->status = store.versioning ? src->status : usUnmodified;
            rec->deleted = store.versioning && src->deleted;
            if (store.versioning && decoded.originals[r])
                olds.back() = convert(decoded.originals[r]);
        }
        // Every row has converted, so the undo is called off before the store takes the records;
        // otherwise they would be freed on leaving this branch.
        undo.Dismiss();
        store.Clear(true);
        for (size_t i = 0; i < rows.size(); ++i) {
            store.AppendLoaded(rows[i]);
            if (olds[i])
                store.SetOriginal(rows[i], olds[i]);
        }
    }
    // A stream that brings change log entries leaves the table marked as modified, one without
    // them leaves it unmarked.
    store.dataModified = store.changeCount > 0;
    // An open table only has its views rebuilt over the new rows; a closed one is opened now that
    // its store is filled.
    if (wasActive)
        store.Reset(this);
    else
        Open();
}

QVariant SaveToVariant(TkbmCustomMemTable* table)
{
    return table ? table->SaveToVariant() : QVariant();
}

void LoadFromVariant(TkbmCustomMemTable* table, const QVariant& value)
{
    if (table)
        table->LoadFromVariant(value);
}
