/*
 * Answers a site's record over HTTP for the PIN at the end of the path, and first adds one
 * demonstration row when the table is empty. Registration does that seeding once, then installs a
 * handler that keeps the database object and the failure throttle alive through shared pointers. A
 * request passes the credential check, the peer's throttle and the lookup in that order, and the
 * first that refuses ends it.
 */
#include "AppServer/SiteDiscovery.h"

#include "AppServer/AppServer.h"
#include "AppServer/FailureThrottle.h"
#include "AppServer/HttpThreadDatabase.h"
#include "AppServer/ServerConnection.h"
#include "AppServer/ServerHttp.h"

#include "vcl/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <openssl/crypto.h>
#include <cstdio>
#include <openssl/rand.h>

#include <memory>

namespace {

const QString Prefix = QStringLiteral("/quorvel-farm-web-client/getCompanyDetailsByPinNo/");

QString GeneratePin()
{
    // The alphabet has 32 characters and leaves out I, O, 0 and 1. As 256 is a multiple of 32, the
    // remainder favours no character: byte 200 gives index 8, which is J.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString pin;
    while (pin.size() < 10) {
        unsigned char b = 0;
        if (RAND_bytes(&b, 1) != 1)
            throw Exception(QStringLiteral("No random bytes for a PIN"));
        pin += QLatin1Char(alphabet[b % 32]);
    }
    return pin;
}

bool Authorised(const THttpRequest& ARequest)
{
    const QByteArray user = qgetenv("QUORVEL_FARM_USER");
    const QByteArray password = qgetenv("QUORVEL_FARM_PASSWORD");
    // With neither variable set, requests need no credentials; setting just one already demands
    // the header.
    if (user.isEmpty() && password.isEmpty())
        return true;
    const QByteArray expected = "Basic " + (user + ':' + password).toBase64();
    // CRYPTO_memcmp needs equal lengths, so the sizes are compared first. Its running time does
    // not tell where the bytes differ.
    const QByteArray given = ARequest.Headers.value("authorization");
    return given.size() == expected.size()
           && CRYPTO_memcmp(given.constData(), expected.constData(), size_t(given.size())) == 0;
}

} // namespace

void RegisterSiteDiscovery(TServerHttp& AHttp, TAppServer& AServer, const QString& AHost)
{
    auto db = std::make_shared<THttpThreadDatabase>(AServer);
    auto throttle = std::make_shared<TFailureThrottle>();
    const TResultSet count = db->Run(QStringLiteral("SELECT COUNT(*) FROM site_discovery"), {});
    if (!count.Rows.isEmpty() && count.Rows[0][0].toInt() == 0) {
        const QString pin = GeneratePin();
        // The version is the text 'null', not an SQL null; the handler below sends the same word
        // for both.
        db->Run(QStringLiteral("INSERT INTO site_discovery (pin_no, site_id, short_name, min_client_version, "
                               "client_version_url) VALUES (?, 1, 'DEMO', 'null', '')"),
                {pin});
        // On the console only: the log file keeps no PIN.
        std::printf("Site PIN of the demonstration site (shown this once): %s\n", qPrintable(pin));
        // Standard output may be buffered, and the PIN is shown no second time.
        std::fflush(stdout);
        qCInfo(lcServer) << "A demonstration site was added with a new PIN";
    }

    // The handler keeps a plain pointer, so the server must outlive the route.
    TAppServer* server = &AServer;
    AHttp.Route(Prefix, [server, AHost, db, throttle](const THttpRequest& request) {
        THttpReply reply;
        if (!Authorised(request)) {
            reply.Status = 401;
            return reply;
        }
        // Failures count against the peer, so trying another PIN does not shorten the wait.
        const QString peer = QStringLiteral("peer:") + request.Peer;
        if (const qint64 wait = throttle->WaitMs(peer); wait > 0) {
            reply.Status = 429;
            // Rounded up to whole seconds: a wait of 1200 ms is sent as 2, since 1 would invite a
            // retry too early.
            reply.Headers.append({"Retry-After", QByteArray::number((wait + 999) / 1000)});
            return reply;
        }
        // Generated PINs are in capitals, so a request in small letters still matches.
        const QString pin = request.Path.mid(Prefix.size()).toUpper();
        try {
            const TResultSet rs = db->Run(
                QStringLiteral("SELECT site_id, short_name, min_client_version, client_version_url, "
                               "client_version_sha256, client_version_signature FROM site_discovery WHERE pin_no = ?"),
                {pin});
            reply.ContentType = "application/json";
            if (rs.Rows.isEmpty()) {
                throttle->Failed(peer);
                return reply;
            }
            const QVariantList& row = rs.Rows[0];
            const QString host = AHost.isEmpty() ? request.Local : AHost;
            QJsonObject record{
                {QStringLiteral("id"), row[0].toInt()},
                {QStringLiteral("shortName"), row[1].toString()},
                {QStringLiteral("externalIp"), host},
                {QStringLiteral("port"), int(server->ListenPort())},
                {QStringLiteral("appServerVersion"), TAppServer::ServerVersionText()},
                {QStringLiteral("minClientVersion"), row[2].isNull() ? QStringLiteral("null") : row[2].toString()},
                {QStringLiteral("clientVersionURL"), row[3].toString()},
                {QStringLiteral("clientVersionSha256"), row[4].toString()},
                {QStringLiteral("clientVersionSignature"), row[5].toString()},
                {QStringLiteral("pinNo"), pin},
                {QStringLiteral("watchguardUserName"), QString()},
                {QStringLiteral("watchguardPassword"), QString()},
                {QStringLiteral("watchguardAuthenticate"), false},
                {QStringLiteral("loadBalancerAddress"),
                 QStringLiteral("http://%1:%2/").arg(host).arg(server->HttpPort())},
                {QStringLiteral("files"), QJsonArray()},
            };
            reply.Body = QJsonDocument(record).toJson(QJsonDocument::Compact);
            return reply;
        } catch (const Exception& e) {
            // The cause goes to the log alone; the client gets a fixed text.
            qCWarning(lcServer).noquote() << "Site discovery failed:" << e.Message();
            THttpReply failed;
            failed.Status = 500;
            failed.Body = "The site directory is not available";
            return failed;
        }
    });
}
