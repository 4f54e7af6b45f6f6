#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/uQuorvelBusinessObject.h"

// The broker network's ACRISS groups with the hire company's own groups assigned to each
// (ASSIGNED_QUORVEL_GROUP, the group codes joined by ", ").
class TKTNAcrissGroup : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("ACRISS_GROUP_PKEY"); }
    // Every group that has a group of the company assigned.
    void LoadAssignedAcrissGroups(bool AOpen);
    // The groups a saved rate card prices.
    void LoadAcrissGroupsFromRateCard(const QString& ARateCardID, bool AOpen);

protected:
    void DoAfterAppend() override;
};

class TKTNAcrissGroupManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TKTNAcrissGroupManager(TComponent* AOwner = nullptr)
        : TqmBusinessComponentManager(AOwner, staticMetaObject)
    {}

    static TKTNAcrissGroupManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return NewKTNAcrissGroup(); }
    TKTNAcrissGroup* NewKTNAcrissGroup() { return new TKTNAcrissGroup(); }
};
