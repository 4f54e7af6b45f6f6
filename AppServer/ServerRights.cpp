/*
 * Answers whether a user may do something by reading the rights tables at each call, keeping
 * nothing in between. A check takes the user's role from the profile, loads the role table, lets
 * an administrator role through, and otherwise looks for a grant to the role or to one above it.
 * Site checks build a scope from the role's flag, the home site and the sites it manages. The
 * Require methods turn a negative answer into ERightsRefused, whose item and topic WriteRefusal
 * puts into an AUDIT row.
 */
#include "AppServer/ServerRights.h"

#include "AppServer/ServerDatabase.h"
#include "AppServer/ServiceRegistry.h"
#include "AppServer/AppServer.h"
#include "vcl/DateTime.h"

#include <QHash>
#include <QSet>
#include <QUuid>

namespace {

QString text(const QVariant& AValue)
{
    return AValue.isNull() ? QString() : AValue.toString();
}

// The SECROLE table as read for one check, keyed by role id as text so that ids from different
// tables compare as strings.
struct TRoles
{
    QHash<QString, QPair<QString, QString>> ById; // id -> (name, master)
    QHash<QString, bool> EditAll;

    static TRoles Load(const TServerDatabase& ADatabase, QSqlDatabase& ADb)
    {
        TRoles roles;
        for (const QVariantList& r :
             ADatabase
                 .RunNative(ADb, QStringLiteral("SELECT SECROLEID, ROLENAME, MASTERROLE, EDITALLSITES FROM SECROLE"),
                            {})
                 .Rows) {
            roles.ById.insert(text(r[0]), {text(r[1]), text(r[2])});
            roles.EditAll.insert(text(r[0]), !r[3].isNull() && r[3].toInt() != 0);
        }
        return roles;
    }

    // Goes by the role's own name, in any case, and not by its chain: a role below an
    // administrator role is not one itself.
    bool IsAdmin(const QString& ARole) const
    {
        const QString name = ById.value(ARole).first.toLower();
        return ById.contains(ARole) && (name == QLatin1String("admin") || name == QLatin1String("administrator"));
    }

    // The role and the roles above it.
    QStringList Chain(const QString& ARole) const
    {
        QStringList chain;
        // Role 5 with master 2, whose master is 5 again, gives [5, 2]: the repeated role stops the
        // walk, as does an id with no row in SECROLE.
        for (QString r = ARole; !r.isEmpty() && !chain.contains(r) && ById.contains(r); r = ById.value(r).second)
            chain.append(r);
        return chain;
    }
};

} // namespace

ERightsRefused::ERightsRefused(const QString& AItem, const QString& ATopic)
    : Exception(TServerRights::NoPermission()), Item(AItem), Topic(ATopic)
{}

QString TServerRights::RoleOf(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AUser)
{
    if (AUser.isEmpty())
        return QString();
    const TResultSet profile = ADatabase.RunNative(
        ADb, QStringLiteral("SELECT role_id FROM portal_user_profiles WHERE user_name = ?"), {AUser});
    return profile.Rows.isEmpty() ? QString() : text(profile.Rows[0][0]);
}

bool TServerRights::IsAdministrator(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AUser)
{
    const QString role = RoleOf(ADatabase, ADb, AUser);
    return !role.isEmpty() && TRoles::Load(ADatabase, ADb).IsAdmin(role);
}

bool TServerRights::Holds(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AUser,
                          const QString& AItem)
{
    return HoldsAny(ADatabase, ADb, AUser, {AItem});
}

bool TServerRights::HoldsAny(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AUser,
                             const QStringList& AItems)
{
    const QString role = RoleOf(ADatabase, ADb, AUser);
    if (role.isEmpty())
        return false;
    const TRoles roles = TRoles::Load(ADatabase, ADb);
    if (!roles.ById.contains(role))
        return false;
    // Tested before the items, so an administrator passes even with an empty list; for anyone else
    // an empty list is refused.
    if (roles.IsAdmin(role))
        return true;
    const QStringList chain = roles.Chain(role);
    // One query per item, ended by the first grant found. A grant to a role higher up the chain
    // counts for the user's role too.
    for (const QString& item : AItems) {
        const TResultSet granted = ADatabase.RunNative(
            ADb,
            QStringLiteral("SELECT d.SECROLEID FROM SECCONITEMS i JOIN SECROLEDEFS d ON d.SECITEMID = i.PKEY "
                           "WHERE i.ITEMNAME = ?"),
            {item});
        // An unknown item, or one granted to no role, matches no row: refused.
        for (const QVariantList& r : granted.Rows)
            if (chain.contains(text(r[0])))
                return true;
    }
    return false;
}

