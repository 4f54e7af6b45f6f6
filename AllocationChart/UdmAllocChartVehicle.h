#pragma once

#include "AllocationChart/UdmAllocChartBooking.h"
#include "Common/uQVExceptions.h"

class TDataSource;



// The grid chart's vehicles: the bookings of a vehicle on a day, moving a booking to another
// vehicle, the central-reservation and unallocated bookings, and opening the diary or vehicle;
// its statements also serve the current chart.
class TdmAllocChartVehicle : public TdmAllocChartBooking
{
    Q_OBJECT
public:
    explicit TdmAllocChartVehicle(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmAllocChartVehicle() override;

    bool OpenVehicleBookings(TDataSource* ADataSource, TDateTime ADate);
    bool OpenCResBookings(TDataSource* ADataSource);
    bool OpenUnallocatedBookings(TDataSource* ADataSource);
    // The selected booking row onto the chart's current vehicle; audited when it was made.
    bool MoveBooking(TDataSource* ADataSource);
    // The server's move of one booking vehicle row onto a registration: true when it was made.
    bool RequestMove(const QString& ABKVeh, const QString& ARegistrationNo);
    bool AcceptCResBooking(TDataSource* ADataSource);
    bool RejectCResBooking(TDataSource* ADataSource);
    static bool IsAllocationLocked(TDataSet* ADataSet);
    bool GroupMatches(TDataSource* ADataSource) const;
    bool IsRemoteBooking(TDataSource* ADataSource) const;
    // The charts' move questions: Yes to moving onto another group; the remote move right
    // ("Moving a remote booking is prohibited!" when refused).
    static bool ConfirmOtherGroup();
    static bool MayMoveRemote(const QString& ABookingNo, const QString& ASite);
    // The charts' message for a move the server did not make.
    static void SayMoveFailed();
    // "Vehicle Allocation Chart", modally, every filter but the site back to "All".
    void ShowChart();
    bool ChartWindowOpen() const { return m_chartWindowOpen; }
    void ViewBooking(const TReturn& AReturn);
    void ShowDailyDiary(const TReturn& AReturn);
    void ShowVehicle(const TReturn& AReturn);
    bool AutoRefresh() const { return m_autoRefresh; }
    void SetAutoRefresh(bool AValue) { m_autoRefresh = AValue; }
    // 1000 without managed sites, -1 for only virtual managed sites, else 999 (any).
    static int VirtualFlag(bool AIncludeManaged, bool AOnlyVirtual);

    TMWClientQuery* qCResBookings() const { return m_cres.get(); }
    TMWClientQuery* qUnallocatedBookings() const { return m_unallocated.get(); }
    TMWClientQuery* qViewBookings() const { return m_viewBookings.get(); }
    TMWClientQuery* qViewBookingsNewAllocChart() const { return m_viewBookingsRange.get(); }
    TMWClientQuery* qModels() const { return m_models.get(); }
    TMWClientQuery* qCategories() const { return m_categories.get(); }
    TMWClientQuery* qLiveGroups() const { return m_liveGroups.get(); }
    TMWClientQuery* qLiveCategories() const { return m_liveCategories.get(); }
    TMWClientQuery* qLiveModels() const { return m_liveModels.get(); }
    TMWClientQuery* qLiveModelsUserModelName() const { return m_liveModelsUserModelName.get(); }

private:
    bool OpenSiteList(TMWClientQuery* AQuery, TDataSource* ADataSource);

    std::unique_ptr<TMWClientQuery> m_cres, m_unallocated, m_viewBookings, m_viewBookingsRange, m_models, m_categories,
        m_liveGroups, m_liveCategories, m_liveModels, m_liveModelsUserModelName;
    bool m_autoRefresh = true;
    bool m_chartWindowOpen = false;
};
