#pragma once

#include "Common/uQVExceptions.h"

class TCSBOOKING;

// Windows of the booking screens over one booking module that the booking's own commands open
// ("Delivery and Collection Details"). Registered in the composition root by the booking screens.
class IBookingDetailWindows
{
public:
    virtual ~IBookingDetailWindows() = default;

    // The window over the current BookVehicle row; its modal result (1 OK).
    virtual int ShowDeliveryCollectionDetails(TCSBOOKING* ABooking) = 0;
    // "Booking Insurance" over the booking's qryBKInsurance row, the cover-note boxes required
    // when ACoverNoteRequired; its modal result (2 cancelled). The insurance subsystem builds it.
    virtual int ShowBookingInsurance(TCSBOOKING* ABooking, bool ACoverNoteRequired)
    {
        (void)ABooking, (void)ACoverNoteRequired;
        throw EQVException(QStringLiteral("The Booking Insurance window is not available yet"));
    }
};
