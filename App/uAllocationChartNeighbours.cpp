// The allocation chart's data engine starts after the event engine, with its node id, and stops
// with the start-up tasks; its service helpers and the engine itself go at the program's end.
#include "uAllocationChartNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "AllocationChart/uAllocChartDailyDiaryServiceHelper.h"
#include "AllocationChart/uAllocationChartClient.h"
#include "AllocationChart/uAllocationChartServiceHelper.h"
#include "AllocationChart/uAllocationChartStartup.h"
#include "AllocationChart/uStatusCountServiceHelper.h"

void RegisterAllocationChartNeighbours(TRegistrations& registrations)
{
    registrations.OnShutdown([] {
        TAllocationChartServiceHelper::FreeInstance();
        TAllocChartDailyDiaryServiceHelper::FreeInstance();
        TStatusCountServiceHelper::ReleaseInstance();
    });
    registrations.OnShutdown(FreeAllocationChartClient);
    registrations.Add(RegisterAllocationChartStartup());
}
