#pragma once

#include <QWidget>

#include <memory>

class TDataGrid;
class TDataSet;
class TDataSource;
class TkbmMemTable;
class TPivotCube;
struct TPivotSlice;

// The pivot grid as a report dialog control ("PivotGrid"): a read-only grid of a cube over
// the rows it is given, arranged by a slice.
class TfrxQVPivotGrid : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QObject* PivotGrid READ PivotGridObject)
public:
    explicit TfrxQVPivotGrid(QWidget* AParent = nullptr);
    ~TfrxQVPivotGrid() override;

    TDataGrid* PivotGrid() const { return m_grid; }
    QObject* PivotGridObject() const;
    // The rows are not owned; the slice may name only their fields (Exception otherwise, the
    // grid then stays as it was).
    void SetRows(TDataSet* ARows, const TPivotSlice& ASlice);
    void SetSlice(const TPivotSlice& ASlice);
    TPivotCube* Cube() const { return m_cube.get(); }
    // The cube as the grid shows it.
    TkbmMemTable* Table() const { return m_table.get(); }
    // Whether an outer row field's value stands on every row of its run (off: on the first).
    bool RepeatMasters() const { return m_repeatMasters; }
    void SetRepeatMasters(bool AOn);

private:
    std::unique_ptr<TPivotCube> m_cube;
    std::unique_ptr<TkbmMemTable> m_table;
    TDataSource* m_source;
    TDataGrid* m_grid;
    bool m_repeatMasters = false;
};
