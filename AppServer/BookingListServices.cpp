/*
 * Rebuilds and serves the booking list, in which each row is a booking's vehicle with its next
 * action. A rebuild empties BOOKLIST_DAILYDIARY, refills it with one large insert, then runs
 * updates that add drivers, addresses and open jobs, so the insert has to come first and
 * everything shares one transaction. Three further services work on the booking tables directly:
 * central-reservation counts per site, hires due back that may need extending, and the creation of
 * interim billing schedules. The seeding code at the end writes bookings dated around the current
 * day, covering the statuses and offer states these queries select on.
 */
#include "AppServer/BookingListServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "AppServer/RecordSites.h"
#include "AppServer/QuotedValueList.h"
#include "AppServer/ServerTransaction.h"
#include "AppServer/ServiceArgs.h"
#include "contracts/BookingListContract.h"
#include "portal/uWEXPkey.h"
#include "vcl/Exceptions.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// The row's next action: its pick-up until it goes out, its return while out, and once back the
// day and site the check-in left (a finalised return may move to another site).
const QString OutPhase = QStringLiteral(
    "(upper(coalesce(nullif(bv.\"Status\", ''), b.\"Status\")) in ('ON HIRE', 'OVERDUE_CI', 'POSSIBLE EXT'))");
// The vehicle row's own status decides, and the booking's status stands in when the row's is null
// or empty. No status appears in both this list and the one for OutPhase, so the order in which a
// case tests them does not matter. A status in neither, such as BOOKING or CENTRAL, falls through
// to the pick-up branch.
const QString BackPhase = QStringLiteral(
    "(upper(coalesce(nullif(bv.\"Status\", ''), b.\"Status\")) in ('RETURNED', 'CHECKED IN', 'FINALISED'))");

// %1 is OutPhase and %2 is BackPhase, so both must be defined above this constant to be
// initialised before it. A vehicle row without a booking is dropped, while one without a client or
// vehicle stays with those columns null. VOR outranks the phase in CURRENTACTION. For example, an
// ON HIRE row with no collection becomes 'Due In' with its return date, time and site.
// fillDeliveryCollectionAddresses matches the texts 'Deliver' and 'Collect', so change them in
// both places.
const QString RebuildSql =
    QStringLiteral(
        "insert into BOOKLIST_DAILYDIARY (\"BookVehicleID\", \"BookingNo\", \"Status\", \"Rental No\", \"Order Ref\", "
        "\"RegistrationNo\", "
        "CURRENT_REG_NO, \"FleetID\", \"PUDate\", \"PUTime\", \"PUSite\", \"ReturnDate\", \"ReturnTime\", "
        "\"ReturnSite\", \"Name\", "
        "\"Client No\", \"Account No\", \"Contact Post Code\", \"Required Group\", SUPPLIED_GROUP, BOOKED_BY, "
        "BOOKED_ON, "
        "\"CResAssignStatus\", EP_STATUS, \"PR Current Mileage\", \"CI Mileage\", RENTAL_TOTAL, SUB_TOTAL, \"Current "
        "Date\", \"Current Time\", "
        "CURRENTACTION, \"Current Site\", \"CResBooking\", job_exists, locked, outstanding_balance, delivery_postcode, "
        "collection_postcode) "
        "select bv.\"BKVeh\", bv.\"BookingNo\", b.\"Status\", b.\"Rental No\", b.\"Order Ref\", bv.\"RegistrationNo\", "
        "bv.CURRENT_REG_NO, "
        "v.\"FleetID\", bv.\"PUDate\", bv.\"PUTime\", bv.\"PUSite\", bv.\"ReturnDate\", bv.\"ReturnTime\", "
        "bv.\"ReturnSite\", c.\"Name\", "
        "b.\"Client No\", c.\"Account No\", c.\"Contact Post Code\", b.\"Required Group\", v.\"Group\", b.BOOKED_BY, "
        "b.BOOKED_ON, "
        "b.\"CResAssignStatus\", case when b.EXCESS_REIMBURSEMENT_REQUIRED is null then '' when "
        "b.EXCESS_REIMBURSEMENT_REQUIRED = 0 "
        "then 'No' else 'Yes' end, bv.\"PR Current Mileage\", bv.\"CI Mileage\", b.\"Rental Total\", b.\"Sub Total\", "
        "case when %1 then cast(bv.\"ReturnDate\" as Date) when %2 then cast(coalesce(bv.\"Current Date\", "
        "bv.\"ReturnDate\") as Date) "
        "else cast(bv.\"PUDate\" as Date) end, "
        "case when %1 then bv.\"ReturnTime\" when %2 then coalesce(nullif(bv.\"Current Time\", ''), bv.\"ReturnTime\") "
        "else bv.\"PUTime\" end, "
        "case when b.VOR <> 0 then 'VOR' when %2 then case when coalesce(b.OUTSTANDING_BALANCE, 0) > 0 then 'O.B.' "
        "else 'Returned' end "
        "when %1 then case when coalesce(bv.\"Collection\", 0) <> 0 then 'Collect' else 'Due In' end "
        "else case when coalesce(bv.\"Delivery\", 0) <> 0 then 'Deliver' else 'Due Out' end end, "
        "case when %1 then bv.\"ReturnSite\" when %2 then coalesce(nullif(bv.\"Current Site\", ''), bv.\"ReturnSite\") "
        "else bv.\"PUSite\" end, "
        "b.\"CResBooking\", 0, coalesce(bv.\"Lock Allocated Reg No\", 0), b.OUTSTANDING_BALANCE, "
        "bv.DELIVERY_ADDRESS_POSTCODE, "
        "bv.COLLECTION_ADDRESS_POSTCODE "
        "from \"BookVehicle\" bv inner join \"Booking\" b on b.\"Booking No\" = bv.\"BookingNo\" "
        "left outer join \"Client\" c on c.\"Client No\" = b.\"Client No\" "
        "left outer join \"Vehicle\" v on v.\"Registration No\" = bv.\"RegistrationNo\"")
        .arg(OutPhase, BackPhase);

