#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "vcl/Registration.h"

#include <cstdint>
#include <functional>

class QWidget;

// The screens the front screen opens, by the name of the action that opens them
// ("acBooking", "actGraceDayConfigurations"). Each later subsystem registers its entries from
// the composition root; an action without an entry stays present and disabled.
class TEntryPointRegistry
{
public:
    // Runs on the main thread with the main window as parent; an exception it raises is shown.
    using THandler = std::function<void(QWidget* AMainWindow)>;

    static TEntryPointRegistry& Instance();

    // Exception "Entry point <name> already registered" for a second handler of one action.
    // The token removes the entry again.
    TRegistration Register(const QString& AActionName, THandler AHandler);
    bool IsRegistered(const QString& AActionName) const;
    QStringList Names() const;
    // False, doing nothing, when no handler is registered.
    bool Run(const QString& AActionName, QWidget* AMainWindow) const;

private:
    struct TEntry
    {
        std::uint64_t Id = 0;
        THandler Handler;
    };
    std::uint64_t m_lastId = 0;
    QHash<QString, TEntry> m_handlers;
};

// Work a later subsystem does after every log-on, at the signed-in site (the grid chart's data
// set up again); run by the front screen, in the order registered.
class TAfterLogOnHooks
{
public:
    using THook = std::function<void(const QString& ASiteID)>;

    static TAfterLogOnHooks& Instance();

    // The token removes the hook again.
    TRegistration Add(THook AHook);
    // A hook that raises stops the others; the front screen shows the failure.
    void Run(const QString& ASiteID) const;
    int Count() const { return int(m_hooks.size()); }

private:
    std::uint64_t m_lastId = 0;
    QList<QPair<std::uint64_t, THook>> m_hooks;
};
