/*
 * Declares the vehicle group record, the record of the models and the manager that creates both. A
 * group object is typically loaded or appended first, then edited through its properties,
 * validated and finally saved through the base class, which reaches the overrides declared here.
 * The properties are not cached in the objects: they read and write the current row of the
 * dataset, so moving to another row changes what they return.
 */
#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "vcl/Currency.h"
#include "vcl/Exceptions.h"

// Failed loads raise the second and third of these, and the first goes with the manager. Refusals
// by Validate and Archive use the EQV exception types instead.
VCL_DECLARE_EXCEPTION(EVehicleGroupManager, Exception)
VCL_DECLARE_EXCEPTION(EVehicleGroup, Exception)
VCL_DECLARE_EXCEPTION(EVehicleGroupModel, Exception)

// The vehicle groups ("Group" rows, keyed by their code): defaults, validation, archiving and
// a new VERSION_NO on every save.
class TVehicleGroup : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    // The group code identifies a row here, while the generated GROUP_PKEY is a separate field.
    QString GetKeyFieldName() override { return QStringLiteral("Group"); }
    // Leaves the copy with the code NEW, to be replaced before saving.
    void DuplicateRecord() override;

    // Pass false to have the query selected without opening it.
    void LoadAllVehicleGroups(bool AOpen);

    // EQVGroupException with every failed check, each followed by CR LF.
    void Validate();
    // EQVException "Cannot Archive, Live Vehicles : " with each live registration and ", ".
    void Archive();
    // Clears the archived mark in the row without saving it.
    void Unarchive();
    // Posts a pending edit; true when the groups hold unsaved changes.
    bool IsModified();

    QString GetGroup();
    void SetGroup(const QString& AValue);
    QString GetDescription();
    void SetDescription(const QString& AValue);
    QString GetCategoryID();
    void SetCategoryID(const QString& AValue);
    QString GetDefaultTarRate();
    void SetDefaultTarRate(const QString& AValue);
    Currency GetDeposit();
    void SetDeposit(Currency AValue);
    Currency GetEstimatedDailyCost();
    void SetEstimatedDailyCost(Currency AValue);
    int GetGroupIndex();
    void SetGroupIndex(int AValue);
    // True for an archived group.
    bool GetGroupStatus();
    void SetGroupStatus(bool AValue);
    int GetMinimumAge();
    void SetMinimumAge(int AValue);
    // 0 means that no maximum is set; the same holds for the COI maximum.
    int GetHOIMaxAge();
    void SetHOIMaxAge(int AValue);
    int GetCOIMinAge();
    void SetCOIMinAge(int AValue);
    int GetCOIMaxAge();
    void SetCOIMaxAge(int AValue);
    int GetLowerAge();
    void SetLowerAge(int AValue);
    int GetAvMileagePerDay();
    void SetAvMileagePerDay(int AValue);
    int GetAvMileagePerWeek();
    void SetAvMileagePerWeek(int AValue);
    int GetAvMileagePerWeekend();
    void SetAvMileagePerWeekend(int AValue);
    QString GetExteriorFrogID();
    void SetExteriorFrogID(const QString& AValue);
    QString GetInteriorFrogID();
    void SetInteriorFrogID(const QString& AValue);
    QString GetAcrissGroupPkey();
    void SetAcrissGroupPkey(const QString& AValue);
    bool GetPublishToKTN();
    void SetPublishToKTN(bool AValue);
    bool GetUseWebBookingQuote();
    void SetUseWebBookingQuote(bool AValue);
    QString GetGroupTypeID();
    void SetGroupTypeID(const QString& AValue);
    QString GetFuelID();
    void SetFuelID(const QString& AValue);
    QString GetTransmissionID();
    void SetTransmissionID(const QString& AValue);
    int GetNoOfDoors();
    void SetNoOfDoors(int AValue);
    int GetNoOfSeats();
    void SetNoOfSeats(int AValue);
    QString GetExampleModelID();
    void SetExampleModelID(const QString& AValue);
    QString GetDriverRequirements();
    void SetDriverRequirements(const QString& AValue);
    // Read-only for callers; empty on a copy until its first save.
    QString GetVersionNo();

protected:
    // Posts pending edits and stamps the version before the rows go to the server.
    void DoApplyUpdates() override;
    void DoAfterAppend() override;
};

// The makes and models of the groups.
class TVehicleGroupModel : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    // The field name contains a space and must match the dataset's spelling.
    QString GetKeyFieldName() override { return QStringLiteral("MakeModel No"); }
    void LoadAllVehicleGroupModels();
    QString GetModel();
};

// Gives access to the shared manager and creates group and model objects.
class TVehicleGroupManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TVehicleGroupManager(TComponent* AOwner = nullptr);

    static TVehicleGroupManager* GetInstance();
    // Lets the base manager create groups without knowing their class.
    TQuorvelBusinessObject* CreateBusinessObject() override { return NewVehicleGroup(); }
    // Returns a new object on each call, which this manager does not keep track of here.
    TVehicleGroup* NewVehicleGroup() { return new TVehicleGroup(); }
    TVehicleGroupModel* NewVehicleGroupModel() { return new TVehicleGroupModel(); }
};
