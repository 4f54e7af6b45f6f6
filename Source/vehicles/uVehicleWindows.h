#pragma once

#include "IVehicleWindowFactory.h"

// The vehicle data module's windows that the vehicle screens build: "TfrmNewVehicle" (its
// required fields marked), "TfrmVehicleExit" (Text), "TfrmVehicleDetails" (NewVehicle,
// AccessMode), "TfrmVehicleWarnings" (Lines), "TfrmVehicleExpenses", "TfrmVehicleMaintenance"
// and "TfrmVehicleBatchProcess". Others answer nullptr.
class TVehicleWindows : public IVehicleWindowFactory
{
public:
    static TVehicleWindows* GetInstance();
    TForm* CreateVehicleWindow(const QString& AClassName, TdmVehicle* ADataModule, const QVariantMap& AArgs) override;
};
