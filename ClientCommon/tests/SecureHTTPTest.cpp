/*
 * Checks the HTTP client, and the builder that wraps one, mostly against small servers on the
 * local machine, so that what reaches the other side is compared as well as what the calls return.
 * Most tests make a call and then read the method, target, headers and body the server recorded.
 * The client raises exceptions for error statuses and transport faults; the builder hands back
 * error statuses as responses and a transport fault as an empty result. TLS tests cover a
 * self-signed server and client certificates from files. The last tests compare the traffic log,
 * the masking of passwords and the URL helpers with fixed texts.
 */
#include "LocalHttpServer.h"
#include "LocalTlsServer.h"
#include "ClientLogCapture.h"
#include "ClientCommon/testsupport/LoggedOnTokenScope.h"

#include "ClientCommon/uHTTPBuilder.h"
#include "ClientCommon/uHTTPTrafficLog.h"
#include "ClientCommon/uSecureHTTP.h"

#include "vcl/StringList.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Returns the same two lines whatever is asked. The final line break lets callers check that
// reading into a list gives two lines and not a third, empty one.
TLocalHttpServer::Reply Echo(const TLocalHttpServer::Request&)
{
    return TLocalHttpServer::Text("first\nsecond\n");
}

} // namespace

TEST(SecureHTTPTest, GetSendsHeaderLinesAndBasicAuthentication)
{
    TLocalHttpServer server(Echo);
    TSecureHTTP http;
    http.SetUserName(QStringLiteral("user"));
    // The colon is deliberate: Basic authentication splits at the first colon, so a password may
    // contain more of them.
    http.SetPassword(QStringLiteral("pa:ss"));
    THTTPRequest request;
    request.AddHeader(QStringLiteral("X-Site"), QStringLiteral("north"));
    TStringList lines;
    http.GetWithRequestToStrings(server.Url(QStringLiteral("a/b?c=1")), &request, &lines);

    EXPECT_EQ(http.GetStatusCode(), 200);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("first"));
    EXPECT_EQ(lines[1], QStringLiteral("second"));
    ASSERT_EQ(server.Requests().size(), 1);
    const auto seen = server.Requests().first();
    EXPECT_EQ(seen.Method, "GET");
    // The address was given without a leading slash; the target still starts with one and keeps
    // its query.
    EXPECT_EQ(seen.Target, "/a/b?c=1");
    // The recorded headers are looked up in lower case, so X-Site is found as x-site.
    EXPECT_EQ(seen.Headers.value("x-site"), "north");
    EXPECT_EQ(seen.Headers.value("authorization"), "Basic " + QByteArray("user:pa:ss").toBase64());
}

TEST(SecureHTTPTest, WithoutUserNameNoAuthorisationIsSent)
{
    TLocalHttpServer server(Echo);
    TSecureHTTP http;
    QBuffer body;
    // The caller opens the stream. Unlike the list variants, this one delivers the bytes as they
    // came, line breaks included.
    body.open(QIODevice::WriteOnly);
    http.GetToStream(server.Url(), &body);
    EXPECT_EQ(body.data(), "first\nsecond\n");
    EXPECT_FALSE(server.Requests().first().Headers.contains("authorization"));
}

TEST(SecureHTTPTest, MethodsSendTheirBodies)
{
    struct Case
    {
        const char* Method;
        QByteArray Body;
        QList<QPair<QString, QString>> Fields;
        QByteArray Sent;
    };
    // A body is sent as it stands. Without one, the form fields are joined and encoded: "ann lee"
    // becomes ann%20lee, and the & in "Log&in" becomes %26 so that it cannot start another field.
    // With neither, the body is empty.
    const Case cases[] = {
        {"POST", "{\"a\":1}", {}, "{\"a\":1}"},
        {"POST", "", {{"fw_username", "ann lee"}, {"submit", "Log&in"}}, "fw_username=ann%20lee&submit=Log%26in"},
        {"POST", "", {}, ""},
        {"PUT", "<x/>", {}, "<x/>"},
        {"DELETE", "", {}, ""},
    };
    // One server and one client serve all the cases, so each pass looks at the last recorded
    // request.
    TLocalHttpServer server(Echo);
    TSecureHTTP http;
    for (const Case& c : cases) {
        THTTPRequest request;
        request.SetBody(c.Body);
        for (const auto& [name, value] : c.Fields)
            request.AddFormField(name, value);
        TStringList lines;
        // The list passed here receives the header lines of the reply, status line first, and not
        // the body.
        http.SendRequest(QString::fromLatin1(c.Method), server.Url(), nullptr, &lines, &request);
        const auto seen = server.Requests().last();
        EXPECT_EQ(seen.Method, c.Method);
        EXPECT_EQ(seen.Body, c.Sent) << c.Method;
        EXPECT_TRUE(lines[0].startsWith(QLatin1String("HTTP/1.1 200"))) << "reply header lines";
    }
}

