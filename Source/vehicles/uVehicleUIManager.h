#pragma once

#include "IVehicleUIManager.h"

#include "Source/uimanagers/uQuorvelUIManager.h"
#include "vcl/Exceptions.h"

VCL_DECLARE_EXCEPTION(EVehicleUIManager, EQuorvelUIManager)

// Opens the vehicle windows for other subsystems: the fleet history and the transfer.
class TVehicleUIManager : public TQuorvelUIManagerOf<TVehicleUIManager, EVehicleUIManager>, public IVehicleUIManager
{
    Q_OBJECT
public:
    explicit TVehicleUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    // EVehicleUIManager "There is no Fleet History for this Vehicle." when it has none.
    void ShowFleetHistory(const QString& AStockCode) override;
    TModalResult ShowTransferVehicle(const QString& AStockCode, const QString& ARegistrationNo,
                                     const QString& ATargetSite, int ATransferMinutes,
                                     const QString& ATransferStatus) override;
};

// Registers the manager as the vehicle windows' UI manager.
// Its registrations join the list and go with it.
void RegisterVehicleUIManagerUnit(TRegistrationList& ARegistrations);
