/*
 * Checks how a layout name is turned into a file and how a layout is turned into a PDF. The first
 * test builds a resources folder in a temporary directory and compares the path that each name
 * yields, for names that match a layout, name nothing, or lead elsewhere. The second runs its own
 * server on the fixture's database, puts the layout below into that server's resources, renders it
 * through a service context and reads the text of the PDF with pdftotext. The schema has to be
 * loaded before a layout is rendered, because the layout selects from the site table.
 */
#include "AppServer/ServerReports.h"

#include "ExternalReader.h"
#include "ServerFixture.h"

#include "AppServer/ServerDatabase.h"
#include "AppServer/ServiceRegistry.h"
#include "report/ReportLayout.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// Creates the folders first, since QFile does not create them. ASSERT_TRUE leaves this helper but
// not the calling test, so a test goes on after a failed open.
void WriteFile(const QString& APath, const QByteArray& AData)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

// The single placeholder :pSites stands for a whole list inside IN, while :pNot takes one value.
// The summary band counts the rows, so it shows text even for an empty result.
const char* const SitesLayout = R"({"format": "quorvel-report", "reports": [{"name": "Sites",
  "datasets": [{"name": "dsSites", "sql": "SELECT \"Site ID\", \"Site Name\" FROM \"Site Details\" WHERE \"Site ID\" IN (:pSites) AND \"Site Name\" <> :pNot ORDER BY \"Site ID\""}],
  "bands": [
    {"kind": "masterData", "dataset": "dsSites", "height": 6, "objects": [
      {"type": "text", "x": 0, "y": 0, "w": 150, "h": 6, "text": "site [dsSites.\"Site ID\"] [dsSites.\"Site Name\"]"}]},
    {"kind": "summary", "height": 6, "objects": [
      {"type": "text", "x": 0, "y": 0, "w": 150, "h": 6, "text": "[COUNT(dsSites.\"Site ID\")] sites, [pCaption]"}]}]}]})";

} // namespace

