/*
 * Tests two parts of the report server without a database or network. Dialog sessions are opened,
 * taken and cancelled under a clock the test moves by hand, and the report list is read from a
 * temporary folder of empty files.
 */
#include "AppServer/ReportDialogSessions.h"
#include "AppServer/ReportServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ReportDialogSessions, ASessionIsAnsweredOnceByItsUserWithinTheTimeOut)
{
    qint64 now = 1000;
    TReportDialogSessions sessions;
    // The clock reads the local variable by reference, so adding to now moves time without
    // waiting.
    sessions.SetClock([&now] { return now; });
    sessions.SetTimeoutMs(60000);
    const auto open = [&] { return sessions.Open(QStringLiteral("ann"), QStringLiteral("Sales\\Monthly"), {}); };
    using F = TReportDialogSessions::TFound;
    TReportDialogSessions::TSession s;

    TReportDialogSessions::TSession a = open();
    // A refused Take leaves the session open: after a wrong user and a wrong info text, the
    // rightful one still succeeds below.
    EXPECT_EQ(sessions.Take(a.Id, QStringLiteral("bob"), a.Info, s), F::Unknown) << "another user's session";
    EXPECT_EQ(sessions.Take(a.Id, QStringLiteral("ann"), QStringLiteral("forged"), s), F::Unknown);
    now += 59999;
    EXPECT_EQ(sessions.Take(a.Id, QStringLiteral("ann"), a.Info, s), F::Open);
    EXPECT_EQ(s.Report, QStringLiteral("Sales\\Monthly"));
    EXPECT_EQ(sessions.Take(a.Id, QStringLiteral("ann"), a.Info, s), F::Unknown) << "answered twice";

    TReportDialogSessions::TSession b = open();
    // The limit itself is too late: 59999 ms was still open, 60000 ms has timed out.
    now += 60000;
    EXPECT_EQ(sessions.Take(b.Id, QStringLiteral("ann"), b.Info, s), F::TimedOut);

    TReportDialogSessions::TSession c = open();
    EXPECT_FALSE(sessions.Cancel(c.Id, QStringLiteral("bob")));
    EXPECT_TRUE(sessions.Cancel(c.Id, QStringLiteral("ann")));
    EXPECT_EQ(sessions.OpenCount(), 0);

    // Sessions nobody answers are dropped in time.
    open();
    // The session opened just before is now past its limit, and opening another removes it,
    // leaving one.
    now += 2 * 60000;
    open();
    EXPECT_EQ(sessions.OpenCount(), 1);
}

TEST(ReportServer, TheReportsAreTheLayoutsOfItsFolderByPath)
{
    QTemporaryDir dir;
    for (const char* file :
         {"Booking/deliverycollection.fr3", "booking/note.fr3", "Sales/Monthly/A.fr3", "Top.fr3", "Sales/readme.txt"}) {
        const QString path = dir.filePath(QLatin1String(file));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TReportServer reports(dir.path());
    QStringList paths;
    // Paths use backslashes whatever the platform, captions drop the extension, and the text file
    // isn't listed. Booking and booking remain separate folders.
    for (const TReportServer::TEntry& e : reports.Reports())
        paths << e.Caption + u'=' + e.Path;
    EXPECT_EQ(paths, (QStringList{QStringLiteral("deliverycollection=Booking\\deliverycollection.fr3"),
                                  QStringLiteral("note=booking\\note.fr3"), QStringLiteral("A=Sales\\Monthly\\A.fr3"),
                                  QStringLiteral("Top=Top.fr3")}));
    EXPECT_EQ(reports.Reports().first().Description, QString()) << "a file that is no project has none";
}

} // namespace
