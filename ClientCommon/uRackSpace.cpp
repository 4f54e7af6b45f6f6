/*
 * Talks to a cloud storage service over HTTP: it trades an account for a token, then stores,
 * fetches and deletes objects with it. GetToken posts the credentials XML and fills a
 * TRackSpaceTokenDetails with the token and the service addresses, which the other calls need.
 * UploadFile makes the container first, through CreateContainer for public files, which also
 * switches on the CDN, or through PutContainer alone for private ones. PostXml, GetToken and
 * DeleteObject turn an Exception into a result, while the calls that go through SendRequest let it
 * reach the caller.
 */
#include "uRackSpace.h"

#include "uIdentityServiceAccess.h"
#include "uSecureHTTP.h"

#include "Common/quorvel.common.logging.h"
#include "vcl/StringList.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QScopeGuard>
#include <QXmlStreamWriter>

namespace {

QString ReplyText(const QByteArray& ABody)
{
    TStringList lines;
    lines.SetText(QString::fromUtf8(ABody));
    return lines.Text();
}

THTTPRequest AuthRequest(const TRackSpaceTokenDetails& ADetails)
{
    THTTPRequest request;
    request.AddHeader(QStringLiteral("X-Auth-Token"), ADetails.Token);
    return request;
}

} // namespace

QString GetMimeTypeForFile(const QString& AFileName)
{
    const QString ext = TRackSpace::ExtensionOf(AFileName).toLower();
    // A name without an extension, or ending in a bare dot, goes straight to the general binary
    // type.
    if (ext.size() > 1) {
        // Only the extension decides: "scan.PDF" is looked up as "x.pdf", and the file itself is
        // not opened.
        const QMimeType type =
            QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + ext, QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault())
            return type.name();
    }
    return QStringLiteral("application/octet-stream");
}

QString TRackSpace::ExtensionOf(const QString& AFileName)
{
    // The folder part is dropped first, so a dot in a folder name does not count: "a.b/file" gives
    // an empty string and "x.tar.gz" gives ".gz". The dot is part of the result.
    const QString name = QFileInfo(AFileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

QString TRackSpace::PrivateContainer(const QString& AContainer)
{
    // "docs" becomes "docs_private". Upload and download both derive the name here, so they have
    // to agree on the visibility or the object is not found.
    return AContainer + QStringLiteral("_private");
}

QString TRackSpace::CredentialsXml(const QString& AUserName, const QString& AApiKey)
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("auth"));
    xml.writeEmptyElement(QStringLiteral("apiKeyCredentials"));
    xml.writeAttribute(QStringLiteral("xmlns"), QString::fromLatin1(CredentialsNamespace));
    // The writer escapes attribute values, so a name or key containing "&" or a quote still gives
    // well-formed XML.
    xml.writeAttribute(QStringLiteral("username"), AUserName);
    xml.writeAttribute(QStringLiteral("apiKey"), AApiKey);
    xml.writeEndElement();
    xml.writeEndDocument();
    // The writer names no encoding for a text target; the request body is UTF-8.
    text.replace(QStringLiteral("<?xml version=\"1.0\"?>"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    return text;
}

// The result is a list of two items, a status and a text: "ok" with the reply, or "error" with the
// reply or the exception's message. Callers have to test the first item, as an Exception does not
// leave this method.
QVariantList TRackSpace::PostXml(const QString& AXmlText, const QString& AURL)
{
    try {
        TSecureHTTP client;
        client.SetTimeOut(m_timeOutMs);
        THTTPRequest request;
        request.SetHeader(QStringLiteral("Content-Type"), QStringLiteral("application/xml"));
        request.SetHeader(QStringLiteral("Accept"), QStringLiteral("application/xml"));
        request.SetBody(AXmlText.toUtf8());
        QBuffer body;
        body.open(QIODevice::WriteOnly);
        client.SendRequest(QStringLiteral("POST"), AURL, &body, nullptr, &request);
        const QString text = ReplyText(body.data());
        // The word in any letter case, anywhere in the reply, counts as a failure even when the
        // request itself went through.
        if (text.toLower().contains(QLatin1String("error")))
            return {QStringLiteral("error"), text};
        return {QStringLiteral("ok"), text};
    } catch (const Exception& e) {
        return {QStringLiteral("error"), e.Message()};
    }
}

void TRackSpace::GetToken(const QString& AUserName, const QString& AApiKey, const QString& AAuthAddress,
                          TRackSpaceTokenDetails& ADetails)
{
    // Cleared first, so a failure below leaves empty details and not an earlier token. Callers
    // recognise a failure by the empty Token.
    ADetails = TRackSpaceTokenDetails();
    const QVariantList result = PostXml(CredentialsXml(AUserName, AApiKey), AAuthAddress);
    if (result.value(0).toString() != QLatin1String("ok")) {
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("Cloud storage token request failed"));
        return;
    }
    try {
        std::unique_ptr<TXMLAccessType> access = Getaccess(result.value(1).toString().toUtf8());
        // Filled apart and copied to ADetails at the end, so an exception halfway through the
        // catalogue leaves no partial details.
        TRackSpaceTokenDetails details;
        details.Token = access->Get_Token()->Get_Id();
        TXMLServiceCatalogType* catalog = access->Get_ServiceCatalog();
        for (int i = 0; i < catalog->Count(); ++i) {
            TXMLServiceType* service = catalog->Get_Service(i);
            // cloudFiles gives the address for containers and objects, cloudFilesCDN the one for
            // publishing a container. Other services are skipped, and a missing entry leaves its
            // address empty without an error.
            if (service->Get_Name() == QLatin1String("cloudFiles")) {
                details.StorageTenantId = service->Get_Endpoint()->Get_TenantId();
                details.StorageURL = service->Get_Endpoint()->Get_PublicURL();
            } else if (service->Get_Name() == QLatin1String("cloudFilesCDN")) {
                details.CDNTenantId = service->Get_Endpoint()->Get_TenantId();
                details.CDNManagementURL = service->Get_Endpoint()->Get_PublicURL();
            }
        }
        ADetails = details;
    } catch (const Exception& e) {
        // A reply that is no access document gives no token, as a refusal does.
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("Cloud storage token reply : %1").arg(e.Message()));
    }
}

