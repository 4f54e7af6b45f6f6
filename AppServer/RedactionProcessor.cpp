/*
 * Blanks the personal columns of clients whose scheduled redaction has come due. A timer calls
 * Tick, which keeps one named connection usable and hands it to ProcessDue. ProcessDue lists the
 * due events, claims an event by moving it out of status 1, asks ClientCanBeRedacted whether the
 * client may still be blanked, and then either blanks the row or cancels the schedule. The claim
 * and its outcome commit together, so an event that fails part way is back at status 1. One ANow
 * serves the due test, the stamps and the retention limits.
 */
#include "AppServer/RedactionProcessor.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServerDatabase.h"
#include "vcl/Exceptions.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcRedaction, "quorvel.server.redaction")

QString quoted(const QString& AColumn)
{
    // A double quote inside the name would not be doubled, so this suits the fixed schema names
    // passed here and not arbitrary text.
    return u'"' + AColumn + u'"';
}

} // namespace

// ProcessDue turns each name into "= NULL" in a single UPDATE, so a name that is not a column of
// "Client" would fail the whole redaction. The list is built on the first call and shared
// afterwards.
const QStringList& TRedactionProcessor::PersonalColumns()
{
    // Names as the schema spells them: quoted names keep their case on PostgreSQL, the
    // unquoted ones are folded to lower case.
    static const QStringList columns = {QStringLiteral("Name"),
                                        QStringLiteral("Name2"),
                                        QStringLiteral("Title"),
                                        QStringLiteral("Contact Name"),
                                        QStringLiteral("Address 1"),
                                        QStringLiteral("Address 2"),
                                        QStringLiteral("Town"),
                                        QStringLiteral("County"),
                                        QStringLiteral("Post Code"),
                                        QStringLiteral("Contact Address1"),
                                        QStringLiteral("Contact Address2"),
                                        QStringLiteral("Contact Town"),
                                        QStringLiteral("Contact County"),
                                        QStringLiteral("Contact Post Code"),
                                        QStringLiteral("Employer Name"),
                                        QStringLiteral("Employer Contact"),
                                        QStringLiteral("Employer Address1"),
                                        QStringLiteral("Employer Address2"),
                                        QStringLiteral("Employer Town"),
                                        QStringLiteral("Employer County"),
                                        QStringLiteral("Employer Post Code"),
                                        QStringLiteral("Employer Telephone No"),
                                        QStringLiteral("Employer Ext No"),
                                        QStringLiteral("Employer Fax No"),
                                        QStringLiteral("Telephone No"),
                                        QStringLiteral("Ext No"),
                                        QStringLiteral("Fax No"),
                                        QStringLiteral("Contact Telephone No"),
                                        QStringLiteral("Contact Ext No"),
                                        QStringLiteral("Contact Fax No"),
                                        QStringLiteral("Contact Mobile No"),
                                        QStringLiteral("EMail"),
                                        QStringLiteral("dob"),
                                        QStringLiteral("Licence No"),
                                        QStringLiteral("Issued By"),
                                        QStringLiteral("IssueNo"),
                                        QStringLiteral("Date of Test"),
                                        QStringLiteral("Expiry Date"),
                                        QStringLiteral("Mug Shot"),
                                        QStringLiteral("national_insurance_no")};
    return columns;
}

// The database is held by reference and must outlive the processor's ticks.
TRedactionProcessor::TRedactionProcessor(TServerDatabase& ADatabase, QObject* AParent)
    : QObject(AParent), m_database(ADatabase)
{}

TRedactionProcessor::~TRedactionProcessor()
{
    // The name stays empty until the first Tick, so a processor used through ProcessDue alone has
    // no connection to close; the one passed in remains the caller's.
    if (!m_connection.isEmpty())
        TServerDatabase::Close(m_connection);
}

