#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>

VCL_DECLARE_EXCEPTION(ESunAccountsClientSupplier, EQuorvelBusinessObject)
VCL_DECLARE_EXCEPTION(ESunAccountsClientSupplierManager, EQuorvelBusinessObjectManager)

// Clients and suppliers by party number (`id`: the client number or the supplier id), with
// their account numbers.
class TSunAccountsClientSupplier : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    // Both: ESunAccountsClientSupplier "Unable to load TSunAccountsClientSupplier "%s": %s".
    // The parties of the invoices of a day sheet.
    void LoadByDaySheet(const QString& ADaySheetID);
    // The client or supplier of one party number.
    void LoadByClientNo(const QString& AClientNo);
    bool LocateID(const QString& AID);

    QString GetID() { return GetFieldAsString(QStringLiteral("id")); }
    QString GetAccountNumber() { return GetFieldAsString(QStringLiteral("account_number")); }
    QString GetPartyName() { return GetFieldAsString(QStringLiteral("party_name")); }

private:
    void Load(const QString& AQueryName, const QString& AKey);
};

// ESunAccountsClientSupplierManager "Singleton violation for TSunAccountsClientSupplierManager".
class TSunAccountsClientSupplierManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TSunAccountsClientSupplierManager(TComponent* AOwner = nullptr);

    static TSunAccountsClientSupplierManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TSunAccountsClientSupplier(); }
    std::unique_ptr<TSunAccountsClientSupplier> NewClientSupplier();
};
