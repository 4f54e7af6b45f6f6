#pragma once

class QString;
class TAppServer;
struct TServiceContext;

// The booking invoice manager "SVC_BKINVMAN" and the booking check-in service, each call one
// transaction:
// "CreateFinalBookingInvoice" (booking, current final invoice number): a final sales invoice
//   (type 3) from the booking's charge lines, reusing the booking's unposted final invoice,
//   numbered by Setup SALES_INV_INV_TYPE ("R" the site's rental series, else its invoice
//   series). [true, -1, number], or [false, error rows (BookingNo, ErrorMsg), number]; a zero
//   sub total gives "Sub Total = 0". The booking's FINALINVOICED, FINAL_INVOICE_NO and
//   rec_versionno (raised once) follow.
// "CreateBookingInvoiceForSumOfInterimBills" (booking): an unnumbered final invoice of the
//   summed lines of the booking's numbered interim bills; true when one was made.
// "CreateSplitInvoiceForClient" (booking, third party): a sales invoice of the charge lines
//   assigned to that client; true when one was made.
// "CREATEFINALINVOICES" (): the final invoice of every FINALISED booking without one;
//   ["OK"] or ["ERR", error rows]; the failures are kept for "LoadErroredBookings".
// "LoadErroredBookings" (): ["OK", error rows] of the last run.
// "BOOKING_UPDATE_TOTALS_TO_SUM_OF_ITERIM_BILLS_SERVICE" (booking): the booking's totals
//   := the sums of its numbered interim bills; false when there are none.
// "BOOKINGSERVICE" "CHECKIN_FINALISE_BOOKING" (quoted booking numbers, quoted vehicle row
//   keys, same length): each FINALISED booking and its row become CHECKED IN through
//   booking_status_updater and its billing schedule is closed; any other status refuses all.
void RegisterBookingInvoiceServices(TAppServer& AServer);

// A new "#" invoice key from the invoice id series, skipping any key already taken.
QString NewInvoiceKey(TServiceContext& ctx);
