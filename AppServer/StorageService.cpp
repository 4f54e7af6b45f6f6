/*
 * Serves a small file storage over HTTP, with containers and objects in database tables and access
 * tokens in memory. Serve splits the request path and picks the operation: the token and public
 * routes are answered before the token check, the container and object routes after it. A client
 * posts its credentials, receives a token with two endpoint addresses, and then builds its
 * container and object calls on those. The tokens belong to the one service object that the route
 * shares, so they end with it and another server on the same database does not know them.
 */
#include "AppServer/StorageService.h"

#include "AppServer/AppServer.h"
#include "AppServer/HttpThreadDatabase.h"
#include "AppServer/PortalUsers.h"
#include "AppServer/ServerConnection.h"
#include "AppServer/ServerHttp.h"
#include "AppServer/ServerSecrets.h"

#include "vcl/Exceptions.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <openssl/crypto.h>

#include <memory>

namespace {

// Carries both slashes: Serve cuts its full length off the path, drops the last slash for the base
// address, and StorageServiceAuthURL appends "tokens" directly.
const QString Prefix = QStringLiteral("/storage/");
const QString Tenant = QStringLiteral("account");
const QString DefaultUserName = QStringLiteral("quorvel");
constexpr qint64 TokenLifeSeconds = 12 * 3600;

THttpReply Status(int AStatus, const QByteArray& ABody = QByteArray())
{
    THttpReply reply;
    reply.Status = AStatus;
    reply.Body = ABody;
    return reply;
}

// CRYPTO_memcmp takes the same time wherever the bytes differ. It reads both buffers over one
// length, so the sizes have to be compared first.
bool SameText(const QByteArray& AGiven, const QByteArray& AExpected)
{
    return AGiven.size() == AExpected.size()
           && CRYPTO_memcmp(AGiven.constData(), AExpected.constData(), size_t(AGiven.size())) == 0;
}

// The first character must be a letter or digit, which refuses ".." and ".hidden" while "a.b-1"
// passes.
bool ValidContainer(const QString& AName)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,99}$"));
    return pattern.match(AName).hasMatch();
}

// Looser than the container rule: spaces and non-ASCII letters pass, up to 255 UTF-16 units.
// Separators, control characters below 0x20 and the two dot names are refused.
bool ValidObject(const QString& AName)
{
    if (AName.isEmpty() || AName.size() > 255 || AName == QLatin1String(".") || AName == QLatin1String(".."))
        return false;
    for (QChar c : AName)
        if (c < QChar(0x20) || c == u'/' || c == u'\\')
            return false;
    return true;
}

struct TCredentials
{
    QString UserName;
    QString ApiKey;
};

// Steps into "auth" by continuing the loop, so its children are read next, and skips other
// elements with all their content. A body without credentials gives empty strings, which Token
// refuses.
TCredentials ReadCredentials(const QByteArray& ABody)
{
    TCredentials out;
    QXmlStreamReader xml(ABody);
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("auth"))
            continue;
        if (xml.name() == QLatin1String("apiKeyCredentials")) {
            out.UserName = xml.attributes().value(QLatin1String("username")).toString();
            out.ApiKey = xml.attributes().value(QLatin1String("apiKey")).toString();
            break;
        }
        xml.skipCurrentElement();
    }
    return out;
}

class TStorageService
{
public:
    explicit TStorageService(TAppServer& AServer) : m_db(AServer) {}

