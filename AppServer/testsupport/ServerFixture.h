#pragma once

#include "AppServer/AppServer.h"
#include "TestDatabases.h"
#include "middleware/mwClientTransport.h"
#include "middleware/mwConnectionPool.h"
#include "middleware/mwPooledSimpleClient.h"

#include <QList>

#include <functional>
#include <memory>

// A client of a server: transport, pool and pooled simple client.
struct TTestClient
{
    TMWClientTransport Transport;
    TMWClientConnectionPool Pool{&Transport};
    TMWPooledSimpleClient Client{&Pool};

    TTestClient(const TMWKey& key, quint16 port, TMWInProcessEndpoint* endpoint = nullptr)
    {
        Transport.SetHost(QStringLiteral("127.0.0.1"));
        Transport.SetPort(port);
        Transport.SetKey(key);
        Transport.SetRequestTimeout(20000);
        Transport.SetInProcessEndpoint(endpoint);
    }
};

// Runs AWork once per entry of AServers, each on a thread of its own with a client logged on
// to that server, all released at the same moment; returns when all have ended. AWork gets
// the client and the entry's index; what it raises is reported as a test failure.
void RunAtOnce(const TMWKey& AKey, const QList<TAppServer*>& AServers,
               const std::function<void(TTestClient&, int)>& AWork);

// A fresh database of the backend under test with a started server listening on a free
// loopback port.
class ServerTest : public testing::TestWithParam<TSqlBackend>
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TAppServer> NewServer(quint16 port = 0);
    // A client whose session is logged on as the test user (with logOn), or only opened.
    std::unique_ptr<TTestClient> NewClient(bool activate = true, bool logOn = true);

    // Replaces the started server by one that also serves HTTP (the stand-ins) on a free port.
    void RestartWithHttp();
    // The stored value of a (not secret) setting, empty when unset.
    QString ConfigurationValue(const QString& AName);

    std::unique_ptr<TTestDatabase> m_db;
    TMWKey m_key;
    std::unique_ptr<TAppServer> m_server;
};

// One HTTP request answered on the calling thread's event loop: the status (0 without a
// reply) and the body.
struct THttpCallReply
{
    int Status = 0;
    QByteArray Body;
};
THttpCallReply HttpCall(const QByteArray& AMethod, const QString& AUrl, const QByteArray& ABody = {});
