#pragma once

#include "contracts/ServiceContract.h"

// The data layer's calls: statements opened and executed, datasets resolved in one transaction,
// several statements opened at once, and the named data packages.
namespace QueryServiceContract {

inline constexpr char Service[] = "KBMMW_QUERY";
inline constexpr char Version[] = "kbmMW_1.0";

// [sql, parameter names, parameter values, with field definitions] -> the rows as a dataset
// stream (with their field definitions unless the client holds them already).
namespace Open {
inline constexpr TServiceFunction Call{Service, "OPEN", Version};
enum class Arg { Sql, ParamNames, ParamValues, WithFieldDefs, Count };
} // namespace Open

// [sql, parameter names, parameter values] -> the number of rows the statement changed.
namespace Execute {
inline constexpr TServiceFunction Call{Service, "EXECUTE", Version};
enum class Arg { Sql, ParamNames, ParamValues, Count };
} // namespace Execute

// [item, ...] -> true, every item in one transaction. An item is a statement to execute or a
// dataset's changes for its table; its first element says which.
namespace Resolve {
inline constexpr TServiceFunction Call{Service, "RESOLVE", Version};
enum class ItemKind { ChangeArrays = 0, Statement = 1, Changes = 2 };
enum class StatementItem { Kind, Sql, ParamNames, ParamValues, Count };
// The changes in one byte array (kind 2) or as an array per change (kind 0, still read).
enum class ChangesItem { Kind, Table, KeyFields, FieldNames, Changes, TargetColumns, ProviderFlags, Count };
} // namespace Resolve

// [sql texts, parameter arrays (Null: none), auto-populate, row-limit kind]
//   -> [true, unassigned, one dataset stream per text]
namespace OpenQueries {
inline constexpr TServiceFunction Call{"OpenQueriesService", ""};
enum class Arg { Sqls, Params, AutoPopulate, RowLimitKind, Count };
enum class Reply { Ok, Unused, Datasets, Count };
} // namespace OpenQueries

// [package name, unassigned, parameter table] -> the package's own reply.
namespace DataPackage {
inline constexpr TServiceFunction Call{"DataPackageService", ""};
enum class Arg { Package, Unused, Params, Count };
} // namespace DataPackage

} // namespace QueryServiceContract