// The address lines that are set, joined by ", ".
QString addressText(const QVariantList& ARow, int AFirst)
{
    // Takes five consecutive columns from AFirst, so the select that fills the row must keep each
    // address together. A null or blank line is skipped and leaves no stray comma.
    QStringList parts;
    for (int i = AFirst; i < AFirst + 5; ++i)
        if (const QString part = ARow.value(i).toString().trimmed(); !part.isEmpty())
            parts.append(part);
    // With no line set the result is an empty string, which the caller treats as nothing to store.
    return parts.join(QStringLiteral(", "));
}

// The delivery address of a row going out, the collection address of one coming back.
void fillDeliveryCollectionAddresses(TServiceContext& ctx)
{
    // The column order matters here: 0 is the row key, 1 the action, 2 to 6 the delivery address
    // and 7 to 11 the collection address. The action is read from the list itself, so the rebuild
    // insert must already have run. A VOR booking has neither action and so gets no address.
    const TResultSet rows =
        RunStatement(ctx, QStringLiteral("select bl.\"BookVehicleID\", bl.CURRENTACTION, bv.DELIVERY_ADDRESS_LINE_1, "
                                         "bv.DELIVERY_ADDRESS_LINE_2, bv.DELIVERY_ADDRESS_TOWN, "
                                         "bv.DELIVERY_ADDRESS_COUNTY, bv.DELIVERY_ADDRESS_POSTCODE, "
                                         "bv.COLLECTION_ADDRESS_LINE_1, bv.COLLECTION_ADDRESS_LINE_2, "
                                         "bv.COLLECTION_ADDRESS_TOWN, bv.COLLECTION_ADDRESS_COUNTY, "
                                         "bv.COLLECTION_ADDRESS_POSTCODE from BOOKLIST_DAILYDIARY bl "
                                         "inner join \"BookVehicle\" bv on bv.\"BKVeh\" = bl.\"BookVehicleID\" where "
                                         "bl.CURRENTACTION in ('Deliver', 'Collect')"));
    for (const QVariantList& row : rows.Rows) {
        // The where clause admits just two actions, so whatever is not 'Deliver' is 'Collect' and
        // starts at column 7.
        const QString address = addressText(row, row.value(1).toString() == QLatin1String("Deliver") ? 2 : 7);
        // A row without an address keeps the null it got from the insert, which does not name this
        // column.
        if (!address.isEmpty())
            RunStatement(ctx,
                         QStringLiteral("update BOOKLIST_DAILYDIARY set \"Current DELCOL Address\" = :address where "
                                        "\"BookVehicleID\" = :row"),
                         {address, row.value(0)});
    }
}

