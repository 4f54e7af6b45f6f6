/*
 * Runs the report client against an in-process server and checks what the user ends up with:
 * previewed pages, message boxes or a raised error. The fixture writes JSON layouts into the
 * server's reports folder, seeds three sites and wraps two service functions, so that run statuses
 * and cancelled session ids are recorded as they pass through. A run test scripts the dialog with
 * m_dialogs.OnForm before it starts, because the dialog is answered inside the call, then compares
 * m_runs, the messages and m_output. The browser tests load the report list instead and inspect
 * its tree.
 */
#include "ReportsTestSupport.h"

#include "AppServer/ReportServer.h"
#include "Source/reports/UfrmQuorvelReportViewerkbmMWClientMain.h"
#include "Source/reports/uReportDialog.h"
#include "Source/reports/uReportUIManager.h"
#include "ExternalReader.h"
#include "Source/reports/uReportDialogControls.h"
#include "contracts/FastReportsContract.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

namespace Run = FastReportsContract::RunReport;

class ReportServerClientTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be tested again here
        // before the server is touched.
        if (IsSkipped())
            return;
        m_app->Server().ReportServer().SetFolder(Folder(QStringLiteral("reports")));
        Sql(QStringLiteral("insert into \"Site Details\" (\"Site ID\", \"Site Name\") values ('A1', 'Alpha')"));
        Sql(QStringLiteral("insert into \"Site Details\" (\"Site ID\", \"Site Name\") values ('B2', 'Bravo')"));
        // The doubled quote is SQL escaping: the key stored is O'B, three characters long, which
        // the dialog test later chooses by name.
        Sql(QStringLiteral("insert into \"Site Details\" (\"Site ID\", \"Site Name\") values ('O''B', 'Quoted')"));
        // The wrapper lets the real handler do the work and passes its reply on unchanged, so the
        // client sees what the server answered. Only the status is noted on the way.
        Wrap(QStringLiteral("kbmMWFastReportsService"), QStringLiteral("RUN_REPORT"),
             [this](const TServiceHandler& AReal, TServiceContext& ACtx, const QVariantList& AArgs) {
                 const QVariantList reply = AReal(ACtx, AArgs).toList();
                 m_runs << At(reply, Run::Reply::Status).toInt();
                 // In a Dialog reply the first element after the status is the session id. It is
                 // kept so that a test can compare it with the id the client cancels.
                 if (At(reply, Run::Reply::Status).toInt() == Run::Dialog)
                     m_dialogSession = At(reply, Run::Reply::First).toString();
                 return QVariant(reply);
             });
        Wrap(QStringLiteral("kbmMWFastReportsService"), QStringLiteral("CANCEL_DIALOG_SESSION"),
             [this](const TServiceHandler& AReal, TServiceContext& ACtx, const QVariantList& AArgs) {
                 // Noted before the real handler runs, so the id is kept even when that handler
                 // raises.
                 m_cancelled << AArgs.value(0).toString();
                 return AReal(ACtx, AArgs);
             });
    }
    // A layout of the server's reports folder: a title "For [RELATED_ITEM_ID]" when it reads
    // that variable, and one line "Site <name>" per row its statement selects.
    void Layout(const QString& APath,
                const QString& ASql = QStringLiteral("SELECT \"Site Name\" FROM \"Site Details\" WHERE 1 = 0"),
                const QJsonObject& ADialog = {}, const QString& ADescription = QString(),
                const QString& ATitle = QStringLiteral("For"))
    {
        // One text object at the band's top left corner; the two bands differ only in the text
        // they pass.
        const auto text = [](const QString& AText) {
            return QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                               {QStringLiteral("x"), 0},
                               {QStringLiteral("y"), 0},
                               {QStringLiteral("w"), 150},
                               {QStringLiteral("h"), 6},
                               {QStringLiteral("text"), AText}};
        };
        // The band finds its rows by the dataset's name, so "dscSites" must read the same in the
        // dataset, the band and the field expression. With the default statement, WHERE 1 = 0, no
        // row is selected and just the title "For" is printed.
        QJsonObject report{
            {QStringLiteral("name"), QFileInfo(APath).baseName()},
            {QStringLiteral("datasets"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("dscSites")},
                                                                {QStringLiteral("sql"), ASql}}}},
            {QStringLiteral("bands"),
             QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("title")},
                                    {QStringLiteral("height"), 8},
                                    {QStringLiteral("objects"), QJsonArray{text(ATitle)}}},
                        QJsonObject{{QStringLiteral("kind"), QStringLiteral("masterData")},
                                    {QStringLiteral("height"), 7},
                                    {QStringLiteral("dataset"), QStringLiteral("dscSites")},
                                    {QStringLiteral("objects"),
                                     QJsonArray{text(QStringLiteral("Site [dscSites.\"Site Name\"]"))}}}}}};
        // The key is left out when there is no dialog; such a report is answered with pages on the
        // first request.
        if (!ADialog.isEmpty())
            report.insert(QStringLiteral("dialog"), ADialog);
        QJsonObject root{{QStringLiteral("format"), QStringLiteral("quorvel-report")},
                         {QStringLiteral("version"), 1},
                         {QStringLiteral("reports"), QJsonArray{report}}};
        // The description belongs to the file's root object, beside the list of reports, not to
        // the report inside it.
        if (!ADescription.isEmpty())
            root.insert(QStringLiteral("description"), ADescription);
        // Report paths use backslashes, as the client sends them, while the file needs slashes:
        // Sales\BySite.fr3 is written to reports/Sales/BySite.fr3. The folder is made first, since
        // opening a file does not create its directories.
        const QString file = Folder(QStringLiteral("reports/") + QString(APath).replace(u'\\', u'/'));
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        // ASSERT_TRUE returns from this helper only, so the calling test still goes on after the
        // failure is recorded. The file is flushed and closed when f goes out of scope, before a
        // test asks the server for it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(root).toJson());
    }
    // A layout whose dialog page asks for sites, and lists the sites chosen.
    void DialogLayout(const QString& APath)
    {
        // The parameter :pSites carries the name of the dialog's control, which is how the chosen
        // keys reach the statement. The ORDER BY fixes the row order, so that two chosen sites can
        // be compared as one text.
        Layout(APath,
               QStringLiteral("SELECT \"Site Name\" FROM \"Site Details\" WHERE \"Site ID\" IN (:pSites) "
                              "ORDER BY \"Site ID\""),
               QJsonDocument::fromJson(R"({"title": "Sites", "controls": [{"type": "sites", "name": "pSites",
                                           "caption": "Sites", "value": []}]})")
                   .object());
    }
    // The text of prepared pages, as poppler reads it.
    QString Text(const QByteArray& APdf) const { return PdfText(APdf); }
    // Tests compare the complete list, in the order shown, so an unexpected extra box fails them
    // as well.
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TMessageRequest& m : m_dialogs.Messages)
            texts << m.Text;
        return texts;
    }
    // What RunServerReport raised; empty when it did not.
    QString RunRaising(const QString& AReport, const QStringList& ANames = {}, const QStringList& AValues = {})
    {
        // Only the program's Exception is turned into text. Anything else leaves the helper and
        // fails the test.
        try {
            ReportUIManager()->RunServerReport(AReport, ANames, AValues, QStringLiteral("ann@client.example"));
        } catch (const Exception& e) {
            return e.Message();
        }
        return {};
    }

    // One status per RUN_REPORT reply, in order. A report with a dialog that ends in pages gives
    // Dialog, then Prepared; an empty list proves that the server was not asked.
    QList<int> m_runs;
    QString m_dialogSession;
    // Session ids the client asked the server to drop, in order.
    QStringList m_cancelled;
};

