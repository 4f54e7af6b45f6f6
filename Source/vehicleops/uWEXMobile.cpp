/*
 * Talks to the online portal about mobile jobs: it builds the addresses, sends the requests and
 * turns the JSON replies into memory tables, texts or result records. A shared instance keeps the
 * company key, the list of mobile sites and the company's users between calls. Keys are encoded
 * with the company key before they go into an address or a page's parameters. Failures are
 * reported in different ways: some methods raise EWEXMobile, others return false or fill in a
 * message, so callers must know which kind they use.
 */
#include "Source/vehicleops/uWEXMobile.h"

#include "Source/vehicleops/uMobileJob.h"
#include "Source/vehicleops/uMobileJobCreationBuilder.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uWEX.h"
#include "ClientCommon/uWEXHttp.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "middleware/mwClientQuery.h"
#include "portal/uWEXPkey.h"
#include "ui/Dialogs.h"

#include <QDateTime>
#include <QJsonParseError>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <algorithm>

namespace {

// Guards the creation and deletion of the instance, not the work done through it.
QMutex InstanceLock;
TWEXMobile* Instance = nullptr;

// One request of the portal's mobile calls, for the logged-on user (the builder sends its
// token); with AUserHeader it names the authorised user too.
class TMobileHTTP : public TWEXHTTP
{
public:
    explicit TMobileHTTP(bool AUserHeader) : m_userHeader(AUserHeader) {}
    bool NeedsUser() override { return m_userHeader; }

protected:
    // The portal user of the mobile calls, remembered where the settings say so.
    void PrepareRequest(THTTPRequest& ARequest) override
    {
        if (!m_userHeader)
            return;
        // When no user is obtained the request still goes out, without the header.
        if (const TIntf<IUser> user = TWEXMobile::GetPortalUser())
            ARequest.SetHeader(QStringLiteral("user-id"), user->GetId());
    }

private:
    bool m_userHeader;
};

const QString NoAnswer = QStringLiteral("The online portal did not answer");

// A text member; one that reads "null" in any letter case is empty.
QString JsonText(const QJsonObject& AObject, const char* AName)
{
    const QJsonValue value = AObject.value(QLatin1String(AName));
    // Numbers, objects and absent members also read as empty, since only a JSON string is taken.
    const QString text = value.isString() ? value.toString() : QString();
    return text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ? QString() : text;
}

bool GuestAllowed(const QJsonObject& AObject)
{
    // A missing jobTypeData or flag needs no test: Qt gives an empty object and then false, so
    // guests are refused unless the portal allows them.
    return AObject.value(QLatin1String("jobTypeData")).toObject().value(QLatin1String("assignableToGuest")).toBool();
}

// The members a job type and its linked job share.
void FillJob(TkbmMemTable* ATable, const QJsonObject& AObject)
{
    // The current row of the table must already be in insert or edit state, and posting it is left
    // to the caller.
    for (const auto& [field, member] :
         {std::pair{"JOB_TYPE", "jobType"}, std::pair{"JOB_NAME", "jobName"}, std::pair{"LOCATION_ID", "locationId"},
          std::pair{"ENTITY_ID", "entityId"}, std::pair{"SECONDARY_ENTITY_ID", "secondaryEntityId"},
          std::pair{"CUSTOM_JOB_TYPE", "customJobType"}})
        ATable->FieldByName(QString::fromLatin1(field))->SetAsString(JsonText(AObject, member));
    ATable->FieldByName(QStringLiteral("GUEST_USER_ALLOWED"))->SetAsBoolean(GuestAllowed(AObject));
}

// The users a job goes to: "id" and "username" of each element; an empty body is none.
void ReadUsers(const IHTTPBuilderResponse* AReply, const QString& AFailure, TkbmMemTable& AUsers)
{
    // Both checks come before the table is touched, so a failed request leaves the users already
    // loaded as they were. AFailure needs two places, for the status and the body.
    if (!AReply)
        throw EWEXMobile(NoAnswer);
    if (!AReply->IsOK())
        throw EWEXMobile(AFailure.arg(AReply->GetStatusCode()).arg(AReply->GetBody()));
    // A table that brings its own columns keeps them; the first two must then take the id and the
    // name, because the rows are appended by position.
    if (AUsers.FieldDefs().Count() == 0) {
        AUsers.FieldDefs().Add(QStringLiteral("ID"), ftString, 255);
        AUsers.FieldDefs().Add(QStringLiteral("VALUE"), ftString, 255);
    }
    // Done before the body is looked at, so an empty reply leaves an open table without rows and
    // not the previous users.
    if (AUsers.Active())
        AUsers.EmptyTable();
    else
        AUsers.Open();
    const QString body = AReply->GetBody().trimmed();
    if (body.isEmpty())
        return;
    // A body that is not a JSON array yields an empty array here, and so no rows.
    for (const QJsonValue& user : QJsonDocument::fromJson(body.toUtf8()).array())
        AUsers.AppendRecord({user.toObject().value(QLatin1String("id")).toString(),
                             user.toObject().value(QLatin1String("username")).toString()});
}

// The "value" of an inspection's data item; none, or one reading "null", is empty.
QString ReadDataItemValue(const QJsonObject& AChange, const char* AItem)
{
    const QJsonValue value = AChange.value(QLatin1String(AItem)).toObject().value(QLatin1String("value"));
    // Numbers are accepted as well as texts, so a value of 12.5 becomes "12.5"; booleans and other
    // kinds are empty.
    const QString text = value.isString() ? value.toString() : value.isDouble() ? QString::number(value.toDouble()) : QString();
    return text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ? QString() : text;
}

const QString GetUsersFailure = QStringLiteral("Failed to Get Users : %1 - %2");

} // namespace

