#pragma once

#include "contracts/ServiceContract.h"

// "SVC_BKINVMAN": the server's booking-invoice manager (empty version); each call is one
// transaction on the server.
namespace BookingInvoiceContract {

inline constexpr char Service[] = "SVC_BKINVMAN";
inline constexpr char StatusOk[] = "OK";
inline constexpr char StatusFailed[] = "ERR";

// A booking's final invoice: [true, the booking's FINALINVOICED (-1), number], or [false,
// error rows (BookingNo, ErrorMsg), number].
namespace CreateFinalBookingInvoice {
inline constexpr TServiceFunction Call{Service, "CreateFinalBookingInvoice"};
enum class Arg { BookingNo, FinalInvoiceNo, Count };
enum class Reply { Ok, FinalInvoicedOrErrors, InvoiceNo, Count };
inline QVariantList Args(const QString& ABookingNo, const QString& AFinalInvoiceNo)
{
    return Packed<Arg>({{Arg::BookingNo, ABookingNo}, {Arg::FinalInvoiceNo, AFinalInvoiceNo}});
}
} // namespace CreateFinalBookingInvoice

// An unnumbered final invoice of the booking's numbered interim bills; true when one was made.
namespace CreateInvoiceForSumOfInterimBills {
inline constexpr TServiceFunction Call{Service, "CreateBookingInvoiceForSumOfInterimBills"};
enum class Arg { BookingNo, Count };
inline QVariantList Args(const QString& ABookingNo)
{
    return Packed<Arg>({{Arg::BookingNo, ABookingNo}});
}
} // namespace CreateInvoiceForSumOfInterimBills

// A sales invoice of the charge lines assigned to a third party; true when one was made.
namespace CreateSplitInvoiceForClient {
inline constexpr TServiceFunction Call{Service, "CreateSplitInvoiceForClient"};
enum class Arg { BookingNo, ThirdPartyClientNo, Count };
inline QVariantList Args(const QString& ABookingNo, const QString& AThirdPartyClientNo)
{
    return Packed<Arg>({{Arg::BookingNo, ABookingNo}, {Arg::ThirdPartyClientNo, AThirdPartyClientNo}});
}
} // namespace CreateSplitInvoiceForClient

// The final invoice of every FINALISED booking without one: [StatusOk] or [StatusFailed,
// error rows]; the failures are kept for LoadErroredBookings.
namespace CreateFinalInvoices {
inline constexpr TServiceFunction Call{Service, "CREATEFINALINVOICES"};
enum class Reply { Status, Errors, Count };
} // namespace CreateFinalInvoices

// [StatusOk, error rows] of the last run of CreateFinalInvoices.
namespace LoadErroredBookings {
inline constexpr TServiceFunction Call{Service, "LoadErroredBookings"};
enum class Reply { Status, Errors, Count };
} // namespace LoadErroredBookings

// The booked, on-hire and invoiced-not-posted totals of an account, or of every account; the
// account number as an SQL string literal.
namespace UpdateAccountsTotals {
inline constexpr TServiceFunction Call{Service, "UPDATE_ACCOUNTS_TOTALS"};
enum class Arg { AccountLiteral, Count };
inline QVariantList Args(const QString& AAccountLiteral)
{
    return Packed<Arg>({{Arg::AccountLiteral, AAccountLiteral}});
}
} // namespace UpdateAccountsTotals

// The site's day sheet: [status, reference], the status "OK", "NO SITE" or "EMPTY".
namespace BuildDaySheet {
inline constexpr TServiceFunction Call{Service, "BUILDDAYSHEET"};
enum class Arg { Site, Count };
enum class Reply { Status, Reference, Count };
inline QVariantList Args(const QString& ASite)
{
    return Packed<Arg>({{Arg::Site, ASite}});
}
} // namespace BuildDaySheet

// Marks the day sheet posted; true when it exists.
namespace MarkDaySheetPosted {
inline constexpr TServiceFunction Call{Service, "MARK_DAYSHEET_POSTED"};
enum class Arg { Reference, Count };
inline QVariantList Args(const QString& AReference)
{
    return Packed<Arg>({{Arg::Reference, AReference}});
}
} // namespace MarkDaySheetPosted

} // namespace BookingInvoiceContract