TEST_F(ReportServerClientTest, AReportTheServerDoesNotHaveIsNotFound)
{
    // The raised text stops after the colon because the reason has already been shown in the
    // message box checked below.
    EXPECT_EQ(RunRaising(QStringLiteral("Nope.fr3")), QStringLiteral("Unable to open report : "));
    EXPECT_EQ(m_runs, QList<int>{Run::NotFound});
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Report not found")});
    EXPECT_TRUE(m_output.Previewed.isEmpty());
}

TEST_F(ReportServerClientTest, NamesWithoutTheirValuesRaiseBeforeAnyRequest)
{
    // The layout exists, so a missing report cannot be what raises. Two names are passed with one
    // value, and the empty m_runs shows the lengths are compared before a request is sent.
    Layout(QStringLiteral("Top.fr3"));
    EXPECT_EQ(RunRaising(QStringLiteral("Top.fr3"), {QStringLiteral("RELATED_ITEM_ID"), QStringLiteral("BOOK")},
                         {QStringLiteral("B1")}),
              QStringLiteral("Parameter arrays lengths do not match."));
    EXPECT_TRUE(m_runs.isEmpty());
}

TEST_F(ReportServerClientTest, ACancelledDialogEndsItsSessionAndShowsNothing)
{
    DialogLayout(QStringLiteral("Sales\\BySite.fr3"));
    m_dialogs.OnForm = [](TForm& AForm) {
        EXPECT_TRUE(qobject_cast<TfrmReportDialog*>(&AForm)) << AForm.objectName().toStdString();
        return mrCancel;
    };
    // Cancelling is not an error: nothing is raised, and no second RUN_REPORT follows the Dialog
    // reply.
    EXPECT_EQ(RunRaising(QStringLiteral("Sales\\BySite.fr3")), QString());
    EXPECT_EQ(m_runs, QList<int>{Run::Dialog});
    // Checked first, because two empty ids would make the next comparison pass without proving
    // anything.
    ASSERT_FALSE(m_dialogSession.isEmpty());
    EXPECT_EQ(m_cancelled, QStringList{m_dialogSession});
    // The server's own count confirms that the cancel request really closed the session, beyond
    // having been sent.
    EXPECT_EQ(m_app->Server().ReportServer().Dialogs().OpenCount(), 0);
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_TRUE(m_output.Previewed.isEmpty());
}

