#pragma once

#include "contracts/CoreServicesContract.h"

#include <string_view>

// What the connection module asks of the server right after connecting, and its key
// service (empty version), under the names the connection module has always used.
inline constexpr char RETRIEVE_SERVER_VERSION_SERVICE_NAME[] = "RetrieveServerVersion";
inline constexpr char GLOBAL_FUNCS_SERVICE_NAME[] = "GlobalFuncsService";
// [count] -> the first number of a block of count keys
inline constexpr char GET_NEXT_PK_BATCH_FUNCTION[] = "getNextPkBatch";
inline constexpr int PK_BATCH_SIZE = 100;

static_assert(std::string_view(RETRIEVE_SERVER_VERSION_SERVICE_NAME)
              == CoreServicesContract::RetrieveServerVersion::Call.ServiceName);
static_assert(std::string_view(GLOBAL_FUNCS_SERVICE_NAME) == CoreServicesContract::NextKeyBatch::Call.ServiceName);
static_assert(std::string_view(GET_NEXT_PK_BATCH_FUNCTION) == CoreServicesContract::NextKeyBatch::Call.FunctionName);
