#pragma once

#include <QString>

// Opens the inspectable items: the make/model window at level 2 fixed to its make/model, the
// front screen at the system level, the vehicle window at level 3 fixed to its vehicle.
class TInspectionItem_UIHelper
{
public:
    static void ShowInspectableItems(int ALevel, const QString& AEntityID, bool AFixed);
};
