#pragma once

#include <QString>

// The insurance product's cover of a booking as return and back-up end it. Registered in the
// composition root by the insurance subsystem.
class IBookingVISCover
{
public:
    virtual ~IBookingVISCover() = default;
    // Ends the booking's cover; raises the insurance subsystem's message when the user cancels
    // the termination or the product refuses it.
    virtual void EndCover(const QString& ABookingNo) = 0;
};
