/*
 * Keeps one process-wide table that maps an interface type to the getters registered for it. Put
 * appends a getter and returns a token that takes it out again; Get runs the newest getter, so
 * callers reach a manager without knowing its class. One mutex guards the table for both.
 */
#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdint>
#include <unordered_map>
#include <vector>

TQuorvelUIManager::TQuorvelUIManager(TComponent* AOwner)
    : TQuorvelUIManager(AOwner, staticMetaObject, [](const QString& AMessage) { throw EQuorvelUIManager(AMessage); })
{}

TQuorvelUIManager::TQuorvelUIManager(TComponent* AOwner, const QMetaObject& AClass, TRaiseSingletonViolation ARaise)
    : TQmComponentManager(AOwner, AClass, ARaise)
{}

namespace {

// Each interface's registrations, the one made last in force.
struct TRegistered
{
    std::uint64_t Id;
    std::function<void*()> GetInstance;
};

struct TRegistry
{
    QMutex Lock;
    std::uint64_t LastId = 0;
    std::unordered_map<std::type_index, std::vector<TRegistered>> Items;
};

TRegistry& Registry()
{
    // A function-local static is built on first use and thread-safely, so a registration made
    // while another file's statics are initialised finds it ready.
    static TRegistry registry;
    return registry;
}

} // namespace

TRegistration TUIManagerRegistry::Put(std::type_index AInterface, std::function<void*()> AGetInstance)
{
    TRegistry& r = Registry();
    QMutexLocker lock(&r.Lock);
    const std::uint64_t id = ++r.LastId;
    r.Items[AInterface].push_back({id, std::move(AGetInstance)});
    return TRegistration([AInterface, id] {
        TRegistry& registry = Registry();
        QMutexLocker undoLock(&registry.Lock);
        const auto found = registry.Items.find(AInterface);
        if (found == registry.Items.end())
            return;
        // Removal goes by id because tokens may be dropped in any order: with ids 1, 2 and 3,
        // dropping 2 leaves 3 in force, and dropping 3 then brings 1 back.
        std::erase_if(found->second, [id](const TRegistered& AItem) { return AItem.Id == id; });
        if (found->second.empty())
            registry.Items.erase(found);
    });
}

void* TUIManagerRegistry::Get(std::type_index AInterface)
{
    std::function<void*()> getInstance;
    {
        TRegistry& r = Registry();
        QMutexLocker lock(&r.Lock);
        const auto found = r.Items.find(AInterface);
        if (found == r.Items.end() || found->second.empty())
            return nullptr;
        // Copied, as the vector may change once the lock is released.
        getInstance = found->second.back().GetInstance;
    }
    // Outside the lock: making the manager may open its own windows or managers.
    return getInstance ? getInstance() : nullptr;
}

void TUIManagerRegistry::RaiseNotAvailable(const QString& AInterfaceName)
{
    throw EQuorvelUIManager(QStringLiteral("%1 is not available yet").arg(AInterfaceName));
}
