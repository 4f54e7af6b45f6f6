/*
 * Checks that a reported exception ends up in a log and a zip archive, and that hooks can refuse
 * single actions or the whole report. Reports come in three ways: by a direct call, through the
 * application's exception handler after Install(), and from a fatal signal in a child process. The
 * reporter keeps its settings statically, so the fixture points it at a temporary folder, replaces
 * the dialog with a counter, and undoes the hooks afterwards.
 */
#include "Common/uCrashReporter.h"
#include "Common/uQVExceptions.h"
#include "Common/uVCLApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

#include <unzip.h>

#include "ExternalReader.h"

namespace {

// Returns the content of the archive's first entry and passes its name out through entryName. If
// the archive or the entry cannot be opened the result is empty and entryName stays unchanged.
QByteArray ReadZipEntry(const QString& zipName, QString& entryName)
{
    unzFile uf = unzOpen64(QFile::encodeName(zipName).constData());
    if (!uf)
        return {};
    QByteArray data;
    if (unzGoToFirstFile(uf) == UNZ_OK && unzOpenCurrentFile(uf) == UNZ_OK) {
        char name[512];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(uf, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
        entryName = QString::fromUtf8(name);
        char buffer[4096];
        int n;
        // Zero marks the end of the entry and a negative number an error; both end the loop.
        while ((n = unzReadCurrentFile(uf, buffer, sizeof(buffer))) > 0)
            data.append(buffer, n);
        unzCloseCurrentFile(uf);
    }
    unzClose(uf);
    return data;
}

} // namespace

class CrashReporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TCrashReporter::SetLogFolder(dir.path());
        // Stands in for the real dialog, which would otherwise wait for a user.
        TCrashReporter::SetExceptionDialog([this](const TCrashExceptionRecord&) { ++dialogs; });
    }
    // The dialog hook captures this fixture, so it must be cleared before the fixture is
    // destroyed. The termination mode is put back too, or a later report could end the
    // application.
    void TearDown() override
    {
        TCrashReporter::Uninstall();
        TCrashReporter::SetOnExceptionNotify(nullptr);
        TCrashReporter::SetOnActionNotify(nullptr);
        TCrashReporter::SetExceptionDialog(nullptr);
        TCrashReporter::SetTerminationMode(tmContinue);
        Application().Reset();
    }

    QTemporaryDir dir;
    int dialogs = 0;
};

TEST_F(CrashReporterTest, RecordsTheExceptionInALogAndItsArchive)
{
    TCrashReporter::ReportException(std::make_exception_ptr(EConvertError(QStringLiteral("bad number"))));
    QFile log(TCrashReporter::LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("Exception: EConvertError"));
    EXPECT_TRUE(text.contains("Message: bad number"));
    EXPECT_EQ(dialogs, 1);

    QString entry;
    // The archive must hold the same bytes as the log, under the log's bare file name without its
    // folder.
    EXPECT_EQ(ReadZipEntry(TCrashReporter::ZipFileName(), entry), text);
    EXPECT_EQ(entry, QFileInfo(TCrashReporter::LogFileName()).fileName());
}

TEST_F(CrashReporterTest, RefusedActionsDoNotRunButTheOthersDo)
{
    // Refuses the dialog and leaves execute untouched for other actions, so logging goes on.
    TCrashReporter::SetOnActionNotify([](const TCrashExceptionRecord&, TCrashReporterAction a, bool& execute) {
        if (a == atShowExceptionDialog)
            execute = false;
    });
    TCrashReporter::Report(
        {QStringLiteral("EFirst"), QStringLiteral("one"), false, true, QDateTime::currentDateTime(), {}});
    // A second report must add to the log and not overwrite it, since both messages are looked for
    // below.
    TCrashReporter::Report(
        {QStringLiteral("ESecond"), QStringLiteral("two"), false, true, QDateTime::currentDateTime(), {}});
    EXPECT_EQ(dialogs, 0);
    QFile log(TCrashReporter::LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("Message: one"));
    EXPECT_TRUE(text.contains("Message: two"));
}