TWEXMobile::TWEXMobile() = default;
TWEXMobile::~TWEXMobile() = default;

TWEXMobile* TWEXMobile::GetInstance()
{
    // The test and the creation happen under one lock, so two threads cannot each make an
    // instance.
    QMutexLocker lock(&InstanceLock);
    if (!Instance)
        Instance = new TWEXMobile();
    return Instance;
}

void TWEXMobile::FreeInstance()
{
    QMutexLocker lock(&InstanceLock);
    delete Instance;
    // Clearing the pointer lets the next GetInstance start afresh with nothing cached. Pointers
    // handed out earlier are no longer valid.
    Instance = nullptr;
}

QString TWEXMobile::EntityTypeName(TMobileEntityType AType)
{
    switch (AType) {
    case metVehicle: return QStringLiteral("VEHICLE");
    case metClient: return QStringLiteral("CLIENT");
    case metBooking: break;
    }
    // Reached for a booking and for a value outside the enumeration.
    return QStringLiteral("BOOKING");
}

QString TWEXMobile::GetCompanyID()
{
    if (!m_companyIdRead) {
        m_companyId = OnlineServiceSettings().GetCompanyDetailsPkey();
        // Set after the read, so an exception there leaves the key to be read again next time.
        m_companyIdRead = true;
    }
    return m_companyId;
}

QString TWEXMobile::EncodeKey(const QString& AKey)
{
    return TWEXPkey::EncodePkeyWithSuffix(AKey, GetCompanyID());
}

QString TWEXMobile::URL(const QStringList& ASegments)
{
    return PortalURL(GetCompanyID(), ASegments);
}

QString TWEXMobile::PortalURL(const QString& ACompanyId, const QStringList& ASegments)
{
    const QString base = OnlineServiceSettings().GetWEXRestServiceURL().trimmed();
    // Stops here because the address would otherwise begin with the company key and lead nowhere.
    // Any method that builds an address can raise this, even one that otherwise reports failure by
    // its result.
    if (base.isEmpty())
        throw EWEXMobile(QStringLiteral(
            "The mobile service cannot be reached: the online portal's address (WEX_REST_SERVICE_URL) is not set"));
    return THTTPBuilder::BuildURL(QStringList{base, ACompanyId} + ASegments);
}

QString TWEXMobile::GetServiceNameURL()
{
    return URL({QStringLiteral("mobile"), QStringLiteral("serviceName")});
}

