/*
 * Registers the call that stores a client's event as one row of evt_event. The handler checks the
 * argument count, reads type and sub type as numbers and settles the due time, then inserts the
 * row and returns its new id. The checks raise an Exception ahead of the insert, so a refused call
 * leaves no row.
 */
#include "AppServer/EventingServices.h"

#include "AppServer/AppServer.h"
#include "contracts/EventingContract.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QUuid>

namespace {

namespace NewEvent = EventingContract::CreateEvent;

int intArg(const QVariantList& AArgs, NewEvent::Arg AArg, const char* AName)
{
    // The flag tells text that is no number from a real 0, which the result of toInt alone would
    // not.
    bool ok = false;
    const int v = At(AArgs, AArg).toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("The event's %1 must be a number").arg(QLatin1String(AName)));
    return v;
}

} // namespace

void RegisterEventingServices(TAppServer& AServer)
{
    // [type, sub type, durable, data, due, -] -> the new event's id. The row waits (status 1)
    // for any node until it is due; the server's clock decides "due" as it does for reservations.
    AServer.Services().Register(
        NewEvent::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            using Arg = NewEvent::Arg;
            if (args.size() < NewEvent::Required)
                throw Exception(
                    QStringLiteral("CREATE_EVENT_FUNCTION_NAME expects type, sub type, durable, data and due"));
            const int type = intArg(args, Arg::Type, "type");
            const int subType = intArg(args, Arg::SubType, "sub type");
            const QVariant dueArg = At(args, Arg::Due);
            // A due time has to arrive as a TDateTime: a date sent as text is refused, not
            // converted, while a missing or null one makes the event due at once.
            TDateTime due;
            if (dueArg.metaType() == QMetaType::fromType<TDateTime>())
                due = dueArg.value<TDateTime>();
            else if (!dueArg.isValid() || dueArg.isNull())
                due = Now();
            else
                throw Exception(QStringLiteral("The event's due time must be a date and time"));
            const QString id = QUuid::createUuid().toString(QUuid::WithBraces);
            // The values bind by position, so the list must keep the column order; status 1 and
            // process_count 0 are literals in the statement.
            ctx.Server.Database().RunNative(
                ctx.Db,
                QStringLiteral("INSERT INTO evt_event (event_id, event_type, event_sub_type, event_due, event_status, "
                               "created, event_data, process_count) VALUES (?, ?, ?, ?, 1, ?, ?, 0)"),
                {id, type, subType, due.Value(), Now().Value(), At(args, Arg::Data).toString()});
            return QVariant(id);
        },
        TServiceRight::AnyUser());
}
