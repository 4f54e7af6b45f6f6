#include "AppServer/SiteDiscovery.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServerConnection.h"

#include "vcl/Exceptions.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <openssl/crypto.h>
#include <cstdio>
#include <openssl/rand.h>

namespace {

const QString Prefix = QStringLiteral("/quorvel-farm-web-client/getCompanyDetailsByPinNo/");

QString GeneratePin()
{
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

// Runs AWork on a database connection of this thread.
template <class F>
auto WithDatabase(TAppServer& AServer, F AWork)
{
    const QString name = NewConnectionName();
    struct TClose
    {
        QString Name;
        ~TClose() { TServerDatabase::Close(Name); }
    } close{name};
    QSqlDatabase db = AServer.Database().Open(name);
    return AWork(db);
}

bool Authorised(const QHttpServerRequest& ARequest)
{
    const QByteArray user = qgetenv("QUORVEL_FARM_USER");
    const QByteArray password = qgetenv("QUORVEL_FARM_PASSWORD");
    if (user.isEmpty() && password.isEmpty())
        return true;
    const QByteArray expected = "Basic " + (user + ':' + password).toBase64();
    const QByteArray given = ARequest.value("Authorization");
    return given.size() == expected.size() && CRYPTO_memcmp(given.constData(), expected.constData(), size_t(given.size())) == 0;
}

} // namespace

void RegisterSiteDiscovery(QHttpServer& AHttp, TAppServer& AServer, const QString& AHost)
{
    WithDatabase(AServer, [&](QSqlDatabase& db) {
        const TResultSet rs = AServer.Database().RunNative(db, QStringLiteral("SELECT COUNT(*) FROM site_discovery"), {});
        if (!rs.Rows.isEmpty() && rs.Rows[0][0].toInt() == 0) {
            const QString pin = GeneratePin();
            AServer.Database().RunNative(
                db,
                QStringLiteral("INSERT INTO site_discovery (pin_no, site_id, short_name, min_client_version, "
                               "client_version_url) VALUES (?, 1, 'DEMO', 'null', '')"),
                {pin});
            // On the console only: the log file keeps no PIN.
            std::printf("Site PIN of the demonstration site (shown this once): %s\n", qPrintable(pin));
            std::fflush(stdout);
            qCInfo(lcServer) << "A demonstration site was added with a new PIN";
        }
        return 0;
    });

    TAppServer* server = &AServer;
    AHttp.route(Prefix + QStringLiteral("<arg>"), [server, AHost](const QString&, const QHttpServerRequest& request) {
        if (!Authorised(request))
            return QHttpServerResponse(QHttpServerResponder::StatusCode::Unauthorized);
        const QString pin = request.url().path(QUrl::FullyDecoded).mid(Prefix.size()).toUpper();
        try {
            const TResultSet rs = WithDatabase(*server, [&](QSqlDatabase& db) {
                return server->Database().RunNative(
                    db,
                    QStringLiteral("SELECT site_id, short_name, min_client_version, client_version_url "
                                   "FROM site_discovery WHERE pin_no = ?"),
                    {pin});
            });
            if (rs.Rows.isEmpty())
                return QHttpServerResponse(QByteArray("application/json"), QByteArray());
            const QVariantList& row = rs.Rows[0];
            QJsonObject record{
                {QStringLiteral("id"), row[0].toInt()},
                {QStringLiteral("shortName"), row[1].toString()},
                {QStringLiteral("externalIp"), AHost},
                {QStringLiteral("port"), int(server->ListenPort())},
                {QStringLiteral("appServerVersion"), TAppServer::ServerVersionText()},
                {QStringLiteral("minClientVersion"), row[2].isNull() ? QStringLiteral("null") : row[2].toString()},
                {QStringLiteral("clientVersionURL"), row[3].toString()},
                {QStringLiteral("pinNo"), pin},
                {QStringLiteral("watchguardUserName"), QString()},
                {QStringLiteral("watchguardPassword"), QString()},
                {QStringLiteral("watchguardAuthenticate"), false},
                {QStringLiteral("loadBalancerAddress"),
                 QStringLiteral("http://%1:%2/").arg(AHost).arg(server->HttpPort())},
                {QStringLiteral("files"), QJsonArray()},
            };
            return QHttpServerResponse(QByteArray("application/json"), QJsonDocument(record).toJson(QJsonDocument::Compact));
        } catch (const Exception& e) {
            qCWarning(lcServer).noquote() << "Site discovery failed:" << e.Message();
            return QHttpServerResponse(QHttpServerResponder::StatusCode::InternalServerError);
        }
    });
}
