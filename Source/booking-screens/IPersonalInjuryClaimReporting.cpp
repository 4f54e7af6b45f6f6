/*
 * Opens the registered claims screen for a booking, passing its number, trimmed client number and
 * registration; a registration must exist first.
 */
#include "Source/booking-screens/IPersonalInjuryClaimReporting.h"

#include "Source/booking/UCSBOOKING.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

void ShowReportedClaimsOf(TCSBOOKING* ABooking)
{
    TUIManagerRegistry::Require<IPersonalInjuryClaimReporting>()->ShowReportedClaims(
        ABooking->GetBookingNo(), ABooking->GetTrimmedClientNo(), ABooking->GetRegistrationNo());
}
