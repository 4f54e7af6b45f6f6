#pragma once

#include "contracts/ServiceContract.h"

// One event as it travels through the messaging hub, spelled once for the event engine that
// sends and receives it (Eventing) and the application server that publishes to it: a variant
// list of five parts, the last of them the event's header.
namespace EventMessageContract {

// The subjects events travel on: every node's and this node's.
inline constexpr char GlobalSubject[] = "MSG.EVENTING.QUORVEL";
inline constexpr char LocalSubject[] = "MSG.EVENTING.LOCAL";

enum class Element { Subject, Target, Args, Data, Header, Count };

// The header's version, and what it holds at each position. The scope travels as a byte:
// 1 local, 2 global. ProviderID 0: the event comes from no event provider of the receiver.
inline constexpr int FormatVersion = 1;
enum class Header {
    FormatVersion,
    EventID,
    EventType,
    EventSubType,
    EventData,
    ProviderID,
    Scope,
    ErrorText,
    ProcessCount,
    Reserved,
    Count
};

} // namespace EventMessageContract
