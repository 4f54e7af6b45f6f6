#pragma once

#include <QString>

class TCSBOOKING;

// What the two layouts of the changeover details window share.
namespace ChangeoverDetails {

// Leaving the litres: the question of adding them to the booking's fuel charge, answered Yes
// either adds them or, with BOOKING_CREATE_FUEL_SUNDRY_INVOICE_ON_CHANGEOVER, opens the fuel
// sundry invoice for the row's vehicle. The new layout only tells a broker-network account
// booking that fuel goes on a sundry invoice.
void LitresLeft(TCSBOOKING* ABooking, double ALitres, bool ANewLayout);

// The new layout's "Finish": a RETURNED row that is not the current vehicle, or the current one
// while a new vehicle row waits.
bool NewLayoutFinishOffered(const QString& AStatus, int ASeqNo, int ARowCount, bool ANewRowPending);

} // namespace ChangeoverDetails
