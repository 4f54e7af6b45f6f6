/*
 * Moves bookings through their life cycle, hands out rental agreement and invoice numbers, and
 * works out how a booking is to be contracted. A status change is checked against a fixed table of
 * moves, then written to the booking, its vehicle row and the vehicle's own status, and ends by
 * raising the booking's entity version. The order matters: the checks on the move come before the
 * first write, but a vehicle can still be refused after the booking row has been updated, so the
 * writes belong in one transaction. The same routine serves the registered procedure and direct
 * calls from other server code.
 */
#include "AppServer/BookingStatusServices.h"
#include "AppServer/ServiceArgs.h"

#include "AppServer/AppServer.h"
#include "AppServer/BookingServices.h"
#include "AppServer/ExistingSite.h"
#include "AppServer/InvoiceNumbers.h"
#include "AppServer/RecordSites.h"
#include "AppServer/RetrievalServices.h"
#include "contracts/BookingContractAsContract.h"
#include "contracts/BookingServiceContract.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"

#include <QSet>

namespace {

namespace BookingSvc = BookingServiceContract;

// An argument left off the end of the list arrives as an invalid QVariant and counts as null here,
// so older or shorter calls leave the optional columns alone.
bool isNull(const QVariant& AValue)
{
    return !AValue.isValid() || AValue.isNull();
}

QString normalised(const QString& AStatus)
{
    return AStatus.trimmed().toUpper();
}

// The statuses the server sets on its own count as the status they stand in for.
QString lifeCycleStatus(const QString& AStatus)
{
    // Both sides of a comparison must be trimmed and in capitals, as the table of moves is. "
    // overdue_ci" therefore becomes "ON HIRE" and may go on to RETURNED.
    const QString s = normalised(AStatus);
    if (s == QLatin1String("OVERDUE_PU"))
        return QStringLiteral("BOOKING");
    if (s == QLatin1String("OVERDUE_CI"))
        return QStringLiteral("ON HIRE");
    return s;
}

// The moves of the life cycle, forward and one step back; a status may also be set again.
bool isAllowedMove(const QString& AFrom, const QString& ATo)
{
    // Each entry is "FROM>TO" in normalised form, and the set is built once, on first use. A move
    // is allowed only in the direction written, so a way back needs an entry of its own.
    static const QSet<QString> moves = {
        QStringLiteral("ENQUIRY>BOOKING"),
        QStringLiteral("UNCONFIRMED>BOOKING"),
        QStringLiteral("ENQUIRY>UNCONFIRMED"),
        QStringLiteral("ENQUIRY>CENTRAL"),
        QStringLiteral("CENTRAL>BOOKING"),
        QStringLiteral("CENTRAL>ENQUIRY"),
        QStringLiteral("BOOKING>CHECKING OUT"),
        QStringLiteral("BOOKING>ON HIRE"),
        QStringLiteral("CHECKING OUT>ON HIRE"),
        QStringLiteral("ON HIRE>RETURNED"),
        QStringLiteral("RETURNED>FINALISED"),
        QStringLiteral("FINALISED>CHECKED IN"),
        QStringLiteral("TRANSFER>CHECKED IN"),
        // cancellation
        QStringLiteral("BOOKING>ENQUIRY"),
        QStringLiteral("CHECKING OUT>ENQUIRY"),
        QStringLiteral("UNCONFIRMED>ENQUIRY"),
        // cancellation with a charge, from before the hire
        QStringLiteral("ENQUIRY>RETURNED"),
        QStringLiteral("BOOKING>RETURNED"),
        QStringLiteral("UNCONFIRMED>RETURNED"),
        QStringLiteral("CENTRAL>RETURNED"),
        QStringLiteral("CHECKING OUT>RETURNED"),
        // backing up one step
        QStringLiteral("CHECKING OUT>BOOKING"),
        QStringLiteral("ON HIRE>BOOKING"),
        QStringLiteral("RETURNED>ON HIRE"),
        QStringLiteral("FINALISED>RETURNED"),
        QStringLiteral("CHECKED IN>FINALISED"),
        QStringLiteral("CHECKED IN>RETURNED"),
    };
    // Setting the same status again is allowed so that a repeated call succeeds, but a blank
    // status does not count as one. "BOOKING>FINALISED" has no entry and is refused.
    if (AFrom == ATo)
        return !AFrom.isEmpty();
    return moves.contains(AFrom + u'>' + ATo);
}

// Joins a date column and a separate time column into one moment, counted in days. The date's own
// fraction is dropped: 45000.75 with a time of 09:00 gives 45000.375. A null date gives 0, which
// the callers take as "no moment known".
TDateTime momentOf(const QVariant& ADate, const QVariant& ATime)
{
    if (isNull(ADate))
        return TDateTime(0);
    TDateTime time(0);
    TryStrToTime(ATime.toString(), time);
    const TDateTime date =
        ADate.metaType() == QMetaType::fromType<TDateTime>() ? ADate.value<TDateTime>() : TDateTime(ADate.toDouble());
    return TDateTime(date.DatePart() + time.TimePart());
}

// Arguments by position: status, booking number, vehicle row key, registration, vehicle status,
// CResAssignStatus, CResBooking. Only the first two are required; the others switch on their part
// of the update when given. Returns an empty result, so success is simply the absence of an
// exception.
TResultSet bookingStatusUpdater(TServiceContext& ctx, const QVariantList& args)
{
    const QString status = normalised(TextArg(args, 0));
    const QString bookingNo = TextArg(args, 1);
    const QString bookVehicle = TextArg(args, 2);
    const QString registration = TextArg(args, 3).trimmed();
    const QString vehicleStatus = normalised(TextArg(args, 4));
    // These two stay QVariants because null and empty differ: null leaves the column as it is,
    // while an empty CResAssignStatus clears it.
    const QVariant cresAssignStatus = args.value(5);
    const QVariant cresBooking = args.value(6);
    if (bookingNo.trimmed().isEmpty())
        throw Exception(QStringLiteral("A booking number is required"));
    if (status.isEmpty())
        throw Exception(QStringLiteral("A booking status is required"));
    TRecordSites::RequireBooking(ctx, bookingNo);

    const TResultSet current =
        RunStatement(ctx,
                     QStringLiteral("select \"Status\", \"Required CO Date\", \"Required CO Time\", "
                                    "\"Required CI Date\", \"Required CI Time\", \"CResAssignStatus\" from \"Booking\" "
                                    "where \"Booking No\" = :b"),
                     {bookingNo});
    if (current.Rows.isEmpty())
        throw Exception(QStringLiteral("Booking %1 not found").arg(bookingNo));
    const QVariantList& row = current.Rows[0];
    // Only the stored status is translated. A caller asking for OVERDUE_PU or OVERDUE_CI is
    // refused, since no move leads there; the server chooses those itself below.
    const QString from = lifeCycleStatus(row.value(0).toString());
    // A booking whose vehicle comes from a broker goes on hire straight from an enquiry.
    const bool brokeredVehicle = row.value(5).toString().trimmed() == QLatin1String("B");
    if (!isAllowedMove(from, status)
        && !(brokeredVehicle && from == QLatin1String("ENQUIRY") && status == QLatin1String("ON HIRE")))
        throw Exception(QStringLiteral("Booking %1 cannot go from %2 to %3")
                            .arg(bookingNo, from.isEmpty() ? QStringLiteral("no status") : from, status));

    // From here there are two statuses: the one asked for, and the one stored on the booking,
    // which turns overdue if its moment has passed. With a pick-up at 45000.375 and now at
    // 45000.5, BOOKING is stored as OVERDUE_PU. A missing date gives 0 and is never overdue.
    QString stored = status;
    const TDateTime now = Now();
    if (status == QLatin1String("BOOKING")) {
        const TDateTime pickUp = momentOf(row.value(1), row.value(2));
        if (pickUp > 0 && pickUp < now)
            stored = QStringLiteral("OVERDUE_PU");
    } else if (status == QLatin1String("ON HIRE")) {
        const TDateTime back = momentOf(row.value(3), row.value(4));
        if (back > 0 && back < now)
            stored = QStringLiteral("OVERDUE_CI");
    }

    // The SQL and the list of values grow together, and values are bound by position, so each
    // added column must append its value in the same step. The booking number comes last, for the
    // where clause.
    QString sql = QStringLiteral("update \"Booking\" set \"Status\" = :s, rec_versionno = rec_versionno + 1");
    QVariantList values{stored};
    if (!isNull(cresAssignStatus)) {
        const QString assign = cresAssignStatus.toString().trimmed();
        sql += QStringLiteral(", \"CResAssignStatus\" = :a");
        values << (assign.isEmpty() ? QVariant() : QVariant(assign));
    }
    if (!isNull(cresBooking)) {
        sql += QStringLiteral(", \"CResBooking\" = :c");
        // True is stored as -1, so any non-zero number becomes -1.
        values << (cresBooking.toInt() != 0 ? -1 : 0);
    }
    sql += QStringLiteral(" where \"Booking No\" = :b");
    values << bookingNo;
    RunStatement(ctx, sql, values);

    // The row must match both its key and the booking, so a key from another booking updates
    // nothing and is refused. It takes the status asked for, not the overdue form: a booking
    // stored as OVERDUE_CI has its vehicle row at ON HIRE.
    if (!bookVehicle.trimmed().isEmpty()) {
        const TResultSet rows = RunStatement(
            ctx,
            QStringLiteral("update \"BookVehicle\" set \"Status\" = :s where \"BKVeh\" = :k and \"BookingNo\" = :b"),
            {status, bookVehicle, bookingNo});
        if (rows.RowsAffected == 0)
            throw Exception(QStringLiteral("Vehicle row %1 of booking %2 not found").arg(bookVehicle, bookingNo));
    }
    if (!vehicleStatus.isEmpty()) {
        if (registration.isEmpty())
            throw Exception(QStringLiteral("A registration is required for a vehicle status"));
        // Going on hire is the one vehicle status with a condition, held in the update itself so
        // that check and write cannot be separated. If the vehicle is already out on booking B7, a
        // call for B7 passes and one for B9 does not.
        if (vehicleStatus == QLatin1String("ON HIRE")) {
            // The row decides: of two check-outs of one vehicle at once the second finds it on
            // hire (PostgreSQL waits for the first's row lock and reads the row again).
            const TResultSet out = RunStatement(
                ctx,
                // A vehicle put on hire before the booking was recorded with it is out on this
                // booking unless another booking's vehicle row has it on hire.
                QStringLiteral(
                    "update \"Vehicle Stats\" set \"Status\" = :s, \"Last Hired Req No\" = :b "
                    "where \"Registration No\" = :r and (coalesce(\"Status\", '') not in ('ON HIRE', 'OVERDUE_CI') "
                    "or \"Last Hired Req No\" = :b or (coalesce(\"Last Hired Req No\", '') = '' and not exists ("
                    "select 1 from \"BookVehicle\" bv where bv.\"RegistrationNo\" = :r and bv.\"BookingNo\" <> :b "
                    "and bv.\"Status\" in ('ON HIRE', 'OVERDUE_CI'))))"),
                {vehicleStatus, bookingNo, registration});
            // No row updated means either that the vehicle does not exist or that it is out
            // elsewhere. This second query only serves to tell which, and to name the other
            // booking if one is recorded.
            if (out.RowsAffected == 0) {
                const TResultSet held = RunStatement(
                    ctx,
                    QStringLiteral(
                        "select \"Last Hired Req No\" from \"Vehicle Stats\" where \"Registration No\" = :r"),
                    {registration});
                if (held.Rows.isEmpty())
                    throw Exception(QStringLiteral("Vehicle %1 not found").arg(registration));
                const QString other = held.Rows[0].value(0).toString().trimmed();
                throw Exception(
                    QStringLiteral("Vehicle %1 is already on hire%2")
                        .arg(registration, other.isEmpty() ? QString() : QStringLiteral(" on booking ") + other));
            }
        } else {
            // Any other status is set without a condition, and "Last Hired Req No" keeps the last
            // booking.
            const TResultSet stats = RunStatement(
                ctx, QStringLiteral("update \"Vehicle Stats\" set \"Status\" = :s where \"Registration No\" = :r"),
                {vehicleStatus, registration});
            if (stats.RowsAffected == 0)
                throw Exception(QStringLiteral("Vehicle %1 not found").arg(registration));
        }
    }
    // Comes last, so a refused change raises nothing and a successful call raises the version
    // once, even when the status stayed the same.
    RaiseEntityVersion(ctx, bookingNo);
    return {};
}

// ASeries picks the counter: INVOICE_NUMBER takes an invoice number, and any other value takes a
// rental agreement number.
QVariant nextNumber(TServiceContext& ctx, const QVariantList& args, const QString& ASeries)
{
    // Each site, the empty one too, has a series of its own.
    const QString site = TextArg(args, Position(BookingSvc::NextNumber::Arg::Site)).trimmed();
    // An unknown site is refused before a number is drawn; a blank one skips the check because it
    // is a valid series.
    if (!site.isEmpty())
        RequireExistingSite(ctx, site);
    return ASeries == QLatin1String("INVOICE_NUMBER") ? NextInvoiceNumber(ctx, site)
                                                      : NextRentalAgreementNumber(ctx, site);
}

// The tests run in a fixed order and the first that applies decides. No tariff period gives 1; a
// part-billed booking, or one without a billing schedule, gives 0. Only then is the billing
// configuration read.
QVariant bookingContractAs(TServiceContext& ctx, const QVariantList& args)
{
    const QString bookingNo = TextArg(args, Position(BookingContractAsContract::Arg::BookingNo));
    const TResultSet booking = RunStatement(
        ctx,
        QStringLiteral(
            "select TARIFF_PERIOD_ID, \"PartBill\", \"Client No\" from \"Booking\" where \"Booking No\" = :b"),
        {bookingNo});
    if (booking.Rows.isEmpty())
        throw Exception(QStringLiteral("Booking %1 not found").arg(bookingNo));
    const QVariantList& row = booking.Rows[0];
    if (row.value(0).toString().trimmed().isEmpty())
        return 1;
    if (row.value(1).toInt() == -1)
        return 0;
    const TResultSet schedule = RunStatement(
        ctx,
        QStringLiteral("select count(*) from schedule where RELATED_ITEM_ID = :b and RELATED_ITEM_TYPE = 'BOOKING' "
                       "and SCHEDULE_TYPE = 'BILLING'"),
        {bookingNo});
    if (schedule.Rows.isEmpty() || schedule.Rows[0].value(0).toInt() == 0)
        return 0;
    const QString configuration = QStringLiteral(
        "select CONTRACT_AS from billing_configuration where RELATED_ITEM_ID = :i and RELATED_ITEM_TYPE = :t");
    // The booking's own configuration wins over its client's. If the booking has a row, the
    // client's is not consulted, even when CONTRACT_AS in that row is null, which reads as 0.
    TResultSet own = RunStatement(ctx, configuration, {bookingNo, QStringLiteral("BOOKING")});
    if (own.Rows.isEmpty())
        own = RunStatement(ctx, configuration, {row.value(2).toString().trimmed(), QStringLiteral("CLIENT")});
    if (own.Rows.isEmpty())
        return 0;
    return own.Rows[0].value(0).toInt();
}

} // namespace

// Lets other server code change a status under the same rules as the procedure, with the arguments
// in the same order. A refusal reaches the caller as an exception.
void UpdateBookingStatus(TServiceContext& ACtx, const QVariantList& AArgs)
{
    bookingStatusUpdater(ACtx, AArgs);
}

void RegisterBookingStatusServices(TAppServer& AServer)
{
    // The status change is registered as a procedure, the rest as services. Invoice numbers need
    // the right @invoicing, while the others need @bookings.
    AServer.Procedures().Register(QStringLiteral("booking_status_updater"), bookingStatusUpdater,
                                  TServiceRight::AnyOf({QStringLiteral("@bookings")}));
    TServiceRegistry& services = AServer.Services();
    services.Register(
        BookingSvc::NextRANumber::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            return nextNumber(ctx, args, QStringLiteral("RA_NUMBER"));
        },
        TServiceRight::AnyOf({QStringLiteral("@bookings")}));
    services.Register(
        BookingSvc::NextInvoiceNumber::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            return nextNumber(ctx, args, QStringLiteral("INVOICE_NUMBER"));
        },
        TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
    services.Register(BookingContractAsContract::Call, bookingContractAs,
                      TServiceRight::AnyOf({QStringLiteral("@bookings")}));
}