// The bookings that have a mobile job still to do on the portal.
void markBookingsWithOpenJobs(TServiceContext& ctx)
{
    // A booking may have several open jobs, and one is enough to mark it, so each key is fetched
    // once.
    const TResultSet jobs =
        RunStatement(ctx, QStringLiteral("select distinct entity_id from portal_mobile_jobs where entity_type = "
                                         "'BOOKING' and status in ('PENDING', 'IN_PROGRESS')"));
    // The set is keyed on the unpacked booking number, so two portal keys that unpack to the same
    // number cause a single update.
    QSet<QString> bookings;
    for (const QVariantList& row : jobs.Rows) {
        try {
            // The portal stores an encoded key, and its Pkey part is what gets compared with
            // "BookingNo" below.
            bookings.insert(TWEXPkey::SplitPkey(row.value(0).toString()).Pkey);
        } catch (const Exception&) {
            // A key the portal's form cannot give back names no booking here.
        }
    }
    // Flags every vehicle row of the booking, as the job belongs to the booking and not to one
    // vehicle. Rows start at 0 from the insert, and a booking that is not in the list updates
    // nothing.
    for (const QString& booking : bookings)
        RunStatement(ctx,
                     QStringLiteral("update BOOKLIST_DAILYDIARY set job_exists = -1 where \"BookingNo\" = :booking"),
                     {booking});
}

// Replaces the whole list and returns the number of rows it now holds. The arguments are ignored,
// as there is no partial rebuild.
QVariant updateBookList(TServiceContext& ctx, const QVariantList&)
{
    TServerTransaction transaction(ctx);
    // Two rebuilds at once would insert the same rows twice: the callers of every server on
    // the database rebuild in turn.
    transaction.Claim(QStringLiteral("booking list"));
    // The lambda does all the work and yields the count, so Commit is reached only when every step
    // has finished without an exception.
    const QVariant result = [&] {
        // Deleting everything first also clears driver names, addresses and job flags left by the
        // previous rebuild, since the later steps write only where they have something to set.
        RunStatement(ctx, QStringLiteral("delete from BOOKLIST_DAILYDIARY"));
        // Must run before the driver, address and job steps, which only update rows that this
        // insert creates.
        RunStatement(ctx, RebuildSql);
        // The drivers of each booking in the order they were added.
        const TResultSet drivers = RunStatement(
            ctx, QStringLiteral(
                     "select ad.\"Booking No\", c.\"Name\", c.\"Contact Post Code\" from \"Additional Driver\" ad "
                     "inner join \"Client\" c on c.\"Client No\" = ad.\"Client No\" order by ad.\"Booking No\", "
                     "ad.\"AddDrv No\""));
        // A QHash iterates in no fixed order, so this list remembers the order in which the
        // bookings were first seen.
        QStringList order;
        QHash<QString, QPair<QStringList, QStringList>> byBooking;
        for (const QVariantList& row : drivers.Rows) {
            const QString booking = row.value(0).toString();
            // This test has to precede the operator[] below, which creates the entry and would
            // make every booking look already known.
            if (!byBooking.contains(booking))
                order.append(booking);
            // Binds references into the hash entry, so the appends below change the stored lists.
            // They are used only within this pass, before another insertion could move the entry.
            auto& [names, postCodes] = byBooking[booking];
            // Blank names and blank post codes are skipped independently, so the two lists need
            // not line up. With three drivers, the second lacking a post code, there are three
            // names and two post codes.
            if (const QString name = row.value(1).toString().trimmed(); !name.isEmpty())
                names.append(name);
            if (const QString postCode = row.value(2).toString().trimmed(); !postCode.isEmpty())
                postCodes.append(postCode);
        }
        // One update per booking fills all its vehicle rows with the same text. Bookings without
        // drivers are not in the list and keep null in both columns.
        for (const QString& booking : order) {
            const auto& [names, postCodes] = byBooking[booking];
            RunStatement(
                ctx,
                QStringLiteral(
                    "update BOOKLIST_DAILYDIARY set \"AddDriverNames\" = :names, \"AddDriverPostCodes\" = :postcodes "
                    "where \"BookingNo\" = :booking"),
                {names.join(QStringLiteral(", ")), postCodes.join(QStringLiteral(", ")), booking});
        }
        fillDeliveryCollectionAddresses(ctx);
        markBookingsWithOpenJobs(ctx);
        // Counted inside the transaction, so the figure is that of this rebuild and not of one
        // that follows it.
        const TResultSet count = RunStatement(ctx, QStringLiteral("select count(*) from BOOKLIST_DAILYDIARY"));
        return QVariant(count.Rows.isEmpty() ? 0 : count.Rows.first().value(0).toInt());
    }();
    transaction.Commit();
    return result;
}