TEST(SecureHTTPTest, ErrorStatusRaisesUnlessSilent)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("denied", 401); });
    TSecureHTTP http;
    TStringList lines;
    try {
        http.GetToStrings(server.Url(), &lines);
        // FAIL leaves the test at once, so the silent part below runs only if the exception came.
        FAIL() << "no exception";
    } catch (const EHTTPProtocolError& e) {
        EXPECT_EQ(e.ErrorCode(), 401);
        EXPECT_TRUE(e.Message().contains(QLatin1String("401"))) << e.Message().toStdString();
    }
    // The same client and call now return normally, and the caller must look at the status itself.
    // The body of the error reply is delivered too.
    http.GetHttp().SilentHTTP = true;
    http.GetToStrings(server.Url(), &lines);
    EXPECT_EQ(http.GetStatusCode(), 401);
    // The list ends each line with a break, hence "denied\n" for a reply of "denied".
    EXPECT_EQ(lines.Text(), QStringLiteral("denied\n"));
}

TEST(SecureHTTPTest, TimeOutGivesATransportErrorAndTheBuilderNoResponse)
{
    const TLoggedOnTokenScope logOn; // the builder's portal calls act for a logged-on user
    TLocalHttpServer server([](const TLocalHttpServer::Request&) {
        TLocalHttpServer::Reply reply;
        // The server takes the request but never answers, which leaves the client's own limit to
        // end the wait.
        reply.NoReply = true;
        return reply;
    });
    TSecureHTTP http;
    http.SetTimeOut(300);
    QElapsedTimer clock;
    clock.start();
    TStringList lines;
    EXPECT_THROW(http.GetToStrings(server.Url(), &lines), EHTTPTransportError);
    // Generous for slow machines, yet short enough to show that the limit of 300 was used and not
    // some long default.
    EXPECT_LT(clock.elapsed(), 3000);
    // Zero stands for no reply at all, as opposed to an error status from the server.
    EXPECT_EQ(http.GetStatusCode(), 0);

    THTTPBuilder builder;
    builder.Client().SetTimeOut(300);
    // The builder does not let the transport error through; its empty result tests as false.
    EXPECT_FALSE(builder.Get(server.Url()));
}

TEST(SecureHTTPTest, HttpsRedirectsOnlyRefusesARedirectToPlainHttp)
{
    TLocalHttpServer target([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("payload"); });
    // The target has to be running first, because its port is part of the address the other server
    // redirects to.
    const QByteArray location = target.Url(QStringLiteral("file")).toUtf8();
    TLocalHttpServer redirect([&](const TLocalHttpServer::Request&) {
        TLocalHttpServer::Reply r;
        r.Status = 302;
        r.Headers.append(qMakePair(QByteArray("Location"), location));
        return r;
    });
    TSecureHTTP http;
    TStringList lines;
    http.GetToStrings(redirect.Url(), &lines);
    EXPECT_EQ(lines.Text(), QStringLiteral("payload\n")) << "followed by default";
    // Same client, same address: only this setting turns the followed redirect into an error.
    http.GetHttp().HttpsRedirectsOnly = true;
    EXPECT_THROW(http.GetToStrings(redirect.Url(), &lines), EHTTPTransportError);
    // The one request is from the first call. A count of two would mean the redirect was followed
    // before it was refused.
    EXPECT_EQ(target.Requests().size(), 1) << "the plain address is never asked";
}

TEST(SecureHTTPTest, RefusedConnectionIsATransportError)
{
    quint16 port;
    {
        TLocalHttpServer closed(Echo);
        // Takes the port of a server that is gone when the block ends, so that nothing should be
        // listening there when the client connects.
        port = closed.Port();
    }
    TSecureHTTP http;
    TStringList lines;
    EXPECT_THROW(http.GetToStrings(QStringLiteral("http://127.0.0.1:%1/").arg(port), &lines), EHTTPTransportError);
}

