/*
 * Loads the attribute definitions into a fresh object and lends it to the list window, which is
 * destroyed before the definitions are.
 */
#include "Source/attributes/uAttributeUIManager.h"

#include "Source/attributes/UfrmAttributeList.h"
#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"

void TAttributeUIManager::ShowAttributeList()
{
    std::unique_ptr<TAttributeDefinition> definitions = AttributeManager()->NewAttributeDefinition();
    definitions->LoadAllAttributeDefinitions();
    TfrmAttributeList window;
    window.Execute(definitions.get());
}
