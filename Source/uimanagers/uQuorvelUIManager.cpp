#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QMutex>
#include <QMutexLocker>

#include <unordered_map>

TQuorvelUIManager::TQuorvelUIManager(TComponent* AOwner)
    : TQuorvelUIManager(AOwner, staticMetaObject, [](const QString& AMessage) { throw EQuorvelUIManager(AMessage); })
{
}

TQuorvelUIManager::TQuorvelUIManager(TComponent* AOwner, const QMetaObject& AClass, TRaiseSingletonViolation ARaise)
    : TQmComponentManager(AOwner, AClass, ARaise)
{
}

namespace {

struct TRegistrations
{
    QMutex Lock;
    std::unordered_map<std::type_index, std::function<void*()>> Items;
};

TRegistrations& Registrations()
{
    static TRegistrations registrations;
    return registrations;
}

}  // namespace

void TUIManagerRegistry::Put(std::type_index AInterface, std::function<void*()> AGetInstance)
{
    TRegistrations& r = Registrations();
    QMutexLocker lock(&r.Lock);
    if (AGetInstance)
        r.Items.insert_or_assign(AInterface, std::move(AGetInstance));
    else
        r.Items.erase(AInterface);
}

void* TUIManagerRegistry::Get(std::type_index AInterface)
{
    std::function<void*()> getInstance;
    {
        TRegistrations& r = Registrations();
        QMutexLocker lock(&r.Lock);
        const auto found = r.Items.find(AInterface);
        if (found == r.Items.end())
            return nullptr;
        getInstance = found->second;
    }
    // Outside the lock: making the manager may open its own windows or managers.
    return getInstance();
}

void TUIManagerRegistry::RaiseNotAvailable(const QString& AInterfaceName)
{
    throw EQuorvelUIManager(QStringLiteral("%1 is not available yet").arg(AInterfaceName));
}
