/*
 * Puts a scripted dialog presenter, a recording page output and the shipped layout folder in place
 * for each test, and restores the earlier output and folder afterwards. The template and site
 * fixtures build on that, calling the base SetUp first and, where they clean up, the base TearDown
 * last. Wrap changes a handler in the running server's registry, and PdfText reads prepared pages
 * through an external tool.
 */
#include "ReportsTestSupport.h"

#include "ExternalReader.h"
#include "NoUsersRightsModule.h"
#include "ClientCommon/uRaveSystem.h"
#include "Source/reports/uTemplateTagValueProviders.h"

#include <QUuid>

void ReportsTest::SetUp()
{
    ClientServerTest::SetUp();
    if (IsSkipped())
        return;
    m_dialogScope = std::make_unique<TDialogPresenterScope>(m_dialogs);
    m_previousOutput = SetPreparedPagesOutput(&m_output);
    // The program's shipped layouts, read where the program reads its own.
    m_previousLayouts = TRaveSystem::SetLayoutFolder(QStringLiteral(QUORVEL_LAYOUTS));
}

void ReportsTest::TearDown()
{
    // Undone in the reverse order of SetUp. The output must be put back because m_output dies with
    // the fixture.
    TRaveSystem::SetLayoutFolder(m_previousLayouts);
    SetPreparedPagesOutput(m_previousOutput);
    m_dialogScope.reset();
    ClientServerTest::TearDown();
}

void ReportsTest::Archive(const QString& AId, const QString& AType, const QByteArray& APages)
{
    Sql(QStringLiteral("insert into REPORT_ARCHIVE (REPORT_ARCHIVE_ID, RELATED_ITEM_ID, REPORT_TYPE, FILE_NAME, "
                       "REPORT_DATA) values (?, ?, ?, 'x.pdf', ?)"),
        {QUuid::createUuid().toString(), AId, AType, APages});
}

void ReportsTest::SetServerSetting(const QString& AName, const QString& AValue)
{
    Sql(QStringLiteral("delete from configuration where configuration_name = ?"), {AName});
    Sql(QStringLiteral("insert into configuration (configuration_name, configuration_value) values (?, ?)"),
        {AName, AValue});
}

void ReportsTest::Wrap(
    const QString& AService, const QString& AFunction,
    std::function<QVariant(const TServiceHandler& AReal, TServiceContext& ACtx, const QVariantList& AArgs)> AWrap)
{
    TServiceRegistry& services = m_app->Server().Services();
    const TServiceRegistry::Entry* entry = services.Find(AService, AFunction);
    ASSERT_NE(entry, nullptr) << AService.toStdString();
    // The handler and its right are copied before Replace changes the entry. Wrapping a function
    // twice nests, since the entry found is then the first wrapper.
    const TServiceHandler real = entry->Handler;
    const TServiceRight right = entry->Right;
    services.Replace(
        AService, AFunction,
        [real, AWrap](TServiceContext& ACtx, const QVariantList& AArgs) { return AWrap(real, ACtx, AArgs); }, right);
}

QString PdfText(const QByteArray& APdf, bool ALayout)
{
    const QString pdftotext = FindTool(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return QStringLiteral("<pdftotext (poppler-utils) is not installed>");
    // The two dashes mean standard input and standard output; the option has to stand before them.
    QStringList args = {QStringLiteral("-"), QStringLiteral("-")};
    if (ALayout)
        args.prepend(QStringLiteral("-layout"));
    const TExternalRun run = RunExternal(pdftotext, args, APdf);
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    return QString::fromUtf8(run.Output).simplified();
}

void TemplatesTest::SetUp()
{
    ReportsTest::SetUp();
    if (!IsSkipped())
        RegisterTemplates();
}

void SiteReportsTest::SetUp()
{
    ReportsTest::SetUp();
    if (IsSkipped())
        return;
    TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TNoUsersRightsModule(AOwner); });
    m_cache = std::make_unique<TGlobalCC>(nullptr, &m_app->Client());
    m_cache->LoadLookupTables();
    m_cache->SetThisSiteID(QStringLiteral("NTH"));
}

void SiteReportsTest::TearDown()
{
    // The cache was given the client of m_app, so it must go before the base takes the client
    // down.
    m_cache.reset();
    TGlobalCC::RegisterRightsModuleClass(nullptr);
    ReportsTest::TearDown();
}
