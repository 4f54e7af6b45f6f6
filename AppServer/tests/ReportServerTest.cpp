#include "AppServer/ReportDialogSessions.h"
#include "AppServer/ReportServer.h"
#include "AppServer/ReportStatement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ReportStatement, ParametersAreBoundAndAListBindsOneValuePerKey)
{
    const struct
    {
        const char* Case;
        const char* Sql;
        QHash<QString, QVariant> Params;
        const char* Bound;
        QStringList Names;
        QVariantList Values;
    } cases[] = {
        {"a site list",
         "WHERE S IN (:pSites)",
         {{"psites", QStringList{"A1", "B2"}}},
         "WHERE S IN (:pSites__1, :pSites__2)",
         {"pSites__1", "pSites__2"},
         {"A1", "B2"}},
        {"a key holding a quote stays a value",
         "WHERE S IN (:pSites)",
         {{"pSites", QStringList{"O'Brien') OR (1=1"}}},
         "WHERE S IN (:pSites__1)",
         {"pSites__1"},
         {"O'Brien') OR (1=1"}},
        {"no site chosen matches nothing",
         "WHERE S IN (:pSites)",
         {{"pSites", QStringList{}}},
         "WHERE S IN (NULL)",
         {},
         {}},
        {"a value used twice is bound once",
         "WHERE a = :id OR b = :ID",
         {{"id", 7}},
         "WHERE a = :id OR b = :ID",
         {"id"},
         {7}},
        {"quotes and casts are left alone",
         "SELECT ':x', \"a:b\", c::text FROM t WHERE d = :x",
         {{"x", 1}},
         "SELECT ':x', \"a:b\", c::text FROM t WHERE d = :x",
         {"x"},
         {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const TReportStatement s = TReportStatement::Bind(QString::fromLatin1(c.Sql), c.Params);
        EXPECT_EQ(s.Sql, QString::fromLatin1(c.Bound));
        EXPECT_EQ(s.Names, c.Names);
        EXPECT_EQ(s.Values, c.Values);
    }
    const TReportStatement missing = TReportStatement::Bind(QStringLiteral("WHERE a = :nope"), {});
    ASSERT_EQ(missing.Values.size(), 1);
    EXPECT_TRUE(missing.Values.first().isNull()) << "an unknown parameter binds null";
}

TEST(ReportDialogSessions, ASessionIsAnsweredOnceByItsUserWithinTheTimeOut)
{
    qint64 now = 1000;
    TReportDialogSessions sessions;
    sessions.SetClock([&now] { return now; });
    sessions.SetTimeoutMs(60000);
    const auto open = [&] { return sessions.Open(QStringLiteral("ann"), QStringLiteral("Sales\\Monthly"), {}); };
    using F = TReportDialogSessions::TFound;
    TReportDialogSessions::TSession s;

    TReportDialogSessions::TSession a = open();
    EXPECT_EQ(sessions.Take(a.Id, QStringLiteral("bob"), a.Info, s), F::Unknown) << "another user's session";
    EXPECT_EQ(sessions.Take(a.Id, QStringLiteral("ann"), QStringLiteral("forged"), s), F::Unknown);
    now += 59999;
    EXPECT_EQ(sessions.Take(a.Id, QStringLiteral("ann"), a.Info, s), F::Open);
    EXPECT_EQ(s.Report, QStringLiteral("Sales\\Monthly"));
    EXPECT_EQ(sessions.Take(a.Id, QStringLiteral("ann"), a.Info, s), F::Unknown) << "answered twice";

    TReportDialogSessions::TSession b = open();
    now += 60000;
    EXPECT_EQ(sessions.Take(b.Id, QStringLiteral("ann"), b.Info, s), F::TimedOut);

    TReportDialogSessions::TSession c = open();
    EXPECT_FALSE(sessions.Cancel(c.Id, QStringLiteral("bob")));
    EXPECT_TRUE(sessions.Cancel(c.Id, QStringLiteral("ann")));
    EXPECT_EQ(sessions.OpenCount(), 0);

    // Sessions nobody answers are dropped in time.
    open();
    now += 2 * 60000;
    open();
    EXPECT_EQ(sessions.OpenCount(), 1);
}

TEST(ReportServer, ReportsAreTheLayoutsOfItsFolderNamedByTheirPath)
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
    for (const TReportServer::TEntry& e : reports.Reports())
        paths << e.Caption + u'=' + e.Path;
    EXPECT_EQ(paths, (QStringList{QStringLiteral("deliverycollection=Booking\\deliverycollection.fr3"),
                                  QStringLiteral("note=booking\\note.fr3"), QStringLiteral("A=Sales\\Monthly\\A.fr3"),
                                  QStringLiteral("Top=Top.fr3")}));
    const struct
    {
        const char* Name;
        const char* File; // empty: no report
    } cases[] = {
        {"Booking\\deliverycollection.fr3", "Booking/deliverycollection.fr3"},
        {"BOOKING\\DELIVERYCOLLECTION.FR3", "Booking/deliverycollection.fr3"},
        {"booking\\note", "booking/note.fr3"},
        {"Sales/Monthly/A.fr3", "Sales/Monthly/A.fr3"},
        {"..\\Top.fr3", ""},
        {"Sales\\..\\Top.fr3", ""},
        {"Sales\\readme.txt", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(reports.LayoutFile(QLatin1String(c.Name)), *c.File ? dir.filePath(QLatin1String(c.File)) : QString());
    }
}

} // namespace
