// The allocation chart's data engine starts after the event engine, with its node id, and stops
// with the start-up tasks; its service helpers and the engine itself go at the program's end.
#include "uAllocationChartNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "AllocationChart/uAllocChartDailyDiaryServiceHelper.h"
#include "AllocationChart/uAllocationChartClient.h"
#include "AllocationChart/uAllocationChartServiceHelper.h"
#include "AllocationChart/uAllocationChartStartup.h"
#include "AllocationChart/uDailyDiaryUIHelper.h"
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
}
