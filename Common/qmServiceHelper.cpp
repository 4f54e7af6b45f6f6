/*
 * Routes service calls from a helper to its proxy, which is built on first use from the registered
 * factory. Both Call overloads end in the virtual DoCall, so a descendant changes the route in one
 * place.
 */
#include "Common/qmServiceHelper.h"

#include "Common/qmExceptions.h"
#include "contracts/ServiceContract.h"

namespace {

TServiceHelperProxyClass& proxyClass()
{
    // A local static is built on first use, so registering during static initialisation of another
    // unit works.
    static TServiceHelperProxyClass cls;
    return cls;
}

} // namespace

void RegisterServiceHelperProxyClass(TServiceHelperProxyClass AClass)
{
    proxyClass() = std::move(AClass);
}

const TServiceHelperProxyClass& ServiceHelperProxyClass()
{
    return proxyClass();
}

TqmServiceHelper::TqmServiceHelper(TComponent* AOwner) : TComponent(AOwner) {}

TqmServiceHelper::~TqmServiceHelper()
{
    delete m_proxy;
}

QVariant TqmServiceHelper::Call(const QString& AServiceName, const QString& AServiceVersion,
                                const QString& AFunctionName, const QVariantList& AArgs)
{
    return DoCall(AServiceName, AServiceVersion, AFunctionName, AArgs);
}

QVariant TqmServiceHelper::Call(const TServiceFunction& AFunction, const QVariantList& AArgs)
{
    return DoCall(AFunction.Service(), AFunction.Version(), AFunction.Function(), AArgs);
}

TServiceHelperProxy* TqmServiceHelper::GetProxy()
{
    if (!m_proxy) {
        if (!ServiceHelperProxyClass())
            throw EqmServiceHelper(QStringLiteral("No ServiceHelperProxyClass specified"));
        // The proxy is kept, so registering another class later affects only helpers that have
        // none yet.
        m_proxy = ServiceHelperProxyClass()(this);
    }
    return m_proxy;
}

QVariant TqmServiceHelper::DoCall(const QString& AServiceName, const QString& AServiceVersion,
                                  const QString& AFunctionName, const QVariantList& AArgs)
{
    return GetProxy()->Call(AServiceName, AServiceVersion, AFunctionName, AArgs);
}

TServiceHelperProxy::TServiceHelperProxy(TqmServiceHelper* AServiceHelper)
    : TqmServiceHelper(AServiceHelper), m_serviceHelper(AServiceHelper)
{}

// This override also ends the delegation: the inherited DoCall would make the proxy ask for a
// proxy of its own.
QVariant TServiceHelperProxy::DoCall(const QString&, const QString&, const QString&, const QVariantList&)
{
    return QVariant();
}
