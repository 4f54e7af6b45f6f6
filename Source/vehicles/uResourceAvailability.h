#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/uQuorvelBusinessObject.h"
#include "uVehicleFleetHistory.h"

namespace uResourceAvailability {

// One availability period as a record, written with the caller's resolve.
class TResourceAvailability : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("RESOURCE_AVAILABILITY_PKEY"); }
    // EResourceAvailabilityManager "Unable to load empty ResourceAvailability: <reason>".
    // Without AOpen the query is only made current, for a later batch open.
    void LoadEmptyResourceAvailability(bool AOpen = true);

    void SetAscociatedRecPkey(const QString& AValue);
    void SetAscociatedRecType(const QString& AValue);
    void SetContext2(const QString& AValue);
    void SetResourceAvailabilityTypePkey(const QString& AValue);
    void SetResourcePkey(const QString& AValue);
    void SetResourceRef(const QString& AValue);
    void SetStartDt(TDateTime AValue);

protected:
    void DoAfterAppend() override;
};

class TResourceAvailabilityManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TResourceAvailabilityManager(TComponent* AOwner = nullptr)
        : TqmBusinessComponentManager(AOwner, staticMetaObject)
    {}

    static TResourceAvailabilityManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TResourceAvailability(); }
};

} // namespace uResourceAvailability
