#pragma once

#include "Source/shell/uEntryPoints.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

#include <functional>
#include <vector>

// What the composition root registers, each with its undo: the interfaces, the front screen's
// entry points and the shutdown steps of what they need. Destroying the list (or Clear) undoes
// everything in reverse order of registration, so nothing registered outlives the program's end.
class TRegistrations
{
public:
    TRegistrations() = default;
    TRegistrations(const TRegistrations&) = delete;
    TRegistrations& operator=(const TRegistrations&) = delete;
    ~TRegistrations() { Clear(); }

    template <class I> void Interface(std::function<I*()> AGetInstance)
    {
        TUIManagerRegistry::Register<I>(std::move(AGetInstance));
        m_undo.push_back([] { TUIManagerRegistry::Unregister<I>(); });
    }
    void Entry(const QString& AActionName, TEntryPointRegistry::THandler AHandler)
    {
        TEntryPointRegistry::Instance().Register(AActionName, std::move(AHandler));
        m_undo.push_back([AActionName] { TEntryPointRegistry::Instance().Unregister(AActionName); });
    }
    // A step run at shutdown, in the same reverse order (a service helper freed, a hook reset).
    void OnShutdown(std::function<void()> AStep) { m_undo.push_back(std::move(AStep)); }

    void Clear()
    {
        while (!m_undo.empty()) {
            const std::function<void()> undo = std::move(m_undo.back());
            m_undo.pop_back();
            undo();
        }
    }
    std::size_t Count() const { return m_undo.size(); }

private:
    std::vector<std::function<void()>> m_undo;
};
