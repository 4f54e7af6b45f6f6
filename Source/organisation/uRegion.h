#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>

VCL_DECLARE_EXCEPTION(ERegionManager, EQuorvelBusinessObjectManager)

// A group of sites; every vehicle-supply site has one.
class TRegion : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("REGION_PKEY"); }
    // ERegionManager "Unable to load Opening Hours Region: %s".
    void LoadAll();
};

class TRegionManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TRegionManager(TComponent* AOwner = nullptr) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject) {}

    static TRegionManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TRegion(); }
    std::unique_ptr<TRegion> NewRegion();
};

TRegionManager* RegionManager();
