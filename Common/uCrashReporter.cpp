/*
 * Records unhandled exceptions and fatal failures in a log file, packs that log into a zip and can
 * show a dialog. Exceptions from the application, std::terminate and fatal Qt messages all end in
 * Report, which asks the callbacks and then logs, saves, zips and shows. Fatal signals take a
 * separate, much smaller path that writes straight to a file descriptor using a path prepared
 * beforehand. Install sets up both paths and keeps the earlier handlers so that Uninstall can put
 * them back. The shared state is guarded by one lock, apart from the atomic termination mode and
 * what the signal handler reads.
 */
#include "Common/uCrashReporter.h"

#include "Common/qmUtils.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uVCLApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <mutex>
#include <unistd.h>

#include <zip.h>

namespace {

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Recursive because Report holds it while it runs the callbacks, and these may call back into the
// class, for example to ask for LogFileName.
std::recursive_mutex g_lock;
bool g_installed = false;
TCrashReporter::TExceptionNotify g_onException;
TCrashReporter::TActionNotify g_onAction;
TCrashReporter::TExceptionDialog g_dialog;
QString g_logFolder;
QString g_logFileName;
std::atomic<TCrashTerminationMode> g_mode{tmContinue};

std::terminate_handler g_previousTerminate = nullptr;
QtMessageHandler g_previousMessageHandler = nullptr;
// Entry i belongs to FatalSignals[i]; Install and Uninstall rely on the same order.
struct sigaction g_previousActions[std::size(FatalSignals)];

// Prepared outside the signal handler: it may only make async-signal-safe calls.
char g_signalLogPath[4096];
// A separate stack lets the handler run even when the fault is that the normal stack is used up.
alignas(16) char g_altStack[64 * 1024];

QString DefaultLogFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/quorvel/CrashReports");
}

QString ExecutableName()
{
    // Reads the link under /proc, so it needs no application object. baseName cuts at the first
    // dot: "app.bin" gives "app".
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).baseName();
}

void PrepareLogFileName()
{
    if (g_logFolder.isEmpty())
        g_logFolder = DefaultLogFolder();
    // The name is fixed here and not per report, so the reports of one run gather in one file. The
    // process id keeps two instances started at the same moment apart.
    g_logFileName = g_logFolder + u'/' + ExecutableName() + u'_' + DateTimeToFileStamp(Now()) + u'_'
                    + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".log");
    const QByteArray path = QFile::encodeName(g_logFileName);
    // One byte is kept for the terminator: a path of 120 bytes is copied whole and gets its zero
    // at index 120, and at most 4095 bytes are copied. The signal handler reads this buffer, so it
    // has to follow each change of g_logFileName.
    const size_t n = std::min(sizeof(g_signalLogPath) - 1, size_t(path.size()));
    std::memcpy(g_signalLogPath, path.constData(), n);
    g_signalLogPath[n] = '\0';
}

QString CaptureBacktrace()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    // The result is a single allocated block, so one free releases all the texts. It is null when
    // memory runs out; the frames then appear as "?".
    char** symbols = backtrace_symbols(frames, count);
    QString result;
    for (int i = 0; i < count; ++i)
        result += QStringLiteral("  ") + QString::fromLocal8Bit(symbols ? symbols[i] : "?") + u'\n';
    free(symbols);
    return result;
}

QString FormatRecord(const TCrashExceptionRecord& r)
{
    QString text;
    text += QStringLiteral("==== Quorvel crash report ====\n");
    text += QStringLiteral("Time: ") + r.Time.toString(Qt::ISODateWithMs) + u'\n';
    text += QStringLiteral("Application: ") + QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath() + u' '
            + QCoreApplication::applicationVersion() + u'\n';
    text += QStringLiteral("Process: ") + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(", ")
            + (r.MainThread ? QStringLiteral("main thread") : QStringLiteral("worker thread")) + u'\n';
    text += QStringLiteral("Exception: ") + r.ClassName + u'\n';
    text += QStringLiteral("Message: ") + r.Message + u'\n';
    text += QStringLiteral("Fatal: ") + (r.Fatal ? QStringLiteral("yes") : QStringLiteral("no")) + u'\n';
    text += QStringLiteral("Backtrace:\n") + r.Backtrace + u'\n';
    return text;
}

