#pragma once

#include "vcl/Registration.h"

#include <functional>

class QWidget;

// The front screen's "By Vehicle" ("acAllocationChart_ByVehicle") for the allocation chart type
// setting: 0 opens the grid chart through AGridChart, 1 the current chart (modal); any other
// type registers nothing, so the action stays disabled.
TRegistration RegisterByVehicleEntry(int AChartType, std::function<void(QWidget* AMainWindow)> AGridChart);
