/*
 * Keeps a control in step with one dataset field by turning the data source's signals into the
 * link's callbacks. Loads go through FireDataChange, which also drops the pending mark; writes go
 * through UpdateRecord, which acts only after Modified() was called. The m_updating flag is shared
 * by Edit and UpdateRecord, and while it is set DataChange signals do not reload the control.
 */
#include "vcl/ScopeExit.h"
#include "ui/FieldDataLink.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"

TFieldDataLink::TFieldDataLink(QObject* parent) : QObject(parent) {}

TFieldDataLink::~TFieldDataLink()
{
    Disconnect();
}

void TFieldDataLink::SetDataSource(TDataSource* dataSource)
{
    if (dataSource == m_dataSource)
        return;
    // The old source's connections must go before the pointer changes, or its signals would still
    // reach this link.
    Disconnect();
    m_dataSource = dataSource;
    Connect();
    if (OnActiveChange)
        OnActiveChange();
    FireDataChange();
}

void TFieldDataLink::SetFieldName(const QString& fieldName)
{
    if (fieldName == m_fieldName)
        return;
    m_fieldName = fieldName;
    if (OnActiveChange)
        OnActiveChange();
    FireDataChange();
}

void TFieldDataLink::Connect()
{
    if (!m_dataSource)
        return;
    m_connections << connect(m_dataSource, &TDataSource::DataChange, this, [this](TField* field) {
        if (m_updating)
            return;
        // A null field stands for a change not tied to one field, so it reloads as well.
        if (!field || field == Field())
            FireDataChange();
    });
    m_connections << connect(m_dataSource, &TDataSource::StateChange, this, [this] {
        const bool editing = Editing();
        if (editing != m_wasEditing) {
            m_wasEditing = editing;
            if (!editing)
                FireDataChange(); // posted or cancelled: show the stored value
            if (OnEditingChange)
                OnEditingChange();
        }
        if (OnActiveChange)
            OnActiveChange();
    });
    m_connections << connect(m_dataSource, &TDataSource::DataSetChanged, this, [this] {
        if (OnActiveChange)
            OnActiveChange();
        FireDataChange();
    });
    m_connections << connect(m_dataSource, &TDataSource::UpdateData, this, [this] { UpdateRecord(); });
    // The QPointer is already null when destroyed is emitted, so a callback that asks for Field()
    // here gets nullptr.
    m_connections << connect(m_dataSource, &QObject::destroyed, this, [this] {
        m_connections.clear();
        if (OnActiveChange)
            OnActiveChange();
    });
    // Sets the baseline, so that only a later change of edit state counts as a transition.
    m_wasEditing = Editing();
}

void TFieldDataLink::Disconnect()
{
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
}

TDataSet* TFieldDataLink::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

TField* TFieldDataLink::Field() const
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || m_fieldName.isEmpty())
        return nullptr;
    return dataSet->FindField(m_fieldName);
}

bool TFieldDataLink::Active() const
{
    return m_dataSource && m_dataSource->Enabled() && DataSet() && DataSet()->Active();
}

bool TFieldDataLink::Editing() const
{
    if (!Active())
        return false;
    const TDataSetState state = m_dataSource->State();
    return state == dsEdit || state == dsInsert;
}

void TFieldDataLink::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

bool TFieldDataLink::CanModify() const
{
    const TField* field = Field();
    // A non-null field implies a dataset, which is why DataSet() is used here without its own
    // check.
    return !m_readOnly && field && !field->ReadOnly() && DataSet()->CanModify();
}

bool TFieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    if (Editing())
        return true;
    m_updating = true; // entering edit state must not reload over the user's key
    const bool editing = m_dataSource->Edit();
    m_updating = false;
    m_wasEditing = Editing();
    return editing;
}

void TFieldDataLink::Reset()
{
    FireDataChange();
}

void TFieldDataLink::UpdateRecord()
{
    // Skipping unmodified controls avoids writing back a value nobody changed; the m_updating test
    // stops re-entry while OnUpdateData runs.
    if (!m_modified || m_updating || !Field())
        return;
    m_updating = true;
    const auto cleanup = ScopeExit([&] { m_updating = false; });
    if (OnUpdateData)
        OnUpdateData();
    // Cleared only after the write: if OnUpdateData throws, the value stays pending and a later
    // call tries again.
    m_modified = false;
}

void TFieldDataLink::FireDataChange()
{
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}
