/*
 * Fetches a storage token from the configured identity service on a client's behalf, so that the
 * account's key stays on the server. getToken reads address, user and key from the database, posts
 * them as XML and picks the token and endpoints out of the answer. Nothing is kept between calls:
 * each one asks the identity service anew. Failures found on the way are raised as Exception with
 * one common opening text.
 */
#include "AppServer/StorageTokenService.h"

#include "AppServer/AppServer.h"
#include "AppServer/OutsideHttpPost.h"
#include "AppServer/ServerSecrets.h"
#include "vcl/Exceptions.h"
#include "contracts/StorageTokenContract.h"

#include <QXmlStreamReader>

namespace {

constexpr long TimeoutMs = 60000;

QString setting(TServiceContext& ctx, const QString& AName)
{
    const TResultSet rs = ctx.Server.Database().RunNative(
        ctx.Db, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"), {AName});
    return rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString();
}

QString notAvailable(const QString& AWhy)
{
    return QStringLiteral("File storage is not available: %1").arg(AWhy);
}

// The identity service's answer to the credentials; raises Exception when there is none.
QByteArray postCredentials(const QString& AUrl, const QByteArray& ABody)
{
    const TOutsidePostResult result = PostToOutsideService(
        AUrl, ABody, {QByteArrayLiteral("Content-Type: application/xml"), QByteArrayLiteral("Accept: application/xml")},
        TimeoutMs);
    // Without an answer the transport's error is reported; a refusal below reports just the HTTP
    // status, so the service's reply text does not reach the client.
    if (!result.Answered)
        throw Exception(notAvailable(QStringLiteral("the identity service did not answer (%1)").arg(result.Error)));
    // A refusal, as the client's storage client reads it: any reply that says "error".
    if (result.Status / 100 != 2 || result.Body.toLower().contains("error"))
        throw Exception(
            notAvailable(QStringLiteral("the identity service refused the storage account (%1)").arg(result.Status)));
    // Reached with a status from 200 to 299 and a body that lacks "error" in any letter case; a
    // 200 reply carrying an error document has been refused.
    return result.Body;
}

// The client's arguments are ignored, so it cannot choose the address or the account.
QVariant getToken(TServiceContext& ctx, const QVariantList&)
{
    const QString address = setting(ctx, QStringLiteral("RACKSPACE_AUTH_ADDRESS"));
    QString user = setting(ctx, QStringLiteral("RACKSPACE_USER_NAME"));
    // Must equal the default user name in StorageService.cpp; otherwise that service refuses the
    // credentials whenever no user name is set.
    if (user.isEmpty())
        user = QStringLiteral("quorvel");
    const QString key = TServerSecrets::Read(ctx.Server.Database(), ctx.Db, QStringLiteral("RACKSPACE_API_PKEY"));
    // The user name has a default, so a missing address or key is what marks the account as not
    // set up.
    if (address.isEmpty() || key.isEmpty())
        throw Exception(notAvailable(QStringLiteral("no storage account is set up")));
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("auth"));
    xml.writeEmptyElement(QStringLiteral("apiKeyCredentials"));
    // Declares the namespace on this element and not on "auth"; the three attributes must follow
    // writeEmptyElement before anything else is written.
    xml.writeAttribute(QStringLiteral("xmlns"),
                       QStringLiteral("http://docs.rackspace.com/identity/api/ext/RAX-KSKEY/v1.0"));
    xml.writeAttribute(QStringLiteral("username"), user);
    xml.writeAttribute(QStringLiteral("apiKey"), key);
    xml.writeEndElement();
    xml.writeEndDocument();
    const QByteArray reply = postCredentials(address, body);

    // <access><token id/><serviceCatalog><service name><endpoint tenantId publicURL/>...
    QString token, storageTenant, storageUrl, cdnTenant, cdnUrl, service;
    // Reads the start elements as a flat sequence. The variable service remembers the last service
    // seen, which tells whose endpoint follows; if a service lists several endpoints, the last one
    // wins.
    QXmlStreamReader r(reply);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = r.name();
        if (name == QLatin1String("token"))
            token = r.attributes().value(QStringLiteral("id")).toString();
        else if (name == QLatin1String("service"))
            service = r.attributes().value(QStringLiteral("name")).toString();
        else if (name == QLatin1String("endpoint") && service == QLatin1String("cloudFiles")) {
            storageTenant = r.attributes().value(QStringLiteral("tenantId")).toString();
            storageUrl = r.attributes().value(QStringLiteral("publicURL")).toString();
        } else if (name == QLatin1String("endpoint") && service == QLatin1String("cloudFilesCDN")) {
            cdnTenant = r.attributes().value(QStringLiteral("tenantId")).toString();
            cdnUrl = r.attributes().value(QStringLiteral("publicURL")).toString();
        }
    }
    // A reply that breaks off after the token is refused as well, since its endpoints may be
    // incomplete. A well-formed reply without endpoints passes, with empty addresses.
    if (r.hasError() || token.isEmpty())
        throw Exception(notAvailable(QStringLiteral("the identity service gave no token")));
    using Reply = StorageTokenContract::GetToken::Reply;
    return Packed<Reply>({{Reply::Token, token},
                          {Reply::StorageTenantId, storageTenant},
                          {Reply::StorageUrl, storageUrl},
                          {Reply::CdnTenantId, cdnTenant},
                          {Reply::CdnManagementUrl, cdnUrl}});
}

} // namespace

void RegisterStorageTokenService(TAppServer& AServer)
{
    // Whoever attaches files to a record: the daily work's items.
    AServer.Services().Register(StorageTokenContract::GetToken::Call, getToken,
                                TServiceRight::AnyOf({QStringLiteral("@daily")}));
}
