#include "Source/vehicleops/uWEXMobile.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uWEX.h"
#include "ClientCommon/uWEXHttp.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "middleware/mwClientQuery.h"
#include "portal/uWEXPkey.h"
#include "ui/Dialogs.h"

#include <QMutex>

namespace {

QMutex InstanceLock;
TWEXMobile* Instance = nullptr;

// One request of the portal's mobile calls, with the company's basic authentication; with
// AUserHeader it acts for the authorised user.
class TMobileHTTP : public TWEXHTTP
{
public:
    explicit TMobileHTTP(bool AUserHeader) : m_userHeader(AUserHeader)
    {
        Client().SetUserName(OnlineServiceSettings().GetCompanyDetailsPkey());
        Client().SetPassword(WEXHashPassword(OnlineServiceSettings().GetWEXCompanySecret()));
    }
    bool NeedsUser() override { return m_userHeader; }

private:
    bool m_userHeader;
};

const QString NoAnswer = QStringLiteral("The online portal did not answer");

} // namespace

TWEXMobile::TWEXMobile() = default;
TWEXMobile::~TWEXMobile() = default;

TWEXMobile* TWEXMobile::GetInstance()
{
    QMutexLocker lock(&InstanceLock);
    if (!Instance)
        Instance = new TWEXMobile();
    return Instance;
}

void TWEXMobile::FreeInstance()
{
    QMutexLocker lock(&InstanceLock);
    delete Instance;
    Instance = nullptr;
}

QString TWEXMobile::EntityTypeName(TMobileEntityType AType)
{
    switch (AType) {
    case metVehicle:
        return QStringLiteral("VEHICLE");
    case metClient:
        return QStringLiteral("CLIENT");
    case metBooking:
        break;
    }
    return QStringLiteral("BOOKING");
}

QString TWEXMobile::GetCompanyID()
{
    if (!m_companyIdRead) {
        m_companyId = OnlineServiceSettings().GetCompanyDetailsPkey();
        m_companyIdRead = true;
    }
    return m_companyId;
}

QString TWEXMobile::EncodeKey(const QString& AKey) { return TWEXPkey::EncodePkeyWithSuffix(AKey, GetCompanyID()); }

QString TWEXMobile::URL(const QStringList& ASegments)
{
    const QString base = OnlineServiceSettings().GetWEXRestServiceURL().trimmed();
    if (base.isEmpty())
        throw EWEXMobile(QStringLiteral("The mobile service cannot be reached: the online portal's address (WEX_REST_SERVICE_URL) is not set"));
    return THTTPBuilder::BuildURL(QStringList{base, GetCompanyID()} + ASegments);
}

QString TWEXMobile::GetServiceNameURL() { return URL({QStringLiteral("mobile"), QStringLiteral("serviceName")}); }

bool TWEXMobile::IsSiteMobileEnabled(const QString& ASiteId)
{
    if (!m_mobileSites) {
        std::unique_ptr<TMWClientQuery> sites(QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TWEXMobile.MobileSites")));
        QuorvelDataLayer()->OpenQuery(sites.get(), {}, true, 0);
        m_mobileSites = std::move(sites);
    }
    QString site = ASiteId;
    if (site.isEmpty() && QuorvelApplicationClass())
        site = QuorvelApplication()->GetCurrentSiteID();
    return !site.isEmpty() && m_mobileSites->Locate(QStringLiteral("Site ID"), site);
}

bool TWEXMobile::HasCurrentJobs(const QString& AEntityId, TMobileEntityType AType, const QString& AMessage)
{
    TMobileHTTP http(false);
    const TIntf<IHTTPBuilderResponse> reply =
        http.Get(URL({QStringLiteral("mobile"), QStringLiteral("countCurrentJobs"), EntityTypeName(AType), EncodeKey(AEntityId)}));
    if (!reply)
        throw EWEXMobile(NoAnswer);
    if (!reply->IsOK())
        throw EWEXMobile(QStringLiteral("Failed to Count Jobs : %1 - %2").arg(reply->GetStatusCode()).arg(reply->GetBody()));
    bool ok = false;
    const int count = reply->GetBody().trimmed().toInt(&ok);
    if (!ok)
        throw EWEXMobile(QStringLiteral("Failed to Count Jobs : %1 - %2").arg(reply->GetStatusCode()).arg(reply->GetBody()));
    if (count > 0 && !AMessage.isEmpty()
        && MessageDlg(AMessage + QStringLiteral(" Do you wish to view the jobs?"), mtConfirmation, {mbYes, mbNo}) == mrYes)
        DisplayMobileJobList(GetCompanyID(), AEntityId, AType);
    return count > 0;
}

bool TWEXMobile::DeletePendingMobileJobsForEntity(const QString& AEntityId, TMobileEntityType AType, QString& AMessage)
{
    TMobileHTTP http(true);
    const TIntf<IHTTPBuilderResponse> reply = http.Delete(
        URL({QStringLiteral("mobile"), QStringLiteral("deletePendingMobileJobsForEntity"), EntityTypeName(AType), EncodeKey(AEntityId)}));
    if (!reply) {
        AMessage = NoAnswer;
        return false;
    }
    switch (reply->GetStatusCode()) {
    case 200:
        AMessage.clear();
        return true;
    case 403:
        AMessage = QStringLiteral("You do not have permission to delete the active jobs.");
        break;
    case 409:
        AMessage = QStringLiteral("There are jobs in Progress that cannot be automatically deleted.");
        break;
    default:
        AMessage = reply->GetBody();
    }
    return false;
}

void TWEXMobile::DisplayMobileJobList(const QString& ACompanyId, const QString& AEntityId, TMobileEntityType AType)
{
    TDisplayWEXUI::GetInstance()->DisplayPage(
        QStringLiteral("DISPLAY_MOBILE_JOB_LIST"), QStringLiteral("Display Mobile Job List"), QString(), {},
        {QStringLiteral("ENTITY_TYPE"), EntityTypeName(AType), QStringLiteral("ENTITY_ID"),
         TWEXPkey::EncodePkeyWithSuffix(AEntityId, ACompanyId)});
}
