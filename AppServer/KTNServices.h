#pragma once

class TAppServer;

// The broker network's rate cards on the server (the rules are in the README):
//   "CONVERT_TARIFFS_TO_KTN_TARIFF_SERVICE" [name, region key, start date, [Tariff_No, …]]
//     -> [true, key of the new, unpublished rate card].
//   "KTN_UPLOAD_TARIFFS" [rate-card key] -> true once the published card is queued in
//     KTN_UPLOAD_QUEUE; false for a card that does not exist or is not published.
//   "CREATE_KTN_BOOKING_QUOTE_SERVICE" (nine arguments) and
//   "RECREATE_KTN_BOOKING_QUOTE_SERVICE" (sixteen) -> [true, quote header, quote lines],
//     the two as dataset streams.
//   Procedure "ktn_rate_card_delete" (rate-card key): removes the card's items, prices,
//     group items and specific-period assignments, inside the caller's transaction.
void RegisterKTNServices(TAppServer& AServer);
