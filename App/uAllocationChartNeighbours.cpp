// The allocation chart's data engine starts after the event engine, with its node id, and stops
// with the start-up tasks; its service helper and the engine itself go at the program's end.
#include "uAllocationChartNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "AllocationChart/uAllocationChartClient.h"
#include "AllocationChart/uAllocationChartServiceHelper.h"
#include "AllocationChart/uAllocationChartStartup.h"

void RegisterAllocationChartNeighbours(TRegistrations& registrations)
{
    registrations.OnShutdown([] { TAllocationChartServiceHelper::FreeInstance(); });
    registrations.OnShutdown(FreeAllocationChartClient);
    registrations.Add(RegisterAllocationChartStartup());
}