TEST(SecureHTTPTest, ProxySettingRoutesTheRequest)
{
    TLocalHttpServer proxy(Echo);
    TSecureHTTP http;
    http.GetHttp().ProxyServer = QStringLiteral("127.0.0.1");
    http.GetHttp().ProxyPort = proxy.Port();
    TStringList lines;
    // Names under .invalid never resolve, so the request can only arrive by way of the proxy.
    http.GetToStrings(QStringLiteral("http://discovery.invalid/x?y=1"), &lines);
    ASSERT_EQ(proxy.Requests().size(), 1);
    // A proxy gets the whole address as the target, not just the path, since it must learn which
    // host is meant.
    EXPECT_EQ(proxy.Requests().first().Target, "http://discovery.invalid/x?y=1");
}

namespace {

// A TLS server on 127.0.0.1 presenting a fresh self-signed certificate.
class TSelfSignedTLSServer
{
public:
    // Builds the key and certificate, then the listening socket, and starts the thread last,
    // because the thread uses both the context and the socket.
    TSelfSignedTLSServer()
    {
        m_key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        // Version numbers in the certificate count from zero, so 2 means X.509 version 3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from now for 3600 seconds, so expiry is not what makes a client refuse it.
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, m_key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Naming the subject as issuer and signing with the certificate's own key is what makes it
        // self-signed. The signature covers the other fields, so it has to come last.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, m_key, EVP_sha256());
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_ctx, cert);
        SSL_CTX_use_PrivateKey(m_ctx, m_key);
        // The context holds its own reference to the certificate, so this one can be dropped. The
        // key is kept until the destructor.
        X509_free(cert);

        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // The port stays zero, which lets the system choose a free one; getsockname below reads
        // back which it was.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_fd, 4);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Serves a single connection. The socket is already listening, so a client that connects
        // before the thread gets going simply waits in the queue.
        m_thread = std::thread([this] {
            pollfd p{m_fd, POLLIN, 0};
            // Gives up after five seconds without a client; otherwise the join in the destructor
            // would wait for ever.
            if (::poll(&p, 1, 5000) <= 0)
                return;
            const int client = ::accept(m_fd, nullptr, nullptr);
            SSL* ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, client);
            // A client that rejects the certificate breaks off the handshake, and then no reply is
            // written.
            if (SSL_accept(ssl) == 1) {
                const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                // One less than the array size, to leave out the closing zero of the string.
                SSL_write(ssl, reply, int(sizeof reply - 1));
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            ::close(client);
        });
    }
    ~TSelfSignedTLSServer()
    {
        // The thread uses the socket and the context, so it must have finished before either is
        // released.
        m_thread.join();
        ::close(m_fd);
        SSL_CTX_free(m_ctx);
        EVP_PKEY_free(m_key);
    }
    quint16 Port() const { return m_port; }

private:
    EVP_PKEY* m_key = nullptr;
    SSL_CTX* m_ctx = nullptr;
    int m_fd = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

} // namespace

TEST(SecureHTTPTest, UntrustedServerCertificateIsRefused)
{
    TSelfSignedTLSServer server;
    TSecureHTTP http;
    http.SetTimeOut(5000);
    TStringList lines;
    try {
        http.GetToStrings(QStringLiteral("https://127.0.0.1:%1/").arg(server.Port()), &lines);
        FAIL() << "a self-signed certificate was accepted";
    } catch (const EHTTPTransportError& e) {
        // Any transport fault would raise this type; the message has to name the certificate to
        // show that the trust check was the reason.
        EXPECT_TRUE(e.Message().contains(QLatin1String("certificate"), Qt::CaseInsensitive))
            << e.Message().toStdString();
    }
}

namespace {

// Sends the body back behind a fixed word, so a test can tell from the reply that its own body
// arrived.
TLocalTlsServer::Reply Accepted(const TLocalTlsServer::Request& ARequest)
{
    return {200, "accepted " + ARequest.Body};
}

} // namespace

