#pragma once

#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"
#include "vcl/Interfaces.h"

#include <QString>

#include <memory>

class IUser;
class TMWClientQuery;
class TMobileJob;
class TkbmMemTable;
struct TCreateJobRequest;
struct TMobileJobCreateResult;

// A mobile call that could not be made or was refused.
VCL_DECLARE_EXCEPTION(EWEXMobile, Exception)

// The online portal's mobile jobs as the desktop client reaches them: which sites use the
// mobile application, the address of the service's status check, the count of an entity's
// open jobs and the deletion of its pending jobs. Every call goes to the portal address of
// WEX_REST_SERVICE_URL followed by the company id; with no address set, the calls raise.
class TWEXMobile
{
public:
    enum TMobileEntityType { metBooking = 0, metVehicle = 1, metClient = 2 };

    static TWEXMobile* GetInstance();
    static void FreeInstance();

    static QString EntityTypeName(TMobileEntityType AType);
    // COMPANY_DETAILS_PKEY, read on first use and kept.
    QString GetCompanyID();
    QString EncodeKey(const QString& AKey);
    // The address the booking's availability probe calls.
    QString GetServiceNameURL();
    // An empty site id is the signed-in site. The list of mobile sites is read once.
    bool IsSiteMobileEnabled(const QString& ASiteId = QString());
    // True when the portal counts open jobs; with AMessage and a count, the user may open the
    // job list. Raises "Failed to Count Jobs : <status> - <body>" for a refusal.
    bool HasCurrentJobs(const QString& AEntityId, TMobileEntityType AType, const QString& AMessage);
    // False with the reason in AMessage when the portal refused.
    bool DeletePendingMobileJobsForEntity(const QString& AEntityId, TMobileEntityType AType, QString& AMessage);
    // The job types the entity may have at AStage (none given: every stage) and the linked jobs
    // they offer; false, with both lists empty, when the portal refused.
    bool GetNewEntityJobs(const QString& AEntityId, TMobileEntityType AType, const QString& AStage,
                          TMobileJob& ALinkedJobs, TMobileJob& AJobTypes);
    // Reads the portal's job-type reply into the two lists.
    static void ReadEntityJobs(const QByteArray& AReply, TMobileJob& ALinkedJobs, TMobileJob& AJobTypes);
    // Sends the job, with its linked job when given, in one request.
    void CreateJob(const TCreateJobRequest& ARequest, const TCreateJobRequest* ALinkedRequest,
                   TMobileJobCreateResult& AResult, const QString& ACreatedUserId = QString());
    // The JSON text CreateJob sends.
    QByteArray CreateJobBody(const TCreateJobRequest& ARequest, const TCreateJobRequest* ALinkedRequest,
                             const QString& ACreatedUserId);
    // Local date and time with the whole hours of the local offset: "2027-01-31T10:30:00+01:00".
    static QString FormatDue(TDateTime ADue);
    // The mobile users who may take a job of the type (ID, VALUE); raises "Failed to Get Users : <status> - <body>".
    void GetUsersForJob(const QString& AJobType, TkbmMemTable& AUsers);
    // The portal's changes between the check-out and the check-in inspection (the check-in's
    // alone when the first is empty): PROPERTY_ID, DESCRIPTION, VISIBLE, ORIGINAL_VALUE,
    // CURRENT_VALUE, DISPLAY_ORDER, in display order. False, with AChanges empty, when the
    // portal could not answer.
    bool GetInspectionChanges(const QString& APreRentalInspectionId, const QString& ACheckInInspectionId,
                              std::unique_ptr<TkbmMemTable>& AChanges);
    // The mobile users of the company (privilege "mobile-access") into GetUsers (ID, VALUE);
    // raises "Failed to Get Users : <status> - <body>".
    void LoadUsersForCompany();
    // Made empty on first use.
    TkbmMemTable* GetUsers();
    // The person mobile calls act for: the remembered portal user while credentials are stored
    // and it is valid, else one asked for (then remembered when credentials are stored); null
    // when none is valid.
    static TIntf<IUser> GetPortalUser();
    // The JSON text of the portal's damage diagrams (frogs) of a kind, "EXTERIOR" or "INTERIOR";
    // raises "Failed to Get Frogs : <status> - <body>".
    QString GetFrogs(const QString& AName);
    // The portal's page of the entity's jobs, in the browser.
    static void DisplayMobileJobList(const QString& ACompanyId, const QString& AEntityId, TMobileEntityType AType);

    // The portal's mobile daily diary of the site, in the browser.
    static void DisplayMobileDailyDiary(const QString& ACompanyId, const QString& ASiteId);
    // One create-mobile-job flow per entity, in the order given, due now.
    static void CreateMobileJobs(const QStringList& AEntityIds, TMobileEntityType AType);

    // WEX_REST_SERVICE_URL, the company id and the segments; raises when no address is set.
    static QString PortalURL(const QString& ACompanyId, const QStringList& ASegments);

private:
    TWEXMobile();
    ~TWEXMobile();
    QString URL(const QStringList& ASegments);

    QString m_companyId;
    bool m_companyIdRead = false;
    std::unique_ptr<TMWClientQuery> m_mobileSites;
    std::unique_ptr<TkbmMemTable> m_users;
};