    // The order of the checks decides the answer: an unknown path is 404 even without a token,
    // while a bad name or method on a container route is reported once the token has been
    // accepted.
    THttpReply Serve(const THttpRequest& ARequest)
    {
        const QString host = QString::fromLatin1(ARequest.Headers.value("host"));
        if (host.isEmpty())
            return Status(400, "A storage call names its host");
        // The addresses handed back use the host the client itself called, port included, so they
        // are reachable by the same name.
        const QString base = QStringLiteral("http://") + host + Prefix.chopped(1);
        // "/storage/v1/account/docs/a.txt" gives "v1", "account", "docs" and "a.txt"; three parts
        // name a container, four an object.
        const QStringList parts = ARequest.Path.mid(Prefix.size()).split(u'/');
        if (parts.size() == 1 && parts[0] == QLatin1String("tokens")) {
            if (ARequest.Method != "POST")
                return Status(405);
            return Token(ARequest, base);
        }
        // Has to stand before the general shape test below, which accepts just "v1" and "cdn" as
        // the first part and would answer 404.
        if (parts.size() == 3 && parts[0] == QLatin1String("public")) {
            if (ARequest.Method != "GET")
                return Status(405);
            return PublicObject(parts[1], parts[2]);
        }
        if (parts.size() < 3 || parts.size() > 4 || parts[1] != Tenant
            || (parts[0] != QLatin1String("v1") && parts[0] != QLatin1String("cdn")))
            return Status(404);
        if (!HasValidToken(ARequest))
            return Status(401, "Unauthorized");
        const QString container = parts[2];
        if (!ValidContainer(container))
            return Status(400, "Invalid container name");
        if (parts[0] == QLatin1String("cdn")) {
            if (parts.size() != 3 || ARequest.Method != "PUT")
                return Status(405);
            return Publish(ARequest, container, base);
        }
        if (parts.size() == 3) {
            if (ARequest.Method != "PUT")
                return Status(405);
            return CreateContainer(container);
        }
        const QString object = parts[3];
        // A path with a trailing slash, such as "v1/account/docs/", has an empty fourth part and
        // ends here with 400 instead of creating a container.
        if (!ValidObject(object))
            return Status(400, "Invalid object name");
        if (ARequest.Method == "PUT")
            return StoreObject(ARequest, container, object);
        if (ARequest.Method == "GET")
            return FetchObject(container, object, false);
        if (ARequest.Method == "DELETE")
            return DeleteObject(container, object);
        return Status(405);
    }

private:
    // A missing row and an empty value look alike to the caller; both count as not set.
    QString Setting(const QString& AName)
    {
        const TResultSet rs = m_db.Run(
            QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"), {AName});
        return rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString();
    }

    // Checks the credentials against the configured account, then records a new token and
    // describes it in XML. User name and key are compared as UTF-8 bytes, so letter case matters.
    THttpReply Token(const THttpRequest& ARequest, const QString& ABase)
    {
        const TCredentials given = ReadCredentials(ARequest.Body);
        QString userName = Setting(QStringLiteral("RACKSPACE_USER_NAME"));
        if (userName.isEmpty())
            userName = DefaultUserName;
        // The key lives in secret_setting, a table that Setting does not read.
        const TResultSet key =
            m_db.Run(QStringLiteral("SELECT configuration_value FROM secret_setting WHERE configuration_name = "
                                    "'RACKSPACE_API_PKEY'"),
                     {});
        const QString apiKey = key.Rows.isEmpty() ? QString() : key.Rows[0][0].toString();
        // Without a key of the installation nobody is let in.
        if (apiKey.isEmpty() || !SameText(given.UserName.toUtf8(), userName.toUtf8())
            || !SameText(given.ApiKey.toUtf8(), apiKey.toUtf8()))
            return Status(401,
                          "<unauthorized code=\"401\"><message>Unable to authenticate user with credentials "
                          "provided.</message></unauthorized>");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Expired tokens are dropped here, when a new one is issued, which keeps the table from
        // growing without end. erase returns the next entry, so the loop must not advance again
        // after it.
        for (auto it = m_tokens.begin(); it != m_tokens.end();)
            it = it.value() <= now ? m_tokens.erase(it) : std::next(it);
        const QString token = TPortalUsers::GeneratePassword() + TPortalUsers::GeneratePassword();
        const QDateTime expires = now.addSecs(TokenLifeSeconds);
        m_tokens.insert(token, expires);

        // getToken in the token service reads this document by its names: the token's "id", the
        // services "cloudFiles" and "cloudFilesCDN", and each endpoint's "tenantId" and
        // "publicURL". Renaming one of them here leaves that value empty there.
        QByteArray body;
        QXmlStreamWriter xml(&body);
        xml.writeStartDocument(QStringLiteral("1.0"));
        xml.writeStartElement(QStringLiteral("access"));
        xml.writeDefaultNamespace(QStringLiteral("http://docs.openstack.org/identity/api/v2.0"));
        // An empty element stays open for attributes until the next element starts, so both
        // attributes must be written directly after it.
        xml.writeEmptyElement(QStringLiteral("token"));
        xml.writeAttribute(QStringLiteral("id"), token);
        xml.writeAttribute(QStringLiteral("expires"), expires.toString(Qt::ISODate));
        xml.writeStartElement(QStringLiteral("serviceCatalog"));
        auto service = [&](const QString& AType, const QString& AName, const QString& AURL) {
            xml.writeStartElement(QStringLiteral("service"));
            xml.writeAttribute(QStringLiteral("type"), AType);
            xml.writeAttribute(QStringLiteral("name"), AName);
            xml.writeEmptyElement(QStringLiteral("endpoint"));
            xml.writeAttribute(QStringLiteral("tenantId"), Tenant);
            xml.writeAttribute(QStringLiteral("publicURL"), AURL);
            // Closes "service"; the empty "endpoint" element needs no end of its own.
            xml.writeEndElement();
        };
        // The paths end in "/storage/v1/account" and "/storage/cdn/account"; a client adds the
        // container, and for "v1" the object, to get the parts Serve expects.
        service(QStringLiteral("object-store"), QStringLiteral("cloudFiles"), ABase + QStringLiteral("/v1/") + Tenant);
        service(QStringLiteral("rax:object-cdn"), QStringLiteral("cloudFilesCDN"),
                ABase + QStringLiteral("/cdn/") + Tenant);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
        THttpReply reply;
        reply.ContentType = "application/xml";
        reply.Body = body;
        return reply;
    }

    // The expiry is tested here as well, because an expired token stays in the table until Token
    // next sweeps it.
    bool HasValidToken(const THttpRequest& ARequest)
    {
        const QString token = QString::fromLatin1(ARequest.Headers.value("x-auth-token"));
        const auto found = m_tokens.constFind(token);
        return !token.isEmpty() && found != m_tokens.constEnd() && found.value() > QDateTime::currentDateTimeUtc();
    }

    bool ContainerExists(const QString& AContainer)
    {
        return !m_db.Run(QStringLiteral("SELECT 1 FROM storage_container WHERE container_name = ?"), {AContainer})
                    .Rows.isEmpty();
    }

    THttpReply CreateContainer(const QString& AContainer)
    {
        if (ContainerExists(AContainer))
            return Status(202);
        // Two servers may both find the container absent; the conflict clause lets the second
        // insert pass without an error, and both answer 201.
        m_db.Run(QStringLiteral("INSERT INTO storage_container (container_name, cdn_enabled) VALUES (?, 0) "
                                "ON CONFLICT (container_name) DO NOTHING"),
                 {AContainer});
        return Status(201);
    }

    // Sets or clears the container's published flag, which FetchObject tests for public reads. The
    // public address is returned in either case.
    THttpReply Publish(const THttpRequest& ARequest, const QString& AContainer, const QString& ABase)
    {
        if (!ContainerExists(AContainer))
            return Status(404, "Container not found");
        // A missing header reads as empty and therefore unpublishes the container, just as "false"
        // does.
        const bool enable = ARequest.Headers.value("x-cdn-enabled").compare("true", Qt::CaseInsensitive) == 0;
        m_db.Run(QStringLiteral("UPDATE storage_container SET cdn_enabled = ? WHERE container_name = ?"),
                 {enable ? -1 : 0, AContainer});
        THttpReply reply = Status(204);
        reply.Headers.append(
            qMakePair(QByteArray("X-Cdn-Uri"), (ABase + QStringLiteral("/public/") + AContainer).toUtf8()));
        return reply;
    }

    THttpReply StoreObject(const THttpRequest& ARequest, const QString& AContainer, const QString& AObject)
    {
        if (!ContainerExists(AContainer))
            return Status(404, "Container not found");
        // The type is the caller's own claim, cut to 100 bytes; the default applies when the
        // header is absent.
        QByteArray type = ARequest.Headers.value("content-type", "application/octet-stream").left(100);
        // Storing under an existing name replaces type and data in one statement, so a reader does
        // not meet the new type with the old data. The answer is 201 for a replacement too.
        m_db.Run(QStringLiteral("INSERT INTO storage_object (container_name, object_name, content_type, object_data) "
                                "VALUES (?, ?, ?, ?) ON CONFLICT (container_name, object_name) DO UPDATE SET "
                                "content_type = excluded.content_type, object_data = excluded.object_data"),
                 {AContainer, AObject, QString::fromLatin1(type), ARequest.Body});
        return Status(201);
    }

    // For a public read the join drops objects of unpublished containers, so they give the same
    // 404 as an absent object and their existence is not revealed.
    THttpReply FetchObject(const QString& AContainer, const QString& AObject, bool APublishedOnly)
    {
        const TResultSet rs =
            m_db.Run(APublishedOnly ? QStringLiteral(
                         "SELECT o.content_type, o.object_data FROM storage_object o JOIN storage_container c "
                         "ON c.container_name = o.container_name WHERE o.container_name = ? AND o.object_name = ? "
                         "AND c.cdn_enabled <> 0")
                                    : QStringLiteral("SELECT content_type, object_data FROM storage_object WHERE "
                                                     "container_name = ? AND object_name = ?"),
                     {AContainer, AObject});
        if (rs.Rows.isEmpty())
            return Status(404, "Not Found");
        THttpReply reply;
        reply.ContentType = rs.Rows[0][0].toString().toLatin1();
        reply.Body = rs.Rows[0][1].toByteArray();
        // Keeps a browser from guessing another type than the stored one, for example running an
        // uploaded text as a script.
        reply.Headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
        return reply;
    }

    // Invalid names get 404 here rather than the 400 of the token routes, so an anonymous caller
    // sees one answer for whatever cannot be read.
    THttpReply PublicObject(const QString& AContainer, const QString& AObject)
    {
        if (!ValidContainer(AContainer) || !ValidObject(AObject))
            return Status(404, "Not Found");
        return FetchObject(AContainer, AObject, true);
    }

    THttpReply DeleteObject(const QString& AContainer, const QString& AObject)
    {
        // Asked first so that an absent object can be answered with 404. If another call removes
        // it in between, the DELETE finds no row and the answer is still 204.
        const TResultSet rs =
            m_db.Run(QStringLiteral("SELECT 1 FROM storage_object WHERE container_name = ? AND object_name = ?"),
                     {AContainer, AObject});
        if (rs.Rows.isEmpty())
            return Status(404, "Not Found");
        m_db.Run(QStringLiteral("DELETE FROM storage_object WHERE container_name = ? AND object_name = ?"),
                 {AContainer, AObject});
        return Status(204);
    }

    THttpThreadDatabase m_db;
    // Token to its expiry in UTC. The table has no lock, so calls to Serve must not overlap.
    QHash<QString, QDateTime> m_tokens;
};

} // namespace

