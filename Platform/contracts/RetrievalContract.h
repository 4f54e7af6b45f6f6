#pragma once

#include "contracts/ServiceContract.h"

// The server's dataset, revision, sequence, business-object and audit services, called by the
// framework's service helpers (empty version).
namespace RetrievalContract {

// A catalogue query's rows, sent again only when they changed since the token.
namespace RetrieveDataset {
inline constexpr TServiceFunction Call{"QuorvelDatasetRetrievalService", ""};
enum class Arg { QueryName, Params, RevisionToken, Count };
// [false] when the rows are those of the token; else the rows and the new token.
enum class Reply { Changed, Rows, RevisionToken, Count };
inline QVariantList Args(const QString& AQueryName, const QVariantList& AParams, const QString& ARevisionToken)
{
    return Packed<Arg>(
        {{Arg::QueryName, AQueryName}, {Arg::Params, QVariant(AParams)}, {Arg::RevisionToken, ARevisionToken}});
}
} // namespace RetrieveDataset

// A new revision of a named dataset stamped; an empty revision takes a new key. The reply is
// the revision now stored.
namespace UpdateRevision {
inline constexpr TServiceFunction Call{"QuorvelRevisionUpdaterService", ""};
enum class Arg { DatasetName, Revision, Count };
inline QVariantList Args(const QString& ADatasetName, const QString& ARevision)
{
    return Packed<Arg>({{Arg::DatasetName, ADatasetName}, {Arg::Revision, ARevision}});
}
} // namespace UpdateRevision

// The sequence's next number after the prefix, as text.
namespace NextSequence {
inline constexpr TServiceFunction Call{"UNIQUE_SEQUENCE_SERVICE_NAME", ""};
enum class Arg { SequenceName, Prefix, Count };
inline QVariantList Args(const QString& ASequenceName, const QString& APrefix)
{
    return Packed<Arg>({{Arg::SequenceName, ASequenceName}, {Arg::Prefix, APrefix}});
}
} // namespace NextSequence

// One audit row; every value is sent, the server refuses another count.
namespace LogAudit {
inline constexpr TServiceFunction Call{"LOG_AUDIT_SERVICE", ""};
enum class Arg {
    UserId,
    ItemName,
    SiteId,
    Topic,
    TopicId,
    Message,
    Success,
    ResultMessage,
    ExtraTextB,
    ExtraTextA,
    UserName,
    Initials,
    FormCaption,
    CompCaption,
    RoleName,
    Count
};
} // namespace LogAudit

// Business objects by function: [found, one package per object], each package [rows as a
// dataset stream, resolve table, resolve key fields, the query's SQL]; found when any has rows.
namespace BusinessObjects {
inline constexpr char Service[] = "QuorvelBusinessObjectRetrievalService";
enum class Reply { Found, FirstObject };
enum class Package { Rows, ResolveTable, ResolveKeys, Sql, Count };
// The package of the object at AIndex (from 0).
inline QVariant ObjectAt(const QVariantList& AReply, int AIndex)
{
    return AReply.value(Position(Reply::FirstObject) + AIndex);
}

// The booking's schedule, then the schedule and billing configurations of the booking, the
// client and GLOBAL.
namespace BookingBillingSchedule {
inline constexpr TServiceFunction Call{Service, "RetrieveBookingBillingSchedule"};
enum class Arg { BookingNo, ClientNo, Count };
} // namespace BookingBillingSchedule
// The schedule configurations of the client and GLOBAL, then their billing configurations.
namespace ClientSchedules {
inline constexpr TServiceFunction Call{Service, "RetrieveClientSchedules"};
enum class Arg { ClientId, Count };
} // namespace ClientSchedules
// The booking's split-billing row, the client's items and the booking's charge assignments.
namespace SplitBillingConfigurations {
inline constexpr TServiceFunction Call{Service, "RetrieveSplitBillingConfigurations"};
enum class Arg { BookingNo, ClientNo, Count };
} // namespace SplitBillingConfigurations
} // namespace BusinessObjects

} // namespace RetrievalContract
