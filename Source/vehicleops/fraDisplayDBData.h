#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class TDisplayDBData;
class TDisplayDataVehicleCheck;
class TPropertyGrid;
class TPropertyRow;

// The vertical grid of a display-data sheet: one column of values per record of the sheet's
// memory table, one row per visible field under its category. Edits are written to the record
// at once; the grid shows the table again after each.
class TframeDisplayDBData : public QWidget
{
    Q_OBJECT
public:
    // csRequired: a read-only field, grey like the read-only record.
    enum TCellStyle { csNone, csMandatory, csReadOnly, csDiffering, csRequired };

    explicit TframeDisplayDBData(QWidget* AParent = nullptr);
    ~TframeDisplayDBData() override;

    // Binds the sheet and builds the grid; the editors of record column AReadOnlyRecord are
    // read-only (-1: none).
    virtual void SetDisplayData(TDisplayDBData* AData, int AReadOnlyRecord, int ADisplayOption);
    void Clear();
    // Every row of every record read-only, as a sheet that is only looked at.
    void SetAllReadOnly();
    TDisplayDBData* DisplayData() const { return m_data; }
    // Grid changes between the two show nothing; the last EndUpdate builds the grid again.
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();
    // Builds the columns again from the records as they stand.
    void RefreshGrid();
    // The column of a record (nullptr past the records) and its header.
    TPropertyGrid* RecordGrid(int ARecord) const { return ARecord < m_grids.size() ? m_grids.at(ARecord) : nullptr; }
    int RecordCount() const { return int(m_grids.size()); }
    TCellStyle CellStyle(int ARecord, const QString& AFieldName) const;
    // Writes a value into a record as an edit of its cell would.
    void SetCellValue(int ARecord, const QString& AFieldName, const QVariant& AValue);

protected:
    // A cell's style: mandatory (yellow) for a required column, read-only for the read-only
    // record column.
    virtual TCellStyle ContentStyle(int ARecord, const TDisplayDataVehicleCheck& AField, const QVariant& AValue) const;
    // After a row of a record column is made.
    virtual void RowCreated(int ARecord, TPropertyRow* ARow, const TDisplayDataVehicleCheck& AField);
    virtual void ButtonClicked(int ARecord, const TDisplayDataVehicleCheck& AField);
    QVariant RecordValue(int ARecord, const QString& AFieldName) const;

private:
    void CellEdited(int ARecord, TPropertyRow* ARow);

    TDisplayDBData* m_data = nullptr;
    int m_readOnlyRecord = -1;
    bool m_allReadOnly = false;
    int m_updating = 0;
    bool m_building = false;
    QList<TPropertyGrid*> m_grids;
    QList<QLabel*> m_headers;
    QList<QWidget*> m_columns; // one per record: its header and grid
};
