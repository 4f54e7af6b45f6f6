#include "uEntryPoints.h"

#include "vcl/Exceptions.h"

TEntryPointRegistry& TEntryPointRegistry::Instance()
{
    static TEntryPointRegistry registry;
    return registry;
}

void TEntryPointRegistry::Register(const QString& AActionName, THandler AHandler)
{
    if (AActionName.isEmpty() || !AHandler)
        throw Exception(QStringLiteral("An entry point needs an action name and a handler"));
    if (m_handlers.contains(AActionName))
        throw Exception(QStringLiteral("Entry point %1 already registered").arg(AActionName));
    m_handlers.insert(AActionName, std::move(AHandler));
}

void TEntryPointRegistry::Unregister(const QString& AActionName)
{
    m_handlers.remove(AActionName);
}

void TEntryPointRegistry::Clear()
{
    m_handlers.clear();
}

bool TEntryPointRegistry::IsRegistered(const QString& AActionName) const
{
    return m_handlers.contains(AActionName);
}

QStringList TEntryPointRegistry::Names() const
{
    QStringList names = m_handlers.keys();
    names.sort();
    return names;
}

bool TEntryPointRegistry::Run(const QString& AActionName, QWidget* AMainWindow) const
{
    const auto it = m_handlers.constFind(AActionName);
    if (it == m_handlers.constEnd())
        return false;
    it.value()(AMainWindow);
    return true;
}