TEST(SecureHTTPTest, AClientCertificateFromPemFilesIsOfferedToAServerThatDemandsIt)
{
    QTemporaryDir folder;
    TLocalTlsServer server(folder.path(), Accepted);
    TSecureHTTP http;
    http.SetTimeOut(5000);
    // Makes the client trust the test server. Without it the call would stop at the server's
    // certificate and the client's would not matter.
    http.GetHttp().CertificateAuthorityFile = server.AuthorityFile();
    http.GetHttp().ClientCertificateFile = server.ClientCertificateFile();
    http.GetHttp().ClientKeyFile = server.ClientKeyFile();
    THTTPRequest request;
    request.SetBody("<claim/>");
    TStringList lines;
    http.PostToStrings(server.Url(QStringLiteral("/accident/claim/logclaim")), &request, &lines);
    EXPECT_EQ(http.GetStatusCode(), 200);
    EXPECT_EQ(lines.Text().trimmed(), QStringLiteral("accepted <claim/>"));
    ASSERT_EQ(server.Requests().size(), 1);
    // The server reports the subject of the certificate it was shown, which proves that the client
    // presented one.
    EXPECT_EQ(server.Requests()[0].ClientSubject, QStringLiteral("quorvel-workstation"));
    EXPECT_EQ(server.Requests()[0].Target, QByteArray("/accident/claim/logclaim"));
}

TEST(SecureHTTPTest, WithoutTheClientCertificateTheHandshakeFailsWithNoReply)
{
    QTemporaryDir folder;
    TLocalTlsServer server(folder.path(), Accepted);
    TSecureHTTP http;
    http.SetTimeOut(5000);
    // The authority is still set, so the missing client certificate is the one thing that differs
    // from the test above.
    http.GetHttp().CertificateAuthorityFile = server.AuthorityFile();
    TStringList lines;
    EXPECT_THROW(http.PostToStrings(server.Url(QStringLiteral("/")), nullptr, &lines), EHTTPTransportError);
    EXPECT_EQ(http.GetStatusCode(), 0);
    EXPECT_TRUE(server.Requests().isEmpty());
}

// Each case spoils one thing: the key's permissions, one of the two files, or the pair itself. The
// error must be the special client certificate type and must say which rule was broken.
TEST(SecureHTTPTest, AKeyFileOthersMayReadOrAMissingFileIsRefusedBeforeAnythingIsSent)
{
    QTemporaryDir folder;
    TLocalTlsServer server(folder.path(), Accepted);
    struct Case
    {
        const char* Name;
        QString Certificate, Key;
        QFile::Permissions KeyPermissions;
        const char* Says;
    };
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner;
    const Case cases[] = {
        {"group may read", server.ClientCertificateFile(), server.ClientKeyFile(), own | QFile::ReadGroup,
         "may be read by others"},
        {"anyone may read", server.ClientCertificateFile(), server.ClientKeyFile(), own | QFile::ReadOther,
         "may be read by others"},
        {"no key file", server.ClientCertificateFile(), folder.filePath(QStringLiteral("none.key")), own,
         "cannot be read"},
        {"no certificate file", folder.filePath(QStringLiteral("none.pem")), server.ClientKeyFile(), own,
         "cannot be read"},
        {"a key without its certificate", QString(), server.ClientKeyFile(), own, "needs both"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // All the cases share the real key file, so its permissions are set anew each time and
        // nothing carries over from the case before.
        QFile::setPermissions(server.ClientKeyFile(), c.KeyPermissions);
        TSecureHTTP http;
        http.SetTimeOut(5000);
        http.GetHttp().CertificateAuthorityFile = server.AuthorityFile();
        http.GetHttp().ClientCertificateFile = c.Certificate;
        http.GetHttp().ClientKeyFile = c.Key;
        TStringList lines;
        try {
            http.PostToStrings(server.Url(QStringLiteral("/")), nullptr, &lines);
            ADD_FAILURE() << "sent";
        } catch (const EHTTPClientCertificateError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Says))) << e.Message().toStdString();
        }
    }
    EXPECT_TRUE(server.Requests().isEmpty());
    // Not even a failed handshake was counted, so the files are checked before the TLS exchange
    // begins.
    EXPECT_EQ(server.FailedHandshakes(), 0);
}

// --- THTTPBuilder ----------------------------------------------------------------------

