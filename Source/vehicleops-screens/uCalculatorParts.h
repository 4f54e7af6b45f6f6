#pragma once

#include "vcl/Currency.h"

#include <QString>

class IChartView;
class QBoxLayout;
class QDoubleSpinBox;
class QWidget;

// What the depreciation and loan calculators share.

// Cut toward zero to two decimals.
Currency TruncatedToPence(Currency AValue);
// A money box of two decimals named AName.
QDoubleSpinBox* NewMoneyEdit(QWidget* AParent, const char* AName);
// A chart titled ATitle from the charts module, added to ALayout; without the module, the
// reason in its place and nullptr: the schedule works without its picture.
IChartView* AddCalculatorChart(const QString& ATitle, QWidget* AParent, QBoxLayout* ALayout);