TEST_F(ReportServerClientTest, ADialogAnsweredAfterTheTimeOutShowsNothing)
{
    DialogLayout(QStringLiteral("Sales\\BySite.fr3"));
    qint64 now = 0;
    TReportDialogSessions& sessions = m_app->Server().ReportServer().Dialogs();
    // The clock reads a local variable, and the sessions belong to the server, which outlives this
    // test body. That is why the clock is reset below, before the variable goes out of scope.
    sessions.SetClock([&now] { return now; });
    m_dialogs.OnForm = [&](TForm&) {
        // The time passes while the dialog is open, by exactly the time-out, so an answer that
        // arrives right at the limit already counts as late.
        now += sessions.TimeoutMs();
        return mrOk;
    };
    EXPECT_EQ(RunRaising(QStringLiteral("Sales\\BySite.fr3")), QString());
    sessions.SetClock(nullptr);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(m_runs, (QList<int>{Run::Dialog, Run::TimedOut}));
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Your report dialog timed out, please try again")});
    EXPECT_TRUE(m_output.Previewed.isEmpty());
    // The server has already given up the timed-out session, and the client sends no cancel
    // request for it.
    EXPECT_TRUE(m_cancelled.isEmpty());
}

TEST_F(ReportServerClientTest, TheBrowserListsThreeLinesPerReportInTheirFolders)
{
    Layout(QStringLiteral("Sales\\Monthly\\A.fr3"), QStringLiteral("SELECT 1"), {}, QStringLiteral("Monthly sales"));
    Layout(QStringLiteral("Sales\\Weekly\\B.fr3"));
    Layout(QStringLiteral("Top.fr3"));
    TfrmQuorvelReportViewerkbmMWClientMain browser;
    ASSERT_TRUE(browser.LoadReportList());
    QStringList tree;
    // A std::function, because the lambda calls itself for the children. Each level adds two
    // spaces and a bold caption is marked, so one list of strings checks nesting, order and the
    // look of folders together.
    const std::function<void(QTreeWidgetItem*, const QString&)> walk = [&](QTreeWidgetItem* AItem,
                                                                           const QString& AIndent) {
        tree << AIndent + AItem->text(0) + (AItem->font(0).bold() ? QStringLiteral(" (bold)") : QString());
        for (int i = 0; i < AItem->childCount(); ++i)
            walk(AItem->child(i), AIndent + QStringLiteral("  "));
    };
    for (int i = 0; i < browser.tvReports->topLevelItemCount(); ++i)
        walk(browser.tvReports->topLevelItem(i), QString());
    EXPECT_EQ(tree,
              (QStringList{QStringLiteral("Sales (bold)"), QStringLiteral("  Monthly (bold)"), QStringLiteral("    A"),
                           QStringLiteral("  Weekly (bold)"), QStringLiteral("    B"), QStringLiteral("Top")}));
    // The first node is selected: a folder, whose description is its caption.
    EXPECT_EQ(browser.mmDescription->toPlainText(), QStringLiteral("Sales"));
    EXPECT_FALSE(browser.btnShowReport->isEnabled());
    // Down the tree from Sales to Monthly to A. Making the item current is enough to update the
    // selected node, the description and the buttons.
    browser.tvReports->setCurrentItem(browser.tvReports->topLevelItem(0)->child(0)->child(0));
    // The path keeps its backslashes although the file lies under a path with slashes; it is the
    // form in which RunServerReport takes a report.
    EXPECT_EQ(browser.SelectedNode()->ReportPath, QStringLiteral("Sales\\Monthly\\A.fr3"));
    EXPECT_EQ(browser.mmDescription->toPlainText(), QStringLiteral("Monthly sales"));
    EXPECT_TRUE(browser.btnShowReport->isEnabled());
    EXPECT_TRUE(browser.btnExportPDF->isEnabled());
}

