#pragma once

#include "ui/Forms.h"

#include <QPointer>

class QComboBox;
class TfrmExecutePivotCube;
class TPageControl;
class TPropertyGrid;
class TPropertyRow;

// "Pivot Report Designer": the cube window's parts ("Report" the grid, "Graph" the chart,
// "Cube", "Slice") with the settings of each that a user may change, in a property inspector.
class TfrmPivotReportInspector : public TForm
{
    Q_OBJECT
public:
    explicit TfrmPivotReportInspector(TfrmExecutePivotCube* ACube, QWidget* AParent = nullptr);

    // Shows the rows of one item; the first is shown at once.
    void Inspect(const QString& AItem);

    QComboBox* cboItem;
    TPageControl* pcPages;
    TPropertyGrid* Inspector;

private:
    void Apply(TPropertyRow* ARow);

    QPointer<TfrmExecutePivotCube> m_cube;
    bool m_filling = false;
};
