#pragma once

#include "contracts/ServiceContract.h"

// What a client asks of the server around connecting and logging on.
namespace CoreServicesContract {

// The server's identity, read after each connect: a byte stream of one character (the server
// kind), one Boolean (sessions accepted) and three integers (major, minor, release).
namespace RetrieveServerVersion {
inline constexpr TServiceFunction Call{"RetrieveServerVersion", ""};
inline constexpr char ServerKind = 'Q';
} // namespace RetrieveServerVersion

// A block of numeric record keys: the reply is the first key of Count consecutive ones.
namespace NextKeyBatch {
inline constexpr TServiceFunction Call{"GlobalFuncsService", "getNextPkBatch"};
enum class Arg { Keys, Count };
} // namespace NextKeyBatch

// The session's user: LOGON [user, password] -> true; BINDTOKEN [workstation] -> a token with
// which REBIND [token, workstation] -> true takes the user again in a later session; LOGOFF
// [portal token, log-on token] ends both tokens and the session's user.
namespace PortalUser {
inline constexpr TServiceFunction LogOn{"PortalUserService", "LOGON"};
inline constexpr TServiceFunction BindToken{"PortalUserService", "BINDTOKEN"};
inline constexpr TServiceFunction Rebind{"PortalUserService", "REBIND"};
inline constexpr TServiceFunction LogOff{"PortalUserService", "LOGOFF"};
enum class LogOnArg { UserName, Password, Count };
enum class BindTokenArg { Workstation, Count };
enum class RebindArg { Token, Workstation, Count };
enum class LogOffArg { PortalToken, LogOnToken, Count };
} // namespace PortalUser

} // namespace CoreServicesContract
