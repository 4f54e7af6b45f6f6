/*
 * Loads the billing configuration of one item and prepares new ones with a key and a default
 * choice. The company-wide configuration is an ordinary row whose item id and type are both
 * GLOBAL, so it goes through the same load. The manager is reached through one shared instance.
 */
#include "Source/billing/uBillingConfiguration.h"

#include "Common/uQuorvelDataProvider.h"

void TBillingConfiguration::LoadBillingConfiguration(const QString& ARelatedItemID, const QString& ARelatedItemType)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        // The values are passed without names, so id and type must keep this order.
        p->OpenWithParams(
            p->SelectDataset(
                QStringLiteral("TBillingConfigurationDataProvider.LoadBillingConfigurationByRelatedItemIDAndType"),
                QString(), false),
            {ARelatedItemID, ARelatedItemType});
        First();
    } catch (const Exception& e) {
        throw EBillingConfiguration(QStringLiteral("Unable to load Billing Configuration: %1").arg(e.Message()));
    }
}

void TBillingConfiguration::LoadGlobalBillingConfiguration()
{
    LoadBillingConfiguration(QStringLiteral("GLOBAL"), QStringLiteral("GLOBAL"));
}

void TBillingConfiguration::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetPkey(key);
    SetContractAs(1);
}

// The callback turns a second instance into an exception.
TBillingComponentsManager::TBillingComponentsManager(TComponent* AOwner)
    : TQuorvelBusinessObjectManager(AOwner, staticMetaObject, [](const QString&) {
          throw EBillingComponentsManager(QStringLiteral("Singleton violation for Billing Manager"));
      })
{}

TBillingComponentsManager* TBillingComponentsManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TBillingComponentsManager>();
}
