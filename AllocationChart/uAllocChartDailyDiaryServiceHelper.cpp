/*
 * Fetches the signed-in site's counts from the server and unpacks them into plain integers.
 * GetFlashCounts checks the shape of the whole reply before it reads single values through
 * CountAt, so a malformed reply ends in an exception instead of a wrong number. The enquiry count
 * has another source, the client configuration, and is read last.
 */
#include "AllocationChart/uAllocChartDailyDiaryServiceHelper.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uWEXConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "contracts/AllocChartServiceContract.h"

namespace {

using namespace AllocChartServiceContract;

int CountAt(const QVariantList& AReply, FlashCounts::Reply APos)
{
    const QVariant value = At(AReply, APos);
    // QVariant::toInt gives 0 for a value it cannot convert, the same as a real count of zero; the
    // flag tells them apart. The text "7" still counts as 7.
    bool ok = false;
    const int count = value.toInt(&ok);
    if (!ok)
        throw EAllocChartDailyDiaryServiceHelper(
            QStringLiteral("The flash counts reply holds no number at position %1").arg(Position(APos)));
    return count;
}

} // namespace

TAllocChartDailyDiaryServiceHelper::TAllocChartDailyDiaryServiceHelper()
{
    Claim(this);
}

TAllocChartDailyDiaryServiceHelper::~TAllocChartDailyDiaryServiceHelper()
{
    Release(this);
}

bool TAllocChartDailyDiaryServiceHelper::GetFlashCounts(bool AFlag, int& ARequested, int& AUnallocated, int& ATasks,
                                                        int& AEnquiries)
{
    ARequested = AUnallocated = ATasks = AEnquiries = 0;
    const QVariant reply = Call(FlashCounts::Call, FlashCounts::Args(QuorvelApplication()->GetCurrentSiteID(), AFlag));
    if (reply.metaType().id() != QMetaType::QVariantList || !Complete<FlashCounts::Reply>(reply.toList()))
        throw EAllocChartDailyDiaryServiceHelper(
            QStringLiteral("The flash counts reply is not an array of three counts"));
    const QVariantList counts = reply.toList();
    ARequested = CountAt(counts, FlashCounts::Reply::Requested);
    AUnallocated = CountAt(counts, FlashCounts::Reply::Unallocated);
    ATasks = CountAt(counts, FlashCounts::Reply::Tasks);
    TWEXConfigGroup* wex = QuorvelAppClientConfigManager()->WEXConfigGroup();
    if (wex->GetWEXEnquiryEnabled()) {
        TGlobalCC* cache = GlobalCC();
        // With a cache the count covers the sites it reports as managed; without one it falls back
        // to the signed-in site alone.
        AEnquiries = wex->GetWEXNewEnquiryCount(cache ? cache->GetManagedSiteIDs(false)
                                                      : QuorvelApplication()->GetCurrentSiteID());
    } else {
        AEnquiries = -1;
    }
    return true;
}

TAllocChartDailyDiaryServiceHelper* AllocChartDailyDiaryServiceHelper()
{
    return TAllocChartDailyDiaryServiceHelper::GetInstance();
}
