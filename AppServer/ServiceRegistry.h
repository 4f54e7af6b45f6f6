#pragma once

#include "AppServer/ServerDatabase.h"

#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

class TAppServer;
struct TServiceFunction;

// What a service handler sees of its call: the server, the database connection of the
// calling connection, the session and its user.
struct TServiceContext
{
    TAppServer& Server;
    QSqlDatabase& Db;
    QString SessionToken;
    QString User;
    QString Service;
    QString Version;
    QString Function;
    QString Peer; // the connection's peer address ("in-process" without a socket)
};

// Runs one statement of a service in the client's SQL dialect on the calling connection, with
// its values bound in order.
TResultSet RunStatement(TServiceContext& ctx, const QString& sql, const QVariantList& values = {});
// A value of such a result as a number: a date-time as its day count, money as its amount, null as 0.
double NumberOf(const QVariant& AValue);

using TServiceHandler = std::function<QVariant(TServiceContext& ctx, const QVariantList& args)>;

// What a service function needs of the session's user, declared where it registers: any
// user who has logged on, or one who holds one of the named security items (decided as the
// client's rights check decides). A function that checks what its arguments touch (a
// statement's tables, a setting's key, a site) says so with ByArguments.
class TServiceRight
{
public:
    static TServiceRight AnyUser() { return TServiceRight(); }
    static TServiceRight ByArguments()
    {
        TServiceRight r;
        r.m_byArguments = true;
        return r;
    }
    static TServiceRight Item(const QString& AItem) { return AnyOf({AItem}); }
    static TServiceRight AnyOf(const QStringList& AItems)
    {
        TServiceRight r;
        r.m_items = AItems;
        return r;
    }
    // Empty: any logged-on user.
    const QStringList& Items() const { return m_items; }
    bool CheckedByArguments() const { return m_byArguments; }

private:
    TServiceRight() = default;
    QStringList m_items;
    bool m_byArguments = false;
};
// A server procedure ("EXECUTE PROCEDURE name(args)"): runs inside the caller's transaction.
using TProcedureHandler = std::function<TResultSet(TServiceContext& ctx, const QVariantList& args)>;
// A data package: its parameter table (dataset Variant form, or Unassigned) in, one Variant out.
using TDataPackageHandler = std::function<QVariant(TServiceContext& ctx, const QVariant& params)>;

// (service, function) -> handler, filled at start-up by each domain. Names match exactly.
// Every service needs a session with a logged-on user, except the few of OpenBeforeLogOn,
// and the right its registration declares. A handler registered with a version answers only
// that version.
class TServiceRegistry
{
public:
    struct Entry
    {
        TServiceHandler Handler;
        TServiceRight Right;
        QString Version;
    };

    // Raises Exception "Service %s.%s already registered" for a second registration.
    void Register(const QString& service, const QString& function, TServiceHandler handler, const TServiceRight& right,
                  const QString& version = QString());
    // The function as its contract names it, with the contract's version.
    void Register(const TServiceFunction& function, TServiceHandler handler, const TServiceRight& right);
    const Entry* Find(const QString& service, const QString& function) const;
    // Every item (or "@group") a registration names as its right.
    QStringList RightItems() const;
    // Registers the handler in place of the one registered before, if any (test doubles of a
    // service the server serves).
    void Replace(const QString& service, const QString& function, TServiceHandler handler, const TServiceRight& right,
                 const QString& version = QString());

    // What a session reaches before a user logs on: what the program calls before its login
    // form (the server's version, the messaging settings, a few key batches, its settings,
    // the query catalogue) and the log-on itself.
    static bool OpenBeforeLogOn(const QString& service, const QString& function, const QVariantList& args = {});
    // The statement a session without a user runs for one of OpenBeforeLogOn's: the settings
    // come without the rows that hold secrets.
    static QString StatementBeforeLogOn(const QString& sql);

private:
    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};

// Named handlers (procedures, data packages), names matched without regard to case.
template <typename Handler>
class TNamedHandlers
{
public:
    explicit TNamedHandlers(const char* kind) : m_kind(kind) {}
    void Register(const QString& name, Handler handler, const TServiceRight& right);
    Handler Find(const QString& name) const; // empty when none
    // The right the handler's registration declared; any user when none is registered.
    TServiceRight RightOf(const QString& name) const;
    // Every item (or "@group") a registration names as its right.
    QStringList RightItems() const;

private:
    const char* m_kind;
    mutable QMutex m_mutex;
    QHash<QString, std::pair<Handler, TServiceRight>> m_handlers;
};

using TProcedureRegistry = TNamedHandlers<TProcedureHandler>;
using TDataPackageRegistry = TNamedHandlers<TDataPackageHandler>;
