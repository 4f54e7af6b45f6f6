#pragma once

#include <QString>

// Makes a transfer booking of a vehicle to another site; registered by the booking engine in
// the composition root. Failures raise; a failed save writes nothing.
class IVehicleTransfer
{
public:
    virtual ~IVehicleTransfer() = default;
    virtual void CreateTransfer(const QString& AStockCode, const QString& ATargetSite, const QString& ATransferStatus,
                                bool AMoveBaseSite, const QString& ARegistrationNo, const QString& ADriver,
                                const QString& ABookingUser, int ATransferMinutes) = 0;
};
