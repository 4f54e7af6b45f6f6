#pragma once

#include "contracts/QueryServiceContract.h"

#include <QList>

#include <string_view>

class TDataSet;

// The server's query service: catalogue queries are prepared and opened through it, and a
// resolve array is written through it in one transaction.
inline constexpr char QUERY_SERVICE_NAME[] = "KBMMW_QUERY";
inline constexpr char QUERY_SERVICE_VERSION[] = "kbmMW_1.0";

// The data layer's named services (empty version and function). "OpenQueriesService" takes
// [SQL texts, parameter arrays, auto-populate, row-limit kind] and answers [Boolean, -,
// one dataset per query]; "DataPackageService" takes [package name, Unassigned, parameter
// table] and answers what the package's registration loads.
inline constexpr char OPEN_QUERIES_SERVICE_NAME[] = "OpenQueriesService";
inline constexpr char DATA_PACKAGE_SERVICE_NAME[] = "DataPackageService";
static_assert(std::string_view(QUERY_SERVICE_NAME) == QueryServiceContract::Service);
static_assert(std::string_view(QUERY_SERVICE_VERSION) == QueryServiceContract::Version);
static_assert(std::string_view(OPEN_QUERIES_SERVICE_NAME) == QueryServiceContract::OpenQueries::Call.ServiceName);
static_assert(std::string_view(DATA_PACKAGE_SERVICE_NAME) == QueryServiceContract::DataPackage::Call.ServiceName);

// The catalogue: the server table queries and the columns the client reads of it.
inline constexpr char QUERY_CATALOGUE_SQL[] = "select * from queries";
inline constexpr char QUERY_CATALOGUE_NAME_FIELD[] = "query_name";
inline constexpr char QUERY_CATALOGUE_TEXT_FIELD[] = "query_str";
inline constexpr char QUERY_CATALOGUE_COMPLETED_FIELD[] = "dev_completed";
inline constexpr char QUERY_CATALOGUE_TABLE_FIELD[] = "resolve_table_name";
inline constexpr char QUERY_CATALOGUE_KEYS_FIELD[] = "resolve_table_pkey_fields";

// Row-limit kinds of OpenQuery: how many rows a "/*n*/ select" text may bring back. Kind 1
// takes n from the comment (1000 without one); the others are fixed counts.
enum TRowLimitKind : int {
    rlkFromComment = 1,     // the comment's count, else 1000
    rlkTenThousand = 2,     // 10000
    rlkHundredThousand = 3, // 100000
    rlkMillion = 4,         // 1000000
    rlkTenMillion = 5,      // 10000000 (posting and export runs)
};

// Dates written into SQL texts.
inline constexpr char SQL_DATE_FORMAT[] = "mm/dd/yyyy";
inline constexpr char SQL_DATETIME_FORMAT[] = "mm/dd/yyyy hh:nn:ss";

// Datasets resolved together, in one server transaction.
using TResolveArray = QList<TDataSet*>;
