#pragma once

class TAppServer;

// "srvRentalAgreement": the booking documents' data, read from the booking, client, driver,
// payment, vehicle, site, setup, extension, card and tariff tables.
// "GETRADATA" (booking, discount line, vehicle sequence) -> ["OK", sixteen dataset streams];
// "ADDDRIVERDATA" (booking) -> [drivers, convictions, accidents];
// "GETGREENCARDDATA" (vehicle key) -> [status, green card rows], "OK" only with a green-card line;
// "BOOKINGPAYMENT" (booking) -> [booking, payments].
// Card numbers leave as they are stored: enciphered.
void RegisterRentalAgreementServices(TAppServer& AServer);
