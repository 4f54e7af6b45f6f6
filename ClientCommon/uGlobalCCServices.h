#pragma once

// The lookup cache's one start-up request: the named tables as dataset streams, one
// element per requested table, in request order.
inline constexpr char LOOKUP_CACHE_SERVICE_NAME[] = "INITIALIZE";
inline constexpr char LOOKUP_CACHE_REFRESH_FUNCTION[] = "REFRESH_DATA";