// Gives a null value both for no rows and for a null first column, so a caller needs only one
// isNull test.
QVariant firstValue(const TResultSet& ARows)
{
    return ARows.Rows.isEmpty() ? QVariant() : ARows.Rows.first().value(0);
}

// Creates a billing schedule for each listed booking that qualifies. Bookings that do not qualify
// are passed over silently, so the reply of true means the list was processed, not that each
// booking gained a schedule.
QVariant enableInterimBilling(TServiceContext& ctx, const QVariantList& args)
{
    const std::optional<QStringList> list =
        ParseQuotedValueList(TextArg(args, Position(BookingListContract::EnableInterimBilling::Arg::QuotedBookingNos)));
    // A list that cannot be parsed is refused before the transaction starts, so nothing has been
    // written by then.
    if (!list)
        throw Exception(QStringLiteral("The bookings to enable for interim billing are not a quoted list"));
    const QStringList bookings = *list;
    // All the bookings share one transaction, so an exception on a later booking also ends the
    // work on the earlier ones before the lambda returns.
    return InTransaction(ctx, [&] {
        for (const QString& booking : bookings) {
            // Comes before the booking is read or given a schedule, and must stay first for each
            // booking in the list.
            TRecordSites::RequireBooking(ctx, booking);
            // Qualifying takes one of the five listed statuses and no existing billing schedule.
            // The second condition also covers a number listed twice: the schedule inserted on the
            // first pass makes the second pass find no row.
            const TResultSet rows =
                RunStatement(ctx,
                             QStringLiteral("select b.\"Client No\", b.BILLED_UP_TO_DATE, b.\"Required CO Date\", "
                                            "b.\"Required CI Date\" from \"Booking\" b "
                                            "where b.\"Booking No\" = :booking and b.\"Status\" in ('BOOKING', "
                                            "'OVERDUE_PU', 'CHECKING OUT', 'ON HIRE', "
                                            "'OVERDUE_CI') and not exists (select 1 from schedule s where "
                                            "s.RELATED_ITEM_ID = b.\"Booking No\" and "
                                            "s.RELATED_ITEM_TYPE = 'BOOKING' and s.SCHEDULE_TYPE = 'BILLING')"),
                             {booking});
            if (rows.Rows.isEmpty())
                continue;
            const QVariantList& b = rows.Rows.first();
            // The client's own billing configuration takes precedence over the global one.
            QVariant configuration =
                firstValue(RunStatement(ctx,
                                        QStringLiteral("select SCHEDULE_CONFIGURATION_ID from schedule_configuration "
                                                       "where RELATED_ITEM_TYPE = 'CLIENT' and "
                                                       "RELATED_ITEM_ID = :client and SCHEDULE_TYPE = 'BILLING'"),
                                        {b.value(0).toString()}));
            // If there is no global configuration either, the value stays null and the schedule is
            // inserted with a null configuration.
            if (configuration.isNull())
                configuration = firstValue(RunStatement(
                    ctx, QStringLiteral("select SCHEDULE_CONFIGURATION_ID from schedule_configuration where "
                                        "RELATED_ITEM_TYPE = 'GLOBAL' and SCHEDULE_TYPE = 'BILLING'")));
            // Starts where billing has already reached, or at the check-out date if nothing has
            // been billed. A hire that began on the 1st and is billed up to the 10th starts on the
            // 10th, so the earlier days are not scheduled again. The same date serves as
            // START_DATE and as the first NEXT_DATE.
            const QVariant start = b.value(1).isNull() ? b.value(2) : b.value(1);
            RunStatement(
                ctx,
                QStringLiteral(
                    "insert into schedule (SCHEDULE_ID, SCHEDULE_STATE, START_DATE, END_DATE, NEXT_DATE, "
                    "RELATED_ITEM_ID, "
                    "RELATED_ITEM_TYPE, SCHEDULE_TYPE, SCHEDULE_CONFIGURATION_ID) values (:id, 0, :start, :end, :next, "
                    ":booking, 'BOOKING', 'BILLING', :configuration)"),
                {QUuid::createUuid().toString(QUuid::WithoutBraces), start, b.value(3), start, booking, configuration});
        }
        return QVariant(Packed<BookingListContract::EnableInterimBilling::Reply>(
            {{BookingListContract::EnableInterimBilling::Reply::Done, true}}));
    });
}

