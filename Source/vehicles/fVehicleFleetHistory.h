#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSet;
class TDataSource;

// "Vehicle Fleet History": a vehicle's fleet, site, registration and Rival periods.
class TfrmVehicleFleetHistory : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmVehicleFleetHistory(QWidget* AOwner = nullptr);
    ~TfrmVehicleFleetHistory() override;

    TModalResult ShowHistory(TDataSet* AHistory);

    TDataGrid* grdHistory;
    QPushButton* btnClose;

private:
    std::unique_ptr<TDataSource> m_source;
};
