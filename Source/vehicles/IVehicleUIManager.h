#pragma once

#include "ui/Controls.h"

#include <QString>

// The vehicle windows' UI manager, registered by the vehicle screens in the composition root.
class IVehicleUIManager
{
public:
    virtual ~IVehicleUIManager() = default;
    // The transfer dialog; its modal result (1 when the transfer was made).
    virtual TModalResult ShowTransferVehicle(const QString& AStockCode, const QString& ARegistrationNo,
                                             const QString& ATargetSite, int ATransferMinutes,
                                             const QString& ATransferStatus) = 0;
    virtual void ShowFleetHistory(const QString& AStockCode) = 0;
};