void MakeLogFolder()
{
    QDir().mkpath(g_logFolder);
}

bool SaveLog(const TCrashExceptionRecord& record)
{
    MakeLogFolder();
    QFile file(g_logFileName);
    // Append keeps the earlier reports of this run. The permissions are narrowed to the owner
    // before the text is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(FormatRecord(record).toUtf8()) >= 0;
}

// Packs the whole log each time and replaces an earlier zip, so after a second report the archive
// holds both.
bool ZipLog(const QString& logFileName)
{
    QFile log(logFileName);
    if (!log.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = log.readAll();
    const QString zipName =
        QFileInfo(logFileName).path() + u'/' + QFileInfo(logFileName).completeBaseName() + QStringLiteral(".zip");
    // The archive is made with the log's mode before anything is written into it.
    const QByteArray zipPath = QFile::encodeName(zipName);
    // The mode given to open counts only when the file is created; fchmod also covers a zip that
    // was already there. If that fails, nothing is packed.
    const int fd = open(zipPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const bool owned = fchmod(fd, 0600) == 0;
    close(fd);
    if (!owned)
        return false;
    zipFile zf = zipOpen64(zipPath.constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    zip_fileinfo info{};
    const QDateTime now = QDateTime::currentDateTime();
    // The zip library takes the full year but counts months from 0, so March, 3 in QDate, becomes
    // 2.
    info.tmz_date.tm_year = uInt(now.date().year());
    info.tmz_date.tm_mon = uInt(now.date().month() - 1);
    info.tmz_date.tm_mday = uInt(now.date().day());
    info.tmz_date.tm_hour = uInt(now.time().hour());
    info.tmz_date.tm_min = uInt(now.time().minute());
    info.tmz_date.tm_sec = uInt(now.time().second());
    bool ok = zipOpenNewFileInZip64(zf, QFileInfo(logFileName).fileName().toUtf8().constData(), &info, nullptr, 0,
                                    nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0)
              == ZIP_OK;
    if (ok)
        ok = zipWriteInFileInZip(zf, data.constData(), unsigned(data.size())) == ZIP_OK;
    // The entry and the archive are closed even after a failed write, to release the handle; an
    // error at either step makes the result false.
    if (zipCloseFileInZip(zf) != ZIP_OK)
        ok = false;
    if (zipClose(zf, nullptr) != ZIP_OK)
        ok = false;
    return ok;
}

// Crash logs that a fatal signal wrote could not be packed at the time.
void ZipLeftOverLogs()
{
    const QDir dir(g_logFolder);
    const QStringList logs = dir.entryList(QStringList{QStringLiteral("*.log")}, QDir::Files);
    // A log is packed when its zip is absent or older. With a zip from 10:00 and a log last
    // written at 10:05, the log is packed again; a zip as new as its log is left alone.
    for (const QString& name : logs) {
        const QString zip = QFileInfo(name).completeBaseName() + QStringLiteral(".zip");
        const QFileInfo zipInfo(dir.filePath(zip));
        if (!zipInfo.exists() || zipInfo.lastModified() < QFileInfo(dir.filePath(name)).lastModified())
            ZipLog(dir.filePath(name));
    }
}

void ShowDefaultDialog(const TCrashExceptionRecord& record)
{
    QMessageBox::critical(nullptr, QStringLiteral("Quorvel"), record.ClassName + QStringLiteral(": ") + record.Message);
}

bool OnMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the answer is false, so Report shows no dialog then.
    return app && QThread::currentThread() == app->thread();
}

void WriteRaw(int fd, const char* text)
{
    // A failed write is ignored, as the handler has no other place to report it.
    ssize_t ignored = write(fd, text, std::strlen(text));
    (void)ignored;
}

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Works without Qt, the lock or the callbacks, since the interrupted code may hold a lock or be
// inside the allocator. backtrace_symbols_fd writes directly to the file, where CaptureBacktrace
// would allocate. The signal stays blocked while the handler runs, so the raise at the end takes
// effect on return; it happens even if the log could not be opened.
void SignalHandler(int sig)
{
    const int fd = open(g_signalLogPath, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        WriteRaw(fd, "==== Quorvel crash report ====\nException: ");
        WriteRaw(fd, SignalName(sig));
        WriteRaw(fd, "\nMessage: fatal signal\nFatal: yes\nBacktrace:\n");
        void* frames[64];
        const int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, fd);
        WriteRaw(fd, "\n");
        close(fd);
    }
    // The handler was installed one-shot: this ends the process the default way.
    raise(sig);
}

void TerminateHandler()
{
    // With an active exception its type and text go into the record; terminate can also be called
    // without one, which gets a fixed text.
    if (std::exception_ptr e = std::current_exception())
        TCrashReporter::ReportException(e, true);
    else
        TCrashReporter::Report({QStringLiteral("std::terminate"),
                                QStringLiteral("terminate called without an active exception"), true, OnMainThread(),
                                QDateTime::currentDateTime(), CaptureBacktrace()});
    // Already recorded: abort without the signal handler writing it again.
    std::signal(SIGABRT, SIG_DFL);
    // A terminate handler must not return.
    std::abort();
}

void MessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        // Qt aborts after a fatal message, so the default action is restored first to keep the
        // signal handler from adding a second record.
        std::signal(SIGABRT, SIG_DFL);
        TCrashReporter::Report({QStringLiteral("QtFatalMsg"), message, true, OnMainThread(),
                                QDateTime::currentDateTime(), CaptureBacktrace()});
    }
    // Messages of every type are passed on, so normal Qt output goes on as before.
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace

