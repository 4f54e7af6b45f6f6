/*
 * Hands out one shared manager, made on first use, which creates the sales enquiry list query by
 * name without opening it.
 */
#include "Source/vehicleops-screens/uSalesEnquiryManager.h"

#include "Common/uQuorvelDataLayer.h"

TSalesEnquiryManager* TSalesEnquiryManager::GetInstance()
{
    static TSalesEnquiryManager manager;
    return &manager;
}

TMWClientQuery* TSalesEnquiryManager::CreateSalesEnquiryListQuery(TComponent* AOwner)
{
    return QuorvelDataLayer()->CreateQuery(AOwner, QStringLiteral("TSalesEnquiryManager.CreateSalesEnquiryListQuery"));
}
