/*
 * Answers the portal's HTTP calls for mobile jobs, inspection changes, damage diagrams, vehicle
 * trackers and user lists. ServePortalMobileCall chooses by HTTP method, first path argument and
 * number of arguments, and passes most calls to a TMobileCall made for that one request, which
 * queries the thread's database and builds a JSON or plain text reply. Jobs live in
 * portal_mobile_jobs: creating one stores it as PENDING, and the count and delete calls work on
 * the status found there. Job, inspection and tracker queries are limited to the company the
 * caller passes in. A path that matches no call ends in a 404.
 */
#include "AppServer/PortalMobileService.h"

#include "AppServer/HttpThreadDatabase.h"
#include "portal/uWEXPkey.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QUrlQuery>
#include <QUuid>

namespace {

// Plain text is the default content type, used for errors, counts and empty answers; callers
// returning JSON or a picture name their own.
THttpReply Reply(int AStatus, const QByteArray& ABody, const QByteArray& AContentType = "text/plain")
{
    THttpReply reply;
    reply.Status = AStatus;
    reply.ContentType = AContentType;
    reply.Body = ABody;
    return reply;
}

// The comparison is case sensitive: "booking" is not a known kind and leads to a 404 before any
// query runs.
bool KnownKind(const QString& AKind)
{
    return AKind == QLatin1String("BOOKING") || AKind == QLatin1String("VEHICLE") || AKind == QLatin1String("CLIENT");
}

// The stand-in's damage diagrams (frogs): a few outline drawings of each kind.
struct TFrog
{
    // Sent to the client as the diagram's id and as the last part of its picture address, then
    // matched again in ServePortalFrogPicture, so it must be unique and usable in a URL.
    const char* Id;
    const char* Label;
    // Compared with the argument of getFrogs, which lets through EXTERIOR and INTERIOR alone; a
    // row of another kind would never be listed.
    const char* Kind;
    const char* Picture; // in the resources' pictures folder
};

// Both the list and the picture call read this table, so a new diagram needs one row here and its
// file in the pictures folder. The rows' order is the order in the answer.
const TFrog Frogs[] = {
    {"frog-ext-hatchback", "Hatchback exterior", "EXTERIOR", "frog-exterior-hatchback.jpg"},
    {"frog-ext-van", "Van exterior", "EXTERIOR", "frog-exterior-van.jpg"},
    {"frog-int-five-seats", "Five seat interior", "INTERIOR", "frog-interior-five-seats.jpg"},
    {"frog-int-two-seats", "Two seat interior", "INTERIOR", "frog-interior-two-seats.jpg"},
};

// APictures is the address prefix without a closing slash: "/pics" and "frog-ext-van" give
// "/pics/frog-ext-van".
THttpReply FrogList(const QString& AKind, const QString& APictures)
{
    QJsonArray frogs;
    for (const TFrog& frog : Frogs)
        if (AKind == QLatin1String(frog.Kind))
            frogs.append(QJsonObject{{QStringLiteral("id"), QLatin1String(frog.Id)},
                                     {QStringLiteral("label"), QLatin1String(frog.Label)},
                                     {QStringLiteral("urlToImage"), APictures + u'/' + QLatin1String(frog.Id)}});
    return Reply(200, QJsonDocument(frogs).toJson(QJsonDocument::Compact), "application/json");
}

// Compared with whole entries of the comma-separated privileges, so it must match the stored
// spelling exactly.
const QString MobileAccess = QStringLiteral("mobile-access");
// A job in one of these two states counts as current. The text holds no placeholder, so it can be
// appended to a condition without changing the list of values.
const QString OpenJobs = QStringLiteral("status IN ('PENDING', 'IN_PROGRESS')");

// Lives for a single request. It keeps a reference to the database, which must outlive it, and its
// own copy of the company that limits the job, inspection and tracker queries.
class TMobileCall
{
public:
    TMobileCall(THttpThreadDatabase& ADb, const QString& ACompany) : m_db(ADb), m_company(ACompany) {}

