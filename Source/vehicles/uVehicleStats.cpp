/*
 * Loads the detailed record of a vehicle and writes status and check-in changes to the server. The
 * load goes through the object's data provider, while the manager's writes run as direct
 * statements or, for a status, as part of a caller's batch.
 */
#include "uVehicleStats.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Common/uResolveBatch.h"
#include "middleware/mwClientQuery.h"

#include <memory>

void TVehicleStats::LoadDetailedVehicles(const QString& AStockCode, bool AOpen)
{
    try {
        auto* query = qobject_cast<TMWClientQuery*>(
            GetDataProvider()->SelectDataset(QStringLiteral("TVehicleStats.LoadDetailedVehicles"), QString(), false));
        // If the query is not opened now, the stock code is still stored in its first parameter,
        // ready for a later open. The count test covers a query without parameters.
        if (AOpen)
            GetDataProvider()->OpenWithParams(query, {AStockCode});
        else if (query->ParamCount() > 0)
            query->Params()[0].Value = AStockCode;
    } catch (const std::exception& e) {
        throw EVehicleStatsManager(QStringLiteral("Unable to load VehicleStats for VehicleID \"%1\": %2")
                                       .arg(AStockCode, ExceptionMessage(e)));
    }
}

TVehicleStatsManager* TVehicleStatsManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TVehicleStatsManager>();
}

namespace {
// The status travels as a bound value: a text with a quote stays one literal.
const QString StatusSql =
    QStringLiteral("update \"Vehicle Stats\" set \"Status\" = :iStatus where \"Registration No\" = :regNo");
} // namespace

// Runs at once, as a request of its own. The status comes first in the value list because the SQL
// names it first, the reverse of this method's arguments.
bool TVehicleStatsManager::SetVehicleStatus(const QString& ARegistrationNo, const QString& AStatus)
{
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
    query->SetSQL(StatusSql);
    QuorvelDataLayer()->ExecQuery(query.get(), {AStatus, ARegistrationNo}, true, 0);
    return true;
}

// Same statement as SetVehicleStatus, but it takes effect only with the caller's batch, together
// with the other changes in it.
void TVehicleStatsManager::AddStatusToSave(TResolveBatch& ABatch, const QString& ARegistrationNo,
                                           const QString& AStatus)
{
    ABatch.AddStatement(StatusSql, {AStatus, ARegistrationNo});
}

// Leaves the whole check-in to one server procedure, whose four parameters take the arguments in
// the order given.
bool TVehicleStatsManager::CheckInVehicle(const QString& ARegistrationNo, const QString& ABookVehicleID,
                                          const QString& AFuelLevel, int AMileage)
{
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
    query->SetSQL(QStringLiteral("execute procedure VEHICLE_CHECK_IN(:iregNo, :bkVehId, :ifuel, :iMileage)"));
    QuorvelDataLayer()->ExecQuery(query.get(), {ARegistrationNo, ABookVehicleID, AFuelLevel, AMileage}, true, 0);
    return true;
}