void TRackSpace::SendRequest(const QString& AMethod, const QString& AURL, const THTTPRequest& ARequest,
                             TStrings* AReplyHeaderLines, QIODevice* AReplyBody)
{
    // Each request gets a client of its own, so nothing carries over from one call to the next.
    TSecureHTTP client;
    client.SetTimeOut(m_timeOutMs);
    client.SendRequest(AMethod, AURL, AReplyBody, AReplyHeaderLines, &ARequest);
}

QString TRackSpace::PutContainer(const TRackSpaceTokenDetails& ADetails, const QString& AContainer)
{
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    SendRequest(QStringLiteral("PUT"), ADetails.StorageURL + u'/' + AContainer, AuthRequest(ADetails), nullptr, &body);
    return ReplyText(body.data());
}

void TRackSpace::CreateContainer(const TRackSpaceTokenDetails& ADetails, const QString& AContainer,
                                 TRackSpaceResponse& AResponse)
{
    AResponse.Failed = false;
    // EnableCDN overwrites the response's Body, so the container's reply is held here and put back
    // afterwards. The URL stays the one EnableCDN found.
    const QString body = PutContainer(ADetails, AContainer);
    EnableCDN(ADetails, AContainer, AResponse);
    AResponse.Body = body;
}

void TRackSpace::EnableCDN(const TRackSpaceTokenDetails& ADetails, const QString& AContainer,
                           TRackSpaceResponse& AResponse)
{
    AResponse.Failed = false;
    THTTPRequest request = AuthRequest(ADetails);
    request.AddHeader(QStringLiteral("X-Cdn-Enabled"), QStringLiteral("True"));
    TStringList headers;
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    SendRequest(QStringLiteral("PUT"), ADetails.CDNManagementURL + u'/' + AContainer, request, &headers, &body);
    AResponse.Body = ReplyText(body.data());
    // Stays empty when the reply carries no X-Cdn-Uri line.
    AResponse.URL.clear();
    for (int i = 0; i < headers.Count(); ++i) {
        if (headers[i].contains(QLatin1String("X-Cdn-Uri: "))) {
            QString line = headers[i];
            // 11 is the length of "X-Cdn-Uri: " with its space, so what is left of the line is the
            // address.
            AResponse.URL = line.remove(line.indexOf(QLatin1String("X-Cdn-Uri: ")), 11).trimmed();
            break;
        }
    }
}

