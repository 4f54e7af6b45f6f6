#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "vcl/Currency.h"
#include "vcl/Exceptions.h"

#include <QStringList>

VCL_DECLARE_EXCEPTION(EVehicleManager, Exception)

// A "Vehicle" row, keyed by its stock code.
class TVehicle : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("Vehicle Stock Code"); }

    // With stock codes the text gets the line WHERE ("Vehicle Stock Code" IN ('A1','B2')).
    void LoadDetailedVehicles(const QStringList& AStockCodes, bool AOpen);
    void LoadVehicleByRegistrationID(const QString& ARegistrationNo);
    // Without AOpen only the first parameter is set, for a later batch open.
    void LoadVehicleByVehicleID(const QString& AStockCode, bool AOpen);

    QString GetCurrentRegNo();
    QString GetCurrentSite();
    QString GetRegistrationNo();
    Currency GetSalePrice();
    void SetBaseSite(const QString& AValue);
    void SetCurrentSite(const QString& AValue);
};

// The sales state of a vehicle (VEHICLES_FOR_SALE): STATE 0 on fleet, 1 for sale, 2 sold.
class TVehicleForSale : public TVehicle
{
    Q_OBJECT
public:
    using TVehicle::TVehicle;

    void LoadByVehicleID(const QString& AStockCode);

    TDateTime GetAvailableFromDate();
    TDateTime GetForSaleFromDate();
    TDateTime GetSoldDate();
    int GetState();
    void SetAvailableFromDate(TDateTime AValue);
    void SetForSaleFromDate(TDateTime AValue);
    void SetState(int AValue);
    void SetVehicleID(const QString& AValue);
    // EqmBusinessComponent unless the key has 36 or 38 characters.
    void SetVehicleForSaleID(const QString& AValue);
};

class TVehicleCategoryType : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("VEHICLE_CATEGORY_TYPE_ID"); }
    void LoadAllVehicleCategoryTypes(bool AOpen);
    QString GetVehicleCategoryType();
    void SetVehicleCategoryType(const QString& AValue);
};

class TVehicleManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TVehicleManager(TComponent* AOwner = nullptr) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject) {}

    static TVehicleManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TVehicle(); }

    TVehicle* NewVehicle() { return new TVehicle(); }
    TVehicleCategoryType* NewVehicleCategoryType() { return new TVehicleCategoryType(); }
    TVehicleForSale* NewVehicleForSale() { return new TVehicleForSale(); }

    // 0 "ON FLEET", 1 "FOR SALE", 2 "SOLD"; any other state leaves AText as it is.
    static void GetSaleStateText(int AState, QString& AText);
    static int GetSaleStateValue(int AState) { return AState; }
};
