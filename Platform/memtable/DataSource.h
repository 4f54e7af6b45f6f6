#pragma once

#include "memtable/DBTypes.h"
#include "memtable/DataSet.h" // QPointer<TDataSet> needs the complete type
#include "vcl/Classes.h"

#include <QMetaObject>
#include <QPointer>

class TField;

// The link between a dataset and the controls bound to it. Controls connect to its
// signals: StateChange when the dataset's state changes, DataChange when the current
// record or one of its fields changes (field nullptr: the whole record, e.g. after a
// scroll), UpdateData when the dataset is about to post and wants pending edits written.
// A disabled source (Enabled false) passes nothing on and reports dsInactive.
class TDataSource : public TComponent
{
    Q_OBJECT
public:
    explicit TDataSource(TComponent* AOwner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return m_dataSet.data(); }
    void SetDataSet(TDataSet* value);
    TDataSetState State() const;
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    // When set, a control starting to edit puts the dataset into edit mode (Edit()).
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool value) { m_autoEdit = value; }
    // Puts a browsing dataset into edit mode when AutoEdit is set; true when the dataset
    // is then in edit or insert state.
    bool Edit();
    bool IsLinkedTo(const TDataSet* dataSet) const;

    // Delphi-style handlers, called beside the signals.
    TNotifyEvent OnStateChange;
    std::function<void(TObject* Sender, TField* Field)> OnDataChange;
    TNotifyEvent OnUpdateData;

signals:
    void StateChange();
    void DataChange(TField* field);
    void UpdateData();
    void DataSetChanged(); // the dataset was replaced, opened, closed or reset

private:
    void Connect();
    void Disconnect();
    void FireStateChange();
    void FireDataChange(TField* field);

    QPointer<TDataSet> m_dataSet;
    bool m_enabled = true;
    bool m_autoEdit = true;
    TDataSetState m_lastState = dsInactive;
    QList<QMetaObject::Connection> m_connections;
};