// Reads a flag that may arrive as text, number or boolean. Text is true only as "-1" or as "true"
// in any letter case, while a number is true when it is not zero.
bool flagArg(const QVariantList& AArgs, int AIndex)
{
    // value() gives an invalid variant for a position past the end, which then reads as false, so
    // an omitted flag is off.
    const QVariant v = AArgs.value(AIndex);
    return v.metaType().id() == QMetaType::QString
               ? (v.toString() == QLatin1String("-1")
                  || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
               : v.toInt() != 0 || v.toBool();
}

// The central-reservation offers of each site that has any: rejected, timed out, pending.
QVariant cresMonitor(TServiceContext& ctx, const QVariantList&)
{
    // The where clause keeps only R, T and P, so each site returned has at least one count above
    // zero. A booking whose "InvoiceSite" matches no site is left out by the inner join. Of the
    // demonstration bookings, NTH gets 0 rejected, 1 timed out and 1 pending, and STH gets 1, 0
    // and 0.
    const TResultSet rows = RunStatement(
        ctx, QStringLiteral("select sd.\"Site ID\" as SITE_ID, sd.\"Site Name\" as SITE_NAME, "
                            "sum(case when b.\"CResAssignStatus\" = 'R' then 1 else 0 end) as REJECTED_COUNT, "
                            "sum(case when b.\"CResAssignStatus\" = 'T' then 1 else 0 end) as TIMED_OUT_COUNT, "
                            "sum(case when b.\"CResAssignStatus\" = 'P' then 1 else 0 end) as PENDING_COUNT "
                            "from \"Booking\" b inner join \"Site Details\" sd on sd.\"Site ID\" = b.\"InvoiceSite\" "
                            "where b.\"CResBooking\" <> 0 and b.\"CResAssignStatus\" in ('R', 'T', 'P') "
                            "group by sd.\"Site ID\", sd.\"Site Name\" order by sd.\"Site ID\""));
    using Reply = BookingListContract::CResMonitor::Reply;
    return QVariant(Packed<Reply>({{Reply::Sites, ResultSetToStream(rows, true)}}));
}

// Lists vehicles still out whose booking is due back by the end of the given day, overdue ones
// included as there is no lower limit. The joins to additional drivers and client insurance can
// return the same booking several times, so rows are not unique per booking.
QVariant loadExtensionsData(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = BookingListContract::LoadExtensions::Arg;
    const bool cresOnly = flagArg(args, Position(Arg::CResOnly));
    // Drops the time of day so that the query can use "before the next day" as its limit. A day of
    // 45000.6 becomes 45000, and a due date of 45000.9 still passes because it is below 45001.
    const double day = std::floor(At(args, Arg::Day).toDouble());
    const QString site = TextArg(args, Position(Arg::SiteId)).trimmed();
    const bool cash = flagArg(args, Position(Arg::IncludeCashAccounts));
    // The test for a null "CResAssignStatus" is needed because a comparison with null is not true
    // in SQL, so without it ordinary bookings with no such status would vanish. The text ends
    // inside the where clause, so the conditions below can be added with "and".
    QString sql = QStringLiteral(
        "select b.\"Booking No\", b.\"Order Ref\", b.\"Contact Name\", b.\"Contact Telephone No\", b.\"Contact Ext "
        "No\", "
        "b.\"Required CO Date\", b.\"Required CI Date\", b.\"CResAssignStatus\", c.\"Name\", b.\"Client No\", "
        "c.\"Account No\", "
        "dc.\"Name\" as AD_NAME, dc.\"Name2\" as AD_NAME2, dc.\"Title\" as AD_TITLE, dc.\"Contact Telephone No\" as "
        "AD_TEL, "
        "dc.\"Contact Ext No\" as AD_EXT, bv.\"ReturnSite\", sd.\"Site Name\", bv.\"Status\", bv.\"BKVeh\", "
        "b.BKREASON, b.BKREASONSTATUS, "
        "b.GARAGE_NAME, b.GARAGE_TOWN, b.GARAGE_TELNO, b.\"PendingReCalc\", g.DESCRIPTION, b.\"Comments\" as "
        "\"UPDATE\", "
        "ci.\"Ending Date\" as \"InsExpiry\", c.\"ClientStatus\" as ONSTOP "
        "from \"Booking\" b inner join \"BookVehicle\" bv on bv.\"BookingNo\" = b.\"Booking No\" "
        "left outer join \"Client\" c on c.\"Client No\" = b.\"Client No\" "
        "left outer join \"Additional Driver\" ad on ad.\"Booking No\" = b.\"Booking No\" "
        "left outer join \"Client\" dc on dc.\"Client No\" = ad.\"Client No\" "
        "left outer join \"Site Details\" sd on sd.\"Site ID\" = bv.\"ReturnSite\" "
        "left outer join \"Group\" g on g.\"Group\" = b.\"Required Group\" "
        "left outer join \"Client Insurance\" ci on ci.\"Client No\" = b.\"Client No\" "
        "where bv.\"Status\" in ('ON HIRE', 'OVERDUE_CI') and b.\"Required CI Date\" < :next_day "
        "and (b.\"CResAssignStatus\" is null or b.\"CResAssignStatus\" <> 'G')");
    // The values follow the order of the placeholders in the text, so :site has to be appended
    // after :next_day, and only when its condition is added.
    QVariantList values{day + 1};
    // With this flag set the site argument is not used, and central-reservation hires of all
    // return sites are listed.
    if (cresOnly) {
        sql += QStringLiteral(" and b.\"CResBooking\" <> 0");
    } else if (site.compare(QLatin1String("All"), Qt::CaseInsensitive) != 0) {
        // Only the word "All" lifts the site filter. An empty site is compared like any other
        // value.
        sql += QStringLiteral(" and bv.\"ReturnSite\" = :site");
        values.append(site);
    }
    // Without the cash flag only account customers remain. A null in "Cust is an Account" also
    // fails this test and drops the booking.
    if (!cash)
        sql += QStringLiteral(" and b.\"Cust is an Account\" <> 0");
    // Added last because it must follow every condition. It keeps a booking's repeated rows
    // together, in driver order.
    sql += QStringLiteral(" order by b.\"Booking No\", ad.\"AddDrv No\"");
    return QVariant(ResultSetToStream(RunStatement(ctx, sql, values), true));
}

// Runs one seeding statement with its values bound to the ? marks by position, so the order of the
// values must match the statement. A failure to prepare or to run throws with the database's
// message and stops the seeding there.
void exec(QSqlDatabase& ADb, const QString& ASql, const QVariantList& AValues)
{
    QSqlQuery q(ADb);
    if (!q.prepare(ASql))
        throw Exception(QStringLiteral("Demonstration bookings: %1").arg(q.lastError().text()));
    for (int i = 0; i < AValues.size(); ++i)
        q.bindValue(i, AValues[i]);
    if (!q.exec())
        throw Exception(QStringLiteral("Demonstration bookings: %1").arg(q.lastError().text()));
}

// Days relative to today.
struct TListBooking
{
    // Other keys are built from this number: DL2003 gives "bl-dl2003" for its vehicle row,
    // "DL2003-1" for its charge line and "AD2003" for its driver. The driver key drops the first
    // two characters, so two bookings with drivers must differ in the rest.
    const char* BookingNo;
    const char* Status;
    // "#C1002" is the one client whose bookings are seeded as account bookings, which the
    // extensions list tests when cash accounts are excluded.
    const char* ClientNo;
    const char* RentalNo;
    const char* OrderRef;
    // Empty means no vehicle is allocated yet, and the vehicle row is then flagged as unallocated.
    const char* RegNo;
    // Also forms the tariff key in lower case, so "LWB" gives "tf-std-lwb".
    const char* Group;
    int PickUpDay;
    int ReturnDay;
    // Used for the invoice, originating, pick-up and return sites alike.
    const char* Site;
    const char* BookedBy;
    // The amount before VAT, which is also the net of the booking's single charge line.
    double RentalTotal;
    // Set by hand and not derived from the total. DL2002 owes its full gross amount: 320 plus 64
    // VAT is 384.
    double Balance;
    const char* CResStatus; // empty: not a central-reservation booking
    const char* DriverClientNo;
};

// The days and statuses are chosen together, so keep them consistent when editing. Asked for
// today, the extensions list finds DL2002, DL2009 and DL2010, but not DL2001, which is due back in
// three days. Leaving out cash accounts drops DL2002, and the central-reservation flag gives
// DL2009 and DL2010.
const TListBooking ListBookings[] = {
    {"DL2001", "ON HIRE", "#C1001", "RA2001", "", "DM25 HAT", "A", -2, 3, "HQ", "ADMIN", 150, 0, "", ""},
    {"DL2002", "OVERDUE_CI", "#C1004", "RA2002", "", "DM25 EST", "C", -9, -1, "NTH", "ADMIN", 320, 384, "", ""},
    {"DL2003", "BOOKING", "#C1002", "", "PO-7781", "", "C", 2, 6, "HQ", "ADMIN", 200, 0, "", "#C1003"},
    {"DL2004", "ENQUIRY", "#C1003", "", "", "", "A", 8, 10, "STH", "ADMIN", 90, 0, "", ""},
    {"DL2005", "UNCONFIRMED", "#C1001", "", "", "", "LWB", 4, 5, "NTH", "ADMIN", 75, 0, "", ""},
    {"DL2006", "FINALISED", "#C1002", "RA2006", "PO-7702", "DM25 RTN", "C", -14, -7, "HQ", "ADMIN", 420, 0, "",
     "#C1004"},
    {"DL2007", "CHECKED IN", "#C1004", "RA2007", "", "DM25 RDY", "C", -20, -16, "STH", "ADMIN", 260, 0, "", ""},
    {"DL2008", "CENTRAL", "#C1003", "", "", "", "A", 3, 7, "NTH", "ADMIN", 180, 0, "P", ""},
    {"DL2009", "ON HIRE", "#C1002", "RA2009", "PO-7790", "DM25 VAN", "LWB", -6, 0, "STH", "ADMIN", 300, 0, "A",
     "#C1003"},
    {"DC3001", "CENTRAL", "#C1003", "", "", "", "C", 5, 9, "STH", "ADMIN", 210, 0, "R", ""},
    {"DC3002", "CENTRAL", "#C1004", "", "", "", "A", 6, 8, "NTH", "ADMIN", 120, 0, "T", ""},
    {"DL2010", "OVERDUE_CI", "#C1002", "RA2010", "PO-7791", "DM24 XYZ", "LWB", -8, -1, "NTH", "ADMIN", 280, 0, "A",
     "#C1004"},
};

} // namespace

