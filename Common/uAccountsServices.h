#pragma once

// The booking-invoice manager of the server, as the front screen and the client accounts
// call it.
inline constexpr char BOOKING_INVOICE_MANAGER_SERVICE_NAME[] = "SVC_BKINVMAN";
inline constexpr char UPDATE_ACCOUNTS_TOTALS_FUNCTION[] = "UPDATE_ACCOUNTS_TOTALS";
