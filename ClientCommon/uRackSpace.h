#pragma once

#include "vcl/Exceptions.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class QIODevice;
class TSecureHTTP;
class THTTPRequest;
class TStrings;

// What a token request gives: the token and the storage and CDN endpoints of its catalogue.
// Every field is empty after a failed request.
struct TRackSpaceTokenDetails
{
    QString Token;
    QString StorageTenantId;
    QString StorageURL;
    QString CDNTenantId;
    QString CDNManagementURL;
};

struct TRackSpaceResponse
{
    bool Failed = false;
    QString Body;
    QString URL;
    QString ObjectName;
};

// Who may read an uploaded object: everyone through the container's CDN address, or only a
// holder of a token through the storage address (scans of identity documents).
enum class TStorageVisibility { Public, Private };

// The client of the cloud object store: token, containers with CDN publishing, upload,
// download and deletion. Each request uses its own secure HTTP client (60000 ms).
class TRackSpace
{
public:
    static constexpr int TimeOutMs = 60000;
    // The namespace of the identity service's API-key credentials.
    static constexpr const char* CredentialsNamespace = "http://docs.rackspace.com/identity/api/ext/RAX-KSKEY/v1.0";

    // Never raises: a failed or refused request leaves the details empty.
    void GetToken(const QString& AUserName, const QString& AApiKey, const QString& AAuthAddress,
                  TRackSpaceTokenDetails& ADetails);
    // The credentials document of a token request.
    static QString CredentialsXml(const QString& AUserName, const QString& AApiKey);
    // {"ok", reply} or {"error", reply or failure message}; a reply holding "error" in any case
    // counts as a failure.
    QVariantList PostXml(const QString& AXmlText, const QString& AURL);

    void CreateContainer(const TRackSpaceTokenDetails& ADetails, const QString& AContainer,
                         TRackSpaceResponse& AResponse);
    void EnableCDN(const TRackSpaceTokenDetails& ADetails, const QString& AContainer, TRackSpaceResponse& AResponse);
    // The object is TargetName + the extension of FileName. A public object's URL is the
    // container's CDN address; a private one lives in the container's private sibling, which
    // is never published, and its URL is its storage address. A failure raises and leaves
    // Failed set; the local file is only read.
    void UploadFile(const TRackSpaceTokenDetails& ADetails, const QString& AContainer, const QString& AFileName,
                    const QString& ATargetName, TRackSpaceResponse& AResponse,
                    TStorageVisibility AVisibility = TStorageVisibility::Public);
    // Fetches an object into AFileName; an existing file is replaced only by a whole download.
    void DownloadObject(const TRackSpaceTokenDetails& ADetails, const QString& AContainer, const QString& AObjectName,
                        const QString& AFileName, TStorageVisibility AVisibility = TStorageVisibility::Public);
    // True exactly for status 204; false for any other reply or a failure.
    bool DeleteObject(const TRackSpaceTokenDetails& ADetails, const QString& AContainer, const QString& AObjectName);
    void SendRequest(const QString& AMethod, const QString& AURL, const THTTPRequest& ARequest,
                     TStrings* AReplyHeaderLines, QIODevice* AReplyBody);

    // The container private objects of AContainer are kept in.
    static QString PrivateContainer(const QString& AContainer);
    // "." + the extension as written; empty without one.
    static QString ExtensionOf(const QString& AFileName);

    QString UploadFileName() const { return m_uploadFileName; }
    void SetTimeOut(int AMilliseconds) { m_timeOutMs = AMilliseconds; }

private:
    QString PutContainer(const TRackSpaceTokenDetails& ADetails, const QString& AContainer);

    QString m_uploadFileName;
    int m_timeOutMs = TimeOutMs;
};

// The content type of a file by its extension; "application/octet-stream" when unknown.
QString GetMimeTypeForFile(const QString& AFileName);
