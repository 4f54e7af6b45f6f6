#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

VCL_DECLARE_EXCEPTION(EPostCodeServiceHelper, EQuorvelServiceHelper)

// The server's postcode service ("PROPOST"): one call per lookup.
class TPostCodeServiceHelper : public TQuorvelServiceHelper,
                               public TServiceHelperSingleton<TPostCodeServiceHelper, EPostCodeServiceHelper>
{
    Q_OBJECT
public:
    TPostCodeServiceHelper();
    ~TPostCodeServiceHelper() override;

    // The service's reply: code, error text, line 1, line 2, town, county, postcode.
    QVariant FindAddress(const QString& APostcode);
};
