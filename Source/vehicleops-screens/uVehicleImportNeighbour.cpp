/*
 * Runs the vehicle import window from a data module living for one call.
 */
#include "Source/vehicleops-screens/uVehicleImportNeighbour.h"

#include "Source/vehicleops-screens/dVehicleImport.h"

void TVehicleImportNeighbour::ShowVehicleUpdate(const QString& AWhere)
{
    TdmVehicleImport import;
    import.ShowImportWindow(AWhere);
}
