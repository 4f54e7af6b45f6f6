#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

class TDataSet;
class TField;

// Shows any dataset in a Qt view: one row per visible row of the dataset in its current
// order, one column per visible field (header: the display label). DisplayRole gives the
// display text, EditRole the value; a field that can be written accepts setData (the
// cursor moves to the row, which is edited and posted). The model follows inserts,
// deletes, edits, scrolls and resets of the dataset; it never moves the cursor by itself
// except in setData.
class TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDataSetModel(TDataSet* dataSet = nullptr, QObject* parent = nullptr);
    ~TDataSetModel() override;

    TDataSet* DataSet() const { return m_dataSet.data(); }
    void SetDataSet(TDataSet* dataSet);
    TField* FieldAt(int column) const; // nullptr outside the columns
    int ColumnOf(const TField* field) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void Rebuild();
    void OnRowInserted(int row);
    void OnRowRemoved(int row);
    void OnRowChanged(int row);
    void OnReset();

    QPointer<TDataSet> m_dataSet;
    QList<TField*> m_columns;
    int m_rows = 0;
    QList<QMetaObject::Connection> m_connections;
};
