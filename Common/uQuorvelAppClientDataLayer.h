#pragma once

#include "Common/uQuorvelClientDataLayer.h"

class TDataPackageServiceHelper;
class TMWClientConnectionPool;
class TMWPooledSimpleClient;

// The middleware components of the client's server connection that the data layer and the
// service helpers use. The connection module sets them when it is created and clears them
// (nullptr) when it goes.
void SetAppClientConnection(TMWClientConnectionPool* APool, TMWPooledSimpleClient* AClient);
TMWClientConnectionPool* AppClientConnectionPool();
TMWPooledSimpleClient* AppClientPooledClient();

// The client program's data layer: queries and resolvers on the server connection's pooled
// client, query service "KBMMW_QUERY" version "kbmMW_1.0", data packages through
// "DataPackageService".
class TQuorvelAppClientDataLayer : public TQuorvelClientDataLayer
{
    Q_OBJECT
public:
    explicit TQuorvelAppClientDataLayer(TComponent* AOwner = nullptr);
    ~TQuorvelAppClientDataLayer() override;

    void FetchDataPackage(TDataPackageRequest* ARequest, QVariant& AResult) override;
    TMWPooledSimpleClient* GetSession() override;
    TMWClientTransactionResolver* CreateResolver() override;
    QString GetQueryService() override;
    QString GetQueryServiceVersion() override;

    TDataPackageServiceHelper* PackageService();

private:
    TDataPackageServiceHelper* m_packageService = nullptr;
};

// Registers TQuorvelAppClientDataLayer as the class of QuorvelDataLayer().
void RegisterQuorvelAppClientDataLayerUnit();
