#pragma once

#include "vcl/Exceptions.h"

#include <QSet>
#include <QString>
#include <QStringList>

class QSqlDatabase;
class TServerDatabase;
struct TServiceContext;

// A refusal of the rights model: its message is the client's "You do not have permission!";
// the dispatcher writes its AUDIT row (success 0) after the call's transaction was undone.
class ERightsRefused : public Exception
{
public:
    ERightsRefused(const QString& AItem, const QString& ATopic);
    QString Item;  // the item (or items, "|"-separated) the user lacks
    QString Topic; // what was refused: a table, a service
};

// The sites whose rows a user may change: every site for head office (EDITALLSITES or the
// administrator role), else the home site and the sites it manages (SITE_MANAGE).
struct TSiteScope
{
    bool All = false;
    QSet<QString> Sites;
    bool Allows(const QString& ASite) const { return All || Sites.contains(ASite.trimmed()); }
};

// The client's rights check (roles, inherited roles, the administrator role, the grants of
// SECROLEDEFS), answered on the server for the user bound to a session at log-on, from the
// same tables. The user's role is the one the portal's user service gives at log-on. Refused:
// no user, a user without a role or with a role missing from SECROLE, and (but for the
// administrator role) an item the server does not know or that is granted to no role. A
// cycle or a missing master ends the walk up the roles.
class TServerRights
{
public:
    static QString NoPermission() { return QStringLiteral("You do not have permission!"); }

    static bool Holds(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AUser, const QString& AItem);
    // Whether the user holds any one of the items.
    static bool HoldsAny(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AUser,
                         const QStringList& AItems);
    static bool HoldsAny(TServiceContext& ACtx, const QStringList& AItems);
    // Whether the user's role is an administrator role of the rights model.
    static bool IsAdministrator(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AUser);
    // The user's role id; empty without one.
    static QString RoleOf(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AUser);
    // Whether the user's role may edit every site (EDITALLSITES), or is an administrator role.
    static bool EditsAllSites(TServiceContext& ACtx);
    // The user's home site; empty without one.
    static QString HomeSite(TServiceContext& ACtx);
    static TSiteScope SitesOf(TServiceContext& ACtx);
    // Raises ERightsRefused unless the session's user may change the site's rows.
    static void RequireSite(TServiceContext& ACtx, const QString& ASite, const QString& ATopic);

    // Raises ERightsRefused unless the session's user holds one of the items.
    static void Require(TServiceContext& ACtx, const QStringList& AItems, const QString& ATopic);
    // The AUDIT row of a refusal, written on the connection outside any transaction.
    static void WriteRefusal(TServiceContext& ACtx, const ERightsRefused& ARefusal);
};
