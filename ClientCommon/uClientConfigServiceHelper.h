#pragma once

#include "Common/uQuorvelServiceHelper.h"

// Values the server holds for its clients: one call of the client configuration service
// per value, no arguments.
class TClientConfigServiceHelper : public TQuorvelServiceHelper
{
    Q_OBJECT
public:
    using TQuorvelServiceHelper::TQuorvelServiceHelper;

    QString GetEmailWebBookingsFromEmailAddress();
    int GetPrintBatchSize();
    bool GetEmailBCCRentalCompany();
    QString GetEmailDefaultFromEmailAddress();

private:
    QVariant Ask(const TServiceFunction& AFunction);
};
