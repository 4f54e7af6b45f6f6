#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "vcl/Exceptions.h"

VCL_DECLARE_EXCEPTION(EVehicleStatsManager, Exception)

// A "Vehicle Stats" row: status, flags, distances and fuel of one vehicle.
class TVehicleStats : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    // Without AOpen only the first parameter is set.
    void LoadDetailedVehicles(const QString& AStockCode, bool AOpen);
};

class TResolveBatch;

class TVehicleStatsManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TVehicleStatsManager(TComponent* AOwner = nullptr)
        : TQuorvelBusinessObjectManager(AOwner, staticMetaObject)
    {}

    static TVehicleStatsManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TVehicleStats(); }
    TVehicleStats* NewVehicleStats() { return new TVehicleStats(); }

    // One statement on the server: the vehicle's "Status" becomes AStatus. Server errors raise.
    bool SetVehicleStatus(const QString& ARegistrationNo, const QString& AStatus);
    // The same statement as a part of a caller's save.
    void AddStatusToSave(TResolveBatch& ABatch, const QString& ARegistrationNo, const QString& AStatus);
    // The server's check-in procedure: the vehicle's fuel and mileage read at check-in.
    bool CheckInVehicle(const QString& ARegistrationNo, const QString& ABookVehicleID, const QString& AFuelLevel,
                        int AMileage);
};
