#pragma once

#include <QString>

class TDataSet;

// What the server did with an import table: its counts and the text of its refusals.
struct TAccountsImportReply
{
    int Unchanged = 0, Changed = 0, Created = 0, Errors = 0;
    QString ErrorText;
};

// The server calls of the accounts import: the whole import table in its all-data stream form.
class TAccountsPostingServiceHelper
{
public:
    // "SVC_POSTINGSERVICE" "IMPORT_ACCOUNTS": creates or updates the clients.
    TAccountsImportReply ImportAccounts(TDataSet* ATable);
    // "SVC_POSTINGSERVICE" "UPDATEACCOUNTLIMITS": balances and credit limits only.
    TAccountsImportReply UpdateAccountLimits(TDataSet* ATable);
};
