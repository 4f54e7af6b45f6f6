#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>

class TAddress;

VCL_DECLARE_EXCEPTION(ESupplierManager, EqmBusinessComponentManager)

// An outside firm the hire company buys from, with its contact address.
class TSupplier : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TSupplier(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TSupplier() override;

    QVariant GetKeyValue() override { return GetPkey(); }
    QString GetKeyFieldName() override { return QStringLiteral("SUPPLIER_ID"); }

    // ESupplierManager "Unable to load Supplier "%s": %s"; an empty key opens an empty set.
    void LoadSupplier(const QString& ASupplierKey);
    // A fresh, unopened search query. ESupplierManager "Unable to Reset Supplier Search Query: %s".
    void ResetSearchQuery();
    void LoadAddress();
    TAddress* Address() const { return m_address.get(); }

    QString GetSupplierNo();
    QString GetAccountNo();
    QString GetName();
    QString GetNotes();
    QString GetContactAddressID();
    bool GetNoVATSupplier();
    void SetSupplierNo(const QString& AValue);
    void SetAccountNo(const QString& AValue);
    void SetName(const QString& AValue);
    void SetNotes(const QString& AValue);
    void SetContactAddressID(const QString& AValue);
    void SetNoVATSupplier(bool AValue);

    // A new row: a new key, the next supplier number ("#" prefix), VAT charged.
    void AppendNewSupplier();

protected:
    // The address row goes first: the supplier points to it.
    void DoPost() override;
    // The supplier and its address in one transaction. ESupplierManager "Unable to commit Supplier".
    void DoApplyUpdates() override;

private:
    std::unique_ptr<TAddress> m_address;
};

class TSupplierManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TSupplierManager(TComponent* AOwner = nullptr) : TqmBusinessComponentManager(AOwner, staticMetaObject) {}

    static TSupplierManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TSupplier(); }
    std::unique_ptr<TSupplier> NewSupplier();
};

TSupplierManager* SupplierManager();
