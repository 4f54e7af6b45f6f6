/*
 * Fetches a site's three invoicing counts and checks the reply before handing them out. The
 * constructor claims the single instance and the destructor releases it. The reply's shape is
 * checked first, then each count is converted, and a failure at either step raises
 * EStatusCountHelper.
 */
#include "AllocationChart/uStatusCountServiceHelper.h"

#include "contracts/DailyDiaryCountsContract.h"

namespace {

using namespace DailyDiaryCountsContract;

int CountAt(const QVariantList& AReply, Reply APos)
{
    bool ok = false;
    // The ok flag tells a genuine count of 0 from a value that is no number, for which toInt also
    // returns 0.
    const int count = At(AReply, APos).toInt(&ok);
    if (!ok)
        throw EStatusCountHelper(
            QStringLiteral("The daily diary counts reply holds no number at position %1").arg(Position(APos)));
    return count;
}

} // namespace

TStatusCountServiceHelper::TStatusCountServiceHelper()
{
    Claim(this);
}

TStatusCountServiceHelper::~TStatusCountServiceHelper()
{
    Release(this);
}

void TStatusCountServiceHelper::GetGroupedDailyDiaryCounts(const QString& ASiteID, int& AOutstandingInterimBills,
                                                           int& AUnpostedInvoices, int& AUnprintedUnemailedInvoices)
{
    const QVariant reply = Call(DailyDiaryCountsContract::Call, DailyDiaryCountsContract::Args(ASiteID));
    if (reply.metaType().id() != QMetaType::QVariantList || !Complete<Reply>(reply.toList()))
        throw EStatusCountHelper(
            QStringLiteral("The daily diary counts reply is not an array of the site and three counts"));
    const QVariantList counts = reply.toList();
    // All three are converted before an output is written, so a bad last count cannot leave the
    // caller with a mixed set.
    const int interim = CountAt(counts, Reply::OutstandingInterimBills);
    const int unposted = CountAt(counts, Reply::UnpostedInvoices);
    const int unprinted = CountAt(counts, Reply::UnprintedUnemailedInvoices);
    AOutstandingInterimBills = interim;
    AUnpostedInvoices = unposted;
    AUnprintedUnemailedInvoices = unprinted;
}
