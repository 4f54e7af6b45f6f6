#include "AppServer/SecurityServices.h"

#include "AppServer/AppServer.h"
#include "vcl/Exceptions.h"

#include <QSet>
#include <QUuid>

namespace {

const QString SecurityService = QStringLiteral("srvSecurity");
const QString CheckItemFunction = QStringLiteral("CHECKSECITEM");
constexpr int MaxItemNameLength = 100;
constexpr int MaxCaptionLength = 200;
// What the security setup's audit search sends; the statement is still fenced as any client's.
const QString AuditSearchStart = QStringLiteral("SELECT FIRST 500 * FROM AUDIT WHERE");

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

QVariant openAudit(TServiceContext& ctx, const QVariantList& args)
{
    CheckSecuritySetupRight(ctx);
    if (!args.value(0).toString().simplified().startsWith(AuditSearchStart, Qt::CaseInsensitive))
        throw Exception(QStringLiteral("The security service opens the audit search only"));
    const TServiceRegistry::Entry* open = ctx.Server.Services().Find(QStringLiteral("KBMMW_QUERY"), QStringLiteral("OPEN"));
    if (!open)
        throw Exception(QStringLiteral("The query service is not available"));
    return open->Handler(ctx, args);
}

QString text(const QVariant& AValue)
{
    return AValue.isNull() ? QString() : AValue.toString();
}

}  // namespace

bool IsRightsTable(const QString& ATable)
{
    for (const char* table : {"SECCONITEMS", "SECROLE", "SECROLEDEFS", "SECURITY_GROUPACCESS", "SECURITY_GROUPMEMBERS",
                              "SECURITY_GROUPS", "SECURITY_PERMISSIONS", "SECURITY_SECUSER", "SECURITY_USERACCESS"})
        if (ATable.compare(QLatin1String(table), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool HoldsSecuritySetupRight(TServiceContext& ctx)
{
    if (ctx.User.isEmpty())
        return false;
    TServerDatabase& db = ctx.Server.Database();
    const TResultSet profile =
        db.RunNative(ctx.Db, QStringLiteral("SELECT role_id FROM portal_user_profiles WHERE user_name = ?"), {ctx.User});
    const QString role = profile.Rows.isEmpty() ? QString() : text(profile.Rows[0][0]);
    if (role.isEmpty())
        return false;
    QHash<QString, QPair<QString, QString>> roles;   // id -> (name, master)
    for (const QVariantList& r :
         db.RunNative(ctx.Db, QStringLiteral("SELECT SECROLEID, ROLENAME, MASTERROLE FROM SECROLE"), {}).Rows)
        roles.insert(text(r[0]), {text(r[1]), text(r[2])});
    if (!roles.contains(role))
        return false;
    const QString roleName = roles.value(role).first.toLower();
    if (roleName == QLatin1String("admin") || roleName == QLatin1String("administrator"))
        return true;
    QSet<QString> granted;
    for (const QVariantList& r :
         db.RunNative(ctx.Db,
                      QStringLiteral("SELECT d.SECROLEID FROM SECROLEDEFS d JOIN SECCONITEMS i ON i.PKEY = d.SECITEMID "
                                     "WHERE i.ITEMNAME = ?"),
                      {SecuritySetupItemName})
             .Rows)
        granted.insert(text(r[0]));
    if (granted.isEmpty())
        return true;
    // The role and the roles above it; a cycle or a missing master ends the walk.
    QSet<QString> seen;
    for (QString r = role; !r.isEmpty() && !seen.contains(r) && roles.contains(r); r = roles.value(r).second) {
        if (granted.contains(r))
            return true;
        seen.insert(r);
    }
    return false;
}

void CheckSecuritySetupRight(TServiceContext& ctx)
{
    if (!HoldsSecuritySetupRight(ctx))
        throw Exception(QStringLiteral("You do not have permission!"));
}

void RegisterSecurityServices(TAppServer& AServer)
{
    AServer.Services().Register(SecurityService, CheckItemFunction, checkItem, true);
    AServer.Services().Register(SecurityService, QStringLiteral("OPEN"), openAudit, true);
}
