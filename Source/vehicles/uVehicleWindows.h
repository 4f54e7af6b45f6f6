#pragma once

#include "IVehicleWindowFactory.h"

// The vehicle data module's windows that the vehicle screens build: "TfrmNewVehicle" (its
// required fields marked) and "TfrmVehicleExit" (Text). Others answer nullptr.
class TVehicleWindows : public IVehicleWindowFactory
{
public:
    static TVehicleWindows* GetInstance();
    TForm* CreateVehicleWindow(const QString& AClassName, TdmVehicle* ADataModule, const QVariantMap& AArgs) override;
};
