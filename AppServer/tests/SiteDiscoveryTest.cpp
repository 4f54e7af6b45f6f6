/*
 * Starts a server that listens only for HTTP, once for each pair of listen and advertise
 * addresses, and checks which host it hands out. The site's pin is read from the site_discovery
 * table and then used in the path of a plain HTTP request. The host must come back the same in the
 * JSON record's two address fields and in the load balancer's text reply. The table row is then
 * changed while the server runs, and a second request must show the new values.
 */
#include "TestDatabases.h"

#include "AppServer/AppServer.h"
#include "middleware/mwKey.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The body of a GET on the server's HTTP port.
QByteArray Get(quint16 APort, const QByteArray& APath)
{
    // The request asks for the connection to be closed, so the server's disconnect marks the end
    // of the reply. If that never comes, the deadline ends the loop after about five seconds.
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), APort);
    // With no connection the body is empty, which parses to an empty JSON object, so the caller's
    // comparisons fail instead of hanging.
    if (!s.waitForConnected(3000))
        return QByteArray();
    s.write("GET " + APath + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    QDeadlineTimer deadline(5000);
    while (s.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        s.waitForReadyRead(100);
        reply += s.readAll();
    }
    // Bytes that arrived together with the disconnect are still in the socket's buffer when the
    // loop ends.
    reply += s.readAll();
    return reply.mid(reply.indexOf("\r\n\r\n") + 4);
}

} // namespace

// A server on every address hands out an address a workstation can reach, never "0.0.0.0".
TEST(SiteDiscovery, TheAddressHandedOutIsOneClientsCanUse)
{
    const struct
    {
        const char* Listen;
        const char* Advertise;
        const char* Expected;
    } cases[] = {
        {"0.0.0.0", "", "127.0.0.1"},                      // the address the request came to
        {"0.0.0.0", "quorvel.example", "quorvel.example"}, // the advertised one
        {"127.0.0.1", "", "127.0.0.1"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        TAppServerOptions o;
        o.Listen = false;
        o.HttpListen = true;
        o.ListenAddress = QString::fromLatin1(c.Listen);
        o.AdvertiseHost = QString::fromLatin1(c.Advertise);
        o.DatabaseUrl = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("q.db"));
        TAppServer server(o, TMWKey::Generate());
        server.Init();
        server.Start();
        const QString pin =
            RunOnServer(server, QStringLiteral("SELECT pin_no FROM site_discovery")).Rows.value(0).value(0).toString();
        ASSERT_FALSE(pin.isEmpty()) << c.Listen;
        const QJsonObject site =
            QJsonDocument::fromJson(
                Get(server.HttpPort(), "/quorvel-farm-web-client/getCompanyDetailsByPinNo/" + pin.toLatin1()))
                .object();
        EXPECT_EQ(site.value(QStringLiteral("externalIp")).toString(), QString::fromLatin1(c.Expected))
            << c.Listen << " " << c.Advertise;
        // Only the scheme, host and colon are compared, as the port that follows is not fixed
        // here.
        EXPECT_TRUE(site.value(QStringLiteral("loadBalancerAddress"))
                        .toString()
                        .startsWith(QStringLiteral("http://%1:").arg(QString::fromLatin1(c.Expected))))
            << c.Listen << " " << c.Advertise;
        EXPECT_EQ(Get(server.HttpPort(), "/LoadBalancer/ConnectionString?port=3010"),
                  "RESULT=1;HOST=" + QByteArray(c.Expected))
            << c.Listen << " " << c.Advertise;
        // The download's hash and signature travel with the site's record.
        RunOnServer(server,
                    QStringLiteral(
                        "UPDATE site_discovery SET client_version_sha256 = 'ab12', client_version_signature = 'c2ln'"));
        const QJsonObject upgraded =
            QJsonDocument::fromJson(
                Get(server.HttpPort(), "/quorvel-farm-web-client/getCompanyDetailsByPinNo/" + pin.toLatin1()))
                .object();
        EXPECT_EQ(upgraded.value(QStringLiteral("clientVersionSha256")).toString(), QStringLiteral("ab12"));
        EXPECT_EQ(upgraded.value(QStringLiteral("clientVersionSignature")).toString(), QStringLiteral("c2ln"));
        server.Stop();
    }
}
