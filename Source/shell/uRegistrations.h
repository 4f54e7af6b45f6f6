#pragma once

#include "Source/shell/uEntryPoints.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "vcl/Registration.h"

// What the composition root registers: the interfaces, the front screen's entry points and the
// shutdown steps of what they need. Destroying the list (or Clear) undoes everything in reverse
// order of registration, so nothing registered outlives the program's end.
class TRegistrations : public TRegistrationList
{
public:
    template <class I>
    void Interface(std::function<I*()> AGetInstance)
    {
        Add(TUIManagerRegistry::Register<I>(std::move(AGetInstance)));
    }
    void Entry(const QString& AActionName, TEntryPointRegistry::THandler AHandler)
    {
        Add(TEntryPointRegistry::Instance().Register(AActionName, std::move(AHandler)));
    }
    void AfterLogOn(TAfterLogOnHooks::THook AHook) { Add(TAfterLogOnHooks::Instance().Add(std::move(AHook))); }
    // A step run at shutdown, in the same reverse order (a service helper freed, a hook reset).
    void OnShutdown(std::function<void()> AStep) { OnClear(std::move(AStep)); }
};
