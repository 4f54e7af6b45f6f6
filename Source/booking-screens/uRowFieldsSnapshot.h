#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class TDataSet;

// Some fields of a dataset's current row as a dialog found them, put back when the dialog is
// cancelled or closed: the row holds what it held before, whatever the dialog wrote.
class TRowFieldsSnapshot
{
public:
    TRowFieldsSnapshot() = default;
    TRowFieldsSnapshot(TDataSet* ADataSet, const QStringList& AFields);
    // Writes back only what changed; a row that was not in edit is posted again.
    void Restore() const;

private:
    TDataSet* m_dataSet = nullptr;
    QList<QPair<QString, QVariant>> m_values;
};
