#pragma once

#include <memory>

class IGraceDayRuleSource;
class TAppServer;
struct TServiceContext;

// The pricing of bookings under the hire company's own tariffs (the rules are in the README):
//   "CreateBookingQuoteService" [invoice site, group, rate, charge from, charge to, grace
//     minutes, charge VAT, 0, ""] -> [true, quote header, quote lines], the default items of
//     the tariff of the rate and group valid at the charge-from moment.
//   "RecreateBookingQuoteService" [request items, tariff no, charge from, charge to, grace
//     minutes, charge VAT, miles driven, re-rate, fixed gross, fixed gross value, client no,
//     force VAT period, booking no, extension (, extension start)] -> [true, header, lines],
//     and for an extension of the fifteen-element form also [header, lines] of the quote at
//     the lines' own rates.
//   "RECALC_BOOKING_SERVICE" [booking no, re-rate] -> [0] once the stored booking's lines
//     and totals are re-priced in one transaction that raises the booking's rec_versionno and
//     entity version once; [1, message] when it cannot be priced. Meeting a fixed gross total
//     leaves each line's RateIsAltered as it was.
// A tariff that does not exist raises "Unable to find tariff ...". Nothing is written but by
// RECALC_BOOKING_SERVICE.
void RegisterBookingPricingServices(TAppServer& AServer);

// The grace-day rules of a client as the pricing reads them, for other services' day counts.
std::unique_ptr<IGraceDayRuleSource> NewServerGraceDayRuleSource(TServiceContext& ACtx);
