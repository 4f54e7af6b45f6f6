#pragma once

#include "contracts/ServiceContract.h"

// The server's pricing of a booking: a new quote, a quote of the booking's own lines again,
// and a stored booking re-priced in place (each a service of its own, empty version and
// function).
namespace BookingQuoteContract {

// A reply's header and lines as dataset streams after the success flag.
enum class QuoteReply { Ok, Header, Lines, Count };
// An extension's recreated quote also carries the quote at the original rates.
enum class ExtensionQuoteReply { Ok, Header, Lines, OriginalHeader, OriginalLines, Count };

// The tariff's quote for a group and rate over a period; an empty rate takes the group's or
// the default rate.
namespace CreateBookingQuote {
inline constexpr TServiceFunction Call{"CreateBookingQuoteService", ""};
enum class Arg {
    InvoiceSite,
    Group,
    Rate,
    ChargeFrom,
    ChargeTo,
    GraceMinutes,
    ChargeVat,
    Reserved,
    ReservedText,
    Count
};
using Reply = QuoteReply;
} // namespace CreateBookingQuote

// The given request items priced again by a tariff number; the extension's start, when sent,
// makes the fifteenth argument and asks for the original rates' quote too.
namespace RecreateBookingQuote {
inline constexpr TServiceFunction Call{"RecreateBookingQuoteService", ""};
enum class Arg {
    Items,
    TariffNo,
    ChargeFrom,
    ChargeTo,
    GraceMinutes,
    ChargeVat,
    MilesDriven,
    ReRate,
    FixedGross,
    FixedGrossValue,
    ClientNo,
    ForceVatPeriodId,
    BookingNo,
    Extension,
    ExtensionStart,
    Count
};
// Without the extension's start.
inline constexpr int ShortCount = Position(Arg::ExtensionStart);
using Reply = QuoteReply;
} // namespace RecreateBookingQuote

// The stored booking re-priced and written back in one transaction: [0] or [1, why not].
namespace RecalcBooking {
inline constexpr TServiceFunction Call{"RECALC_BOOKING_SERVICE", ""};
enum class Arg { BookingNo, ReRate, Count };
enum class Reply { Code, Message, Count };
inline constexpr int Done = 0;
inline QVariantList Args(const QString& ABookingNo, bool AReRate)
{
    return Packed<Arg>({{Arg::BookingNo, ABookingNo}, {Arg::ReRate, AReRate}});
}
} // namespace RecalcBooking

} // namespace BookingQuoteContract
