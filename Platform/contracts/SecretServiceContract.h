#pragma once

#include "contracts/ServiceContract.h"

// "QuorvelSecretService": the work a secret setting guards, done on the server so that the
// secret never reaches a client (empty version).
namespace SecretServiceContract {

inline constexpr char Service[] = "QuorvelSecretService";

// Whether the typed entry is the password (without regard to case); guessing is slowed.
enum class CheckArg { Entry, Count };
inline QVariantList CheckArgs(const QString& AEntry)
{
    return Packed<CheckArg>({{CheckArg::Entry, AEntry}});
}
inline constexpr TServiceFunction CheckOnStopOverridePassword{Service, "CheckOnStopOverridePassword"};
inline constexpr TServiceFunction CheckAccountsUpdatePassword{Service, "CheckAccountsUpdatePassword"};
inline constexpr TServiceFunction CheckRivalScoringAccessCode{Service, "CheckRivalScoringAccessCode"};

// Bank fields enciphered or deciphered: the arguments are the texts, the reply the texts
// turned, one for one and in order.
inline constexpr TServiceFunction EncipherBankFields{Service, "EncipherBankFields"};
inline constexpr TServiceFunction DecipherBankFields{Service, "DecipherBankFields"};

} // namespace SecretServiceContract
