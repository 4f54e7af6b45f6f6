#pragma once

#include "fChangeFleetDetails.h"

// "Change Defleet Details": Moves the end of an off-fleet vehicle's fleet period and corrects its exit distance.
class TfrmChangeDefleetDetails : public TfrmChangeFleetDetails
{
    Q_OBJECT
public:
    explicit TfrmChangeDefleetDetails(TdmVehicle* ADataModule, QWidget* AOwner = nullptr);

    static TModalResult ShowChangeDefleet(TdmVehicle* ADataModule);

protected:
    TDateTime LatestMoment() override;
    void ApplyMoment(TDateTime AMoment) override;
};
