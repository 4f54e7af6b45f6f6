#pragma once

class TAppServer;

// The client records' server side, service "srvClient":
//   "LOADPERSONALCLIENT" (client number): ["OK", the "Client" row, its "Client Conviction
//     Code" rows, the "Bad Risk" row of its licence number] as dataset streams (empty sets for
//     an unknown number).
//   "VALIDATECLIENT" (client number, mode, minimum age, second-insurer flag) and
//   "VALIDATEADDDRIVER" (client number, minimum age, mode, second-insurer flag): whether the
//     client holds what the mode requires (mode 0 nothing; 1 the names and contact of its
//     kind; 2 also the address, date of birth and, outside a courtesy system, the licence with
//     an expiry not passed; 3 and the second insurer's scheme also the employment status and
//     licence type), is at least the minimum age and exists. VALIDATECLIENT answers [valid,
//     warning text], VALIDATEADDDRIVER the bare flag.
//   "PHOTOPRESENT" (client number): ["OK", whether "Mug Shot" holds a picture].
//   "GETCLIENTPHOTO" (client number): ["OK", the "Client No", "Mug Shot" and ClientStatus of
//     the client as a dataset stream].
//   "CHECKDUPLICATEADDDRIVER" (booking number, client number): whether the client already
//     drives on the booking as an additional driver.
//   "UPDATEACCOUNTLIMITS" (dataset stream of "Name", "Limit", "Balance"): in one transaction,
//     every "Account" whose "Account No" equals a row's "Name" (blanks trimmed, letter case
//     aside) takes its "Balance" and "Credit Limit" (a null keeps the stored value); answers
//     the number of rows that matched an account. Needs frmFrontScreen.actImportAccountData.
// and "SVC_BKINVMAN" / "UPDATE_ACCOUNTS_TOTALS" (account number as an SQL string literal,
// or the empty text for every account): recomputes BOOKED_TOTAL and ON_HIRE_TOTAL of the
// account from the net totals of its account bookings. The literal is parsed, never spliced.
void RegisterClientServices(TAppServer& AServer);