// Layout names come from settings and clients: only files below the reports folder answer.
TEST(ServerReportFileTest, ANameFindsItsFileBelowTheReportsFolderAndNothingOutsideIt)
{
    QTemporaryDir resources, outside;
    WriteFile(resources.filePath(QStringLiteral("reports/Invoice/Original.fr3")), "{}");
    WriteFile(resources.filePath(QStringLiteral("schema/secret.sql")), "x");
    QFile::copy(QStringLiteral(QUORVEL_APPSERVER_DIR "/schema/writes.catalogue"),
                resources.filePath(QStringLiteral("schema/writes.catalogue")));
    WriteFile(outside.filePath(QStringLiteral("passwd")), "x");
    // Both links lie below the reports folder and their names hold no "..", so it takes the
    // resolved path to tell that they lead outside.
    ASSERT_TRUE(QFile::link(outside.path(), resources.filePath(QStringLiteral("reports/evil"))));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("passwd")),
                            resources.filePath(QStringLiteral("reports/Invoice/link.fr3"))));
    TAppServerOptions options;
    options.Resources = resources.path();
    options.DatabaseUrl = QStringLiteral("sqlite:") + resources.filePath(QStringLiteral("unused.db"));
    const TAppServer server(options, TMWKey::Generate());
    // The canonical path has links resolved and the stored letter case, so names typed in another
    // case must still give exactly this text.
    const QString found =
        QFileInfo(resources.filePath(QStringLiteral("reports/Invoice/Original.fr3"))).canonicalFilePath();
    const struct
    {
        const char* Name;
        bool Found;
    } cases[] = {
        {"invoice\\original.fr3", true},
        {"INVOICE/ORIGINAL.FR3", true},
        {"Invoice\\\\Original.fr3", true},
        {"invoice\\copy.fr3", false},
        {"invoice", false},
        {"", false},
        {"..\\schema\\secret.sql", false},
        {"invoice\\..\\..\\schema\\secret.sql", false},
        {"/etc/passwd", false},
        {"evil\\passwd", false},
        {"invoice\\link.fr3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerReportFile(server, QString::fromUtf8(c.Name)), c.Found ? found : QString()) << c.Name;
    // Where the lookup answers an empty path, the loader throws instead.
    EXPECT_THROW(LoadServerReport(server, QStringLiteral("invoice\\copy.fr3")), EReport);
}

// A layout's own statement, its parameters bound: a list gives one value per element, so a
// key that holds a quote stays a value.
TEST_P(ServerTest, ALayoutFillsItsDataConnectionsWithBoundParameters)
{
    if (FindTool(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils)";
    QTemporaryDir resources;
    // The schema, queries and pictures are linked from the source folder, while reports stays a
    // folder of this test.
    for (const char* folder : {"schema", "queries", "pictures"})
        QFile::link(QDir(QStringLiteral(QUORVEL_APPSERVER_DIR)).filePath(QLatin1String(folder)),
                    resources.filePath(QLatin1String(folder)));
    WriteFile(resources.filePath(QStringLiteral("reports/tests/sites.fr3")), SitesLayout);
    // Copying the fixture's options keeps the same backend and database; the port is cleared so
    // that the two servers do not share one.
    TAppServerOptions options = m_server->Options();
    options.Resources = resources.path();
    options.Port = 0;
    TAppServer server(options, m_key);
    const QString name = NewConnectionName();
    // Declared before db and ctx, so it runs after both are destroyed. Qt wants no QSqlDatabase
    // handle left when a connection is removed.
    auto close = qScopeGuard([&name] { TServerDatabase::Close(name); });
    QSqlDatabase db = server.Database().Open(name);
    server.Database().LoadSchema(resources.filePath(QStringLiteral("schema")), nullptr);
    TServiceContext ctx{server, db, QString(), QStringLiteral("test"), QString(), QString(), QString(), QString()};

    // Renders for one value of the site parameter and returns the page text with its lines joined
    // by "|". pdftotext ends a page with a form feed, hence the final "\f" in the expected texts.
    const auto run = [&](const QVariant& ASites) {
        TReportInputs inputs;
        // Written in capitals here and as pSites in the layout: parameter names match regardless
        // of case.
        inputs.SetParameter(QStringLiteral("PSITES"), ASites)
            .SetParameter(QStringLiteral("pNot"), QStringLiteral("Head Office"))
            .SetParameter(QStringLiteral("pCaption"), QStringLiteral("listed"));
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("r.pdf")));
        f.open(QIODevice::WriteOnly);
        f.write(RenderServerReport(ctx, QStringLiteral("TESTS\\Sites.fr3"), QStringLiteral("sites"), inputs));
        // Closed before pdftotext starts, so that the buffered bytes are on disk.
        f.close();
        const TExternalRun text =
            RunExternal(FindTool(QStringLiteral("pdftotext")), {f.fileName(), QStringLiteral("-")});
        return QString::fromUtf8(text.Output).split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char('|'));
    };
    struct TCase
    {
        QVariant Sites;
        const char* Text;
    };
    // Three keys give two rows because pNot removes Head Office, and ORDER BY puts NTH before STH.
    // The key with quotes would widen the condition if it were pasted into the SQL; bound, it
    // matches no site and NTH alone remains.
    const QList<TCase> cases = {
        {QStringList{QStringLiteral("STH"), QStringLiteral("NTH"), QStringLiteral("HQ")},
         "site NTH Northam Branch|site STH Southby Branch|2 sites, listed|\f"},
        {QStringLiteral("STH"), "site STH Southby Branch|1 sites, listed|\f"},
        {QStringList{}, "0 sites, listed|\f"},
        {QStringList{QStringLiteral("STH') OR ('1'='1"), QStringLiteral("NTH")},
         "site NTH Northam Branch|1 sites, listed|\f"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(run(c.Sites), QString::fromUtf8(c.Text)) << qPrintable(c.Sites.toStringList().join(','));

    // Lacks pNot. The message is compared as well as the type, hence try and catch.
    TReportInputs missing;
    missing.SetParameter(QStringLiteral("pSites"), QStringLiteral("STH"));
    try {
        RenderServerReport(ctx, QStringLiteral("tests\\sites.fr3"), QString(), missing);
        ADD_FAILURE() << "a missing parameter raised nothing";
    } catch (const EReport& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The dataset \"dsSites\" needs the parameter \"pNot\""));
    }
    EXPECT_THROW(RenderServerReport(ctx, QStringLiteral("tests\\none.fr3"), QString(), missing), EReport);
}
