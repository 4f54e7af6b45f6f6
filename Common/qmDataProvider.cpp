/*
 * Gives callers keyed values and a record cursor over interchangeable storage, in three layers.
 * The public methods of the two upper layers mostly check the connection and then hand over to a
 * virtual Do method. The dataset layer implements those on top of datasets it owns, held in a map
 * under lower-case keys, with m_current choosing the one that cursor and field calls act on.
 * Assigning a field puts that dataset into edit mode, and the change stays pending until a Post, a
 * Cancel or a navigation call, which posts first.
 */
#include "Common/qmDataProvider.h"

#include "memtable/DataSet.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Variants.h"

#include <QMutexLocker>

namespace {

const QString DefaultDatasetName = QStringLiteral("DefaultDataset");

// Wider than InBrowse: a dataset in the middle of an edit or insert counts too, so IsEmpty and the
// deletions work there while navigation needs dsBrowse.
bool IsActiveState(TDataSetState AState)
{
    return AState == dsBrowse || AState == dsEdit || AState == dsInsert || AState == dsCalcFields;
}

} // namespace

// --- TqmDataProvider

void TqmDataProvider::CheckConnected()
{
    if (!IsConnected())
        throw EqmDataProvider(QStringLiteral("Unable to perform operation, dataprovider not connected"));
}

void TqmDataProvider::ApplyUpdates()
{
    // No pending edit is posted here, so callers post first, as the configuration repository does.
    CheckConnected();
    DoApplyUpdates();
}

void TqmDataProvider::UnimplementedOperation()
{
    // Checked first, so an unconnected provider reports the missing connection instead.
    CheckConnected();
    throw EqmDataProvider(QStringLiteral("Not Implemented!"));
}

void TqmDataProvider::Open(const QString& AName)
{
    DoOpen(AName);
    // Recorded only after DoOpen returns; if that throws, the previous name stays.
    m_openedName = AName;
}

void TqmDataProvider::Close()
{
    DoClose();
    m_openedName.clear();
}

void TqmDataProvider::WriteString(const QString& AName, const QString& AValue)
{
    CheckConnected();
    DoWriteString(AName, AValue);
}

void TqmDataProvider::WriteFloat(const QString& AName, double AValue)
{
    CheckConnected();
    DoWriteFloat(AName, AValue);
}

void TqmDataProvider::WriteInteger(const QString& AName, int AValue)
{
    CheckConnected();
    DoWriteInteger(AName, AValue);
}

void TqmDataProvider::WriteDateTime(const QString& AName, TDateTime AValue)
{
    CheckConnected();
    DoWriteDateTime(AName, AValue);
}

void TqmDataProvider::WriteBool(const QString& AName, bool AValue)
{
    CheckConnected();
    DoWriteBool(AName, AValue);
}

QString TqmDataProvider::ReadString(const QString& AName, const QString& ADefault)
{
    // An unconnected provider throws here; ADefault is no answer to a missing connection.
    CheckConnected();
    return DoReadString(AName, ADefault);
}

double TqmDataProvider::ReadFloat(const QString& AName, double ADefault)
{
    CheckConnected();
    return DoReadFloat(AName, ADefault);
}

int TqmDataProvider::ReadInteger(const QString& AName, int ADefault)
{
    CheckConnected();
    return DoReadInteger(AName, ADefault);
}

TDateTime TqmDataProvider::ReadDateTime(const QString& AName, TDateTime ADefault)
{
    CheckConnected();
    return DoReadDateTime(AName, ADefault);
}

bool TqmDataProvider::ReadBool(const QString& AName, bool ADefault)
{
    CheckConnected();
    return DoReadBool(AName, ADefault);
}

QVariant TqmDataProvider::GetFieldValue(const QString&)
{
    return QVariant();
}

// --- TqmCursorDataProvider

#define QM_CHECKED(Name, Result)         \
    Result TqmCursorDataProvider::Name() \
    {                                    \
        CheckConnected();                \
        return Do##Name();               \
    }
// Each line expands to one public method: Eof() runs CheckConnected() and then returns DoEof().
// The same body serves the void methods, because C++ lets a void function return a void
// expression.
QM_CHECKED(Eof, bool)
QM_CHECKED(Bof, bool)
QM_CHECKED(IsEmpty, bool)
QM_CHECKED(First, void)
QM_CHECKED(Next, void)
QM_CHECKED(Prior, void)
QM_CHECKED(Last, void)
QM_CHECKED(Append, void)
QM_CHECKED(Delete, void)
QM_CHECKED(DeleteAll, void)
QM_CHECKED(Post, void)
QM_CHECKED(Cancel, void)
QM_CHECKED(Edit, void)
#undef QM_CHECKED

