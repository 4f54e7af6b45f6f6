#pragma once

#include "Common/uCrashReporter.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>

// The program's hooks into the crash reporter and its two suppression flags. While either
// flag stands the crash reporter's dialog is refused; everything else it does (the crash
// log and its archive) still runs. The permanent flag is set at start-up and never cleared.
class TGlobalExceptionHandler
{
public:
    static std::atomic<bool> PermanentSuppression;
    static std::atomic<bool> TemporarySuppression;

    // Leaves every exception to the crash reporter.
    static void ExceptionNotify(const TCrashExceptionRecord& ARecord, bool& AHandled);
    // Refuses the exception dialog while a suppression flag stands.
    static void ActionNotify(const TCrashExceptionRecord& ARecord, TCrashReporterAction AAction, bool& AExecute);
};

// Clears the temporary flag 3 seconds after it starts, then ends and frees itself.
class TDelayedUninstall : public QThread
{
    Q_OBJECT
public:
    explicit TDelayedUninstall(int ADelayMs = 3000);

protected:
    void run() override;

private:
    int m_delayMs;
};

// Installs the crash reporter with both hooks.
void InstallGlobalExceptionHandler();
// Sets the temporary flag (before a connect).
void SuppressExceptionDialogs();
// Clears it from a TDelayedUninstall (after a connect).
void ReleaseExceptionDialogsLater();
// Tells the crash reporter the application is terminating.
void ForceCrashReporterTermination();

// Start-up: temporary flag off, permanent flag on.
void RegisterGlobalExceptionHandlerUnit();
