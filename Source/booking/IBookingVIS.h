#pragma once

#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QString>

class TCSBOOKING;

// A check the insurance product does not offer yet; no refusal of the cover.
VCL_DECLARE_EXCEPTION(EVISCheckNotAvailable, Exception)

// The insurance product's risk checks of a booking, registered in the composition root by the
// insurance subsystem. Each raises when the cover is not accepted.
class IBookingVIS
{
public:
    virtual ~IBookingVIS() = default;
    // Quote type 1, at confirmation.
    virtual void CheckBookingInsurance(TCSBOOKING* ABooking, TDateTime AFrom, TDateTime ATo,
                                       const QString& ARegistrationNo) = 0;
    // Quote type 2: first without a window, then the risk-check window when not accepted.
    virtual void CheckCheckOutInsurance(TCSBOOKING* ABooking, TDateTime AFrom, TDateTime ATo,
                                        const QString& ARegistrationNo) = 0;
    // Quote type 3, when the hire is extended or its drivers change.
    virtual void CheckExtensionInsurance(TCSBOOKING* ABooking, TDateTime AFrom, TDateTime ATo,
                                         const QString& ARegistrationNo)
    {
        (void)ABooking, (void)AFrom, (void)ATo, (void)ARegistrationNo;
        throw EVISCheckNotAvailable(QStringLiteral("The insurance scheme's extension check is not available yet"));
    }
};
