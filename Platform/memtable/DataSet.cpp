/*
 * Runs a cursor over a record store that several datasets can share; each has its own filtered,
 * sorted list of record pointers, a position and an edit buffer. Reads depend on m_state: browsing
 * reads the store, editing the buffer, and filter or calculation handlers temporary pointers. Post
 * and Delete write to the store, and the StoreRecord methods bring view, position and listeners up
 * to date. Open must bind fields and prepare filter, order and master values before it builds the
 * view.
 */
#include "vcl/ScopeExit.h"
#include "memtable/DataSet.h"

#include "memtable/DataSource.h"
#include "memtable/FieldValue.h"
#include "memtable/FilterExpression.h"
#include "memtable/RecordStore.h"
#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

#include <algorithm>

namespace {

// Parts are trimmed and blank ones dropped, so " A ;;B; " gives A and B. Text without a usable
// name gives an empty list.
QStringList SplitNames(const QString& names)
{
    QStringList out;
    for (const QString& part : names.split(u';', Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// An invalid QVariant is the empty value: two empties are equal, an empty and a filled one are
// not. Variants must agree in type as well as value, so the number 1 and the text "1" differ. Post
// uses this to spot an edit that changed nothing, MasterChanged to spot an unchanged link.
bool StoredEqual(const QVariant& a, const QVariant& b, TFieldType type)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (type == ftVariant)
        return a.metaType() == b.metaType() && a == b;
    return CompareStoredValues(a, b, type, false) == 0;
}

[[noreturn]] void RaiseDb(const QString& message)
{
    throw EDatabaseError(message);
}

} // namespace

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner), m_fieldDefs(this), m_fields(this), m_view(std::make_unique<TDataView>())
{}

TDataSet::~TDataSet()
{
    // Master signals and the store's cursor list both lead back to this object, so both links are
    // cut before the fields are destroyed.
    for (const auto& c : m_masterConnections)
        disconnect(c);
    if (m_store)
        m_store->cursors.removeOne(this);
    // Each field leaves the list and loses its dataset pointer before it is deleted, so nothing it
    // does while dying can reach a half-destroyed dataset.
    while (!m_fields.m_list.isEmpty()) {
        TField* f = m_fields.m_list.takeLast();
        f->m_dataSet = nullptr;
        delete f;
    }
}

// --- structure

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (TField* f : m_fields)
        names << f->FieldName();
    return names;
}

QVariant TDataSet::FieldValues(const QString& fieldNames) const
{
    // One name gives the bare value, several give a list in the same order: "A" yields the value
    // of A, "A;B" a list of two.
    const QStringList names = SplitNames(fieldNames);
    if (names.size() == 1)
        return FieldByName(names[0])->Value();
    QVariantList values;
    for (const QString& n : names)
        values << FieldByName(n)->Value();
    return values;
}

void TDataSet::SetFieldValues(const QString& fieldNames, const QVariant& values)
{
    const QStringList names = SplitNames(fieldNames);
    if (names.size() == 1) {
        FieldByName(names[0])->SetValue(values);
        return;
    }
    // The count is checked before the first assignment. A value refused later in the loop leaves
    // the earlier fields already set in the edit buffer.
    const QVariantList list = values.toList();
    if (list.size() != names.size())
        RaiseDb(QStringLiteral("Invalid number of values for '%1'").arg(fieldNames));
    for (int i = 0; i < names.size(); ++i)
        FieldByName(names[i])->SetValue(list[i]);
}

// Turns the field definitions into fields that outlast Close: they are not marked m_defaultField
// as those from BindFields are, so FreeDefaultFields keeps them. A name that already has a field
// is skipped.
void TDataSet::CreateFields()
{
    CheckInactive();
    for (int i = 0; i < m_fieldDefs.Count(); ++i) {
        const TFieldDef* d = m_fieldDefs[i];
        if (m_fields.FindField(d->Name()))
            continue;
        TField* f = TField::CreateField(d->DataType());
        f->m_fieldName = d->Name();
        f->m_size = d->Size();
        f->m_required = d->Required();
        if (d->InternalCalcField())
            f->m_fieldKind = fkInternalCalc;
        f->m_dataSet = this;
        m_fields.Add(f);
    }
}

// --- open and close

