#include "AppServer/StorageTokenService.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServerSecrets.h"
#include "vcl/Exceptions.h"
#include "contracts/StorageTokenContract.h"

#include <QXmlStreamReader>

#include <curl/curl.h>

#include <mutex>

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

size_t collect(char* AData, size_t ASize, size_t ACount, void* AOut)
{
    static_cast<QByteArray*>(AOut)->append(AData, qsizetype(ASize * ACount));
    return ASize * ACount;
}

// The identity service's answer to the credentials; raises Exception when there is none.
QByteArray postCredentials(const QString& AUrl, const QByteArray& ABody)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl)
        throw Exception(notAvailable(QStringLiteral("no HTTP client")));
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/xml");
    headers = curl_slist_append(headers, "Accept: application/xml");
    QByteArray reply;
    char error[CURL_ERROR_SIZE] = {0};
    const QByteArray url = AUrl.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, ABody.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(ABody.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, TimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, TimeoutMs);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK)
        throw Exception(notAvailable(QStringLiteral("the identity service did not answer (%1)")
                                         .arg(QString::fromUtf8(error[0] ? error : curl_easy_strerror(result)))));
    // A refusal, as the client's storage client reads it: any reply that says "error".
    if (status / 100 != 2 || reply.toLower().contains("error"))
        throw Exception(
            notAvailable(QStringLiteral("the identity service refused the storage account (%1)").arg(status)));
    return reply;
}

QVariant getToken(TServiceContext& ctx, const QVariantList&)
{
    const QString address = setting(ctx, QStringLiteral("RACKSPACE_AUTH_ADDRESS"));
    QString user = setting(ctx, QStringLiteral("RACKSPACE_USER_NAME"));
    if (user.isEmpty())
        user = QStringLiteral("quorvel");
    const QString key = TServerSecrets::Read(ctx.Server.Database(), ctx.Db, QStringLiteral("RACKSPACE_API_PKEY"));
    if (address.isEmpty() || key.isEmpty())
        throw Exception(notAvailable(QStringLiteral("no storage account is set up")));
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("auth"));
    xml.writeEmptyElement(QStringLiteral("apiKeyCredentials"));
    xml.writeAttribute(QStringLiteral("xmlns"),
                       QStringLiteral("http://docs.rackspace.com/identity/api/ext/RAX-KSKEY/v1.0"));
    xml.writeAttribute(QStringLiteral("username"), user);
    xml.writeAttribute(QStringLiteral("apiKey"), key);
    xml.writeEndElement();
    xml.writeEndDocument();
    const QByteArray reply = postCredentials(address, body);

    // <access><token id/><serviceCatalog><service name><endpoint tenantId publicURL/>...
    QString token, storageTenant, storageUrl, cdnTenant, cdnUrl, service;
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
