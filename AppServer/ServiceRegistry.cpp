/*
 * Keeps the table that maps a service and function name to a handler, its right and its version,
 * and a similar table of handlers known by a single name. Register refuses a duplicate, Replace
 * overwrites, and the lookups give an empty result for an unknown name; access to each table holds
 * its mutex. Two further functions serve connections before log-on: one decides which calls and
 * statements are open, the other rewrites the configuration statement so that secret settings stay
 * out of its rows.
 */
#include "AppServer/ServiceRegistry.h"

#include "AppServer/AppServer.h"

#include "contracts/MessagingServiceContract.h"
#include "contracts/QueryServiceContract.h"
#include "contracts/ServiceContract.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QMutexLocker>
#include <QSet>

namespace {
QString key(const QString& service, const QString& function)
{
    // The null character keeps the two parts apart: without it "AB" with "C" and "A" with "BC"
    // would give the same key. Case is kept, so names must match exactly.
    return service + QChar(0) + function;
}
} // namespace

TResultSet RunStatement(TServiceContext& ctx, const QString& sql, const QVariantList& values)
{
    TParamValues params;
    // Names stays empty, as the values belong to the statement's placeholders by position.
    params.Values = values;
    return ctx.Server.Database().Run(ctx.Db, sql, params);
}

double NumberOf(const QVariant& AValue)
{
    if (!AValue.isValid() || AValue.isNull())
        return 0;
    // The two value types of the program are converted explicitly: a date gives its day number
    // with the time as fraction, money its amount as a double.
    if (AValue.metaType() == QMetaType::fromType<TDateTime>())
        return double(AValue.value<TDateTime>());
    if (AValue.metaType() == QMetaType::fromType<Currency>())
        return AValue.value<Currency>().ToDouble();
    return AValue.toDouble();
}

void TServiceRegistry::Register(const QString& service, const QString& function, TServiceHandler handler,
                                const TServiceRight& right, const QString& version)
{
    QMutexLocker lock(&m_mutex);
    const QString k = key(service, function);
    // Test and insert happen under one lock, so of two threads registering the same function one
    // gets the exception.
    if (m_entries.contains(k))
        throw Exception(QStringLiteral("Service %1.%2 already registered").arg(service, function));
    m_entries.insert(k, Entry{std::move(handler), right, version});
}

void TServiceRegistry::Register(const TServiceFunction& function, TServiceHandler handler, const TServiceRight& right)
{
    Register(function.Service(), function.Function(), std::move(handler), right, function.Version());
}

void TServiceRegistry::Replace(const QString& service, const QString& function, TServiceHandler handler,
                               const TServiceRight& right, const QString& version)
{
    QMutexLocker lock(&m_mutex);
    // Adds the entry when there is none, so no earlier Register is needed.
    m_entries.insert(key(service, function), Entry{std::move(handler), right, version});
}

const TServiceRegistry::Entry* TServiceRegistry::Find(const QString& service, const QString& function) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_entries.constFind(key(service, function));
    // The pointer refers to the entry inside m_entries, not to a copy.
    return it == m_entries.constEnd() ? nullptr : &*it;
}

QStringList TServiceRegistry::RightItems() const
{
    QMutexLocker lock(&m_mutex);
    QStringList items;
    for (const Entry& entry : m_entries)
        items += entry.Right.Items();
    items.removeDuplicates();
    return items;
}

bool TServiceRegistry::OpenBeforeLogOn(const QString& service, const QString& function, const QVariantList& args)
{
    // The client statements before log-on, exactly as the client sends them: the named queries'
    // catalogue, which the data layer loads when it starts, and the settings the configuration
    // manager loads after connecting (also readable through ReadSetting).
    static const QStringList statements = {QStringLiteral("select * from queries"),
                                           QStringLiteral("select * from configuration order by configuration_name")};
    namespace Open = QueryServiceContract::Open;
    if (service == Open::Call.Service() && function == Open::Call.Function()) {
        // Runs of whitespace and letter case are ignored, but nothing else: "SELECT *  FROM
        // queries" passes, while the same text with a WHERE added does not.
        const QString sql = At(args, Open::Arg::Sql).toString().simplified();
        return statements.contains(sql, Qt::CaseInsensitive);
    }
    // Compared exactly, so "LOGON" is open and "logon" is not. RetrieveServerVersion is listed
    // with an empty function, so it is open only when called without one.
    static const QSet<QString> open = {
        key(QStringLiteral("RetrieveServerVersion"), QString()),
        key(MessagingServiceContract::GetConnectionSettings::Call.Service(),
            MessagingServiceContract::GetConnectionSettings::Call.Function()),
        key(QStringLiteral("GlobalFuncsService"), QStringLiteral("getNextPkBatch")),
        key(QStringLiteral("PortalUserService"), QStringLiteral("LOGON")),
        key(QStringLiteral("PortalUserService"), QStringLiteral("REBIND")),
        // The login form's site list; before log-on the lookup request answers only that.
        key(QStringLiteral("INITIALIZE"), QStringLiteral("REFRESH_DATA")),
        // The configuration manager reads and writes its defaults before the login form.
        key(QStringLiteral("QuorvelDBConfigRepositoryService"), QStringLiteral("ReadSetting")),
        key(QStringLiteral("QuorvelDBConfigRepositoryService"), QStringLiteral("WriteSetting")),
        key(QStringLiteral("QuorvelDBConfigRepositoryService"), QStringLiteral("ResetQuery")),
    };
    return open.contains(key(service, function));
}

QString TServiceRegistry::StatementBeforeLogOn(const QString& sql)
{
    // This text must stay equal to the one in OpenBeforeLogOn's list. If only that one were
    // changed, the statement would be let in there and returned here unaltered, without the filter
    // on secret names.
    if (sql.simplified().compare(QLatin1String("select * from configuration order by configuration_name"),
                                 Qt::CaseInsensitive)
        != 0)
        return sql;
    return QStringLiteral(
        "select * from configuration where configuration_name not in "
        "(select configuration_name from configuration_secret) order by configuration_name");
}

template <typename Handler>
void TNamedHandlers<Handler>::Register(const QString& name, Handler handler, const TServiceRight& right)
{
    QMutexLocker lock(&m_mutex);
    // Names are lowercased here and in the lookups, so two that differ only in case count as the
    // same and the second is refused.
    const QString k = name.toLower();
    if (m_handlers.contains(k))
        throw Exception(QStringLiteral("%1 %2 already registered").arg(QLatin1String(m_kind), name));
    m_handlers.insert(k, {std::move(handler), right});
}

template <typename Handler>
Handler TNamedHandlers<Handler>::Find(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_handlers.constFind(name.toLower());
    // An empty handler tells the caller that nothing is registered. A found one is returned as a
    // copy, so it can be run after the lock is released.
    return it == m_handlers.constEnd() ? Handler() : it->first;
}

template <typename Handler>
TServiceRight TNamedHandlers<Handler>::RightOf(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_handlers.constFind(name.toLower());
    // An unregistered name also reads as AnyUser, so this result does not show that a handler
    // exists; Find does.
    return it == m_handlers.constEnd() ? TServiceRight::AnyUser() : it->second;
}

template <typename Handler>
QStringList TNamedHandlers<Handler>::RightItems() const
{
    QMutexLocker lock(&m_mutex);
    QStringList items;
    for (const auto& entry : m_handlers)
        items += entry.second.Items();
    items.removeDuplicates();
    return items;
}

// The template's members are defined in this source file, so a further handler type needs its own
// instantiation here or its users will not link.
template class TNamedHandlers<TProcedureHandler>;
template class TNamedHandlers<TDataPackageHandler>;
