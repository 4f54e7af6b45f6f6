#pragma once

#include "contracts/ServiceContract.h"

// "srvClient": the client records' server side (empty version).
namespace ClientServiceContract {

inline constexpr char Service[] = "srvClient";
inline constexpr char StatusOk[] = "OK";

// The client with its conviction rows and the bad-risk row of its licence, each after the
// status a dataset stream (empty sets for an unknown number).
namespace LoadPersonalClient {
inline constexpr TServiceFunction Call{Service, "LOADPERSONALCLIENT"};
enum class Arg { ClientNo, Count };
enum class Reply { Status, Client, Convictions, BadRisk, Count };
inline QVariantList Args(const QString& AClientNo)
{
    return Packed<Arg>({{Arg::ClientNo, AClientNo}});
}
} // namespace LoadPersonalClient

// Whether the client holds what the mode requires and is old enough: [valid, warning text].
namespace ValidateClient {
inline constexpr TServiceFunction Call{Service, "VALIDATECLIENT"};
enum class Arg { ClientNo, Mode, MinimumAge, SecondInsurer, Count };
enum class Reply { Valid, Warning, Count };
inline QVariantList Args(const QString& AClientNo, int AMode, int AMinimumAge, bool ASecondInsurer)
{
    return Packed<Arg>({{Arg::ClientNo, AClientNo},
                        {Arg::Mode, AMode},
                        {Arg::MinimumAge, AMinimumAge},
                        {Arg::SecondInsurer, ASecondInsurer}});
}
} // namespace ValidateClient

// The same check for an additional driver, answered by the bare flag; the age comes before
// the mode here.
namespace ValidateAdditionalDriver {
inline constexpr TServiceFunction Call{Service, "VALIDATEADDDRIVER"};
enum class Arg { ClientNo, MinimumAge, Mode, SecondInsurer, Count };
inline QVariantList Args(const QString& AClientNo, int AMode, int AMinimumAge, bool ASecondInsurer)
{
    return Packed<Arg>({{Arg::ClientNo, AClientNo},
                        {Arg::MinimumAge, AMinimumAge},
                        {Arg::Mode, AMode},
                        {Arg::SecondInsurer, ASecondInsurer}});
}
} // namespace ValidateAdditionalDriver

// [status, whether the client's "Mug Shot" holds a picture].
namespace PhotoPresent {
inline constexpr TServiceFunction Call{Service, "PHOTOPRESENT"};
enum class Arg { ClientNo, Count };
enum class Reply { Status, Present, Count };
inline QVariantList Args(const QString& AClientNo)
{
    return Packed<Arg>({{Arg::ClientNo, AClientNo}});
}
} // namespace PhotoPresent

// [status, the client's number, picture and status as a dataset stream].
namespace ClientPhoto {
inline constexpr TServiceFunction Call{Service, "GETCLIENTPHOTO"};
enum class Arg { ClientNo, Count };
enum class Reply { Status, Photo, Count };
inline QVariantList Args(const QString& AClientNo)
{
    return Packed<Arg>({{Arg::ClientNo, AClientNo}});
}
} // namespace ClientPhoto

// Whether the client already drives on the booking as an additional driver.
namespace CheckDuplicateAdditionalDriver {
inline constexpr TServiceFunction Call{Service, "CHECKDUPLICATEADDDRIVER"};
enum class Arg { BookingNo, ClientNo, Count };
inline QVariantList Args(const QString& ABookingNo, const QString& AClientNo)
{
    return Packed<Arg>({{Arg::BookingNo, ABookingNo}, {Arg::ClientNo, AClientNo}});
}
} // namespace CheckDuplicateAdditionalDriver

// The balances and credit limits the accounting package keeps: one argument, a dataset stream
// of "Name" (the account reference), "Limit" and "Balance"; answers how many of its rows
// matched an account (each matched account takes both values).
namespace UpdateAccountLimits {
inline constexpr TServiceFunction Call{Service, "UPDATEACCOUNTLIMITS"};
enum class Arg { Accounts, Count };
inline constexpr char NameField[] = "Name";
inline constexpr char LimitField[] = "Limit";
inline constexpr char BalanceField[] = "Balance";
inline QVariantList Args(const QByteArray& AAccounts)
{
    return Packed<Arg>({{Arg::Accounts, AAccounts}});
}
} // namespace UpdateAccountLimits

} // namespace ClientServiceContract
