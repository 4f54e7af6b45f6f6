/*
 * Gives each test its own database, key and started server, and offers clients, concurrent calls
 * and plain HTTP requests against it. SetUp builds these in order and TearDown takes them down in
 * reverse; servers made in between reuse m_db and m_key, so data and key outlive a restart.
 */
#include "ServerFixture.h"

#include "middleware/mwClientQuery.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>

#include <latch>
#include <thread>
#include <vector>

void ServerTest::SetUp()
{
    m_db = std::make_unique<TTestDatabase>(GetParam());
    QV_REQUIRE_DATABASE(*m_db);
    m_key = TMWKey::Generate();
    // The cache is shared by the whole process, so definitions read from an earlier test's
    // database must not reach this one.
    TMWClientQuery::ClearFieldDefsCache();
    m_server = NewServer();
    m_server->Init();
    m_server->Start();
    CreateTestUser(*m_server);
}

void ServerTest::TearDown()
{
    // SetUp may have ended before a server was made, so the pointer can be null here.
    if (m_server)
        m_server->Stop();
    // The server goes before the database it works on.
    m_server.reset();
    m_db.reset();
}

std::unique_ptr<TAppServer> ServerTest::NewServer(quint16 port)
{
    TAppServerOptions o;
    o.Port = port;
    o.DatabaseUrl = m_db->UrlText();
    o.IdleFrameTimeoutMs = 500;
    o.MaxFrameSize = 4 * 1024 * 1024;
    o.PasswordIterations = TestPasswordIterations;
    o.SyncCommits = TestSyncCommits;
    return std::make_unique<TAppServer>(o, m_key);
}

std::unique_ptr<TTestClient> ServerTest::NewClient(bool activate, bool logOn)
{
    auto c = std::make_unique<TTestClient>(m_key, m_server->ListenPort());
    if (activate) {
        c->Pool.Activate(QStringLiteral("test"));
        if (logOn)
            LogOnTestUser(*m_server, c->Pool);
    }
    return c;
}

void RunAtOnce(const TMWKey& AKey, const QList<TAppServer*>& AServers,
               const std::function<void(TTestClient&, int)>& AWork)
{
    std::latch ready(AServers.size());
    std::vector<std::thread> threads;
    for (int i = 0; i < AServers.size(); ++i)
        threads.emplace_back([&, i] {
            // Made inside the thread, so the client is used and destroyed on the thread that
            // created it.
            TTestClient c(AKey, 0, AServers[i]);
            try {
                c.Pool.Activate();
                LogOnTestUser(*AServers[i], c.Pool);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "log-on: " << e.what();
            }
            // Reached even when the log-on failed: a thread that stayed away would leave the
            // others waiting for good.
            ready.arrive_and_wait();
            try {
                AWork(c, i);
            } catch (const std::exception& e) {
                // An exception must not leave the thread function, as that would end the whole
                // test process.
                ADD_FAILURE() << "call " << i << ": " << e.what();
            }
        });
    for (std::thread& t : threads)
        t.join();
}

// The same key and database serve again, but the port is new and NewServer's short idle timeout
// and frame limit do not apply.
void ServerTest::RestartWithHttp()
{
    m_server->Stop();
    m_server.reset();
    TAppServerOptions o;
    o.Port = 0;
    o.DatabaseUrl = m_db->UrlText();
    o.PasswordIterations = TestPasswordIterations;
    o.SyncCommits = TestSyncCommits;
    o.HttpListen = true;
    m_server = std::make_unique<TAppServer>(o, m_key);
    m_server->Start();
}

QString ServerTest::ConfigurationValue(const QString& AName)
{
    const QString name = QStringLiteral("fixture-setting");
    QString value;
    {
        // The inner block ends the handle's life before Close removes the connection by name.
        QSqlDatabase db = m_server->Database().Open(name);
        const TResultSet rs = m_server->Database().RunNative(
            db, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"), {AName});
        value = rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString();
    }
    TServerDatabase::Close(name);
    return value;
}

THttpCallReply HttpCall(const QByteArray& AMethod, const QString& AUrl, const QByteArray& ABody)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(AUrl)};
    QNetworkReply* reply = manager.sendCustomRequest(request, AMethod, ABody);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP response the attribute is invalid and toInt() gives 0.
    THttpCallReply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return out;
}
