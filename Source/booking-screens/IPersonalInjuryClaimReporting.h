#pragma once

#include <QString>

// The accident details reports of a booking (the claims subsystem, above this one), opened by
// the "Report Accident" buttons with the booking's number, its trimmed client number and the
// registration of its first vehicle. Registered in the composition root; until then the
// buttons say it is not available.
class IPersonalInjuryClaimReporting
{
public:
    virtual ~IPersonalInjuryClaimReporting() = default;
    virtual void ShowReportedClaims(const QString& ABookingNo, const QString& AClientNo,
                                    const QString& ARegistrationNo) = 0;
};

class TCSBOOKING;

// The reports of the booking, as both "Report Accident" buttons open them; EQuorvelUIManager
// "IPersonalInjuryClaimReporting is not available yet" without a registration.
void ShowReportedClaimsOf(TCSBOOKING* ABooking);