    // A job type as the portal describes it; ALinked: the object of a linked job.
    QJsonObject JobType(const QVariantList& ARow, const QString& AEntityId, bool ALinked)
    {
        // The positions in ARow follow the column list in Columns; a column inserted there shifts
        // every index used here.
        QJsonObject o{
            {QStringLiteral("jobType"), ARow[0].toString()},
            {QStringLiteral("jobName"), ARow[1].toString()},
            {QStringLiteral("locationId"), QString()},
            {QStringLiteral("entityId"), AEntityId},
            {QStringLiteral("secondaryEntityId"), QString()},
            {QStringLiteral("rentAgreement"), ARow[2].toInt() != 0},
            {QStringLiteral("customJobType"), QJsonValue()},
            {QStringLiteral("jobTypeData"), QJsonObject{{QStringLiteral("assignableToGuest"), ARow[3].toInt() != 0}}},
            {QStringLiteral("expectedDurationMinutes"), ARow[4].toInt()}};
        // A linked job is described without its own linked job. The nesting thus ends after one
        // level, even when two types name each other.
        if (ALinked)
            return o;
        const QString linkedType = ARow[5].toString();
        // Stays JSON null when the type names no linked job or names one that is not in the table,
        // so the key linkedJobParameters is present in either case.
        QJsonValue linked;
        if (!linkedType.isEmpty()) {
            const TResultSet rs = m_db.Run(Columns + QStringLiteral(" WHERE job_type = ?"), {linkedType});
            if (!rs.Rows.isEmpty())
                linked = JobType(rs.Rows[0], AEntityId, true);
        }
        o.insert(QStringLiteral("linkedJobParameters"), linked);
        return o;
    }

    THttpReply NewEntityJobs(const THttpRequest& ARequest, const QString& AKind, const QString& AEntityId)
    {
        // A given stage is matched exactly, so asking for LINKED does return the linked types. The
        // query without a stage tests for NULL separately, because in SQL NULL <> 'LINKED' is not
        // true and would drop the types that have no stage.
        const QString stage = QUrlQuery(ARequest.Url).queryItemValue(QStringLiteral("stage"), QUrl::FullyDecoded);
        // Without a stage every type of the kind is offered, but never one that is only a linked job.
        const TResultSet rs =
            stage.isEmpty()
                ? m_db.Run(Columns
                               + QStringLiteral(" WHERE entity_type = ? AND (stage IS NULL OR stage <> 'LINKED')"
                                                " ORDER BY display_order"),
                           {AKind})
                : m_db.Run(Columns + QStringLiteral(" WHERE entity_type = ? AND stage = ? ORDER BY display_order"),
                           {AKind, stage});
        QJsonArray types;
        for (const QVariantList& row : rs.Rows)
            types.append(JobType(row, AEntityId, false));
        // An entity kind without matching types gives an empty array with status 200, not an
        // error.
        return Reply(200, QJsonDocument(types).toJson(QJsonDocument::Compact), "application/json");
    }