bool TServerRights::HoldsAny(TServiceContext& ACtx, const QStringList& AItems)
{
    return HoldsAny(ACtx.Server.Database(), ACtx.Db, ACtx.User, AItems);
}

bool TServerRights::EditsAllSites(TServiceContext& ACtx)
{
    const QString role = RoleOf(ACtx.Server.Database(), ACtx.Db, ACtx.User);
    const TRoles roles = TRoles::Load(ACtx.Server.Database(), ACtx.Db);
    // The flag is read from the user's own role; one set on a master role is not inherited.
    return !role.isEmpty() && (roles.IsAdmin(role) || roles.EditAll.value(role));
}

QString TServerRights::HomeSite(TServiceContext& ACtx)
{
    const TResultSet rs = ACtx.Server.Database().RunNative(
        ACtx.Db, QStringLiteral("SELECT site_id FROM portal_user_profiles WHERE user_name = ?"), {ACtx.User});
    return rs.Rows.isEmpty() ? QString() : text(rs.Rows[0][0]);
}

TSiteScope TServerRights::SitesOf(TServiceContext& ACtx)
{
    TSiteScope scope;
    scope.All = EditsAllSites(ACtx);
    const QString home = HomeSite(ACtx).trimmed();
    // With All set, Sites stays empty because Allows does not need it. Without a home site the
    // scope allows nothing.
    if (scope.All || home.isEmpty())
        return scope;
    scope.Sites.insert(home);
    // Goes one step only: sites managed by a managed site are not added. Ids are trimmed because
    // Allows trims what it looks up, and a blank id is left out, as it would let rows without a
    // site pass.
    for (const QVariantList& r :
         ACtx.Server.Database()
             .RunNative(ACtx.Db, QStringLiteral("SELECT MANAGED_SITE_ID FROM SITE_MANAGE WHERE SITE_ID = ?"), {home})
             .Rows)
        if (!text(r[0]).trimmed().isEmpty())
            scope.Sites.insert(text(r[0]).trimmed());
    return scope;
}

void TServerRights::RequireSite(TServiceContext& ACtx, const QString& ASite, const QString& ATopic)
{
    // The refusal names EDITALLSITES as the lacking item, since that right would have opened the
    // site; its topic reads like "Invoices of site 12".
    if (!SitesOf(ACtx).Allows(ASite))
        throw ERightsRefused(QStringLiteral("EDITALLSITES"),
                             QStringLiteral("%1 of site %2").arg(ATopic, ASite.trimmed()));
}

void TServerRights::Require(TServiceContext& ACtx, const QStringList& AItems, const QString& ATopic)
{
    if (!HoldsAny(ACtx, AItems))
        throw ERightsRefused(AItems.join(u'|'), ATopic);
}

void TServerRights::WriteRefusal(TServiceContext& ACtx, const ERightsRefused& ARefusal)
{
    TServerDatabase& database = ACtx.Server.Database();
    // A role id without a SECROLE row finds no match in the join, and the AUDIT row then gets an
    // empty role name.
    const TResultSet role = database.RunNative(
        ACtx.Db,
        QStringLiteral("SELECT r.ROLENAME FROM portal_user_profiles p JOIN SECROLE r ON r.SECROLEID = p.role_id "
                       "WHERE p.user_name = ?"),
        {ACtx.User});
    // Values are bound by position, so their order must follow the column list.
    database.RunNative(
        ACtx.Db,
        QStringLiteral(
            "INSERT INTO AUDIT (AUDIT_PKEY, DATETIME, ITEMNAME, TOPIC, MESSAGESTR, SUCCESS, ERRORMSG, EXTRATEXT, "
            "FULLNAME, ROLENAME, SESSION_USER_NAME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), QVariant::fromValue(Now()),
         ARefusal.Item.left(200), ARefusal.Topic.left(200),
         QStringLiteral("%1 %2 %3").arg(ACtx.Service, ACtx.Function, ARefusal.Topic).trimmed(), false, NoPermission(),
         ACtx.Peer.left(200), ACtx.User.left(200), role.Rows.isEmpty() ? QString() : text(role.Rows[0][0]).left(100),
         ACtx.User.left(100)});
}
