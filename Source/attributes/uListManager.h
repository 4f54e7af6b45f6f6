/*
 * Declares the manager that creates the value list objects, and the exception their failed loads
 * raise.
 */
#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>

// Forward declarations are enough for the signatures below; code that destroys a returned
// unique_ptr needs the full class.
class TListRecord;
class TListItemRecord;
class TListAssignment;

VCL_DECLARE_EXCEPTION(EListManager, EQuorvelBusinessObject)

// Makes the value list, list item and list assignment objects.
class TListManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TListManager(TComponent* AOwner = nullptr) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject) {}

    static TListManager* GetInstance();

    TQuorvelBusinessObject* CreateBusinessObject() override;
    std::unique_ptr<TListRecord> NewListRecord();
    std::unique_ptr<TListItemRecord> NewListItemRecord();
    std::unique_ptr<TListAssignment> NewListAssignment();
};
