#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TDataSet;

// The vehicle lookup by registration of the vehicle operations, registered by them in the
// composition root.
class IVehicleLookupCore
{
public:
    virtual ~IVehicleLookupCore() = default;
    // Clears every required flag of the dataset, looks the CURRENT_REG_NO of every row up in
    // one batch, writes the answers into the rows and returns the errors as (code, message); a
    // refusal of the service raises with its text.
    virtual QList<QPair<int, QString>> LookupVehicles(TDataSet* AVehicles, bool AApply) = 0;
};
