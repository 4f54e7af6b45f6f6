#pragma once

class TComponent;
class TMWClientQuery;

// The sales enquiries' queries.
class TSalesEnquiryManager
{
public:
    static TSalesEnquiryManager* GetInstance();
    // A new client query on "TSalesEnquiryManager.CreateSalesEnquiryListQuery", owned by AOwner.
    TMWClientQuery* CreateSalesEnquiryListQuery(TComponent* AOwner = nullptr);
};
