#pragma once

// What the connection module asks of the server right after connecting, and its key
// service (empty version).
inline constexpr char RETRIEVE_SERVER_VERSION_SERVICE_NAME[] = "RetrieveServerVersion";
inline constexpr char GLOBAL_FUNCS_SERVICE_NAME[] = "GlobalFuncsService";
// [count] -> the first number of a block of count keys
inline constexpr char GET_NEXT_PK_BATCH_FUNCTION[] = "getNextPkBatch";
inline constexpr int PK_BATCH_SIZE = 100;