// A second call does nothing, which matters because it would save our own handlers as the previous
// ones. The order counts: the path and folder must exist before the signal handlers are set, and
// leftover logs are packed before this run writes its own.
void TCrashReporter::Install()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (g_installed)
        return;
    PrepareLogFileName();
    // The signal handler can only write into a folder that exists.
    MakeLogFolder();
    ZipLeftOverLogs();
    // Loads the unwinder now, not first inside a signal handler.
    void* warm[1];
    backtrace(warm, 1);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    sigaltstack(&stack, nullptr);
    for (size_t i = 0; i < std::size(FatalSignals); ++i) {
        struct sigaction action
        {};
        action.sa_handler = SignalHandler;
        sigemptyset(&action.sa_mask);
        // SA_RESETHAND restores the default action on entry, so the raise in the handler ends the
        // process instead of entering it again. SA_ONSTACK selects the stack registered above.
        action.sa_flags = SA_RESETHAND | SA_ONSTACK;
        sigaction(FatalSignals[i], &action, &g_previousActions[i]);
    }
    g_previousTerminate = std::set_terminate(TerminateHandler);
    g_previousMessageHandler = qInstallMessageHandler(MessageHandler);
    // Exceptions handed over by the application are reported as not fatal, so they may show a
    // dialog.
    Application().SetExceptionRecorder([](std::exception_ptr e) { ReportException(e, false); });
    g_installed = true;
}

void TCrashReporter::Uninstall()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (!g_installed)
        return;
    // Puts back what Install replaced. The callbacks, folder and file name stay, so Report still
    // works afterwards.
    for (size_t i = 0; i < std::size(FatalSignals); ++i)
        sigaction(FatalSignals[i], &g_previousActions[i], nullptr);
    std::set_terminate(g_previousTerminate);
    qInstallMessageHandler(g_previousMessageHandler);
    Application().SetExceptionRecorder(nullptr);
    g_installed = false;
}

