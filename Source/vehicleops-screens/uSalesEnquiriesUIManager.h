#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/IVehicleNeighbours.h"

VCL_DECLARE_EXCEPTION(ESalesEnquiriesUIManager, EQuorvelUIManager)

// Opens the sales enquiries: from the front screen with an empty search, from the vehicle's
// sales panel for that vehicle.
class TSalesEnquiriesUIManager : public TQuorvelUIManagerOf<TSalesEnquiriesUIManager, ESalesEnquiriesUIManager>,
                                 public IVehicleSalesEnquiries
{
    Q_OBJECT
public:
    explicit TSalesEnquiriesUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    // AVehicleID (a stock code) may be empty.
    void ShowSalesEnquiries(const QString& AVehicleID) override;
};
