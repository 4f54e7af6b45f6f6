#pragma once

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>

// The program's crash reporter: it records every exception that reaches it (unhandled
// exceptions of the main thread, std::terminate, fatal signals, Qt's fatal messages) in a
// crash log and packs the log into a zip archive beside it. Two hooks let the program
// decide which exceptions it takes and which of its actions run.
enum TCrashReporterAction {
    atShowExceptionDialog, // the crash reporter's own error dialog
    atSaveLogFile,         // appending the report to this run's crash log
    atZipLogFile,          // packing the crash log into its archive
};

// Terminate: after recording an exception the crash reporter asks the application to end.
enum TCrashTerminationMode { tmContinue, tmTerminate };

struct TCrashExceptionRecord
{
    QString ClassName;
    QString Message;
    bool Fatal = false;
    bool MainThread = true;
    QDateTime Time;
    QString Backtrace;
};

class TCrashReporter
{
public:
    using TExceptionNotify = std::function<void(const TCrashExceptionRecord& Record, bool& Handled)>;
    using TActionNotify =
        std::function<void(const TCrashExceptionRecord& Record, TCrashReporterAction Action, bool& Execute)>;
    using TExceptionDialog = std::function<void(const TCrashExceptionRecord& Record)>;

    // Takes std::terminate, the fatal signals, Qt's message handler and the application's
    // unhandled exceptions; archives crash logs an earlier run left unpacked.
    static void Install();
    static void Uninstall();
    static bool Installed();

    // Called for every exception first; Handled false leaves it unrecorded.
    static void SetOnExceptionNotify(TExceptionNotify Notify);
    // Called before each action; Execute false refuses it.
    static void SetOnActionNotify(TActionNotify Notify);
    // The dialog the first action shows (a message box unless replaced).
    static void SetExceptionDialog(TExceptionDialog Dialog);

    // Where crash logs go: a per-user folder unless set.
    static void SetLogFolder(const QString& Folder);
    static QString LogFolder();
    static QString LogFileName(); // this run's crash log
    static QString ZipFileName(); // its archive

    static void SetTerminationMode(TCrashTerminationMode Mode);
    static TCrashTerminationMode TerminationMode();

    // Records an exception as it would an unhandled one.
    static void ReportException(std::exception_ptr E, bool Fatal = false);
    static void Report(TCrashExceptionRecord Record);
};
