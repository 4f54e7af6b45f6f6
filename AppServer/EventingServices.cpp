#include "AppServer/EventingServices.h"

#include "AppServer/AppServer.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QUuid>

namespace {

int intArg(const QVariantList& AArgs, int AIndex, const char* AName)
{
    bool ok = false;
    const int v = AArgs.value(AIndex).toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("The event's %1 must be a number").arg(QLatin1String(AName)));
    return v;
}

} // namespace

void RegisterEventingServices(TAppServer& AServer)
{
    // [type, sub type, durable, data, due, -] -> the new event's id. The row waits (status 1)
    // for any node until it is due; the server's clock decides "due" as it does for reservations.
    AServer.Services().Register(QStringLiteral("QUORVEL_EVENTING_SERVICE_NAME"), QStringLiteral("CREATE_EVENT_FUNCTION_NAME"),
        [](TServiceContext& ctx, const QVariantList& args) {
            if (args.size() < 5)
                throw Exception(QStringLiteral("CREATE_EVENT_FUNCTION_NAME expects type, sub type, durable, data and due"));
            const int type = intArg(args, 0, "type");
            const int subType = intArg(args, 1, "sub type");
            const QVariant dueArg = args[4];
            TDateTime due;
            if (dueArg.metaType() == QMetaType::fromType<TDateTime>())
                due = dueArg.value<TDateTime>();
            else if (!dueArg.isValid() || dueArg.isNull())
                due = Now();
            else
                throw Exception(QStringLiteral("The event's due time must be a date and time"));
            const QString id = QUuid::createUuid().toString(QUuid::WithBraces);
            ctx.Server.Database().RunNative(ctx.Db,
                QStringLiteral("INSERT INTO evt_event (event_id, event_type, event_sub_type, event_due, event_status, "
                               "created, event_data, process_count) VALUES (?, ?, ?, ?, 1, ?, ?, 0)"),
                {id, type, subType, due.Value(), Now().Value(), args.value(3).toString()});
            return QVariant(id);
        }, TServiceRight::AnyUser());
}
