/*
 * Serves stored queries, revision stamps, sequence numbers and audit rows to clients, and lets a
 * group of stored queries be registered as one call. Datasets are asked for by name:
 * catalogueEntry reads the SQL from the queries table, runCatalogueQuery runs it with the caller's
 * values, and ResultSetToStream packs the rows. retrieveDataset adds a token that spares the
 * client an unchanged dataset, and updateRevision changes the stamp that goes into that token. The
 * functions made by RegisterBusinessObjectRetrieval run several stored queries in order and answer
 * them together.
 */
#include "AppServer/RetrievalServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "contracts/RetrievalContract.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QCryptographicHash>
#include <QUuid>

namespace {

namespace Retrieval = RetrievalContract;

// value() gives an invalid QVariant past the end of the list, so a missing argument is refused
// like a blank one. The text is returned untrimmed: blanks around a name stay part of it.
QString requiredText(const QVariantList& args, int i, const char* what)
{
    const QString text = args.value(i).toString();
    if (text.trimmed().isEmpty())
        throw Exception(QStringLiteral("A %1 is required").arg(QLatin1String(what)));
    return text;
}

// Gives a random 36-character key without braces, used for new rows and for a revision the caller
// left empty.
QString newKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// A row of the queries table. Running the query takes Sql alone; ResolveTable and ResolveKeys are
// passed on to the client beside the rows.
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
    // An unknown name throws, so callers can use the entry without checking it.
    if (rs.Rows.isEmpty())
        throw Exception(QStringLiteral("Cannot find query '%1'").arg(name));
    return {rs.Rows[0][0].toString(), rs.Rows[0][1].toString(), rs.Rows[0][2].toString()};
}

// The values carry no names, so their order in the list must be the order the stored SQL expects.
TResultSet runCatalogueQuery(TServiceContext& ctx, const TCatalogueEntry& entry, const QVariantList& params)
{
    TParamValues values;
    values.Values = params;
    return ctx.Server.Database().Run(ctx.Db, entry.Sql, values);
}

// The identifier is compared without lower(), unlike the name in catalogueEntry. A dataset that
// was never stamped gives an empty revision, which retrieveDataset hashes like any other.
QString storedRevision(TServiceContext& ctx, const QString& name)
{
    const TResultSet rs = ctx.Server.Database().RunNative(
        ctx.Db,
        QStringLiteral("SELECT COLLECTION_REVISION_NO FROM collection_revision WHERE COLLECTION_IDENTIFIER = ?"),
        {name});
    return rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString();
}

QVariant retrieveDataset(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = Retrieval::RetrieveDataset::Arg;
    const QString name = requiredText(args, Position(Arg::QueryName), "query name");
    const QVariant params = At(args, Arg::Params);
    // Absent or null parameters count as none. Other types are refused because toList() would turn
    // a number, for one, into an empty list and hide the mistake.
    if (params.isValid() && !params.isNull() && params.typeId() != QMetaType::QVariantList)
        throw Exception(QStringLiteral("The parameters must be an array"));
    const QString clientToken = At(args, Arg::RevisionToken).toString();

    // The query runs even when the client is up to date, since the token is made from its rows;
    // what an equal token saves is the transfer.
    const QByteArray stream =
        ResultSetToStream(runCatalogueQuery(ctx, catalogueEntry(ctx, name), params.toList()), true);
    // The token follows the rows themselves, so a change made without a stamp is seen too.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The stamp is hashed too, so updateRevision with a new value makes clients load the dataset
    // again even when its rows are the same.
    hash.addData(storedRevision(ctx, name).toUtf8());
    // The separator marks where the stamp ends: without it, stamp "1" before rows "23" and stamp
    // "12" before rows "3" would hash alike.
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(stream);
    const QString token = QString::fromLatin1(hash.result().toHex());
    // The token is 64 hex digits, so an empty client token cannot match and a first call gets the
    // rows. An unchanged dataset is answered by the single element false, without rows or token.
    if (token == clientToken)
        return QVariant(QVariantList{false});
    return QVariant(
        Packed<Retrieval::RetrieveDataset::Reply>({{Retrieval::RetrieveDataset::Reply::Changed, true},
                                                   {Retrieval::RetrieveDataset::Reply::Rows, stream},
                                                   {Retrieval::RetrieveDataset::Reply::RevisionToken, token}}));
}

