/*
 * Relays a dataset's signals to bound controls, firing the signal first and then the optional
 * handler. State and data notices go through the two Fire methods, which stay silent while the
 * source is disabled. SetEnabled bypasses them, so that controls also hear of being switched off.
 */
#include "memtable/DataSource.h"

#include "memtable/DataSet.h"

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource()
{
    Disconnect();
}

void TDataSource::SetDataSet(TDataSet* value)
{
    if (m_dataSet == value)
        return;
    // Disconnect must come before the new dataset is connected, since both share m_connections.
    // Controls are then told of the state first and the data second.
    Disconnect();
    m_dataSet = value;
    Connect();
    FireStateChange();
    FireDataChange(nullptr);
    emit DataSetChanged();
}

TDataSetState TDataSource::State() const
{
    if (!m_enabled || !m_dataSet)
        return dsInactive;
    return m_dataSet->State();
}

void TDataSource::SetEnabled(bool value)
{
    if (m_enabled == value)
        return;
    m_enabled = value;
    // controls hear of the switch either way: disabled they show nothing
    m_lastState = State();
    emit StateChange();
    if (OnStateChange)
        OnStateChange(this);
    emit DataChange(nullptr);
    if (OnDataChange)
        OnDataChange(this, nullptr);
}

bool TDataSource::Edit()
{
    TDataSet* ds = m_dataSet.data();
    if (!ds || !m_enabled)
        return false;
    // Only a browsing dataset is switched. One already in insert state is left alone and still
    // yields true, even with AutoEdit off.
    if (m_autoEdit && ds->State() == dsBrowse)
        ds->Edit();
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

bool TDataSource::IsLinkedTo(const TDataSet* dataSet) const
{
    // Without the null test, a source with no dataset would count as linked to a null argument.
    return dataSet && m_dataSet == dataSet;
}

void TDataSource::Connect()
{
    TDataSet* ds = m_dataSet.data();
    if (!ds)
        return;
    m_connections << connect(ds, &TDataSet::StateChanged, this, [this] { FireStateChange(); });
    m_connections << connect(ds, &TDataSet::RecordChanged, this, [this](TField* f) { FireDataChange(f); });
    m_connections << connect(ds, &TDataSet::Scrolled, this, [this] { FireDataChange(nullptr); });
    m_connections << connect(ds, &TDataSet::LayoutChanged, this, [this] { FireDataChange(nullptr); });
    m_connections << connect(ds, &TDataSet::DataSetChanged, this, [this] {
        FireDataChange(nullptr);
        if (m_enabled)
            emit DataSetChanged();
    });
    m_connections << connect(ds, &TDataSet::UpdateRecordRequested, this, [this] {
        if (!m_enabled)
            return;
        emit UpdateData();
        if (OnUpdateData)
            OnUpdateData(this);
    });
    // QPointer is already null when destroyed is emitted, so State() reports dsInactive to the
    // controls here.
    m_connections << connect(ds, &QObject::destroyed, this, [this] {
        m_connections.clear();
        FireStateChange();
        emit DataSetChanged();
    });
}

void TDataSource::Disconnect()
{
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
}

void TDataSource::FireStateChange()
{
    m_lastState = State();
    if (!m_enabled)
        return;
    emit StateChange();
    if (OnStateChange)
        OnStateChange(this);
}

void TDataSource::FireDataChange(TField* field)
{
    if (!m_enabled)
        return;
    emit DataChange(field);
    if (OnDataChange)
        OnDataChange(this, field);
}