bool TqmCursorDataProvider::Locate(const QString& AFieldNames, const QVariant& AValues)
{
    return DoLocate(AFieldNames, AValues);
}

// --- TqmDBDataProvider

TqmDBDataProvider::TqmDBDataProvider(TComponent*) : TqmCursorDataProvider(nullptr) {}

TqmDBDataProvider::~TqmDBDataProvider()
{
    // The subclass part is already destroyed at this point. A subclass whose datasets need it
    // while they close must call FreeDatasets in its own destructor.
    FreeDatasets();
}

// Returns null when the subclass makes no default dataset. Nothing is remembered in that case, so
// the next call tries again.
TDataSet* TqmDBDataProvider::CurrentDataset()
{
    // Made on first use: a constructor cannot reach the subclass's CreateDefaultDataset.
    if (!m_current)
        m_current = GetOrCreateDataset(QString(), DefaultDatasetName, false);
    return m_current;
}

TDataSet* TqmDBDataProvider::SelectDefaultDataset()
{
    m_current = GetOrCreateDataset(QString(), DefaultDatasetName, false);
    return m_current;
}

TDataSet* TqmDBDataProvider::SelectDataset(const QString& AQueryName, const QString& ADatasetName, bool ARecreate)
{
    TDataSet* ds = GetOrCreateDataset(AQueryName, ADatasetName, ARecreate);
    // If creation gave null, no dataset is current and the next CurrentDataset call falls back to
    // the default one.
    m_current = ds;
    return ds;
}

// The dataset name is the key, or the query name when it is empty: query " Orders " alone is kept
// under "orders", and with dataset name "Copy1" under "copy1". The query matters only at creation,
// so a dataset already held under the key is returned even if it was made for another query. With
// both names empty, a default dataset is made under the empty key, separate from "DefaultDataset".
TDataSet* TqmDBDataProvider::GetOrCreateDataset(const QString& AQueryName, const QString& ADatasetName, bool ARecreate)
{
    const QString queryName = AQueryName.trimmed().toLower();
    const QString key = ADatasetName.isEmpty() ? queryName : ADatasetName;
    // This deletes the old dataset, so pointers to it that callers kept are no longer valid.
    // Without reuse it happens on each request, also when the default dataset is selected again.
    if (ARecreate || !ReuseDatasets())
        RemoveDataset(key);
    // Held from the lookup to the insert, so two threads asking for one key cannot both create it.
    // The mutex is recursive, so a subclass may call back into the provider while creating.
    QMutexLocker locker(&m_datasetsLock);
    auto it = m_datasets.constFind(key.toLower());
    if (it != m_datasets.constEnd())
        return it.value();
    TDataSet* ds = queryName.isEmpty() ? CreateDefaultDataset() : CreateDataset(queryName);
    if (ds)
        m_datasets.insert(key.toLower(), ds);
    return ds;
}

void TqmDBDataProvider::RemoveDataset(const QString& AKey)
{
    TDataSet* ds = nullptr;
    {
        // The lock covers only the removal from the map; the destructor runs after it is released.
        // An unknown key yields null, which delete accepts.
        QMutexLocker locker(&m_datasetsLock);
        ds = m_datasets.take(AKey.toLower());
    }
    delete ds; // m_current, a QPointer, lets go of it by itself
}

void TqmDBDataProvider::FreeDatasets()
{
    QMutexLocker locker(&m_datasetsLock);
    // The pointers are copied out and the map emptied before the first Close, so code that runs
    // during closing finds no dataset about to be deleted.
    const QList<TDataSet*> datasets = m_datasets.values();
    m_datasets.clear();
    for (TDataSet* ds : datasets) {
        ds->Close();
        delete ds;
    }
}

int TqmDBDataProvider::DatasetCount() const
{
    QMutexLocker locker(&m_datasetsLock);
    return int(m_datasets.size());
}

TDataSet* TqmDBDataProvider::Target(TDataSet* ADataSet)
{
    // A null argument means the current dataset, which may be created by this very call.
    return ADataSet ? ADataSet : CurrentDataset();
}

bool TqmDBDataProvider::InBrowse()
{
    TDataSet* ds = CurrentDataset();
    return ds && ds->State() == dsBrowse;
}

QVariant TqmDBDataProvider::GetFieldValue(const QString& AName)
{
    return GetFieldValue(AName, nullptr);
}

