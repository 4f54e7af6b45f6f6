/*
 * Sends the accounts import table to the server and turns the answer into counts and an error
 * text. Both public calls share one path and differ only in the server function they name. The
 * table is streamed whole, and the reply is checked for completeness before a value is taken from
 * it.
 */
#include "AccountingInterface/uAccountsPostingServiceHelper.h"

#include "Common/uQuorvelServiceHelper.h"
#include "contracts/PostingServiceContract.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

namespace {

namespace Posting = PostingServiceContract;

TAccountsImportReply SendAccountsTable(const TServiceFunction& AFunction, TDataSet* ATable)
{
    // Streaming needs the memory table class. A null ATable fails the cast as well and gets the
    // same exception.
    auto* table = dynamic_cast<TkbmCustomMemTable*>(ATable);
    if (!table)
        throw Exception(QStringLiteral("The accounts import table is not a memory table"));
    TQuorvelServiceHelper helper;
    const QVariant reply = helper.Call(AFunction, Posting::ImportAccounts::Args(table->SaveToByteArray()));
    using Reply = Posting::ImportAccounts::Reply;
    const QVariantList r = reply.toList();
    // A reply the contract does not describe is a failure, never counts of zero.
    if (!Complete<Reply>(r))
        throw Exception(QStringLiteral("The server's answer to the accounts import is incomplete"));
    TAccountsImportReply out;
    // Values are picked by the contract's field names, so this order need not match the reply's.
    out.Unchanged = VarAsInteger(At(r, Reply::Unchanged));
    out.Changed = VarAsInteger(At(r, Reply::Changed));
    out.Created = VarAsInteger(At(r, Reply::Created));
    out.Errors = VarAsInteger(At(r, Reply::Errors));
    out.ErrorText = VarToStr(At(r, Reply::ErrorText));
    return out;
}

} // namespace

TAccountsImportReply TAccountsPostingServiceHelper::ImportAccounts(TDataSet* ATable)
{
    return SendAccountsTable(Posting::ImportAccounts::Call, ATable);
}

TAccountsImportReply TAccountsPostingServiceHelper::UpdateAccountLimits(TDataSet* ATable)
{
    return SendAccountsTable(Posting::UpdateAccountLimits::Call, ATable);
}
