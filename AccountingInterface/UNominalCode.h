#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>

VCL_DECLARE_EXCEPTION(ENominalCode, EQuorvelBusinessObject)
VCL_DECLARE_EXCEPTION(ENominalCodeManager, EQuorvelBusinessObjectManager)

// The nominal and tax codes of ITEM_NOMCODES, one row per site and item ref; rows without a
// site are the defaults. The tax codes read 0 when null.
class TNominalCode : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("NomCode_Ref"); }
    // Every row ("TNominalCode.LoadAll"); ENominalCode with the cause's message on failure.
    void LoadAll();
    // Locates "Site_ID;Item_Ref" without regard to case.
    bool LocateSiteItem(const QString& ASiteID, const QString& AItemRef);

    QString GetNomCodeRef() { return GetFieldAsString(QStringLiteral("NomCode_Ref")); }
    QString GetSiteID() { return GetFieldAsString(QStringLiteral("Site_ID")); }
    QString GetItemRef() { return GetFieldAsString(QStringLiteral("Item_Ref")); }
    QString GetNomCode() { return GetFieldAsString(QStringLiteral("NOM_CODE")); }
    QString GetNomCodePurchase() { return GetFieldAsString(QStringLiteral("NOM_CODE_PURCHASE")); }
    int GetTaxCodeCash() { return GetFieldAsInteger(QStringLiteral("TAX_CODE_CASH")); }
    int GetTaxCodePurchase() { return GetFieldAsInteger(QStringLiteral("TAX_CODE_PURCHASE")); }
    int GetVatTaxCodeSales() { return GetFieldAsInteger(QStringLiteral("VAT_TAX_CODE_SALES")); }
    int GetVatTaxCodePurchase() { return GetFieldAsInteger(QStringLiteral("VAT_TAX_CODE_PURCHASE")); }
};

// ENominalCodeManager "Singleton violation for TNominalCodeManager" for a second one.
class TNominalCodeManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TNominalCodeManager(TComponent* AOwner = nullptr);

    static TNominalCodeManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TNominalCode(); }
    std::unique_ptr<TNominalCode> NewNominalCode();
};

TNominalCodeManager* NominalCodeManager();
