#pragma once

#include <QWidget>

class QListWidget;
class QListWidgetItem;
class TDataGrid;

// The column customisation window of a data grid: a tool window listing every column by
// caption, ticked while it is shown; unticking hides the column, ticking shows it again.
// It follows the grid's own changes of columns while it is open.
class TGridCustomizationForm : public QWidget
{
    Q_OBJECT
public:
    explicit TGridCustomizationForm(TDataGrid* grid);

    QListWidget* ColumnList() const { return m_list; }
    void Refresh();

private:
    void ItemChanged(QListWidgetItem* item);

    TDataGrid* m_grid;
    QListWidget* m_list;
    bool m_refreshing = false;
};
