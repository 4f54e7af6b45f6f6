/*
 * Starts a server inside the test process, connects a client to it without a listening socket, and
 * installs that client as the connection of the process-wide data layer and service-helper proxy.
 * The destructor undoes this, so one object should be alive at a time.
 */
#include "InProcessAppClient.h"

#include "TestDatabases.h"

#include "Common/qmServiceHelper.h"
#include "Common/uOpenQueriesServiceHelper.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelAppClientDataLayer.h"
#include "Common/uQuorvelAppClientServiceHelperProxy.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwKey.h"

TInProcessAppClient::TInProcessAppClient(const QString& databaseUrl, const QString& ANatsUrl)
{
    // Field definitions cached from an earlier test's database must not be applied to this one.
    TMWClientQuery::ClearFieldDefsCache();
    const TMWKey key = TMWKey::Generate();
    TAppServerOptions o;
    o.Listen = false;
    o.DatabaseUrl = databaseUrl;
    o.NatsUrl = ANatsUrl;
    o.PasswordIterations = TestPasswordIterations;
    o.SyncCommits = TestSyncCommits;
    m_server = std::make_unique<TAppServer>(o, key);
    m_server->Init();
    m_server->Start();
    // Both ends need the same key, which is generated afresh for each object.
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
    // Users of the connection go first, then the global pointers to it, and the server stops last.
    FreeQuorvelDataLayer();
    TOpenQueriesServiceHelper::FreeInstance();
    RegisterServiceHelperProxyClass({});
    SetAppClientConnection(nullptr, nullptr);
    m_server->Stop();
}

void TInProcessAppClient::Exec(const QString& ASql, const QVariantList& AValues)
{
    TMWClientQuery q;
    q.SetClient(&m_client);
    q.SetSQL(ASql);
    for (int i = 0; i < AValues.size(); ++i)
        q.Params()[i].Value = AValues[i];
    q.ExecSQL();
}

QString TInProcessAppClient::Rows(const QString& ASql, const std::function<QString(TField*)>& ACell)
{
    TMWClientQuery q;
    q.SetClient(&m_client);
    q.SetSQL(ASql);
    q.Open();
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList cells;
        // Separators inside cell text are not escaped; no rows give an empty string.
        for (int f = 0; f < q.Fields().Count(); ++f)
            cells.append(ACell ? ACell(q.Fields()[f]) : q.Fields()[f]->AsString());
        rows.append(cells.join(u'|'));
    }
    return rows.join(u';');
}
