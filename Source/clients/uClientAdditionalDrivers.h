#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "vcl/Exceptions.h"

VCL_DECLARE_EXCEPTION(EClientAdditionalDriversManager, Exception)

// The standing list of drivers of one client (CLIENT_ADDITIONAL_DRIVERS) with copies of each
// driver's client fields for display.
class TClientAdditionalDrivers : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("CLIENT_ADDITIONAL_DRIVERS_ID"); }
    // EClientAdditionalDriversManager "Unable to load client additional drivers for client "%s": %s".
    void LoadClientAdditionalDrivers(const QString& AClientNo);

    QString GetAddDriverClientID();
    bool IsDefault();
    bool IsPrimary();
    void SetAddDriverClientID(const QString& AValue);
    void SetClientID(const QString& AValue);
    void SetDefaultDriver(bool AValue);
    void SetPrimaryDriver(bool AValue);

protected:
    void DoAfterAppend() override;
};

class TClientAdditionalDriversManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TClientAdditionalDriversManager(TComponent* AOwner = nullptr)
        : TQuorvelBusinessObjectManager(AOwner, staticMetaObject)
    {}

    static TClientAdditionalDriversManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TClientAdditionalDrivers(); }
    TClientAdditionalDrivers* NewClientAdditionalDrivers() { return new TClientAdditionalDrivers(); }
    // Moves to the first row with DEFAULT_DRIVER (PRIMARY_DRIVER) -1; false when none.
    static bool LocateDefaultDriver(TClientAdditionalDrivers* AList);
    static bool LocatePrimaryDriver(TClientAdditionalDrivers* AList);
};
