#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class TDataGrid;
class TDataSet;
class TDataSource;
class TQuorvelButton;

// "Vehicle Changeovers": one of a booking's vehicle rows chosen for a printed agreement; the
// dataset's current row is the choice.
class TfrmVehicleChangeovers : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmVehicleChangeovers(TDataSet* ARows, QWidget* AParent = nullptr);

    TDataGrid* grdChangeovers;
    TQuorvelButton *btnOK, *btnCancel;
    TDataSource* dsChangeovers;
};

// True when the user chose a row (OK or a double click); the rows' current record is the one chosen.
bool ShowVehicleChangeovers(TDataSet* ARows);
