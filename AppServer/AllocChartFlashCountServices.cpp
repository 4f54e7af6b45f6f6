/*
 * Answers two calls on the allocation chart's waiting work, both from plain count queries run
 * afresh at each call. The two handlers share the helpers for requested bookings and unallocated
 * vehicle rows, so their figures agree in meaning, and the fuller one adds the site's open notes.
 * Nothing is written and no state is kept between calls. The registration function ties both
 * handlers to the same right.
 */
#include "AppServer/AllocChartFlashCountServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServiceArgs.h"
#include "contracts/AllocChartServiceContract.h"

namespace {

using namespace AllocChartServiceContract;

// Takes the first cell of the first row; a result without rows counts as 0.
int countOf(TServiceContext& ctx, const QString& ASql, const QVariantList& AValues)
{
    const TResultSet rows = RunStatement(ctx, ASql, AValues);
    return rows.Rows.isEmpty() ? 0 : rows.Rows.first().value(0).toInt();
}

int requestedCount(TServiceContext& ctx, const QString& ASite)
{
    // A CResBooking of 1 counts whatever the booking's Status, while -1 counts only when Status is
    // CENTRAL.
    return countOf(
        ctx,
        QStringLiteral("select count(*) from \"Booking\" b where b.\"InvoiceSite\" = :site and b.\"CResAssignStatus\" "
                       "in ('P', 'T') "
                       "and ((b.\"CResBooking\" = 1) or ((b.\"CResBooking\" = -1) and (b.\"Status\" = 'CENTRAL')))"),
        {ASite});
}

int unallocatedCount(TServiceContext& ctx, const QString& ASite)
{
    // Counts vehicle rows, not bookings: a booking with three rows, one of them allocated, adds 2.
    // A null and an empty registration both mean no vehicle.
    return countOf(
        ctx,
        QStringLiteral(
            "select count(*) from \"BookVehicle\" bv inner join \"Booking\" b on b.\"Booking No\" = bv.\"BookingNo\" "
            "where bv.\"PUSite\" = :site and coalesce(bv.\"RegistrationNo\", '') = '' "
            "and upper(b.\"Status\") in ('UNCONFIRMED', 'BOOKING', 'OVERDUE_PU', 'CHECKING OUT')"),
        {ASite});
}

QVariant flashCounts(TServiceContext& ctx, const QVariantList& args)
{
    const QString site = TextArg(args, Position(FlashCounts::Arg::SiteId)).trimmed();
    const int requested = requestedCount(ctx, site);
    const int unallocated = unallocatedCount(ctx, site);
    const TResultSet company = RunStatement(
        ctx, QStringLiteral(
                 "select configuration_value from configuration where configuration_name = 'COMPANY_DETAILS_PKEY'"));
    // Without the configuration row the key is empty and the second target compared below is just
    // the site and "_"; site "AB" with key "7" gives "AB_7".
    const QString companyKey = company.Rows.isEmpty() ? QString() : company.Rows.first().value(0).toString();
    const int tasks =
        countOf(ctx,
                QStringLiteral("select count(*) from notes_history nh where nh.ACTION_DATETIME is not null "
                               "and ((nh.NOTE_STATUS is null) or (upper(nh.NOTE_STATUS) <> 'COMPLETED')) "
                               "and ((nh.TARGET_SITE_ID = :site) or (nh.TARGET_SITE_ID = :brokered) "
                               "or ((nh.TARGET_SITE_ID is null) and (nh.taken_at_site_details_id = :taken)))"),
                {site, site + u'_' + companyKey, site});
    return Packed<FlashCounts::Reply>({{FlashCounts::Reply::Requested, requested},
                                       {FlashCounts::Reply::Unallocated, unallocated},
                                       {FlashCounts::Reply::Tasks, tasks}});
}

QVariant cresAndUnallocatedCounts(TServiceContext& ctx, const QVariantList& args)
{
    // The second argument, the flag, is not read here.
    const QString site = TextArg(args, Position(CResAndUnallocatedCounts::Arg::SiteId)).trimmed();
    return Packed<CResAndUnallocatedCounts::Reply>(
        {{CResAndUnallocatedCounts::Reply::Requested, requestedCount(ctx, site)},
         {CResAndUnallocatedCounts::Reply::Unallocated, unallocatedCount(ctx, site)}});
}

} // namespace

void RegisterAllocChartFlashCountServices(TAppServer& AServer)
{
    const TServiceRight daily = TServiceRight::AnyOf({QStringLiteral("@daily")});
    AServer.Services().Register(FlashCounts::Call, flashCounts, daily);
    AServer.Services().Register(CResAndUnallocatedCounts::Call, cresAndUnallocatedCounts, daily);
}
