#pragma once

#include "Common/qmComponentManager.h"
#include "Source/vehicles/IBookingManager.h"

// The booking engine's manager of booking rows; here the checks the vehicle records ask of it.
class TBookingManager : public TQmComponentManager, public IBookingManager
{
    Q_OBJECT
public:
    explicit TBookingManager(TComponent* AOwner = nullptr) : TQmComponentManager(AOwner, staticMetaObject) {}

    static TBookingManager* GetInstance();
    bool IsVehicleCheckingOutElsewhere(const QString& ABookingNo, const QString& ARegistrationNo, QString& AOtherBookingNo) override;
    bool IsVehicleOutElsewhere(const QString& ABookingNo, const QString& ARegistrationNo, QString& AOtherBookingNo) override;

private:
    bool IsVehicleElsewhere(const QString& AStatusCondition, const QString& ABookingNo, const QString& ARegistrationNo,
                            QString& AOtherBookingNo);
};

// Makes TBookingManager the IBookingManager of the program.
void RegisterBookingManagerUnit();
