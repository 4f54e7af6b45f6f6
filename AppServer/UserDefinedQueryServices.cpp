/*
 * Answers the calls around stored and typed-in SQL queries: it lists the stored ones, runs a text
 * the client sends, and lists, loads, saves and deletes the pivot configurations kept under a
 * query's name. A run passes a keyword check, loses its client markers, has its parameter names
 * read by the database dialect and then executes read-only. Nothing is kept between calls: when
 * answers are lacking the reply is a dialog page, and the query runs on a later call that brings
 * the text and the filled page together. Saving and deleting run in a transaction and answer the
 * list of names as it then stands.
 */
#include "AppServer/UserDefinedQueryServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "AppServer/ServerTransaction.h"
#include "contracts/QueryServiceContract.h"
#include "contracts/UserDefinedQueryContract.h"
#include "report/ReportDialog.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace {

Q_LOGGING_CATEGORY(lcUserQueries, "quorvel.server.userqueries")

namespace U = UserDefinedQueryContract;

// A stored configuration is a slice's arrangement; far less than this.
constexpr qsizetype MaxConfigurationBytes = 8 * 1024 * 1024;

// The text without its string literals, quoted names and comments: keywords are looked for in
// what the database would read as SQL.
QString codeOnly(const QString& ASql)
{
    QString code;
    const qsizetype n = ASql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = ASql[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = ASql.indexOf(c, i + 1);
            i = end < 0 ? n : end;
            code += u' ';
        } else if (c == u'-' && i + 1 < n && ASql[i + 1] == u'-') {
            const qsizetype end = ASql.indexOf(u'\n', i);
            i = end < 0 ? n : end;
            code += u' ';
        } else if (c == u'/' && i + 1 < n && ASql[i + 1] == u'*') {
            const qsizetype end = ASql.indexOf(QStringLiteral("*/"), i + 2);
            // The index found is that of the star, so one more lands on the slash and the loop's
            // own step moves past it.
            i = end < 0 ? n : end + 1;
            code += u' ';
        } else {
            code += c;
        }
    }
    return code;
}

