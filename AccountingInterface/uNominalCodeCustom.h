#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>

VCL_DECLARE_EXCEPTION(ENominalCodeCustomManager, EQuorvelBusinessObjectManager)

// The rental items' nominal and tax codes by site, contract type (0 unknown, 1 contract hire,
// 2 the client's own insurance, 3 the hire company's insurance) and vehicle category type
// (the CATEGORY_TYPE of VEHICLE_CATEGORY_TYPE; "0" for none). DESC_ITEMS lists the item refs
// a row applies to as comma text.
class TNominalCodeCustom : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    // Every mapping row ("TNominalCodeCustom.LoadAll"), then the rows of the combinations it
    // lacks; ENominalCodeCustomManager "Unable to load Nominals : <cause>" on failure.
    void LoadAll();
    // Appends a row for each combination of "TNominalCodeCustom.EnsureAllCombinationsAreAvailable"
    // that has none and saves the mapping. When another workstation saved the same
    // combinations first, the mapping is read again and completed once more.
    void EnsureAllCombinationsAreAvailable();
    bool LocateMapping(const QString& ASiteID, int AContractType, const QString& AVehicleCategoryTypeID);
    // Whether the current row's DESC_ITEMS holds the item ref as one of its items (exactly).
    bool AppliesTo(const QString& AItemRef);

    QString GetID() { return GetFieldAsString(QStringLiteral("NOMINAL_CODES_CUSTOM_MAPPING_ID")); }
    void SetID(const QString& AValue) { SetFieldValue(QStringLiteral("NOMINAL_CODES_CUSTOM_MAPPING_ID"), AValue); }
    QString GetSiteID() { return GetFieldAsString(QStringLiteral("SITE_ID")); }
    void SetSiteID(const QString& AValue) { SetFieldValue(QStringLiteral("SITE_ID"), AValue); }
    int GetContractTypeID() { return GetFieldAsInteger(QStringLiteral("CONTRACT_TYPE_ID")); }
    void SetContractTypeID(int AValue) { SetFieldValue(QStringLiteral("CONTRACT_TYPE_ID"), AValue); }
    QString GetVehicleCategoryTypeID() { return GetFieldAsString(QStringLiteral("VEHICLE_CATEGORY_TYPE_ID")); }
    void SetVehicleCategoryTypeID(const QString& AValue)
    {
        SetFieldValue(QStringLiteral("VEHICLE_CATEGORY_TYPE_ID"), AValue);
    }
    QString GetDescItems() { return GetFieldAsString(QStringLiteral("DESC_ITEMS")); }
    void SetDescItems(const QString& AValue) { SetFieldValue(QStringLiteral("DESC_ITEMS"), AValue); }
    QString GetNominalCode() { return GetFieldAsString(QStringLiteral("NOMINAL_CODE")); }
    void SetNominalCode(const QString& AValue) { SetFieldValue(QStringLiteral("NOMINAL_CODE"), AValue); }
    QString GetNominalCodePurchase() { return GetFieldAsString(QStringLiteral("NOMINAL_CODE_PURCHASE")); }
    void SetNominalCodePurchase(const QString& AValue)
    {
        SetFieldValue(QStringLiteral("NOMINAL_CODE_PURCHASE"), AValue);
    }
    int GetTaxCodeCash() { return GetFieldAsInteger(QStringLiteral("TAX_CODE_CASH")); }
    void SetTaxCodeCash(int AValue) { SetFieldValue(QStringLiteral("TAX_CODE_CASH"), AValue); }
    int GetTaxCodePurchase() { return GetFieldAsInteger(QStringLiteral("TAX_CODE_PURCHASE")); }
    void SetTaxCodePurchase(int AValue) { SetFieldValue(QStringLiteral("TAX_CODE_PURCHASE"), AValue); }
    int GetVatTaxCodeSales() { return GetFieldAsInteger(QStringLiteral("VAT_TAX_CODE_SALES")); }
    void SetVatTaxCodeSales(int AValue) { SetFieldValue(QStringLiteral("VAT_TAX_CODE_SALES"), AValue); }
    int GetVatTaxCodePurchase() { return GetFieldAsInteger(QStringLiteral("VAT_TAX_CODE_PURCHASE")); }
    void SetVatTaxCodePurchase(int AValue) { SetFieldValue(QStringLiteral("VAT_TAX_CODE_PURCHASE"), AValue); }

private:
    void OpenMapping();
    // The missing combinations appended; false when there were none.
    bool AppendMissingCombinations();
};

// ENominalCodeCustomManager "Singleton violation for TNominalCodeCustomManager" for a second one.
class TNominalCodeCustomManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TNominalCodeCustomManager(TComponent* AOwner = nullptr);

    static TNominalCodeCustomManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TNominalCodeCustom(); }
    std::unique_ptr<TNominalCodeCustom> NewNominalCodeCustom();
    // "Unknown" (0), "Contract Hire" (1), "Clients Own Insurance" (2), "Hire Companys Insurance"
    // (3); empty for any other code.
    static QString GetContractTypeName(int ACode);
};

TNominalCodeCustomManager* NominalCodeCustomManager();
