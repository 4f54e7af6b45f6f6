#pragma once

#include "Source/vehicles/IVehicleNeighbours.h"

// The vehicle list's "Update Vehicles": the update and import window over the list's
// condition, its data module freed when the window closes.
class TVehicleImportNeighbour : public IVehicleImport
{
public:
    void ShowVehicleUpdate(const QString& AWhere) override;
};
