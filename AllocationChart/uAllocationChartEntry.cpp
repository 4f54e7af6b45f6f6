/*
 * Chooses by chart type which callback goes under the one registry name and returns the
 * registration for the caller to hold; a type not handled yields a default-constructed one.
 */
#include "AllocationChart/uAllocationChartEntry.h"

#include "AllocationChart/UformNewAllocationChart.h"
#include "Source/shell/uEntryPoints.h"

TRegistration RegisterByVehicleEntry(int AChartType, std::function<void(QWidget* AMainWindow)> AGridChart)
{
    const QString name = QStringLiteral("acAllocationChart_ByVehicle");
    if (AChartType == 0)
        return TEntryPointRegistry::Instance().Register(name, std::move(AGridChart));
    if (AChartType == 1)
        return TEntryPointRegistry::Instance().Register(
            name, [](QWidget* AMainWindow) { TformNewAllocationChart::ShowChart(AMainWindow); });
    return TRegistration();
}
