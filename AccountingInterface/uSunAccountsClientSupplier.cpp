/*
 * Loads clients and suppliers into one dataset and finds a party in it by its number. Both public
 * loads hand a query name and a key to the private Load, which opens the dataset and goes to its
 * first record. LocateID then moves that same cursor, so the field getters read the party located
 * last. The manager is reached as a single instance and creates the party objects for its callers.
 */
#include "AccountingInterface/uSunAccountsClientSupplier.h"

#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"

void TSunAccountsClientSupplier::Load(const QString& AQueryName, const QString& AKey)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(AQueryName, QString(), false);
        // The key is bound once for the clients and once for the suppliers.
        p->OpenWithParams(ds, {AKey, AKey});
        First();
    } catch (const Exception& e) {
        throw ESunAccountsClientSupplier(
            QStringLiteral("Unable to load TSunAccountsClientSupplier \"%1\": %2").arg(AKey, e.Message()));
    }
}

void TSunAccountsClientSupplier::LoadByDaySheet(const QString& ADaySheetID)
{
    Load(QStringLiteral("TSunAccountsClientSupplier.LoadByDaySheet"), ADaySheetID);
}

void TSunAccountsClientSupplier::LoadByClientNo(const QString& AClientNo)
{
    Load(QStringLiteral("TSunAccountsClientSupplier.LoadByClientNo"), AClientNo);
}

bool TSunAccountsClientSupplier::LocateID(const QString& AID)
{
    TDataSet* ds = GetDataset();
    if (!ds || !ds->Active())
        return false;
    // Exact: party numbers are keys.
    for (ds->First(); !ds->Eof(); ds->Next())
        if (GetID() == AID)
            return true;
    // A failed search has moved the cursor past the last record, so the getters fit the wanted
    // party only after true.
    return false;
}

TSunAccountsClientSupplierManager::TSunAccountsClientSupplierManager(TComponent* AOwner)
    : TQuorvelBusinessObjectManager(AOwner, staticMetaObject,
                                    [](const QString& AMessage) { throw ESunAccountsClientSupplierManager(AMessage); })
{}

TSunAccountsClientSupplierManager* TSunAccountsClientSupplierManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TSunAccountsClientSupplierManager>();
}

std::unique_ptr<TSunAccountsClientSupplier> TSunAccountsClientSupplierManager::NewClientSupplier()
{
    // The cast relies on CreateBusinessObject making a TSunAccountsClientSupplier; the caller owns
    // the result.
    return std::unique_ptr<TSunAccountsClientSupplier>(
        static_cast<TSunAccountsClientSupplier*>(CreateBusinessObject()));
}