QVariant TqmDBDataProvider::GetFieldValue(const QString& AName, TDataSet* ADataSet)
{
    TDataSet* ds = Target(ADataSet);
    if (!ds || !ds->Active())
        return Null();
    return ds->FieldByName(AName)->Value();
}

QString TqmDBDataProvider::GetFieldAsString(const QString& AName, TDataSet* ADataSet)
{
    const QVariant v = GetFieldValue(AName, ADataSet);
    // Null and empty values are caught before the conversion; the getters for numbers and dates do
    // the same with 0 and an empty TDateTime.
    return VarIsNull(v) || VarIsEmpty(v) ? QString() : VarAsString(v);
}

double TqmDBDataProvider::GetFieldAsFloat(const QString& AName, TDataSet* ADataSet)
{
    const QVariant v = GetFieldValue(AName, ADataSet);
    return VarIsNull(v) || VarIsEmpty(v) ? 0.0 : VarAsDouble(v);
}

TDateTime TqmDBDataProvider::GetFieldAsDateTime(const QString& AName, TDataSet* ADataSet)
{
    const QVariant v = GetFieldValue(AName, ADataSet);
    return VarIsNull(v) || VarIsEmpty(v) ? TDateTime() : VarAsDateTime(v);
}

int TqmDBDataProvider::GetFieldAsInteger(const QString& AName, TDataSet* ADataSet)
{
    const QVariant v = GetFieldValue(AName, ADataSet);
    return VarIsNull(v) || VarIsEmpty(v) ? 0 : VarAsInteger(v);
}

bool TqmDBDataProvider::GetFieldAsBoolean(const QString& AName, TDataSet* ADataSet)
{
    const QVariant v = GetFieldValue(AName, ADataSet);
    if (VarIsNull(v) || VarIsEmpty(v))
        return false;
    // Answered directly, before the numeric test; whatever is neither Boolean nor numeric reads as
    // false.
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    // Flags are stored as -1, 1 or 255 by different writers: any non-zero number is set.
    if (!VarIsNumeric(v))
        return false;
    return VarAsDouble(v) != 0;
}

void TqmDBDataProvider::SetFieldValue(const QString& AName, const QVariant& AValue, TDataSet* ADataSet)
{
    TDataSet* ds = Target(ADataSet);
    // An insert in progress is left alone, so the value goes into the new record. The dataset
    // stays in edit mode afterwards, and the caller has to post.
    if (!IsEditing(ds))
        ds->Edit();
    ds->FieldByName(AName)->SetValue(AValue);
}

bool TqmDBDataProvider::FieldExists(const QString& AName, TDataSet* ADataSet)
{
    TDataSet* ds = Target(ADataSet);
    return ds && ds->FindField(AName) != nullptr;
}