TEST_F(ReportServerClientTest, AnIncompleteLastReportOfTheListIsIgnored)
{
    Wrap(QStringLiteral("kbmMWFastReportsService"), QStringLiteral("GET_SERVER_VARIABLE"),
         [](const TServiceHandler& AReal, TServiceContext& ACtx, const QVariantList& AArgs) {
             // Other variables still get the real answer; only the report list is replaced.
             if (AArgs.value(0).toString() != QLatin1String("SERVER_REPORTS_LIST"))
                 return AReal(ACtx, AArgs);
             // Seven lines at three per report (caption, path, description) make two whole reports
             // and a lone "Three", which has no path and must be dropped.
             return QVariant(QVariantList{200, QByteArray("One\nOne.fr3\nFirst\nTwo\nX\\Two.fr3\nSecond\nThree")});
         });
    TfrmQuorvelReportViewerkbmMWClientMain browser;
    ASSERT_TRUE(browser.LoadReportList());
    QStringList reports;
    for (const TReportNode* node : browser.Nodes())
        if (node->IsReport)
            reports << node->NodeCaption + u'=' + node->ReportPath + u'=' + node->NodeDescription;
    EXPECT_EQ(reports, (QStringList{QStringLiteral("One=One.fr3=First"), QStringLiteral("Two=X\\Two.fr3=Second")}));
}

TEST_F(ReportServerClientTest, ABrowserThatCannotListTheReportsSaysSoAndCloses)
{
    Wrap(QStringLiteral("kbmMWFastReportsService"), QStringLiteral("GET_SERVER_VARIABLE"),
         [](const TServiceHandler&, TServiceContext&, const QVariantList&) {
             // The failure is a reply with status 500 and no bytes, not a raised error, so the
             // browser has to look at the status.
             return QVariant(QVariantList{500, QByteArray()});
         });
    m_dialogs.OnForm = [](TForm& AForm) {
        // The form has already set its result to mrCancel when it is presented, so the user never
        // gets to work in an empty browser.
        EXPECT_EQ(AForm.ModalResult(), mrCancel) << "the browser stayed open";
        return mrNone;
    };
    ReportUIManager()->ShowReportViewer();
    EXPECT_EQ(m_dialogs.Forms, QStringList{QStringLiteral("frmQuorvelReportViewerkbmMWClientMain")});
    EXPECT_EQ(
        MessageTexts(),
        QStringList{QStringLiteral("Unable to connect to quorvel report server, please check connection settings.")});
}

