/*
 * Exercises the server's file storage over real HTTP, on SQLite and on PostgreSQL. A user name and
 * key are traded for a token and storage addresses, and the token then goes in a header of the
 * requests that create containers, publish them and store, read or delete objects. One test asks
 * through the client protocol instead, where the server does the trade itself and must keep the
 * key out of its answers. The address and key are read from the database, and the server is
 * restarted with HTTP before each test because the URLs contain its port.
 */
#include "ServerFixture.h"

#include "AppServer/StorageService.h"
#include "contracts/StorageTokenContract.h"
#include "vcl/Exceptions.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {

namespace Token = StorageTokenContract::GetToken;

// What a test needs from one HTTP exchange. Status stays 0 when no HTTP answer came, and CdnUri is
// empty when the header is missing.
struct TReply
{
    int Status = 0;
    QByteArray Body;
    QByteArray CdnUri;
};

// The storage stand-in over real HTTP on the server's port.
class StorageServiceTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before a server is restarted.
        if (!IsSkipped())
            RestartWithHttp();
    }

    // Looks in the plain and the secret settings with one query, so callers need not know which
    // table holds a name. The result is empty when neither does.
    QString Setting(const QString& AName)
    {
        const QString name = QStringLiteral("storage-test");
        QString value;
        {
            // The handle belongs to this inner block so that it is gone before the connection is
            // closed by name.
            QSqlDatabase db = m_server->Database().Open(name);
            const TResultSet rs = m_server->Database().RunNative(
                db,
                QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ? UNION ALL "
                               "SELECT configuration_value FROM secret_setting WHERE configuration_name = ?"),
                {AName, AName});
            // The name is bound twice, once for each half of the union, and the first row found is
            // taken.
            value = rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString();
        }
        TServerDatabase::Close(name);
        return value;
    }

    // Sends one request and blocks until it has finished. Refusals such as 401 or 404 come back as
    // an ordinary status, which the tests compare.
    TReply Call(const QByteArray& AMethod, const QString& AUrl, const QByteArray& ABody = {},
                const QList<QPair<QByteArray, QByteArray>>& AHeaders = {})
    {
        // A new manager for each call means that no cookie or cached login carries over, so access
        // depends on the headers given here.
        QNetworkAccessManager manager;
        QNetworkRequest request{QUrl(AUrl)};
        for (const auto& h : AHeaders)
            request.setRawHeader(h.first, h.second);
        QNetworkReply* reply = manager.sendCustomRequest(request, AMethod, ABody);
        // A local event loop drives the network traffic, and the finished signal ends it.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        TReply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                   reply->rawHeader("X-Cdn-Uri")};
        reply->deleteLater();
        return out;
    }

    // Builds the logon body. Both values go in with a single arg() call, which fills the places in
    // one pass, so a "%2" inside the user name would stay as it is.
    static QByteArray Credentials(const QString& AUser, const QString& AKey)
    {
        return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><auth><apiKeyCredentials "
                   "xmlns=\"http://docs.rackspace.com/identity/api/ext/RAX-KSKEY/v1.0\" username=\"%1\" "
                   "apiKey=\"%2\"/></auth>")
            .arg(AUser, AKey)
            .toUtf8();
    }

    // From a start of name="cloudFiles" the match may run past the end of that element into the
    // next one to reach its publicURL. The closing quote in the start keeps name="cloudFilesCDN"
    // from matching as well. The result is empty when nothing matches.
    static QString Attribute(const QByteArray& AXml, const QString& AElementStart, const QString& AAttribute)
    {
        // The first such attribute after the start, in that element or the next one.
        const QRegularExpression re(QRegularExpression::escape(AElementStart) + QStringLiteral("[^<]*(?:<[^>]*?)?\\b")
                                    + AAttribute + QStringLiteral("=\"([^\"]*)\""));
        return re.match(QString::fromUtf8(AXml)).captured(1);
    }
};

TEST_P(StorageServiceTest, TheServerPointsTheClientsAtItsStandInWithAGeneratedKey)
{
    // Nothing in the test has set these values: they are already in the database once the server
    // runs with HTTP.
    EXPECT_EQ(Setting(QStringLiteral("RACKSPACE_AUTH_ADDRESS")),
              StorageServiceAuthURL(QStringLiteral("127.0.0.1"), m_server->HttpPort()));
    EXPECT_GE(Setting(QStringLiteral("RACKSPACE_API_PKEY")).size(), 20);

    // An address configured for a real service is kept; the key is never replaced.
    const QString key = Setting(QStringLiteral("RACKSPACE_API_PKEY"));
    // Qt identifies connections by name, so this one differs from the name used in Setting().
    const QString name = QStringLiteral("storage-settings");
    {
        QSqlDatabase db = m_server->Database().Open(name);
        m_server->Database().RunNative(
            db,
            QStringLiteral("UPDATE configuration SET configuration_value = 'https://id.example/tokens' "
                           "WHERE configuration_name = 'RACKSPACE_AUTH_ADDRESS'"),
            {});
        // The settings step is run again by hand with another port, 9, so an address that it
        // rewrote would no longer equal the one stored just above.
        EnsureStorageServiceSettings(*m_server, db, QStringLiteral("127.0.0.1"), 9);
    }
    TServerDatabase::Close(name);
    EXPECT_EQ(Setting(QStringLiteral("RACKSPACE_AUTH_ADDRESS")), QStringLiteral("https://id.example/tokens"));
    EXPECT_EQ(Setting(QStringLiteral("RACKSPACE_API_PKEY")), key);
}

