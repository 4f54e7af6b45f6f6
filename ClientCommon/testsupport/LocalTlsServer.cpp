/*
 * Serves HTTPS on the loopback address to clients that hold a certificate of an authority made
 * anew for each server object. The constructor creates the keys and certificates, writes the files
 * a client needs, loads the server's side into an SSL_CTX and then starts the thread. A connection
 * passes the hand-shake before its request is read, so the handler and the request list see
 * accepted clients only. The stop flag is looked at between connections; a receive timeout keeps a
 * silent client from blocking the thread for good.
 */
#include "LocalTlsServer.h"

#include "LocalHttpServer.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Without an issuer the certificate is self-signed: its own name becomes the issuer name and its
// own key signs it. The caller owns the result and frees it with X509_free.
X509* NewCertificate(EVP_PKEY* AKey, const char* ACommonName, X509* AIssuer, EVP_PKEY* AIssuerKey, long ASerial,
                     bool AAuthority, const char* AAltName)
{
    X509* cert = X509_new();
    // The version field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), ASerial);
    // Valid from a minute ago, so a small clock difference does not make it "not yet valid", and
    // for an hour from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, AKey);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(ACommonName), -1, -1,
                               0);
    X509_set_issuer_name(cert, AIssuer ? X509_get_subject_name(AIssuer) : name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, AIssuer ? AIssuer : cert, cert, nullptr, nullptr, 0);
    const auto add = [&](int ANid, const char* AValue) {
        // A value that cannot be parsed gives null and the extension is left out. X509_add_ext
        // stores a copy, so the original is freed here.
        if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, ANid, AValue)) {
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
    };
    add(NID_basic_constraints, AAuthority ? "critical,CA:TRUE" : "CA:FALSE");
    if (AAuthority)
        add(NID_key_usage, "critical,keyCertSign,cRLSign");
    if (AAltName)
        add(NID_subject_alt_name, AAltName);
    // Signing comes last because the signature covers all fields and extensions set above.
    X509_sign(cert, AIssuerKey ? AIssuerKey : AKey, EVP_sha256());
    return cert;
}

void WritePem(const QString& APath, const std::function<int(BIO*)>& AWrite, QFile::Permissions APermissions)
{
    BIO* bio = BIO_new(BIO_s_mem());
    AWrite(bio);
    char* data = nullptr;
    // The pointer refers to memory the BIO owns, so the BIO may be freed only after the file is
    // written.
    const long size = BIO_get_mem_data(bio, &data);
    QFile f(APath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data, size) != size)
        throw std::runtime_error("cannot write a test certificate file");
    f.close();
    f.setPermissions(APermissions);
    BIO_free(bio);
}

} // namespace

TLocalTlsServer::TLocalTlsServer(const QString& AFolder, Handler AHandler) : m_handler(std::move(AHandler))
{
    QDir().mkpath(AFolder);
    const QDir dir(AFolder);
    m_authorityFile = dir.filePath(QStringLiteral("authority.pem"));
    m_clientCertFile = dir.filePath(QStringLiteral("client.pem"));
    m_clientKeyFile = dir.filePath(QStringLiteral("client.key"));

    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* serverKey = EVP_EC_gen("P-256");
    EVP_PKEY* clientKey = EVP_EC_gen("P-256");
    // The authority comes first: the two certificates below take their issuer name and signing key
    // from it.
    X509* ca = NewCertificate(caKey, "Quorvel test authority", nullptr, nullptr, 1, true, nullptr);
    // Clients connect by IP address, and that is matched against the alternative name of type IP,
    // not against the common name.
    X509* server = NewCertificate(serverKey, "127.0.0.1", ca, caKey, 2, false, "IP:127.0.0.1");
    X509* client = NewCertificate(clientKey, "quorvel-workstation", ca, caKey, 3, false, nullptr);
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    WritePem(m_authorityFile, [ca](BIO* b) { return PEM_write_bio_X509(b, ca); }, shared);
    WritePem(m_clientCertFile, [client](BIO* b) { return PEM_write_bio_X509(b, client); }, shared);
    WritePem(
        m_clientKeyFile,
        [clientKey](BIO* b) { return PEM_write_bio_PrivateKey(b, clientKey, nullptr, nullptr, 0, nullptr, nullptr); },
        QFile::ReadOwner | QFile::WriteOwner);

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx, server);
    SSL_CTX_use_PrivateKey(ctx, serverKey);
    // Makes the test authority the one that client certificates are checked against.
    X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), ca);
    // The first flag alone asks for a certificate but lets a client without one through; the
    // second makes that a failed hand-shake.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    m_ctx = ctx;
    // The context holds its own references to what it was given, so the local ones can be
    // released.
    X509_free(ca);
    X509_free(server);
    X509_free(client);
    EVP_PKEY_free(caKey);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(clientKey);

    // The thread is started last, because Serve uses m_ctx from its first connection on.
    m_listenFd = ListenOnLoopback(m_port);
    m_thread = std::thread([this] { Run(); });
}

