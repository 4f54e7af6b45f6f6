#pragma once

class TCSBOOKING;

// Windows of the booking screens over one booking module that the booking's own commands open
// ("Delivery and Collection Details"). Registered in the composition root by the booking screens.
class IBookingDetailWindows
{
public:
    virtual ~IBookingDetailWindows() = default;

    // The window over the current BookVehicle row; its modal result (1 OK).
    virtual int ShowDeliveryCollectionDetails(TCSBOOKING* ABooking) = 0;
};