// The steps build on each other: token, container, publication, object, removal. The refusals are
// checked between them, at the point where only the tested condition is missing.
TEST_P(StorageServiceTest, StoresPublishesServesAndDeletesObjectsForATokenHolder)
{
    const QString auth = StorageServiceAuthURL(QStringLiteral("127.0.0.1"), m_server->HttpPort());
    const QString key = Setting(QStringLiteral("RACKSPACE_API_PKEY"));
    // The right key with one more character, then the right key under another user, then a body
    // that cannot be parsed: all three get the same 401.
    EXPECT_EQ(Call("POST", auth, Credentials(QStringLiteral("quorvel"), key + u'x')).Status, 401);
    EXPECT_EQ(Call("POST", auth, Credentials(QStringLiteral("other"), key)).Status, 401);
    EXPECT_EQ(Call("POST", auth, QByteArray("not xml")).Status, 401);

    const TReply token = Call("POST", auth, Credentials(QStringLiteral("quorvel"), key));
    ASSERT_EQ(token.Status, 200);
    EXPECT_FALSE(token.Body.toLower().contains("error"));
    // The token and both addresses are taken from the answer as a client would do it, and
    // everything below uses them.
    const QByteArray id = Attribute(token.Body, QStringLiteral("<token"), QStringLiteral("id")).toLatin1();
    const QString storage = Attribute(token.Body, QStringLiteral("name=\"cloudFiles\""), QStringLiteral("publicURL"));
    const QString cdn = Attribute(token.Body, QStringLiteral("name=\"cloudFilesCDN\""), QStringLiteral("publicURL"));
    ASSERT_GE(id.size(), 20);
    ASSERT_TRUE(storage.startsWith(QStringLiteral("http://127.0.0.1:%1/storage/v1/").arg(m_server->HttpPort())))
        << storage.toStdString();
    const QList<QPair<QByteArray, QByteArray>> withToken = {{"X-Auth-Token", id}};

    // The status tells the cases apart: 401 without a valid token, 404 for an object whose
    // container does not exist, 201 for a new container and 202 when it is already there.
    EXPECT_EQ(Call("PUT", storage + QStringLiteral("/comp-1")).Status, 401);
    EXPECT_EQ(Call("PUT", storage + QStringLiteral("/comp-1"), {}, {{"X-Auth-Token", "guess"}}).Status, 401);
    EXPECT_EQ(Call("PUT", storage + QStringLiteral("/comp-1/a.pdf"), "x", withToken).Status, 404); // no container yet
    EXPECT_EQ(Call("PUT", storage + QStringLiteral("/comp-1"), {}, withToken).Status, 201);
    EXPECT_EQ(Call("PUT", storage + QStringLiteral("/comp-1"), {}, withToken).Status, 202);
    // Publishing goes to the CDN address, not the storage address, and the reply header holds the
    // base under which the objects can be read without a token.
    const TReply published =
        Call("PUT", cdn + QStringLiteral("/comp-1"), {}, {{"X-Auth-Token", id}, {"X-Cdn-Enabled", "True"}});
    ASSERT_EQ(published.Status, 204);
    const QString publicBase = QString::fromUtf8(published.CdnUri);
    ASSERT_FALSE(publicBase.isEmpty());

    // A body far beyond the server's small-request limit is stored whole.
    QByteArray file(300 * 1024, 'a');
    file[1234] = 'z';
    EXPECT_EQ(Call("PUT", storage + QStringLiteral("/comp-1/f1.pdf"), file,
                   {{"X-Auth-Token", id}, {"Content-Type", "application/pdf"}})
                  .Status,
              201);
    // The same object is read twice: here by its public address without a token, and below by its
    // storage address with one.
    const TReply read = Call("GET", publicBase + QStringLiteral("/f1.pdf"));
    EXPECT_EQ(read.Status, 200);
    EXPECT_EQ(read.Body, file);
    EXPECT_EQ(Call("GET", storage + QStringLiteral("/comp-1/f1.pdf"), {}, withToken).Body, file);

    // A container that is not published is not readable without a token.
    EXPECT_EQ(Call("PUT", storage + QStringLiteral("/comp-1_private"), {}, withToken).Status, 201);
    EXPECT_EQ(Call("PUT", storage + QStringLiteral("/comp-1_private/scan.jpg"), "jpeg", withToken).Status, 201);
    // section() with -2 drops the last path part, so "a/b/c" becomes "a/b", and the private
    // container's name is put in its place. The answer is 404, as for something that does not
    // exist.
    EXPECT_EQ(Call("GET", publicBase.section(u'/', 0, -2) + QStringLiteral("/comp-1_private/scan.jpg")).Status, 404);
    EXPECT_EQ(Call("GET", storage + QStringLiteral("/comp-1_private/scan.jpg"), {}, withToken).Body,
              QByteArray("jpeg"));

    // The refused delete must leave the object in place, since the next one, with the token, still
    // finds it and returns 204. A repeated delete then gets 404, and so does the public address.
    EXPECT_EQ(Call("DELETE", storage + QStringLiteral("/comp-1/f1.pdf")).Status, 401);
    EXPECT_EQ(Call("DELETE", storage + QStringLiteral("/comp-1/f1.pdf"), {}, withToken).Status, 204);
    EXPECT_EQ(Call("DELETE", storage + QStringLiteral("/comp-1/f1.pdf"), {}, withToken).Status, 404);
    EXPECT_EQ(Call("GET", publicBase + QStringLiteral("/f1.pdf")).Status, 404);
    // The escaped space makes the container name invalid, which gives 400 even with a good token.
    EXPECT_EQ(Call("PUT", storage + QStringLiteral("/bad%20name"), {}, withToken).Status, 400);
}