TLocalTlsServer::~TLocalTlsServer()
{
    m_stop = true;
    // The join comes before the context is freed, since a connection in progress still works with
    // it.
    m_thread.join();
    ::close(m_listenFd);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_ctx));
}

QString TLocalTlsServer::Url(const QString& APath) const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_port) + APath;
}

QList<TLocalTlsServer::Request> TLocalTlsServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void TLocalTlsServer::Run()
{
    ServeEachConnection(m_listenFd, m_stop, [this](int AFd) { Serve(AFd); });
}

void TLocalTlsServer::Serve(int AFd)
{
    // A single read that gets nothing for 5 seconds fails, which ends the hand-shake or the
    // reading loop below.
    timeval timeout{5, 0};
    ::setsockopt(AFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_ctx));
    SSL_set_fd(ssl, AFd);
    if (SSL_accept(ssl) != 1) {
        ++m_failedHandshakes;
        SSL_free(ssl);
        ::close(AFd);
        return;
    }
    Request request;
    // This call returns a reference of its own, hence the X509_free.
    if (X509* peer = SSL_get1_peer_certificate(ssl)) {
        char name[256] = {};
        X509_NAME_get_text_by_NID(X509_get_subject_name(peer), NID_commonName, name, sizeof name);
        request.ClientSubject = QString::fromUtf8(name);
        X509_free(peer);
    }
    QByteArray data;
    qsizetype headerEnd = -1;
    qsizetype contentLength = 0;
    char buffer[4096];
    while (headerEnd < 0 || data.size() < headerEnd + 4 + contentLength) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        // A closed connection, an error or the timeout ends the reading; what has arrived is still
        // recorded and handed to the handler.
        if (n <= 0)
            break;
        data.append(buffer, n);
        if (headerEnd < 0 && (headerEnd = data.indexOf("\r\n\r\n")) >= 0)
            for (const QByteArray& line : data.left(headerEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    contentLength = line.mid(15).trimmed().toLongLong();
    }
    const QList<QByteArray> first = data.left(data.indexOf("\r\n")).split(' ');
    request.Method = first.value(0);
    request.Target = first.value(1);
    // Without a complete header there is no position to cut at, so the body stays empty.
    request.Body = headerEnd < 0 ? QByteArray() : data.mid(headerEnd + 4, contentLength);
    {
        std::lock_guard lock(m_mutex);
        m_requests.append(request);
    }
    const Reply reply = m_handler(request);
    const QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.Status) + " Status\r\nContent-Length: "
                           + QByteArray::number(reply.Body.size()) + "\r\nConnection: close\r\n\r\n" + reply.Body;
    SSL_write(ssl, out.constData(), int(out.size()));
    // Tells the client that the reply ends here on purpose, so it can be told from a connection
    // that broke off.
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ::close(AFd);
}