bool holdsRestrictedKeyword(const QString& ASql)
{
    // The word boundaries keep longer names out: updated_at and last_update do not match, since a
    // letter or an underscore continues the word, while UPDATE in any case does.
    static const QRegularExpression keyword(QStringLiteral("\\b(insert|delete|update)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return keyword.match(codeOnly(ASql)).hasMatch();
}

// The statement without the markers the client reads: the viewer marker anywhere, the client
// and vehicle markers at the start.
QString withoutMarkers(QString ASql)
{
    static const QRegularExpression viewer(QStringLiteral("@\\s*VIEWER\\s*=\\s*PIVOT"),
                                           QRegularExpression::CaseInsensitiveOption);
    ASql.remove(viewer);
    // The markers are tried once each in this order, so both go from a text that begins
    // @:client_id@:vehicle_id.
    for (const QLatin1String marker : {QLatin1String("@:client_id"), QLatin1String("@:vehicle_id")})
        if (ASql.startsWith(marker))
            ASql = ASql.mid(marker.size());
    return ASql.trimmed();
}

QStringList distinctNames(const QStringList& ANames)
{
    // The first spelling is kept: :Site and :SITE give the one name Site, and so one edit on the
    // page and one entry in the parameters.
    QStringList names;
    for (const QString& n : ANames)
        if (!names.contains(n, Qt::CaseInsensitive))
            names.append(n);
    return names;
}

// One edit per parameter, captioned with its name.
QByteArray parameterPage(const QStringList& ANames)
{
    // The edits start empty also when the page is sent again, as earlier answers are not passed
    // in.
    TReportDialog page;
    page.Title = QStringLiteral("Query Parameters");
    for (const QString& name : ANames) {
        TReportDialogControl c;
        c.Kind = TReportDialogControl::TKind::Edit;
        c.Name = name;
        c.Caption = name;
        c.Value = QString();
        page.Controls.append(c);
    }
    return page.ToJson();
}

// The stream holds the result for Rows and the dialog page for NeedsParameters; Restricted and
// Invalid leave it empty.
QVariant reply(int AStatus, const QByteArray& AStream = QByteArray())
{
    using Reply = U::ExecuteQuery::Reply;
    return QVariant(Packed<Reply>({{Reply::Status, AStatus}, {Reply::ResponseStream, AStream}}));
}

QVariant executeQuery(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = U::ExecuteQuery::Arg;
    namespace E = U::ExecuteQuery;
    const QString text = At(args, Arg::QueryText).toString();
    const QString answers = At(args, Arg::Answers).toString();
    // The check reads the text as it was sent, markers included, and ends the call before the
    // dialect or the database sees the statement.
    if (holdsRestrictedKeyword(text))
        return reply(E::Restricted);
    const QString sql = withoutMarkers(text);
    if (sql.isEmpty())
        return reply(E::Invalid);
    TServerDatabase& database = ctx.Server.Database();
    QStringList names;
    try {
        // Translate is called here for the parameter names only; RunReadOnly below gets the
        // untranslated text again. The database's message goes to the log, and the client learns
        // only that the query is Invalid.
        names = distinctNames(database.Dialect(ctx.Db).Translate(sql, Now()).ParamNames);
    } catch (const EDatabaseError& e) {
        qCInfo(lcUserQueries) << "a user query cannot be read:" << e.Message();
        return reply(E::Invalid);
    }
    TParamValues params;
    if (!names.isEmpty()) {
        // A query without parameters skips this block and runs at the first call.
        if (answers.trimmed().isEmpty())
            return reply(E::NeedsParameters, parameterPage(names));
        QVariantMap values;
        try {
            values = TReportDialog::FromJson(answers.toUtf8()).Values();
        } catch (const Exception&) {
            // A page that cannot be parsed is treated like missing answers: the client is asked
            // again.
            return reply(E::NeedsParameters, parameterPage(names));
        }
        for (const QString& name : names) {
            QVariant value;
            bool found = false;
            // Keys are compared without case, as in distinctNames, so an answer under site serves
            // :Site. A name present with an empty value counts as answered; only a missing name
            // brings the page back.
            for (auto it = values.cbegin(); it != values.cend() && !found; ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                    value = it.value();
                    found = true;
                }
            if (!found)
                return reply(E::NeedsParameters, parameterPage(names));
            params.Names.append(name);
            // Values go in as text whatever the page held, at the same position as their name in
            // Names.
            params.Values.append(value.toString());
        }
    }
    try {
        // Inside the client fence and read-only whatever the statement calls.
        return reply(E::Rows, ResultSetToStream(database.RunReadOnly(ctx.Db, sql, params), true));
    } catch (const EDatabaseError& e) {
        // A statement the dialect could read may still fail when it runs. The client cannot tell
        // the two cases apart, as both answer Invalid; the log lines differ.
        qCInfo(lcUserQueries) << "a user query was refused:" << e.Message();
        return reply(E::Invalid);
    }
}

QVariant openQueries(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = QueryServiceContract::Open::Arg;
    // The call carries a statement but accepts one text alone, compared without case and outer
    // spaces. The SQL that runs is the fixed one below, not the client's.
    if (At(args, Arg::Sql).toString().trimmed().compare(QLatin1String(U::Open::QueriesQuery), Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("The user-defined query service opens its query list only"));
    // When Complete does not accept the argument list the field definitions are included;
    // otherwise the caller's own flag decides.
    const bool withDefs = !Complete<Arg>(args) || At(args, Arg::WithFieldDefs).toBool();
    return QVariant(ResultSetToStream(
        ctx.Server.Database().RunNative(ctx.Db,
                                        QStringLiteral("SELECT USER_DEFINED_QUERY_ID, QUERY_NAME, QUERY_DESCRIPTION, "
                                                       "QUERY_TEXT, Category FROM user_defined_queries ORDER BY "
                                                       "QUERY_NAME, USER_DEFINED_QUERY_ID"),
                                        {}),
        withDefs));
}

QString requiredName(const QVariant& AValue, const char* AWhat)
{
    // Trimming comes before the checks, so a name of spaces counts as missing, and a configuration
    // saved with spaces around its name is found again without them.
    const QString name = AValue.toString().trimmed();
    if (name.isEmpty())
        throw Exception(QStringLiteral("A %1 is required").arg(QLatin1String(AWhat)));
    if (name.size() > U::MaxNameLength)
        throw Exception(
            QStringLiteral("A %1 is at most %2 characters").arg(QLatin1String(AWhat)).arg(U::MaxNameLength));
    return name;
}

QByteArray configurationNames(TServiceContext& ctx, const QString& AQueryName)
{
    const TResultSet rs = ctx.Server.Database().RunNative(
        ctx.Db,
        QStringLiteral("SELECT CONFIGURATION_NAME FROM user_query_pivot_configurations WHERE QUERY_NAME = ? "
                       "ORDER BY CONFIGURATION_NAME"),
        {AQueryName});
    QStringList names;
    for (const QVariantList& row : rs.Rows)
        names.append(row.value(0).toString());
    // The names travel as one text with a line each; a query without configurations gives an empty
    // stream.
    return names.join(u'\n').toUtf8();
}

QVariant configurationReply(bool AOk, const QByteArray& AStream = QByteArray())
{
    using Reply = U::GetPivotConfigurations::Reply;
    return QVariant(Packed<Reply>({{Reply::Ok, AOk}, {Reply::ResponseStream, AStream}}));
}

QVariant getConfigurations(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = U::GetPivotConfigurations::Arg;
    return configurationReply(true, configurationNames(ctx, requiredName(At(args, Arg::QueryName), "query name")));
}

QVariant loadConfiguration(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = U::LoadPivotConfiguration::Arg;
    const QString query = requiredName(At(args, Arg::QueryName), "query name");
    const QString name = requiredName(At(args, Arg::ConfigurationName), "configuration name");
    const TResultSet rs = ctx.Server.Database().RunNative(
        ctx.Db,
        QStringLiteral("SELECT CONFIGURATION FROM user_query_pivot_configurations WHERE QUERY_NAME = ? AND "
                       "CONFIGURATION_NAME = ?"),
        {query, name});
    // Ok is false only for a missing row, which the client can tell from a stored configuration
    // even without looking at the stream.
    if (rs.Rows.isEmpty())
        return configurationReply(false);
    return configurationReply(true, rs.Rows[0].value(0).toByteArray());
}

QVariant saveConfiguration(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = U::SavePivotConfiguration::Arg;
    const QString query = requiredName(At(args, Arg::QueryName), "query name");
    const QString name = requiredName(At(args, Arg::ConfigurationName), "configuration name");
    const QByteArray stream = At(args, Arg::RequestStream).toByteArray();
    if (stream.isEmpty())
        throw Exception(QStringLiteral("A pivot configuration needs its contents"));
    // The limit itself is allowed: 8388608 bytes are taken, one more is refused.
    if (stream.size() > MaxConfigurationBytes)
        throw Exception(QStringLiteral("A pivot configuration is at most %1 bytes").arg(MaxConfigurationBytes));
    return InTransaction(ctx, [&] {
        // The name is the key: two users saving one name leave one row, the later one's.
        ctx.Server.Database().RunNative(
            ctx.Db,
            QStringLiteral("INSERT INTO user_query_pivot_configurations (QUERY_NAME, CONFIGURATION_NAME, "
                           "CONFIGURATION) VALUES (?, ?, ?) ON CONFLICT (QUERY_NAME, CONFIGURATION_NAME) DO UPDATE "
                           "SET CONFIGURATION = excluded.CONFIGURATION"),
            {query, name, stream});
        // Read after the write and inside the same transaction, so the list already holds the name
        // just saved.
        return configurationReply(true, configurationNames(ctx, query));
    });
}

QVariant deleteConfiguration(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = U::DeletePivotConfiguration::Arg;
    const QString query = requiredName(At(args, Arg::QueryName), "query name");
    const QString name = requiredName(At(args, Arg::ConfigurationName), "configuration name");
    return InTransaction(ctx, [&] {
        // Deleting a name that has no row changes nothing and still answers Ok with the names that
        // remain.
        ctx.Server.Database().RunNative(
            ctx.Db,
            QStringLiteral(
                "DELETE FROM user_query_pivot_configurations WHERE QUERY_NAME = ? AND CONFIGURATION_NAME = ?"),
            {query, name});
        return configurationReply(true, configurationNames(ctx, query));
    });
}

} // namespace

void RegisterUserDefinedQueryServices(TAppServer& AServer)
{
    // One right guards the six calls, so whoever may run a query may also save and delete
    // configurations.
    const TServiceRight right = TServiceRight::Item(QLatin1String(U::RightItem));
    TServiceRegistry& s = AServer.Services();
    s.Register(U::Open::Call, openQueries, right);
    s.Register(U::ExecuteQuery::Call, executeQuery, right);
    s.Register(U::GetPivotConfigurations::Call, getConfigurations, right);
    s.Register(U::LoadPivotConfiguration::Call, loadConfiguration, right);
    s.Register(U::SavePivotConfiguration::Call, saveConfiguration, right);
    s.Register(U::DeletePivotConfiguration::Call, deleteConfiguration, right);
}
