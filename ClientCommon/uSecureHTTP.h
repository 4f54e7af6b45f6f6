#pragma once

#include "vcl/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QIODevice;
class TStrings;

// Raised by callers when a reply says that a resource was not found.
VCL_DECLARE_EXCEPTION(EHTTP404Exception, Exception)
// No reply: the connection, the TLS hand-shake or the time-out failed.
VCL_DECLARE_EXCEPTION(EHTTPTransportError, Exception)
// The client certificate or its key cannot be offered (missing, unreadable, or a key file
// that others than its owner may read); nothing was sent.
VCL_DECLARE_EXCEPTION(EHTTPClientCertificateError, Exception)

// An error status outside silent mode; the message holds the numeric status.
class EHTTPProtocolError : public Exception
{
public:
    EHTTPProtocolError(int AErrorCode, const QString& AMessage, const QByteArray& ABody);
    int ErrorCode() const { return m_errorCode; }
    const QByteArray& ReplyBody() const { return m_body; }

private:
    int m_errorCode;
    QByteArray m_body;
};

// What a request carries besides its address: header lines and a body, or form fields
// sent url-encoded when no body is set.
class THTTPRequest
{
public:
    // Lines "Name: value", sent in this order.
    const QStringList& HeaderLines() const { return m_headerLines; }
    void AddHeader(const QString& AName, const QString& AValue);
    // Replaces the first line of that name (ignoring case), or adds one.
    void SetHeader(const QString& AName, const QString& AValue);
    // The value of the first line of that name, "" when there is none.
    QString Header(const QString& AName) const;

    const QByteArray& Body() const { return m_body; }
    void SetBody(const QByteArray& ABody) { m_body = ABody; }

    void AddFormField(const QString& AName, const QString& AValue);
    const QList<QPair<QString, QString>>& FormFields() const { return m_formFields; }
    // The body as sent: the body when set, else the url-encoded form fields.
    QByteArray EncodedBody() const;

private:
    int IndexOfHeader(const QString& AName) const;

    QStringList m_headerLines;
    QByteArray m_body;
    QList<QPair<QString, QString>> m_formFields;
};

// The settings of the HTTP component under TSecureHTTP.
struct THTTPOptions
{
    // An error status is an ordinary reply instead of an EHTTPProtocolError.
    bool SilentHTTP = false;
    bool AllowRedirects = true;
    int MaxRedirects = 15;
    // Redirects are followed only to https addresses (a download asked for over HTTPS
    // stays on it).
    bool HttpsRedirectsOnly = false;
    QString UserAgent;
    // Without a proxy server the system's proxy configuration (http_proxy, https_proxy,
    // no_proxy) applies.
    QString ProxyServer;
    int ProxyPort = 0;
    QString ProxyUserName;
    QString ProxyPassword;
    // A client certificate offered to servers that ask for one, with its private key: PEM
    // files. The key file must be readable by its owner only.
    QString ClientCertificateFile;
    QString ClientKeyFile;
    // PEM file of the authorities trusted for server certificates in place of the system's
    // roots (a partner's own authority).
    QString CertificateAuthorityFile;
};

// An HTTP(S) client: TLS for https addresses with the server certificate checked against
// the system's trusted roots, host name included, TLS 1.2 or newer. Requests run on the
// calling thread; one object serves one thread at a time.
class TSecureHTTP
{
public:
    TSecureHTTP();
    ~TSecureHTTP();
    TSecureHTTP(const TSecureHTTP&) = delete;
    TSecureHTTP& operator=(const TSecureHTTP&) = delete;

    THTTPOptions& GetHttp() { return m_options; }
    // Of the last reply; 0 when none arrived.
    int GetStatusCode() const { return m_statusCode; }
    // Header lines of the last reply (its status line first).
    const QStringList& GetResponseHeader() const { return m_responseHeader; }

    void SetTimeOut(int AMilliseconds) { m_timeOut = AMilliseconds; }
    int GetTimeOut() const { return m_timeOut; }
    // HTTP basic authentication, sent with every request when the user name is not empty.
    void SetUserName(const QString& AValue) { m_userName = AValue; }
    void SetPassword(const QString& AValue) { m_password = AValue; }

    void GetToStream(const QString& AURL, QIODevice* AStream);
    void GetToStrings(const QString& AURL, TStrings* ALines);
    // A null request sends a temporary empty one.
    void GetWithRequest(const QString& AURL, const THTTPRequest* ARequest, QIODevice* AStream);
    void GetWithRequestToStrings(const QString& AURL, const THTTPRequest* ARequest, TStrings* ALines);
    void PostToStrings(const QString& AURL, const THTTPRequest* ARequest, TStrings* ALines);
    void Put(const QString& AURL, const THTTPRequest* ARequest, QIODevice* AStream);
    void PutToStrings(const QString& AURL, const THTTPRequest* ARequest, TStrings* ALines);
    // The reply body is discarded.
    void Delete(const QString& AURL, const THTTPRequest* ARequest);
    void DeleteToStrings(const QString& AURL, const THTTPRequest* ARequest, TStrings* ALines);

    // One request with any method; the reply body goes to AReplyBody and the reply header
    // lines to AReplyHeader (either may be null). EHTTPTransportError without a reply;
    // EHTTPProtocolError for a status of 400 or more outside silent mode.
    void SendRequest(const QString& AMethod, const QString& AURL, QIODevice* AReplyBody, TStrings* AReplyHeader,
                     const THTTPRequest* ARequest);

private:
    QByteArray Perform(const QString& AMethod, const QString& AURL, const THTTPRequest* ARequest);
    // EHTTPClientCertificateError unless the configured certificate files can be offered.
    void CheckClientCertificate() const;
    void ToStrings(const QByteArray& ABody, TStrings* ALines);

    void* m_curl = nullptr;
    THTTPOptions m_options;
    int m_timeOut = 60000;
    QString m_userName;
    QString m_password;
    int m_statusCode = 0;
    QStringList m_responseHeader;
};
