/*
 * Writes the rate built by the base editor into the price cells selected in the grid. SetGrid
 * supplies the grid and its table, both borrowed; until then applying does nothing and no row
 * counts as "MLS". The base class reaches this code through its two virtual hooks, one to apply a
 * rate and one to ask whether the current row excludes percentages.
 */
#include "Source/tariffs/fraTariffItemEditor.h"

#include "Pricing/uRateInterpreter.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"

#include <QItemSelectionModel>
#include <QMap>
#include <QSet>
#include <QTableView>

TframeTariffItemEditor::TframeTariffItemEditor(QWidget* AParent) : TframeRateEditor(AParent)
{
    setObjectName(QStringLiteral("frameTariffItemEditor"));
}

TframeTariffItemEditor::~TframeTariffItemEditor() = default;

TRateInterpreter* TframeTariffItemEditor::Interpreter()
{
    if (!m_interpreter)
        m_interpreter = std::make_unique<TRateInterpreter>();
    return m_interpreter.get();
}

void TframeTariffItemEditor::SetGrid(TDataGrid* AGrid, TkbmMemTable* APriceGrid)
{
    m_grid = AGrid;
    m_priceGrid = APriceGrid;
}

bool TframeTariffItemEditor::IsUnitsItem()
{
    return m_priceGrid && m_priceGrid->Active() && !m_priceGrid->IsEmpty()
           && m_priceGrid->FieldByName(QStringLiteral("Item_Ref"))->AsString() == u"MLS";
}

void TframeTariffItemEditor::ApplyRateToSelection()
{
    if (!m_grid || !m_priceGrid)
        return;
    // Grouped by record, so each row is visited once however many of its cells are selected.
    QMap<int, QSet<int>> cells;
    for (const QModelIndex& index : m_grid->View()->selectionModel()->selectedIndexes()) {
        const int record = m_grid->DisplayRowRecord(index.row());
        if (record >= 0)
            cells[record].insert(index.column());
    }
    const QString rate = BuildRate();
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        // Records from the grid count from 0, RecNo from 1: record 0 is RecNo 1.
        m_priceGrid->SetRecNo(it.key() + 1);
        const bool units = m_priceGrid->FieldByName(QStringLiteral("Item_Ref"))->AsString() == u"MLS";
        // A fresh copy for each row, so what the units check makes of it on an "MLS" row does not
        // carry over to the next.
        QString text = rate;
        if (units)
            Interpreter()->IsValidUnits(text);
        for (int columnIndex : it.value()) {
            TGridColumn* column = m_grid->Column(columnIndex);
            TField* field = column ? m_priceGrid->FindField(column->FieldName()) : nullptr;
            // Columns without a field and the three descriptive ones hold no rate.
            if (!field || field->FieldName() == u"Item_Ref" || field->FieldName() == u"Description"
                || field->FieldName() == u"DOW")
                continue;
            m_priceGrid->Edit();
            field->SetAsString(text);
            m_priceGrid->Post();
        }
    }
}