// Ties each contract call to its handler and the right it requires. The list, monitor and
// extensions calls share one right, while enabling interim billing has a separate one.
void RegisterBookingListServices(TAppServer& AServer)
{
    namespace C = BookingListContract;
    const TServiceRight bookings = TServiceRight::AnyOf({QStringLiteral("@bookings")});
    AServer.Services().Register(C::UpdateBookList::Call, updateBookList, bookings);
    AServer.Services().Register(C::CResMonitor::Call, cresMonitor, bookings);
    AServer.Services().Register(C::LoadExtensions::Call, loadExtensionsData, bookings);
    AServer.Services().Register(
        C::EnableInterimBilling::Call, enableInterimBilling,
        TServiceRight::AnyOf({QStringLiteral("frmFrontScreen.actBookingInterimBillingEnabler")}));
}

// Can be run again: inserts skip keys that already exist, and the closing update touches only a
// null BILLED_UP_TO_DATE. Existing rows therefore keep the dates of the day they were first
// seeded.
void SeedDemoBookingList(QSqlDatabase& ADb, TDateTime ANow)
{
    // Whole days since the date origin, so adding a fraction sets a time: 0.5 is noon.
    const double today = std::floor(ANow.Value());
    for (const TListBooking& b : ListBookings) {
        const QString no = QString::fromLatin1(b.BookingNo);
        const QString cres = QString::fromLatin1(b.CResStatus);
        // VAT at 20 per cent, rounded to two decimals: 75 gives 1500 / 100, which is 15.00.
        const double vat = std::round(b.RentalTotal * 20.0) / 100.0;
        const QString status = QString::fromLatin1(b.Status);
        // The booking goes in before the vehicle, charge and driver rows that carry its number.
        // Flags use -1 for true, as elsewhere in these tables. BOOKED_ON is noon five days before
        // pick-up, so DL2001, picked up two days ago, is dated today minus 6.5.
        exec(ADb,
             QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Rental No\", "
                            "\"Order Ref\", \"Required Group\", "
                            "RIVAL_INSURANCE, VOR, TARIFF_SYSTEM, \"Required CO Date\", \"Required CO Time\", "
                            "\"Required CI Date\", "
                            "\"Required CI Time\", \"InvoiceSite\", \"OriginatingSite\", \"Rental Total\", \"Sub "
                            "Total\", \"Vat Amount\", "
                            "\"Gross Total\", \"Vat Rate\", \"Net Total\", OUTSTANDING_BALANCE, BOOKED_BY, BOOKED_ON, "
                            "\"CResBooking\", "
                            "\"CResAssignStatus\", \"Cust is an Account\", \"Required Rate\", \"Tariff No Used\") "
                            "VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0, ?, '09:00', ?, '17:00', ?, ?, ?, ?, ?, ?, 20, ?, ?, ?, "
                            "?, ?, ?, ?, 'STD', ?) "
                            "ON CONFLICT (\"Booking No\") DO NOTHING"),
             {no,
              status,
              QString::fromLatin1(b.ClientNo),
              QString::fromLatin1(b.RentalNo),
              QString::fromLatin1(b.OrderRef),
              QString::fromLatin1(b.Group),
              today + b.PickUpDay,
              today + b.ReturnDay,
              QString::fromLatin1(b.Site),
              QString::fromLatin1(b.Site),
              b.RentalTotal,
              b.RentalTotal,
              vat,
              b.RentalTotal + vat,
              b.RentalTotal,
              b.Balance,
              QString::fromLatin1(b.BookedBy),
              today + b.PickUpDay - 5 + 0.5,
              cres.isEmpty() ? 0 : -1,
              cres.isEmpty() ? QVariant(QString()) : QVariant(cres),
              QByteArray(b.ClientNo) == "#C1002" ? -1 : 0,
              QStringLiteral("tf-std-") + QString::fromLatin1(b.Group).toLower()});
        const QString reg = QString::fromLatin1(b.RegNo);
        // The vehicle row gets the booking's status, which is the one the list's phase tests and
        // the extensions query look at first.
        exec(ADb,
             QStringLiteral(
                 "INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                 "CURRENT_REG_NO, \"Status\", "
                 "\"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\", unallocated) "
                 "VALUES (?, ?, 1, ?, ?, ?, ?, '09:00', ?, '17:00', ?, ?, ?) ON CONFLICT (\"BKVeh\") DO NOTHING"),
             {QStringLiteral("bl-") + no.toLower(), no, reg, reg, status, today + b.PickUpDay, today + b.ReturnDay,
              QString::fromLatin1(b.Site), QString::fromLatin1(b.Site), reg.isEmpty() ? -1 : 0});
        // Units are the days of hire, held to at least 1 so that the rate never divides by zero.
        // DL2009 runs from day -6 to day 0, giving 6 units at 300 / 6, or "50.00".
        exec(ADb,
             QStringLiteral("INSERT INTO CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Rate1, No_Units, "
                            "No_Items, Net, VAT) "
                            "VALUES (?, ?, 1, 'RENT', ?, ?, 1, ?, ?) ON CONFLICT (Charge_Line_Rec_ID) DO NOTHING"),
             {no + QStringLiteral("-1"), no,
              QString::number(b.RentalTotal / std::max(1, b.ReturnDay - b.PickUpDay), 'f', 2),
              std::max(1, b.ReturnDay - b.PickUpDay), b.RentalTotal, vat});
        // At most one driver comes from the table, since the key holds only the booking's digits.
        // A second one needs a key of its own, as AD2009B has below.
        if (const QString driver = QString::fromLatin1(b.DriverClientNo); !driver.isEmpty())
            exec(ADb,
                 QStringLiteral("INSERT INTO \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\", "
                                "\"PrimaryDriver\") "
                                "VALUES (?, ?, ?, 0) ON CONFLICT (\"AddDrv No\") DO NOTHING"),
                 {QStringLiteral("AD") + no.mid(2), no, driver});
    }
    // DL2009's second driver, so the extensions list receives the booking twice.
    exec(ADb,
         QStringLiteral(
             "INSERT INTO \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\", \"PrimaryDriver\") "
             "VALUES ('AD2009B', 'DL2009', '#C1004', 0) ON CONFLICT (\"AddDrv No\") DO NOTHING"),
         {});
    // Why the southern branch turned DC3001 down.
    exec(ADb,
         QStringLiteral("INSERT INTO BOOK_CRES_ACTION (BOOKCRESID, BOOKING_NO, OFFERED_SITE, OFFERED_DT, REPLY_DT, "
                        "REPLY_ACTION, COMMENTS, "
                        "ACTIONED_BY, CRES_SITE) VALUES ('CA3001', 'DC3001', 'STH', ?, ?, 'cr-1', 'Both estates are in "
                        "for service', "
                        "'ADMIN', 'HQ') ON CONFLICT (BOOKCRESID) DO NOTHING"),
         {today - 1 + 0.4, today - 1 + 0.45});
    // One hire billed in parts the older way, last billed five days ago.
    exec(ADb,
         QStringLiteral(
             "UPDATE \"Booking\" SET \"PartBill\" = -1, BILLED_UP_TO_DATE = ? WHERE \"Booking No\" = 'DL2002' AND "
             "BILLED_UP_TO_DATE IS NULL"),
         {today - 5});
}
