#pragma once

#include "contracts/ServiceContract.h"

// "messaging_service": what the server tells a client about its messaging hub (empty version,
// open before log-on).
namespace MessagingServiceContract {

inline constexpr char Service[] = "messaging_service";

// No arguments -> [the hub's port, the allocation chart's poll interval in seconds, poll only
// (true when the server has no hub, so that clients poll even when they could be pushed to)].
namespace GetConnectionSettings {
inline constexpr TServiceFunction Call{Service, "GetConnectionSettings"};
enum class Reply { MessagingPort, PollSeconds, PollOnly, Count };
} // namespace GetConnectionSettings

} // namespace MessagingServiceContract
