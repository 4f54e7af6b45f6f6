#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "vcl/DateTime.h"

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
    // A durable server event of type 21000 due at ADue whose data is "T" (AFlag) or "F"
    // followed by ARegistrations (each in single quotes).
    virtual void ScheduleLookupRetry(const QString& ARegistrations, int ASubType, TDateTime ADue, bool AFlag) = 0;
};
