#include "AppServer/RetrievalServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QCryptographicHash>
#include <QUuid>

namespace {

const QString DatasetRetrievalService = QStringLiteral("QuorvelDatasetRetrievalService");
const QString RevisionUpdaterService = QStringLiteral("QuorvelRevisionUpdaterService");
const QString SequenceService = QStringLiteral("UNIQUE_SEQUENCE_SERVICE_NAME");
const QString BusinessObjectRetrievalService = QStringLiteral("QuorvelBusinessObjectRetrievalService");
const QString AuditService = QStringLiteral("LOG_AUDIT_SERVICE");
constexpr int AuditValueCount = 15;

QString requiredText(const QVariantList& args, int i, const char* what)
{
    const QString text = args.value(i).toString();
    if (text.trimmed().isEmpty())
        throw Exception(QStringLiteral("A %1 is required").arg(QLatin1String(what)));
    return text;
}

QString newKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

struct TCatalogueEntry
{
    QString Sql;
    QString ResolveTable;
    QString ResolveKeys;
};

// Names are matched as the client's catalogue matches them, without regard to case.
TCatalogueEntry catalogueEntry(TServiceContext& ctx, const QString& name)
{
    const TResultSet rs = ctx.Server.Database().RunNative(
        ctx.Db,
        QStringLiteral("SELECT query_str, resolve_table_name, resolve_table_pkey_fields FROM queries "
                       "WHERE lower(query_name) = lower(?)"),
        {name});
    if (rs.Rows.isEmpty())
        throw Exception(QStringLiteral("Cannot find query '%1'").arg(name));
    return {rs.Rows[0][0].toString(), rs.Rows[0][1].toString(), rs.Rows[0][2].toString()};
}

TResultSet runCatalogueQuery(TServiceContext& ctx, const TCatalogueEntry& entry, const QVariantList& params)
{
    TParamValues values;
    values.Values = params;
    return ctx.Server.Database().Run(ctx.Db, entry.Sql, values);
}

QString storedRevision(TServiceContext& ctx, const QString& name)
{
    const TResultSet rs = ctx.Server.Database().RunNative(
        ctx.Db, QStringLiteral("SELECT COLLECTION_REVISION_NO FROM collection_revision WHERE COLLECTION_IDENTIFIER = ?"),
        {name});
    return rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString();
}

QVariant retrieveDataset(TServiceContext& ctx, const QVariantList& args)
{
    const QString name = requiredText(args, 0, "query name");
    const QVariant params = args.value(1);
    if (params.isValid() && !params.isNull() && params.typeId() != QMetaType::QVariantList)
        throw Exception(QStringLiteral("The parameters must be an array"));
    const QString clientToken = args.value(2).toString();

    const QByteArray stream = ResultSetToStream(runCatalogueQuery(ctx, catalogueEntry(ctx, name), params.toList()), true);
    // The token follows the rows themselves, so a change made without a stamp is seen too.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(storedRevision(ctx, name).toUtf8());
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(stream);
    const QString token = QString::fromLatin1(hash.result().toHex());
    if (token == clientToken)
        return QVariant(QVariantList{false});
    return QVariant(QVariantList{true, stream, token});
}

QVariant updateRevision(TServiceContext& ctx, const QVariantList& args)
{
    const QString name = requiredText(args, 0, "dataset name");
    QString revision = args.value(1).toString();
    if (revision.isEmpty())
        revision = newKey();
    ctx.Server.Database().RunNative(
        ctx.Db,
        QStringLiteral("INSERT INTO collection_revision (COLLECTION_REVISION_PKEY, COLLECTION_IDENTIFIER, "
                       "COLLECTION_REVISION_NO) VALUES (?, ?, ?) ON CONFLICT (COLLECTION_IDENTIFIER) "
                       "DO UPDATE SET COLLECTION_REVISION_NO = excluded.COLLECTION_REVISION_NO"),
        {newKey(), name, revision});
    return QVariant(revision);
}

// One statement takes the number: the row lock (PostgreSQL) or the write lock (SQLite)
// keeps concurrent callers apart, also callers of different servers.
QVariant nextSequence(TServiceContext& ctx, const QVariantList& args)
{
    const QString name = requiredText(args, 0, "sequence name");
    const QString prefix = args.value(1).toString();
    return QVariant(prefix + QString::number(NextSequenceNumber(ctx, name)));
}

QVariant logAudit(TServiceContext& ctx, const QVariantList& args)
{
    if (args.size() != AuditValueCount)
        throw Exception(QStringLiteral("An audit row takes %1 values, not %2").arg(AuditValueCount).arg(args.size()));
    auto text = [&](int i) { return args[i].toString(); };
    ctx.Server.Database().RunNative(
        ctx.Db,
        QStringLiteral("INSERT INTO AUDIT (AUDIT_PKEY, DATETIME, USERID, ITEMNAME, SITEID, TOPIC, TOPICID, MESSAGESTR, "
                       "SUCCESS, ERRORMSG, AUTHCODE, EXTRATEXT, FULLNAME, INITIALS, FORMCAPTION, COMPCAPTION, ROLENAME, "
                       "SESSION_USER_NAME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {newKey(), QVariant::fromValue(Now()), text(0), text(1), text(2), text(3), text(4), text(5),
         args[6].toBool(), text(7), text(8), text(9), text(10), text(11), text(12), text(13), text(14), ctx.User});
    return QVariant(true);
}

}  // namespace