QString StorageServiceAuthURL(const QString& AHost, quint16 AHttpPort)
{
    return QStringLiteral("http://%1:%2%3tokens").arg(AHost).arg(AHttpPort).arg(Prefix);
}

// Prepares what getToken reads later: the account's key and the identity address, both in the
// database of ADb.
void EnsureStorageServiceSettings(TAppServer& AServer, QSqlDatabase& ADb, const QString& AHost, quint16 AHttpPort)
{
    TServerDatabase& database = AServer.Database();
    TServerSecrets::WriteIfUnset(database, ADb, QStringLiteral("RACKSPACE_API_PKEY"),
                                 TPortalUsers::GeneratePassword() + TPortalUsers::GeneratePassword());
    // An address of an earlier start of this stand-in follows this one; another stays.
    const TResultSet rs = database.RunNative(
        ADb,
        QStringLiteral(
            "SELECT configuration_value FROM configuration WHERE configuration_name = 'RACKSPACE_AUTH_ADDRESS'"),
        {});
    const QString stored = rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString();
    // The port is left out of the comparison on purpose: an address stored with port 8080 is
    // rewritten when the server now uses 9090. The colon after the host keeps a longer host name
    // with the same beginning from matching.
    if (stored.isEmpty()
        || (stored.startsWith(QStringLiteral("http://%1:").arg(AHost))
            && stored.endsWith(Prefix + QStringLiteral("tokens"))))
        database.RunNative(ADb,
                           QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) "
                                          "VALUES ('RACKSPACE_AUTH_ADDRESS', ?) ON CONFLICT (configuration_name) "
                                          "DO UPDATE SET configuration_value = excluded.configuration_value"),
                           {StorageServiceAuthURL(AHost, AHttpPort)});
}

void RegisterStorageService(TServerHttp& AHttp, TAppServer& AServer)
{
    // The route's handler holds a shared pointer, so the service and its tokens live as long as
    // the handler does.
    auto service = std::make_shared<TStorageService>(AServer);
    AHttp.Route(
        Prefix,
        [service](const THttpRequest& request) {
            try {
                return service->Serve(request);
            } catch (const Exception& e) {
                // The message goes to the log alone; the client gets a fixed text without database
                // details.
                qCWarning(lcServer).noquote() << "Storage service failed:" << e.Message();
                return Status(500, "The storage service is not available");
            }
        },
        StorageServiceMaxObjectSize);
}
