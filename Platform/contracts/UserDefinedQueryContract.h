#pragma once

#include "contracts/ServiceContract.h"

// "UserDefineQueryService" (empty version): the users' own stored queries, run read-only with
// parameter dialog pages, and the pivot configurations kept per query. Every argument is text;
// the byte streams the calls carry travel as the last argument and the last element of the
// reply.
namespace UserDefinedQueryContract {

inline constexpr char Service[] = "UserDefineQueryService";
// The security item that guards the whole service: the front screen's "Custom Data Export".
inline constexpr char RightItem[] = "frmFrontScreen.acToolsRunQuery";
// The stored queries' table, saved through the resolver.
inline constexpr char QueriesTable[] = "user_defined_queries";
inline constexpr char QueriesKey[] = "USER_DEFINED_QUERY_ID";

// The stored queries, sent as the query service's OPEN is (the query's service set to this
// one): [sql, param names, param values, with field definitions] -> dataset stream. The only
// statement it opens is QueriesQuery.
namespace Open {
inline constexpr TServiceFunction Call{Service, "OPEN"};
inline constexpr char QueriesQuery[] = "@qryGetQueries";
} // namespace Open

// [query text, answers: empty, or the dialog page filled in (JSON text), request stream: none]
// -> [status, response stream: the dialog page (NeedsParameters) or the rows as a dataset
// stream (Rows)].
namespace ExecuteQuery {
inline constexpr TServiceFunction Call{Service, "ExecuteQuery"};
enum class Arg { QueryText, Answers, RequestStream, Count };
enum class Reply { Status, ResponseStream, Count };
inline constexpr int NeedsParameters = 1;
inline constexpr int Rows = 2;
inline constexpr int Invalid = 3;
inline constexpr int Restricted = 4;
inline QVariantList Args(const QString& AQueryText, const QString& AAnswers)
{
    return Packed<Arg>({{Arg::QueryText, AQueryText}, {Arg::Answers, AAnswers}});
}
} // namespace ExecuteQuery

// The pivot configurations: [query name(, configuration name)(, request stream)] -> [true or
// false, response stream]. The names come one per line; a configuration is a multi-stream.
namespace GetPivotConfigurations {
inline constexpr TServiceFunction Call{Service, "GetPivotConfigurations"};
enum class Arg { QueryName, RequestStream, Count };
enum class Reply { Ok, ResponseStream, Count };
inline QVariantList Args(const QString& AQueryName) { return Packed<Arg>({{Arg::QueryName, AQueryName}}); }
} // namespace GetPivotConfigurations

namespace LoadPivotConfiguration {
inline constexpr TServiceFunction Call{Service, "LoadPivotConfiguration"};
enum class Arg { QueryName, ConfigurationName, RequestStream, Count };
using Reply = GetPivotConfigurations::Reply;
inline QVariantList Args(const QString& AQueryName, const QString& AConfigurationName)
{
    return Packed<Arg>({{Arg::QueryName, AQueryName}, {Arg::ConfigurationName, AConfigurationName}});
}
} // namespace LoadPivotConfiguration

namespace SavePivotConfiguration {
inline constexpr TServiceFunction Call{Service, "SavePivotConfiguration"};
using Arg = LoadPivotConfiguration::Arg;
using Reply = GetPivotConfigurations::Reply;
inline QVariantList Args(const QString& AQueryName, const QString& AConfigurationName, const QByteArray& AStream)
{
    return Packed<Arg>({{Arg::QueryName, AQueryName},
                        {Arg::ConfigurationName, AConfigurationName},
                        {Arg::RequestStream, AStream}});
}
} // namespace SavePivotConfiguration

namespace DeletePivotConfiguration {
inline constexpr TServiceFunction Call{Service, "DeletePivotConfiguration"};
using Arg = LoadPivotConfiguration::Arg;
using Reply = GetPivotConfigurations::Reply;
using LoadPivotConfiguration::Args;
} // namespace DeletePivotConfiguration

// The longest query and configuration names the server keeps.
inline constexpr int MaxNameLength = 100;

} // namespace UserDefinedQueryContract