qlonglong NextSequenceNumber(TServiceContext& ctx, const QString& AName)
{
    const TResultSet rs = ctx.Server.Database().RunNative(
        ctx.Db,
        QStringLiteral("INSERT INTO unique_sequence (sequence_name, last_value) VALUES (?, 1) "
                       "ON CONFLICT (sequence_name) DO UPDATE SET last_value = unique_sequence.last_value + 1 "
                       "RETURNING last_value"),
        {AName});
    if (rs.Rows.isEmpty())
        throw Exception(QStringLiteral("The sequence %1 gave no number").arg(AName));
    return rs.Rows[0][0].toLongLong();
}

void RegisterRetrievalServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    services.Register(DatasetRetrievalService, QString(), retrieveDataset, TServiceRight::AnyUser());
    services.Register(RevisionUpdaterService, QString(), updateRevision, TServiceRight::AnyOf({QStringLiteral("@daily")}));
    services.Register(SequenceService, QString(), nextSequence, TServiceRight::AnyOf({QStringLiteral("@daily")}));
    services.Register(AuditService, QString(), logAudit, TServiceRight::AnyUser());

    // The billing objects of a booking [booking number, client number]: its schedule, then
    // the schedule and the billing configurations of the booking, the client and GLOBAL.
    RegisterBusinessObjectRetrieval(AServer, QStringLiteral("RetrieveBookingBillingSchedule"),
                                    {{QStringLiteral("TSchedule.LoadBookingSchedule"), {0}},
                                     {QStringLiteral("TScheduleConfiguration.LoadBookingScheduleConfiguration"), {0}},
                                     {QStringLiteral("TScheduleConfiguration.LoadClientScheduleConfiguration"), {1}},
                                     {QStringLiteral("TScheduleConfiguration.LoadGlobalScheduleConfiguration"), {}},
                                     {QStringLiteral("TBillingConfiguration.LoadBookingBillingConfiguration"), {0}},
                                     {QStringLiteral("TBillingConfiguration.LoadClientBillingConfiguration"), {1}},
                                     {QStringLiteral("TBillingConfiguration.LoadGlobalBillingConfiguration"), {}}});
    // Of a client [client id]: the schedule configurations of the client and GLOBAL, then the
    // billing configurations of the client and GLOBAL.
    RegisterBusinessObjectRetrieval(AServer, QStringLiteral("RetrieveClientSchedules"),
                                    {{QStringLiteral("TScheduleConfiguration.LoadClientScheduleConfiguration"), {0}},
                                     {QStringLiteral("TScheduleConfiguration.LoadGlobalScheduleConfiguration"), {}},
                                     {QStringLiteral("TBillingConfiguration.LoadClientBillingConfiguration"), {0}},
                                     {QStringLiteral("TBillingConfiguration.LoadGlobalBillingConfiguration"), {}}});
    // Split billing [booking number, client number]: the booking's row, the client's items and
    // the booking's charge-line assignments.
    RegisterBusinessObjectRetrieval(AServer, QStringLiteral("RetrieveSplitBillingConfigurations"),
                                    {{QStringLiteral("TSplitBillingBookingConfiguration.LoadByBookingID"), {0}},
                                     {QStringLiteral("TSplitBillingClientConfiguration.LoadByClientID"), {1}},
                                     {QStringLiteral("TSplitBillingBookingChargesConfiguration.LoadByBookingID"), {0}}});
}

void RegisterBusinessObjectRetrieval(TAppServer& AServer, const QString& AFunction,
                                     const QList<TBusinessObjectPart>& AParts)
{
    AServer.Services().Register(BusinessObjectRetrievalService, AFunction,
                                [AParts](TServiceContext& ctx, const QVariantList& args) {
        QVariantList reply{false};
        bool found = false;
        for (const TBusinessObjectPart& part : AParts) {
            const TCatalogueEntry entry = catalogueEntry(ctx, part.QueryName);
            QVariantList params;
            for (int i : part.ArgumentIndexes) {
                if (i < 0 || i >= args.size())
                    throw Exception(QStringLiteral("%1 needs argument %2").arg(ctx.Function).arg(i + 1));
                params.append(args[i]);
            }
            const TResultSet rs = runCatalogueQuery(ctx, entry, params);
            found = found || !rs.Rows.isEmpty();
            reply.append(QVariant(QVariantList{ResultSetToStream(rs, true), entry.ResolveTable, entry.ResolveKeys, entry.Sql}));
        }
        reply[0] = found;
        return QVariant(reply);
    }, TServiceRight::AnyUser());
}