// An exception leaves the loop: events already committed stay done, the one in hand is rolled
// back, and the rest wait at status 1 for a later run.
int TRedactionProcessor::ProcessDue(QSqlDatabase& ADb, TDateTime ANow)
{
    const bool sqlite = m_database.Backend() == TSqlBackend::SQLite;
    // On PostgreSQL "Post Code" is quoted for its capitals and space, while "dob" goes out bare;
    // on SQLite both are quoted.
    auto column = [sqlite](const QString& AName) {
        // SQLite compares unquoted and quoted names alike; PostgreSQL needs the folded name.
        return sqlite || AName != AName.toLower() || AName.contains(u' ') ? quoted(AName) : AName;
    };
    QStringList sets;
    for (const QString& name : PersonalColumns())
        sets.append(column(name) + QStringLiteral(" = NULL"));
    // The marker changes in the same UPDATE as the blanking, so a client cannot be marked REDACTED
    // with its fields still filled. The PENDING condition below makes a repeated or cancelled
    // redaction match no row.
    sets.append(quoted(QStringLiteral("BVRLARiscMSG")) + QStringLiteral(" = 'REDACTED'"));
    const QString redact =
        QStringLiteral("UPDATE \"Client\" SET %1 WHERE \"Client No\" = ? AND \"BVRLARiscMSG\" = 'PENDING'")
            .arg(sets.join(QStringLiteral(", ")));
    // This list is read before any claim and may be out of date by the time an event's turn comes,
    // which is why the claim tests the status again.
    const TResultSet due = m_database.RunNative(
        ADb,
        QStringLiteral("SELECT event_id, event_data FROM evt_event WHERE event_type = ? AND event_status = 1 "
                       "AND event_due <= ? ORDER BY event_due, event_id"),
        {RedactionEventType, ANow.Value()});
    int redacted = 0;
    for (const QVariantList& row : due.Rows) {
        const QString eventId = row.value(0).toString();
        const QString clientNo = row.value(1).toString().trimmed();
        m_database.Begin(ADb);
        // The guard undoes the transaction on an exception and on the early continue below; the
        // paths that commit dismiss it.
        auto rollback = qScopeGuard([&] { m_database.Rollback(ADb); });
        // The status test and the change are one statement, so of two servers trying the same
        // event one gets a row count of 1 and the other 0. Status 10 is written already here, but
        // other connections do not see it as committed until the outcome is. A NULL process_count
        // becomes 1.
        const TResultSet claim = m_database.RunNative(
            ADb,
            QStringLiteral(
                "UPDATE evt_event SET event_status = 10, processor_id = ?, inflight_start = ?, inflight_end = ?, "
                "process_count = COALESCE(process_count, 0) + 1, error_text = NULL "
                "WHERE event_id = ? AND event_status = 1"),
            {ProcessorId(), ANow.Value(), ANow.Value(), eventId});
        if (claim.RowsAffected != 1)
            continue; // another server took it
        // The check runs after the claim, so two servers do not both decide about one client's
        // event. An event without a client number skips it, changes no client and still ends as
        // done.
        if (!clientNo.isEmpty() && !ClientCanBeRedacted(ADb, clientNo, ANow)) {
            // A booking, invoice or consent since scheduling: the client stays, unscheduled.
            m_database.RunNative(
                ADb,
                QStringLiteral("UPDATE \"Client\" SET \"BVRLARiscMSG\" = NULL, \"BVRLARiscDate\" = NULL "
                               "WHERE \"Client No\" = ? AND \"BVRLARiscMSG\" = 'PENDING'"),
                {clientNo});
            // The client's other open events go too, or they would come due for a schedule that no
            // longer exists. One of them may still be in the list read above; its claim then finds
            // no row and is passed over. The event in hand is kept to carry the reason.
            m_database.RunNative(
                ADb,
                QStringLiteral("DELETE FROM evt_event WHERE event_type = ? AND event_status IN (1, 2, 3) "
                               "AND event_data = ? AND event_id <> ?"),
                {RedactionEventType, clientNo, eventId});
            // This has to follow the claim, which sets error_text to NULL.
            m_database.RunNative(ADb, QStringLiteral("UPDATE evt_event SET error_text = ? WHERE event_id = ?"),
                                 {QStringLiteral("Not redacted: the client has a reason for processing"), eventId});
            // The guard is dismissed after the commit, so a commit that throws is still rolled
            // back.
            m_database.Commit(ADb);
            rollback.dismiss();
            qCInfo(lcRedaction).noquote()
                << QStringLiteral("Client %1 has a reason for processing; its redaction is cancelled").arg(clientNo);
            continue;
        }
        // The count is 0 when there is no client number or the client is no longer PENDING; the
        // event is committed as done in both cases.
        const int changed = clientNo.isEmpty() ? 0 : m_database.RunNative(ADb, redact, {clientNo}).RowsAffected;
        m_database.Commit(ADb);
        rollback.dismiss();
        // Added after the commit, so the total leaves out work that was rolled back.
        redacted += changed;
        qCInfo(lcRedaction).noquote() << (changed ? QStringLiteral("Redacted client %1").arg(clientNo)
                                                  : QStringLiteral("Client %1 is not pending redaction").arg(clientNo));
    }
    return redacted;
}

