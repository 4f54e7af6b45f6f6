/*
 * Connects the program to the crash reporter and decides whether its exception dialog may appear.
 * SuppressExceptionDialogs raises the temporary flag before a connect, and
 * ReleaseExceptionDialogsLater starts a thread that lowers it afterwards; ActionNotify reads both
 * flags. Once RegisterGlobalExceptionHandlerUnit has run, the permanent flag alone is enough to
 * refuse the dialog.
 */
#include "ClientCommon/uGlobalExceptionHandler.h"

std::atomic<bool> TGlobalExceptionHandler::PermanentSuppression{false};
std::atomic<bool> TGlobalExceptionHandler::TemporarySuppression{false};

void TGlobalExceptionHandler::ExceptionNotify(const TCrashExceptionRecord&, bool& AHandled)
{
    AHandled = true;
}

void TGlobalExceptionHandler::ActionNotify(const TCrashExceptionRecord&, TCrashReporterAction AAction, bool& AExecute)
{
    if (AAction == atShowExceptionDialog && (PermanentSuppression || TemporarySuppression))
        AExecute = false;
}

TDelayedUninstall::TDelayedUninstall(int ADelayMs) : m_delayMs(ADelayMs)
{
    // The object is freed through the event loop of the thread that made it, so no caller may
    // delete it.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TDelayedUninstall::run()
{
    QElapsedTimer started;
    started.start();
    while (!isInterruptionRequested()) {
        msleep(250);
        // Checked about every 250 ms, so with 3000 the flag falls roughly 3 to 3.25 seconds after
        // the start.
        if (started.elapsed() > m_delayMs) {
            TGlobalExceptionHandler::TemporarySuppression = false;
            return;
        }
    }
}

void InstallGlobalExceptionHandler()
{
    TCrashReporter::SetOnExceptionNotify(&TGlobalExceptionHandler::ExceptionNotify);
    TCrashReporter::SetOnActionNotify(&TGlobalExceptionHandler::ActionNotify);
    TCrashReporter::Install();
}

void SuppressExceptionDialogs()
{
    TGlobalExceptionHandler::TemporarySuppression = true;
}

void ReleaseExceptionDialogsLater()
{
    (new TDelayedUninstall())->start();
}

void ForceCrashReporterTermination()
{
    TCrashReporter::SetTerminationMode(tmTerminate);
}

void RegisterGlobalExceptionHandlerUnit()
{
    TGlobalExceptionHandler::TemporarySuppression = false;
    TGlobalExceptionHandler::PermanentSuppression = true;
}
