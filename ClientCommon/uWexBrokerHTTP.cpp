/*
 * Calls the portal's REST functions under "broker" and turns the replies into a name, a filled
 * record or a yes/no. The two reading calls go through BrokerURL, a GET by Send and OkObject; the
 * removal builds its own URL, posts and looks at the status only. All share one instance, made on
 * first request, which holds the company id and the time-out.
 */
#include "uWexBrokerHTTP.h"

#include "uHTTPBuilder.h"
#include "uOnlineServiceSettings.h"
#include "portal/uWEXPkey.h"
#include "uWEXRisk.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace {
QMutex InstanceLock;
TWexBrokerHTTP* Instance = nullptr;

TIntf<IHTTPBuilderResponse> Send(bool APost, const QString& AURL, int ATimeOutMs)
{
    // Both kinds of request carry their arguments in the URL; a POST goes out with an empty body.
    std::unique_ptr<THTTPBuilder> builder = THTTPBuilder::New();
    builder->Client().SetTimeOut(ATimeOutMs);
    return APost ? builder->Post(AURL, QString()) : builder->Get(AURL);
}

// The reply of a status 200 as a JSON object; false for anything else.
bool OkObject(const TIntf<IHTTPBuilderResponse>& AResponse, QJsonObject& AObject)
{
    if (!AResponse || !AResponse->IsOK())
        return false;
    // Malformed text gives a null document, so the isObject test turns away bad JSON as well as
    // arrays.
    const QJsonDocument doc = QJsonDocument::fromJson(AResponse->GetBody().toUtf8());
    if (!doc.isObject())
        return false;
    AObject = doc.object();
    return true;
}
} // namespace

TWexBrokerHTTP* TWexBrokerHTTP::GetInstance()
{
    QMutexLocker lock(&InstanceLock);
    if (!Instance)
        Instance = new TWexBrokerHTTP();
    return Instance;
}

void TWexBrokerHTTP::FreeInstance()
{
    // Pointers handed out earlier are dead after this; the next GetInstance starts anew with the
    // default time-out and the company id unread.
    QMutexLocker lock(&InstanceLock);
    delete Instance;
    Instance = nullptr;
}

QString TWexBrokerHTTP::CompanyId()
{
    // A flag marks the id as read, so even an empty id is asked for once per instance.
    if (!m_companyIdRead) {
        m_companyId = OnlineServiceSettings().GetCompanyDetailsPkey();
        m_companyIdRead = true;
    }
    return m_companyId;
}

// AKey becomes the last path part as given, so callers pass it through PathPart first.
QString TWexBrokerHTTP::BrokerURL(const QString& AFunction, const QString& AKey)
{
    return THTTPBuilder::BuildURL(
        {OnlineServiceSettings().GetWEXRestServiceURL(), CompanyId(), QStringLiteral("broker"), AFunction, AKey});
}

QString TWexBrokerHTTP::GetSchemeName(const QString& ABookingReference)
{
    QJsonObject reply;
    if (!OkObject(
            Send(false, BrokerURL(QStringLiteral("getSchemeDetailsForBooking"), TWEXRisk::PathPart(ABookingReference)),
                 m_timeOutMs),
            reply))
        return QString();
    return reply.value(QStringLiteral("name")).toString();
}

void TWexBrokerHTTP::GetSupplierAndLocationName(const QString& ABookingReference,
                                                TSupplierNameAndSupplierLocationName& ARecord)
{
    QJsonObject reply;
    if (!OkObject(
            Send(false, BrokerURL(QStringLiteral("getSupplierAndLocationName"), TWEXRisk::PathPart(ABookingReference)),
                 m_timeOutMs),
            reply))
        return;
    // A member missing from the reply empties its field, unlike a failed call, which leaves the
    // record alone.
    ARecord.SupplierName = reply.value(QStringLiteral("supplierName")).toString();
    ARecord.SupplierLocationName = reply.value(QStringLiteral("supplierLocationName")).toString();
    ARecord.SupplierPhoneNo = reply.value(QStringLiteral("supplierPhoneNo")).toString();
}

bool TWexBrokerHTTP::RemoveBookingFromSupplier(const QString& ABookingKey, const QString& AReason)
{
    // Built here because two parts follow the function name: the encoded key, then the reason.
    const QString url =
        THTTPBuilder::BuildURL({OnlineServiceSettings().GetWEXRestServiceURL(), CompanyId(), QStringLiteral("broker"),
                                QStringLiteral("removeBookingFromSupplier"),
                                TWEXPkey::EncodePkeyWithSuffix(ABookingKey, CompanyId()), TWEXRisk::PathPart(AReason)});
    const TIntf<IHTTPBuilderResponse> response = Send(true, url, m_timeOutMs);
    return response && response->IsOK();
}