TEST(HTTPBuilderTest, OnlyStatus200IsOKAndErrorStatusesAreResponses)
{
    const TLoggedOnTokenScope logOn; // the builder's portal calls act for a logged-on user
    struct Case
    {
        int Status;
        bool OK;
    };
    // 201 and 204 are successes in HTTP, but IsOK accepts 200 alone, so callers that expect them
    // must compare the status code.
    const Case cases[] = {{200, true}, {201, false}, {204, false}, {404, false}, {500, false}};
    for (const Case& c : cases) {
        TLocalHttpServer server(
            [&](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("a\nb", c.Status); });
        THTTPBuilder builder;
        auto response = builder.Get(server.Url());
        // Even 404 and 500 give a response here, where the bare client would raise.
        ASSERT_TRUE(response) << c.Status;
        EXPECT_EQ(response->GetStatusCode(), c.Status);
        EXPECT_EQ(response->IsOK(), c.OK) << c.Status;
        // A 204 reply has no body by definition, so there is nothing to compare.
        if (c.Status != 204) {
            // Line breaks come out as CR LF whatever the server sent, and none is added at the
            // end.
            EXPECT_EQ(response->GetBody(), QStringLiteral("a\r\nb"));
        }
    }
}

TEST(HTTPBuilderTest, HeadersStayForEveryLaterRequestAndPostSetsTheContentType)
{
    const TLoggedOnTokenScope logOn; // the builder's portal calls act for a logged-on user
    TLocalHttpServer server(Echo);
    THTTPBuilder builder;
    // AddHeader returns the builder, which allows the chain. The headers belong to the builder and
    // not to one request.
    builder.AddHeader(QStringLiteral("X-One"), QStringLiteral("1"))
        .AddHeader(QStringLiteral("X-Two"), QStringLiteral("2"));
    builder.Get(server.Url());
    // Set between the calls on purpose: the GET before it must show the JSON default, the POST
    // after it XML.
    builder.SetContentKind(THTTPBuilder::ckXML);
    builder.Post(server.Url(), QStringLiteral("<a/>"));
    builder.Delete(server.Url());
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 3);
    for (const auto& r : seen) {
        EXPECT_EQ(r.Headers.value("x-one"), "1") << r.Method.constData();
        EXPECT_EQ(r.Headers.value("x-two"), "2") << r.Method.constData();
        EXPECT_EQ(r.Headers.value("accept"), "*/*");
    }
    EXPECT_EQ(seen[0].Headers.value("content-type"), "application/json");
    EXPECT_EQ(seen[1].Headers.value("content-type"), "application/xml");
    EXPECT_EQ(seen[1].Body, "<a/>");
    EXPECT_EQ(seen[2].Method, "DELETE");
    EXPECT_TRUE(seen[2].Body.isEmpty());
}

TEST(HTTPBuilderTest, TrafficIsLoggedWithPasswordsMaskedOnlyWhenTheSettingIsOn)
{
    const TLoggedOnTokenScope logOn; // the builder's portal calls act for a logged-on user
    // The reply holds secrets too, so the masking is tested in both directions.
    TLocalHttpServer server([](const TLocalHttpServer::Request&) {
        return TLocalHttpServer::Text("{\"token\":\"t\",\"password\":\"back\"}");
    });
    const QString url = server.Url(QStringLiteral("user login"));
    // arg replaces the lowest-numbered marker, %1, and leaves the %20 alone. A second arg call on
    // this text would damage it.
    const QString sent = QStringLiteral("http://127.0.0.1:%1/user%20login").arg(server.Port());
    {
        TClientLogCapture capture;
        THTTPBuilder builder;
        // The password contains an escaped quote. Masking that stopped at the first quote
        // character would leave the rest of the password in the log.
        builder.Post(url, QStringLiteral("{\"user\":\"ann\",\"password\":\"s3cr\\\"et\",\"hashedPassword\":\"abc\"}"));
        builder.Get(url);
        builder.Delete(url);
        // Two lines for each call, request before reply, and the whole list is compared, so an
        // extra INFO line fails as well. The GET lines begin with "HTTP Log", the others do not.
        const QStringList expected = {
            QStringLiteral(
                "HTTP POST rq : %1 | Payload {\"user\":\"ann\",\"password\":\"*****\",\"hashedPassword\":\"*****\"}")
                .arg(sent),
            QStringLiteral("HTTP POST rs 200 : {\"token\":\"*****\",\"password\":\"*****\"}"),
            QStringLiteral("HTTP Log GET rq : %1").arg(sent),
            QStringLiteral("HTTP Log GET rs 200 : {\"token\":\"*****\",\"password\":\"*****\"}"),
            QStringLiteral("HTTP DELETE rq : %1").arg(sent),
            QStringLiteral("HTTP DELETE rs 200 : {\"token\":\"*****\",\"password\":\"*****\"}"),
        };
        EXPECT_EQ(capture.Messages("INFO"), expected);
        // Masking works on the logged text only; the request itself must go out unchanged.
        EXPECT_EQ(server.Requests().first().Body,
                  "{\"user\":\"ann\",\"password\":\"s3cr\\\"et\",\"hashedPassword\":\"abc\"}")
            << "the server still receives the real payload";
    }
    {
        // With the setting off, the same kind of call must leave no line of any level.
        TClientLogCapture capture(false);
        THTTPBuilder builder;
        builder.Get(url);
        EXPECT_TRUE(capture.Lines().isEmpty());
    }
}

