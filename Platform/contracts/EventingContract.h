#pragma once

#include "contracts/ServiceContract.h"

// "QUORVEL_EVENTING_SERVICE_NAME": events created by clients (empty version). The reply is
// the new event's id.
namespace EventingContract {

namespace CreateEvent {
inline constexpr TServiceFunction Call{"QUORVEL_EVENTING_SERVICE_NAME", "CREATE_EVENT_FUNCTION_NAME"};
// The due moment a TDateTime value, or none for now; the last position is sent empty.
enum class Arg { Type, SubType, Durable, Data, Due, Reserved, Count };
// The positions the server needs.
inline constexpr int Required = Position(Arg::Reserved);
} // namespace CreateEvent

} // namespace EventingContract