    // The job's id, or an empty text with the reason in ARefusal.
    QString Insert(const QJsonObject& AJob, const QString& ALinkedTo, QString& ARefusal)
    {
        // A field that is missing or is no JSON string reads as an empty text, so the checks below
        // catch absent and blank values alike.
        const auto text = [&AJob](const char* AName) { return AJob.value(QLatin1String(AName)).toString().trimmed(); };
        const QString type = text("jobType");
        // The type must be known, and its row also supplies the entity type stored with the job,
        // so the request cannot pair a type with another kind of entity.
        const TResultSet known =
            m_db.Run(QStringLiteral("SELECT entity_type FROM portal_mobile_job_types WHERE job_type = ?"), {type});
        if (known.Rows.isEmpty()) {
            ARefusal = QStringLiteral("Unknown job type %1").arg(type);
            return QString();
        }
        if (text("entityId").isEmpty() || text("jobName").isEmpty()) {
            ARefusal = QStringLiteral("A job needs an entity and a name");
            return QString();
        }
        // The id is made here rather than by the database, so CreateJob has it at once to answer
        // with, to link the second job to, or to delete the first one by.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Thirteen values fill fourteen columns, as the status is written into the statement
        // itself. The list must keep the order of the columns. A missing duration is stored as 0,
        // and the creation time is UTC in ISO form.
        m_db.Run(
            QStringLiteral(
                "INSERT INTO portal_mobile_jobs (job_id, company_id, entity_type, entity_id, job_type, job_name, "
                "assigned_user_id, assigned_email, due, expected_duration_minutes, scheme_id, linked_job_id, status, "
                "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'PENDING', ?)"),
            {id, m_company, known.Rows[0][0].toString(), text("entityId"), type, text("jobName"),
             text("assignedUserId"), text("assignedEmailAddress"), text("due"),
             AJob.value(QLatin1String("expectedDurationMinutes")).toInt(), text("schemeId"), ALinkedTo,
             QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
        return id;
    }

    THttpReply CreateJob(const THttpRequest& ARequest)
    {
        // A body that is not a JSON object becomes an empty object here, so a malformed request is
        // refused by the company check or, at the latest, for its unknown job type.
        const QJsonObject body = QJsonDocument::fromJson(ARequest.Body).object();
        if (body.value(QLatin1String("hireCompanyId")).toString() != m_company)
            return Reply(400, "The job belongs to another company");
        QString refusal;
        // The main job goes in first because the linked job's row stores its id.
        const QString id = Insert(body, QString(), refusal);
        if (id.isEmpty())
            return Reply(400, refusal.toUtf8());
        QJsonObject answer{{QStringLiteral("jobId"), id}};
        // Without an object under linkedRequest a single job is created. The linked job is stored
        // under the caller's company too, and a further linkedRequest inside it is not read.
        if (body.value(QLatin1String("linkedRequest")).isObject()) {
            const QString linked = Insert(body.value(QLatin1String("linkedRequest")).toObject(), id, refusal);
            if (linked.isEmpty()) {
                // The main job is already stored at this point, so it is taken out again; a
                // refused linked job would otherwise leave half of the pair behind.
                m_db.Run(QStringLiteral("DELETE FROM portal_mobile_jobs WHERE job_id = ?"), {id});
                return Reply(400, refusal.toUtf8());
            }
            answer.insert(QStringLiteral("linkedJobId"), linked);
        }
        return Reply(200, QJsonDocument(answer).toJson(QJsonDocument::Compact), "application/json");
    }

    THttpReply CountCurrentJobs(const QString& AKind, const QString& AEntityId)
    {
        // Two pending jobs and one in progress give the plain text "3"; jobs in any other state
        // are left out.
        const TResultSet rs =
            m_db.Run(QStringLiteral("SELECT COUNT(*) FROM portal_mobile_jobs WHERE company_id = ? AND entity_type = ? "
                                    "AND entity_id = ? AND ")
                         + OpenJobs,
                     {m_company, AKind, AEntityId});
        return Reply(200, QByteArray::number(rs.Rows.isEmpty() ? 0 : rs.Rows[0][0].toInt()));
    }

    THttpReply DeletePendingJobs(const QString& AKind, const QString& AEntityId)
    {
        // Both statements share these three values and the clause below, which starts at FROM so
        // that SELECT COUNT(*) or DELETE can be put before it. The order of the values follows the
        // placeholders.
        const QVariantList key{m_company, AKind, AEntityId};
        const QString entity =
            QStringLiteral(" FROM portal_mobile_jobs WHERE company_id = ? AND entity_type = ? AND entity_id = ?");
        const TResultSet running =
            m_db.Run(QStringLiteral("SELECT COUNT(*)") + entity + QStringLiteral(" AND status = 'IN_PROGRESS'"), key);
        // One running job refuses the whole call before anything is deleted, so the entity's
        // pending jobs stay as they were.
        if (!running.Rows.isEmpty() && running.Rows[0][0].toInt() > 0)
            return Reply(409, "Jobs are in progress");
        // The status is tested again in the statement itself: a job that was started after the
        // count above is no longer PENDING and is kept. With nothing to delete the answer is still
        // 200.
        m_db.Run(QStringLiteral("DELETE") + entity + QStringLiteral(" AND status = 'PENDING'"), key);
        return Reply(200, QByteArray());
    }

    // The join leaves out profiles without a portal user, and the condition leaves out inactive
    // users. The remaining choice is made in code, since privileges are a comma-separated text.
    THttpReply UsersForJob()
    {
        QJsonArray users;
        const TResultSet rs =
            m_db.Run(QStringLiteral("SELECT p.user_id, p.user_name, p.mobile_user, p.privileges FROM "
                                    "portal_user_profiles p JOIN portal_users u "
                                    "ON u.user_name = p.user_name WHERE u.is_active <> 0 "
                                    "ORDER BY p.user_name"),
                     {});
        // A mobile user, or one granted the mobile application.
        for (const QVariantList& row : rs.Rows)
            if (row[2].toBool() || row[3].toString().split(u',', Qt::SkipEmptyParts).contains(MobileAccess))
                users.append(QJsonObject{{QStringLiteral("id"), row[0].toString()},
                                     {QStringLiteral("username"), row[1].toString()}});
        return Reply(200, QJsonDocument(users).toJson(QJsonDocument::Compact), "application/json");
    }

    // What changed between two inspections of the company, in display order; with no first
    // inspection, everything the second one recorded. An unknown second inspection is not found.
    THttpReply InspectionChanges(const QString& AFirst, const QString& ASecond)
    {
        // A value the inspection did not record has no data item.
        const auto DataItem = [](const QString& AValue) {
            // An empty text gives JSON null, so a value recorded as empty and one not recorded
            // look the same to the client.
            return AValue.isEmpty() ? QJsonValue() : QJsonValue(QJsonObject{{QStringLiteral("value"), AValue}});
        };
        // Used for both inspections, so the column positions below hold for either row: 0 is the
        // property, 3 its value and 4 its display order. The property id settles equal display
        // orders.
        const QString values = QStringLiteral(
            "SELECT property_id, description, visible, property_value, display_order "
            "FROM portal_mobile_inspection_values WHERE company_id = ? AND inspection_id = ? "
            "ORDER BY display_order, property_id");
        // An inspection is known by its recorded values alone, so one without any row for this
        // company is answered as not found.
        const TResultSet after = m_db.Run(values, {m_company, ASecond});
        if (after.Rows.isEmpty())
            return Reply(404, "No such inspection");
        // Holds the first inspection by property id. The loop over the second one takes out each
        // property it meets, and what remains was recorded in the first inspection alone.
        QMap<QString, QVariantList> before;
        if (!AFirst.isEmpty())
            for (const QVariantList& row : m_db.Run(values, {m_company, AFirst}).Rows)
                before.insert(row[0].toString(), row);
        QJsonArray changes;
        // Description, visibility and display order come from the row passed in: the second
        // inspection's row, or the first one's for a property that has gone.
        const auto change = [&changes, &DataItem](const QVariantList& ARow, const QString& AOriginal, const QString& ACurrent) {
            changes.append(QJsonObject{{QStringLiteral("propertyId"), ARow[0].toString()},
                                       {QStringLiteral("description"), ARow[1].toString()},
                                       {QStringLiteral("visible"), ARow[2].toInt() != 0},
                                       {QStringLiteral("originalDataItem"), DataItem(AOriginal)},
                                       {QStringLiteral("currentDataItem"), DataItem(ACurrent)},
                                       {QStringLiteral("displayOrder"), ARow[4].toInt()}});
        };
        // With fuel 8 and dents 1 before, and fuel 6 and seats 5 after, this loop reports fuel
        // from 8 to 6 and seats from null to 5; the next one reports dents from 1 to null.
        for (const QVariantList& row : after.Rows) {
            const QString original =
                before.contains(row[0].toString()) ? before.take(row[0].toString())[3].toString() : QString();
            // A null and an empty QString compare equal, so a new property with an empty value is
            // not reported as a change.
            if (original != row[3].toString())
                change(row, original, row[3].toString());
        }
        // A property the check-in no longer records is a change too.
        for (const QVariantList& row : std::as_const(before))
            if (!row[3].toString().isEmpty())
                change(row, row[3].toString(), QString());
        return Reply(200, QJsonDocument(changes).toJson(QJsonDocument::Compact), "application/json");
    }

    // The company's users holding the privilege (comma-separated in the profile), by name.
    THttpReply UsersWithPrivilege(const QString& APrivilege)
    {
        QJsonArray users;
        const TResultSet rs = m_db.Run(
            QStringLiteral("SELECT p.user_id, p.user_name, p.privileges FROM portal_user_profiles p JOIN portal_users u "
                           "ON u.user_name = p.user_name WHERE u.is_active <> 0 ORDER BY p.user_name"),
            {});
        // Whole entries are compared, so "mobile" does not match a user who holds "mobile-access",
        // as a search within the text would. Entries are not trimmed: a space after a comma would
        // be part of the name.
        for (const QVariantList& row : rs.Rows)
            if (row[2].toString().split(u',', Qt::SkipEmptyParts).contains(APrivilege))
                users.append(QJsonObject{{QStringLiteral("id"), row[0].toString()},
                                         {QStringLiteral("username"), row[1].toString()}});
        return Reply(200, QJsonDocument(users).toJson(QJsonDocument::Compact), "application/json");
    }

    // The vehicle's trackers; a vehicle without any is an empty answer.
    THttpReply TrackerDetails(const QString& ARegistration)
    {
        // Takes the part before the first underscore and then decodes it: "AB12_7" is cut to
        // "AB12" first. Cutting before decoding means that an underscore in the decoded text is
        // not taken for the separator. Without an underscore the whole argument is used.
        const QString registration = TWEXPkey::DecodePkey(ARegistration.section(u'_', 0, 0));
        const TResultSet rs = m_db.Run(
            QStringLiteral("SELECT tracker_id, tracker_name, last_ping, last_position, odometer, distance_away "
                           "FROM portal_vehicle_trackers WHERE company_id = ? AND registration = ? ORDER BY tracker_id"),
            {m_company, registration});
        // The body is empty plain text here, not an empty JSON object, so a client has to check
        // for it before parsing.
        if (rs.Rows.isEmpty())
            return Reply(200, QByteArray());
        QJsonArray trackers;
        // A missing last ping is sent as JSON null, while other missing columns turn into an empty
        // text or 0.
        for (const QVariantList& row : rs.Rows)
            trackers.append(QJsonObject{{QStringLiteral("id"), row[0].toString()},
                                        {QStringLiteral("trackerName"), row[1].toString()},
                                        {QStringLiteral("lastPingDateTime"),
                                         row[2].isNull() ? QJsonValue() : QJsonValue(row[2].toString())},
                                        {QStringLiteral("lastPositionDisplay"), row[3].toString()},
                                        {QStringLiteral("trackerOdometer"), row[4].toInt()},
                                        {QStringLiteral("distanceAwayDisplay"), row[5].toString()}});
        // The id is built from the decoded registration, so "AB12" gives "veh-AB12".
        return Reply(200,
                     QJsonDocument(QJsonObject{{QStringLiteral("vehicleId"), QStringLiteral("veh-") + registration},
                                               {QStringLiteral("trackers"), trackers}})
                         .toJson(QJsonDocument::Compact),
                     "application/json");
    }

private:
    // JobType reads these columns by position, 0 for job_type up to 5 for linked_job_type, so
    // order and indexes must change together. The callers append their own WHERE clause.
    inline static const QString Columns = QStringLiteral(
        "SELECT job_type, job_name, rent_agreement, assignable_to_guest, expected_duration_minutes, linked_job_type "
        "FROM portal_mobile_job_types");
    THttpThreadDatabase& m_db;
    QString m_company;
};

} // namespace

THttpReply ServePortalFrogPicture(const QString& AResources, const QString& AFrogId)
{
    // Only the listed ids name a file: the request's text never reaches the path.
    for (const TFrog& frog : Frogs) {
        if (AFrogId != QLatin1String(frog.Id))
            continue;
        QFile file(QDir(AResources).filePath(QStringLiteral("pictures/") + QLatin1String(frog.Picture)));
        // A listed picture whose file cannot be opened gets the same 404 as an unknown id.
        if (!file.open(QIODevice::ReadOnly))
            return Reply(404, "Not found");
        return Reply(200, file.readAll(), "image/jpeg");
    }
    return Reply(404, "Not found");
}

THttpReply ServePortalTrackerCall(THttpThreadDatabase& ADb, const THttpRequest& ARequest, const QString& ACompany,
                                  const QStringList& AArguments)
{
    // getVehicleTrackerDetails/<site>/<registration>
    if (ARequest.Method == "GET" && AArguments.size() == 3
        && AArguments[0] == QLatin1String("getVehicleTrackerDetails"))
        return TMobileCall(ADb, ACompany).TrackerDetails(AArguments[2]);
    // Reached for another function, another method or a different number of arguments. The site in
    // the path is not used by the call above; the company comes from ACompany.
    return Reply(404, "Not found");
}

THttpReply ServePortalUsersWithPrivilege(THttpThreadDatabase& ADb, const QString& ACompany, const QString& APrivilege)
{
    // A privilege that nobody holds gives an empty JSON array, not a 404.
    return TMobileCall(ADb, ACompany).UsersWithPrivilege(APrivilege);
}

THttpReply ServePortalMobileCall(THttpThreadDatabase& ADb, const THttpRequest& ARequest, const QString& ACompany,
                                 const QStringList& AArguments, const QString& AFrogPictures)
{
    TMobileCall call(ADb, ACompany);
    // value(0) gives an empty text when there are no arguments, where an index would be out of
    // range; such a call then ends at the argument count check below.
    const QString function = AArguments.value(0);
    const bool get = ARequest.Method == "GET";
    if (get && function == QLatin1String("serviceName") && AArguments.size() == 1)
        return Reply(200, "Quorvel Mobile");
    if (ARequest.Method == "POST" && function == QLatin1String("createJob") && AArguments.size() == 1)
        return call.CreateJob(ARequest);
    if (get && function == QLatin1String("getUserForJob") && AArguments.size() == 2)
        return call.UsersForJob();
    // changes/<check-out inspection>/<check-in inspection>, or changes/<check-in inspection>.
    if (get && function == QLatin1String("changes") && (AArguments.size() == 2 || AArguments.size() == 3))
        return call.InspectionChanges(AArguments.size() == 3 ? AArguments[1] : QString(), AArguments.last());
    // Another kind of diagram does not match here and, having two arguments, gets the 404 of the
    // next check.
    if (get && function == QLatin1String("getFrogs") && AArguments.size() == 2
        && (AArguments[1] == QLatin1String("EXTERIOR") || AArguments[1] == QLatin1String("INTERIOR")))
        return FrogList(AArguments[1], AFrogPictures);
    // The calls below share the form function/kind/id. This check makes the indexes 1 and 2 valid
    // for them, so calls with another number of arguments must be handled above it.
    if (AArguments.size() != 3 || !KnownKind(AArguments[1]))
        return Reply(404, "Not found");
    if (get && function == QLatin1String("newEntityJobs"))
        return call.NewEntityJobs(ARequest, AArguments[1], AArguments[2]);
    if (get && function == QLatin1String("countCurrentJobs"))
        return call.CountCurrentJobs(AArguments[1], AArguments[2]);
    // Deleting needs the DELETE method; a GET of the same path falls through to the 404 below.
    if (ARequest.Method == "DELETE" && function == QLatin1String("deletePendingMobileJobsForEntity"))
        return call.DeletePendingJobs(AArguments[1], AArguments[2]);
    // A known function called with the wrong method ends here too, so it gets 404 rather than 405.
    return Reply(404, "Not found");
}
