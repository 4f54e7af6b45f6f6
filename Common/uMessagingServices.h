#pragma once

// The messaging hub: the subjects the client uses (its settings service is
// contracts/MessagingServiceContract.h, the event subjects contracts/EventMessageContract.h).

inline constexpr char MESSAGING_SUBSCRIBE_ALL_SUBJECT[] = "MSG.>";
inline constexpr char MESSAGING_KEEP_ALIVE_SUBJECT[] = "Keep Alive";
inline constexpr int MESSAGING_KEEP_ALIVE_INTERVAL_MS = 10000;
