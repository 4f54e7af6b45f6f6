#pragma once

#include "vcl/Graphics.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class TDataGrid;
class TGridColumn;

// A grid column of whole-number choices drawn as radio buttons side by side; a click on one
// chooses its value for that row (AChoose gets the record and the value). A cell whose value
// is none of the choices is painted AUnsetColour (clNone: not painted).
void MakeRadioColumn(TDataGrid* AGrid, TGridColumn* AColumn, const QList<std::pair<int, QString>>& AChoices,
                     std::function<void(int, int)> AChoose, TColor AUnsetColour = clNone);