// A logged-on client asks the server for a storage token: the server asks the identity service
// with the account's key, which is in no reply; the token opens the storage. A session
// without a user gets none, and a refused request says storage is not available.
TEST_P(StorageServiceTest, TheServerFetchesTheStorageTokenWithItsOwnKey)
{
    const QString key = Setting(QStringLiteral("RACKSPACE_API_PKEY"));
    ASSERT_GE(key.size(), 20);
    auto client = NewClient();
    const QVariantList details =
        client->Client.Request(Token::Call.Service(), Token::Call.Version(), Token::Call.Function(), {})
            .toList();
    // The size is checked first because the fields are then picked by their position in the list.
    ASSERT_EQ(details.size(), CountOf<Token::Reply>());
    for (const QVariant& v : details)
        EXPECT_FALSE(v.toString().contains(key));
    const QByteArray token = At(details, Token::Reply::Token).toString().toLatin1();
    const QString storage = At(details, Token::Reply::StorageUrl).toString();
    const QString cdn = At(details, Token::Reply::CdnManagementUrl).toString();
    ASSERT_GE(token.size(), 20);
    EXPECT_TRUE(storage.startsWith(QStringLiteral("http://127.0.0.1:%1/storage/v1/").arg(m_server->HttpPort())))
        << storage.toStdString();
    EXPECT_FALSE(cdn.isEmpty());
    // The token is used directly over HTTP, which shows that it is accepted by the storage and not
    // merely well formed.
    EXPECT_EQ(Call("PUT", storage + QStringLiteral("/comp-2"), {}, {{"X-Auth-Token", token}}).Status, 201);
    EXPECT_EQ(Call("PUT", storage + QStringLiteral("/comp-2/a.pdf"), "pdf", {{"X-Auth-Token", token}}).Status, 201);

    auto anonymous = NewClient(true, false);
    // The refusal must arrive as an exception, not as an empty list that a caller could take for
    // an answer.
    EXPECT_THROW(
        anonymous->Client.Request(Token::Call.Service(), Token::Call.Version(), Token::Call.Function(), {}),
        Exception);

    const QString name = QStringLiteral("storage-refused");
    {
        QSqlDatabase db = m_server->Database().Open(name);
        // The address is changed while the server is running, and the next request must already
        // follow it. The added path leads to no token.
        m_server->Database().RunNative(
            db,
            QStringLiteral("UPDATE configuration SET configuration_value = ? "
                           "WHERE configuration_name = 'RACKSPACE_AUTH_ADDRESS'"),
            {StorageServiceAuthURL(QStringLiteral("127.0.0.1"), m_server->HttpPort()) + QStringLiteral("/none")});
    }
    TServerDatabase::Close(name);
    try {
        client->Client.Request(Token::Call.Service(), Token::Call.Version(), Token::Call.Function(), {});
        // Reached only if the request did not throw, so a token given by mistake fails the test.
        ADD_FAILURE() << "a refused token request gave a token";
    } catch (const Exception& e) {
        // Only the start of the message is fixed. What follows may vary with the refusal, but it
        // must not contain the key.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("File storage is not available: ")))
            << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(key));
    }
}

} // namespace

// Every test above runs once for each backend, as the settings and tokens must work the same on
// both.
INSTANTIATE_TEST_SUITE_P(Backends, StorageServiceTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
