#pragma once

#include "vcl/Classes.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class TServiceHelperProxy;
struct TServiceFunction;

// Calls a named server service: service, version, function and Variant arguments in, one
// Variant out. The helper does not talk to the network itself: it hands the call to its
// proxy, made once from the registered proxy class.
class TqmServiceHelper : public TComponent
{
    Q_OBJECT
public:
    explicit TqmServiceHelper(TComponent* AOwner = nullptr);
    ~TqmServiceHelper() override;

    QVariant Call(const QString& AServiceName, const QString& AServiceVersion, const QString& AFunctionName,
                  const QVariantList& AArgs);
    // The function as its contract names it.
    QVariant Call(const TServiceFunction& AFunction, const QVariantList& AArgs);
    // The proxy, made on first use; EqmServiceHelper "No ServiceHelperProxyClass specified"
    // when no class is registered.
    TServiceHelperProxy* GetProxy();
    TServiceHelperProxy* Proxy() const { return m_proxy; }

protected:
    virtual QVariant DoCall(const QString& AServiceName, const QString& AServiceVersion, const QString& AFunctionName,
                            const QVariantList& AArgs);

private:
    TServiceHelperProxy* m_proxy = nullptr;
};

// Performs the calls of one helper (its owner).
class TServiceHelperProxy : public TqmServiceHelper
{
    Q_OBJECT
public:
    explicit TServiceHelperProxy(TqmServiceHelper* AServiceHelper);
    TqmServiceHelper* ServiceHelper() const { return m_serviceHelper; }

protected:
    // A proxy that knows no transport sends nothing: the result stays unassigned.
    QVariant DoCall(const QString& AServiceName, const QString& AServiceVersion, const QString& AFunctionName,
                    const QVariantList& AArgs) override;

private:
    TqmServiceHelper* m_serviceHelper;
};

// The class reference of a proxy class: makes the proxy of a helper.
using TServiceHelperProxyClass = std::function<TServiceHelperProxy*(TqmServiceHelper* AServiceHelper)>;

template <class T>
TServiceHelperProxyClass ServiceHelperProxyClassOf()
{
    return [](TqmServiceHelper* AServiceHelper) -> TServiceHelperProxy* { return new T(AServiceHelper); };
}

// Set once at start-up, before any helper calls; an empty class unregisters.
void RegisterServiceHelperProxyClass(TServiceHelperProxyClass AClass);
const TServiceHelperProxyClass& ServiceHelperProxyClass();
