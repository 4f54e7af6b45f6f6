/*
 * Takes vehicle lookups that wait in the event table, runs them and writes the answers to the
 * database. Start sets a timer whose Tick makes sure of a connection and hands it to ProcessDue,
 * which claims a due event, sends its registrations as one XML request and passes the reply to
 * Apply. Apply's writes and the closing status from Finish share one transaction, so an event is
 * marked done together with its data. On a failure the writes are undone first and the reason is
 * then recorded on the event.
 */
#include "AppServer/VehicleLookupRetryProcessor.h"

#include "AppServer/AppServer.h"
#include "AppServer/QuotedValueList.h"
#include "AppServer/ServerDatabase.h"
#include "AppServer/VehicleLookupServices.h"
#include "contracts/VehicleLookupContract.h"
#include "vcl/Exceptions.h"

#include <QDomDocument>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTextStream>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcLookupRetry, "quorvel.server.vehiclelookup")

using VehicleLookupContract::TVehicleColumn;

QString quoted(const char* AName)
{
    return u'"' + QString::fromLatin1(AName) + u'"';
}

QString requestFor(const QString& ASubscriber, bool AChargeable, const QStringList& ARegistrations)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("VehicleLookupBatchRequest"));
    doc.appendChild(root);
    auto add = [&doc](QDomElement& AParent, const QString& ATag, const QString& AText) {
        QDomElement e = doc.createElement(ATag);
        // A text node makes Qt escape characters such as & and < on saving, so a registration
        // can't break the markup.
        e.appendChild(doc.createTextNode(AText));
        AParent.appendChild(e);
    };
    add(root, QStringLiteral("SubscriberPkey"), ASubscriber);
    add(root, QStringLiteral("Chargeable"), AChargeable ? QStringLiteral("true") : QStringLiteral("false"));
    QDomElement list = doc.createElement(QStringLiteral("VehiclesRequest"));
    root.appendChild(list);
    for (const QString& registration : ARegistrations) {
        QDomElement request = doc.createElement(QStringLiteral("VehicleRequest"));
        add(request, QStringLiteral("RegNo"), registration);
        list.appendChild(request);
    }
    QString text;
    QTextStream out(&text);
    root.save(out, -1);
    return text;
}

// The element's value for its kind; an empty number is a broken reply, an empty date none.
QVariant valueOf(const QDomElement& AParent, const TVehicleColumn& AColumn)
{
    const QString text = AParent.firstChildElement(QString::fromLatin1(AColumn.Element)).text();
    bool ok = true;
    switch (AColumn.Kind) {
    case 'I': {
        const int value = text.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value (%2)")
                                    .arg(text, QString::fromLatin1(AColumn.Element)));
        return value;
    }
    case 'F': {
        const double value = text.trimmed().toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value (%2)")
                                    .arg(text, QString::fromLatin1(AColumn.Element)));
        return value;
    }
    case 'D': {
        if (text.isEmpty())
            return {};
        // YYYY-MM-DD, then optionally hh:mm and :ss, read by position.
        const QDate date(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
        // Past the end of the text mid gives nothing and toInt turns that into 0, so a cut-off
        // date such as "2024-03" gets day 0 and is refused here.
        if (!date.isValid())
            throw EConvertError(QStringLiteral("'%1' is not a valid date (%2)")
                                    .arg(text, QString::fromLatin1(AColumn.Element)));
        // Ten characters are a date alone; from 11 on hours and minutes are read, and from 19 on
        // seconds too. "2024-03-05T14:30" has 16 and gives 14:30:00. An impossible time such as
        // 25:00 becomes midnight and the date is kept.
        const QTime time(text.size() > 10 ? text.mid(11, 2).toInt() : 0, text.size() > 10 ? text.mid(14, 2).toInt() : 0,
                         text.size() >= 19 ? text.mid(17, 2).toInt() : 0);
        return QVariant::fromValue(TDateTime::FromQDateTime(QDateTime(date, time.isValid() ? time : QTime(0, 0))));
    }
    default: return text;
    }
}

QString emptyTest(char AKind, const QString& AColumn)
{
    switch (AKind) {
    case 'I':
    case 'F': return QStringLiteral("(%1 IS NULL OR %1 = 0)").arg(AColumn);
    case 'D': return QStringLiteral("%1 IS NULL").arg(AColumn);
    default: return QStringLiteral("(%1 IS NULL OR TRIM(%1) = '')").arg(AColumn);
    }
}

} // namespace

