#pragma once

#include "vcl/DateTime.h"

#include <QString>

class TCSBOOKING;

// The insurance product's risk checks of a booking, registered in the composition root by the
// insurance subsystem. Each raises when the cover is not accepted.
class IBookingVIS
{
public:
    virtual ~IBookingVIS() = default;
    // Quote type 1, at confirmation.
    virtual void CheckBookingInsurance(TCSBOOKING* ABooking, TDateTime AFrom, TDateTime ATo, const QString& ARegistrationNo) = 0;
    // Quote type 2: first without a window, then the risk-check window when not accepted.
    virtual void CheckCheckOutInsurance(TCSBOOKING* ABooking, TDateTime AFrom, TDateTime ATo, const QString& ARegistrationNo) = 0;
};
