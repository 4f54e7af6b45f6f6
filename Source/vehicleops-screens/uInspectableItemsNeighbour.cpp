/*
 * Forwards a make and model key or a registration number to the shared inspectable items window,
 * each with its own fixed level.
 */
#include "Source/vehicleops-screens/uInspectableItemsNeighbour.h"

#include "Source/vehicleops-screens/uInspectionItem_UIHelper.h"

void TMakeModelInspectableItems::ShowInspectableItems(const QString& AMakeModelKey)
{
    TInspectionItem_UIHelper::ShowInspectableItems(2, AMakeModelKey, true);
}

void TVehicleInspectableItems::ShowInspectableItems(const QString& ARegistrationNo)
{
    TInspectionItem_UIHelper::ShowInspectableItems(3, ARegistrationNo, true);
}