TEST_F(CrashReporterTest, AnExceptionLeftUnhandledByTheHookIsNotRecorded)
{
    // Setting handled to false drops the whole report, leaving neither log nor dialog, where the
    // action hook above stops a single step.
    TCrashReporter::SetOnExceptionNotify([](const TCrashExceptionRecord&, bool& handled) { handled = false; });
    TCrashReporter::Report(
        {QStringLiteral("EIgnored"), QStringLiteral("x"), false, true, QDateTime::currentDateTime(), {}});
    EXPECT_FALSE(QFileInfo::exists(TCrashReporter::LogFileName()));
    EXPECT_EQ(dialogs, 0);
}

TEST_F(CrashReporterTest, InstalledItSeesTheApplicationsUnhandledExceptions)
{
    TCrashReporter::Install();
    bool handlerRan = false;
    // The application's own handler must still run while the reporter is installed.
    Application().OnException = [&handlerRan](std::exception_ptr) { handlerRan = true; };
    Application().HandleException(std::make_exception_ptr(EQVArchivedSite(QStringLiteral("archived"))));
    EXPECT_TRUE(handlerRan);
    QFile log(TCrashReporter::LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Exception: EQVArchivedSite"));

    TCrashReporter::Uninstall();
    log.close();
    // Removes the first log, so that a file found at the end could come only from the exception
    // raised after Uninstall().
    QFile::remove(TCrashReporter::LogFileName());
    Application().HandleException(std::make_exception_ptr(EQVArchivedSite(QStringLiteral("after"))));
    EXPECT_FALSE(QFileInfo::exists(TCrashReporter::LogFileName()));
}

TEST_F(CrashReporterTest, TerminationModeEndsTheApplicationAfterAnException)
{
    // Starts from a fresh state, so that the termination seen at the end comes from this report.
    Application().Reset();
    TCrashReporter::SetTerminationMode(tmTerminate);
    TCrashReporter::Report(
        {QStringLiteral("ELate"), QStringLiteral("x"), false, true, QDateTime::currentDateTime(), {}});
    // Gives a termination that waits in the event loop the chance to run before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Application().Terminated());
}

// On a fresh install the folder does not exist yet: the first crash, a fatal signal, still
// leaves its report, and the next start packs it into an archive as private as the log.
TEST_F(CrashReporterTest, AFirstFatalCrashInAnEmptyDataFolderLeavesAReport)
{
    // Several levels are missing, not just the last one, so the reporter has to create the whole
    // path.
    const QString folder = dir.filePath(QStringLiteral("fresh/quorvel/CrashReports"));
    ASSERT_FALSE(QFileInfo::exists(folder));
    // The child is forked: it shares the test's temporary folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The child must still die of SIGSEGV after writing its report; a handler that swallowed the
    // signal or exited normally would fail here. The child's settings do not reach the parent,
    // which therefore sets the folder and installs again below.
    ASSERT_EXIT(
        {
            TCrashReporter::SetLogFolder(folder);
            TCrashReporter::Install();
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
    const QDir reports(folder);
    const QStringList logs = reports.entryList({QStringLiteral("*.log")}, QDir::Files);
    ASSERT_EQ(logs.size(), 1) << "the crash left no report";
    QFile log(reports.filePath(logs[0]));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Exception: SIGSEGV"));

    TCrashReporter::SetLogFolder(folder);
    // Plays the part of the next start, which finds the log left by the crash and packs it.
    TCrashReporter::Install();
    const QString zip = reports.filePath(QFileInfo(logs[0]).completeBaseName() + QStringLiteral(".zip"));
    ASSERT_TRUE(QFileInfo::exists(zip));
    // The mask keeps the permission bits for user, group and others and leaves out Qt's separate
    // owner bits.
    EXPECT_EQ(QFileInfo(zip).permissions() & 0x0777, QFileInfo(log.fileName()).permissions() & 0x0777);
    EXPECT_EQ(QFileInfo(zip).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions())
        << "others cannot read the archive";
    // A separate program confirms that the archive is readable outside the library that the other
    // tests use. The checks above have already run, so skipping here loses just this one.
    const QString unzip = FindTool(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed (Debian package unzip, see scripts/setup.sh)";
    // With -t, unzip tests the entries without extracting them and returns 0 when they are intact.
    const TExternalRun test = RunExternal(unzip, {QStringLiteral("-t"), zip});
    EXPECT_EQ(test.ExitCode, 0) << test.Output.constData();
    EXPECT_TRUE(test.Output.contains(QFileInfo(logs[0]).fileName().toUtf8())) << test.Output.constData();
}
