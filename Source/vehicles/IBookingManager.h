#pragma once

#include <QString>

// What the vehicle records ask of the booking engine's booking manager. The booking engine
// registers its manager under this interface in the composition root.
class IBookingManager
{
public:
    virtual ~IBookingManager() = default;
    // True, with that booking, when a "CHECKING OUT" booking vehicle row of the registration
    // belongs to another booking.
    virtual bool IsVehicleCheckingOutElsewhere(const QString& ABookingNo, const QString& ARegistrationNo,
                                               QString& AOtherBookingNo) = 0;
    // The same for rows "ON HIRE" or "CHECKING OUT".
    virtual bool IsVehicleOutElsewhere(const QString& ABookingNo, const QString& ARegistrationNo,
                                       QString& AOtherBookingNo) = 0;
};
