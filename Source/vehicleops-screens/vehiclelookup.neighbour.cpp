/*
 * Forwards both calls to TVehicleLookupCore and copies the errors it collected into pairs, in the
 * order they were recorded.
 */
#include "Source/vehicleops-screens/vehiclelookup.neighbour.h"

#include "Source/vehicleops-screens/vehiclelookup.core.h"

QList<QPair<int, QString>> TVehicleLookupNeighbour::LookupVehicles(TDataSet* AVehicles, bool AChargeable)
{
    TVehicleErrorArray errors;
    TVehicleLookupCore::LookupVehicles(AVehicles, AChargeable, errors);
    QList<QPair<int, QString>> result;
    for (const TVehicleError& error : errors)
        result.append({error.ErrorCode, error.ErrorText});
    return result;
}

void TVehicleLookupNeighbour::ScheduleLookupRetry(const QString& ARegistrations, int ASubType, TDateTime ADue,
                                                  bool AFlag)
{
    // The core takes the flag before the due time, the interface the other way round.
    TVehicleLookupCore::ScheduleLookupRetry(ARegistrations, ASubType, AFlag, ADue);
}
