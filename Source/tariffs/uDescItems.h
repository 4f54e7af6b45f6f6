#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"

#include <memory>

class Currency;

VCL_DECLARE_EXCEPTION(EDescItem, EQuorvelBusinessObject)
VCL_DECLARE_EXCEPTION(EDescItemManager, EqmBusinessComponentManager)

// Rows of DESCITEM: the chargeable items of tariffs, charge lines and invoices.
class TDescItem : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("Item_Ref"); }

    // Each makes its query current and opens it; failures raise EDescItem
    // "Unable to load Desc Item: %s". LoadAllDescItems opens only when AOpen.
    void LoadAllDescItems(bool AOpen);
    void LoadDescItemByDescItemID(const QString& AItemRef);
    void LoadDescItemsByTariffRate(const QString& ARate);
    void LoadEmptyDescItem();

    QString GetDescription() { return GetFieldAsString(QStringLiteral("Description")); }
    QString GetTaxCode() { return GetFieldAsString(QStringLiteral("TAX_CODE")); }
    bool IsDefaultTemplateItem() { return GetFieldAsInteger(QStringLiteral("DEFAULT_TEMPLATE_ITEM")) != 0; }
    bool GetKtnItem() { return IsDBTrue(QStringLiteral("KTN_ITEM")); }
    bool GetKtnByGroup() { return IsDBTrue(QStringLiteral("KTN_BY_GROUP")); }
    bool GetKtnDefaultItem() { return IsDBTrue(QStringLiteral("KTN_DEFAULT_ITEM")); }

private:
    void Load(const QString& AQueryName, const QVariantList& AParams, bool AOpen = true);
    bool IsDBTrue(const QString& AField);
};

class TDescItemManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TDescItemManager(TComponent* AOwner = nullptr);

    static TDescItemManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TDescItem(); }
    std::unique_ptr<TDescItem> NewDescItem();

    // RENT and RENTCINS; with AIncludeDiscounts also RENTDISC and VOUCHER. Exact case.
    static bool IsRentalItem(const QString& AItemRef, bool AIncludeDiscounts);
    // The item's tax code; "T0" when there is no such item.
    QString GetDescItemTaxCode(const QString& AItemRef);
    // "Fuel (40 Litres @ £1.2500 per Litre)"; "Fuel" alone for no litres or no price.
    QString GetFuelChargeDescription(Currency ALitres, Currency APricePerLitre, Currency AVatRate);
};
