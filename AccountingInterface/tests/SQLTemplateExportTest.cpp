/*
 * Runs SQL-driven template exports against a real database, on SQLite and on PostgreSQL, and
 * checks the files, dialogs, log rows and error texts they leave. The fixture writes a posting
 * configuration with an output and an archive folder; a test then writes a template around its own
 * SQL, gets a controller for it, sets query parameters and calls RunExport. A scripted presenter
 * answers the dialogs and records their texts, so the tests run unattended. The later tests cover
 * the template chooser, the export window and the demonstration files.
 */
#include "PostingFixture.h"

#include "AccountingInterface/fBrowseSQLExportTemplates.h"
#include "AccountingInterface/fSQLTemplateExport.h"
#include "AccountingInterface/uExportManager.h"
#include "ui/TreeList.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uSQLPostingController.h"
#include "Source/controls/UfrmExtendedInformationDlg.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>

namespace {

// Returns void because ASSERT_TRUE needs it; a failed open ends this helper but not the test that
// called it.
void WriteText(const QString& AFileName, const QString& AText)
{
    QFile f(AFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(AText.toUtf8());
}

QByteArray Read(const QString& AFileName)
{
    QFile f(AFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString SqlField(const QString& AColumn)
{
    // The column name serves as field name and data field, so a query used with it must name its
    // result columns to match, here S and P.
    return QStringLiteral("<templatefield><stringfield><name>%1</name><datafield>%1</datafield><datasourceclass>SQL"
                          "</datasourceclass><nillable>true</nillable><quoted>false</quoted></stringfield></templatefield>")
        .arg(AColumn);
}

// A Custom field puts out its data field text itself: "HEAD" becomes the whole header line.
QString CustomField(const QString& AText)
{
    return QStringLiteral("<templatefield><stringfield><name>c</name><datafield>%1</datafield><datasourceclass>Custom"
                          "</datasourceclass><nillable>true</nillable><quoted>false</quoted></stringfield></templatefield>")
        .arg(AText);
}

// The SQL is escaped since markup characters in it would otherwise break the XML. The single arg
// call fills the five places in one pass, so a percent sign with a digit inside the SQL isn't
// taken for another place. S comes before P, which gives rows such as "HQ,null".
QString SqlTemplate(const QString& ADetailSql)
{
    return QStringLiteral(
               "<exporttemplate><exportapplicationname>Sites</exportapplicationname><exportfilename>SITES.txt"
               "</exportfilename><CreditNotesAreExportedAsNegative>false</CreditNotesAreExportedAsNegative>"
               "<onelinedetailfields>false</onelinedetailfields><onelinedetailfieldsoptions>"
               "<onelinedetailfieldsfixedcount>0</onelinedetailfieldsfixedcount><onelinedetailfieldsquoteemptyitems>false"
               "</onelinedetailfieldsquoteemptyitems><onelinedetailfieldsrepeatIndividualfields>false"
               "</onelinedetailfieldsrepeatIndividualfields></onelinedetailfieldsoptions><exportproperties>"
               "<fixedlength>false</fixedlength><delimitedproperties><delimiterchar>,</delimiterchar></delimitedproperties>"
               "</exportproperties><exportfields><headerfields>%1</headerfields><detailfields><datasourcesql>%2"
               "</datasourcesql><exportfieldnames>false</exportfieldnames>%3%4</detailfields><footerfields>%5"
               "</footerfields></exportfields></exporttemplate>")
        .arg(CustomField(QStringLiteral("HEAD")), ADetailSql.toHtmlEscaped(), SqlField(QStringLiteral("S")),
             SqlField(QStringLiteral("P")), CustomField(QStringLiteral("FOOT")));
}

class SQLTemplateExportTest : public PostingBackendTest
{
protected:
    void SetUp() override
    {
        PostingBackendTest::SetUp();
        // A skip in the base class only returns from the base SetUp, so it has to be asked for
        // here.
        if (IsSkipped())
            return;
        m_root = Folder(QStringLiteral("sql"));
        QDir(m_root).mkpath(QStringLiteral("out"));
        QDir(m_root).mkpath(QStringLiteral("archive"));
        const QString file = m_root + QStringLiteral("/s.pc");
        WriteText(file, QStringLiteral("<postingconfiguration><sqltemplateexportpostingconfiguration><sqltemplatespath>%1"
                                       "</sqltemplatespath><exportdirectory>%1/out</exportdirectory><exportdirectoryarchive>"
                                       "%1/archive</exportdirectoryarchive></sqltemplateexportpostingconfiguration>"
                                       "<sagepostingconfiguration><sageversion>24</sageversion></sagepostingconfiguration>"
                                       "<importalldataexceptbalanceandcreditlimit>false</importalldataexceptbalanceandcreditlimit>"
                                       "<importonlybalanceandcreditlimit>false</importonlybalanceandcreditlimit>"
                                       "</postingconfiguration>")
                            .arg(m_root));
        m_configuration = OpenPostingConfiguration(file);
        m_scope = std::make_unique<TDialogPresenterScope>(m_presenter);
        // Confirm is read when a form opens, so a test can change the answer after SetUp. Forms of
        // other kinds get the same answer but leave no record.
        m_presenter.OnForm = [this](TForm& AForm) {
            if (auto* dlg = qobject_cast<TfrmExtendedInformationDlg*>(&AForm))
            {
                Dialogs << dlg->lblInfoString->text();
                DialogLogs << dlg->LogFilePath();
            }
            return Confirm;
        };
    }

    void TearDown() override
    {
        // The scope was built on m_presenter and goes first; after a skipped SetUp it is null and
        // the reset does nothing.
        m_scope.reset();
        PostingBackendTest::TearDown();
    }

    // The controller gets a plain pointer to the fixture's configuration, so it must not outlive
    // the test. Each call overwrites sites.et.
    std::unique_ptr<TSQLPostingController> Controller(const QString& ADetailSql)
    {
        WriteText(m_root + QStringLiteral("/sites.et"), SqlTemplate(ADetailSql));
        auto controller = std::make_unique<TSQLPostingController>(nullptr, m_configuration.get());
        controller->SetTemplatePath(m_root + QStringLiteral("/sites.et"));
        return controller;
    }

    int LogRows() { return SelectRows(QStringLiteral("SELECT count(*) FROM POSTING_LOG WHERE POSTING_LOG_CONTEXT = 'SQLExport'"))[0][0].toInt(); }

    QString m_root;
    std::unique_ptr<TPostingConfiguration> m_configuration;
    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_scope;
    QStringList Dialogs;
    QStringList DialogLogs;
    TModalResult Confirm = mrOk;
};

} // namespace

TEST_P(SQLTemplateExportTest, RowsBetweenHeaderAndFooterWithParametersBoundByPosition)
{
    // The CAST gives :WANTED a type in the statement itself; PostgreSQL cannot infer one from a
    // bare IS NULL test. Parameters are numbered in the order they appear in the SQL: WANTED is 0
    // and SITE is 1.
    auto controller = Controller(QStringLiteral(
        "SELECT \"Site ID\" AS S, CASE WHEN CAST(:WANTED AS VARCHAR(10)) IS NULL THEN 'null' ELSE 'set' END AS P "
        "FROM \"Site Details\" WHERE \"Site ID\" = :SITE"));
    auto* query = dynamic_cast<TMWClientQuery*>(controller->GetTemplate()->SectionQuery(QStringLiteral("Detailfields")));
    ASSERT_NE(query, nullptr);
    ASSERT_EQ(query->Params().size(), 2);
    // A value that reads like SQL stays a value; the first parameter is never typed.
    query->Params()[1].Value = QStringLiteral("HQ' OR '1'='1");
    ASSERT_TRUE(controller->RunExport());
    // No site has that whole text as its ID, so no row matches, yet the file is still written with
    // header and footer.
    EXPECT_EQ(controller->RecordCount, 0);
    EXPECT_EQ(Dialogs.last(), QStringLiteral("Exported 0 records"));
    EXPECT_EQ(Read(m_root + QStringLiteral("/out/SITES.txt")), QByteArray("HEAD\r\nFOOT\r\n"));

    // The same query object is run again: the new value takes effect and the file is replaced, not
    // appended to.
    query->Params()[1].Value = QStringLiteral("HQ");
    ASSERT_TRUE(controller->RunExport());
    EXPECT_EQ(controller->RecordCount, 1);
    EXPECT_EQ(Dialogs.last(), QStringLiteral("Exported 1 records"));
    EXPECT_EQ(Read(m_root + QStringLiteral("/out/SITES.txt")), QByteArray("HEAD\r\nHQ,null\r\nFOOT\r\n"));
    EXPECT_TRUE(controller->ErrorText.isEmpty()) << controller->ErrorText.toStdString();
    // No section work file is left, in the archive only the stamped files of the two runs.
    for (const QString& name : QDir(m_root + QStringLiteral("/archive")).entryList(QDir::Files))
        EXPECT_FALSE(name.contains(QLatin1String("-Detail")) || name.contains(QLatin1String("-Footer"))) << name.toStdString();
    EXPECT_EQ(LogRows(), 2);
}

TEST_P(SQLTemplateExportTest, AFailedQueryIsShownAndStillLogged)
{
    auto controller = Controller(QStringLiteral("SELECT nothing AS S, 1 AS P FROM no_such_table"));
    // RunExport is true because the run went ahead; the failed query shows in ErrorText, in the
    // log file named by the dialog and in the absent output file.
    ASSERT_TRUE(controller->RunExport());
    EXPECT_FALSE(controller->ErrorText.isEmpty());
    EXPECT_EQ(Dialogs.last(), QStringLiteral("Exported 0 records"));
    EXPECT_FALSE(DialogLogs.last().isEmpty());
    EXPECT_EQ(LogRows(), 1);
    EXPECT_FALSE(QFile::exists(m_root + QStringLiteral("/out/SITES.txt")));
}

TEST_P(SQLTemplateExportTest, CancelLeavesNoTrace)
{
    auto controller = Controller(QStringLiteral("SELECT \"Site ID\" AS S, 1 AS P FROM \"Site Details\""));
    Confirm = mrCancel;
    EXPECT_FALSE(controller->RunExport());
    // The list holds the question alone, so no result dialog followed the cancel.
    EXPECT_EQ(Dialogs, QStringList{QStringLiteral("Are you sure you want to perform SQL Export?")});
    EXPECT_EQ(LogRows(), 0);
}

TEST_P(SQLTemplateExportTest, ACopyThatFailsIsTheRunsError)
{
    // A non-empty folder under the output file's name makes the copy fail on either backend. The
    // archive file is still there afterwards, so the result isn't lost with the copy.
    QDir(m_root).mkpath(QStringLiteral("out/SITES.txt/held"));
    auto controller = Controller(QStringLiteral("SELECT \"Site ID\" AS S, 1 AS P FROM \"Site Details\""));
    ASSERT_TRUE(controller->RunExport());
    EXPECT_TRUE(controller->ErrorText.startsWith(QLatin1String("Unable to"))) << controller->ErrorText.toStdString();
    EXPECT_EQ(QDir(m_root + QStringLiteral("/archive")).entryList(QDir::Files).size(), 1);
}

TEST_P(SQLTemplateExportTest, TheChooserListsOnlyTemplatesWithASectionQuery)
{
    const QString folder = m_root + QStringLiteral("/choose");
    QDir().mkpath(folder);
    // Four candidates, one match: a.et has an empty query, c.et is broken XML and is passed over,
    // and d.txt is a good template under the wrong extension.
    QString plain = SqlTemplate(QString());
    WriteText(folder + QStringLiteral("/a.et"), plain.replace(QStringLiteral("<exportapplicationname>Sites"),
                                                              QStringLiteral("<exportapplicationname>Plain")));
    WriteText(folder + QStringLiteral("/b.et"), SqlTemplate(QStringLiteral("SELECT 1 AS S, 2 AS P")));
    WriteText(folder + QStringLiteral("/c.et"), QStringLiteral("<exporttemplate><broken>"));
    WriteText(folder + QStringLiteral("/d.txt"), SqlTemplate(QStringLiteral("SELECT 1 AS S, 2 AS P")));
    TfrmBrowseSQLExportTemplates chooser;
    chooser.Refresh(folder);
    ASSERT_EQ(chooser.Items().size(), 1u);
    EXPECT_EQ(chooser.Items()[0]->Name, QStringLiteral("Sites"));
    EXPECT_EQ(chooser.Items()[0]->Path, folder + QStringLiteral("/b.et"));
    // Refreshing again must replace the list, not add b.et a second time.
    chooser.Refresh(folder);
    EXPECT_EQ(chooser.lbxSQLExportTemplates->count(), 1);
    chooser.resize(420, 320);
    chooser.grab().save(QStringLiteral("/tmp/s24k-browse-sql.png"));
}

TEST_P(SQLTemplateExportTest, TheExportWindowBindsTypedValuesAndNullForTheRest)
{
    auto controller = Controller(QStringLiteral(
        "SELECT \"Site ID\" AS S, CASE WHEN CAST(:WANTED AS VARCHAR(10)) IS NULL THEN 'null' ELSE 'set' END AS P "
        "FROM \"Site Details\" WHERE \"Site ID\" = :SITE"));
    // The form takes over the controller, so the local pointer is null from here on.
    TfrmSQLTemplateExport form(std::move(controller));
    form.FillParameters();
    EXPECT_EQ(form.lblExportTemplatePath->text(), m_root + QStringLiteral("/sites.et"));
    EXPECT_EQ(form.dxTLHeaderSQLParameters->NodeCount(), 0);
    EXPECT_EQ(form.dxTLFooterSQLParameters->NodeCount(), 0);
    ASSERT_EQ(form.dxTLDetailSQLParameters->NodeCount(), 2);
    EXPECT_EQ(form.dxTLDetailSQLParameters->Node(0)->Value(QStringLiteral("colName")).toString(), QStringLiteral("WANTED"));
    EXPECT_EQ(form.dxTLDetailSQLParameters->Node(1)->Value(QStringLiteral("colName")).toString(), QStringLiteral("SITE"));
    // Node 0 is left without a value and is bound as null, hence "null" in the row below.
    form.dxTLDetailSQLParameters->Node(1)->SetValue(QStringLiteral("colValue"), QStringLiteral("HQ"));
    form.Export();
    EXPECT_EQ(Read(m_root + QStringLiteral("/out/SITES.txt")), QByteArray("HEAD\r\nHQ,null\r\nFOOT\r\n"));
    // Typed now, the first parameter is no longer null; the window exports again.
    form.dxTLDetailSQLParameters->Node(0)->SetValue(QStringLiteral("colValue"), QStringLiteral("x"));
    form.Export();
    EXPECT_EQ(Read(m_root + QStringLiteral("/out/SITES.txt")), QByteArray("HEAD\r\nHQ,set\r\nFOOT\r\n"));
    form.resize(520, 560);
    form.grab().save(QStringLiteral("/tmp/s24k-sql-export.png"));
}

TEST_P(SQLTemplateExportTest, TheDemonstrationFilesLoadAndTheSQLOneRuns)
{
    const QString demo = QStringLiteral(QUORVEL_POSTING_GOLDEN_DIR) + QStringLiteral("/../../../App/posting-demo");
    QString pc = QString::fromUtf8(Read(demo + QStringLiteral("/template.pc")));
    // The demonstration configuration carries @POSTING@ in place of its folder, which is filled in
    // with the test's own before loading.
    WriteText(m_root + QStringLiteral("/demo.pc"), pc.replace(QStringLiteral("@POSTING@"), m_root));
    const std::unique_ptr<TPostingConfiguration> configuration = OpenPostingConfiguration(m_root + QStringLiteral("/demo.pc"));
    EXPECT_NE(dynamic_cast<TTemplatePostingConfiguration*>(configuration.get()), nullptr);
    TExportManager manager;
    EXPECT_NE(dynamic_cast<TDSVExportTemplate*>(manager.Templates(manager.AddTemplate(demo + QStringLiteral("/invoices.et")))), nullptr);
    EXPECT_NE(dynamic_cast<TFixedLengthExportTemplate*>(
                  manager.Templates(manager.AddTemplate(demo + QStringLiteral("/invoices-fixed.et")))),
              nullptr);
    // The run uses the fixture's configuration, not the demonstration one, so the file lands in
    // the fixture's out folder.
    TSQLPostingController controller(nullptr, m_configuration.get());
    controller.SetTemplatePath(demo + QStringLiteral("/invoices-sql.et"));
    auto* query = dynamic_cast<TMWClientQuery*>(controller.GetTemplate()->SectionQuery(QStringLiteral("Detailfields")));
    ASSERT_NE(query, nullptr);
    ASSERT_EQ(query->Params().size(), 1);
    query->Params()[0].Value = QStringLiteral("HQ");
    ASSERT_TRUE(controller.RunExport());
    EXPECT_TRUE(controller.ErrorText.isEmpty()) << controller.ErrorText.toStdString();
    const QByteArray file = Read(m_root + QStringLiteral("/out/INVOICES.csv"));
    EXPECT_TRUE(file.startsWith("Invoice,Site,Total\r\n") && file.endsWith("END\r\n")) << file.constData();
    // The heading and END take a line each, so three invoices would give five line ends and 5 - 2
    // = 3.
    EXPECT_EQ(file.count('\n') - 2, controller.RecordCount);
    EXPECT_GT(controller.RecordCount, 0);
}

// Each TEST_P above runs once per backend. gtest needs distinct names, and whatever isn't SQLite
// is named PostgreSQL, so a third backend needs its own branch.
INSTANTIATE_TEST_SUITE_P(Backends, SQLTemplateExportTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite") : std::string("PostgreSQL");
                         });
