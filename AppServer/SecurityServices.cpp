/*
 * Lets clients make security items known to the server and run the security setup's audit search.
 * Both calls are entered in the server's service registry. Registering an item looks its name up
 * and inserts a row if there is none, while the audit search passes its own checks and then goes
 * to the query service's open handler. The setup right is tested by two functions that other code
 * can call too.
 */
#include "AppServer/SecurityServices.h"

#include "contracts/QueryServiceContract.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServerRights.h"
#include "contracts/SecurityServiceContract.h"
#include "vcl/Exceptions.h"

#include <QSet>
#include <QUuid>

namespace {

namespace Security = SecurityServiceContract;
constexpr int MaxItemNameLength = 100;
constexpr int MaxCaptionLength = 200;
// What the security setup's audit search sends; the statement is still fenced as any client's.
const QString AuditSearchStart = QStringLiteral("SELECT FIRST 500 * FROM AUDIT WHERE");

QVariant checkItem(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = Security::CheckItem::Arg;
    const QString name = At(args, Arg::ItemName).toString();
    // Trimming serves this test only; the name goes to the lookup and the insert with its blanks
    // as sent.
    if (name.trimmed().isEmpty())
        throw Exception(QStringLiteral("A security item needs a name"));
    // A name of 101 characters is refused, not cut as the captions are: a shortened name would no
    // longer be the one the client sent.
    if (name.size() > MaxItemNameLength)
        throw Exception(QStringLiteral("A security item name is at most %1 characters").arg(MaxItemNameLength));
    const QString formCaption = At(args, Arg::FormCaption).toString().left(MaxCaptionLength);
    const QString compCaption = At(args, Arg::CompCaption).toString().left(MaxCaptionLength);
    TServerDatabase& db = ctx.Server.Database();
    // The insert takes the highest PKEY plus one: 42 after 41, or 1 in an empty table.
    if (!db.RunNative(ctx.Db, QStringLiteral("SELECT PKEY FROM SECCONITEMS WHERE ITEMNAME = ?"), {name}).Rows.isEmpty())
        return QVariant(true);
    // Two clients registering the same new item: the unique name lets only one row in.
    db.RunNative(
        ctx.Db,
        QStringLiteral("INSERT INTO SECCONITEMS (SECCONITEMID, PKEY, ITEMNAME, FORMCAPTION, COMPCAPTION, PWORD, "
                       "AUDIT, notes, note_mandatory) SELECT ?, COALESCE(MAX(PKEY), 0) + 1, ?, ?, ?, 0, 0, 0, 0 "
                       "FROM SECCONITEMS WHERE 1 = 1 ON CONFLICT DO NOTHING"),
        {QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), name, formCaption, compCaption});
    return QVariant(true);
}

QVariant openAudit(TServiceContext& ctx, const QVariantList& args)
{
    CheckSecuritySetupRight(ctx);
    // Runs of spaces and line breaks count as one space here, and a missing statement reads as
    // empty and is refused.
    if (!args.value(0).toString().simplified().startsWith(AuditSearchStart, Qt::CaseInsensitive))
        throw Exception(QStringLiteral("The security service opens the audit search only"));
    const TServiceRegistry::Entry* open =
        ctx.Server.Services().Find(QueryServiceContract::Open::Call.Service(),
                                   QueryServiceContract::Open::Call.Function());
    if (!open)
        throw Exception(QStringLiteral("The query service is not available"));
    // The handler gets the arguments as they came, not the simplified text compared above.
    return open->Handler(ctx, args);
}

} // namespace

bool HoldsSecuritySetupRight(TServiceContext& ctx)
{
    return TServerRights::HoldsAny(ctx, {SecuritySetupItemName});
}

void CheckSecuritySetupRight(TServiceContext& ctx)
{
    if (!HoldsSecuritySetupRight(ctx))
        throw ERightsRefused(SecuritySetupItemName, QString::fromLatin1(Security::Service));
}

void RegisterSecurityServices(TAppServer& AServer)
{
    AServer.Services().Register(Security::CheckItem::Call, checkItem, TServiceRight::AnyUser());
    AServer.Services().Register(Security::OpenAudit::Call, openAudit,
                                TServiceRight::AnyOf({QStringLiteral("@security")}));
}
