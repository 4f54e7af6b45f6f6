#pragma once

class TAppServer;

// Day sheets ("Banking Header"): the server builds them, the posting marks them posted and the
// management report lists a sheet's invoices.
// "SVC_BKINVMAN" "BUILDDAYSHEET" (site id) -> [status, reference]: one transaction that puts the
//   site's unbanked payments and its numbered, finalised invoices not yet on a sheet onto a new
//   sheet with their totals; status "OK" with the new reference, or "EMPTY" (and nothing
//   written) when there is nothing to bank and the site already has a blank sheet today.
// "SVC_BKINVMAN" "MARK_DAYSHEET_POSTED" (reference) -> true when the sheet exists; its invoice
//   and payment flags become posted and its posted date today.
// "MANAGEMENTREPORTS" "INVOICE" (reference) -> [dataset stream]: the invoices on the sheet with
//   the sheet's date, time and site.
void RegisterDaySheetServices(TAppServer& AServer);
