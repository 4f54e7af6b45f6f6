#pragma once

// The server's configuration services, called by the configuration repositories and the
// client configuration helper.

// The database repository: settings by key over the table configuration (empty version).
inline constexpr char DB_CONFIG_REPOSITORY_SERVICE_NAME[] = "QuorvelDBConfigRepositoryService";
inline constexpr char DB_CONFIG_READ_SETTING_FUNCTION[] = "ReadSetting";     // [key, default, 0] -> value
inline constexpr char DB_CONFIG_WRITE_SETTING_FUNCTION[] = "WriteSetting";   // [key, value, 0]
inline constexpr char DB_CONFIG_RESET_QUERY_FUNCTION[] = "ResetQuery";
inline constexpr char DB_CONFIG_DRAW_COUNTER_FUNCTION[] = "DrawCounter";    // [key] -> the number drawn

// Server-held client values: the function names the value, no arguments, the reply is it.
inline constexpr char CLIENT_CONFIG_SERVICE_NAME[] = "ServerClientConfigManagerService";
inline constexpr char CLIENT_CONFIG_EMAIL_WEB_BOOKINGS_FROM[] = "EMAIL_WEB_BOOKINGS_FROM_EMAIL_ADDRESS";
inline constexpr char CLIENT_CONFIG_PRINT_BATCH_SIZE[] = "PrintBatchSize";
inline constexpr char CLIENT_CONFIG_EMAIL_BCC_RENTAL_COMPANY[] = "EMAIL_BCC_RENTAL_COMPANY";
inline constexpr char CLIENT_CONFIG_EMAIL_DEFAULT_FROM[] = "EMAIL_DEFAULT_FROM_EMAIL_ADDRESS";
