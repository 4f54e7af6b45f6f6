#pragma once

// The messaging hub: its settings service and the subjects the client uses.
inline constexpr char MESSAGING_SERVICE_NAME[] = "messaging_service";
// no arguments -> [port, polling interval in seconds, polling flag]
inline constexpr char MESSAGING_GET_CONNECTION_SETTINGS_FUNCTION[] = "GetConnectionSettings";

inline constexpr char MESSAGING_SUBSCRIBE_ALL_SUBJECT[] = "MSG.>";
inline constexpr char MESSAGING_EVENTING_LOCAL_SUBJECT[] = "MSG.EVENTING.LOCAL";     // this client
inline constexpr char MESSAGING_EVENTING_QUORVEL_SUBJECT[] = "MSG.EVENTING.QUORVEL"; // every client
inline constexpr char MESSAGING_KEEP_ALIVE_SUBJECT[] = "Keep Alive";
inline constexpr int MESSAGING_KEEP_ALIVE_INTERVAL_MS = 10000;
