/*
 * Answers a broker availability search from a browser on the same machine with a page that repeats
 * the search terms, and keeps the configuration row that holds the address of that page. The route
 * handler works from the request alone and touches no database; the setting is written separately,
 * through the caller's connection.
 */
#include "AppServer/BrokerAvailabilityPage.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServerHttp.h"

#include <QHostAddress>
#include <QUrlQuery>

namespace {

const QString Path = QStringLiteral("/quorvel/find");

THttpReply Status(int AStatus, const QByteArray& ABody)
{
    THttpReply reply;
    reply.Status = AStatus;
    reply.Body = ABody;
    return reply;
}

} // namespace

void RegisterBrokerAvailabilityPage(TServerHttp& AHttp)
{
    AHttp.Route(Path, [](const THttpRequest& ARequest) {
        // The refusals run from peer to method to token, so a remote POST gets 403, not 405. Peer
        // text that does not parse as an address is no loopback either.
        if (!QHostAddress(ARequest.Peer).isLoopback())
            return Status(403, "Forbidden");
        if (ARequest.Method != "GET")
            return Status(405, "Method not allowed");
        const QUrlQuery query(ARequest.Url);
        // Escaped here because the values go straight into the page's HTML. A parameter absent
        // from the search reads as empty text and leaves its cell blank.
        const auto value = [&query](const char* AName) {
            return query.queryItemValue(QString::fromLatin1(AName), QUrl::FullyDecoded).toHtmlEscaped();
        };
        if (value("token").isEmpty())
            return Status(401, "Unauthorized");
        QString rows;
        for (const auto& [name, caption] :
             {std::pair{"startDate", "From"}, std::pair{"endDate", "To"}, std::pair{"location", "Location"},
              std::pair{"groupId", "Group"}, std::pair{"schemeId", "Scheme"}})
            rows += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(QString::fromLatin1(caption), value(name));
        THttpReply reply;
        reply.ContentType = "text/html; charset=utf-8";
        reply.Body = QStringLiteral(
                         "<!DOCTYPE html><html><head><title>Broker Network Availability</title></head><body>"
                         "<h1>Broker Network Availability</h1><table>%1</table>"
                         "<p>No supplier of the broker network answers this server.</p></body></html>")
                         .arg(rows)
                         .toUtf8();
        return reply;
    });
}

QString BrokerAvailabilityBaseURL(const QString& AHost, quint16 AHttpPort)
{
    return QStringLiteral("http://%1:%2").arg(AHost).arg(AHttpPort);
}

void EnsureBrokerAvailabilitySetting(TAppServer& AServer, QSqlDatabase& ADb, const QString& AHost, quint16 AHttpPort)
{
    TServerDatabase& database = AServer.Database();
    // An address of an earlier start of this stand-in follows this one; another stays.
    const TResultSet rs = database.RunNative(
        ADb,
        QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = 'KTN_BASE_ADDRESS'"),
        {});
    // No row and a null value both read as empty, so either one gets this server's address.
    const QString stored = rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString();
    // The colon ends the host name and the port is not compared: for host alpha, a stored port
    // 8080 gives way to 8090, while an address on host beta stays.
    if (!stored.isEmpty() && !stored.startsWith(QStringLiteral("http://%1:").arg(AHost)))
        return;
    database.RunNative(
        ADb,
        QStringLiteral(
            "INSERT INTO configuration (configuration_name, configuration_value) VALUES ('KTN_BASE_ADDRESS', ?) "
            "ON CONFLICT (configuration_name) DO UPDATE SET configuration_value = excluded.configuration_value"),
        {BrokerAvailabilityBaseURL(AHost, AHttpPort)});
}
