/*
 * Registers one service that counts a site's numbered invoices that still need attention in three
 * ways, using a single statement. The site comes from the caller's arguments, and the counts go
 * back with it, packed by the contract's reply positions.
 */
#include "AppServer/DailyDiaryCountServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServiceArgs.h"
#include "contracts/DailyDiaryCountsContract.h"

namespace {

using namespace DailyDiaryCountsContract;

// An invoice is final once it has a number, as the invoice list's "Finalised" criterion reads it.
const QString Numbered = QStringLiteral("(coalesce(ih.\"InvoiceNo\", '') <> '')");

// One invoice may add to several sums: unposted, unprinted and not emailed, it counts in the
// second and third. The outer join keeps invoices without a booking, whose missing FINALINVOICED
// reads as 0.
QVariant groupedCounts(TServiceContext& ctx, const QVariantList& args)
{
    const QString site = TextArg(args, Position(Arg::SiteId)).trimmed();
    const TResultSet rows = RunStatement(
        ctx,
        QStringLiteral(
            "select "
            "sum(case when coalesce(ih.interim_billed, 0) <> 0 and coalesce(b.FINALINVOICED, 0) = 0 then 1 else 0 "
            "end), "
            "sum(case when coalesce(ih.\"Invs Posted\", 0) = 0 then 1 else 0 end), "
            "sum(case when coalesce(ih.\"Printed\", 'N') <> 'P' and coalesce(ih.EMAILED, 0) = 0 then 1 else 0 end) "
            "from \"Invoice Header\" ih left outer join \"Booking\" b on b.\"Booking No\" = ih.\"BookingNo\" "
            "where ih.\"Site_ID\" = :site and %1")
            .arg(Numbered),
        {site});
    // value() gives empty defaults for a missing row or column, which toInt turns into 0.
    const QVariantList sums = rows.Rows.value(0);
    // No invoice at all sums to null: none.
    return Packed<Reply>({{Reply::SiteId, site},
                          {Reply::OutstandingInterimBills, sums.value(0).toInt()},
                          {Reply::UnpostedInvoices, sums.value(1).toInt()},
                          {Reply::UnprintedUnemailedInvoices, sums.value(2).toInt()}});
}

} // namespace

void RegisterDailyDiaryCountServices(TAppServer& AServer)
{
    AServer.Services().Register(Call, groupedCounts, TServiceRight::AnyOf({QStringLiteral("@daily")}));
}
