#pragma once

#include "contracts/ServiceContract.h"

// "BOOKINGSERVICE": the booking engine's server side (empty version).
namespace BookingServiceContract {

inline constexpr char Service[] = "BOOKINGSERVICE";
// The first element of a reply that carries one.
inline constexpr char StatusOk[] = "OK";

// The booking with its rows, each after the status a dataset stream; for a booking that does
// not exist the status names it and the streams are empty.
namespace LoadBooking {
inline constexpr TServiceFunction Call{Service, "LOADBOOKING"};
enum class Arg { BookingNo, Count };
enum class Reply { Status, Booking, BookVehicles, Client, Insurance, Payments, InvoiceClient, Count };
inline QVariantList Args(const QString& ABookingNo)
{
    return Packed<Arg>({{Arg::BookingNo, ABookingNo}});
}
} // namespace LoadBooking

// The client as the booking reads it, and whether it was found.
namespace LoadBookingClient {
inline constexpr TServiceFunction Call{Service, "LOADBKCLIENT"};
enum class Arg { ClientNo, Count };
enum class Reply { Status, Client, Found, Count };
inline QVariantList Args(const QString& AClientNo)
{
    return Packed<Arg>({{Arg::ClientNo, AClientNo}});
}
} // namespace LoadBookingClient

// Touches the vehicle's update and allocation-chart times.
namespace UpdateVehicleDateTime {
inline constexpr TServiceFunction Call{Service, "UPDATEVEHDT"};
enum class Arg { RegistrationNo, Count };
inline QVariantList Args(const QString& ARegistrationNo)
{
    return Packed<Arg>({{Arg::RegistrationNo, ARegistrationNo}});
}
} // namespace UpdateVehicleDateTime

// The next number of the site's series, as text; an empty site has its own series.
namespace NextNumber {
enum class Arg { Site, Count };
// A null site travels as an empty text.
inline QVariantList Args(const QString& ASite)
{
    return Packed<Arg>({{Arg::Site, ASite.isNull() ? QStringLiteral("") : ASite}});
}
} // namespace NextNumber
namespace NextRANumber {
inline constexpr TServiceFunction Call{Service, "GET_NEXT_RA_NUMBER"};
}
namespace NextInvoiceNumber {
inline constexpr TServiceFunction Call{Service, "GET_NEXT_INVOICE_NUMBER"};
}

// Checks FINALISED bookings in: two texts of quoted values (booking numbers, and the keys of
// the same bookings' vehicle rows in the same order), each value in single quotes, separated
// by a comma and a blank.
namespace CheckInFinaliseBooking {
inline constexpr TServiceFunction Call{Service, "CHECKIN_FINALISE_BOOKING"};
enum class Arg { BookingNos, BookVehicleKeys, Count };
inline QVariantList Args(const QString& AQuotedBookingNos, const QString& AQuotedBookVehicleKeys)
{
    return Packed<Arg>({{Arg::BookingNos, AQuotedBookingNos}, {Arg::BookVehicleKeys, AQuotedBookVehicleKeys}});
}
} // namespace CheckInFinaliseBooking

} // namespace BookingServiceContract
