/*
 * Packs the arguments of each chart request as the service contract lays them down and sends them
 * through the inherited Call. The data requests return the server's variant as it comes. The
 * constructor claims the place of the shared instance and the destructor gives it up; the free
 * function returns that instance.
 */
#include "AllocationChart/uAllocationChartServiceHelper.h"

#include "contracts/AllocationChartContract.h"
#include "contracts/MessagingServiceContract.h"

namespace {

namespace Chart = AllocationChartContract;

// Keeps the value a TDateTime inside the variant instead of turning it into a number or text.
QVariant stamp(TDateTime AValue)
{
    return QVariant::fromValue(AValue);
}

} // namespace

TAllocationChartServiceHelper::TAllocationChartServiceHelper()
{
    Claim(this);
}

TAllocationChartServiceHelper::~TAllocationChartServiceHelper()
{
    Release(this);
}

TAllocationChartServiceHelper* AllocationChartServiceHelper()
{
    return TAllocationChartServiceHelper::GetInstance();
}

QVariant TAllocationChartServiceHelper::GetInitialData(TDateTime ABookingsStamp, TDateTime AVehiclesStamp)
{
    return Call(Chart::GetInitialData::Call, Chart::Args(stamp(ABookingsStamp), stamp(AVehiclesStamp)));
}

QVariant TAllocationChartServiceHelper::PollForUpdates(TDateTime ABookingsStamp, TDateTime AVehiclesStamp)
{
    return Call(Chart::PollForUpdates::Call, Chart::Args(stamp(ABookingsStamp), stamp(AVehiclesStamp)));
}

void TAllocationChartServiceHelper::SubscribeForUpdates(const QString& ANodeID, TDateTime ABookingsStamp,
                                                        TDateTime AVehiclesStamp)
{
    Call(Chart::SubscribeForUpdates::Call,
         Chart::SubscribeForUpdates::Args(ANodeID, stamp(ABookingsStamp), stamp(AVehiclesStamp)));
}

void TAllocationChartServiceHelper::UnsubscribeForUpdates(const QString& ANodeID)
{
    Call(Chart::UnsubscribeForUpdates::Call, Chart::UnsubscribeForUpdates::Args(ANodeID));
}

QVariantList TAllocationChartServiceHelper::GetConnectionSettings()
{
    // A reply that cannot be read as a list becomes an empty one, so check the size before
    // indexing.
    return Call(MessagingServiceContract::GetConnectionSettings::Call, {}).toList();
}
