#pragma once

#include "fChangeFleetDetails.h"

// "Change Entry Details": Moves the start of the vehicle's fleet period and corrects its starting distance.
class TfrmChangeOnfleetDetails : public TfrmChangeFleetDetails
{
    Q_OBJECT
public:
    explicit TfrmChangeOnfleetDetails(TdmVehicle* ADataModule, QWidget* AOwner = nullptr);

    static TModalResult ShowChangeOnfleet(TdmVehicle* ADataModule);

protected:
    TDateTime LatestMoment() override;
    void ApplyMoment(TDateTime AMoment) override;
};
