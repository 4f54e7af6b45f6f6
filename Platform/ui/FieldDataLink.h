#pragma once

#include "memtable/DataSet.h" // DataSource.h needs the complete TDataSet
#include "memtable/DataSource.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TDataSet;

class TField;

// Binds one control to one field of the dataset behind a data source. The control
// reloads when the record or the field changes (DataChanged), writes its pending value
// when asked (UpdateData: before a post, on leaving the control), and asks Edit() before
// it lets the user change anything.
class TFieldDataLink : public QObject
{
    Q_OBJECT
public:
    explicit TFieldDataLink(QObject* parent = nullptr);
    ~TFieldDataLink() override;

    TDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource* dataSource);
    const QString& FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& fieldName);

    TDataSet* DataSet() const;
    // The bound field while the dataset is open; nullptr otherwise.
    TField* Field() const;
    bool Active() const;  // an open dataset behind an enabled source
    bool Editing() const; // the dataset is in edit or insert state
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // The field can be written: not read-only here, in the field or in the dataset.
    bool CanModify() const;
    // Puts the dataset into edit state when the source allows it; true when editing.
    bool Edit();
    // The control's value differs from the field's since the last load.
    bool IsModified() const { return m_modified; }
    void Modified() { m_modified = true; }
    void Reset(); // reload the field's value, dropping the control's change
    // Writes the control's pending value now (UpdateData), when it has one.
    void UpdateRecord();

    std::function<void()> OnDataChange;    // load the field's value into the control
    std::function<void()> OnUpdateData;    // write the control's value into the field
    std::function<void()> OnActiveChange;  // the dataset opened, closed or the field changed
    std::function<void()> OnEditingChange; // edit state entered or left

private:
    void Connect();
    void Disconnect();
    void FireDataChange();

    QPointer<TDataSource> m_dataSource;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_updating = false;
    bool m_wasEditing = false;
};
