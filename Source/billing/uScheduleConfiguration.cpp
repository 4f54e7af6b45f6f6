#include "uScheduleConfiguration.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uSchedule.h"
#include "middleware/mwClientQuery.h"

#include <memory>

TSchedule* TScheduleComponentsManager::NewSchedule() { return new TSchedule(); }

void TScheduleComponentsManager::UpdateScheduleDueToModifiedScheduleConfiguration(const QString& AScheduleID)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(
        dl->CreateQuery(nullptr, QStringLiteral("TScheduleComponentsManager.UpdateScheduleDueToModifiedScheduleConfiguration")));
    query->ParamByName(QStringLiteral("SCHEDULE_ID")).Value = AScheduleID;
    query->ParamByName(QStringLiteral("SCHEDULE_STATE")).Value = int(TSchedule::ssExecuted);
    dl->ExecQuery(query.get(), {}, false, 0);
}