void TDataSet::CheckActive() const
{
    if (!Active())
        RaiseDb(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const
{
    if (Active())
        RaiseDb(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::SetActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

// Leaves the old store's cursor list but does not join the new one's; InternalOpen does that. The
// view holds a raw pointer to the layout inside the store, so the pointer has to move with it.
void TDataSet::SetStore(std::shared_ptr<TRecordStore> store)
{
    if (m_store == store)
        return;
    if (m_store)
        m_store->cursors.removeOne(this);
    m_store = std::move(store);
    m_view->layout = m_store ? &m_store->layout : nullptr;
}

void TDataSet::BuildStoreFromDefs()
{
    // Without definitions, they are first derived from the persistent stored fields; a field that
    // is not stored gets no column.
    if (m_fieldDefs.Count() == 0) {
        for (TField* f : m_fields) {
            if (f->IsStored() && !f->m_defaultField) {
                TFieldDef* d = m_fieldDefs.Add(f->FieldName(), f->DataType(), f->Size(), f->Required());
                d->SetInternalCalcField(f->FieldKind() == fkInternalCalc);
            }
        }
    }
    // The new store is completed before SetStore puts it in place, so an unsupported type raises
    // with the old store still attached. The versioning setting carries over from the old one.
    auto store = std::make_shared<TRecordStore>();
    if (m_store)
        store->versioning = m_store->versioning;
    for (int i = 0; i < m_fieldDefs.Count(); ++i) {
        const TFieldDef* d = m_fieldDefs[i];
        if (!IsSupportedFieldType(d->DataType()))
            RaiseDb(QStringLiteral("Field '%1' is of an unsupported type").arg(d->Name()));
        store->columns.push_back({d->Name(), d->DataType(), d->Size(), d->Required(), d->InternalCalcField()});
    }
    // Persistent fields missing from the definitions get a column too; otherwise BindFields would
    // raise "not found" for them.
    for (TField* f : m_fields) {
        if (f->IsStored() && !f->m_defaultField && store->ColumnIndex(f->FieldName()) < 0)
            store->columns.push_back(
                {f->FieldName(), f->DataType(), f->Size(), f->Required(), f->FieldKind() == fkInternalCalc});
    }
    SetStore(store);
}

void TDataSet::BindFields()
{
    bool persistent = false;
    for (TField* f : m_fields)
        if (!f->m_defaultField)
            persistent = true;
    // One persistent field is enough to switch off the default fields; a column that has no field
    // of its own then stays without one.
    if (!persistent) {
        for (const TColumn& c : m_store->columns) {
            if (m_fields.FindField(c.name))
                continue;
            TField* f = TField::CreateField(c.type);
            f->m_fieldName = c.name;
            f->m_size = c.size;
            f->m_required = c.required;
            if (c.internalCalc)
                f->m_fieldKind = fkInternalCalc;
            f->m_dataSet = this;
            f->m_defaultField = true;
            m_fields.Add(f);
        }
    }
    // m_slot has two numberings: a stored field gets its column index, the others count from 0 in
    // the calculated buffer. With columns A and B and the fields B, X (calculated), A, Y
    // (calculated), the slots are 1, 0, 0, 1. IsStored must therefore be asked before a slot is
    // used as an index.
    int calc = 0;
    for (TField* f : m_fields) {
        if (f->IsStored()) {
            const int col = m_store->ColumnIndex(f->FieldName());
            if (col < 0)
                RaiseDb(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
            // The storage class has to agree, not the exact type, so a field may differ from its
            // column as long as both hold their values the same way.
            if (StorageClassOf(m_store->columns[size_t(col)].type) != StorageClassOf(f->DataType()))
                RaiseDb(QStringLiteral("Type mismatch for field '%1'").arg(f->FieldName()));
            f->m_slot = col;
        } else {
            f->m_slot = calc++;
        }
    }
    m_calcSlots = calc;
    m_calcBuffer.assign(size_t(calc), QVariant());
    m_editBuffer.assign(m_store->columns.size(), QVariant());
}

void TDataSet::InternalOpen()
{
    // A store put in place by SetStore is kept with its records; without one an empty store is
    // built. The cursor joins the store's list last, when BindFields can no longer raise.
    if (!m_store)
        BuildStoreFromDefs();
    BindFields();
    if (!m_store->cursors.contains(this))
        m_store->cursors.append(this);
}

void TDataSet::InternalClose()
{
    if (m_store)
        m_store->cursors.removeOne(this);
    // The store and its records are freed here unless something else still holds the shared
    // pointer.
    m_store.reset();
}

void TDataSet::FreeDefaultFields()
{
    // Walks backwards so that removing a field does not shift those still to visit. Persistent
    // fields stay with slot -1, which GetFieldValue answers with Null.
    for (int i = m_fields.Count() - 1; i >= 0; --i) {
        TField* f = m_fields.m_list[i];
        if (f->m_defaultField) {
            m_fields.m_list.removeAt(i);
            f->m_dataSet = nullptr;
            delete f;
        } else {
            f->m_slot = -1;
        }
    }
    m_fields.Rehash();
}

void TDataSet::ClearView()
{
    m_view->rows.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    m_calcValid = false;
    m_calcRecord = nullptr;
}

void TDataSet::Open()
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(this);
    // From here an exception must leave the dataset closed, so state, view, store link and default
    // fields are all put back. BeforeOpen runs before this guard, and AfterOpen after its
    // dismissal, so a failing AfterOpen handler leaves the dataset open.
    auto undo = ScopeExit([&] {
        m_state = dsInactive;
        ClearView();
        if (m_store)
            m_store->cursors.removeOne(this);
        m_store.reset();
        m_filterExpr.reset();
        FreeDefaultFields();
    });
    InternalOpen();
    // The order matters: filter, sort keys and master values refer to bound fields, and
    // RebuildView needs all three ready, since AcceptRecord tests the filter and the link and Sort
    // uses the keys.
    m_state = dsBrowse;
    CompileFilter();
    ApplyOrder();
    ReadMasterValues();
    RebuildView(nullptr);
    DoAfterOpenCursor();
    undo.Dismiss();
    Emit(&TDataSet::StateChanged);
    Emit(&TDataSet::LayoutChanged);
    Emit(&TDataSet::DataSetChanged);
    if (AfterOpen)
        AfterOpen(this);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(this);
    // A pending edit is thrown away here, not posted; a BeforeClose handler is the last place to
    // post it.
    m_editRecord = nullptr;
    m_modified = false;
    m_state = dsInactive;
    InternalClose();
    ClearView();
    m_filterExpr.reset();
    m_masterLinked = false;
    FreeDefaultFields();
    Emit(&TDataSet::StateChanged);
    Emit(&TDataSet::DataSetChanged);
    Emit(&TDataSet::LayoutChanged);
    if (AfterClose)
        AfterClose(this);
}

bool TDataSet::IsEmpty() const
{
    return !Active() || m_view->rows.empty();
}

void TDataSet::SetReadOnly(bool value)
{
    m_readOnly = value;
}
bool TDataSet::CanModify() const
{
    return Active() && !m_readOnly;
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        RaiseDb(QStringLiteral("Cannot modify a read-only dataset"));
}

// --- notifications

void TDataSet::Emit(void (TDataSet::*signal)())
{
    // While controls are disabled the signal itself is dropped, and one flag records that
    // something happened, however many signals come.
    if (m_disableCount > 0) {
        m_pendingNotify = true;
        return;
    }
    (this->*signal)();
}

void TDataSet::EmitRow(void (TDataSet::*signal)(int), int row)
{
    if (m_disableCount > 0) {
        m_pendingNotify = true;
        return;
    }
    (this->*signal)(row);
}

void TDataSet::EmitRecordChanged(TField* field)
{
    if (m_disableCount > 0) {
        m_pendingNotify = true;
        return;
    }
    emit RecordChanged(field);
}

void TDataSet::NotifyDataSetChanged()
{
    Emit(&TDataSet::DataSetChanged);
}

void TDataSet::DisableControls()
{
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    // Calls nest, and the last one stands in for all that was held back with one StateChanged and
    // one DataSetChanged. Row signals are not replayed, so a listener has to read the rows again
    // on DataSetChanged. The flag is cleared first, so that signals held back by a handler are
    // noted afresh.
    if (--m_disableCount == 0 && m_pendingNotify) {
        m_pendingNotify = false;
        emit StateChanged();
        emit DataSetChanged();
    }
}

void TDataSet::SetStateInternal(TDataSetState value)
{
    if (m_state == value)
        return;
    m_state = value;
    Emit(&TDataSet::StateChanged);
}

// --- active record values

TRecord* TDataSet::CurrentRecord() const
{
    if (m_pos < 0 || m_pos >= int(m_view->rows.size()))
        return nullptr;
    return m_view->rows[size_t(m_pos)];
}

const QVariant* TDataSet::ActiveStored() const
{
    // Gives the raw values the current state works on. Browsing has no such buffer, and null tells
    // GetFieldValue to decode from the store.
    switch (m_state) {
    case dsEdit:
    case dsInsert: return m_editBuffer.data();
    case dsCalcFields:
    case dsFilter: return m_tempStored;
    default: return nullptr;
    }
}

void TDataSet::CalculateInto(const QVariant* stored, std::vector<QVariant>& calc) const
{
    calc.assign(size_t(m_calcSlots), QVariant());
    if (m_calcSlots == 0 || !stored)
        return;
    // The dataset briefly enters dsCalcFields with the temporary pointers on this record, so that
    // field reads and writes inside OnCalcFields land here and not on the current record. The old
    // state and pointers are saved because a calculation can start inside a filter or an edit, and
    // the guard puts them back even when a handler throws.
    auto* self = const_cast<TDataSet*>(this);
    const TDataSetState savedState = m_state;
    const QVariant* savedStored = m_tempStored;
    std::vector<QVariant>* savedCalc = m_tempCalc;
    self->m_state = dsCalcFields;
    m_tempStored = stored;
    m_tempCalc = &calc;
    auto restore = [&] {
        self->m_state = savedState;
        m_tempStored = savedStored;
        m_tempCalc = savedCalc;
    };
    const auto cleanup = ScopeExit([&] { restore(); });
    // Lookups are filled in field order before OnCalcFields, so the handler can read them. A
    // lookup whose key is set by OnCalcFields finds that key still empty and gives Null.
    for (TField* f : m_fields) {
        if (f->Lookup())
            calc[size_t(f->m_slot)] = ToStoredValue(LookupValue(f), f->DataType(), f->Size(), f->FieldName());
        else if (f->FieldKind() == fkCalculated && f->DataType() == ftVariant)
            calc[size_t(f->m_slot)] = Null();
    }
    if (OnCalcFields)
        OnCalcFields(self);
}

QVariant TDataSet::ComputedValue(const QVariant* stored, const TField* field) const
{
    // All calculated fields, OnCalcFields included, are worked out for this one value and nothing
    // is cached, so a call per row and field is costly.
    std::vector<QVariant> calc;
    CalculateInto(stored, calc);
    return ToFieldValue(calc[size_t(field->m_slot)], field->DataType());
}

QVariant TDataSet::LookupValue(const TField* field) const
{
    TDataSet* lookup = field->LookupDataSet();
    if (!lookup || !lookup->Active())
        return Null();
    const QStringList keys = SplitNames(field->KeyFields());
    QVariantList keyValues;
    for (const QString& k : keys) {
        // One empty key value ends the lookup with Null before any search, so it never finds a row
        // whose own key is empty.
        const QVariant v = FieldByName(k)->Value();
        if (IsEmptyValue(v))
            return Null();
        keyValues << v;
    }
    if (keys.isEmpty())
        return Null();
    return lookup->Lookup(field->LookupKeyFields(), keyValues.size() == 1 ? keyValues[0] : QVariant(keyValues),
                          field->LookupResultField());
}

QVariant TDataSet::GetFieldValue(const TField* field) const
{
    const int slot = field->m_slot;
    if (m_state == dsInactive || slot < 0)
        return Null();
    if (m_state == dsCalcFields) {
        if (field->IsStored())
            return m_tempStored ? ToFieldValue(m_tempStored[slot], field->DataType()) : Null();
        return ToFieldValue((*m_tempCalc)[size_t(slot)], field->DataType());
    }
    if (m_state == dsFilter) {
        if (field->IsStored())
            return ToFieldValue(m_tempStored[slot], field->DataType());
        // A filter handler that reads several calculated fields pays for one calculation per
        // record: AcceptRecord clears the flag for each record it tests.
        if (!m_tempCalcValid) {
            CalculateInto(m_tempStored, m_tempCalcBuffer);
            m_tempCalcValid = true;
        }
        return ToFieldValue(m_tempCalcBuffer[size_t(slot)], field->DataType());
    }
    // The key is the current record while browsing and null in edit or insert, where values come
    // from the edit buffer. Null also marks the buffer's entry in the calculation cache, so
    // whatever changes the buffer must clear m_calcValid, as SetFieldValue, Edit and
    // BeginInsertAppend do.
    const TRecord* key = m_state == dsBrowse ? CurrentRecord() : nullptr;
    if (m_state == dsBrowse && !key)
        return Null();
    if (key && field->IsStored())
        return ToFieldValue(m_store->Value(key, slot), field->DataType());
    const QVariant* stored = ActiveStored();
    if (!key && !stored)
        return Null();
    if (!key && field->IsStored())
        return ToFieldValue(stored[slot], field->DataType());
    if (!m_calcValid || m_calcRecord != key) {
        std::vector<QVariant> decoded;
        if (key) {
            decoded = m_store->Values(key);
            stored = decoded.data();
        }
        CalculateInto(stored, m_calcBuffer);
        m_calcValid = true;
        m_calcRecord = key;
    }
    return ToFieldValue(m_calcBuffer[size_t(slot)], field->DataType());
}

void TDataSet::CheckEditing(const TField* field) const
{
    if (m_state != dsEdit && m_state != dsInsert)
        RaiseDb(QStringLiteral("Dataset not in edit or insert mode"));
    if (!field->IsStored())
        RaiseDb(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
}

void TDataSet::SetFieldValue(TField* field, const QVariant& value)
{
    CheckActive();
    // During a calculation the rule is reversed: fields without a column may be set and stored
    // ones may not.
    if (m_state == dsCalcFields) {
        if (field->IsStored())
            RaiseDb(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
        (*m_tempCalc)[size_t(field->m_slot)] =
            ToStoredValue(value, field->DataType(), field->Size(), field->FieldName());
        return;
    }
    CheckEditing(field);
    if (field->ReadOnly())
        RaiseDb(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
    // Conversion comes first, so a value that does not fit raises with the buffer unchanged. The
    // new value is in the buffer before OnValidate so that the handler can read it, and an
    // exception from the handler puts the old one back. m_modified, OnChange and the signal follow
    // after acceptance.
    QVariant stored = ToStoredValue(value, field->DataType(), field->Size(), field->FieldName());
    QVariant& slot = m_editBuffer[size_t(field->m_slot)];
    QVariant old = std::move(slot);
    slot = std::move(stored);
    if (field->OnValidate) {
        auto undo = ScopeExit([&] { m_editBuffer[size_t(field->m_slot)] = std::move(old); });
        field->OnValidate(field);
        undo.Dismiss();
    }
    m_modified = true;
    m_calcValid = false;
    if (field->OnChange)
        field->OnChange(field);
    EmitRecordChanged(field);
}

QVariant TDataSet::GetOldFieldValue(const TField* field) const
{
    if (!Active() || !field->IsStored() || field->m_slot < 0)
        return Null();
    // In edit mode the record itself still holds the values from before the edit, since changes
    // live in the buffer. If the store keeps an original for the record, that one is read instead.
    // Insert mode gives Null.
    const TRecord* rec = nullptr;
    if (m_state == dsEdit)
        rec = m_editRecord;
    else if (m_state == dsBrowse)
        rec = CurrentRecord();
    if (!rec)
        return Null();
    if (const TRecord* original = m_store->Original(rec))
        return ToFieldValue(m_store->Value(original, field->m_slot), field->DataType());
    return ToFieldValue(m_store->Value(rec, field->m_slot), field->DataType());
}

// --- view

bool TDataSet::AcceptRecord(const TRecord* rec) const
{
    // The master link applies even when m_filtered is off. An empty master value or an empty
    // detail column matches nothing, so a master row without a key shows no detail rows, not even
    // those with an empty key.
    if (m_masterLinked) {
        for (size_t i = 0; i < m_detailColumns.size(); ++i) {
            const QVariant& m = m_masterValues[i];
            const int col = m_detailColumns[i];
            if (!m.isValid() || !m_store->layout.HasValue(rec, col))
                return false;
            if (m_store->layout.CompareWith(rec, col, m, false) != 0)
                return false;
        }
    }
    if (!m_filtered)
        return true;
    // A record must pass both the filter text and the handler. The text is tested first, so the
    // handler does not see records the text turned down.
    if (m_filterExpr) {
        const bool ok = m_filterExpr->Evaluate(m_store->layout, rec, [this](const TRecord* r, const TField* f) {
            const std::vector<QVariant> values = m_store->Values(r);
            return ComputedValue(values.data(), f);
        });
        if (!ok)
            return false;
    }
    if (m_onFilterRecord) {
        auto* self = const_cast<TDataSet*>(this);
        const TDataSetState savedState = m_state;
        const QVariant* savedStored = m_tempStored;
        const bool savedValid = m_tempCalcValid;
        const std::vector<QVariant> values = m_store->Values(rec);
        // In dsFilter, field reads go to this record's decoded values, so the handler can use
        // fields as if the record were current. The saved values let the test run inside another
        // filter or calculation.
        self->m_state = dsFilter;
        m_tempStored = values.data();
        m_tempCalcValid = false;
        bool accept = true;
        const auto cleanup = ScopeExit([&] {
            self->m_state = savedState;
            m_tempStored = savedStored;
            m_tempCalcValid = savedValid;
        });
        m_onFilterRecord(self, accept);
        return accept;
    }
    return true;
}

void TDataSet::RebuildView(const TRecord* keep)
{
    m_view->rows.clear();
    if (m_store) {
        for (TRecord* rec : m_store->records)
            if (!rec->deleted && AcceptRecord(rec))
                m_view->rows.push_back(rec);
    }
    m_view->Sort();
    // Looked up after sorting, when the rows have their final places. A kept record that is no
    // longer visible sends the cursor to the first row with m_bof set.
    const int pos = keep ? m_view->Find(keep) : -1;
    if (pos >= 0) {
        m_pos = pos;
        m_bof = m_eof = false;
    } else {
        m_pos = m_view->rows.empty() ? -1 : 0;
        m_bof = true;
        m_eof = m_view->rows.empty();
    }
    m_calcValid = false;
}

void TDataSet::ResyncView(bool keepPosition)
{
    // CurrentRecord is read before RebuildView empties the rows. The record pointer, not the row
    // number, carries the position across a new sort or filter.
    RebuildView(keepPosition ? CurrentRecord() : nullptr);
    Emit(&TDataSet::DataSetChanged);
}

void TDataSet::Refresh()
{
    // A pending edit is posted or dropped first, because RebuildView tests and sorts stored values
    // and does not look at the edit buffer.
    CheckBrowseMode();
    if (BeforeRefresh)
        BeforeRefresh(this);
    ReadMasterValues();
    RebuildView(CurrentRecord());
    Emit(&TDataSet::DataSetChanged);
    if (AfterRefresh)
        AfterRefresh(this);
}

void TDataSet::StoreRecordInserted(TRecord* rec)
{
    if (!AcceptRecord(rec))
        return;
    // The two signals enclose the change, so a listener hears of it while the old rows are still
    // in place. m_pos moves along to stay on its record: with the cursor on row 4, an insert at 2
    // makes it 5.
    const int pos = m_view->InsertPosition(rec);
    EmitRow(&TDataSet::RowAboutToBeInserted, pos);
    m_view->rows.insert(m_view->rows.begin() + pos, rec);
    if (m_pos < 0) {
        m_pos = 0;
        m_bof = m_eof = false;
    } else if (pos <= m_pos) {
        ++m_pos;
    }
    EmitRow(&TDataSet::RowInserted, pos);
}

void TDataSet::StoreRecordChanging(TRecord* rec)
{
    // Has to run before the record's values change, while the view's order still fits it;
    // StoreRecordChanged needs the old place. -1 means the record was not in the view.
    m_changingPos = m_view->Find(rec);
    m_changingCurrent = m_changingPos >= 0 && m_changingPos == m_pos;
}

void TDataSet::StoreRecordChanged(TRecord* rec)
{
    const int old = m_changingPos;
    const bool wasCurrent = m_changingCurrent;
    m_changingPos = -1;
    m_changingCurrent = false;
    m_calcValid = false;
    const bool accept = AcceptRecord(rec);
    // A record that was hidden and now passes the filter is a plain insert for this view.
    if (old < 0) {
        if (accept)
            StoreRecordInserted(rec);
        return;
    }
    auto& rows = m_view->rows;
    // The new place is worked out with the record taken out, so that it is not compared with
    // itself. In A, C, E, a C that becomes F leaves A, E and gets place 2; the old place was 1, so
    // a removal at 1 and an insert at 2 are reported. A record that is no longer accepted gets -1
    // and is just removed.
    rows.erase(rows.begin() + old);
    const int np = accept ? m_view->InsertPosition(rec) : -1;
    if (np == old) {
        rows.insert(rows.begin() + np, rec);
        EmitRow(&TDataSet::RowChanged, np);
        if (wasCurrent && m_state == dsBrowse)
            EmitRecordChanged(nullptr);
        return;
    }
    // the row leaves its place: report the removal with the view as it was
    rows.insert(rows.begin() + old, rec);
    EmitRow(&TDataSet::RowAboutToBeRemoved, old);
    rows.erase(rows.begin() + old);
    // Rows behind the gap move up by one. When the current record itself went, the cursor keeps
    // its row number and so stands on the next record, or steps back to the new last one.
    if (old < m_pos)
        --m_pos;
    if (m_pos >= int(rows.size()))
        m_pos = int(rows.size()) - 1;
    if (rows.empty()) {
        m_pos = -1;
        m_bof = m_eof = true;
    }
    EmitRow(&TDataSet::RowRemoved, old);
    if (!accept)
        return;
    const int pos = m_view->InsertPosition(rec);
    EmitRow(&TDataSet::RowAboutToBeInserted, pos);
    rows.insert(rows.begin() + pos, rec);
    // A record that was current takes the cursor along to its new place; otherwise the cursor
    // stays on its own record.
    if (wasCurrent || m_pos < 0) {
        m_pos = pos;
        m_bof = m_eof = false;
    } else if (pos <= m_pos) {
        ++m_pos;
    }
    EmitRow(&TDataSet::RowInserted, pos);
}

void TDataSet::StoreRecordRemoved(TRecord* rec)
{
    // The record under edit can be deleted through another cursor on the same store; the edit then
    // has nothing left to post to and is given up. Delete clears m_editRecord beforehand, so its
    // own edit does not pass through here.
    if (m_editRecord == rec && m_state == dsEdit) {
        m_editRecord = nullptr;
        m_modified = false;
        m_state = dsBrowse;
        Emit(&TDataSet::StateChanged);
    }
    const int pos = m_view->Find(rec);
    // The cache is keyed by the record's address, which must not be matched again once the record
    // is gone.
    if (m_calcRecord == rec) {
        m_calcRecord = nullptr;
        m_calcValid = false;
    }
    if (pos < 0)
        return;
    auto& rows = m_view->rows;
    EmitRow(&TDataSet::RowAboutToBeRemoved, pos);
    rows.erase(rows.begin() + pos);
    if (pos < m_pos)
        --m_pos;
    if (m_pos >= int(rows.size()))
        m_pos = int(rows.size()) - 1;
    if (rows.empty()) {
        m_pos = -1;
        m_bof = m_eof = true;
    }
    EmitRow(&TDataSet::RowRemoved, pos);
}

void TDataSet::StoreReset()
{
    // Edits are dropped without posting and the cursor goes to the first row, because no earlier
    // record pointer may be relied on after a reset.
    if (m_state == dsEdit || m_state == dsInsert) {
        m_editRecord = nullptr;
        m_modified = false;
        m_state = dsBrowse;
        Emit(&TDataSet::StateChanged);
    }
    m_calcRecord = nullptr;
    RebuildView(nullptr);
    Emit(&TDataSet::DataSetChanged);
}

// --- navigation

void TDataSet::MoveTo(int row)
{
    // Changes the position alone; the callers set m_bof and m_eof and send the events.
    m_pos = row;
    m_calcValid = false;
}

void TDataSet::First()
{
    CheckBrowseMode();
    if (BeforeScroll)
        BeforeScroll(this);
    const int before = m_pos;
    MoveTo(m_view->rows.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view->rows.empty();
    // Scrolled goes out when the row really changes, while BeforeScroll and AfterScroll run on
    // each call.
    if (before != m_pos)
        Emit(&TDataSet::Scrolled);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    if (BeforeScroll)
        BeforeScroll(this);
    const int before = m_pos;
    MoveTo(int(m_view->rows.size()) - 1);
    m_eof = true;
    m_bof = m_view->rows.empty();
    if (before != m_pos)
        Emit(&TDataSet::Scrolled);
    if (AfterScroll)
        AfterScroll(this);
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    if (distance == 0)
        return 0;
    if (BeforeScroll)
        BeforeScroll(this);
    const int count = int(m_view->rows.size());
    int moved = 0;
    if (distance > 0) {
        // A step past the end stops on the last row and sets m_eof: with 5 rows and the cursor on
        // row 3, MoveBy(3) moves 1. Landing exactly on the last row does not set it; the next
        // MoveBy(1) moves 0 and does, which is what ends a loop of Next calls.
        if (count == 0 || m_pos + distance >= count) {
            moved = count == 0 ? 0 : count - 1 - m_pos;
            m_eof = true;
        } else {
            moved = distance;
            m_eof = false;
        }
        if (moved > 0)
            m_bof = false;
    } else {
        // The mirror case: from row 1, MoveBy(-3) moves -1 to row 0 and sets m_bof.
        if (count == 0 || m_pos + distance < 0) {
            moved = count == 0 ? 0 : -m_pos;
            m_bof = true;
        } else {
            moved = distance;
            m_bof = false;
        }
        if (moved < 0)
            m_eof = false;
    }
    if (moved != 0) {
        MoveTo(m_pos + moved);
        Emit(&TDataSet::Scrolled);
    }
    if (AfterScroll)
        AfterScroll(this);
    return moved;
}

void TDataSet::Next()
{
    if (Active())
        MoveBy(1);
    else
        CheckActive();
}
void TDataSet::Prior()
{
    if (Active())
        MoveBy(-1);
    else
        CheckActive();
}

int TDataSet::RecordCount() const
{
    return Active() ? int(m_view->rows.size()) : 0;
}

int TDataSet::RecNo() const
{
    // Counts from 1; -1 stands for no row and for a record still being inserted, which has no
    // place yet.
    if (!Active() || m_state == dsInsert || m_pos < 0)
        return -1;
    return m_pos + 1;
}

void TDataSet::SetRecNo(int value)
{
    CheckBrowseMode();
    const int count = int(m_view->rows.size());
    if (count == 0)
        return;
    // Numbers out of range are clamped: with 5 rows, 0 goes to the first and 99 to the last.
    // Unlike First and Last, a move made here clears m_bof and m_eof even at the ends.
    const int target = qBound(0, value - 1, count - 1);
    if (target == m_pos)
        return;
    if (BeforeScroll)
        BeforeScroll(this);
    MoveTo(target);
    m_bof = m_eof = false;
    Emit(&TDataSet::Scrolled);
    if (AfterScroll)
        AfterScroll(this);
}

int TDataSet::CurrentRow() const
{
    return Active() ? m_pos : -1;
}

// --- bookmarks

TBookmark TDataSet::GetBookmark() const
{
    // A new record is not in the store until Post, so insert mode gives the null bookmark, which
    // GotoBookmark refuses.
    if (m_state == dsInsert)
        return TBookmark();
    const TRecord* r = CurrentRecord();
    return r ? TBookmark(r->id) : TBookmark();
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    CheckBrowseMode();
    // Looked up after CheckBrowseMode, whose posting may reorder rows or hide the record. The
    // record must exist and be visible, so one that the filter hides raises as well.
    const TRecord* rec = (m_store && !bookmark.IsNull()) ? m_store->Find(bookmark.Id()) : nullptr;
    const int pos = (rec && !rec->deleted) ? m_view->Find(rec) : -1;
    if (pos < 0)
        RaiseDb(QStringLiteral("Record not found"));
    if (BeforeScroll)
        BeforeScroll(this);
    MoveTo(pos);
    m_bof = m_eof = false;
    Emit(&TDataSet::Scrolled);
    if (AfterScroll)
        AfterScroll(this);
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    if (!Active() || bookmark.IsNull() || !m_store)
        return false;
    const TRecord* rec = m_store->Find(bookmark.Id());
    return rec && !rec->deleted && m_view->Find(rec) >= 0;
}

int TDataSet::CompareBookmarks(TBookmark a, TBookmark b) const
{
    if (a == b)
        return 0;
    // Null comes before everything else, then ids the store does not know, then records in the
    // view's order, which need not be the order of their ids.
    if (a.IsNull())
        return -1;
    if (b.IsNull())
        return 1;
    const TRecord* ra = m_store ? m_store->Find(a.Id()) : nullptr;
    const TRecord* rb = m_store ? m_store->Find(b.Id()) : nullptr;
    if (!ra || !rb)
        return ra ? 1 : (rb ? -1 : 0);
    return m_view->Compare(ra, rb) < 0 ? -1 : 1;
}

// --- search

namespace {

// A case-insensitive whole or leading match with a plain loop over ASCII, where a scan
// spends its time; any other letter goes to QString's compare. Case folding keeps a text's
// length in code units, so texts of another length never match whole.
char16_t UnitAt(QLatin1String s, qsizetype i)
{
    // The cast through uchar keeps a byte above 127 positive: with a signed char, 0xE9 would
    // otherwise widen to 0xFFE9 instead of 0x00E9.
    return char16_t(uchar(s.data()[i]));
}
char16_t UnitAt(QStringView s, qsizetype i)
{
    return s.utf16()[i];
}

bool TextMatchesIgnoringCase(const TTextView& text, const QString& key, bool partial)
{
    const qsizetype n = key.size();
    // A leading match needs a text at least as long as the key, a whole match one of equal length.
    // The check also keeps the loop below inside both texts.
    if (partial ? text.size < n : text.size != n)
        return false;
    const char16_t* b = reinterpret_cast<const char16_t*>(key.utf16());
    return text.Visit([&](auto view) {
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t x = UnitAt(view, i);
            const char16_t y = b[i];
            if (x == y)
                continue;
            // At the first unequal pair with a unit beyond ASCII, Qt compares the whole text from
            // its start. ASCII capitals are folded by adding 32, as from A (65) to a (97).
            if (x >= 128 || y >= 128)
                return partial ? view.startsWith(key, Qt::CaseInsensitive)
                               : view.compare(key, Qt::CaseInsensitive) == 0;
            const char16_t lx = x >= u'A' && x <= u'Z' ? char16_t(x + 32) : x;
            const char16_t ly = y >= u'A' && y <= u'Z' ? char16_t(y + 32) : y;
            if (lx != ly)
                return false;
        }
        return true;
    });
}

} // namespace

int TDataSet::FindRow(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) const
{
    CheckActive();
    const QStringList names = SplitNames(keyFields);
    if (names.isEmpty())
        RaiseDb(QStringLiteral("No key fields given"));
    QVariantList values;
    // A single key may come bare or as a list of one; for several names the list must hold one
    // value for each.
    if (names.size() == 1) {
        if (keyValues.typeId() == QMetaType::QVariantList && keyValues.toList().size() == 1)
            values = keyValues.toList();
        else
            values << keyValues;
    } else {
        values = keyValues.toList();
        if (values.size() != names.size())
            RaiseDb(QStringLiteral("Invalid number of key values for '%1'").arg(keyFields));
    }
    const bool ci = options.testFlag(loCaseInsensitive);
    const bool partial = options.testFlag(loPartialKey);
    // Each key is prepared once per search, so that testing a row needs no further conversion of
    // the key.
    struct Matcher
    {
        const TField* field;
        int col;
        TFieldType type;
        QVariant key;
        QVariant raw;
        bool empty;
        bool text;
        bool computed;
    };
    std::vector<Matcher> ms;
    for (int i = 0; i < names.size(); ++i) {
        const TField* f = FieldByName(names[i]);
        Matcher m{f,         f->IsStored() ? f->m_slot : -1, f->DataType(), QVariant(),
                  values[i], IsEmptyValue(values[i]),        false,         !f->IsStored()};
        // An empty key value is a valid search and finds rows whose field is empty. For a text
        // field the key is turned into text, so the number 12 finds "12"; variants keep the raw
        // value.
        if (!m.empty) {
            if (IsStringFieldType(m.type)) {
                m.text = true;
                m.key = values[i].typeId() == QMetaType::QString ? values[i].toString() : VarToStr(values[i]);
            } else if (m.type != ftVariant) {
                try {
                    m.key = ToStoredValue(values[i], m.type, 0, f->FieldName());
                } catch (const Exception&) {
                    return -1; // no row can hold a value that is not of the field's type
                }
            }
        }
        ms.push_back(std::move(m));
    }
    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const TRowLayout& layout = m_store->layout;
    auto matches = [&](const TRecord* rec) {
        for (const Matcher& m : ms) {
            if (m.text && !m.computed) {
                // a stored text is read in place
                if (!layout.HasValue(rec, m.col))
                    return false;
                const TTextView s = layout.Text(rec, m.col);
                const QString& k = *static_cast<const QString*>(m.key.constData());
                if (ci) {
                    if (!TextMatchesIgnoringCase(s, k, partial))
                        return false;
                } else if (partial ? !s.StartsWith(k, cs) : s.Compare(TTextView{k.utf16(), k.size(), false}, cs) != 0) {
                    return false;
                }
                continue;
            }
            QVariant v;
            // A computed field is worked out again for each row tested, and its value is brought
            // back to the stored form so that it can be compared with the key.
            if (m.computed) {
                const std::vector<QVariant> values = m_store->Values(rec);
                v = ComputedValue(values.data(), m.field);
                if (!IsEmptyValue(v) && !m.text && m.type != ftVariant)
                    v = ToStoredValue(v, m.type, 0, QString());
            } else {
                v = layout.Value(rec, m.col);
            }
            if (m.empty) {
                if (!IsEmptyValue(v))
                    return false;
                continue;
            }
            if (IsEmptyValue(v))
                return false;
            if (m.text) {
                const QString& s = *static_cast<const QString*>(v.constData());
                const QString& k = *static_cast<const QString*>(m.key.constData());
                if (ci) {
                    if (!TextMatchesIgnoringCase(TTextView{s.utf16(), s.size(), false}, k, partial))
                        return false;
                } else if (partial ? !s.startsWith(k, cs) : s.compare(k, cs) != 0) {
                    return false;
                }
            } else if (m.type == ftVariant) {
                // A partial key has a meaning for text and variants; values of other types must
                // match whole.
                if (!KeyMatches(v, m.raw, ftVariant, ci, partial))
                    return false;
            } else if (CompareStoredValues(v, m.key, m.type, false) != 0) {
                return false;
            }
        }
        return true;
    };
    const auto& rows = m_view->rows;
    // Binary search when the view is ordered on the key fields (same order and case rule).
    const auto& keys = m_view->keys;
    // The searched fields must be the leading sort keys in the same order. In a view sorted on
    // A;B, a search on A or on A;B can use the order, while one on B scans. Partial, empty,
    // variant and computed keys scan too.
    bool ordered = !partial && ms.size() <= keys.size();
    for (size_t i = 0; ordered && i < ms.size(); ++i)
        ordered = !ms[i].computed && !ms[i].empty && ms[i].type != ftVariant && keys[i].column == ms[i].col
                  && keys[i].caseInsensitive == ci;
    if (ordered) {
        auto cmp = [&](const TRecord* rec) {
            // The sign is turned for a descending key, so that rows standing before the key
            // compare as negative in either direction, as the partition needs.
            for (size_t i = 0; i < ms.size(); ++i) {
                const int c = layout.CompareWith(rec, ms[i].col, ms[i].key, ci);
                if (c != 0)
                    return keys[i].descending ? -c : c;
            }
            return 0;
        };
        // Finds the first row that is not before the key, so among equal rows the topmost is
        // taken, as in the scan below. matches() then confirms the hit by the search's own rules.
        auto it = std::partition_point(rows.begin(), rows.end(), [&](const TRecord* r) { return cmp(r) < 0; });
        if (it != rows.end() && cmp(*it) == 0 && matches(*it))
            return int(it - rows.begin());
        return -1;
    }
    for (size_t i = 0; i < rows.size(); ++i)
        if (matches(rows[i]))
            return int(i);
    return -1;
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    // Edit mode is left first, since posting can move rows and make a row number found earlier
    // wrong. When nothing is found the cursor stays and no scroll event runs, but the edit has
    // already been posted or cancelled.
    CheckBrowseMode();
    const int row = FindRow(keyFields, keyValues, options);
    if (row < 0)
        return false;
    if (BeforeScroll)
        BeforeScroll(this);
    const int before = m_pos;
    MoveTo(row);
    m_bof = m_eof = false;
    if (before != row)
        Emit(&TDataSet::Scrolled);
    if (AfterScroll)
        AfterScroll(this);
    return true;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    // Searches for a whole, case-sensitive match without moving the cursor, ending an edit or
    // running scroll events, so it can be used in the middle of a calculation. One result field
    // gives the bare value, several a list, no match Null.
    const int row = FindRow(keyFields, keyValues, {});
    if (row < 0)
        return Null();
    const QStringList names = SplitNames(resultFields);
    QVariantList out;
    for (const QString& n : names)
        out << RowValue(row, FieldByName(n));
    if (out.size() == 1)
        return out[0];
    return out;
}

// --- rows for models

QVariant TDataSet::RowValue(int row, const TField* field) const
{
    if (!Active() || row < 0 || row >= int(m_view->rows.size()) || field->m_slot < 0)
        return QVariant();
    const TRecord* rec = m_view->rows[size_t(row)];
    // The row being edited shows its unsaved values from the edit buffer; the other rows are read
    // from the store without moving the cursor.
    if (m_state == dsEdit && rec == m_editRecord)
        return GetFieldValue(field);
    if (field->IsStored())
        return ToFieldValue(m_store->Value(rec, field->m_slot), field->DataType());
    const std::vector<QVariant> values = m_store->Values(rec);
    return ComputedValue(values.data(), field);
}

bool TDataSet::RowText(int row, const TField* field, TTextView& text) const
{
    if (!Active() || row < 0 || row >= int(m_view->rows.size()) || field->m_slot < 0 || !field->IsStored())
        return false;
    const TRecord* rec = m_view->rows[size_t(row)];
    // False sends the caller to another way of reading: the edited row has its text in the buffer,
    // and computed, empty or non-text fields have no stored text to point at. On success the view
    // refers to the record's own storage, so it must be used before the record changes.
    if (m_state == dsEdit && rec == m_editRecord)
        return false;
    const TRowLayout& layout = m_store->layout;
    if (!layout.IsText(field->m_slot) || !layout.HasValue(rec, field->m_slot))
        return false;
    text = layout.Text(rec, field->m_slot);
    return true;
}

QString TDataSet::RowDisplayText(int row, const TField* field) const
{
    if (!Active() || row < 0 || row >= int(m_view->rows.size()) || field->m_slot < 0)
        return QString();
    const TRecord* rec = m_view->rows[size_t(row)];
    if (m_state == dsEdit && rec == m_editRecord)
        return field->DisplayText();
    const std::vector<QVariant> values = m_store->Values(rec);
    std::vector<QVariant> calc;
    CalculateInto(values.data(), calc);
    auto* self = const_cast<TDataSet*>(this);
    const TDataSetState savedState = m_state;
    const QVariant* savedStored = m_tempStored;
    std::vector<QVariant>* savedCalc = m_tempCalc;
    // DisplayText reads through the dataset's state, so this row stands in as the record under
    // calculation while it runs, and a text handler that reads other fields gets them from the
    // same row. CalculateInto has already put the old state back, hence the second switch.
    self->m_state = dsCalcFields;
    m_tempStored = values.data();
    m_tempCalc = &calc;
    const auto restore = ScopeExit([&] {
        self->m_state = savedState;
        m_tempStored = savedStored;
        m_tempCalc = savedCalc;
    });
    return field->DisplayText();
}

TUpdateStatus TDataSet::RowUpdateStatus(int row) const
{
    if (!Active() || row < 0 || row >= int(m_view->rows.size()))
        return usUnmodified;
    return m_view->rows[size_t(row)]->status;
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    if (m_state == dsInsert)
        return usInserted;
    const TRecord* r = m_state == dsEdit ? m_editRecord : CurrentRecord();
    return r ? r->status : usUnmodified;
}

// --- editing

void TDataSet::Edit()
{
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    // With no row to edit, a new record is started instead.
    if (m_view->rows.empty()) {
        Insert();
        return;
    }
    CheckCanModify();
    if (BeforeEdit)
        BeforeEdit(this);
    // Taken after BeforeEdit, whose handler may have moved the cursor. The edit works on a decoded
    // copy and the record stays untouched until Post, which is why Cancel has no values to
    // restore.
    TRecord* rec = CurrentRecord();
    m_editBuffer = m_store->Values(rec);
    m_editRecord = rec;
    m_modified = false;
    m_calcValid = false;
    SetStateInternal(dsEdit);
    if (AfterEdit)
        AfterEdit(this);
}

void TDataSet::InitInsertBuffer()
{
    const size_t n = m_store->columns.size();
    m_editBuffer.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_editBuffer[i] = EmptyStoredValue(m_store->columns[i].type);
    // A new detail record starts with its master's key values, so that unless they are changed it
    // passes the link test in AcceptRecord once posted.
    if (m_masterLinked)
        for (size_t i = 0; i < m_detailColumns.size(); ++i)
            m_editBuffer[size_t(m_detailColumns[i])] = m_masterValues[i];
}

void TDataSet::Insert()
{
    BeginInsertAppend(false);
}
void TDataSet::Append()
{
    BeginInsertAppend(true);
}

void TDataSet::BeginInsertAppend(bool append)
{
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    if (BeforeInsert)
        BeforeInsert(this);
    if (BeforeScroll)
        BeforeScroll(this);
    // The place is remembered as the current record's ordinal, with -1 for the end, because the
    // record enters the store in Post. Until then the rows and m_pos stay as they are.
    const TRecord* cur = append ? nullptr : CurrentRecord();
    m_insertBefore = cur ? cur->ordinal : -1;
    InitInsertBuffer();
    m_editRecord = nullptr;
    m_modified = false;
    m_calcValid = false;
    m_bof = false;
    m_eof = append;
    SetStateInternal(dsInsert);
    EmitRecordChanged(nullptr);
    {
        // An exception in OnNewRecord takes the dataset back to browsing, so no half-prepared
        // record stays open.
        auto undo = ScopeExit([&] {
            m_state = dsBrowse;
            m_modified = false;
            Emit(&TDataSet::StateChanged);
        });
        if (OnNewRecord)
            OnNewRecord(this);
        undo.Dismiss();
    }
    if (AfterInsert)
        AfterInsert(this);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::CheckRequiredFields() const
{
    for (TField* f : m_fields) {
        // Post calls this after BeforePost, so a handler can still fill required fields. Read-only
        // fields are left out, since SetFieldValue refuses to fill them.
        if (f->FieldKind() == fkData && f->Required() && !f->ReadOnly() && f->m_slot >= 0
            && IsEmptyValue(m_editBuffer[size_t(f->m_slot)]))
            RaiseDb(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
    }
}

void TDataSet::UpdateRecord()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // Asks listeners to write what they still hold into the fields; nothing is posted here. Post
    // and CheckBrowseMode call it before they look at the buffer or at m_modified.
    Emit(&TDataSet::UpdateRecordRequested);
}

void TDataSet::Post()
{
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    UpdateRecord();
    if (BeforePost)
        BeforePost(this);
    CheckRequiredFields();
    TRecord* rec = nullptr;
    if (m_state == dsInsert) {
        rec = m_store->NewRecord(m_editBuffer.data());
        // Browse state is set before the store changes, so that listeners told of the new row read
        // the stored record and not the edit buffer.
        m_state = dsBrowse;
        m_store->Insert(rec, m_insertBefore, this);
    } else {
        rec = m_editRecord;
        const size_t n = m_store->columns.size();
        bool changed = false;
        // An edit that ends with the same values leaves the store alone, so it is not recorded as
        // a change.
        for (size_t i = 0; i < n && !changed; ++i)
            changed = !StoredEqual(m_store->Value(rec, int(i)), m_editBuffer[i], m_store->columns[i].type);
        m_state = dsBrowse;
        if (changed) {
            // The change is announced before the values are set, because StoreRecordChanging must
            // note the row's place while the old values still hold.
            m_store->BeginChange(rec);
            m_store->SetValues(rec, m_editBuffer.data());
            m_store->EndChange(rec, this);
        }
    }
    // The cursor follows the posted record to its sorted place. If the filter hides the record,
    // the cursor keeps its row number, or takes the last row when that number is past the end.
    const int pos = m_view->Find(rec);
    if (pos >= 0)
        m_pos = pos;
    else if (m_pos >= int(m_view->rows.size()))
        m_pos = int(m_view->rows.size()) - 1;
    m_bof = m_eof = m_view->rows.empty();
    m_editRecord = nullptr;
    m_modified = false;
    m_calcValid = false;
    Emit(&TDataSet::StateChanged);
    EmitRecordChanged(nullptr);
    if (AfterPost)
        AfterPost(this);
}

void TDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(this);
    m_editRecord = nullptr;
    m_modified = false;
    m_calcValid = false;
    m_state = dsBrowse;
    m_bof = m_view->rows.empty() && m_bof;
    m_eof = m_view->rows.empty();
    Emit(&TDataSet::StateChanged);
    EmitRecordChanged(nullptr);
    if (AfterCancel)
        AfterCancel(this);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // Listeners hand over their input first, since that may set m_modified, which decides between
    // Post and Cancel. A new record that nothing was entered into is therefore dropped, not
    // stored.
    UpdateRecord();
    if (m_modified)
        Post();
    else
        Cancel();
}

void TDataSet::Delete()
{
    CheckActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_view->rows.empty())
        RaiseDb(QStringLiteral("Cannot perform this operation on an empty dataset"));
    CheckCanModify();
    if (BeforeDelete)
        BeforeDelete(this);
    if (BeforeScroll)
        BeforeScroll(this);
    // The edit is closed before the store deletes the record; otherwise StoreRecordRemoved would
    // take it for an edit lost to another cursor and announce the state change itself. It is
    // announced below instead.
    TRecord* rec = m_state == dsEdit ? m_editRecord : CurrentRecord();
    m_editRecord = nullptr;
    m_modified = false;
    const bool wasEditing = m_state == dsEdit;
    m_state = dsBrowse;
    m_store->Delete(rec, this);
    m_calcValid = false;
    if (m_view->rows.empty())
        m_bof = m_eof = true;
    else
        m_bof = m_eof = false;
    if (wasEditing)
        Emit(&TDataSet::StateChanged);
    EmitRecordChanged(nullptr);
    if (AfterDelete)
        AfterDelete(this);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::AppendRecord(const QVariantList& values)
{
    Append();
    // Values go by field position, and a field that is not stored still uses up its value: with
    // the fields A, X (calculated), B, the list 1, 2, 3 sets A to 1 and B to 3. Surplus values are
    // ignored.
    for (int i = 0; i < values.size() && i < m_fields.Count(); ++i)
        if (m_fields[i]->IsStored())
            m_fields[i]->SetValue(values[i]);
    Post();
}

void TDataSet::InsertRecord(const QVariantList& values)
{
    Insert();
    // Values are assigned as in AppendRecord, but the new record is placed before the current one.
    for (int i = 0; i < values.size() && i < m_fields.Count(); ++i)
        if (m_fields[i]->IsStored())
            m_fields[i]->SetValue(values[i]);
    Post();
}

// --- filters

void TDataSet::CompileFilter()
{
    m_filterExpr.reset();
    if (!m_filterText.trimmed().isEmpty())
        m_filterExpr = std::make_unique<TFilterExpression>(m_filterText, *this, m_filterOptions);
}

void TDataSet::SetFilter(const QString& value)
{
    if (value == m_filterText)
        return;
    if (Active()) {
        CheckBrowseMode();
        // The new expression is built before the old one is given up, so text that does not
        // compile raises with the previous filter still in force. On a closed dataset the text is
        // just kept, and Open compiles it.
        std::unique_ptr<TFilterExpression> expr;
        if (!value.trimmed().isEmpty())
            expr = std::make_unique<TFilterExpression>(value, *this, m_filterOptions);
        m_filterText = value;
        m_filterExpr = std::move(expr);
        if (m_filtered)
            ResyncView(true);
    } else {
        m_filterText = value;
    }
}

void TDataSet::SetFiltered(bool value)
{
    if (value == m_filtered)
        return;
    if (Active())
        CheckBrowseMode();
    m_filtered = value;
    // The filter text is compiled whether m_filtered is on or off, so switching needs just a new
    // view. The cursor stays on its record if that is still visible.
    if (Active())
        ResyncView(true);
}

void TDataSet::SetFilterOptions(TFilterOptions value)
{
    if (value == m_filterOptions)
        return;
    m_filterOptions = value;
    if (Active()) {
        CheckBrowseMode();
        // The options are handed over when the expression is built, so it has to be built again
        // even while m_filtered is off.
        CompileFilter();
        if (m_filtered)
            ResyncView(true);
    }
}

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& handler)
{
    m_onFilterRecord = handler;
    if (Active() && m_filtered) {
        CheckBrowseMode();
        ResyncView(true);
    }
}

bool TDataSet::FindRecordAccepted() const
{
    // Inside a filter or calculation the record at hand need not be the current one, and
    // AcceptRecord would start the filter handler again, so the answer is simply true.
    if (m_state == dsFilter || m_state == dsCalcFields)
        return true;
    const TRecord* r = CurrentRecord();
    return r && AcceptRecord(r);
}

// --- order

void TDataSet::ApplyOrder()
{
    m_view->keys.clear();
    QString fields = m_indexFieldNames;
    TIndexOptions options = m_sortOptions;
    QStringList desc, caseIns;
    // A named index takes the place of the free field list and its options.
    if (!m_indexName.isEmpty()) {
        const auto it = std::find_if(m_indexDefs.begin(), m_indexDefs.end(), [this](const TIndexDef& d) {
            return d.Name.compare(m_indexName, Qt::CaseInsensitive) == 0;
        });
        if (it == m_indexDefs.end())
            RaiseDb(QStringLiteral("Index '%1' not found").arg(m_indexName));
        fields = it->Fields;
        options = it->Options;
        desc = SplitNames(it->DescFields);
        caseIns = SplitNames(it->CaseInsFields);
    }
    for (const QString& name : SplitNames(fields)) {
        const TField* f = FieldByName(name);
        // Sort keys are store columns, so a field without one is refused.
        if (!f->IsStored())
            RaiseDb(QStringLiteral("Field '%1' cannot be used in an index").arg(name));
        TDataView::Key k;
        k.column = f->m_slot;
        k.type = m_store->columns[size_t(f->m_slot)].type;
        // An option for the whole index wins over the lists: with the fields A;B and B in
        // DescFields, A is ascending and B descending, while ixDescending turns both.
        k.descending = options.testFlag(ixDescending) || desc.contains(name, Qt::CaseInsensitive);
        k.caseInsensitive = options.testFlag(ixCaseInsensitive) || caseIns.contains(name, Qt::CaseInsensitive);
        m_view->keys.push_back(k);
    }
}

QString TDataSet::IndexFieldNames() const
{
    return m_indexFieldNames;
}
QString TDataSet::IndexName() const
{
    return m_indexName;
}

void TDataSet::SetIndexFieldNames(const QString& fieldNames)
{
    SortOn(fieldNames, {});
}

void TDataSet::SortOn(const QString& fields, TIndexOptions options)
{
    const QString oldFields = m_indexFieldNames, oldName = m_indexName;
    const TIndexOptions oldOptions = m_sortOptions;
    if (Active())
        CheckBrowseMode();
    m_indexFieldNames = fields;
    m_indexName.clear();
    m_sortOptions = options;
    if (!Active())
        return;
    {
        // ApplyOrder empties the key list before it can fail on an unknown field. The guard puts
        // the old settings back and builds their keys again, so a failed sort leaves the old order
        // in force.
        auto undo = ScopeExit([&] {
            m_indexFieldNames = oldFields;
            m_indexName = oldName;
            m_sortOptions = oldOptions;
            ApplyOrder();
        });
        ApplyOrder();
        undo.Dismiss();
    }
    ResyncView(true);
}

void TDataSet::SetIndexName(const QString& name)
{
    // The name is checked before anything changes. An empty name is allowed and also clears the
    // field list and options, which leaves the view without sort keys.
    if (!name.isEmpty()) {
        const bool known = std::any_of(m_indexDefs.begin(), m_indexDefs.end(), [&](const TIndexDef& d) {
            return d.Name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            RaiseDb(QStringLiteral("Index '%1' not found").arg(name));
    }
    if (Active())
        CheckBrowseMode();
    m_indexName = name;
    m_indexFieldNames.clear();
    m_sortOptions = {};
    if (!Active())
        return;
    ApplyOrder();
    ResyncView(true);
}

void TDataSet::AddIndex(const QString& name, const QString& fields, TIndexOptions options, const QString& descFields,
                        const QString& caseInsFields)
{
    for (const TIndexDef& d : m_indexDefs)
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
            RaiseDb(QStringLiteral("Index '%1' already exists").arg(name));
    // On a closed dataset the fields are not checked here; a wrong name then raises in ApplyOrder
    // when the index is used.
    if (Active())
        for (const QString& n : SplitNames(fields)) {
            const TField* f = FieldByName(n);
            if (!f->IsStored())
                RaiseDb(QStringLiteral("Field '%1' cannot be used in an index").arg(n));
        }
    m_indexDefs.append({name, fields, options, descFields, caseInsFields});
}

void TDataSet::DeleteIndex(const QString& name)
{
    for (int i = 0; i < m_indexDefs.size(); ++i) {
        if (m_indexDefs[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
            const bool current = m_indexName.compare(name, Qt::CaseInsensitive) == 0;
            // The definition goes first and is deselected afterwards: SetIndexName takes an empty
            // name without searching the definitions, and the view gives up the deleted order.
            m_indexDefs.removeAt(i);
            if (current)
                SetIndexName(QString());
            return;
        }
    }
    RaiseDb(QStringLiteral("Index '%1' not found").arg(name));
}

// --- master-detail

void TDataSet::SetMasterSource(TDataSource* value)
{
    if (value == m_masterSource)
        return;
    if (value && value->DataSet() == this)
        RaiseDb(QStringLiteral("Circular datalinks are not allowed"));
    // The old connections are cut first; otherwise signals of the former master would go on
    // reaching this dataset.
    for (const auto& c : m_masterConnections)
        disconnect(c);
    m_masterConnections.clear();
    m_masterSource = value;
    if (value) {
        // A null field stands for a change of the whole record. A change to a single field matters
        // when it is one of the master fields, so edits in other master columns do not touch the
        // details.
        m_masterConnections << connect(value, &TDataSource::DataChange, this, [this](TField* f) {
            if (!f || SplitNames(m_masterFields).contains(f->FieldName(), Qt::CaseInsensitive))
                MasterChanged();
        });
        m_masterConnections << connect(value, &TDataSource::StateChange, this, [this] { MasterChanged(); });
        // The pointer is cleared before MasterChanged, which would otherwise read from the
        // destroyed source. The dataset is then unlinked, and the master no longer limits its
        // rows.
        m_masterConnections << connect(value, &QObject::destroyed, this, [this] {
            m_masterSource = nullptr;
            m_masterConnections.clear();
            MasterChanged();
        });
    }
    MasterChanged();
}

void TDataSet::SetMasterFields(const QString& value)
{
    m_masterFields = value;
    MasterChanged();
}

void TDataSet::SetDetailFields(const QString& value)
{
    m_detailFields = value;
    MasterChanged();
}

void TDataSet::ReadMasterValues()
{
    // The link counts once everything below has succeeded: each early return or exception leaves
    // m_masterLinked false, and AcceptRecord then does not restrict rows by the master.
    m_masterLinked = false;
    m_detailColumns.clear();
    m_masterValues.clear();
    TDataSet* master = m_masterSource ? m_masterSource->DataSet() : nullptr;
    if (!master || !master->Active() || m_masterFields.isEmpty())
        return;
    const QStringList masterNames = SplitNames(m_masterFields);
    // Without detail fields the same names serve both sides; otherwise they pair up by position,
    // so masters A;B with details X;Y link A to X and B to Y.
    const QStringList detailNames = m_detailFields.isEmpty() ? masterNames : SplitNames(m_detailFields);
    if (detailNames.size() != masterNames.size())
        RaiseDb(QStringLiteral("MasterFields and DetailFields do not match"));
    for (int i = 0; i < masterNames.size(); ++i) {
        const TField* df = FieldByName(detailNames[i]);
        if (!df->IsStored())
            RaiseDb(QStringLiteral("Field '%1' cannot be used in an index").arg(detailNames[i]));
        const QVariant mv = master->FieldByName(masterNames[i])->Value();
        QVariant stored;
        try {
            stored = ToStoredValue(mv, m_store->columns[size_t(df->m_slot)].type, 0, df->FieldName());
        } catch (const Exception&) {
            // A master value that does not convert to the detail column's type cannot match a row,
            // so it becomes empty, which AcceptRecord turns down.
            stored = QVariant();
        }
        m_detailColumns.push_back(df->m_slot);
        m_masterValues.push_back(stored);
    }
    m_masterLinked = true;
}

void TDataSet::MasterChanged()
{
    if (!Active())
        return;
    // the detail follows its master: a pending edit is posted (or dropped when unchanged)
    if (m_state == dsEdit || m_state == dsInsert)
        CheckBrowseMode();
    const bool wasLinked = m_masterLinked;
    // Copied because ReadMasterValues clears the list. If link and values are as before, view and
    // cursor are left alone, so a master change that keeps the key also keeps the detail's
    // position.
    const std::vector<QVariant> oldValues = m_masterValues;
    ReadMasterValues();
    if (wasLinked == m_masterLinked && oldValues.size() == m_masterValues.size()) {
        bool same = true;
        for (size_t i = 0; i < oldValues.size() && same; ++i)
            same = StoredEqual(oldValues[i], m_masterValues[i], m_store->columns[size_t(m_detailColumns[i])].type);
        if (same)
            return;
    }
    // Other key values mean another set of rows, so no record is kept and the cursor starts at the
    // first one.
    RebuildView(nullptr);
    Emit(&TDataSet::DataSetChanged);
    if (AfterScroll)
        AfterScroll(this);
}