bool TqmDBDataProvider::IsEditing(TDataSet* ADataSet)
{
    TDataSet* ds = Target(ADataSet);
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

bool TqmDBDataProvider::LocateIn(const QString& AFieldNames, const QVariant& AValues, TDataSet* ADataSet)
{
    TDataSet* ds = Target(ADataSet);
    // Unlike DoLocate this does not post: during an edit it returns false and leaves the cursor
    // and the pending changes alone.
    if (!ds || ds->State() != dsBrowse)
        return false;
    return ds->Locate(AFieldNames, AValues, loCaseInsensitive);
}

bool TqmDBDataProvider::IsModified(TDataSet* ADataSet)
{
    return IsDatasetModified(Target(ADataSet));
}

bool TqmDBDataProvider::IsDatasetModified(TDataSet* ADataSet)
{
    if (!ADataSet)
        return false;
    // Edit and insert states count as modified even before a field has changed.
    return ADataSet->State() == dsEdit || ADataSet->State() == dsInsert || ADataSet->Modified();
}

// The values are read before Append, which moves to a new record. They are matched by field index,
// and read-only or unstored fields are skipped. The copy is left unposted, so the caller can
// change it, post it or cancel it.
void TqmDBDataProvider::DuplicateRecord()
{
    TDataSet* ds = CurrentDataset();
    QVariantList values;
    for (int i = 0; i < ds->FieldCount(); ++i)
        values.append(ds->Fields()[i]->Value());
    ds->Append();
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (!ds->Fields()[i]->ReadOnly() && ds->Fields()[i]->IsStored())
            ds->Fields()[i]->SetValue(values[i]);
}

bool TqmDBDataProvider::IsConnected()
{
    // Even a connection check may create the default dataset, through CurrentDataset.
    TDataSet* ds = CurrentDataset();
    return ds && ds->Active();
}

void TqmDBDataProvider::DoOpen(const QString& AName)
{
    // With no dataset name the query name is the key, so opening "Orders" and later "ORDERS"
    // reaches the same dataset while reuse is on.
    SelectDataset(AName, QString(), false);
    OpenWithParams(CurrentDataset(), {});
}

void TqmDBDataProvider::DoClose()
{
    // The closed dataset stays in the map and stays current, so field getters then give their
    // empty values.
    if (TDataSet* ds = CurrentDataset())
        ds->Close();
}

void TqmDBDataProvider::DoWriteString(const QString& AName, const QString& AValue)
{
    SetFieldValue(AName, AValue);
}
void TqmDBDataProvider::DoWriteFloat(const QString& AName, double AValue)
{
    SetFieldValue(AName, AValue);
}
void TqmDBDataProvider::DoWriteInteger(const QString& AName, int AValue)
{
    SetFieldValue(AName, AValue);
}
void TqmDBDataProvider::DoWriteDateTime(const QString& AName, TDateTime AValue)
{
    SetFieldValue(AName, VarFromDateTime(AValue));
}
void TqmDBDataProvider::DoWriteBool(const QString& AName, bool AValue)
{
    SetFieldValue(AName, AValue);
}

QString TqmDBDataProvider::DoReadString(const QString& AName, const QString&)
{
    return GetFieldAsString(AName);
}
double TqmDBDataProvider::DoReadFloat(const QString& AName, double)
{
    return GetFieldAsFloat(AName);
}
int TqmDBDataProvider::DoReadInteger(const QString& AName, int)
{
    return GetFieldAsInteger(AName);
}
TDateTime TqmDBDataProvider::DoReadDateTime(const QString& AName, TDateTime)
{
    return GetFieldAsDateTime(AName);
}
bool TqmDBDataProvider::DoReadBool(const QString& AName, bool)
{
    return GetFieldAsBoolean(AName);
}

bool TqmDBDataProvider::DoEof()
{
    // Outside browse state the answer is true, so a loop that runs until Eof ends on a closed
    // dataset. It is also true during an edit, so test it after Post or Next; DoBof follows the
    // same rule.
    return InBrowse() ? CurrentDataset()->Eof() : true;
}

bool TqmDBDataProvider::DoBof()
{
    return InBrowse() ? CurrentDataset()->Bof() : true;
}

bool TqmDBDataProvider::DoIsEmpty()
{
    TDataSet* ds = CurrentDataset();
    return ds && IsActiveState(ds->State()) ? ds->IsEmpty() : true;
}

#define QM_NAVIGATE(Name)              \
    void TqmDBDataProvider::Do##Name() \
    {                                  \
        Post();                        \
        if (InBrowse())                \
            CurrentDataset()->Name();  \
    }
// Each line makes one Do method, with Post first because moving would leave the edited record.
// That Post is the checked one, so even a direct DoNext throws when not connected. If the dataset
// is still not in browse state afterwards, the move is skipped silently.
QM_NAVIGATE(First)
QM_NAVIGATE(Next)
QM_NAVIGATE(Prior)
QM_NAVIGATE(Last)
QM_NAVIGATE(Append)
#undef QM_NAVIGATE

bool TqmDBDataProvider::DoLocate(const QString& AFieldNames, const QVariant& AValues)
{
    // Posting ends an edit first; otherwise InBrowse would be false and the search would not run.
    Post();
    return InBrowse() && CurrentDataset()->Locate(AFieldNames, AValues, loCaseInsensitive);
}

void TqmDBDataProvider::DoDelete()
{
    TDataSet* ds = CurrentDataset();
    if (ds && IsActiveState(ds->State()))
        ds->Delete();
}

void TqmDBDataProvider::DoDeleteAll()
{
    TDataSet* ds = CurrentDataset();
    if (!ds || !IsActiveState(ds->State()))
        return;
    // There is no Next in the loop: a deletion brings the following record under the cursor, so
    // advancing as well would skip every second one.
    ds->First();
    while (!ds->Eof() && !ds->IsEmpty())
        ds->Delete();
}

void TqmDBDataProvider::DoPost()
{
    // Does nothing unless a record is being edited or inserted, which is why navigation and the
    // configuration repository can call Post without asking first.
    if (IsEditing())
        CurrentDataset()->Post();
}

void TqmDBDataProvider::DoCancel()
{
    if (IsEditing())
        CurrentDataset()->Cancel();
}

void TqmDBDataProvider::DoEdit()
{
    // An edit or insert already in progress is simply kept.
    if (InBrowse())
        CurrentDataset()->Edit();
}
