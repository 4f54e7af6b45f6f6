#pragma once

#include <QString>

// "View Inspectable Items" of the make-and-model window: the inspectable items of one make and
// model, fixed to it; registered in the composition root by the vehicle operations.
class IMakeModelInspectableItems
{
public:
    virtual ~IMakeModelInspectableItems() = default;
    virtual void ShowInspectableItems(const QString& AMakeModelKey) = 0;
};
