#pragma once

#include "contracts/ServiceContract.h"

// The server's configuration services (empty version): settings of the table configuration
// by key, and values the server holds for its clients.
namespace ConfigServiceContract {

// "QuorvelDBConfigRepositoryService": the database repository of the configuration manager.
namespace Repository {
inline constexpr char Service[] = "QuorvelDBConfigRepositoryService";
// The stored text, or the default when the key has no row (a secret reads as no row).
namespace ReadSetting {
inline constexpr TServiceFunction Call{Service, "ReadSetting"};
enum class Arg { Key, Default, Flag, Count };
} // namespace ReadSetting
// The value stored, the row made when there is none.
namespace WriteSetting {
inline constexpr TServiceFunction Call{Service, "WriteSetting"};
enum class Arg { Key, Value, Flag, Count };
} // namespace WriteSetting
// The counter's number before this draw (0 without a row), advanced in the same statement.
namespace DrawCounter {
inline constexpr TServiceFunction Call{Service, "DrawCounter"};
enum class Arg { Key, Count };
inline QVariantList Args(const QString& AKey)
{
    return Packed<Arg>({{Arg::Key, AKey}});
}
} // namespace DrawCounter
// Nothing to reset on the server: every read sees the stored values.
namespace ResetQuery {
inline constexpr TServiceFunction Call{Service, "ResetQuery"};
}
} // namespace Repository

// "ServerClientConfigManagerService": the function names the value; no arguments, the reply
// is the value.
namespace ClientValues {
inline constexpr char Service[] = "ServerClientConfigManagerService";
inline constexpr TServiceFunction EmailWebBookingsFrom{Service, "EMAIL_WEB_BOOKINGS_FROM_EMAIL_ADDRESS"};
inline constexpr TServiceFunction PrintBatchSize{Service, "PrintBatchSize"};
inline constexpr TServiceFunction EmailBccRentalCompany{Service, "EMAIL_BCC_RENTAL_COMPANY"};
inline constexpr TServiceFunction EmailDefaultFrom{Service, "EMAIL_DEFAULT_FROM_EMAIL_ADDRESS"};
} // namespace ClientValues

} // namespace ConfigServiceContract
