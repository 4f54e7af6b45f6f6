/*
 * Builds the inspectable items window for one call and shows it for the given entity.
 */
#include "Source/vehicleops-screens/uInspectionItem_UIHelper.h"

#include "Source/vehicleops-screens/fInspectableItems.h"

void TInspectionItem_UIHelper::ShowInspectableItems(int ALevel, const QString& AEntityID, bool AFixed)
{
    TfrmInspectableItems window(ALevel, AEntityID, AFixed);
    window.ShowItems();
}