void TRackSpace::UploadFile(const TRackSpaceTokenDetails& ADetails, const QString& AContainer, const QString& AFileName,
                            const QString& ATargetName, TRackSpaceResponse& AResponse, TStorageVisibility AVisibility)
{
    AResponse = TRackSpaceResponse();
    // Whatever raises below leaves the response marked as failed.
    auto failed = qScopeGuard([&AResponse] { AResponse.Failed = true; });
    m_uploadFileName = AFileName;
    const bool isPublic = AVisibility == TStorageVisibility::Public;
    const QString container = isPublic ? AContainer : PrivateContainer(AContainer);
    QString baseURL;
    if (isPublic) {
        TRackSpaceResponse created;
        // Done on each upload, so the caller need not have made the container; the reply also
        // supplies the public base address.
        CreateContainer(ADetails, container, created);
        baseURL = created.URL;
    } else {
        PutContainer(ADetails, container);
        // A private container is not published, so its address is the storage one, where this
        // class sends the token with its requests.
        baseURL = ADetails.StorageURL + u'/' + container;
    }

    // The target name takes the local file's extension as written: target "12/scan" with local
    // file "a.PDF" is stored as "12/scan.PDF".
    const QString objectName = ATargetName + ExtensionOf(AFileName);
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file %1").arg(AFileName));
    THTTPRequest request = AuthRequest(ADetails);
    request.SetHeader(QStringLiteral("Content-Type"), GetMimeTypeForFile(AFileName));
    request.SetBody(file.readAll());
    file.close();
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    SendRequest(QStringLiteral("PUT"), ADetails.StorageURL + u'/' + container + u'/' + objectName, request, nullptr,
                &body);

    QString shownName = objectName;
    // lastIndexOf gives -1 for a missing character, so the later of the two separators wins and -1
    // keeps the whole name. "C:\docs\a.pdf" is cut to "a.pdf", while a "/" is left in place.
    // ObjectName keeps the uncut name.
    const qsizetype cut = std::max(shownName.lastIndexOf(u'\\'), shownName.lastIndexOf(u':'));
    if (cut >= 0)
        shownName = shownName.mid(cut + 1);
    AResponse.URL = baseURL + u'/' + shownName;
    AResponse.ObjectName = objectName;
    AResponse.Body = ReplyText(body.data());
    // Reached only when every step has succeeded; from here the guard no longer sets Failed.
    failed.dismiss();
}

void TRackSpace::DownloadObject(const TRackSpaceTokenDetails& ADetails, const QString& AContainer,
                                const QString& AObjectName, const QString& AFileName, TStorageVisibility AVisibility)
{
    const QString container = AVisibility == TStorageVisibility::Public ? AContainer : PrivateContainer(AContainer);
    // The whole object is received into memory before the file is opened, so a failed request
    // leaves an existing target untouched.
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    SendRequest(QStringLiteral("GET"), ADetails.StorageURL + u'/' + container + u'/' + AObjectName,
                AuthRequest(ADetails), nullptr, &body);
    // Written beside the target and moved over it once whole.
    QSaveFile file(AFileName);
    // The tests run in this order: a failed open or short write skips the commit, and QSaveFile
    // then drops its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(body.data()) != body.data().size() || !file.commit())
        throw Exception(QStringLiteral("Cannot write file %1").arg(AFileName));
}

bool TRackSpace::DeleteObject(const TRackSpaceTokenDetails& ADetails, const QString& AContainer,
                              const QString& AObjectName)
{
    // AContainer is used as given, with no visibility to choose by, so for a private object the
    // caller has to pass the PrivateContainer name.
    try {
        TSecureHTTP client;
        client.SetTimeOut(m_timeOutMs);
        const THTTPRequest request = AuthRequest(ADetails);
        client.SendRequest(QStringLiteral("DELETE"), ADetails.StorageURL + u'/' + AContainer + u'/' + AObjectName,
                           nullptr, nullptr, &request);
        // Only 204 counts as deleted; another status, such as 404 for an object that is not there,
        // gives false just as an Exception does.
        return client.GetStatusCode() == 204;
    } catch (const Exception&) {
        return false;
    }
}
