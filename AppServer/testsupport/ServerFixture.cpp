#include "ServerFixture.h"

#include "middleware/mwClientQuery.h"

void ServerTest::SetUp()
{
    m_db = std::make_unique<TTestDatabase>(GetParam());
    QV_REQUIRE_DATABASE(*m_db);
    m_key = TMWKey::Generate();
    TMWClientQuery::ClearFieldDefsCache();
    m_server = NewServer();
    m_server->Init();
    m_server->Start();
    CreateTestUser(*m_server);
}

void ServerTest::TearDown()
{
    if (m_server)
        m_server->Stop();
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
