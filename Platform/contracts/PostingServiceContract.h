#pragma once

#include "contracts/ServiceContract.h"

#include <QByteArray>

// The posting service (empty version): the numbers a posting run takes from the server.
namespace PostingServiceContract {

inline constexpr char Service[] = "SVC_POSTINGSERVICE";

// The next POSTING_LOG_NO over all contexts: after the highest stored and after every number
// drawn before, so two workstations never draw the same one.
namespace NextPostingLogNo {
inline constexpr TServiceFunction Call{Service, "NEXT_POSTING_LOG_NO"};
enum class Arg { Count };
} // namespace NextPostingLogNo

// The next output reference number of a posting context, drawn in the same way.
namespace NextOutputReferenceNo {
inline constexpr TServiceFunction Call{Service, "NEXT_OUTPUT_REFERENCE_NO"};
enum class Arg { Context, Count };
inline QVariantList Args(const QString& AContext)
{
    return Packed<Arg>({{Arg::Context, AContext}});
}
} // namespace NextOutputReferenceNo

// The accounts read from the accounting side, as one import table (the memory table of kind 4 in
// its all-data stream form), applied to the clients in one transaction. Rows are matched to
// accounts by "Account No" (trimmed, exactly; a blank one is an error of its row).
// IMPORT_ACCOUNTS creates a client and its account for a number no account holds and updates
// the account's client otherwise; UPDATEACCOUNTLIMITS changes only the balance and the credit
// limit of existing accounts. The reply counts the rows: [unchanged, changed, created, errors,
// error text (one line per refused row)].
namespace ImportAccounts {
inline constexpr TServiceFunction Call{Service, "IMPORT_ACCOUNTS"};
enum class Arg { Table, Count };
enum class Reply { Unchanged, Changed, Created, Errors, ErrorText, Count };
inline QVariantList Args(const QByteArray& ATable)
{
    return Packed<Arg>({{Arg::Table, ATable}});
}
} // namespace ImportAccounts

namespace UpdateAccountLimits {
inline constexpr TServiceFunction Call{Service, "UPDATEACCOUNTLIMITS"};
using Arg = ImportAccounts::Arg;
using Reply = ImportAccounts::Reply;
using ImportAccounts::Args;
} // namespace UpdateAccountLimits

} // namespace PostingServiceContract
