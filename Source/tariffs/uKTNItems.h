#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>

VCL_DECLARE_EXCEPTION(EKTNItem, EQuorvelBusinessObject)
VCL_DECLARE_EXCEPTION(EKTNItemManager, EqmBusinessComponentManager)

// The chargeable items mapped to an item of the broker network (read only).
class TKTNItem : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("DESCITEM_PKEY"); }
    // EKTNItem "Unable to load KTN Item: %s".
    void LoadAll(bool AOpen);
    QString GetDescItemPkey() { return GetFieldAsString(QStringLiteral("DESCITEM_PKEY")); }
};

class TKTNItemManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    // EKTNItemManager "Singleton violation for TKTNItemManager" for a second one.
    explicit TKTNItemManager(TComponent* AOwner = nullptr);
    static TKTNItemManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TKTNItem(); }
    std::unique_ptr<TKTNItem> NewItem();
};
