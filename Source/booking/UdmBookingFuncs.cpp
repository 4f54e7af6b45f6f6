/*
 * Accepts one waiting booking from its number alone, for callers that hold no loaded booking
 * module. Two raw queries read the booking and its vehicle rows, the status is checked, and one of
 * two procedures of TBookingStatusUpdater does the writing. Nothing is written through the queries
 * opened here. A refusal is thrown inside the same try block as the loading, so both end as a
 * message box and a false result.
 */
#include "Source/booking/UdmBookingFuncs.h"

#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/booking/uBookingStatusUpdater.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <memory>

namespace {

// Hands back an open query that the caller owns. ASql has to contain :pBookingNo, because that
// parameter is bound unconditionally before opening.
std::unique_ptr<TMWClientQuery> OpenRows(const QString& ATable, const QString& AKeys, const QString& ASql,
                                         const QString& ABookingNo)
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(layer->CreateRawQuery(true));
    layer->SetTableName(query.get(), ATable);
    layer->SetKeyFields(query.get(), AKeys);
    layer->SetSQL(query.get(), ASql);
    query->ParamByName(QStringLiteral("pBookingNo")).Value = ABookingNo;
    layer->OpenQuery(query.get(), {}, true, rlkFromComment);
    return query;
}

} // namespace

bool TdmBookingFuncs::AcceptCResBookingByNumber(const QString& ABookingNo)
{
    try {
        auto booking = OpenRows(QStringLiteral("Booking"), QStringLiteral("Booking No"),
                                QStringLiteral("select \"Booking No\", \"Status\", \"RetailClient\", CHANNEL "
                                               "from \"Booking\" where \"Booking No\" = :pBookingNo"),
                                ABookingNo);
        // Sorted by descending SeqNo so that the first record is the highest one: of the rows 2, 1
        // and -1, row 2 is taken.
        auto vehicles = OpenRows(
            QStringLiteral("BookVehicle"), QStringLiteral("BKVeh"),
            QStringLiteral(
                "select \"BKVeh\", \"Status\", \"SeqNo\" from \"BookVehicle\" where \"BookingNo\" = :pBookingNo "
                "order by \"SeqNo\" desc"),
            ABookingNo);
        // Must come before the status check, which reads a field of the current record.
        if (booking->IsEmpty())
            throw EQVException(QStringLiteral("Booking %1 not found").arg(ABookingNo));
        // Accepted by someone else meanwhile, or moved on: nothing to accept.
        if (booking->FieldByName(QStringLiteral("Status"))->AsString().trimmed().toUpper() != QLatin1String("CENTRAL"))
            throw EQVException(QStringLiteral("Booking %1 is no longer waiting to be accepted").arg(ABookingNo));
        // A booking without vehicle rows is still accepted; the procedures then receive an empty
        // vehicle key.
        const QString vehicleRow =
            vehicles->IsEmpty() ? QString() : vehicles->FieldByName(QStringLiteral("BKVeh"))->AsString();
        // As the booking window accepts: through the status procedure, which raises the versions.
        if (booking->FieldByName(QStringLiteral("CHANNEL"))->AsString().trimmed().isEmpty()
            && booking->FieldByName(QStringLiteral("RetailClient"))->AsInteger() != -1)
            TBookingStatusUpdater::SetStatusBookingCResAccepted(nullptr, ABookingNo, vehicleRow, true);
        else
            TBookingStatusUpdater::SetStatusBookingCResCleared(nullptr, ABookingNo, vehicleRow);
        return true;
    } catch (const std::exception& e) {
        // Exception carries its text as a QString; the text of another std::exception is taken as
        // UTF-8.
        const auto* error = dynamic_cast<const Exception*>(&e);
        MessageDlg(error ? error->Message() : QString::fromUtf8(e.what()), mtError, {mbOK});
        return false;
    }
}