QVariant updateRevision(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = Retrieval::UpdateRevision::Arg;
    const QString name = requiredText(args, Position(Arg::DatasetName), "dataset name");
    QString revision = At(args, Arg::Revision).toString();
    // The stamp made here is returned below, so the caller learns which one was stored.
    if (revision.isEmpty())
        revision = newKey();
    // ON CONFLICT needs a unique index on COLLECTION_IDENTIFIER. For an identifier already there
    // only the revision changes; the row keeps its first key and the new one is dropped.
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
    using Arg = Retrieval::NextSequence::Arg;
    const QString name = requiredText(args, Position(Arg::SequenceName), "sequence name");
    const QString prefix = At(args, Arg::Prefix).toString();
    // Prefix "INV" and number 42 give "INV42", without padding. The prefix is no part of the
    // counter's name, so calls with different prefixes share one run of numbers.
    return QVariant(prefix + QString::number(NextSequenceNumber(ctx, name)));
}

QVariant logAudit(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = Retrieval::LogAudit::Arg;
    // The values are read by position, so a list of another length is refused before a row is
    // written.
    if (args.size() != CountOf<Arg>())
        throw Exception(QStringLiteral("An audit row takes %1 values, not %2").arg(CountOf<Arg>()).arg(args.size()));
    auto text = [&](Arg AArg) { return At(args, AArg).toString(); };
    // The values must keep the order of the 18 columns, whose names differ from the arguments in
    // places: ResultMessage goes to ERRORMSG, ExtraTextB to AUTHCODE and ExtraTextA to EXTRATEXT.
    // The time is taken here and SESSION_USER_NAME from the context, while USERID is what the
    // caller sent.
    ctx.Server.Database().RunNative(
        ctx.Db,
        QStringLiteral(
            "INSERT INTO AUDIT (AUDIT_PKEY, DATETIME, USERID, ITEMNAME, SITEID, TOPIC, TOPICID, MESSAGESTR, "
            "SUCCESS, ERRORMSG, AUTHCODE, EXTRATEXT, FULLNAME, INITIALS, FORMCAPTION, COMPCAPTION, ROLENAME, "
            "SESSION_USER_NAME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {newKey(), QVariant::fromValue(Now()), text(Arg::UserId), text(Arg::ItemName), text(Arg::SiteId),
         text(Arg::Topic), text(Arg::TopicId), text(Arg::Message), At(args, Arg::Success).toBool(),
         text(Arg::ResultMessage), text(Arg::ExtraTextB), text(Arg::ExtraTextA), text(Arg::UserName),
         text(Arg::Initials), text(Arg::FormCaption), text(Arg::CompCaption), text(Arg::RoleName), ctx.User});
    return QVariant(true);
}

} // namespace

