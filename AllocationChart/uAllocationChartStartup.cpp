/*
 * Adds one named start-up task whose first callback starts the chart client with the node id and
 * whose second stops it.
 */
#include "AllocationChart/uAllocationChartStartup.h"

#include "AllocationChart/uAllocationChartClient.h"
#include "Source/shell/uClientStartupTasks.h"

TRegistration RegisterAllocationChartStartup()
{
    return TClientStartupTasks::AddTask(
        QStringLiteral("allocation chart"), [](const QString& ANodeID) { AllocationChartClient()->Start(ANodeID); },
        [] { AllocationChartClient()->Stop(); });
}
