#pragma once

#include "contracts/ServiceContract.h"

// The booking documents' server calls: the rental agreement's datasets, the additional driver
// form's, the green card's and the booking payments'. Every dataset travels as one stream;
// card fields travel enciphered, as stored.
namespace RentalAgreementContract {

inline constexpr const char* Ok = "OK";

// [status, then the agreement's sixteen datasets]. A vehicle sequence of 0 or less prints the
// booking's first vehicle row.
namespace GetRAData {
inline constexpr TServiceFunction Call{"srvRentalAgreement", "GETRADATA"};
enum class Arg { BookingNo, DiscountLine, VehicleSequence, Count };
enum class Reply {
    Status,
    Booking,
    ChargeLine,
    Client,
    AdditionalDriver,
    FirstDriver,
    Payment,
    BookVehicle,
    Conviction,
    Accident,
    Site,
    Setup,
    ExtHistory,
    HODetails,
    FirstCreditCard,
    FirstBookVehicle,
    Tariff,
    Count
};
inline QVariantList Args(const QString& ABookingNo, bool ADiscountLine, int AVehicleSequence)
{
    return Packed<Arg>(
        {{Arg::BookingNo, ABookingNo}, {Arg::DiscountLine, ADiscountLine}, {Arg::VehicleSequence, AVehicleSequence}});
}
} // namespace GetRAData

// [form rows, convictions, accidents] of the booking's additional drivers.
namespace AddDriverData {
inline constexpr TServiceFunction Call{"srvRentalAgreement", "ADDDRIVERDATA"};
enum class Arg { BookingNo, Count };
enum class Reply { Drivers, Convictions, Accidents, Count };
inline QVariantList Args(const QString& ABookingNo)
{
    return Packed<Arg>({{Arg::BookingNo, ABookingNo}});
}
} // namespace AddDriverData

// [status, green card rows] of one vehicle row; the status is Ok only when the booking has a
// green-card charge line.
namespace GetGreenCardData {
inline constexpr TServiceFunction Call{"srvRentalAgreement", "GETGREENCARDDATA"};
enum class Arg { VehicleKey, Count };
enum class Reply { Status, GreenCard, Count };
inline QVariantList Args(const QString& AVehicleKey)
{
    return Packed<Arg>({{Arg::VehicleKey, AVehicleKey}});
}
} // namespace GetGreenCardData

// [booking row, payments] in the shapes of the agreement's booking and payment datasets.
namespace BookingPayment {
inline constexpr TServiceFunction Call{"srvRentalAgreement", "BOOKINGPAYMENT"};
enum class Arg { BookingNo, Count };
enum class Reply { Booking, Payments, Count };
inline QVariantList Args(const QString& ABookingNo)
{
    return Packed<Arg>({{Arg::BookingNo, ABookingNo}});
}
} // namespace BookingPayment

} // namespace RentalAgreementContract