// A missing row, an empty value or text that is not a whole number gives ADefault. A stored 0 is a
// valid setting and is returned as 0, not replaced by the default.
int TRedactionProcessor::RetentionSetting(QSqlDatabase& ADb, const QString& AName, int ADefault)
{
    const TResultSet rs = m_database.RunNative(
        ADb, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"), {AName});
    bool ok = false;
    const int value = rs.Rows.isEmpty() ? 0 : rs.Rows[0].value(0).toString().trimmed().toInt(&ok);
    return ok ? value : ADefault;
}

// The rule itself is SQL stored in the queries table; this method supplies the three date limits
// and the client number, and takes a returned row as permission.
bool TRedactionProcessor::ClientCanBeRedacted(QSqlDatabase& ADb, const QString& AClientNo, TDateTime ANow)
{
    // The same rule and defaults as the client's check before scheduling.
    const TResultSet query = m_database.RunNative(
        ADb, QStringLiteral("SELECT query_str FROM queries WHERE query_name = 'ClientCanBeRedacted'"), {});
    // Without the rule there is no answer, so this raises instead of letting the redaction go
    // ahead; ProcessDue then rolls the claim back.
    if (query.Rows.isEmpty())
        throw Exception(QStringLiteral("The query ClientCanBeRedacted is not in the catalogue"));
    TParamValues params;
    params.Names = {QStringLiteral("permitted_invoice_date"), QStringLiteral("permitted_booking_date"),
                    QStringLiteral("permitted_enquiry_date"), QStringLiteral("clientno")};
    // Same order as Names above. The invoice setting counts years, the other two count months:
    // with the defaults, a run on 15 June gives 15 June seven years earlier, 15 March and 15 May.
    params.Values = {
        QVariant::fromValue(IncYear(ANow, -RetentionSetting(ADb, QStringLiteral("RETENTION_POLICY_INVOICE_TIME"), 7))),
        QVariant::fromValue(IncMonth(ANow, -RetentionSetting(ADb, QStringLiteral("RETENTION_POLICY_BOOKING_TIME"), 3))),
        QVariant::fromValue(IncMonth(ANow, -RetentionSetting(ADb, QStringLiteral("RETENTION_POLICY_ENQUIRY_TIME"), 1))),
        AClientNo};
    return !m_database.Run(ADb, query.Rows[0].value(0).toString(), params).Rows.isEmpty();
}

void TRedactionProcessor::Start(int AIntervalMs)
{
    // The timer is made and connected once; a second connect would run Tick twice for a timeout.
    // As a child of this object it is deleted with it.
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &TRedactionProcessor::Tick);
    }
    // Calling Start again restarts the same timer with the new interval. The first run comes after
    // AIntervalMs, not at once.
    m_timer->start(AIntervalMs);
}

void TRedactionProcessor::Tick()
{
    // An exception must not leave a slot called from Qt's event loop. It ends here as a warning,
    // and the timer keeps running, so the next timeout tries again.
    try {
        // The name is made once and reused, so later ticks find the same connection.
        if (m_connection.isEmpty())
            m_connection = NewConnectionName();
        // The false asks for the connection without opening it, leaving that to the check below.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        // The first tick finds no connection and later ones may find a dead one. Both cases close
        // the name before opening it again, because the new connection takes the same name.
        if (!db.isValid() || !m_database.IsAlive(db)) {
            TServerDatabase::Close(m_connection);
            db = m_database.Open(m_connection);
        }
        ProcessDue(db, Now());
    } catch (const std::exception& e) {
        qCWarning(lcRedaction).noquote() << QString::fromUtf8(e.what());
    }
}