TEST(HTTPBuilderTest, MaskPasswordsCoversJsonXmlAndFormFields)
{
    // Names ending in "password" are masked in upper or lower case, but passwordHint is not. The
    // mask has a fixed length and replaces empty values too, so it tells neither the length nor
    // whether a value was set. In a form or query, the value ends at the next &.
    const QPair<QString, QString> cases[] = {
        {R"({"password": "x", "name": "p"})", R"({"password": "*****", "name": "p"})"},
        {R"({"Password":"a\"b","hashedPassword":""})", R"({"Password":"*****","hashedPassword":"*****"})"},
        {R"({"watchguardPassword":"w"})", R"({"watchguardPassword":"*****"})"},
        {"<login><password>pw</password><user>u</user></login>",
         "<login><password>*****</password><user>u</user></login>"},
        {"fw_username=u&fw_password=p%26q&submit=Login", "fw_username=u&fw_password=*****&submit=Login"},
        {"https://h/x?password=abc", "https://h/x?password=*****"},
        {R"({"passwordHint":"h"})", R"({"passwordHint":"h"})"},
        // The portal's log-on token authorises like a password.
        {R"({"id":"U1_c1","token":"t-1"})", R"({"id":"U1_c1","token":"*****"})"},
        {"", ""},
    };
    for (const auto& [text, masked] : cases)
        EXPECT_EQ(MaskPasswords(text), masked) << text.toStdString();
}

TEST(HTTPBuilderTest, UrlHelpers)
{
    // The first parameter is joined with ?, and with & when the address already has a query, as in
    // the next case. Both name and value are encoded.
    EXPECT_EQ(THTTPBuilder::AddQueryParam("http://h/a", "k", "v#1"), "http://h/a?k=v%231");
    EXPECT_EQ(THTTPBuilder::AddQueryParam("http://h/a?x=1", "k#", "v"), "http://h/a?x=1&k%23=v");
    // A value stays one value: it cannot end itself or add a parameter.
    EXPECT_EQ(THTTPBuilder::AddQueryParam("http://h/a", "q", "a&admin=1 x"), "http://h/a?q=a%26admin%3D1%20x");
    // The percent sign itself becomes %25, or the receiver would take it for the start of an
    // escape.
    EXPECT_EQ(THTTPBuilder::AddQueryParam("http://h/a", "a b=", "100%"), "http://h/a?a%20b%3D=100%25");
    // Letters outside ASCII are encoded as their UTF-8 bytes: ü becomes C3 BC.
    EXPECT_EQ(THTTPBuilder::AddQueryParam("http://h/a", "city", QStringLiteral("Zürich")),
              "http://h/a?city=Z%C3%BCrich");
    // The first part is taken as it is, or its "://" would be spoilt; the later parts are encoded,
    // so & and # stay inside their segment. A slash is put between parts only where one is
    // missing.
    EXPECT_EQ(THTTPBuilder::BuildURL({"http://h/", "company 1", "a&b#c"}), "http://h/company%201/a%26b%23c");
    EXPECT_EQ(THTTPBuilder::BuildURL({"http://h", "x/", "y"}), "http://h/x/y");
    EXPECT_EQ(THTTPBuilder::BuildURL({}), "");
    // For a complete address: its slashes and colon stay. The space, the CR and the LF each become
    // %20, so no line break can reach the request line.
    EXPECT_EQ(THTTPBuilder::EncodeURL("http://h/a b\r\nc"), "http://h/a%20b%20%20c");
}