TVehicleLookupRetryProcessor::TVehicleLookupRetryProcessor(TAppServer& AServer, QObject* AParent)
    : QObject(AParent), m_server(AServer)
{}

TVehicleLookupRetryProcessor::~TVehicleLookupRetryProcessor()
{
    if (!m_connection.isEmpty())
        TServerDatabase::Close(m_connection);
}

// Writes the closing status and the end time; an empty error is stored as null, which clears an
// earlier text. The status found is not tested, so the caller must already hold the claim on the
// event.
void TVehicleLookupRetryProcessor::Finish(QSqlDatabase& ADb, const QString& AEventId, int AStatus,
                                          const QString& AError)
{
    m_server.Database().RunNative(
        ADb, QStringLiteral("UPDATE evt_event SET event_status = ?, error_text = ?, inflight_end = ? WHERE event_id = ?"),
        {AStatus, AError.isEmpty() ? QVariant() : QVariant(AError), Now().Value(), AEventId});
}

// Writes the reply's vehicles and returns how many of them changed a row. It starts no transaction
// of its own and can raise halfway, on a number that does not parse for example, so the caller has
// to wrap it in one.
int TVehicleLookupRetryProcessor::Apply(QSqlDatabase& ADb, const QString& AReply, QStringList& AUnanswered)
{
    QDomDocument doc;
    if (!doc.setContent(AReply) || doc.documentElement().tagName() != QLatin1String("xmlVehicles"))
        throw Exception(QStringLiteral("The vehicle lookup reply is not an xmlVehicles document"));
    TServerDatabase& database = m_server.Database();
    int changed = 0;
    for (QDomElement item = doc.documentElement().firstChildElement(QStringLiteral("xmlVehicle")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("xmlVehicle"))) {
        const QDomElement makeModel = item.firstChildElement(QStringLiteral("MakeModel"));
        const QString key = makeModel.firstChildElement(QStringLiteral("MakeModelPkey")).text();
        // The make and model is stored before the error test below, so it is kept even for an item
        // that ends as unanswered. Without a key there is no row to match and nothing is written.
        if (!key.isEmpty()) {
            QStringList columns{QStringLiteral("\"MakeModel No\"")}, params{QStringLiteral(":k")};
            TParamValues values;
            values.Names = {QStringLiteral("k")};
            values.Values = {key};
            int n = 0;
            for (const TVehicleColumn& column : VehicleLookupContract::MakeModelColumns) {
                // The catalogue keeps no model series.
                if (qstrcmp(column.Column, "MODEL_SERIES") == 0)
                    continue;
                columns.append(quoted(column.Column));
                // Placeholder, name and value are appended in step, and n goes up after both names
                // have used it: the first column kept is m0, the second m1. A skipped column uses
                // up no number.
                params.append(QStringLiteral(":m%1").arg(n));
                values.Names.append(QStringLiteral("m%1").arg(n++));
                values.Values.append(valueOf(makeModel, column));
            }
            database.Run(ADb,
                         QStringLiteral("update or insert into \"Make and Model\" (%1) values (%2) matching "
                                        "(\"MakeModel No\")")
                             .arg(columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                         values);
        }
        const QDomElement vehicle = item.firstChildElement(QStringLiteral("Vehicle"));
        const QString registration = vehicle.firstChildElement(QStringLiteral("RegNo")).text();
        if (!item.firstChildElement(QStringLiteral("Error")).firstChildElement(QStringLiteral("ErrorText")).text().isEmpty()) {
            AUnanswered.append(registration);
            continue;
        }
        bool rowChanged = false;
        for (const TVehicleColumn& column : VehicleLookupContract::VehicleColumns) {
            const QVariant value = valueOf(vehicle, column);
            if (!value.isValid())
                continue;
            const QString name = quoted(column.Column);
            TParamValues values;
            values.Names = {QStringLiteral("v"), QStringLiteral("r")};
            values.Values = {value, registration};
            // Each column has its own update because the emptiness test sits in the WHERE clause:
            // a column that already holds a value matches no row and is kept, while empty ones
            // beside it are still filled.
            const TResultSet rs = database.Run(
                ADb,
                QStringLiteral("update \"Vehicle\" set %1 = :v where \"CURRENT_REG_NO\" = :r and %2")
                    .arg(name, emptyTest(column.Kind, name)),
                values);
            rowChanged = rowChanged || rs.RowsAffected > 0;
        }
        // Counts vehicles of the reply, not columns: five columns filled for one registration add
        // 1.
        changed += rowChanged ? 1 : 0;
    }
    return changed;
}

int TVehicleLookupRetryProcessor::ProcessDue(QSqlDatabase& ADb, TDateTime ANow)
{
    TServerDatabase& database = m_server.Database();
    const TResultSet due = database.RunNative(
        ADb,
        QStringLiteral("SELECT event_id, event_data FROM evt_event WHERE event_type = ? AND event_status = 1 "
                       "AND event_due <= ? ORDER BY event_due, event_id"),
        {VehicleLookupContract::RetryEventType, ANow.Value()});
    const TResultSet company = database.RunNative(
        ADb, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"),
        {QStringLiteral("COMPANY_DETAILS_PKEY")});
    const QString subscriber = company.Rows.isEmpty() ? QString() : company.Rows[0].value(0).toString();
    int changed = 0;
    for (const QVariantList& row : due.Rows) {
        const QString eventId = row.value(0).toString();
        const QString data = row.value(1).toString();
        // In progress (3) once claimed, so that the slow lookup runs outside a transaction.
        const TResultSet claim = database.RunNative(
            ADb,
            QStringLiteral("UPDATE evt_event SET event_status = 3, processor_id = ?, inflight_start = ?, "
                           "process_count = COALESCE(process_count, 0) + 1 WHERE event_id = ? AND event_status = 1"),
            {ProcessorId(), ANow.Value(), eventId});
        // The update repeats the test for status 1, so of two servers that read the same event one
        // gets 1 row and the other 0, and the latter moves on.
        if (claim.RowsAffected != 1)
            continue;
        // The first character is the flag and the rest the list: "T'AB12CDE'" asks for AB12CDE as
        // chargeable. Empty data gives an empty list text here and is failed by the flag test
        // below.
        const std::optional<QStringList> registrations = ParseQuotedValueList(data.mid(1));
        if (!(data.startsWith(u'T') || data.startsWith(u'F')) || !registrations || registrations->isEmpty()) {
            Finish(ADb, eventId, -1, QStringLiteral("The event data is not a flag and a list of registrations"));
            continue;
        }
        try {
            const QVariantList reply =
                LookupVehicleBatch(m_server, ADb, requestFor(subscriber, data.startsWith(u'T'), *registrations));
            namespace L = VehicleLookupContract::LookupBatch;
            if (!At(reply, L::Reply::Ok).toBool())
                throw Exception(At(reply, L::Reply::Answer).toString());
            database.Begin(ADb);
            // Runs when an exception leaves the block, before the handler below is entered, so the
            // handler's Finish is not part of the transaction that is undone.
            auto rollback = qScopeGuard([&] { database.Rollback(ADb); });
            QStringList unanswered;
            const int rows = Apply(ADb, At(reply, L::Reply::Answer).toString(), unanswered);
            Finish(ADb, eventId, 10,
                   unanswered.isEmpty() ? QString()
                                        : QStringLiteral("Not found: ") + unanswered.join(QStringLiteral(", ")));
            database.Commit(ADb);
            // Dismissed after Commit, so a failing commit is rolled back as well. The rows are
            // counted from here on, which leaves undone ones out of the total.
            rollback.dismiss();
            changed += rows;
            qCInfo(lcLookupRetry).noquote()
                << QStringLiteral("Looked up %1 again, %2 vehicles filled").arg(registrations->join(u',')).arg(rows);
        } catch (const std::exception& e) {
            Finish(ADb, eventId, -1, QString::fromUtf8(e.what()));
            qCWarning(lcLookupRetry).noquote() << QString::fromUtf8(e.what());
        }
    }
    return changed;
}

void TVehicleLookupRetryProcessor::Start(int AIntervalMs)
{
    // A second call changes the interval of the same timer; another timer would make Tick run
    // twice. The first Tick comes one interval after the call.
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &TVehicleLookupRetryProcessor::Tick);
    }
    m_timer->start(AIntervalMs);
}

void TVehicleLookupRetryProcessor::Tick()
{
    try {
        if (m_connection.isEmpty())
            m_connection = NewConnectionName();
        // The false tells Qt not to open the connection: an unknown name, as on the first run,
        // gives an invalid handle and leads to Open below.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (!db.isValid() || !m_server.Database().IsAlive(db)) {
            TServerDatabase::Close(m_connection);
            db = m_server.Database().Open(m_connection);
        }
        ProcessDue(db, Now());
    } catch (const std::exception& e) {
        // Qt does not support exceptions that leave a slot, so errors end here as a warning and
        // the timer tries again at its next interval.
        qCWarning(lcLookupRetry).noquote() << QString::fromUtf8(e.what());
    }
}
