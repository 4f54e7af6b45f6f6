#pragma once

#include "contracts/ServiceContract.h"

// "srvSecurity": the rights model's server side (empty version).
namespace SecurityServiceContract {

inline constexpr char Service[] = "srvSecurity";

// An item the server does not know registered, so that the setup can grant it; true.
namespace CheckItem {
inline constexpr TServiceFunction Call{Service, "CHECKSECITEM"};
enum class Arg { ItemName, FormCaption, CompCaption, Count };
inline QVariantList Args(const QString& AItemName, const QString& AFormCaption, const QString& ACompCaption)
{
    return Packed<Arg>(
        {{Arg::ItemName, AItemName}, {Arg::FormCaption, AFormCaption}, {Arg::CompCaption, ACompCaption}});
}
} // namespace CheckItem

// The security setup's audit search, sent as the query service's OPEN is (the data layer's
// query service set to this one).
namespace OpenAudit {
inline constexpr TServiceFunction Call{Service, "OPEN"};
} // namespace OpenAudit

} // namespace SecurityServiceContract
