/*
 * Changes booking and vehicle statuses on the server through one stored procedure, then refreshes
 * the modules the caller holds. The named setters only choose the status texts and pass them to
 * one of two executors: the plain one sends nulls for the last two arguments, and the CRES one
 * sends values for them. Both executors build the query, run it and only then reload, so the
 * reload reads what the procedure has left. One further method updates a vehicle row directly and
 * reloads nothing. No state is kept between calls.
 */
#include "Source/booking/uBookingStatusUpdater.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/vehicles/UdmVehicle.h"
#include "middleware/mwClientQuery.h"

#include <memory>

namespace {

// The parameter names here have to match the names ExecuteCResStatusUpdate binds, since values are
// assigned by name and not by position.
const QString CResStatement = QStringLiteral(
    "EXECUTE PROCEDURE booking_status_updater(:i_status, :i_book_no, :i_book_vehicle_no, :i_reg_no, :i_vehicle_status, "
    ":i_cres_assign_status, :i_cres_booking);");
// The two literal nulls stand where the CRES statement has parameters. They differ from the empty
// text that a cleared assign status sends, so the two statements are not interchangeable.
const QString PlainStatement = QStringLiteral(
    "EXECUTE PROCEDURE booking_status_updater(:i_status, :i_book_no, :i_book_vehicle_no, :i_reg_no, :i_vehicle_status, "
    "null, null);");

const QString Available = QStringLiteral("AVAILABLE");

// Texts the caller does not give travel as empty text, never as Null.
QVariant text(const QString& AValue)
{
    // A default QString() is null, and the setters pass it for each text they do not supply; the
    // empty literal is not null, so the parameter still carries a text.
    return AValue.isNull() ? QVariant(QStringLiteral("")) : QVariant(AValue);
}

std::unique_ptr<TMWClientQuery> NewQuery(const QString& ASql, const QList<std::pair<QString, QVariant>>& AParams)
{
    // The query is created without an owner, so the unique_ptr alone frees it, also when setting a
    // parameter or running the statement throws.
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
    query->SetSQL(ASql);
    // The SQL has to be set before this loop, because the parameters are looked up by the names it
    // contains.
    for (const auto& [name, value] : AParams)
        query->ParamByName(name).Value = value;
    return query;
}

} // namespace

void TBookingStatusUpdater::Execute(const QString& ASql, const QList<std::pair<QString, QVariant>>& AParams)
{
    std::unique_ptr<TMWClientQuery> query = NewQuery(ASql, AParams);
    QuorvelDataLayer()->ExecQuery(query.get(), {}, false, 0);
}

bool TBookingStatusUpdater::ExecuteStatusUpdate(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh,
                                                const QString& ARegNo, const QString& AStatus,
                                                const QString& AVehicleStatus)
{
    Execute(PlainStatement, {{QStringLiteral("i_status"), text(AStatus)},
                             {QStringLiteral("i_book_no"), text(ABookingNo)},
                             {QStringLiteral("i_book_vehicle_no"), text(ABKVeh)},
                             {QStringLiteral("i_reg_no"), text(ARegNo)},
                             {QStringLiteral("i_vehicle_status"), text(AVehicleStatus)}});
    if (ABooking) {
        // An exception from Execute skips this block, so the module keeps its old rows after a
        // failed change.
        ABooking->ReloadBooking();
        // The vehicle is refreshed only when a registration was sent. Setters that pass QString()
        // for it therefore reload the booking alone.
        if (!ARegNo.isEmpty() && ABooking->Vehicle())
            ABooking->Vehicle()->GetVehicleRecs(ARegNo, true);
    }
    return true;
}

bool TBookingStatusUpdater::ExecuteCResStatusUpdate(TCSBOOKING* ABooking, const QString& ABookingNo,
                                                    const QString& ABKVeh, const QString& ARegNo,
                                                    const QString& AStatus, const QString& AVehicleStatus,
                                                    const QString& ACResStatus, bool ACResBooking)
{
    Execute(CResStatement, {{QStringLiteral("i_status"), text(AStatus)},
                            {QStringLiteral("i_book_no"), text(ABookingNo)},
                            {QStringLiteral("i_book_vehicle_no"), text(ABKVeh)},
                            {QStringLiteral("i_reg_no"), text(ARegNo)},
                            {QStringLiteral("i_vehicle_status"), text(AVehicleStatus)},
                            {QStringLiteral("i_cres_assign_status"), text(ACResStatus)},
                            {QStringLiteral("i_cres_booking"), QVariant(qint16(ACResBooking ? -1 : 0))}});
    // Only the booking is reloaded on this path; the CRES setters below all pass an empty
    // registration.
    if (ABooking)
        ABooking->ReloadBooking();
    return true;
}

bool TBookingStatusUpdater::SetStatusBooking(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh)
{
    return ExecuteStatusUpdate(ABooking, ABookingNo, ABKVeh, QString(), QStringLiteral("BOOKING"), QString());
}

bool TBookingStatusUpdater::SetStatusBookingCResAccepted(TCSBOOKING* ABooking, const QString& ABookingNo,
                                                         const QString& ABKVeh, bool ACResBooking)
{
    // The assign status is fixed at "A", while the CRES flag comes from the caller, unlike the
    // other CRES setters, which fix both.
    return ExecuteCResStatusUpdate(ABooking, ABookingNo, ABKVeh, QString(), QStringLiteral("BOOKING"), QString(),
                                   QStringLiteral("A"), ACResBooking);
}

