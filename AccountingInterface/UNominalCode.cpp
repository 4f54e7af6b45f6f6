/*
 * Reads the nominal codes into a business object and finds rows in it by site and item ref; a
 * single manager creates those objects. LoadAll has to run before LocateSiteItem can find a row.
 */
#include "AccountingInterface/UNominalCode.h"

#include "Common/uQuorvelDataProvider.h"
#include "vcl/Variants.h"

void TNominalCode::LoadAll()
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TNominalCode.LoadAll"), QString(), false);
        p->OpenWithParams(ds, {});
    } catch (const Exception& e) {
        throw ENominalCode(e.Message());
    }
}

bool TNominalCode::LocateSiteItem(const QString& ASiteID, const QString& AItemRef)
{
    // The values must stand in the order of the key fields.
    return Locate(QStringLiteral("Site_ID;Item_Ref"), QVariantList{ASiteID, AItemRef});
}

TNominalCodeManager::TNominalCodeManager(TComponent* AOwner)
    : TQuorvelBusinessObjectManager(AOwner, staticMetaObject,
                                    [](const QString& AMessage) { throw ENominalCodeManager(AMessage); })
{}

TNominalCodeManager* TNominalCodeManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TNominalCodeManager>();
}

std::unique_ptr<TNominalCode> TNominalCodeManager::NewNominalCode()
{
    // The cast holds because CreateBusinessObject makes a TNominalCode; the caller owns it.
    return std::unique_ptr<TNominalCode>(static_cast<TNominalCode*>(CreateBusinessObject()));
}

TNominalCodeManager* NominalCodeManager()
{
    return TNominalCodeManager::GetInstance();
}
