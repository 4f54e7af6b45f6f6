/*
 * Loads the transactions of one registration through the object's data provider and rewraps any
 * failure as this unit's own exception.
 */
#include "uVehicleTransaction.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"

void TVehicleTransaction::LoadVehicleTransactionsForVehicleRegistration(const QString& ARegistrationNo)
{
    try {
        TDataSet* query = GetDataProvider()->SelectDataset(
            QStringLiteral("TVehicleTransaction.LoadVehicleTransactionsForVehicleRegistration"), QString(), false);
        GetDataProvider()->OpenWithParams(query, {ARegistrationNo});
    } catch (const std::exception& e) {
        // Both values go in with one arg() call, which fills the markers in a single pass, so a
        // "%2" within the registration stays as text.
        throw EVehicleTransaction(
            QStringLiteral("Unable to load vehicle transaction for vehicle registration \"%1\": %2")
                .arg(ARegistrationNo, ExceptionMessage(e)));
    }
}

TVehicleTransactionManager* TVehicleTransactionManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TVehicleTransactionManager>();
}
