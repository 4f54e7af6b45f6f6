#pragma once

#include "ClientCommon/UdmBaseDataClass.h"

#include <memory>

class TkbmMemTable;

// The account balances and credit limits read from the accounting package, sent to the server
// in one call that updates the matching accounts.
class TdmAccountBalance : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmAccountBalance(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmAccountBalance() override;

    // "Name" (the account reference, 50), "Limit", "Balance"; open from creation.
    TkbmMemTable* mtAccData() const { return m_accData.get(); }

    // The whole table to "srvClient" "UPDATEACCOUNTLIMITS" behind a please-wait window, then
    // the count updated and not found in a message box; returns the count updated. A server
    // error raises.
    int SendAccountBalances();

private:
    std::unique_ptr<TkbmMemTable> m_accData;
};
