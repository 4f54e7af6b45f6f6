#pragma once

#include "Common/qmBusinessComponent.h"
#include "Source/vehicles/IVehicleTransfer.h"
#include "vcl/Exceptions.h"

#include <functional>

VCL_DECLARE_EXCEPTION(EVehicleTransferManager, Exception)

class TRegistrationList;

// A vehicle's move to another site as a transfer booking of the client "#VT1": the booking,
// its vehicle row, the vehicle's new site, its statistics and (unless the transfer is on
// hire) the site period at the target, written in one transaction; then the vehicle's future
// bookings are offered for release.
class TVehicleTransferManager : public TqmBusinessComponentManager, public IVehicleTransfer
{
    Q_OBJECT
public:
    explicit TVehicleTransferManager(TComponent* AOwner = nullptr);

    static TVehicleTransferManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return nullptr; }

    // The moment "now" of a transfer; the system clock unless a caller drives it.
    std::function<TDateTime()> Clock = [] { return ::Now(); };

    void CreateTransfer(const QString& AStockCode, const QString& ATargetSite, const QString& ATransferStatus,
                        bool AMoveBaseSite, const QString& ARegistrationNo, const QString& ADriver,
                        const QString& ABookingUser, int ATransferMinutes) override;
    // The refusal for a vehicle ON HIRE or OFF_FLEET, raised before anything is written.
    static QString RefusedStatusText(const QString& AStatus);
};

// Registers the manager as the vehicle windows' transfer.
// Its registrations join the list and go with it.
void RegisterVehicleTransferUnit(TRegistrationList& ARegistrations);
