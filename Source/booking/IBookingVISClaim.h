#pragma once

#include <QString>

class TDataSet;

// The insurance scheme's claim window for a booking. Registered in the composition root by the
// insurance subsystem.
class IBookingVISClaim
{
public:
    virtual ~IBookingVISClaim() = default;
    // The claim of one of the booking's vehicle rows, sent with the chosen rental agreement;
    // true when it was sent.
    virtual bool ShowMakeVISClaim(const QString& ABookingNo, const QString& ARentalNo, int ADriverCount,
                                  TDataSet* ARentalAgreements, TDataSet* ABookVehicles) = 0;
};
