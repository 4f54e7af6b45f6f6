#pragma once

#include "vcl/DateTime.h"

class QSqlDatabase;
class TAppServer;

// The booking list on the server.
// "srvBookingListDailyDiary" / "UPDATEBOOKLIST" (no arguments): rebuilds BOOKLIST_DAILYDIARY in
//   one transaction, one row per booking vehicle row, with the booking's, client's and vehicle's
//   columns and the booking's additional drivers (surnames and post codes, each joined by ", "),
//   and for the daily diary the row's next action: "Current Date" (a whole day), "Current Time",
//   CURRENTACTION ("Due Out", "Deliver", "Due In", "Collect", "VOR", "O.B." or "Returned") and
//   "Current Site" (the pick-up before the row goes out, the return while it is out, the check-in's
//   day and site once back), the delivery or collection address of that action, and the booking's
//   central-reservation flag, open mobile job, lock, balance and both post codes; answers the
//   number of rows.
// "BOOKING_INTERIM_BILLING_ENABLER_SERVICE" (one text: booking numbers, each in single quotes,
//   comma-separated): in one transaction, a NEW billing schedule for each listed open booking
//   that has none yet, from its client's billing schedule configuration or else the GLOBAL one,
//   starting at the booking's billed-up-to date (its check-out date when never billed) and
//   ending at its check-in date; a booking listed twice gets one. Answers [true].
// "srvExtensions" / "LOADEXTENSIONSDATA" (CRES only, day number, site id, include cash accounts):
//   the hires due back by that day (vehicle row ON HIRE or OVERDUE_CI, "Required CI Date" not
//   after it, CRES assign letter not "G"): CRES bookings only, or those returning to the site
//   ("All": every site); account customers only unless cash accounts are included. One row per
//   additional driver, so a booking may come more than once. Answers a dataset stream.
// "srvCresMonitor" / "CRES_MONITOR" (no arguments): [dataset stream] of SITE_ID, SITE_NAME and the
//   site's central-reservation offers REJECTED_COUNT (R), TIMED_OUT_COUNT (T) and PENDING_COUNT
//   (P), for the sites that have any.
void RegisterBookingListServices(TAppServer& AServer);

// Demonstration bookings of the seeded clients in the states the booking list tells apart;
// dates relative to ANow. Rows that exist are left as they are.
void SeedDemoBookingList(QSqlDatabase& ADb, TDateTime ANow);
