#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

// The server's sales enquiry services; a second instance raises EQuorvelServiceHelper
// "Singleton violation for TSalesEnquiryServiceHelper".
class TSalesEnquiryServiceHelper : public TQuorvelServiceHelper,
                                   public TServiceHelperSingleton<TSalesEnquiryServiceHelper, EQuorvelServiceHelper>
{
    Q_OBJECT
public:
    TSalesEnquiryServiceHelper();
    ~TSalesEnquiryServiceHelper() override;

    // True when the server's reply code is 0; AMessage takes the server's words otherwise.
    bool AcceptSalesEnquiry(const QString& ASalesEnquiryID, QString* AMessage = nullptr);
    bool CloseSalesEnquiry(const QString& ASalesEnquiryID, QString* AMessage = nullptr);
};
