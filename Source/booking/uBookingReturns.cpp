/*
 * Passes a vehicle's booking return straight to the booking engine.
 */
#include "Source/booking/uBookingReturns.h"

#include "Source/booking/UCSBOOKING.h"

bool TBookingReturns::ReturnBookingOfVehicle(const QString& ABookingNo)
{
    return TCSBOOKING::ReturnBookingByNumber(ABookingNo);
}
