#pragma once

#include "contracts/ServiceContract.h"

// "INITIALIZE" / "REFRESH_DATA" (empty version): the lookup tables a client caches. The
// arguments are the tables' names; the reply holds one dataset stream per name, in request
// order, unassigned for a name the server does not serve.
namespace LookupCacheContract {
inline constexpr TServiceFunction RefreshData{"INITIALIZE", "REFRESH_DATA"};
} // namespace LookupCacheContract
