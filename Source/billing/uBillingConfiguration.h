#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"

VCL_DECLARE_EXCEPTION(EBillingConfiguration, EQuorvelBusinessObject)
VCL_DECLARE_EXCEPTION(EBillingComponentsManager, EqmBusinessComponentManager)

// The billing choice (sum of bills or corrective invoice) of a booking, a client or the whole
// company (billing_configuration), filled by the business-object retrieval service.
class TBillingConfiguration : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("BILLING_CONFIGURATION_ID"); }

    // The configuration of the item ("GLOBAL", a client id or a booking number) and its type
    // ("GLOBAL", "CLIENT", "BOOKING"), at its first row; EBillingConfiguration on failure.
    void LoadBillingConfiguration(const QString& ARelatedItemID, const QString& ARelatedItemType);
    void LoadGlobalBillingConfiguration();

    // 0 corrective invoice, 1 sum of bills.
    int GetContractAs() { return GetFieldAsInteger(QStringLiteral("CONTRACT_AS")); }
    void SetContractAs(int AValue) { SetFieldValue(QStringLiteral("CONTRACT_AS"), AValue); }
    void SetRelatedItemID(const QString& AValue) { SetFieldAsString(QStringLiteral("RELATED_ITEM_ID"), AValue); }
    void SetRelatedItemType(const QString& AValue) { SetFieldAsString(QStringLiteral("RELATED_ITEM_TYPE"), AValue); }

protected:
    // A new configuration bills as the sum of the bills, with a new key.
    void DoAfterAppend() override;
};

// The billing records' manager: one per process.
class TBillingComponentsManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    // "Singleton violation for Billing Manager" when one exists.
    explicit TBillingComponentsManager(TComponent* AOwner = nullptr);

    static TBillingComponentsManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TBillingConfiguration(); }
    // A new empty configuration, owned by the caller.
    static TBillingConfiguration* NewBillingConfiguration() { return new TBillingConfiguration(); }
};
