/*
 * Shows the sales enquiries window, built for one call, for a vehicle.
 */
#include "Source/vehicleops-screens/uSalesEnquiriesUIManager.h"

#include "Source/vehicleops-screens/fSalesEnquiries.h"

void TSalesEnquiriesUIManager::ShowSalesEnquiries(const QString& AVehicleID)
{
    TfrmSalesEnquiries window;
    window.ShowEnquiries(AVehicleID);
}
