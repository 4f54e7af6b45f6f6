#include "Source/booking/UdmBookingFuncs.h"

#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <memory>

namespace {

std::unique_ptr<TMWClientQuery> OpenRows(const QString& ATable, const QString& AKeys, const QString& ASql, const QString& ABookingNo)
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
                                QStringLiteral("select \"Booking No\", \"CResBooking\", \"CResAssignStatus\", \"Status\", \"RetailClient\" "
                                               "from \"Booking\" where \"Booking No\" = :pBookingNo"),
                                ABookingNo);
        auto vehicles = OpenRows(QStringLiteral("BookVehicle"), QStringLiteral("BKVeh"),
                                 QStringLiteral("select \"BKVeh\", \"Status\", \"SeqNo\" from \"BookVehicle\" where \"BookingNo\" = :pBookingNo "
                                                "order by \"SeqNo\" desc"),
                                 ABookingNo);
        if (booking->IsEmpty())
            throw EQVException(QStringLiteral("Booking %1 not found").arg(ABookingNo));
        booking->Edit();
        booking->FieldByName(QStringLiteral("CResAssignStatus"))->SetAsString(QStringLiteral("A"));
        booking->FieldByName(QStringLiteral("Status"))->SetAsString(QStringLiteral("BOOKING"));
        if (booking->FieldByName(QStringLiteral("RetailClient"))->AsInteger() == -1) {
            booking->FieldByName(QStringLiteral("CResBooking"))->SetAsInteger(0);
            booking->FieldByName(QStringLiteral("CResAssignStatus"))->Clear();
        }
        booking->Post();
        if (!vehicles->IsEmpty()) {
            vehicles->First();
            vehicles->Edit();
            vehicles->FieldByName(QStringLiteral("Status"))->SetAsString(QStringLiteral("BOOKING"));
            vehicles->Post();
        }
        TResolveArray rows{booking.get(), vehicles.get()};
        QuorvelDataLayer()->ResolveDatasetArray(rows);
        return true;
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const Exception*>(&e);
        MessageDlg(error ? error->Message() : QString::fromUtf8(e.what()), mtError, {mbOK});
        return false;
    }
}