// A new name starts at 1, and a later call adds 1 to the stored value. RETURNING hands back the
// number this very statement wrote; a separate SELECT could read one that another caller has taken
// since. The conflict clause needs a unique index on sequence_name.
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
    services.Register(Retrieval::RetrieveDataset::Call, retrieveDataset, TServiceRight::AnyUser());
    services.Register(Retrieval::UpdateRevision::Call, updateRevision,
                      TServiceRight::AnyOf({QStringLiteral("@daily")}));
    services.Register(Retrieval::NextSequence::Call, nextSequence, TServiceRight::AnyOf({QStringLiteral("@daily")}));
    services.Register(Retrieval::LogAudit::Call, logAudit, TServiceRight::AnyUser());

    // The billing objects of a booking [booking number, client number]: its schedule, then
    // the schedule and the billing configurations of the booking, the client and GLOBAL.
    namespace Objects = Retrieval::BusinessObjects;
    // The contract's argument positions become indexes into the call's argument list, which the
    // parts below refer to.
    const int scheduleBooking = Position(Objects::BookingBillingSchedule::Arg::BookingNo);
    const int scheduleClient = Position(Objects::BookingBillingSchedule::Arg::ClientNo);
    // The order of this list is the order of the packages in the reply: these seven parts fill
    // elements 1 to 7, after the found flag. Moving or inserting a part shifts what the client
    // reads by position. An empty index list runs its query without parameters.
    RegisterBusinessObjectRetrieval(
        AServer, Objects::BookingBillingSchedule::Call.Function(),
        {{QStringLiteral("TSchedule.LoadBookingSchedule"), {scheduleBooking}},
         {QStringLiteral("TScheduleConfiguration.LoadBookingScheduleConfiguration"), {scheduleBooking}},
         {QStringLiteral("TScheduleConfiguration.LoadClientScheduleConfiguration"), {scheduleClient}},
         {QStringLiteral("TScheduleConfiguration.LoadGlobalScheduleConfiguration"), {}},
         {QStringLiteral("TBillingConfiguration.LoadBookingBillingConfiguration"), {scheduleBooking}},
         {QStringLiteral("TBillingConfiguration.LoadClientBillingConfiguration"), {scheduleClient}},
         {QStringLiteral("TBillingConfiguration.LoadGlobalBillingConfiguration"), {}}});
    // Of a client [client id]: the schedule configurations of the client and GLOBAL, then the
    // billing configurations of the client and GLOBAL.
    const int client = Position(Objects::ClientSchedules::Arg::ClientId);
    // The client id is the one argument used here, and the four packages fill elements 1 to 4.
    RegisterBusinessObjectRetrieval(
        AServer, Objects::ClientSchedules::Call.Function(),
        {{QStringLiteral("TScheduleConfiguration.LoadClientScheduleConfiguration"), {client}},
         {QStringLiteral("TScheduleConfiguration.LoadGlobalScheduleConfiguration"), {}},
         {QStringLiteral("TBillingConfiguration.LoadClientBillingConfiguration"), {client}},
         {QStringLiteral("TBillingConfiguration.LoadGlobalBillingConfiguration"), {}}});
    // Split billing [booking number, client number]: the booking's row, the client's items and
    // the booking's charge-line assignments.
    const int splitBooking = Position(Objects::SplitBillingConfigurations::Arg::BookingNo);
    const int splitClient = Position(Objects::SplitBillingConfigurations::Arg::ClientNo);
    // The first and third part take the same booking number but run different stored queries, so
    // they stay separate packages.
    RegisterBusinessObjectRetrieval(
        AServer, Objects::SplitBillingConfigurations::Call.Function(),
        {{QStringLiteral("TSplitBillingBookingConfiguration.LoadByBookingID"), {splitBooking}},
         {QStringLiteral("TSplitBillingClientConfiguration.LoadByClientID"), {splitClient}},
         {QStringLiteral("TSplitBillingBookingChargesConfiguration.LoadByBookingID"), {splitBooking}}});
}

// Registers AFunction as a handler that runs the parts in order and answers a found flag followed
// by one package per part. The handler holds its own copy of AParts, because it is called after
// the caller's list is gone. An exception in one part fails the whole call, so no partial reply is
// sent.
void RegisterBusinessObjectRetrieval(TAppServer& AServer, const QString& AFunction,
                                     const QList<TBusinessObjectPart>& AParts)
{
    AServer.Services().Register(
        QString::fromLatin1(Retrieval::BusinessObjects::Service), AFunction,
        [AParts](TServiceContext& ctx, const QVariantList& args) {
            using Reply = Retrieval::BusinessObjects::Reply;
            using Package = Retrieval::BusinessObjects::Package;
            // This first element holds the place of the found flag, whose value is known after the
            // loop.
            QVariantList reply{false};
            bool found = false;
            for (const TBusinessObjectPart& part : AParts) {
                // The catalogue is read at call time, so a changed stored query takes effect
                // without registering again, and a missing one shows at the call and not at
                // start-up.
                const TCatalogueEntry entry = catalogueEntry(ctx, part.QueryName);
                QVariantList params;
                for (int i : part.ArgumentIndexes) {
                    // Indexes count from 0 and the message from 1: index 1 with a single argument
                    // sent reports "needs argument 2". Arguments that no part refers to are
                    // ignored.
                    if (i < 0 || i >= args.size())
                        throw Exception(QStringLiteral("%1 needs argument %2").arg(ctx.Function).arg(i + 1));
                    params.append(args[i]);
                }
                const TResultSet rs = runCatalogueQuery(ctx, entry, params);
                // One part with rows is enough to set the flag. A part without rows still gets its
                // package below, so the later ones keep their positions.
                found = found || !rs.Rows.isEmpty();
                reply.append(QVariant(Packed<Package>({{Package::Rows, ResultSetToStream(rs, true)},
                                                       {Package::ResolveTable, entry.ResolveTable},
                                                       {Package::ResolveKeys, entry.ResolveKeys},
                                                       {Package::Sql, entry.Sql}})));
            }
            reply[Position(Reply::Found)] = found;
            return QVariant(reply);
        },
        TServiceRight::AnyUser());
}
