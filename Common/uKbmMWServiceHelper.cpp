/*
 * Carries service calls over the middleware. The helper holds no connection data and asks its
 * proxy for the pool and the stream format. When a call is made, the proxy in turn takes the pool
 * from its helper and sends the request through a client of its own.
 */
#include "Common/uKbmMWServiceHelper.h"

#include "Common/qmExceptions.h"
#include "middleware/mwPooledSimpleClient.h"

#include <memory>

namespace {

TkbmMWServiceHelperProxy* MiddlewareProxy(TqmServiceHelper* helper)
{
    auto* proxy = qobject_cast<TkbmMWServiceHelperProxy*>(helper->GetProxy());
    if (!proxy)
        throw EkbmMWServiceHelper(QStringLiteral("Incorrect ServiceHelperProxy registered for ServiceHelper"));
    return proxy;
}

} // namespace

TkbmMWServiceHelper::TkbmMWServiceHelper(TComponent* AOwner) : TqmServiceHelper(AOwner) {}

TMWClientConnectionPool* TkbmMWServiceHelper::GetConnectionPool()
{
    return MiddlewareProxy(this)->GetConnectionPool();
}

TkbmCustomStreamFormat* TkbmMWServiceHelper::GetStreamFormat(TComponent* AOwner)
{
    return MiddlewareProxy(this)->GetStreamFormat(AOwner);
}

TkbmMWServiceHelperProxy::TkbmMWServiceHelperProxy(TqmServiceHelper* AServiceHelper)
    : TServiceHelperProxy(AServiceHelper)
{}

QVariant TkbmMWServiceHelperProxy::DoCall(const QString& AServiceName, const QString& AServiceVersion,
                                          const QString& AFunctionName, const QVariantList& AArgs)
{
    // With a helper of another type nothing is sent, and the caller gets an invalid QVariant, not
    // an exception.
    auto* helper = qobject_cast<TkbmMWServiceHelper*>(ServiceHelper());
    if (!helper)
        return QVariant();
    // One client per call, freed also when the request raises.
    auto client = std::make_unique<TMWPooledSimpleClient>();
    // Asking the helper lets a subclass that overrides GetConnectionPool choose the pool.
    client->SetConnectionPool(helper->GetConnectionPool());
    return client->Request(AServiceName, AServiceVersion, AFunctionName, AArgs);
}
