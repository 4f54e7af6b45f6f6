#pragma once

#include "Source/vehicles/IVehicleLookupCore.h"

// The vehicle windows' lookup, registered in the composition root: chargeable as they ask,
// each error as (code, text).
class TVehicleLookupNeighbour : public IVehicleLookupCore
{
public:
    QList<QPair<int, QString>> LookupVehicles(TDataSet* AVehicles, bool AChargeable) override;
    void ScheduleLookupRetry(const QString& ARegistrations, int ASubType, TDateTime ADue, bool AFlag) override;
};
