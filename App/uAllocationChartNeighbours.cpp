// The allocation chart's data engine starts after the event engine, with its node id, and stops
// with the start-up tasks; its service helpers and the engine itself go at the program's end.
#include "uAllocationChartNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "AllocationChart/uAllocChartDailyDiaryServiceHelper.h"
#include "AllocationChart/uAllocationChartClient.h"
#include "AllocationChart/uAllocationChartServiceHelper.h"
#include "AllocationChart/uAllocationChartStartup.h"
#include "AllocationChart/AllocChartDM.h"
#include "AllocationChart/UCSALLOCDATA.h"
#include "AllocationChart/UdmAllocChartVehicle.h"
#include "AllocationChart/fNewAllocChart.h"
#include "AllocationChart/uAllocationChartEntry.h"
#include "AllocationChart/uDailyDiaryUIHelper.h"
#include "ClientCommon/uGlobalCC.h"
#include "Common/uAllocationChartSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "AllocationChart/uStatusCountServiceHelper.h"
#include "Source/records/INoteNeighbours.h"
#include "vcl/DateTime.h"

namespace {

// The notes' windows open bookings and vehicles through the diary's helper.
class TDiaryHelperNeighbour : public IDailyDiaryUIHelper, public IBookingDisplay
{
public:
    void ShowBooking(const QString& ABookingNo) override { TDailyDiaryUIHelper::ShowBooking(ABookingNo); }
    void ShowVehicle(const QString& ARegistrationNo) override { TDailyDiaryUIHelper::ShowVehicle(ARegistrationNo); }
    void DisplayBooking(const QString& ABookingNo) override { TDailyDiaryUIHelper::ShowBooking(ABookingNo); }
};

// The banded chart by site and group, made on first use and kept until the program ends.
TdmAlloc*& BandedChart()
{
    static TdmAlloc* chart = nullptr;
    return chart;
}

// The grid chart's fetcher and data, kept while the program runs and set up after each log-on.
struct TGridChart
{
    TCSALLOCDATA* AllocData = nullptr;
    TdmAllocChartVehicle* Vehicle = nullptr;
};

TGridChart& GridChart()
{
    static TGridChart chart;
    return chart;
}

// "By Vehicle" opens the window of the chart type setting: 0 the grid chart, 1 the current chart;
// the entry is registered, and enabled, for those two types alone.
TRegistration& ByVehicleEntry()
{
    static TRegistration entry;
    return entry;
}

int ChartType()
{
    return QuorvelConfigManager()->AllocationChartSettingsConfigGroup()->GetAllocChartType();
}

void ShowBandedChart(bool ABrokered)
{
    if (!BandedChart()) {
        BandedChart() = new TdmAlloc();
        BandedChart()->OpenChart();
    }
    BandedChart()->ShowChart(GlobalCC() ? GlobalCC()->GetThisSiteID() : QString(), ABrokered);
}

} // namespace

void RegisterAllocationChartNeighbours(TRegistrations& registrations)
{
    registrations.OnShutdown([] {
        TAllocationChartServiceHelper::FreeInstance();
        TAllocChartDailyDiaryServiceHelper::FreeInstance();
        TStatusCountServiceHelper::ReleaseInstance();
    });
    registrations.OnShutdown(FreeAllocationChartClient);
    registrations.Add(RegisterAllocationChartStartup());
    static TDiaryHelperNeighbour diaryHelper;
    registrations.Interface<IDailyDiaryUIHelper>([] { return &diaryHelper; });
    registrations.Interface<IBookingDisplay>([] { return &diaryHelper; });
    registrations.Entry(QStringLiteral("acDailyDiary"), [](QWidget*) { TDailyDiaryUIHelper::ShowDailyDiary(Date()); });
    registrations.Entry(QStringLiteral("acViewVORDailyDiary"),
                        [](QWidget*) { TDailyDiaryUIHelper::ShowVORDailyDiary(Date()); });
    registrations.Entry(QStringLiteral("acTasksDailyDiary"),
                        [](QWidget*) { TDailyDiaryUIHelper::ShowTasksDailyDiary(Now()); });
    registrations.OnShutdown([] {
        delete BandedChart();
        BandedChart() = nullptr;
        delete GridChart().Vehicle;
        delete GridChart().AllocData;
        GridChart() = TGridChart();
    });
    registrations.AfterLogOn([](const QString& ASiteID) {
        TGridChart& chart = GridChart();
        if (!chart.AllocData)
            chart.AllocData = new TCSALLOCDATA();
        if (!chart.Vehicle)
            chart.Vehicle = new TdmAllocChartVehicle();
        chart.Vehicle->Init(chart.AllocData, ASiteID, false);
    });
    registrations.AfterLogOn([](const QString&) {
        ByVehicleEntry().Reset();
        ByVehicleEntry() = RegisterByVehicleEntry(ChartType(), [](QWidget*) {
            if (ChartType() == 0 && GridChart().Vehicle)
                GridChart().Vehicle->ShowChart();
        });
    });
    registrations.OnShutdown([] { ByVehicleEntry().Reset(); });
    registrations.Entry(QStringLiteral("acAllocationChart_ByGroup"), [](QWidget*) { ShowBandedChart(false); });
    registrations.Entry(QStringLiteral("acBrokeredBooking"), [](QWidget*) { ShowBandedChart(true); });
    registrations.Entry(QStringLiteral("acNewAllocChart"), [](QWidget*) { TfrmNewAllocChart::ShowChart(); });
}
