#pragma once

#include "Source/catalogue/IMakeModelInspectableItems.h"
#include "Source/vehicles/IVehicleNeighbours.h"

// The inspectable items of the make-and-model window: level 2, fixed to its make and model.
class TMakeModelInspectableItems : public IMakeModelInspectableItems
{
public:
    void ShowInspectableItems(const QString& AMakeModelKey) override;
};

// The inspectable items of the vehicle window: level 3, fixed to its vehicle.
class TVehicleInspectableItems : public IVehicleInspectableItems
{
public:
    void ShowInspectableItems(const QString& ARegistrationNo) override;
};