bool TWEXMobile::IsSiteMobileEnabled(const QString& ASiteId)
{
    // The sites are queried once per instance, so later changes to them are not seen until
    // FreeInstance.
    if (!m_mobileSites) {
        std::unique_ptr<TMWClientQuery> sites(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TWEXMobile.MobileSites")));
        QuorvelDataLayer()->OpenQuery(sites.get(), {}, true, 0);
        // Kept only once the query has opened; if opening raises, the next call tries again.
        m_mobileSites = std::move(sites);
    }
    QString site = ASiteId;
    // An empty ID means the current site, provided there is an application to ask. If that gives
    // nothing either, the answer is false.
    if (site.isEmpty() && QuorvelApplicationClass())
        site = QuorvelApplication()->GetCurrentSiteID();
    return !site.isEmpty() && m_mobileSites->Locate(QStringLiteral("Site ID"), site);
}

// Raises when the number of jobs cannot be learned, so that false means the portal counted none.
// With a message given, the user is also offered the job list.
bool TWEXMobile::HasCurrentJobs(const QString& AEntityId, TMobileEntityType AType, const QString& AMessage)
{
    TMobileHTTP http(false);
    const TIntf<IHTTPBuilderResponse> reply = http.Get(URL(
        {QStringLiteral("mobile"), QStringLiteral("countCurrentJobs"), EntityTypeName(AType), EncodeKey(AEntityId)}));
    if (!reply)
        throw EWEXMobile(NoAnswer);
    if (!reply->IsOK())
        throw EWEXMobile(
            QStringLiteral("Failed to Count Jobs : %1 - %2").arg(reply->GetStatusCode()).arg(reply->GetBody()));
    bool ok = false;
    // The whole body has to be a number: "3" with a line break after it counts as 3, while an
    // error page sent with a good status fails the conversion and raises.
    const int count = reply->GetBody().trimmed().toInt(&ok);
    if (!ok)
        throw EWEXMobile(
            QStringLiteral("Failed to Count Jobs : %1 - %2").arg(reply->GetStatusCode()).arg(reply->GetBody()));
    // An empty AMessage makes this a silent check.
    if (count > 0 && !AMessage.isEmpty()
        && MessageDlg(AMessage + QStringLiteral(" Do you wish to view the jobs?"), mtConfirmation, {mbYes, mbNo})
               == mrYes)
        DisplayMobileJobList(GetCompanyID(), AEntityId, AType);
    // The user's answer does not change the result, which tells only whether there are jobs.
    return count > 0;
}

bool TWEXMobile::DeletePendingMobileJobsForEntity(const QString& AEntityId, TMobileEntityType AType, QString& AMessage)
{
    TMobileHTTP http(true);
    const TIntf<IHTTPBuilderResponse> reply =
        http.Delete(URL({QStringLiteral("mobile"), QStringLiteral("deletePendingMobileJobsForEntity"),
                         EntityTypeName(AType), EncodeKey(AEntityId)}));
    // Nothing is raised for a missing or refusing reply; the reason goes into AMessage for the
    // caller to show.
    if (!reply) {
        AMessage = NoAnswer;
        return false;
    }
    switch (reply->GetStatusCode()) {
    case 200: AMessage.clear(); return true;
    case 403: AMessage = QStringLiteral("You do not have permission to delete the active jobs."); break;
    case 409: AMessage = QStringLiteral("There are jobs in Progress that cannot be automatically deleted."); break;
    default: AMessage = reply->GetBody();
    }
    return false;
}

bool TWEXMobile::GetNewEntityJobs(const QString& AEntityId, TMobileEntityType AType, const QString& AStage,
                                  TMobileJob& ALinkedJobs, TMobileJob& AJobTypes)
{
    TMobileHTTP http(true);
    QString url =
        URL({QStringLiteral("mobile"), QStringLiteral("newEntityJobs"), EntityTypeName(AType), EncodeKey(AEntityId)});
    if (!AStage.isEmpty())
        url = THTTPBuilder::AddQueryParam(url, QStringLiteral("stage"), AStage);
    const TIntf<IHTTPBuilderResponse> reply = http.Get(url);
    // No distinction is made between no reply and an error status, and both lists stay as they
    // were passed in.
    if (!reply || !reply->IsOK())
        return false;
    ReadEntityJobs(reply->GetBody().toUtf8(), ALinkedJobs, AJobTypes);
    return true;
}

// Turns the portal's array into two tables tied together by ID. For an array of A and B, where B
// has a linked job, AJobTypes gets rows with ORDER 0 and 1, and ALinkedJobs gets one row with
// ORDER 1 whose LINKED_ID is the ID of B's row. Rows are added to whatever the tables already
// hold.
void TWEXMobile::ReadEntityJobs(const QByteArray& AReply, TMobileJob& ALinkedJobs, TMobileJob& AJobTypes)
{
    const QJsonArray types = QJsonDocument::fromJson(AReply).array();
    TkbmMemTable* jobs = AJobTypes.Table();
    TkbmMemTable* linked = ALinkedJobs.Table();
    for (int i = 0; i < types.size(); ++i) {
        const QJsonObject type = types[i].toObject();
        const QJsonValue linkedValue = type.value(QLatin1String("linkedJobParameters"));
        const bool hasLinked = linkedValue.isObject();
        // Read from the outer job type and used for both rows, so a linked job gets the duration
        // of its parent.
        const int duration = type.value(QLatin1String("expectedDurationMinutes")).toInt();
        AJobTypes.Append();
        FillJob(jobs, type);
        jobs->FieldByName(QStringLiteral("HAS_RA"))->SetAsBoolean(type.value(QLatin1String("rentAgreement")).toBool());
        jobs->FieldByName(QStringLiteral("ORDER"))->SetAsInteger(i);
        jobs->FieldByName(QStringLiteral("HAS_LINKED_JOB"))->SetAsBoolean(hasLinked);
        jobs->FieldByName(QStringLiteral("EXPECTED_DURATION_MINUTES"))->SetAsInteger(duration);
        // Taken while the new row is still current; the linked row needs it below.
        const QString parentId = jobs->FieldByName(QStringLiteral("ID"))->AsString();
        jobs->Post();
        if (!hasLinked)
            continue;
        const QJsonObject link = linkedValue.toObject();
        ALinkedJobs.Append();
        FillJob(linked, link);
        // A rental agreement job is one whatever its own flag says.
        linked->FieldByName(QStringLiteral("HAS_RA"))
            ->SetAsBoolean(link.value(QLatin1String("rentAgreement")).toBool()
                           || JsonText(link, "jobType") == u"RENT_AGREEMENT");
        linked->FieldByName(QStringLiteral("ORDER"))->SetAsInteger(i);
        linked->FieldByName(QStringLiteral("EXPECTED_DURATION_MINUTES"))->SetAsInteger(duration);
        // The link back to the parent row, whose generated ID is known only on this side.
        linked->FieldByName(QStringLiteral("LINKED_ID"))->SetAsString(parentId);
        linked->Post();
    }
    // Appended in the portal's order, which the ORDER column keeps.
    AJobTypes.Table()->First();
}

QString TWEXMobile::FormatDue(TDateTime ADue)
{
    const QDateTime local = ADue.ToQDateTime();
    // The hours are made absolute because the sign is written separately: an offset of -18000
    // seconds gives -5 and is written "-05:00", and 3600 gives "+01:00". The offset belongs to the
    // due time itself, so a date on the other side of a clock change gets its own.
    const int hours = local.offsetFromUtc() / 3600;
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + (local.offsetFromUtc() < 0 ? u'-' : u'+')
           + QStringLiteral("%1:00").arg(qAbs(hours), 2, 10, QLatin1Char('0'));
}

QByteArray TWEXMobile::CreateJobBody(const TCreateJobRequest& ARequest, const TCreateJobRequest* ALinkedRequest,
                                     const QString& ACreatedUserId)
{
    // Builds the members of one request; the main job and the linked one go through it alike, so a
    // new member added here reaches both.
    const auto object = [this](const TCreateJobRequest& ARequestOf) {
        // The entity's key is encoded with the company's suffix, whereas the secondary one is sent
        // as given.
        QJsonObject o{{QStringLiteral("hireCompanyId"), GetCompanyID()},
                      {QStringLiteral("entityId"), EncodeKey(ARequestOf.EntityId)},
                      {QStringLiteral("secondaryEntityId"), ARequestOf.SecondaryEntityId},
                      {QStringLiteral("jobType"), ARequestOf.JobType},
                      {QStringLiteral("jobName"), ARequestOf.JobName},
                      {QStringLiteral("expectedDurationMinutes"), ARequestOf.ExpectedDurationMinutes}};
        // Empty texts are left out of the object instead of being sent as empty strings.
        const auto optional = [&o](const char* AName, const QString& AValue) {
            if (!AValue.isEmpty())
                o.insert(QLatin1String(AName), AValue);
        };
        // Handled apart from the optional texts because an empty key must be recognised before it
        // is encoded.
        if (!ARequestOf.LocationId.isEmpty())
            o.insert(QStringLiteral("locationId"), EncodeKey(ARequestOf.LocationId));
        optional("assignedUserId", ARequestOf.AssignedUserId);
        // A due time of 0 means none, and no member is written.
        if (ARequestOf.Due.Value() > 0)
            o.insert(QStringLiteral("due"), FormatDue(ARequestOf.Due));
        optional("customJobType", ARequestOf.CustomJobType);
        optional("assignedEmailAddress", ARequestOf.AssignedEmailAddress);
        optional("schemeId", ARequestOf.SchemeId);
        return o;
    };
    QJsonObject body = object(ARequest);
    // The creator is named once, on the outer object, and not in the linked request.
    if (!ACreatedUserId.isEmpty())
        body.insert(QStringLiteral("createdUserId"), ACreatedUserId);
    if (ALinkedRequest)
        body.insert(QStringLiteral("linkedRequest"), object(*ALinkedRequest));
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void TWEXMobile::CreateJob(const TCreateJobRequest& ARequest, const TCreateJobRequest* ALinkedRequest,
                           TMobileJobCreateResult& AResult, const QString& ACreatedUserId)
{
    TMobileHTTP http(true);
    const TIntf<IHTTPBuilderResponse> reply =
        http.Post(URL({QStringLiteral("mobile"), QStringLiteral("createJob")}),
                  QString::fromUtf8(CreateJobBody(ARequest, ALinkedRequest, ACreatedUserId)));
    // The reply is tested before its status, since there may be none. The caller gets failure in
    // AResult, with either the portal's body or the standard text to show.
    AResult.Success = reply && reply->IsOK();
    AResult.Reply = reply ? reply->GetBody() : NoAnswer;
}

QString TWEXMobile::GetFrogs(const QString& AName)
{
    TMobileHTTP http(true);
    const TIntf<IHTTPBuilderResponse> reply =
        http.Get(URL({QStringLiteral("mobile"), QStringLiteral("getFrogs"), AName}));
    if (!reply)
        throw EWEXMobile(NoAnswer);
    // The body is handed back unread, so an error text must not pass for an answer; any other
    // status raises with that text.
    if (!reply->IsOK())
        throw EWEXMobile(
            QStringLiteral("Failed to Get Frogs : %1 - %2").arg(reply->GetStatusCode()).arg(reply->GetBody()));
    return reply->GetBody();
}

void TWEXMobile::GetUsersForJob(const QString& AJobType, TkbmMemTable& AUsers)
{
    TMobileHTTP http(true);
    const TIntf<IHTTPBuilderResponse> reply =
        http.Get(URL({QStringLiteral("mobile"), QStringLiteral("getUserForJob"), AJobType}));
    // Refills the caller's table, raising when the portal gives no usable reply.
    ReadUsers(reply.get(), GetUsersFailure, AUsers);
}

void TWEXMobile::LoadUsersForCompany()
{
    TMobileHTTP http(false);
    // Asks only for users with the mobile-access privilege.
    const TIntf<IHTTPBuilderResponse> reply = http.Get(THTTPBuilder::AddQueryParam(
        URL({QStringLiteral("user"), QStringLiteral("getUsersForCompany")}), QStringLiteral("privilege"),
        QStringLiteral("mobile-access")));
    // Fills the shared table in place, so pointers from an earlier GetUsers remain good and see
    // the new rows.
    ReadUsers(reply.get(), GetUsersFailure, *GetUsers());
}

TkbmMemTable* TWEXMobile::GetUsers()
{
    // Opened at once and empty, so it can be used before LoadUsersForCompany has run.
    if (!m_users) {
        m_users = std::make_unique<TkbmMemTable>();
        m_users->FieldDefs().Add(QStringLiteral("ID"), ftString, 255);
        m_users->FieldDefs().Add(QStringLiteral("VALUE"), ftString, 255);
        m_users->Open();
    }
    return m_users.get();
}

TIntf<IUser> TWEXMobile::GetPortalUser()
{
    const TWEXPortalUserAccess& access = WEXPortalUserAccess();
    const TIntf<IUser> user = access.ObtainUser(QString());
    // Only a user just asked for is remembered: the remembered one keeps its own expiry.
    if (user && !(access.GetPortalUser && access.GetPortalUser().get() == user.get()))
        access.Remember(user);
    return user;
}

bool TWEXMobile::GetInspectionChanges(const QString& APreRentalInspectionId, const QString& ACheckInInspectionId,
                                      std::unique_ptr<TkbmMemTable>& AChanges)
{
    // Made and opened before the first return, so the caller has an open table to show even when
    // the result is false.
    AChanges = std::make_unique<TkbmMemTable>();
    AChanges->FieldDefs().Add(QStringLiteral("PROPERTY_ID"), ftString, 100);
    AChanges->FieldDefs().Add(QStringLiteral("DESCRIPTION"), ftString, 255);
    AChanges->FieldDefs().Add(QStringLiteral("VISIBLE"), ftBoolean);
    AChanges->FieldDefs().Add(QStringLiteral("ORIGINAL_VALUE"), ftString, 255);
    AChanges->FieldDefs().Add(QStringLiteral("CURRENT_VALUE"), ftString, 255);
    AChanges->FieldDefs().Add(QStringLiteral("DISPLAY_ORDER"), ftInteger);
    AChanges->Open();
    const QString checkIn = ACheckInInspectionId.trimmed();
    // Without a check-in inspection there is nothing to compare, and the portal is not asked.
    if (checkIn.isEmpty())
        return false;
    QStringList path{QStringLiteral("mobile"), QStringLiteral("changes")};
    // The earlier inspection is optional and comes first: the path ends in "changes/P/C" with both
    // IDs and in "changes/C" with the check-in alone.
    if (!APreRentalInspectionId.trimmed().isEmpty())
        path << APreRentalInspectionId.trimmed();
    path << checkIn;
    try {
        TMobileHTTP http(false);
        const TIntf<IHTTPBuilderResponse> reply = http.Get(URL(path));
        if (!reply || !reply->IsOK())
            return false;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(reply->GetBody().toUtf8(), &error);
        // An empty array is still a comparison, giving true and no rows; only text that is not a
        // JSON array fails.
        if (error.error != QJsonParseError::NoError || !document.isArray())
            return false;
        QList<QJsonObject> changes;
        for (const QJsonValue& change : document.array())
            if (change.isObject())
                changes << change.toObject();
        // Changes with the same display order keep the portal's sequence, and a missing order
        // counts as 0. Orders 2, 0, 2 come out as the 0, then the two others as they arrived.
        std::stable_sort(changes.begin(), changes.end(), [](const QJsonObject& A, const QJsonObject& B) {
            return A.value(QLatin1String("displayOrder")).toInt() < B.value(QLatin1String("displayOrder")).toInt();
        });
        const auto text = [](const QJsonValue& AValue) {
            return AValue.isString()   ? AValue.toString()
                   : AValue.isDouble() ? QString::number(AValue.toDouble())
                                       : QString();
        };
        // Values are matched to columns by position, so this list must follow the field
        // definitions above. A change without a "visible" flag is shown.
        for (const QJsonObject& change : changes)
            AChanges->AppendRecord(
                {text(change.value(QLatin1String("propertyId"))), text(change.value(QLatin1String("description"))),
                 change.value(QLatin1String("visible")).toBool(true),
                 ReadDataItemValue(change, "originalDataItem"), ReadDataItemValue(change, "currentDataItem"),
                 change.value(QLatin1String("displayOrder")).toInt()});
        AChanges->First();
        return true;
    } catch (const std::exception&) {
        // An address that is not set, or a portal that cannot be reached, is no comparison.
        AChanges->EmptyTable();
        return false;
    }
}

void TWEXMobile::DisplayMobileJobList(const QString& ACompanyId, const QString& AEntityId, TMobileEntityType AType)
{
    // The last list alternates names and values, so each addition has to be a pair.
    TDisplayWEXUI::GetInstance()->DisplayPage(
        QStringLiteral("DISPLAY_MOBILE_JOB_LIST"), QStringLiteral("Display Mobile Job List"), QString(), {},
        {QStringLiteral("ENTITY_TYPE"), EntityTypeName(AType), QStringLiteral("ENTITY_ID"),
         TWEXPkey::EncodePkeyWithSuffix(AEntityId, ACompanyId)});
}

void TWEXMobile::DisplayMobileDailyDiary(const QString& ACompanyId, const QString& ASiteId)
{
    TDisplayWEXUI::GetInstance()->DisplayPage(
        QStringLiteral("DISPLAY_MOBILE_JOB_STATE"), QStringLiteral("Display Mobile Daily Diary"), QString(),
        {QStringLiteral("locationId"), TWEXPkey::EncodePkeyWithSuffix(ASiteId, ACompanyId)}, {});
}

void TWEXMobile::CreateMobileJobs(const QStringList& AEntityIds, TMobileEntityType AType)
{
    // The entities are handled one after another, each with its own window. The result is ignored,
    // so cancelling one goes on to the next, and the due time is taken anew each time.
    for (const QString& id : AEntityIds)
        TMobileJobCreationBuilder::CreateMobileJob(AType, id, QString(), Now());
}
