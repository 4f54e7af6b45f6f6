/*
 * Keeps a list of check boxes and the visibility of a grid's columns in step, in both directions.
 * The grid's LayoutChanged signal rebuilds the list through Refresh, and a tick changed by the
 * user goes to the column through ItemChanged. Both share m_refreshing, which stops one direction
 * from setting off the other.
 */
#include "ui/GridCustomizationForm.h"

#include "ui/DataGrid.h"

#include <QListWidget>
#include <QVBoxLayout>

TGridCustomizationForm::TGridCustomizationForm(TDataGrid* grid)
    : QWidget(grid, Qt::Tool), m_grid(grid), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("frmGridCustomization"));
    setWindowTitle(QStringLiteral("Customize"));
    m_list->setObjectName(QStringLiteral("lbColumns"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_list);
    resize(200, 280);
    connect(m_list, &QListWidget::itemChanged, this, &TGridCustomizationForm::ItemChanged);
    connect(grid, &TDataGrid::LayoutChanged, this, &TGridCustomizationForm::Refresh);
    Refresh();
}

void TGridCustomizationForm::Refresh()
{
    if (m_refreshing)
        return;
    // Filling the list emits itemChanged as well; with the flag set, ItemChanged does not take
    // these changes for the user's.
    m_refreshing = true;
    m_list->clear();
    for (int i = 0; i < m_grid->ColumnCount(); ++i) {
        const TGridColumn* column = m_grid->Column(i);
        auto* item = new QListWidgetItem(column->Caption(), m_list);
        // ItemChanged finds the column by this name; the caption is just the label.
        item->setData(Qt::UserRole, column->Name());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(column->Visible() ? Qt::Checked : Qt::Unchecked);
    }
    m_refreshing = false;
}

void TGridCustomizationForm::ItemChanged(QListWidgetItem* item)
{
    if (m_refreshing)
        return;
    TGridColumn* column = m_grid->ColumnByName(item->data(Qt::UserRole).toString());
    const bool visible = item->checkState() == Qt::Checked;
    // The list already shows the change: the grid's change signal must not rebuild it while
    // the item is still in use.
    if (column && column->Visible() != visible) {
        m_refreshing = true;
        column->SetVisible(visible);
        m_refreshing = false;
    }
}
