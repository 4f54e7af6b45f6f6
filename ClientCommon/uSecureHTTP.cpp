/*
 * Sends blocking HTTP requests through libcurl and hands the reply over as bytes, stream data or
 * text lines. THTTPRequest gathers header lines and a body; each verb method of TSecureHTTP passes
 * it to Perform, which sets up the handle, runs the transfer and turns failures into exceptions.
 * One curl handle serves the object for its whole life but is reset before each transfer, so
 * options must be set anew every time. The status code and response header are members that the
 * next transfer overwrites.
 */
#include "uSecureHTTP.h"

#include "ClientCommon/uCurlLibrary.h"
#include "vcl/StringList.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QUrl>

EHTTPProtocolError::EHTTPProtocolError(int AErrorCode, const QString& AMessage, const QByteArray& ABody)
    : Exception(AMessage), m_errorCode(AErrorCode), m_body(ABody)
{}

// --- THTTPRequest ----------------------------------------------------------------------

int THTTPRequest::IndexOfHeader(const QString& AName) const
{
    // The first match wins, ignoring case and blanks around the name: "content-type" finds
    // "Content-Type: text/xml". Lines without a colon are passed over.
    for (int i = 0; i < m_headerLines.size(); ++i) {
        const QString& line = m_headerLines[i];
        const qsizetype colon = line.indexOf(u':');
        if (colon >= 0 && line.left(colon).trimmed().compare(AName.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Does not look for an existing line, so a name added twice is sent twice; SetHeader is the one
// that replaces.
void THTTPRequest::AddHeader(const QString& AName, const QString& AValue)
{
    m_headerLines.append(AName + QStringLiteral(": ") + AValue);
}

void THTTPRequest::SetHeader(const QString& AName, const QString& AValue)
{
    // Only the first line of that name is replaced; further ones from AddHeader remain.
    const int i = IndexOfHeader(AName);
    if (i < 0)
        AddHeader(AName, AValue);
    else
        m_headerLines[i] = AName + QStringLiteral(": ") + AValue;
}

QString THTTPRequest::Header(const QString& AName) const
{
    const int i = IndexOfHeader(AName);
    if (i < 0)
        return QString();
    const QString& line = m_headerLines[i];
    // Cuts at the first colon only, so "Host: local:8080" gives "local:8080". A missing header and
    // an empty value both read as empty.
    return line.mid(line.indexOf(u':') + 1).trimmed();
}

void THTTPRequest::AddFormField(const QString& AName, const QString& AValue)
{
    m_formFields.append({AName, AValue});
}

QByteArray THTTPRequest::EncodedBody() const
{
    // A raw body takes precedence: form fields are sent only when it is empty.
    if (!m_body.isEmpty() || m_formFields.isEmpty())
        return m_body;
    QByteArray encoded;
    for (const auto& [name, value] : m_formFields) {
        if (!encoded.isEmpty())
            encoded += '&';
        // Encoding both parts keeps separators in the data apart from real ones: name "a b" with
        // value "c&d" becomes "a%20b=c%26d".
        encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return encoded;
}

// --- TSecureHTTP -----------------------------------------------------------------------

namespace {

// libcurl may deliver a body in several pieces, hence the append. Returning any count other than
// the one received would abort the transfer.
size_t WriteBody(char* AData, size_t ASize, size_t ACount, void* AUser)
{
    static_cast<QByteArray*>(AUser)->append(AData, qsizetype(ASize * ACount));
    return ASize * ACount;
}

size_t WriteHeader(char* AData, size_t ASize, size_t ACount, void* AUser)
{
    auto* lines = static_cast<QStringList*>(AUser);
    // libcurl passes one header line per call; trimming removes its line end, and the blank line
    // closing the header is then dropped.
    const QString line = QString::fromLatin1(AData, qsizetype(ASize * ACount)).trimmed();
    // A redirect or an interim reply starts the header of the next reply.
    if (line.startsWith(QLatin1String("HTTP/")))
        lines->clear();
    if (!line.isEmpty())
        lines->append(line);
    return ASize * ACount;
}

// Owns the header list. libcurl does not copy it, so it has to outlive easy_perform; freeing a
// null list does nothing.
struct TSList
{
    curl_slist* List = nullptr;
    ~TSList() { CurlLibrary().slist_free_all(List); }
    void Add(const QString& ALine) { List = CurlLibrary().slist_append(List, ALine.toUtf8().constData()); }
};

} // namespace

TSecureHTTP::TSecureHTTP()
{
    try {
        // A failure raised while obtaining the library or handle is passed on as a transport
        // error, the same type a failed transfer raises.
        m_curl = CurlLibrary().easy_init();
    } catch (const Exception& e) {
        throw EHTTPTransportError(e.Message());
    }
    if (!m_curl)
        throw EHTTPTransportError(QStringLiteral("Unable to initialise the HTTP client"));
}

TSecureHTTP::~TSecureHTTP()
{
    CurlLibrary().easy_cleanup(static_cast<CURL*>(m_curl));
}

void TSecureHTTP::CheckClientCertificate() const
{
    const QString& cert = m_options.ClientCertificateFile;
    const QString& key = m_options.ClientKeyFile;
    // Both names empty means no client certificate is used; just one of them is an error.
    if (cert.isEmpty() && key.isEmpty())
        return;
    if (cert.isEmpty() || key.isEmpty())
        throw EHTTPClientCertificateError(
            QStringLiteral("The client certificate needs both its certificate file and its key file"));
    const QFileInfo certInfo(cert);
    if (!certInfo.isFile() || !certInfo.isReadable())
        throw EHTTPClientCertificateError(
            QStringLiteral("The client certificate file \"%1\" cannot be read").arg(cert));
    const QFileInfo keyInfo(key);
    if (!keyInfo.isFile() || !keyInfo.isReadable())
        throw EHTTPClientCertificateError(QStringLiteral("The client key file \"%1\" cannot be read").arg(key));
    // A private key that others may read is no longer the holder's alone.
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
    // Any single group or other bit is enough to refuse: mode 0640 fails on group read, 0600
    // passes.
    if (keyInfo.permissions() & others)
        throw EHTTPClientCertificateError(
            QStringLiteral("The client key file \"%1\" may be read by others than its owner").arg(key));
}

QByteArray TSecureHTTP::Perform(const QString& AMethod, const QString& AURL, const THTTPRequest* ARequest)
{
    CheckClientCertificate();
    CURL* curl = static_cast<CURL*>(m_curl);
    // Clears what the previous request set, such as NOBODY after a HEAD, which would otherwise
    // suppress the body of a following GET. Live connections are kept.
    CurlLibrary().easy_reset(curl);
    // Cleared up front so that a failed transfer does not show the previous reply's status and
    // header.
    m_statusCode = 0;
    m_responseHeader.clear();

    const THTTPRequest empty;
    const THTTPRequest& request = ARequest ? *ARequest : empty;
    const QByteArray url = AURL.toUtf8();
    const QByteArray method = AMethod.toUpper().toLatin1();
    // This buffer must live until easy_perform returns, because libcurl keeps only the pointer
    // given as POSTFIELDS.
    const QByteArray body = request.EncodedBody();
    const QByteArray userName = m_userName.toUtf8();
    const QByteArray password = m_password.toUtf8();
    const QByteArray agent = m_options.UserAgent.toUtf8();
    const QByteArray proxy = m_options.ProxyServer.toUtf8();
    const QByteArray proxyUser = m_options.ProxyUserName.toUtf8();
    const QByteArray proxyPassword = m_options.ProxyPassword.toUtf8();
    const QByteArray clientCert = QFile::encodeName(m_options.ClientCertificateFile);
    const QByteArray clientKey = QFile::encodeName(m_options.ClientKeyFile);
    const QByteArray authorities = QFile::encodeName(m_options.CertificateAuthorityFile);

    TSList headers;
    for (const QString& line : request.HeaderLines())
        headers.Add(line);
    // An empty Expect header stops libcurl from announcing larger bodies with "Expect:
    // 100-continue" and waiting for the server's go-ahead.
    headers.Add(QStringLiteral("Expect:"));

    QByteArray reply;
    // Zero-filled, so an empty buffer after a failure means libcurl left no detail and the general
    // text of the result code is used.
    char error[CURL_ERROR_SIZE] = {};
    CurlLibrary().easy_setopt(curl, CURLOPT_URL, url.constData());
    CurlLibrary().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // This restricts redirect targets only; the first address may still be plain http.
    CurlLibrary().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, m_options.HttpsRedirectsOnly ? "https" : "http,https");
    // Keeps libcurl from using signals for timeouts, which matters in a program with several
    // threads.
    CurlLibrary().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    CurlLibrary().easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // This limit spans the whole transfer, connecting included, so a large reply has to arrive
    // within it as well.
    CurlLibrary().easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(m_timeOut));
    CurlLibrary().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeOut));
    // The two checks complement each other: the peer check validates the certificate chain, and 2
    // for the host requires the certificate to match the server's name.
    CurlLibrary().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    CurlLibrary().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    CurlLibrary().easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // Testing the certificate alone suffices, since CheckClientCertificate has refused a
    // certificate without a key.
    if (!clientCert.isEmpty()) {
        CurlLibrary().easy_setopt(curl, CURLOPT_SSLCERTTYPE, "PEM");
        CurlLibrary().easy_setopt(curl, CURLOPT_SSLCERT, clientCert.constData());
        CurlLibrary().easy_setopt(curl, CURLOPT_SSLKEYTYPE, "PEM");
        CurlLibrary().easy_setopt(curl, CURLOPT_SSLKEY, clientKey.constData());
    }
    // The file replaces libcurl's default authority bundle rather than adding to it.
    if (!authorities.isEmpty())
        CurlLibrary().easy_setopt(curl, CURLOPT_CAINFO, authorities.constData());
    CurlLibrary().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, m_options.AllowRedirects ? 1L : 0L);
    CurlLibrary().easy_setopt(curl, CURLOPT_MAXREDIRS, long(m_options.MaxRedirects));
    CurlLibrary().easy_setopt(curl, CURLOPT_HTTPHEADER, headers.List);
    CurlLibrary().easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    CurlLibrary().easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    CurlLibrary().easy_setopt(curl, CURLOPT_HEADERFUNCTION, WriteHeader);
    CurlLibrary().easy_setopt(curl, CURLOPT_HEADERDATA, &m_responseHeader);
    if (!agent.isEmpty())
        CurlLibrary().easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    if (!userName.isEmpty()) {
        CurlLibrary().easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        CurlLibrary().easy_setopt(curl, CURLOPT_USERNAME, userName.constData());
        CurlLibrary().easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    if (!proxy.isEmpty()) {
        CurlLibrary().easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
        // Without a positive port, libcurl takes the one in the proxy string or its own default.
        if (m_options.ProxyPort > 0)
            CurlLibrary().easy_setopt(curl, CURLOPT_PROXYPORT, long(m_options.ProxyPort));
        if (!proxyUser.isEmpty()) {
            CurlLibrary().easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            CurlLibrary().easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    }

    if (method == "GET") {
        CurlLibrary().easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        // Tells libcurl not to wait for a body, which a HEAD reply never has even if it states a
        // length.
        CurlLibrary().easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        // CUSTOMREQUEST changes only the verb; the POST options below carry the body, so a PUT
        // with data travels like a POST under another name.
        if (method != "POST")
            CurlLibrary().easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
        // An empty POST still sets its size to 0, otherwise libcurl would try to read the body
        // from its read callback. The explicit size also lets a body contain zero bytes.
        if (method == "POST" || !body.isEmpty()) {
            CurlLibrary().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            CurlLibrary().easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        }
    }

    const CURLcode result = CurlLibrary().easy_perform(curl);
    long status = 0;
    // Read before the result is tested, so the status survives a transfer that broke off after the
    // header; it is 0 when no reply came.
    CurlLibrary().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    m_statusCode = int(status);
    // The address is left out of the message: it may carry a PIN or a key.
    if (result != CURLE_OK)
        throw EHTTPTransportError(QStringLiteral("HTTP request failed: %1")
                                      .arg(QString::fromLatin1(*error ? error : CurlLibrary().easy_strerror(result))));
    // With SilentHTTP a 404 returns its body like any reply and the caller must look at the status
    // code; without it, the body travels in the exception.
    if (!m_options.SilentHTTP && m_statusCode >= 400) {
        // WriteHeader keeps only the last reply's header, so the first line is the final status
        // line even after redirects.
        QString statusLine =
            m_responseHeader.isEmpty() ? QStringLiteral("HTTP %1").arg(m_statusCode) : m_responseHeader.first();
        throw EHTTPProtocolError(m_statusCode, statusLine, reply);
    }
    return reply;
}

// The bytes are read as UTF-8 whatever charset the reply declares; a null ALines discards them.
void TSecureHTTP::ToStrings(const QByteArray& ABody, TStrings* ALines)
{
    if (ALines)
        ALines->SetText(QString::fromUtf8(ABody));
}

void TSecureHTTP::SendRequest(const QString& AMethod, const QString& AURL, QIODevice* AReplyBody,
                              TStrings* AReplyHeader, const THTTPRequest* ARequest)
{
    // The whole reply is held in memory before anything is written, so a request that raises
    // leaves both the stream and the header lines untouched.
    const QByteArray body = Perform(AMethod, AURL, ARequest);
    if (AReplyBody)
        AReplyBody->write(body);
    if (AReplyHeader)
        AReplyHeader->SetText(m_responseHeader.join(u'\n'));
}

void TSecureHTTP::GetToStream(const QString& AURL, QIODevice* AStream)
{
    GetWithRequest(AURL, nullptr, AStream);
}

void TSecureHTTP::GetToStrings(const QString& AURL, TStrings* ALines)
{
    GetWithRequestToStrings(AURL, nullptr, ALines);
}

void TSecureHTTP::GetWithRequest(const QString& AURL, const THTTPRequest* ARequest, QIODevice* AStream)
{
    SendRequest(QStringLiteral("GET"), AURL, AStream, nullptr, ARequest);
}

void TSecureHTTP::GetWithRequestToStrings(const QString& AURL, const THTTPRequest* ARequest, TStrings* ALines)
{
    ToStrings(Perform(QStringLiteral("GET"), AURL, ARequest), ALines);
}

void TSecureHTTP::PostToStrings(const QString& AURL, const THTTPRequest* ARequest, TStrings* ALines)
{
    ToStrings(Perform(QStringLiteral("POST"), AURL, ARequest), ALines);
}

void TSecureHTTP::Put(const QString& AURL, const THTTPRequest* ARequest, QIODevice* AStream)
{
    SendRequest(QStringLiteral("PUT"), AURL, AStream, nullptr, ARequest);
}

void TSecureHTTP::PutToStrings(const QString& AURL, const THTTPRequest* ARequest, TStrings* ALines)
{
    ToStrings(Perform(QStringLiteral("PUT"), AURL, ARequest), ALines);
}

void TSecureHTTP::Delete(const QString& AURL, const THTTPRequest* ARequest)
{
    // The reply body is dropped, but an error status still raises unless SilentHTTP is set.
    Perform(QStringLiteral("DELETE"), AURL, ARequest);
}

void TSecureHTTP::DeleteToStrings(const QString& AURL, const THTTPRequest* ARequest, TStrings* ALines)
{
    ToStrings(Perform(QStringLiteral("DELETE"), AURL, ARequest), ALines);
}
