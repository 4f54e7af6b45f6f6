/*
 * Translates a dataset's notifications into the begin/end calls that Qt views rely on. The model
 * caches just the list of visible fields and the row count, while cell values are read from the
 * dataset at each request. The cached count changes only inside a begin/end pair, so it always
 * matches what the views have been told. Single-row signals adjust it by one, and resets rebuild
 * both caches.
 */
#include "memtable/DataSetModel.h"

#include "memtable/DataSet.h"
#include "vcl/Exceptions.h"

TDataSetModel::TDataSetModel(TDataSet* dataSet, QObject* parent) : QAbstractTableModel(parent)
{
    SetDataSet(dataSet);
}

TDataSetModel::~TDataSetModel()
{
    // Left to ~QObject, the connections would outlive m_columns and m_rows, which the lambdas use.
    for (const auto& c : m_connections)
        disconnect(c);
}

void TDataSetModel::SetDataSet(TDataSet* dataSet)
{
    // The constructor's default null dataset also ends here, because m_dataSet starts out null.
    if (m_dataSet == dataSet)
        return;
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    beginResetModel();
    m_dataSet = dataSet;
    Rebuild();
    endResetModel();
    if (!dataSet)
        return;
    // beginInsertRows must run while rowCount() still gives the old number, and the count must be
    // raised before endInsertRows. Inserting at row 2 of 5: announced with m_rows 5, finished with
    // m_rows 6. Removal below mirrors this.
    m_connections << connect(dataSet, &TDataSet::RowAboutToBeInserted, this,
                             [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    m_connections << connect(dataSet, &TDataSet::RowInserted, this, [this](int) {
        ++m_rows;
        endInsertRows();
    });
    m_connections << connect(dataSet, &TDataSet::RowAboutToBeRemoved, this,
                             [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    m_connections << connect(dataSet, &TDataSet::RowRemoved, this, [this](int) {
        --m_rows;
        endRemoveRows();
    });
    m_connections << connect(dataSet, &TDataSet::RowChanged, this, [this](int row) { OnRowChanged(row); });
    m_connections << connect(dataSet, &TDataSet::DataSetChanged, this, [this] { OnReset(); });
    m_connections << connect(dataSet, &TDataSet::LayoutChanged, this, [this] { OnReset(); });
    m_connections << connect(dataSet, &TDataSet::RecordChanged, this, [this](TField*) {
        // the row being edited shows its edit buffer
        if (m_dataSet && m_dataSet->State() == dsEdit)
            OnRowChanged(m_dataSet->CurrentRow());
    });
    // This arrives from ~QObject, when the TDataSet part is already gone, so the handler clears
    // the caches without calling into the dataset.
    m_connections << connect(dataSet, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_connections.clear();
        m_columns.clear();
        m_rows = 0;
        endResetModel();
    });
}

void TDataSetModel::Rebuild()
{
    m_columns.clear();
    m_rows = 0;
    if (!m_dataSet || !m_dataSet->Active())
        return;
    // Hidden fields take no column, so column numbers differ from field indexes: with A, hidden B
    // and C, column 1 is C. Use FieldAt and ColumnOf to translate.
    for (TField* f : m_dataSet->Fields())
        if (f->Visible())
            m_columns << f;
    m_rows = m_dataSet->RecordCount();
}

void TDataSetModel::OnReset()
{
    beginResetModel();
    Rebuild();
    endResetModel();
}

void TDataSetModel::OnRowChanged(int row)
{
    // CurrentRow() gives -1 when there is no row, and without columns the last index would be
    // column -1.
    if (row < 0 || row >= m_rows || m_columns.isEmpty())
        return;
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

TField* TDataSetModel::FieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : nullptr;
}

int TDataSetModel::ColumnOf(const TField* field) const
{
    // Gives -1 for a hidden field. The cast only serves the pointer comparison.
    return int(m_columns.indexOf(const_cast<TField*>(field)));
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    // Both counts are checked because the cached one lags behind while the dataset has its
    // controls disabled and sends no notifications.
    if (!index.isValid() || !m_dataSet || index.row() >= m_rows || index.row() >= m_dataSet->RecordCount())
        return QVariant();
    TField* f = FieldAt(index.column());
    if (!f)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return m_dataSet->RowDisplayText(index.row(), f);
    case Qt::EditRole: {
        const QVariant v = m_dataSet->RowValue(index.row(), f);
        return v.typeId() == QMetaType::Nullptr ? QVariant() : v;
    }
    case Qt::TextAlignmentRole:
        if (IsNumericFieldType(f->DataType()))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default: return QVariant();
    }
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_dataSet || !(flags(index) & Qt::ItemIsEditable))
        return false;
    TField* f = FieldAt(index.column());
    try {
        // Rows count from 0 and RecNo from 1, so row 0 is record 1. The move, the conversion in
        // SetValue and the Post can each raise, hence one try around them all.
        m_dataSet->SetRecNo(index.row() + 1);
        m_dataSet->Edit();
        f->SetValue(value);
        m_dataSet->Post();
    } catch (const Exception&) {
        // Without the cancel, a rejected value would leave the row in edit mode, and the next
        // scroll would try to post it again.
        if (m_dataSet->State() == dsEdit)
            m_dataSet->Cancel();
        return false;
    }
    return true;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        const TField* f = FieldAt(section);
        return f ? QVariant(f->DisplayLabel()) : QVariant();
    }
    return section + 1;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const TField* f = FieldAt(index.column());
    // Calculated and lookup fields have no stored column to write to, so they stay read-only.
    // setData relies on this same test.
    if (f && m_dataSet && m_dataSet->CanModify() && !f->ReadOnly() && f->IsStored())
        fl |= Qt::ItemIsEditable;
    return fl;
}
