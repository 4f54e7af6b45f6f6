#include "InProcessAppClient.h"

#include "TestDatabases.h"

#include "Common/qmServiceHelper.h"
#include "Common/uOpenQueriesServiceHelper.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelAppClientDataLayer.h"
#include "Common/uQuorvelAppClientServiceHelperProxy.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwKey.h"

TInProcessAppClient::TInProcessAppClient(const QString& databaseUrl)
{
    TMWClientQuery::ClearFieldDefsCache();
    const TMWKey key = TMWKey::Generate();
    TAppServerOptions o;
    o.Listen = false;
    o.DatabaseUrl = databaseUrl;
    m_server = std::make_unique<TAppServer>(o, key);
    m_server->Init();
    m_server->Start();
    m_transport.SetKey(key);
    m_transport.SetInProcessEndpoint(m_server.get());
    m_transport.SetRequestTimeout(20000);
    m_pool.Activate(QStringLiteral("test"));
    LogOnTestUser(*m_server, m_pool);
    SetAppClientConnection(&m_pool, &m_client);
    RegisterQuorvelAppClientDataLayerUnit();
    RegisterQuorvelAppClientServiceHelperProxyUnit();
}

TInProcessAppClient::~TInProcessAppClient()
{
    FreeQuorvelDataLayer();
    TOpenQueriesServiceHelper::FreeInstance();
    RegisterServiceHelperProxyClass({});
    SetAppClientConnection(nullptr, nullptr);
    m_server->Stop();
}
