#pragma once

#include "Common/qmServiceHelper.h"

class TMWClientConnectionPool;
class TkbmCustomStreamFormat;

// A helper whose calls travel over the middleware: its proxy names the connection pool.
class TkbmMWServiceHelper : public TqmServiceHelper
{
    Q_OBJECT
public:
    explicit TkbmMWServiceHelper(TComponent* AOwner = nullptr);

    // The proxy's; EkbmMWServiceHelper "Incorrect ServiceHelperProxy registered for
    // ServiceHelper" when the proxy is not a middleware proxy.
    virtual TMWClientConnectionPool* GetConnectionPool();
    virtual TkbmCustomStreamFormat* GetStreamFormat(TComponent* AOwner);
};

// Sends each call of its helper as one pooled simple-client request: a client is made on
// the helper's connection pool for the call and freed after it.
class TkbmMWServiceHelperProxy : public TServiceHelperProxy
{
    Q_OBJECT
public:
    explicit TkbmMWServiceHelperProxy(TqmServiceHelper* AServiceHelper);

    virtual TMWClientConnectionPool* GetConnectionPool() = 0;
    virtual TkbmCustomStreamFormat* GetStreamFormat(TComponent* AOwner) = 0;

protected:
    QVariant DoCall(const QString& AServiceName, const QString& AServiceVersion, const QString& AFunctionName,
                    const QVariantList& AArgs) override;
};
