#pragma once

#include "Common/uQuorvelBusinessObject.h"

// The billing choice (sum of bills or corrective invoice) of a booking, a client or the whole
// company (billing_configuration), filled by the business-object retrieval service.
class TBillingConfiguration : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("BILLING_CONFIGURATION_ID"); }

    // 0 corrective invoice, 1 sum of bills.
    int GetContractAs() { return GetFieldAsInteger(QStringLiteral("CONTRACT_AS")); }
};

class TBillingComponentsManager
{
public:
    // A new empty configuration, owned by the caller.
    static TBillingConfiguration* NewBillingConfiguration() { return new TBillingConfiguration(); }
};
