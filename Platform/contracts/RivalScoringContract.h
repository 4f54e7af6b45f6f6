#pragma once

#include "contracts/ServiceContract.h"

// The driver scoring scheme: the server scores drivers against RIVAL_SCORING_RULE and picks an
// excess band of RIVAL_EXCESS_BAND. Money travels as Currency; the driver scores table is a
// memory-table stream in the data layer's binary format (DRIVER_NAME, DRIVER_SCORE,
// DAMAGE_EXCESS, THEFT_EXCESS, COMMENTS).
namespace RivalScoringContract {

// The reply of both scoring services; a failed call answers [false, why].
enum class ScoreReply { Ok, BasisDriver, DamageExcess, TheftExcess, CannotCalculate, Refusal, Scores, Count };

// Scores the drivers of one booking.
namespace ScoreBooking {
inline constexpr TServiceFunction Call{"RIVAL_INSURANCE_SCORING_SERVICE", ""};
enum class Arg { BookingNo, Count };
inline QVariantList Args(const QString& ABookingNo)
{
    return Packed<Arg>({{Arg::BookingNo, ABookingNo}});
}
} // namespace ScoreBooking

// Scores one imaginary driver with the given attributes.
namespace TestScoring {
inline constexpr TServiceFunction Call{"RIVAL_INSURANCE_SCORING_TEST_SERVICE", ""};
enum class Arg { DriverName, EmploymentStatus, Age, Experience, IdAgeMonths, PaymentMethod, Cdw, Count };
inline QVariantList Args(const QString& ADriverName, int AEmploymentStatus, int AAge, int AExperience,
                         int AIdAgeMonths, int APaymentMethod, bool ACdw)
{
    return Packed<Arg>({{Arg::DriverName, ADriverName},
                        {Arg::EmploymentStatus, qint32(AEmploymentStatus)},
                        {Arg::Age, qint32(AAge)},
                        {Arg::Experience, qint32(AExperience)},
                        {Arg::IdAgeMonths, qint32(AIdAgeMonths)},
                        {Arg::PaymentMethod, qint32(APaymentMethod)},
                        {Arg::Cdw, ACdw}});
}
} // namespace TestScoring

// The booking's answers and vehicle against the scheme's conditions.
namespace ValidateRivalInsurance {
inline constexpr TServiceFunction Call{"BOOKINGSERVICE", "VALIDATE_RIVAL_INSURANCE"};
enum class Arg { BookingNo, ClientNo, Towing, HireOrReward, ListedOccupation, RegistrationNo, ClientNotDriver, Count };
enum class Reply { Ok, Message, Refused, AuthorisationRequired, ExcessIncrease, Count };
inline QVariantList Args(const QString& ABookingNo, const QString& AClientNo, bool ATowing, bool AHireOrReward,
                         bool AListedOccupation, const QString& ARegistrationNo, bool AClientNotDriver)
{
    return Packed<Arg>({{Arg::BookingNo, ABookingNo},
                        {Arg::ClientNo, AClientNo},
                        {Arg::Towing, ATowing},
                        {Arg::HireOrReward, AHireOrReward},
                        {Arg::ListedOccupation, AListedOccupation},
                        {Arg::RegistrationNo, ARegistrationNo},
                        {Arg::ClientNotDriver, AClientNotDriver}});
}
} // namespace ValidateRivalInsurance

} // namespace RivalScoringContract
