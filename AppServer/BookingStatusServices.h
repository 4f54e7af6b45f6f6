#pragma once

#include <QVariantList>

class TAppServer;
struct TServiceContext;

// The booking status life cycle and the booking number series on the server.
// Procedure booking_status_updater(i_status, i_book_no, i_book_vehicle_no, i_reg_no,
//   i_vehicle_status, i_cres_assign_status, i_cres_booking), inside the caller's transaction:
//   refuses a move the life cycle does not have ("Booking %1 cannot go from %2 to %3";
//   OVERDUE_PU counts as BOOKING, OVERDUE_CI as ON HIRE); writes "Booking"."Status" (OVERDUE_PU
//   when a booking's pick-up has passed, OVERDUE_CI when a hire's return has), the two CRES
//   columns when given (null leaves them, empty text clears the assign status), the vehicle
//   row's "Status", the vehicle's stats "Status" when a vehicle status is given; raises
//   rec_versionno and the booking's entity version.
// "BOOKINGSERVICE" / "GET_NEXT_RA_NUMBER" and "GET_NEXT_INVOICE_NUMBER" (site): the next number
//   of the site's own series (an empty site has one too), never handed out twice.
// "BOOKING_CONTRACT_AS_SERVICE" (booking number): 1 when the booking bills as the sum of its
//   interim bills, else 0.
void RegisterBookingStatusServices(TAppServer& AServer);

// booking_status_updater for a server routine, with the arguments of the procedure.
void UpdateBookingStatus(TServiceContext& ACtx, const QVariantList& AArgs);
