#pragma once

#include "contracts/ServiceContract.h"

// "NewAllocationChartService": the allocation chart's two tables, loaded whole or as the rows
// changed since the client's stamps, by poll or pushed (empty version). Stamps travel as
// date-time values.
namespace AllocationChartContract {

inline constexpr char Service[] = "NewAllocationChartService";

// The kind of a reply (element Reply::Kind).
enum class Kind { Full = 1, Delta = 2 };

// The reply of GetInitialData and PollForUpdates, and the one value of a pushed update: the
// kind, the server's stamps up to which the tables are current (a full reply's stamps are the
// client's from then on; after a delta the client takes its stamps from the rows it holds),
// and each table as a dataset stream. In a delta a table none of whose rows changed is Null.
enum class Reply { Kind, BookingsStamp, VehiclesStamp, Bookings, Vehicles, Count };

// The stamps a client holds, in the order both polling calls take them.
enum class Arg { BookingsStamp, VehiclesStamp, Count };
inline QVariantList Args(const QVariant& ABookingsStamp, const QVariant& AVehiclesStamp)
{
    return Packed<Arg>({{Arg::BookingsStamp, ABookingsStamp}, {Arg::VehiclesStamp, AVehiclesStamp}});
}

// Both tables whole, whatever the stamps (a client sends 1900-01-01 00:00 for both).
namespace GetInitialData {
inline constexpr TServiceFunction Call{Service, "GetInitialData"};
}
// The rows changed since the stamps (kind Delta); the whole tables (kind Full) for a client
// that holds none yet.
namespace PollForUpdates {
inline constexpr TServiceFunction Call{Service, "PollForUpdates"};
}

// The node (the messaging node id of the client's event engine) is pushed, after every commit
// that changed rows of the chart, the rows changed since the stamps it was last sent. A node
// that subscribes again starts from the stamps it gives.
namespace SubscribeForUpdates {
inline constexpr TServiceFunction Call{Service, "SubscribeForUpdates"};
enum class Arg { NodeID, BookingsStamp, VehiclesStamp, Count };
inline QVariantList Args(const QString& ANodeID, const QVariant& ABookingsStamp, const QVariant& AVehiclesStamp)
{
    return Packed<Arg>(
        {{Arg::NodeID, ANodeID}, {Arg::BookingsStamp, ABookingsStamp}, {Arg::VehiclesStamp, AVehiclesStamp}});
}
} // namespace SubscribeForUpdates
namespace UnsubscribeForUpdates {
inline constexpr TServiceFunction Call{Service, "UnsubscribeForUpdates"};
enum class Arg { NodeID, Count };
inline QVariantList Args(const QString& ANodeID)
{
    return Packed<Arg>({{Arg::NodeID, ANodeID}});
}
} // namespace UnsubscribeForUpdates

// A pushed update: an event of this type whose value list holds one value, a reply of kind
// Delta, and whose event data names the node it is for (every node of the hub sees it).
inline constexpr int UpdateEventType = 1000;

// The key, status and change-stamp columns of the two tables; the other columns the client
// relies on are listed with the server's queries (AppServer/AllocationChartServices.cpp).
namespace Bookings {
inline constexpr char Key[] = "O_BKVEH";
inline constexpr char Status[] = "O_Status";
inline constexpr char Stamp[] = "O_UPDATEDAT";
} // namespace Bookings
namespace Vehicles {
inline constexpr char Key[] = "RegistrationNo";
inline constexpr char Status[] = "VStatus";
inline constexpr char Stamp[] = "CacheDT";
} // namespace Vehicles

} // namespace AllocationChartContract
