#include "AppServer/SecurityServices.h"

#include "AppServer/AppServer.h"
#include "vcl/Exceptions.h"

#include <QUuid>

namespace {

const QString SecurityService = QStringLiteral("srvSecurity");
const QString CheckItemFunction = QStringLiteral("CHECKSECITEM");
constexpr int MaxItemNameLength = 100;
constexpr int MaxCaptionLength = 200;

QVariant checkItem(TServiceContext& ctx, const QVariantList& args)
{
    const QString name = args.value(0).toString();
    if (name.trimmed().isEmpty())
        throw Exception(QStringLiteral("A security item needs a name"));
    if (name.size() > MaxItemNameLength)
        throw Exception(QStringLiteral("A security item name is at most %1 characters").arg(MaxItemNameLength));
    const QString formCaption = args.value(1).toString().left(MaxCaptionLength);
    const QString compCaption = args.value(2).toString().left(MaxCaptionLength);
    TServerDatabase& db = ctx.Server.Database();
    if (!db.RunNative(ctx.Db, QStringLiteral("SELECT PKEY FROM SECCONITEMS WHERE ITEMNAME = ?"), {name}).Rows.isEmpty())
        return QVariant(true);
    // Two clients registering the same new item: the unique name lets only one row in.
    db.RunNative(ctx.Db,
                 QStringLiteral("INSERT INTO SECCONITEMS (SECCONITEMID, PKEY, ITEMNAME, FORMCAPTION, COMPCAPTION, PWORD, "
                                "AUDIT, notes, note_mandatory) SELECT ?, COALESCE(MAX(PKEY), 0) + 1, ?, ?, ?, 0, 0, 0, 0 "
                                "FROM SECCONITEMS WHERE 1 = 1 ON CONFLICT DO NOTHING"),
                 {QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), name, formCaption, compCaption});
    return QVariant(true);
}

}  // namespace

void RegisterSecurityServices(TAppServer& AServer)
{
    AServer.Services().Register(SecurityService, CheckItemFunction, checkItem, true);
}
