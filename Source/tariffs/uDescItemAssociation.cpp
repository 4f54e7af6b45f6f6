/*
 * Creates and frees the two raw queries of the item association's provider, and gives out
 * association objects through the singleton manager.
 */
#include "Source/tariffs/uDescItemAssociation.h"

#include "Common/uQuorvelDataLayer.h"
#include "middleware/mwClientQuery.h"

TDescItemAssociationDataProvider::TDescItemAssociationDataProvider(TComponent* AOwner) : TQuorvelDataProvider(AOwner)
{
    // The data layer must be available by the time a provider is constructed.
    m_first = QuorvelDataLayer()->CreateRawQuery(true);
    m_second = QuorvelDataLayer()->CreateRawQuery(true);
}

TDescItemAssociationDataProvider::~TDescItemAssociationDataProvider()
{
    // The provider owns both queries, so pointers obtained from FirstQuery and SecondQuery end
    // with it.
    delete m_first;
    delete m_second;
}

TDescItemAssociationManager::TDescItemAssociationManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject, [](const QString&) {
          // The base class's message is dropped in favour of this fixed text.
          throw EDescItemAssociationManager(QStringLiteral("Singleton violation for Desc Item Association Manager"));
      })
{}

TDescItemAssociationManager* TDescItemAssociationManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TDescItemAssociationManager>();
}

std::unique_ptr<TDescItemAssociation> TDescItemAssociationManager::NewDescItemAssociation()
{
    return std::unique_ptr<TDescItemAssociation>(static_cast<TDescItemAssociation*>(CreateBusinessComponent()));
}
