#pragma once

#include <QString>

class TAppServer;
struct TServiceContext;

// The booking engine's server side, service "BOOKINGSERVICE" (empty version):
//   "LOADBOOKING" (booking number) -> [status "OK", "Booking" row (with TARIFF_RATE_NAME),
//     its "BookVehicle" rows, the booking's client, the first "Booking Insurance" row's
//     insurer and policy, the payments assigned to the booking, the invoice client's Name
//     and "Client Type"], each after the status a dataset stream; for a booking that does
//     not exist the status names it and the streams are empty.
//   "LOADBKCLIENT" (client number) -> ["OK", the client as the booking reads it, whether it
//     was found].
//   "UPDATEVEHDT" (registration) -> touches the vehicle's UPDATEDAT and allocation-chart time.
// The booking's client carries print_charges: the account's, unless there is no account or it
// is null, 0 or 5, when it is the setting RENTAL_AGREEMENT_PRINT_CHARGES_ON_ACCOUNT.
void RegisterBookingServices(TAppServer& AServer);

// Raises entity_version.version_number of an entity (a booking: its number) by one, making
// its row at 1; on the caller's connection, inside its transaction.
void RaiseEntityVersion(TServiceContext& ctx, const QString& AEntityId);
