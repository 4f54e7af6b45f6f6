#pragma once

// The messaging hub: the subjects the client uses (its settings service is
// contracts/MessagingServiceContract.h, the event subjects contracts/EventMessageContract.h).

inline constexpr char MESSAGING_SUBSCRIBE_ALL_SUBJECT[] = "MSG.>";
inline constexpr char MESSAGING_KEEP_ALIVE_SUBJECT[] = "Keep Alive";
inline constexpr int MESSAGING_KEEP_ALIVE_INTERVAL_MS = 10000;

// [type, sub-type, durable, data, due, ...]: stores a row of the server's event table.
inline constexpr char EVENTING_SERVICE_NAME[] = "QUORVEL_EVENTING_SERVICE_NAME";
inline constexpr char CREATE_EVENT_FUNCTION_NAME[] = "CREATE_EVENT_FUNCTION_NAME";

// One e-mail with its attachments -> ["OK"] or [-, error text].
inline constexpr char MAILER_SERVICE_NAME[] = "QUORVEL_MAILER_SERVICE";
inline constexpr char MAILER_EMAIL_FUNCTION[] = "QUORVEL_EMAIL";
