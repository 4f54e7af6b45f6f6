#pragma once

#include <QString>

class TDataSet;

// The server calls of the accounts import: the whole import table in its all-data stream
// form, answered with the counts of what the server did and the text of its refusals.
class TAccountsPostingServiceHelper
{
public:
    struct TReply
    {
        int Unchanged = 0, Changed = 0, Created = 0, Errors = 0;
        QString ErrorText;
    };

    // "SVC_POSTINGSERVICE" "IMPORT_ACCOUNTS": creates or updates the clients.
    TReply ImportAccounts(TDataSet* ATable);
    // "SVC_POSTINGSERVICE" "UPDATEACCOUNTLIMITS": balances and credit limits only.
    TReply UpdateAccountLimits(TDataSet* ATable);
};
