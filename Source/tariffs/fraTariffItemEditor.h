#pragma once

#include "Source/tariffs/fraRateEditor.h"

#include <memory>

class TDataGrid;
class TkbmMemTable;
class TRateInterpreter;

// The rate editor of the tariff editor: it writes the built rate into every selected price
// cell, and offers only unit and fixed charges on the mileage allowance row ("MLS").
class TframeTariffItemEditor : public TframeRateEditor
{
    Q_OBJECT
public:
    explicit TframeTariffItemEditor(QWidget* AParent = nullptr);
    ~TframeTariffItemEditor() override;

    void SetGrid(TDataGrid* AGrid, TkbmMemTable* APriceGrid);
    // Every selected column of every selected row gets the built rate; an "MLS" row its
    // valid-units part.
    void ApplyRateToSelection();
    // The grid's current row is "MLS".
    bool IsUnitsItem();

protected:
    void ApplyCharge() override { ApplyRateToSelection(); }
    bool IsPercentageExcluded() override { return IsUnitsItem(); }

private:
    TRateInterpreter* Interpreter();

    TDataGrid* m_grid = nullptr;
    TkbmMemTable* m_priceGrid = nullptr;
    std::unique_ptr<TRateInterpreter> m_interpreter;
};
