/*
 * Gets the manager from the component manager and creates new list objects. CreateBusinessObject
 * returns a raw pointer to a list record, while the other makers pass ownership to the caller in a
 * unique_ptr.
 */
#include "Source/attributes/uListManager.h"

#include "Source/attributes/uListAssignment.h"
#include "Source/attributes/uListItemRecord.h"
#include "Source/attributes/uListRecord.h"

TListManager* TListManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TListManager>();
}

TQuorvelBusinessObject* TListManager::CreateBusinessObject()
{
    return new TListRecord();
}

std::unique_ptr<TListRecord> TListManager::NewListRecord()
{
    return std::make_unique<TListRecord>();
}

std::unique_ptr<TListItemRecord> TListManager::NewListItemRecord()
{
    return std::make_unique<TListItemRecord>();
}

std::unique_ptr<TListAssignment> TListManager::NewListAssignment()
{
    return std::make_unique<TListAssignment>();
}
