/*
 * Serves the allocation charts from the booking and vehicle tables. For one chart a client fetches
 * both tables whole, then either polls with the stamps it holds or subscribes a node, to which the
 * commit listener publishes changes through the message hub. Polls and pushes share the same
 * change queries and typed rows; the subscription table keeps each node's stamps, and TPushState
 * the clock this server last pushed up to. The banded chart instead gets one row per vehicle, with
 * strings of half-day segments worked out from its hires. Two more services move a booking's
 * vehicle row and reject a central-reservation booking, each in a transaction.
 */
#include "AppServer/AllocationChartServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "AppServer/ServerConnection.h"
#include "AppServer/ServerTransaction.h"
#include "AppServer/ServiceArgs.h"
#include "AppServer/BookingServices.h"
#include "AppServer/RecordSites.h"
#include "AppServer/ServerRights.h"
#include "contracts/AllocChartDataContract.h"
#include "contracts/AllocChartServiceContract.h"
#include "contracts/AllocationChartContract.h"
#include "contracts/EventMessageContract.h"
#include "middleware/mwVariantCodec.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"
#include "vcl/ScopeExit.h"

#include <QHash>
#include <QMutex>
#include <QUuid>

#include <cmath>
#include <memory>

namespace {

namespace Chart = AllocationChartContract;

// A client that holds no stamps yet (1900-01-01 00:00, or earlier) is sent the whole tables.
constexpr double NoStamp = 2.0;
// Rows of each table in one pushed event: a large change goes out in several events, each
// well inside the hub's message limit.
constexpr int RowsPerPush = 500;

// One column of a chart table, pairing what the client's table declares with the SQL that fills
// it. The name never enters the SQL: selectList joins the expressions and typedRows matches values
// to names by position alone.
struct TChartColumn
{
    const char* Name;
    TFieldType Type;
    // Given for strings; date and integer columns carry 0.
    int Size;
    const char* Expression;
};

// The chart status: the booking's when it is cancelled or an enquiry (so that clients drop the
// row), a vehicle off the road or a possible extension on hire, else the vehicle row's.
#define QV_CHART_STATUS                                                                                   \
    "CASE WHEN trim(coalesce(b.\"Status\", '')) IN ('CANCELLED', 'ENQUIRY') THEN b.\"Status\" "           \
    "WHEN coalesce(bv.VOR, 0) <> 0 THEN 'VOR' "                                                           \
    "WHEN coalesce(bv.\"Possible Extension\", 0) <> 0 AND trim(coalesce(bv.\"Status\", '')) = 'ON HIRE' " \
    "THEN 'POSEXT' ELSE coalesce(bv.\"Status\", b.\"Status\") END"

// The expressions rely on the aliases bv, b, c and vs that bookingsSelect sets up. O_UPDATEDAT
// must stay last, because typedRows takes the stamp from there. It is the later of two stamps:
// 46000.2 on the booking and 46000.5 on its vehicle row give 46000.5, and if neither has one it is
// null.
const TChartColumn BookingColumns[] = {
    {"O_BKVEH", ftString, 10, "bv.\"BKVeh\""},
    {"O_BookingNo", ftString, 10, "b.\"Booking No\""},
    {"O_Name", ftString, 100, "c.\"Name\""},
    {"O_Status", ftString, 15, QV_CHART_STATUS},
    {"O_REGISTRATIONNO", ftString, 20, "bv.\"RegistrationNo\""},
    {"O_PUDate", ftDateTime, 0, "bv.\"PUDate\""},
    {"O_PUTime", ftString, 8, "bv.\"PUTime\""},
    {"O_ReturnDate", ftDateTime, 0, "bv.\"ReturnDate\""},
    {"O_ReturnTime", ftString, 8, "bv.\"ReturnTime\""},
    {"O_PUSITE", ftString, 20, "bv.\"PUSite\""},
    {"O_RETURNSITE", ftString, 20, "bv.\"ReturnSite\""},
    {"O_LOCKED", ftInteger, 0, "coalesce(bv.\"Lock Allocated Reg No\", 0)"},
    {"O_REQUIRED_GROUP", ftString, 20, "b.\"Required Group\""},
    {"O_CONTACT_PHONE", ftString, 15, "b.\"Contact Telephone No\""},
    {"O_CONTACT_EXT", ftString, 5, "b.\"Contact Ext No\""},
    {"O_BEST_FIT_REG_NO", ftString, 20, "bv.BEST_FIT_REG_NO"},
    {"O_LOCK_REASON_ID", ftString, 38, "bv.BOOKING_LOCK_REASON_ID"},
    {"O_EXPECTED_MILEAGE", ftInteger, 0, "bv.\"Expected Mileage\""},
    {"O_PREDICTED_MILEAGE", ftInteger, 0, "vs.\"Predicted Miles\""},
    {"O_UPDATEDAT", ftDateTime, 0,
     "CASE WHEN coalesce(b.UPDATEDAT, 0) > coalesce(bv.UPDATEDAT, 0) THEN b.UPDATEDAT ELSE bv.UPDATEDAT END"},
};

// Uses the aliases v, vs and g of vehiclesSelect, and again keeps the stamp last. A vehicle
// without a statistics row still appears, with null status and odometer and with its own stamp as
// CacheDT.
const TChartColumn VehicleColumns[] = {
    {"RegistrationNo", ftString, 20, "v.\"Registration No\""},
    {"VGroup", ftString, 20, "v.\"Group\""},
    {"CurrentSite", ftString, 20, "v.\"Current Site\""},
    {"BaseSite", ftString, 20, "v.\"Base Site\""},
    {"VDescription", ftString, 50, "v.\"Model\""},
    {"VStatus", ftString, 12, "vs.\"Status\""},
    {"Pool_Car", ftInteger, 0, "coalesce(v.\"Pool Car\", 0)"},
    {"Cross_Hire", ftInteger, 0, "coalesce(v.\"Cross Hire\", 0)"},
    {"tracker_fitted", ftInteger, 0, "coalesce(v.TRACKER_FITTED, 0)"},
    // No vehicle carries a priority yet: every row has the neutral one.
    {"prioritiser_value", ftInteger, 0, "100"},
    {"VCategory", ftString, 38, "g.\"Category ID\""},
    {"OffFleetDate", ftDateTime, 0, "v.\"Exit Date\""},
    {"OnFleetDate", ftDateTime, 0, "v.\"Entry Date\""},
    {"CURRENT_REG_NO", ftString, 20, "v.CURRENT_REG_NO"},
    {"estimated_tracker_odometer", ftInteger, 0, "vs.ESTIMATED_TRACKER_ODOMETER"},
    {"CacheDT", ftDateTime, 0,
     "CASE WHEN coalesce(v.UPDATEDAT, 0) > coalesce(vs.UPDATEDAT, 0) THEN v.UPDATEDAT ELSE vs.UPDATEDAT END"},
};

// The array's length is part of the parameter's type, so the list covers exactly the columns that
// typedRows later walks for the same array.
template <size_t N>
QString selectList(const TChartColumn (&AColumns)[N])
{
    QStringList parts;
    for (const TChartColumn& c : AColumns)
        parts.append(QLatin1String(c.Expression));
    return parts.join(QStringLiteral(", "));
}

QString bookingsSelect(const QString& AWhere)
{
    // Client and statistics are outer joins, so a booking without a client or a row without a
    // vehicle is kept with nulls. Both texts go through one arg call, which fills %1 and %2 in a
    // single pass and so leaves any percent sign inside the inserted SQL alone.
    return QStringLiteral(
               "SELECT %1 FROM \"BookVehicle\" bv JOIN \"Booking\" b ON b.\"Booking No\" = bv.\"BookingNo\" "
               "LEFT JOIN \"Client\" c ON c.\"Client No\" = b.\"Client No\" "
               "LEFT JOIN \"Vehicle Stats\" vs ON vs.\"Registration No\" = bv.\"RegistrationNo\" WHERE %2")
        .arg(selectList(BookingColumns), AWhere);
}

QString vehiclesSelect(const QString& AWhere)
{
    // AWhere may use the aliases v, vs and g; the outer joins keep vehicles that have no
    // statistics or an unknown group.
    return QStringLiteral(
               "SELECT %1 FROM \"Vehicle\" v LEFT JOIN \"Vehicle Stats\" vs ON vs.\"Registration No\" = "
               "v.\"Registration No\" "
               "LEFT JOIN \"Group\" g ON g.\"Group\" = v.\"Group\" WHERE %2")
        .arg(selectList(VehicleColumns), AWhere);
}

// The rows of one table, typed as the client's table declares them.
struct TChartRows
{
    TResultSet Rows;
    double HighestStamp = 0; // 0: no row holds a stamp
};

// Turns raw database values into the column types, since a backend may hand dates and flags over
// as plain numbers. ARaw must come from a select built on the same column array, as cells are
// matched by index. Row order is kept, and the highest stamp is gathered on the way for the
// caller's next delta.
template <size_t N>
TChartRows typedRows(const TResultSet& ARaw, const TChartColumn (&AColumns)[N])
{
    TChartRows out;
    for (const TChartColumn& c : AColumns)
        out.Rows.Columns.append({QLatin1String(c.Name), c.Type, c.Size});
    // A typed null pointer stands for null in each cell, whatever the column's type, so a null
    // date does not turn into day 0.
    const QVariant null = QVariant::fromValue(nullptr);
    for (const QVariantList& raw : ARaw.Rows) {
        QVariantList row;
        row.reserve(int(N));
        for (size_t i = 0; i < N; ++i) {
            const QVariant v = raw.value(int(i));
            if (!v.isValid() || v.isNull()) {
                row.append(null);
                continue;
            }
            switch (AColumns[i].Type) {
            case ftDateTime: row.append(QVariant::fromValue(TDateTime(NumberOf(v)))); break;
            // The cast drops any fraction, so 12.7 becomes 12.
            case ftInteger: row.append(QVariant(qint64(NumberOf(v)))); break;
            default: row.append(v.toString()); break;
            }
        }
        // The stamp is each table's last column.
        const QVariant stamp = row.last();
        // A null stamp fails the type test and leaves the highest stamp as it was.
        if (stamp.metaType() == QMetaType::fromType<TDateTime>())
            out.HighestStamp = qMax(out.HighestStamp, stamp.value<TDateTime>().Value());
        out.Rows.Rows.append(std::move(row));
    }
    return out;
}

TChartRows wholeBookings(TServiceContext& ctx)
{
    // The select list gives the status expression no alias, so the condition repeats the whole
    // expression instead of naming the column.
    return typedRows(RunStatement(ctx, bookingsSelect(QStringLiteral("trim(coalesce(" QV_CHART_STATUS
                                                                     ", '')) NOT IN ('CANCELLED', 'ENQUIRY')"))),
                     BookingColumns);
}

TChartRows wholeVehicles(TServiceContext& ctx)
{
    // A vehicle without a statistics row has an empty status here and is therefore included.
    return typedRows(
        RunStatement(ctx, vehiclesSelect(QStringLiteral("trim(coalesce(vs.\"Status\", '')) <> 'OFF_FLEET'"))),
        VehicleColumns);
}

// Changed after the stamp: a booking vehicle row, or the booking it belongs to. Cancelled,
// enquiry and off-fleet rows come too, so that clients drop them.
TChartRows changedBookings(TServiceContext& ctx, double AStamp)
{
    // A row's own change and a change of its booking both count, matching O_UPDATEDAT, which is
    // the later of the two. Were one half of the union dropped, an edit to the booking alone would
    // never reach clients. The comparison is strict, so rows stamped exactly at AStamp are not
    // sent again.
    return typedRows(
        RunStatement(
            ctx,
            bookingsSelect(QStringLiteral(
                "bv.\"BKVeh\" IN (SELECT \"BKVeh\" FROM \"BookVehicle\" WHERE UPDATEDAT > :s1 UNION "
                "SELECT x.\"BKVeh\" FROM \"BookVehicle\" x JOIN \"Booking\" y ON y.\"Booking No\" = x.\"BookingNo\" "
                "WHERE y.UPDATEDAT > :s2)")),
            {AStamp, AStamp}),
        BookingColumns);
}

TChartRows changedVehicles(TServiceContext& ctx, double AStamp)
{
    // The same scheme as for bookings: a change in either the vehicle or its statistics brings the
    // joined row, and the stamp is bound once for each half of the union.
    return typedRows(
        RunStatement(ctx,
                     vehiclesSelect(QStringLiteral(
                         "v.\"Registration No\" IN (SELECT \"Registration No\" FROM \"Vehicle\" WHERE UPDATEDAT > :s1 "
                         "UNION SELECT \"Registration No\" FROM \"Vehicle Stats\" WHERE UPDATEDAT > :s2)")),
                     {AStamp, AStamp}),
        VehicleColumns);
}

QVariant stamp(double AValue)
{
    return QVariant::fromValue(TDateTime(AValue));
}

// Encodes the rows from AFrom on, at most ACount of them, or all when ACount is negative. A start
// at or past the end gives null rather than an empty table. With 1,200 rows, AFrom 1000 and ACount
// 500 yield the last 200, and AFrom 1500 yields null.
QVariant streamOrNull(const TResultSet& ARows, int AFrom = 0, int ACount = -1)
{
    if (ARows.Rows.isEmpty() || AFrom >= ARows.Rows.size())
        return QVariant::fromValue(nullptr);
    if (AFrom == 0 && (ACount < 0 || ACount >= ARows.Rows.size()))
        return ResultSetToStream(ARows, true);
    // The slice carries the full column list, so each piece can be decoded by itself.
    TResultSet part;
    part.Columns = ARows.Columns;
    part.Rows = ARows.Rows.mid(AFrom, ACount);
    return ResultSetToStream(part, true);
}

// The clock is one database row shared by all servers on it, and it is on the same scale as the
// UPDATEDAT stamps it is compared with. A missing row reads as 0.
double clockOf(TServiceContext& ctx)
{
    const TResultSet rs = ctx.Server.Database().RunNative(
        ctx.Db, QStringLiteral("SELECT chart_stamp FROM chart_clock WHERE clock_id = 1"), {});
    return rs.Rows.isEmpty() ? 0 : NumberOf(rs.Rows[0].value(0));
}

QVariant fullReply(TServiceContext& ctx)
{
    // Read before the rows: whatever commits after it draws a higher stamp, so a delta from
    // here misses nothing (rows read twice are merged again, harmlessly).
    const double clock = clockOf(ctx);
    const TChartRows bookings = wholeBookings(ctx);
    const TChartRows vehicles = wholeVehicles(ctx);
    using R = Chart::Reply;
    // Both stamps are the clock, not the rows' highest stamp, and both tables are sent as streams
    // even when empty, where a delta would send null.
    return Packed<R>({{R::Kind, int(Chart::Kind::Full)},
                      {R::BookingsStamp, stamp(clock)},
                      {R::VehiclesStamp, stamp(clock)},
                      {R::Bookings, ResultSetToStream(bookings.Rows, true)},
                      {R::Vehicles, ResultSetToStream(vehicles.Rows, true)}});
}

// A missing or null stamp becomes 0, which lies below NoStamp and so counts as holding nothing
// yet.
double stampArg(const QVariantList& AArgs, int AIndex)
{
    const QVariant v = AArgs.value(AIndex);
    if (!v.isValid() || v.isNull())
        return 0;
    return DateArg(AArgs, AIndex).Value();
}

// The new stamps come from the rows sent, and qMax keeps them from falling below the client's own.
// A client at 46000.5 that gets a row stamped 46000.75 moves to 46000.75; with no rows it stays at
// 46000.5 and gets null for the table.
QVariant deltaReply(const TChartRows& ABookings, const TChartRows& AVehicles, double ABookingsStamp,
                    double AVehiclesStamp)
{
    using R = Chart::Reply;
    return Packed<R>({{R::Kind, int(Chart::Kind::Delta)},
                      {R::BookingsStamp, stamp(qMax(ABookingsStamp, ABookings.HighestStamp))},
                      {R::VehiclesStamp, stamp(qMax(AVehiclesStamp, AVehicles.HighestStamp))},
                      {R::Bookings, streamOrNull(ABookings.Rows)},
                      {R::Vehicles, streamOrNull(AVehicles.Rows)}});
}

// The node id is the subscription's key and the target of its events, so an empty one, or one over
// 100 characters after trimming, raises an exception instead of being stored.
QString nodeArg(const QVariantList& AArgs, int AIndex)
{
    const QString node = TextArg(AArgs, AIndex).trimmed();
    if (node.isEmpty() || node.size() > 100)
        throw Exception(QStringLiteral("A subscription needs the node id of the client's event engine"));
    return node;
}

// One event of the engine's wire form: global, of the update type, its event data naming the
// node, its one value the reply.
QByteArray updateEvent(const QString& ANode, const QVariant& AReply)
{
    using P = EventMessageContract::Element;
    using H = EventMessageContract::Header;
    // Each call draws a new event id, so the pieces of a split push are separate events. The node
    // appears both in the event data here and as the target below.
    const QVariantList header = Packed<H>({
        {H::FormatVersion, QVariant::fromValue<uchar>(uchar(EventMessageContract::FormatVersion))},
        {H::EventID, QUuid::createUuid().toString(QUuid::WithBraces).toUpper()},
        {H::EventType, Chart::UpdateEventType},
        {H::EventSubType, 0},
        {H::EventData, ANode},
        {H::ProviderID, 0},
        {H::Scope, QVariant::fromValue<uchar>(uchar(2))},
        {H::ErrorText, QString()},
        {H::ProcessCount, 0},
        {H::Reserved, QVariant()},
    });
    // The reply is wrapped in a list of its own, so that it arrives as one argument and is not
    // spread over several.
    return TMWVariantCodec::Encode(Packed<P>({{P::Subject, QString::fromLatin1(EventMessageContract::GlobalSubject)},
                                              {P::Target, ANode},
                                              {P::Args, QVariantList{AReply}},
                                              {P::Data, QByteArray()},
                                              {P::Header, QVariant(header)}}));
}

// What one server remembers between commits: the clock it last pushed up to.
struct TPushState
{
    // Guards PushedClock only; it is not held while pushing, so a slow hub does not make other
    // commits wait on it.
    QMutex Mutex;
    // Starts below any clock value, so the first commit after a start gets past the check even
    // when the clock reads 0.
    double PushedClock = -1;
};

// The node's changes since the stamps it was last sent, under its subscription row's lock
// (any server of the database may push at once: the second waits and starts from the first's
// stamps, so events reach the node in the order of the changes).
void pushToNode(TServiceContext& ctx, TMWNatsConnection& AHub, const QString& ANode)
{
    TServerDatabase& database = ctx.Server.Database();
    // The transaction spans reading the stamps, publishing and storing the new stamps; the row
    // lock lasts exactly that long.
    database.Begin(ctx.Db);
    // Covers each way out that does not commit, exceptions included, until it is dismissed.
    auto rollback = ScopeExit([&] { database.Rollback(ctx.Db); });
    // Only PostgreSQL is given the row lock clause; for another backend the query runs without it.
    const QString lock = database.Backend() == TSqlBackend::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
    const TResultSet row = database.RunNative(
        ctx.Db,
        QStringLiteral("SELECT bookings_stamp, vehicles_stamp FROM alloc_chart_subscription WHERE node_id = ?") + lock,
        {ANode});
    // The node may have unsubscribed between the listing in pushAfterCommit and this read. The
    // guard then ends the transaction.
    if (row.Rows.isEmpty())
        return;
    const double bookingsStamp = NumberOf(row.Rows[0].value(0));
    const double vehiclesStamp = NumberOf(row.Rows[0].value(1));
    const TChartRows bookings = changedBookings(ctx, bookingsStamp);
    const TChartRows vehicles = changedVehicles(ctx, vehiclesStamp);
    // Rounds up, by the longer table. With 1,200 bookings and 30 vehicles this is (1200 + 499) /
    // 500 = 3 events: the first carries 500 bookings and all 30 vehicles, the second 500 bookings,
    // the third 200, and the last two have null for the vehicles.
    const int events =
        (int(qMax(bookings.Rows.Rows.size(), vehicles.Rows.Rows.size())) + RowsPerPush - 1) / RowsPerPush;
    // Nothing changed for this node, so its stamps stay and the commit merely lets the lock go.
    if (events == 0) {
        database.Commit(ctx.Db);
        rollback.Dismiss();
        return;
    }
    using R = Chart::Reply;
    for (int i = 0; i < events; ++i) {
        // Each event of a split push carries the stamps of the whole change, not those of its own
        // piece.
        const QVariant reply = Packed<R>({{R::Kind, int(Chart::Kind::Delta)},
                                          {R::BookingsStamp, stamp(qMax(bookingsStamp, bookings.HighestStamp))},
                                          {R::VehiclesStamp, stamp(qMax(vehiclesStamp, vehicles.HighestStamp))},
                                          {R::Bookings, streamOrNull(bookings.Rows, i * RowsPerPush, RowsPerPush)},
                                          {R::Vehicles, streamOrNull(vehicles.Rows, i * RowsPerPush, RowsPerPush)}});
        AHub.Publish(QString::fromLatin1(EventMessageContract::GlobalSubject), updateEvent(ANode, reply));
    }
    // At the hub before the lock is let go: a second server's events follow these.
    AHub.Flush();
    // Stored only after the flush: if anything fails before the commit, the old stamps remain and
    // the next push sends the same rows again.
    database.RunNative(
        ctx.Db,
        QStringLiteral("UPDATE alloc_chart_subscription SET bookings_stamp = ?, vehicles_stamp = ? WHERE node_id = ?"),
        {qMax(bookingsStamp, bookings.HighestStamp), qMax(vehiclesStamp, vehicles.HighestStamp), ANode});
    database.Commit(ctx.Db);
    rollback.Dismiss();
}

// The subscriptions this server took for sessions that have ended (a client that quit or was
// cut off without unsubscribing) are dropped.
void dropEndedSubscriptions(TServiceContext& ctx)
{
    // Limited to this server's own subscriptions, because only its own session list can tell
    // whether their sessions still live; another server's tokens would look ended here. The delete
    // repeats the server id, so a node that has meanwhile subscribed through another server keeps
    // its row.
    const TResultSet own = ctx.Server.Database().RunNative(
        ctx.Db, QStringLiteral("SELECT node_id, session_token FROM alloc_chart_subscription WHERE server_id = ?"),
        {ctx.Server.ServerID()});
    for (const QVariantList& row : own.Rows)
        if (!ctx.Server.Sessions().Find(row.value(1).toString()))
            ctx.Server.Database().RunNative(
                ctx.Db, QStringLiteral("DELETE FROM alloc_chart_subscription WHERE node_id = ? AND server_id = ?"),
                {row.value(0).toString(), ctx.Server.ServerID()});
}

// Runs after commits and sends each subscribed node what it lacks, including nodes that subscribed
// through other servers. Most of the work is avoided by comparing the chart clock with the last
// one pushed, so commits that left the chart alone cost one small query.
void pushAfterCommit(TServiceContext& ctx, TPushState& AState)
{
    TMWNatsConnection* hub = ctx.Server.Messaging();
    if (!hub)
        return; // without a hub clients poll
    // Read before the pushes and remembered after them. If it reads 5 and another commit raises it
    // to 6 meanwhile, 5 is stored, and the listener call for that commit still finds 6 to be new.
    const double clock = clockOf(ctx);
    {
        // Two commits may both pass this test and push at the same time; the per-node lock and
        // stamps in pushToNode then put them in order.
        QMutexLocker lock(&AState.Mutex);
        if (clock <= AState.PushedClock)
            return;
    }
    dropEndedSubscriptions(ctx);
    const TResultSet nodes =
        ctx.Server.Database().RunNative(ctx.Db, QStringLiteral("SELECT node_id FROM alloc_chart_subscription"), {});
    for (const QVariantList& node : nodes.Rows) {
        // Caught per node, so one failure does not keep the remaining nodes from their events.
        try {
            pushToNode(ctx, *hub, node.value(0).toString());
        } catch (const std::exception& e) {
            // The node hears of these rows with the next push, which starts from its stamps.
            qCWarning(lcServer).noquote() << "The allocation chart's push to" << node.value(0).toString()
                                          << "failed:" << QString::fromUtf8(e.what());
        }
    }
    QMutexLocker lock(&AState.Mutex);
    // A concurrent call may have stored a higher clock already, and qMax keeps it from being set
    // back.
    AState.PushedClock = qMax(AState.PushedClock, clock);
}

// --- the banded charts' segments ("ALLOCCHART" "GETDATA")

namespace Banded = AllocChartDataContract;

// A time of day written "hh:nn" in minutes; any other text is 09:00, as the chart reads it.
int minutesOf(const QString& ATime)
{
    const QString t = ATime.trimmed();
    bool hoursOk = false, minutesOk = false;
    const int hours = t.left(2).toInt(&hoursOk);
    const int minutes = t.mid(3, 2).toInt(&minutesOk);
    // The length is tested first, so reading the third character cannot run past the end.
    // "14:45:00" gives 14 * 60 + 45 = 885, as text after the minutes is ignored; "9:30" has only
    // four characters and so becomes 540, as does "24:00".
    if (t.size() < 5 || t.at(2) != u':' || !hoursOk || !minutesOk || hours > 23 || minutes > 59)
        return 9 * 60;
    return hours * 60 + minutes;
}

struct THire
{
    // Day number times 1440 plus minutes of the day: day 46000 at 10:30 is 66,240,630.
    qint64 Start = 0, End = 0; // whole minutes since day 0
    QString Letter, StartSite, EndSite;
};

// The status letter of a booking vehicle row on the grid chart.
QString letterOf(const QString& AStatus, bool AVor, bool ALocked, bool AOutOfGroup, bool APossibleExtension)
{
    // The order of the tests is the order of precedence: the three flags hide the status, so a
    // locked row that is on hire shows L and not O, and a row both off the road and locked shows
    // V.
    if (AVor)
        return QStringLiteral("V");
    if (ALocked)
        return QStringLiteral("L");
    if (AOutOfGroup)
        return QStringLiteral("G");
    const QString status = AStatus.trimmed().toUpper();
    if (status == u"UNCONFIRMED")
        return QStringLiteral("U");
    if (status == u"BOOKING" || status == u"OVERDUE_PU")
        return QStringLiteral("B");
    if (status == u"CHECKING OUT")
        return QStringLiteral("T");
    // The extension flag matters only for these statuses; POSSIBLE EXT is X even without it.
    if (status == u"ON HIRE" || status == u"OVERDUE_CI" || status == u"POSSIBLE EXT")
        return APossibleExtension || status == u"POSSIBLE EXT" ? QStringLiteral("X") : QStringLiteral("O");
    if (status == u"RETURNED" || status == u"FINALISED")
        return QStringLiteral("R");
    if (status == u"CHECKED IN")
        return QStringLiteral("N");
    // Whatever status is not named above, an empty one included, ends up here.
    return QStringLiteral("K");
}

// Two characters for a half day at another site than the one fetched; blank for none or for it.
QString siteCode(const QString& ASite, const QString& AFetched)
{
    // The result has exactly two characters, which keeps the site string at two per segment: "A"
    // becomes "A~" and "ABC" becomes "AB". With no site fetched, every known site shows its code.
    const QString site = ASite.trimmed();
    if (site.isEmpty() || (!AFetched.isEmpty() && site == AFetched))
        return QStringLiteral("  ");
    return site.left(2).leftJustified(2, u'~');
}

struct TSegments
{
    QString Status, Chars, Sites;
};

// Walks the half days from AFirstDay and builds three strings in step, one character per half in
// Status and Chars and two in Sites, so that segment k is found by its index. AHires must be
// sorted by pick-up, since the last match wins; bandedData's query sees to that.
TSegments segmentsOf(const QList<THire>& AHires, double AFirstDay, double AOffFleet, const QString& AFetched)
{
    TSegments out;
    const qint64 first = qint64(std::floor(AFirstDay)) * 1440;
    // -1 means no exit date, for a value of 0 or less.
    const qint64 offFleet = AOffFleet > 0 ? qint64(std::floor(AOffFleet)) * 1440 : -1;
    for (int k = 0; k < Banded::Segments; ++k) {
        // Half-open spans of 720 minutes: k = 0 is the first day until noon, k = 3 the second day
        // from noon. A hire from 10:00 on the first day to 15:00 on the second covers k = 0 to 3
        // as start, during, during and end.
        const qint64 start = first + qint64(k) * 720, end = start + 720;
        const THire* hire = nullptr;
        for (const THire& h : AHires)
            if (h.Start < end && qMax(h.End, h.Start + 1) > start)
                hire = &h; // the later pick-up wins a half shared by two hires
        if (!hire) {
            // F marks free halves from midnight of the exit date on; a hire that runs past that
            // date still shows its own letter.
            out.Status += offFleet >= 0 && start >= offFleet ? QStringLiteral("F") : QStringLiteral(" ");
            out.Chars += QLatin1Char(Banded::SegmentFree);
            out.Sites += QStringLiteral("  ");
            continue;
        }
        // Both can hold for a hire within one half day, for example 08:00 to 11:00.
        const bool starts = hire->Start >= start && hire->Start < end;
        const bool ends = hire->End > start && hire->End <= end;
        out.Status += hire->Letter;
        out.Chars += QLatin1Char(starts && ends ? Banded::SegmentStartAndEnd
                                 : starts     ? Banded::SegmentStart
                                 : ends       ? Banded::SegmentEnd
                                              : Banded::SegmentDuring);
        // Only a half where the hire ends without also starting shows the return site; the start
        // and the halves between show the pick-up site.
        out.Sites += siteCode(ends && !starts ? hire->EndSite : hire->StartSite, AFetched);
    }
    return out;
}

// Builds the banded chart's answer from the vehicles that are new to the client, the hires around
// the asked dates, and the registrations deleted since its last call. Vehicles are picked by
// stamp, but a picked vehicle's segments are computed afresh in full, so the client can replace
// its row.
QVariant bandedData(TServiceContext& ctx, const QVariantList& args)
{
    using A = Banded::Arg;
    using R = Banded::Reply;
    const QVariant dateArg = args.value(Position(A::Date));
    if (!dateArg.isValid() || dateArg.isNull())
        throw Exception(QStringLiteral("A date is required"));
    // Drops any time of day, so that the segments begin at midnight.
    const double day = std::floor(DateArg(args, Position(A::Date)).Value());
    if (day <= 0)
        throw Exception(QStringLiteral("A date is required"));
    const double since = stampArg(args, Position(A::Stamp));
    const double deletedSince = stampArg(args, Position(A::DeletionStamp));
    const QString site = TextArg(args, Position(A::SiteId)).trimmed();
    // Read before the rows: whatever commits later draws a higher stamp.
    const double clock = clockOf(ctx);
    const bool whole = since <= Banded::NoStamp;
    // A vehicle counts as changed when its own row, its statistics, a booking row now on it or
    // that row's booking changed. Off-fleet vehicles are left out only in the whole fetch; in a
    // delta they come with their status.
    QString where = whole ? QStringLiteral("trim(coalesce(vs.\"Status\", '')) <> 'OFF_FLEET'")
                          : QStringLiteral(
                                "(v.UPDATEDAT > :s1 OR vs.UPDATEDAT > :s2 OR EXISTS (SELECT 1 FROM \"BookVehicle\" x "
                                "LEFT JOIN \"Booking\" y ON y.\"Booking No\" = x.\"BookingNo\" WHERE "
                                "x.\"RegistrationNo\" = v.\"Registration No\" AND (x.UPDATEDAT > :s3 OR y.UPDATEDAT > :s4)))");
    QVariantList values;
    // One value for each of :s1 to :s4, in that order.
    if (!whole)
        values = {since, since, since, since};
    if (!site.isEmpty()) {
        where += QStringLiteral(" AND v.\"Current Site\" = :site");
        // Must be appended after the stamps, because its condition comes last in the text. Without
        // a site, vehicles of all sites are fetched.
        values << site;
    }
    const TResultSet vehicles = RunStatement(
        ctx,
        QStringLiteral("SELECT v.\"Registration No\", CASE WHEN coalesce(v.UPDATEDAT, 0) > coalesce(vs.UPDATEDAT, 0) "
                       "THEN v.UPDATEDAT ELSE vs.UPDATEDAT END, v.\"Entry Date\", v.\"Exit Date\", v.\"Group\", "
                       "g.\"Category ID\", v.\"Base Site\", v.\"Current Site\", v.\"Model\", vs.\"Status\", "
                       "coalesce(v.\"Cross Hire\", 0), coalesce(v.\"Pool Car\", 0) FROM \"Vehicle\" v "
                       "LEFT JOIN \"Vehicle Stats\" vs ON vs.\"Registration No\" = v.\"Registration No\" "
                       "LEFT JOIN \"Group\" g ON g.\"Group\" = v.\"Group\" WHERE ")
            + where + QStringLiteral(" ORDER BY v.\"Registration No\""),
        values);
    // The hires of the 28 days, and a day either side for times that cross midnight.
    const TResultSet hires = RunStatement(
        ctx,
        QStringLiteral("SELECT bv.\"RegistrationNo\", bv.\"PUDate\", bv.\"PUTime\", bv.\"ReturnDate\", "
                       "bv.\"ReturnTime\", coalesce(bv.\"Status\", b.\"Status\"), coalesce(bv.VOR, 0), "
                       "coalesce(bv.\"Lock Allocated Reg No\", 0), b.\"Required Group\", "
                       "coalesce(bv.\"Possible Extension\", 0), bv.\"PUSite\", bv.\"ReturnSite\" "
                       "FROM \"BookVehicle\" bv JOIN \"Booking\" b ON b.\"Booking No\" = bv.\"BookingNo\" "
                       "WHERE coalesce(bv.\"RegistrationNo\", '') <> '' AND bv.\"PUDate\" <= :last AND "
                       "bv.\"ReturnDate\" >= :first AND upper(trim(coalesce(b.\"Status\", ''))) NOT IN "
                       "('CANCELLED', 'ENQUIRY') ORDER BY bv.\"PUDate\", bv.\"PUTime\""),
        {QVariant::fromValue(TDateTime(day + 29)), QVariant::fromValue(TDateTime(day - 1))});
    // Serves twice: as the set of fetched vehicles, by which the hires of others are skipped, and
    // as the group that a booking's required group is compared with.
    QHash<QString, QString> groups;
    for (const QVariantList& v : vehicles.Rows)
        groups.insert(v.value(0).toString(), v.value(4).toString().trimmed());
    QHash<QString, QList<THire>> byVehicle;
    for (const QVariantList& h : hires.Rows) {
        const QString registration = h.value(0).toString();
        if (!groups.contains(registration))
            continue;
        THire hire;
        // Only the whole day of the date column is used; the time comes from its own text column
        // and is 09:00 when that cannot be read.
        hire.Start = qint64(std::floor(NumberOf(h.value(1)))) * 1440 + minutesOf(h.value(2).toString());
        hire.End = qint64(std::floor(NumberOf(h.value(3)))) * 1440 + minutesOf(h.value(4).toString());
        const QString required = h.value(8).toString().trimmed();
        // A booking counts as out of group only when it names a group and that differs from the
        // vehicle's.
        hire.Letter = letterOf(h.value(5).toString(), NumberOf(h.value(6)) != 0, NumberOf(h.value(7)) != 0,
                               !required.isEmpty() && required != groups.value(registration),
                               NumberOf(h.value(9)) != 0);
        hire.StartSite = h.value(10).toString();
        hire.EndSite = h.value(11).toString();
        // Appending keeps the query's pick-up order, on which segmentsOf depends.
        byVehicle[registration].append(hire);
    }
    TResultSet rows;
    // Types, sizes and the contract's column names are three lists matched by index, and the row
    // built further down follows the same order. A new column has to go into all of them at the
    // same place, along with the count of 20 in the loop.
    const TFieldType types[] = {ftString,  ftDateTime, ftDateTime, ftDateTime, ftString,  ftString,  ftString,
                                ftString,  ftString,   ftString,   ftString,   ftString,  ftString,  ftInteger,
                                ftInteger, ftInteger,  ftInteger,  ftInteger,  ftInteger, ftInteger};
    const int sizes[] = {20, 0, 0, 0, 20, 38, 20, 20, 50, 12, Banded::Segments, Banded::Segments, 2 * Banded::Segments,
                         0,  0, 0, 0, 0,  0,  0};
    for (int i = 0; i < 20; ++i)
        rows.Columns.append({QLatin1String(Banded::Columns[i]), types[i], sizes[i]});
    const QVariant null = QVariant::fromValue(nullptr);
    // Keeps a missing date as null instead of making it day 0.
    auto date = [&null](const QVariant& AValue) {
        return AValue.isValid() && !AValue.isNull() ? QVariant::fromValue(TDateTime(NumberOf(AValue))) : null;
    };
    for (const QVariantList& v : vehicles.Rows) {
        const QString registration = v.value(0).toString();
        // A null exit date is passed as 0, which segmentsOf reads as still on the fleet. A vehicle
        // without hires gets an empty list and so only free segments.
        const TSegments segments =
            segmentsOf(byVehicle.value(registration), day, v.value(3).isNull() ? 0 : NumberOf(v.value(3)), site);
        // No vehicle carries a priority yet: every row has the neutral one.
        const int priority = 100;
        // The three zeros fill columns that are constant here, and the last column is the priority
        // with its sign turned.
        rows.Rows.append({registration, date(v.value(1)), date(v.value(2)), date(v.value(3)), v.value(4).toString(),
                          v.value(5).toString(), v.value(6).toString(), v.value(7).toString(), v.value(8).toString(),
                          v.value(9).toString(), segments.Status, segments.Chars, segments.Sites,
                          qint64(NumberOf(v.value(10))), qint64(NumberOf(v.value(11))), qint64(0), qint64(0), qint64(0),
                          qint64(priority), qint64(-priority)});
    }
    // A registration deleted and then added again is no longer deleted.
    const TResultSet deleted = ctx.Server.Database().RunNative(
        ctx.Db,
        QStringLiteral("SELECT registration_no, deleted_at FROM chart_deleted_vehicle d WHERE deleted_at > ? AND NOT "
                       "EXISTS (SELECT 1 FROM \"Vehicle\" v WHERE v.\"Registration No\" = d.registration_no)"),
        {deletedSince});
    // Deletions are kept apart from the rows and have a stamp of their own. The chosen site does
    // not narrow them.
    TResultSet deletions;
    deletions.Columns.append({QStringLiteral("RegistrationNo"), ftString, 20});
    double deletionStamp = 0;
    for (const QVariantList& d : deleted.Rows) {
        deletions.Rows.append({d.value(0).toString()});
        deletionStamp = qMax(deletionStamp, NumberOf(d.value(1)));
    }
    // Sent only when neither vehicles nor deletions are new; deletions alone still get a full
    // reply, with an empty row stream.
    if (rows.Rows.isEmpty() && deletions.Rows.isEmpty())
        return Packed<R>({{R::Status, QString::fromLatin1(Banded::StatusNoUpdates)}, {R::Stamp, QString()}});
    // The clock read before the queries becomes the client's next stamp, unless the client's own
    // is already higher. Without deletions their stamp is a plain 0 and their table null.
    return Packed<R>({{R::Status, QString::fromLatin1(Banded::StatusOK)},
                      {R::Stamp, stamp(qMax(clock, since))},
                      {R::Rows, ResultSetToStream(rows, true)},
                      {R::Unused, null},
                      {R::DeletionStamp, deletions.Rows.isEmpty() ? QVariant(0) : stamp(deletionStamp)},
                      {R::Deleted, deletions.Rows.isEmpty() ? null : ResultSetToStream(deletions, true)}});
}

// --- moving and rejecting bookings ("srvALLOCCHART")

namespace Counts = AllocChartServiceContract;

// A booking vehicle row onto another vehicle. Refused (false, nothing written): a row whose
// vehicle is locked, a booking that is no longer to go out, the vehicle it already has, a
// vehicle that does not exist or is off the fleet, and one with another hire over the same
// time. A row of a site outside the user's is refused by the rights model.
QVariant moveBooking(TServiceContext& ctx, const QVariantList& args)
{
    using A = Counts::MoveBooking::Arg;
    // Checks run from the cheap to the costly, and each refusal leaves before the commit at the
    // end. Both arguments are needed; a move to no vehicle is refused here.
    const QString key = TextArg(args, Position(A::BookVehicleId)).trimmed();
    const QString target = TextArg(args, Position(A::RegistrationNo)).trimmed();
    if (key.isEmpty() || target.isEmpty())
        return false;
    TServerTransaction transaction(ctx);
    const TResultSet row = RunStatement(
        ctx,
        QStringLiteral("SELECT bv.\"BookingNo\", coalesce(bv.\"RegistrationNo\", ''), coalesce(bv.\"Lock Allocated Reg "
                       "No\", 0), upper(trim(coalesce(b.\"Status\", ''))), bv.\"PUDate\", bv.\"PUTime\", "
                       "bv.\"ReturnDate\", bv.\"ReturnTime\", coalesce(bv.\"PUSite\", '') FROM \"BookVehicle\" bv "
                       "JOIN \"Booking\" b ON b.\"Booking No\" = bv.\"BookingNo\" WHERE bv.\"BKVeh\" = :k"),
        {key});
    if (row.Rows.isEmpty())
        return false;
    const QVariantList r = row.Rows.first();
    const QString bookingNo = r.value(0).toString();
    // Comes before the other refusals, so a user without rights to the booking's site learns
    // nothing of its state from the result.
    TRecordSites::RequireBooking(ctx, bookingNo);
    // With remote moves locked, a booking picked up at another site moves only for a holder of the item.
    const TResultSet setup = RunStatement(ctx, QStringLiteral("select LOCK_REMOTE_MOVE_BOOKING from Setup"), {});
    // With no Setup row, remote moves count as not locked.
    const bool remoteLocked = !setup.Rows.isEmpty() && NumberOf(setup.Rows.first().value(0)) != 0;
    if (remoteLocked && r.value(8).toString().trimmed() != TServerRights::HomeSite(ctx).trimmed()
        && !TServerRights::HoldsAny(ctx, {QStringLiteral("frmAllocChartVehicleUnit.MoveRemoteBooking")}))
        return false;
    const QString current = r.value(1).toString().trimmed();
    static const QStringList movable = {QStringLiteral("UNCONFIRMED"), QStringLiteral("BOOKING"),
                                        QStringLiteral("OVERDUE_PU"), QStringLiteral("CENTRAL")};
    // CHECKING OUT is not in the list, though unallocatedCount still counts it among the bookings
    // to go out.
    if (NumberOf(r.value(2)) != 0 || !movable.contains(r.value(3).toString()) || current == target)
        return false;
    const TResultSet vehicle = RunStatement(
        ctx,
        QStringLiteral("SELECT coalesce(vs.\"Status\", '') FROM \"Vehicle\" v LEFT JOIN \"Vehicle Stats\" vs ON "
                       "vs.\"Registration No\" = v.\"Registration No\" WHERE v.\"Registration No\" = :r"),
        {target});
    // A vehicle without a statistics row has an empty status and is accepted.
    if (vehicle.Rows.isEmpty() || vehicle.Rows.first().value(0).toString().trimmed().toUpper() == u"OFF_FLEET")
        return false;
    const qint64 start = qint64(std::floor(NumberOf(r.value(4)))) * 1440 + minutesOf(r.value(5).toString());
    const qint64 end = qint64(std::floor(NumberOf(r.value(6)))) * 1440 + minutesOf(r.value(7).toString());
    const TResultSet others = RunStatement(
        ctx,
        QStringLiteral("SELECT bv.\"PUDate\", bv.\"PUTime\", bv.\"ReturnDate\", bv.\"ReturnTime\" FROM "
                       "\"BookVehicle\" bv JOIN \"Booking\" b ON b.\"Booking No\" = bv.\"BookingNo\" WHERE "
                       "bv.\"RegistrationNo\" = :r AND bv.\"BKVeh\" <> :k AND upper(trim(coalesce(b.\"Status\", ''))) "
                       "NOT IN ('CANCELLED', 'ENQUIRY', 'CHECKED IN', 'RETURNED', 'FINALISED')"),
        {target, key});
    for (const QVariantList& o : others.Rows) {
        const qint64 oStart = qint64(std::floor(NumberOf(o.value(0)))) * 1440 + minutesOf(o.value(1).toString());
        const qint64 oEnd = qint64(std::floor(NumberOf(o.value(2)))) * 1440 + minutesOf(o.value(3).toString());
        // Touching hires do not clash: if this hire ends at 10:00 and another starts at 10:00 the
        // same day, oStart < end is false. Two hires that share even one minute refuse the move.
        if (oStart < end && oEnd > start)
            return false;
    }
    // The row as it was read: a second move of the same row at once finds it changed.
    const TResultSet moved = RunStatement(
        ctx,
        QStringLiteral("UPDATE \"BookVehicle\" SET \"RegistrationNo\" = :r, unallocated = 0 WHERE \"BKVeh\" = :k AND "
                       "coalesce(\"RegistrationNo\", '') = :old AND coalesce(\"Lock Allocated Reg No\", 0) = 0"),
        {target, key, current});
    // No row is hit when the registration or the lock changed since the read. After a successful
    // move the former vehicle has to be touched as well: the booking row no longer names it, so
    // the change test in bandedData would not find it through that row.
    if (moved.RowsAffected == 0)
        return false;
    // Both vehicles' rows change on the banded charts.
    RunStatement(ctx, QStringLiteral("UPDATE \"Vehicle\" SET UPDATEDAT = UPDATEDAT WHERE \"Registration No\" IN (:a, :b)"),
                 {target, current});
    RaiseEntityVersion(ctx, bookingNo);
    transaction.Commit();
    return true;
}

// A central-reservation booking still waiting at a site of the user's turned down.
QVariant rejectCResBooking(TServiceContext& ctx, const QVariantList& args)
{
    // An unknown booking number finds no row below and gives false, not an exception.
    const QString bookingNo = TextArg(args, Position(Counts::RejectCResBooking::Arg::BookingNo)).trimmed();
    TServerTransaction transaction(ctx);
    const TResultSet row = RunStatement(
        ctx, QStringLiteral("SELECT coalesce(\"InvoiceSite\", '') FROM \"Booking\" WHERE \"Booking No\" = :b"),
        {bookingNo});
    if (row.Rows.isEmpty())
        return false;
    // Checked against the invoice site, the same column by which requestedCount assigns the
    // booking to a site.
    TServerRights::RequireSite(ctx, row.Rows.first().value(0).toString(), QStringLiteral("Booking/CResReject"));
    const TResultSet rejected = RunStatement(
        ctx,
        QStringLiteral("UPDATE \"Booking\" SET \"CResAssignStatus\" = 'R' WHERE \"Booking No\" = :b AND "
                       "upper(trim(coalesce(\"Status\", ''))) = 'CENTRAL' AND \"CResAssignStatus\" IN ('P', 'T')"),
        {bookingNo});
    // The conditions sit in the update itself, so a second rejection finds status R, changes
    // nothing and returns false. A rejected booking also drops out of requestedCount, which takes
    // only P and T.
    if (rejected.RowsAffected == 0)
        return false;
    RaiseEntityVersion(ctx, bookingNo);
    transaction.Commit();
    return true;
}

// Gives the three services the same right as the chart's own calls; moveBooking and
// rejectCResBooking add their checks by site themselves.
void registerBandedChartServices(TAppServer& AServer, const TServiceRight& ARight)
{
    TServiceRegistry& services = AServer.Services();
    services.Register(Banded::GetData, bandedData, ARight);
    services.Register(Counts::MoveBooking::Call, moveBooking, ARight);
    services.Register(Counts::RejectCResBooking::Call, rejectCResBooking, ARight);
}

} // namespace

void RegisterAllocationChartServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    const TServiceRight right = TServiceRight::AnyOf({QStringLiteral("@bookings")});

    services.Register(
        Chart::GetInitialData::Call, [](TServiceContext& ctx, const QVariantList&) { return fullReply(ctx); }, right);

    services.Register(
        Chart::PollForUpdates::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            // The whole tables are sent only when both stamps are missing. With just one missing,
            // the answer is a delta in which that table is read from its low stamp, so cancelled
            // or off-fleet rows can be among them.
            const double bookingsStamp = stampArg(args, Position(Chart::Arg::BookingsStamp));
            const double vehiclesStamp = stampArg(args, Position(Chart::Arg::VehiclesStamp));
            if (bookingsStamp <= NoStamp && vehiclesStamp <= NoStamp)
                return fullReply(ctx);
            return deltaReply(changedBookings(ctx, bookingsStamp), changedVehicles(ctx, vehiclesStamp), bookingsStamp,
                              vehiclesStamp);
        },
        right);

    services.Register(
        Chart::SubscribeForUpdates::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            using A = Chart::SubscribeForUpdates::Arg;
            const QString node = nodeArg(args, Position(A::NodeID));
            const double bookingsStamp = stampArg(args, Position(A::BookingsStamp));
            const double vehiclesStamp = stampArg(args, Position(A::VehiclesStamp));
            // Clearing ended subscriptions and storing the new one commit together.
            TServerTransaction transaction(ctx);
            dropEndedSubscriptions(ctx);
            // Subscribing again with the same node id replaces its stamps and moves the row to
            // this server and session, so a node has one row at most. The next push starts from
            // the stamps given here, which should be those of the tables the client holds.
            ctx.Server.Database().RunNative(
                ctx.Db,
                QStringLiteral("INSERT INTO alloc_chart_subscription (node_id, bookings_stamp, vehicles_stamp, "
                               "server_id, session_token, "
                               "subscribed_at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (node_id) DO UPDATE SET "
                               "bookings_stamp = excluded.bookings_stamp, vehicles_stamp = excluded.vehicles_stamp, "
                               "server_id = excluded.server_id, session_token = excluded.session_token, subscribed_at "
                               "= excluded.subscribed_at"),
                {node, bookingsStamp, vehiclesStamp, ctx.Server.ServerID(), ctx.SessionToken, Now().Value()});
            transaction.Commit();
            return QVariant(true);
        },
        right);

    services.Register(
        Chart::UnsubscribeForUpdates::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            const QString node = nodeArg(args, Position(Chart::UnsubscribeForUpdates::Arg::NodeID));
            // Does not ask which server took the subscription, and the answer is true even if
            // there was no row.
            ctx.Server.Database().RunNative(
                ctx.Db, QStringLiteral("DELETE FROM alloc_chart_subscription WHERE node_id = ?"), {node});
            return QVariant(true);
        },
        right);

    registerBandedChartServices(AServer, right);

    // Shared by all calls of the listener and kept alive by the copy of the pointer in its
    // capture, after this function has returned.
    auto state = std::make_shared<TPushState>();
    AServer.AddCommitListener([state](TServiceContext& ctx) { pushAfterCommit(ctx, *state); });
}