bool TCrashReporter::Installed()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_installed;
}

void TCrashReporter::SetOnExceptionNotify(TExceptionNotify Notify)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_onException = std::move(Notify);
}

void TCrashReporter::SetOnActionNotify(TActionNotify Notify)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_onAction = std::move(Notify);
}

void TCrashReporter::SetExceptionDialog(TExceptionDialog Dialog)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_dialog = std::move(Dialog);
}

void TCrashReporter::SetLogFolder(const QString& Folder)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_logFolder = Folder;
    // Changing the folder also starts a new log name and renews the path for the signal handler.
    // An empty folder selects the default one.
    PrepareLogFileName();
    if (g_installed)
        MakeLogFolder();
}

QString TCrashReporter::LogFolder()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return g_logFolder.isEmpty() ? DefaultLogFolder() : g_logFolder;
}

QString TCrashReporter::LogFileName()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (g_logFileName.isEmpty())
        PrepareLogFileName();
    return g_logFileName;
}

QString TCrashReporter::ZipFileName()
{
    const QFileInfo log(LogFileName());
    // Must follow the same naming rule as ZipLog, or callers would look for a file that is not
    // there.
    return log.path() + u'/' + log.completeBaseName() + QStringLiteral(".zip");
}

void TCrashReporter::SetTerminationMode(TCrashTerminationMode Mode)
{
    g_mode = Mode;
}

TCrashTerminationMode TCrashReporter::TerminationMode()
{
    return g_mode;
}

void TCrashReporter::ReportException(std::exception_ptr E, bool Fatal)
{
    TCrashExceptionRecord record;
    record.Fatal = Fatal;
    record.MainThread = OnMainThread();
    record.Time = QDateTime::currentDateTime();
    // Taken before the rethrow, so it shows the way to this call. E must not be null, as
    // rethrow_exception requires an exception.
    record.Backtrace = CaptureBacktrace();
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& e) {
        record.ClassName = ExceptionClassName(e);
        record.Message = ExceptionMessage(e);
    } catch (...) {
        record.ClassName = QStringLiteral("unknown");
        record.Message = QStringLiteral("an exception that is no std::exception");
    }
    Report(std::move(record));
}

void TCrashReporter::Report(TCrashExceptionRecord Record)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (g_logFileName.isEmpty())
        PrepareLogFileName();
    // Processing goes on unless the callback sets this to false; that stops everything after it,
    // the logger entry included.
    bool handled = true;
    if (g_onException)
        g_onException(Record, handled);
    if (!handled)
        return;
    // Asks the callback before each action; without a callback every action is allowed.
    const auto allowed = [&Record](TCrashReporterAction action) {
        bool execute = true;
        if (g_onAction)
            g_onAction(Record, action, execute);
        return execute;
    };
    TQuorvelLogger::GetLogger()->Error(QStringLiteral("Unhandled exception ") + Record.ClassName + QStringLiteral(": ")
                                       + Record.Message);
    if (allowed(atSaveLogFile))
        SaveLog(Record);
    // Comes after saving, since it packs the file on disk and not the record.
    if (allowed(atZipLogFile))
        ZipLog(g_logFileName);
    // The callback is asked first, so it hears of this action even for fatal or worker-thread
    // records that then show no dialog.
    if (allowed(atShowExceptionDialog) && !Record.Fatal && OnMainThread()) {
        if (g_dialog)
            g_dialog(Record);
        else
            ShowDefaultDialog(Record);
    }
    // Queued, so Terminate runs later in the application object's thread. A non-fatal exception in
    // a worker thread under tmTerminate is thus logged, saved and zipped without a dialog, and the
    // application is then told to end.
    if (!Record.Fatal && g_mode == tmTerminate && QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { Application().Terminate(); }, Qt::QueuedConnection);
}
