/*
 * Supplies the data layer with the client's server connection, held in two file-local pointers
 * that SetAppClientConnection fills. GetSession and CreateResolver read the pooled client at the
 * moment they are called, so the connection has to be set before them. Data packages go through a
 * helper that is created on first use. The registration function makes this class the one behind
 * the program's data layer.
 */
#include "Common/uQuorvelAppClientDataLayer.h"

#include "Common/uDataPackageServiceHelper.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"

namespace {

// Both pointers are borrowed: this code never deletes them, and they are null until a connection
// is set.
TMWClientConnectionPool* connectionPool = nullptr;
TMWPooledSimpleClient* pooledClient = nullptr;

} // namespace

void SetAppClientConnection(TMWClientConnectionPool* APool, TMWPooledSimpleClient* AClient)
{
    connectionPool = APool;
    pooledClient = AClient;
}

TMWClientConnectionPool* AppClientConnectionPool()
{
    return connectionPool;
}

TMWPooledSimpleClient* AppClientPooledClient()
{
    return pooledClient;
}

TQuorvelAppClientDataLayer::TQuorvelAppClientDataLayer(TComponent* AOwner) : TQuorvelClientDataLayer(AOwner) {}

TQuorvelAppClientDataLayer::~TQuorvelAppClientDataLayer()
{
    // The helper was created without an owner, so it is freed here; if no package was ever
    // requested, the pointer is null and nothing happens.
    delete m_packageService;
}

TDataPackageServiceHelper* TQuorvelAppClientDataLayer::PackageService()
{
    if (!m_packageService)
        m_packageService = new TDataPackageServiceHelper();
    return m_packageService;
}

void TQuorvelAppClientDataLayer::FetchDataPackage(TDataPackageRequest* ARequest, QVariant& AResult)
{
    PackageService()->FetchDataPackage(ARequest, AResult);
}

TMWPooledSimpleClient* TQuorvelAppClientDataLayer::GetSession()
{
    return pooledClient;
}

TMWClientTransactionResolver* TQuorvelAppClientDataLayer::CreateResolver()
{
    auto* resolver = new TMWClientTransactionResolver(pooledClient);
    // Name and version come from the virtual getters, so a subclass that overrides them changes
    // its resolvers as well.
    resolver->SetQueryService(GetQueryService());
    resolver->SetQueryServiceVersion(GetQueryServiceVersion());
    return resolver;
}

QString TQuorvelAppClientDataLayer::GetQueryService()
{
    return QString::fromLatin1(QUERY_SERVICE_NAME);
}

QString TQuorvelAppClientDataLayer::GetQueryServiceVersion()
{
    return QString::fromLatin1(QUERY_SERVICE_VERSION);
}

void RegisterQuorvelAppClientDataLayerUnit()
{
    // Registers a factory, not an object; a data layer comes into being only when the factory is
    // called.
    RegisterQuorvelDataLayerClass([] { return new TQuorvelAppClientDataLayer(); });
}
