#pragma once

#include "contracts/ServiceContract.h"

// The posting service (empty version): the numbers a posting run takes from the server.
namespace PostingServiceContract {

inline constexpr char Service[] = "SVC_POSTINGSERVICE";

// The next POSTING_LOG_NO over all contexts: after the highest stored and after every number
// drawn before, so two workstations never draw the same one.
namespace NextPostingLogNo {
inline constexpr TServiceFunction Call{Service, "NEXT_POSTING_LOG_NO"};
enum class Arg { Count };
} // namespace NextPostingLogNo

// The next output reference number of a posting context, drawn in the same way.
namespace NextOutputReferenceNo {
inline constexpr TServiceFunction Call{Service, "NEXT_OUTPUT_REFERENCE_NO"};
enum class Arg { Context, Count };
inline QVariantList Args(const QString& AContext)
{
    return Packed<Arg>({{Arg::Context, AContext}});
}
} // namespace NextOutputReferenceNo

} // namespace PostingServiceContract
