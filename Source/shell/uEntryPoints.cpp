/*
 * Holds two shared registries: one finds the handler for an action name, the other keeps an
 * ordered list of functions to call after log-on. Both return a token that removes its own entry,
 * recognised by a counter id. Both also copy what they are about to call, so the called code may
 * change the registry.
 */
#include "uEntryPoints.h"

#include "vcl/Exceptions.h"

TEntryPointRegistry& TEntryPointRegistry::Instance()
{
    static TEntryPointRegistry registry;
    return registry;
}

TRegistration TEntryPointRegistry::Register(const QString& AActionName, THandler AHandler)
{
    // Both checks come before any change, so a refused registration leaves the earlier entry in
    // place.
    if (AActionName.isEmpty() || !AHandler)
        throw Exception(QStringLiteral("An entry point needs an action name and a handler"));
    if (m_handlers.contains(AActionName))
        throw Exception(QStringLiteral("Entry point %1 already registered").arg(AActionName));
    const std::uint64_t id = ++m_lastId;
    m_handlers.insert(AActionName, TEntry{id, std::move(AHandler)});
    // Only this registration: after a Clear the name may belong to a later one.
    return TRegistration([this, AActionName, id] {
        const auto it = m_handlers.constFind(AActionName);
        // If the name was registered as id 1, removed, and registered again as id 2, the first
        // token finds 2 here and leaves it alone.
        if (it != m_handlers.constEnd() && it->Id == id)
            m_handlers.remove(AActionName);
    });
}

bool TEntryPointRegistry::IsRegistered(const QString& AActionName) const
{
    return m_handlers.contains(AActionName);
}

QStringList TEntryPointRegistry::Names() const
{
    QStringList names = m_handlers.keys();
    // QHash keeps no fixed order, so the names are sorted to give a stable list.
    names.sort();
    return names;
}

bool TEntryPointRegistry::Run(const QString& AActionName, QWidget* AMainWindow) const
{
    const auto it = m_handlers.constFind(AActionName);
    if (it == m_handlers.constEnd())
        return false;
    const THandler handler = it->Handler; // a copy: the handler may clear the registry
    handler(AMainWindow);
    return true;
}

TAfterLogOnHooks& TAfterLogOnHooks::Instance()
{
    static TAfterLogOnHooks hooks;
    return hooks;
}

TRegistration TAfterLogOnHooks::Add(THook AHook)
{
    // Calling an empty function in Run would throw and skip the hooks after it.
    if (!AHook)
        throw Exception(QStringLiteral("An after-log-on hook needs a function"));
    const std::uint64_t id = ++m_lastId;
    m_hooks.append({id, std::move(AHook)});
    return TRegistration([this, id] {
        for (int i = 0; i < m_hooks.size(); ++i)
            if (m_hooks.at(i).first == id) {
                m_hooks.removeAt(i);
                return;
            }
    });
}

void TAfterLogOnHooks::Run(const QString& ASiteID) const
{
    const auto hooks = m_hooks; // a copy: a hook may remove itself
    // A hook removed by an earlier one during this run is still called, since it is in the copy.
    for (const auto& hook : hooks)
        hook.second(ASiteID);
}