bool TBookingStatusUpdater::SetStatusBookingCResCleared(TCSBOOKING* ABooking, const QString& ABookingNo,
                                                        const QString& ABKVeh)
{
    // The null assign status becomes empty text and the flag is sent as 0, so both CRES arguments
    // are overwritten. SetStatusBooking sends the same booking status but passes nulls for them.
    return ExecuteCResStatusUpdate(ABooking, ABookingNo, ABKVeh, QString(), QStringLiteral("BOOKING"), QString(),
                                   QString(), false);
}

bool TBookingStatusUpdater::SetStatusCentralPending(TCSBOOKING* ABooking, const QString& ABookingNo,
                                                    const QString& ABKVeh)
{
    // Differs from SetStatusCentralRejected only in the assign status, "P" here and "R" there;
    // both keep the CRES flag set.
    return ExecuteCResStatusUpdate(ABooking, ABookingNo, ABKVeh, QString(), QStringLiteral("CENTRAL"), QString(),
                                   QStringLiteral("P"), true);
}

bool TBookingStatusUpdater::SetStatusCentralRejected(TCSBOOKING* ABooking, const QString& ABookingNo,
                                                     const QString& ABKVeh)
{
    return ExecuteCResStatusUpdate(ABooking, ABookingNo, ABKVeh, QString(), QStringLiteral("CENTRAL"), QString(),
                                   QStringLiteral("R"), true);
}

bool TBookingStatusUpdater::SetStatusEnquiryRejected(TCSBOOKING* ABooking, const QString& ABookingNo,
                                                     const QString& ABKVeh)
{
    // The status goes to ENQUIRY with the CRES arguments cleared, whereas SetStatusEnquiry sends
    // nulls for them.
    return ExecuteCResStatusUpdate(ABooking, ABookingNo, ABKVeh, QString(), QStringLiteral("ENQUIRY"), QString(),
                                   QString(), false);
}

bool TBookingStatusUpdater::SetStatusUnconfirmed(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh)
{
    return ExecuteStatusUpdate(ABooking, ABookingNo, ABKVeh, QString(), QStringLiteral("UNCONFIRMED"), QString());
}

bool TBookingStatusUpdater::SetStatusEnquiry(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh)
{
    return ExecuteStatusUpdate(ABooking, ABookingNo, ABKVeh, QString(), QStringLiteral("ENQUIRY"), QString());
}

bool TBookingStatusUpdater::SetStatusBookingVehicleAvailable(TCSBOOKING* ABooking, const QString& ABookingNo,
                                                             const QString& ABKVeh, const QString& ARegNo)
{
    // The booking and vehicle statuses travel in one procedure call, so the caller needs no second
    // update for the vehicle.
    return ExecuteStatusUpdate(ABooking, ABookingNo, ABKVeh, ARegNo, QStringLiteral("BOOKING"), Available);
}

bool TBookingStatusUpdater::SetStatusCheckingOut(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh,
                                                 const QString& ARegNo)
{
    return ExecuteStatusUpdate(ABooking, ABookingNo, ABKVeh, ARegNo, QStringLiteral("CHECKING OUT"),
                               QStringLiteral("CHECKING OUT"));
}

bool TBookingStatusUpdater::SetStatusOnHire(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh,
                                            const QString& ARegNo)
{
    return ExecuteStatusUpdate(ABooking, ABookingNo, ABKVeh, ARegNo, QStringLiteral("ON HIRE"),
                               QStringLiteral("ON HIRE"));
}

bool TBookingStatusUpdater::SetStatusReturned(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh,
                                              const QString& ARegNo)
{
    return ExecuteStatusUpdate(ABooking, ABookingNo, ABKVeh, ARegNo, QStringLiteral("RETURNED"),
                               QStringLiteral("RETURNED"));
}

bool TBookingStatusUpdater::SetStatusFinalised(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh,
                                               const QString& ARegNo, bool AVehicleAvailable)
{
    // Without AVehicleAvailable both the registration and the vehicle status go out as empty text,
    // and the empty registration also skips the vehicle refresh. With registration R1 and the flag
    // set, the call carries R1 and AVAILABLE.
    return ExecuteStatusUpdate(ABooking, ABookingNo, ABKVeh, AVehicleAvailable ? ARegNo : QString(),
                               QStringLiteral("FINALISED"), AVehicleAvailable ? Available : QString());
}

bool TBookingStatusUpdater::SetStatusCheckedIn(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh)
{
    // Sends no registration or vehicle status; SetStatusCheckedInVehicleAvailable is the variant
    // that also names the vehicle and its new status.
    return ExecuteStatusUpdate(ABooking, ABookingNo, ABKVeh, QString(), QStringLiteral("CHECKED IN"), QString());
}

bool TBookingStatusUpdater::SetStatusCheckedInVehicleAvailable(TCSBOOKING* ABooking, const QString& ABookingNo,
                                                               const QString& ABKVeh, const QString& ARegNo)
{
    return ExecuteStatusUpdate(ABooking, ABookingNo, ABKVeh, ARegNo, QStringLiteral("CHECKED IN"), Available);
}

bool TBookingStatusUpdater::SetBookVehicleCheckedIn(const QString& ABKVeh)
{
    // Without a table alias: neither database takes an alias-qualified column after SET.
    std::unique_ptr<TMWClientQuery> query =
        NewQuery(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'CHECKED IN' where \"BKVeh\" = :bkVeh"),
                 {{QStringLiteral("bkVeh"), ABKVeh}});
    // The caller gets the data layer's own result here, whereas the procedure-based setters return
    // true whenever no exception was thrown.
    return QuorvelDataLayer()->ExecQuery(query.get(), {}, false, 0);
}