TEST_F(ReportServerClientTest, TheServersPagesAreShownWithTheVariablesAndTheRecipient)
{
    // The one variable is used twice: the statement binds it to select Bravo, and the title prints
    // its value B2.
    Layout(QStringLiteral("Top.fr3"),
           QStringLiteral("SELECT \"Site Name\" FROM \"Site Details\" WHERE \"Site ID\" = :RELATED_ITEM_ID"), {},
           QString(), QStringLiteral("For [RELATED_ITEM_ID]"));
    EXPECT_EQ(RunRaising(QStringLiteral("Top.fr3"), {QStringLiteral("RELATED_ITEM_ID")}, {QStringLiteral("B2")}),
              QString());
    EXPECT_EQ(m_runs, QList<int>{Run::Prepared});
    ASSERT_EQ(m_output.Previewed.size(), 1);
    // Runs of blanks and line breaks are reduced to single spaces, so the title and the row read
    // as one line.
    EXPECT_EQ(Text(m_output.Previewed.first()), QStringLiteral("For B2 Site Bravo"));
    EXPECT_EQ(m_output.Recipients, QStringList{QStringLiteral("ann@client.example")});
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// The site selector's keys reach the statement as bound values: a key holding a quote is one
// site, and text that reads like SQL is a key that matches nothing.
TEST_F(ReportServerClientTest, TheSitesChosenInTheDialogAreBoundAsKeys)
{
    DialogLayout(QStringLiteral("Sales\\BySite.fr3"));
    // The selector's text holds quoted keys separated by commas, with a quote inside a key
    // doubled. 'O''B' is therefore the key O'B, and the third text is one key, A1') OR ('1'='1,
    // which no site has. With no matching row only the title "For" remains.
    const struct
    {
        const char* Case;
        const char* Sites; // as the selector holds them
        const char* Text;
    } cases[] = {
        {"two sites", "'A1','B2'", "For Site Alpha Site Bravo"},
        {"a key holding a quote", "'O''B'", "For Site Quoted"},
        {"text that reads like SQL", "'A1'') OR (''1''=''1'", "For"},
        {"none chosen", "", "For"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // The recordings are emptied for each case, so that the exact lists below describe this
        // run alone.
        m_runs.clear();
        m_output.Previewed.clear();
        m_dialogs.OnForm = [&](TForm& AForm) {
            auto* dialog = qobject_cast<TfrmReportDialog*>(&AForm);
            auto* selector =
                dialog ? qobject_cast<TfrxSiteSelectorControl*>(dialog->Control(QStringLiteral("pSites"))) : nullptr;
            // EXPECT and a return are used because an ASSERT cannot leave a lambda that returns a
            // value. Cancelling then ends the run, and the checks after it fail without a null
            // pointer being used.
            EXPECT_NE(selector, nullptr);
            if (!selector)
                return mrCancel;
            selector->SetSites(QLatin1String(c.Sites));
            return mrOk;
        };
        EXPECT_EQ(RunRaising(QStringLiteral("Sales\\BySite.fr3")), QString());
        EXPECT_EQ(m_runs, (QList<int>{Run::Dialog, Run::Prepared}));
        ASSERT_EQ(m_output.Previewed.size(), 1);
        EXPECT_EQ(Text(m_output.Previewed.first()), QLatin1String(c.Text));
    }
    EXPECT_TRUE(MessageTexts().isEmpty());
    // Answered sessions are closed too: four dialogs were opened and none is left on the server.
    EXPECT_EQ(m_app->Server().ReportServer().Dialogs().OpenCount(), 0);
}

TEST_F(ReportServerClientTest, AServerFailureIsShownWithItsCodeAndReason)
{
    Layout(QStringLiteral("Broken.fr3"), QStringLiteral("SELECT name FROM \"No Such Table\""));
    EXPECT_EQ(RunRaising(QStringLiteral("Broken.fr3")), QStringLiteral("Unable to open report : "));
    EXPECT_EQ(m_runs, QList<int>{Run::Failed});
    ASSERT_EQ(MessageTexts().size(), 1);
    // Only the prefix is compared, because the rest is the database's own wording.
    EXPECT_TRUE(MessageTexts().first().startsWith(QStringLiteral("Error code 1: ")))
        << MessageTexts().first().toStdString();
    EXPECT_TRUE(m_output.Previewed.isEmpty());
}

// After the dialog no box is shown: the caller's error carries the server's code and reason.
TEST_F(ReportServerClientTest, AFailedRequestAfterTheDialogCarriesTheServersReason)
{
    // The first request still answers Dialog although the table does not exist: the statement is
    // run only once the dialog has been answered.
    Layout(
        QStringLiteral("Broken.fr3"), QStringLiteral("SELECT name FROM \"No Such Table\" WHERE x IN (:pSites)"),
        QJsonDocument::fromJson(R"({"title": "Sites", "controls": [{"type": "sites", "name": "pSites"}]})").object());
    m_dialogs.OnForm = [](TForm&) { return mrOk; };
    const QString raised = RunRaising(QStringLiteral("Broken.fr3"));
    EXPECT_EQ(m_runs, (QList<int>{Run::Dialog, Run::Failed}));
    EXPECT_TRUE(raised.startsWith(QStringLiteral("Unable to open report : Error code 1: "))) << raised.toStdString();
    EXPECT_TRUE(raised.contains(QLatin1String("No Such Table"), Qt::CaseInsensitive)) << raised.toStdString();
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_TRUE(m_output.Previewed.isEmpty());
}

} // namespace
