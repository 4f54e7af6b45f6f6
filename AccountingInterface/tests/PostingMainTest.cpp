/*
 * Opens the postings window on configuration files written by each test and checks what it offers:
 * visible and enabled commands, the status text, and the messages and forms that its commands
 * bring up. A test saves a file with Write, names it as the default with UseFile and then calls
 * FormCreate, which loads it into the posting manager; that order matters. Modal forms and
 * messages go to m_presenter, which records them and answers through OnForm and OnMessage, so a
 * handler has to be in place before the command that needs it.
 */
#include "PostingScreensFixture.h"

#include "AccountingInterface/fPostingConfiguration.h"
#include "AccountingInterface/fPostingMain.h"
#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uPostingLog.h"
#include "AccountingInterface/uPostingUIManager.h"
#include "AccountingInterface/uTemplateExportAccountPostingController.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uQuorvelApplication.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "middleware/mwKey.h"
#include "vcl/DateTime.h"
#include "ui/Dialogs.h"
#include "vcl/Registration.h"

#include <QAction>
#include <QDir>
#include "ui/DataGrid.h"
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

namespace {

// Adds the configuration files and the Sun accounts setting to the shared screen fixture. The
// files live in a "pc" folder of the test's own.
class PostingMainTest : public PostingScreensTest
{
protected:
    void SetUp() override
    {
        PostingScreensTest::SetUp();
        // A skip in the base only leaves the base's SetUp, so it is tested again here before going
        // on.
        if (IsSkipped())
            return;
        QDir().mkpath(Folder(QStringLiteral("pc")));
    }
    // Builds the path only; the file need not exist, which the missing file test makes use of.
    QString File(const char* AName) const
    {
        return Folder(QStringLiteral("pc")) + QLatin1Char('/') + QString::fromLatin1(AName);
    }
    // Takes over the configuration, gives it the settings shared by the tests, saves it and
    // returns the path, ready for UseFile. The object is gone afterwards, so what a window shows
    // comes from the file.
    QString Write(std::unique_ptr<TPostingConfiguration> AConfiguration, const char* AName, bool APostDaySheets = false)
    {
        // Both import flags are set explicitly to a full import. The day sheet flag is the one
        // that callers vary.
        AConfiguration->SetImportAllDataExceptBalanceAndCreditLimit(true);
        AConfiguration->SetImportOnlyBalanceAndCreditLimit(false);
        AConfiguration->SetPostDaySheets(APostDaySheets);
        // A target is told by its section's contents.
        if (auto* sage = dynamic_cast<TSagePostingConfiguration*>(AConfiguration.get()))
            sage->SetSageVersion(24);
        // As the editor writes a template file: with its FTP settings.
        if (auto* templ = dynamic_cast<TTemplatePostingConfiguration*>(AConfiguration.get())) {
            templ->GetFTPSettings()->SetFTPPort(21);
            templ->GetFTPSettings()->SetFTPEnabled(false);
        }
        AConfiguration->SaveToFile(File(AName));
        return File(AName);
    }
    // Stores the path without checking it. Call it before FormCreate, where the window looks for
    // its configuration.
    static void UseFile(const QString& AFileName)
    {
        QuorvelAppClientConfigManager()->PostingConfigGroup()->SetAccountsDefaultPostingConfigFileName(AFileName);
    }
    // Deletes the old row before inserting, so a second call in one test replaces the value and
    // does not leave two rows. The value is stored as the text True or False.
    void SetSunAccounts(bool AOn)
    {
        Sql(QStringLiteral("delete from configuration where configuration_name = 'SUN_ACCOUNTS_ENABLED'"));
        Sql(QStringLiteral("insert into configuration (configuration_name, configuration_value) values "
                           "('SUN_ACCOUNTS_ENABLED', ?)"),
            {AOn ? QStringLiteral("True") : QStringLiteral("False")});
    }
};

TEST_F(PostingMainTest, VerifyIsOfferedOnlyForASageConfiguration)
{
    UseFile(Write(NewSagePostingConfiguration(), "sage.pc"));
    {
        // The inner block destroys this window before the next configuration is chosen, so the
        // second window starts afresh.
        TfrmPostingMain window;
        window.FormCreate();
        EXPECT_TRUE(window.actVerifyInSage->isVisible());
        EXPECT_TRUE(window.actVerifyInSage->isEnabled());
        EXPECT_EQ(window.StatusBar->text(), QStringLiteral("Posting Configuration: ") + File("sage.pc"));
        // The manager holds the type that was saved, which shows that loading recognised the
        // target from the file.
        EXPECT_NE(dynamic_cast<TSagePostingConfiguration*>(PostingManager()->Configuration()), nullptr);
        EXPECT_TRUE(window.actViewInvoices->isVisible());
        EXPECT_FALSE(window.actViewDaySheets->isVisible());
    }
    UseFile(Write(NewTemplatePostingConfiguration(), "template.pc"));
    TfrmPostingMain window;
    window.FormCreate();
    EXPECT_FALSE(window.actVerifyInSage->isVisible());
    EXPECT_FALSE(window.actVerifyInSage->isEnabled());
    EXPECT_NE(dynamic_cast<TTemplatePostingConfiguration*>(PostingManager()->Configuration()), nullptr);
    // Covers both windows: neither load brought up a message.
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('|').toStdString();
}

// With day sheet posting on, the window offers day sheets in place of invoices. The first test
// checks the opposite case with the flag off.
TEST_F(PostingMainTest, PostingDaySheetsSwapsInvoicesForDaySheets)
{
    UseFile(Write(NewTemplatePostingConfiguration(), "daysheets.pc", true));
    TfrmPostingMain window;
    window.FormCreate();
    EXPECT_FALSE(window.actViewInvoices->isVisible());
    EXPECT_TRUE(window.actViewDaySheets->isVisible());
    // Cancels the form at once, so the trigger returns and the recorded form name can be checked.
    m_presenter.OnForm = [](TForm&) { return mrCancel; };
    window.actViewDaySheets->trigger();
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmDaySheetsPost")});
}

// Uses one configuration file for both windows, so the setting alone accounts for the difference.
TEST_F(PostingMainTest, SunAccountsOffHidesTheDaySheetExportAndThePeriods)
{
    UseFile(Write(NewTemplatePostingConfiguration(), "template.pc"));
    SetSunAccounts(false);
    {
        TfrmPostingMain window;
        window.FormCreate();
        window.show();
        EXPECT_FALSE(window.actExportDaySheets->isVisible());
        EXPECT_FALSE(window.actAccountingPeriods->isVisible());
    }
    // Changed while no window is open; the window created next picks up the new value.
    SetSunAccounts(true);
    TfrmPostingMain window;
    window.FormCreate();
    window.show();
    EXPECT_TRUE(window.actExportDaySheets->isVisible());
    EXPECT_TRUE(window.actAccountingPeriods->isVisible());
    EXPECT_TRUE(window.actExportDaySheets->isEnabled());
    EXPECT_TRUE(window.actAccountingPeriods->isEnabled());
}

// UseFile is not called, so the window starts with no configuration file and has to ask.
TEST_F(PostingMainTest, WithoutAConfigurationItAsksForOneAndSetupAppliesTheChosenFile)
{
    const QString sage = Write(NewSagePostingConfiguration(), "sage.pc");
    // Only the warning, which is the question about a configuration, is answered with No. Any
    // other message gets OK.
    m_presenter.OnMessage = [](const TMessageRequest& ARequest) {
        return ARequest.DlgType == mtWarning ? mrNo : mrOk;
    };
    TfrmPostingMain window;
    window.FormCreate();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("No posting configuration specified. Would you like to specify a "
                                                  "posting configuration now?")});
    EXPECT_EQ(m_presenter.Messages[0].Buttons, mbYesNo);
    EXPECT_EQ(window.StatusBar->text(),
              QStringLiteral("Attention: Please specify a valid posting configuration by clicking the setup button."));
    EXPECT_FALSE(window.actVerifyInSage->isVisible());
    // After No the chooser stays closed and the window opens without a configuration.
    EXPECT_TRUE(m_presenter.Forms.isEmpty());

    // Setup: the chooser names the Sage file; the window applies it.
    m_presenter.OnForm = [sage](TForm& AForm) {
        if (auto* chooser = qobject_cast<TfrmPostingConfiguration*>(&AForm))
            chooser->edtPostingConfigurationPath->setText(sage);
        return mrOk;
    };
    window.actSetup->trigger();
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmPostingConfiguration")});
    // The same window takes on the new file: the status text changes and the Sage command appears
    // without a second FormCreate.
    EXPECT_EQ(window.StatusBar->text(), QStringLiteral("Posting Configuration: ") + sage);
    EXPECT_TRUE(window.actVerifyInSage->isVisible());
    EXPECT_NE(dynamic_cast<TSagePostingConfiguration*>(PostingManager()->Configuration()), nullptr);
}

// Yes leads straight to the chooser during FormCreate. Cancelling there ends in the same state as
// answering No.
TEST_F(PostingMainTest, AYesToTheQuestionOpensTheChooser)
{
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrYes; };
    m_presenter.OnForm = [](TForm&) { return mrCancel; };
    TfrmPostingMain window;
    window.FormCreate();
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmPostingConfiguration")});
    EXPECT_EQ(window.StatusBar->text(),
              QStringLiteral("Attention: Please specify a valid posting configuration by clicking the setup button."));
}

// A path that is set but leads to no file gives a "not found" message and not the question. The
// manager is left with a null configuration, while Setup stays enabled so that another file can be
// chosen.
TEST_F(PostingMainTest, AMissingFileIsReportedAndTheWindowStaysUsable)
{
    UseFile(File("gone.pc"));
    TfrmPostingMain window;
    window.FormCreate();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Posting Configuration \"") + File("gone.pc") +
                                   QStringLiteral("\" not found")});
    EXPECT_EQ(window.StatusBar->text(),
              QStringLiteral("Attention: Please specify a valid posting configuration by clicking the setup button."));
    EXPECT_EQ(PostingManager()->Configuration(), nullptr);
    EXPECT_TRUE(window.actSetup->isEnabled());
    EXPECT_TRUE(window.actNominalCodes->isEnabled());
}

TEST_F(PostingMainTest, TheClientImportMenuAndCloseWork)
{
    UseFile(Write(NewTemplatePostingConfiguration(), "template.pc"));
    TfrmPostingMain window;
    window.FormCreate();
    const QList<QAction*> menu = window.popClientImport->actions();
    ASSERT_EQ(menu.size(), 2);
    // The ampersand marks the letter used as keyboard shortcut and is part of the action's text.
    EXPECT_EQ(menu[0]->text(), QStringLiteral("&Import"));
    EXPECT_EQ(menu[1]->text(), QStringLiteral("Import &All"));
    EXPECT_TRUE(menu[0]->isEnabled());
    // The object name is printed on failure, since the line alone would not tell which action was
    // disabled.
    for (QAction* a : {window.actSetup, window.actNominalCodes, window.actSQLExport, window.actViewInvoices,
                       window.actAccountsImport, window.actAccountsImportAll, window.actAccountsExport, window.actPayments,
                       window.actClose})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    window.actClose->trigger();
    // Close ends the window with mrClose, so a caller can tell it from OK or Cancel.
    EXPECT_EQ(window.ModalResult(), mrClose);
}

TEST_F(PostingMainTest, TheBuiltCommandsOpenTheirWindows)
{
    UseFile(Write(NewSagePostingConfiguration(), "sage.pc"));
    // The criteria are registered for this test alone. The guard removes them on every way out,
    // including an early return.
    RegisterQuorvelCriteriaUnit();
    const auto criteria = qScopeGuard([] { UnregisterQuorvelCriteriaUnit(); });
    TfrmPostingMain window;
    window.FormCreate();
    // Each form is cancelled as it opens, so the loop can go on to the next command.
    m_presenter.OnForm = [](TForm&) { return mrCancel; };
    for (QAction* a : {window.actViewInvoices, window.actVerifyInSage, window.actSQLExport, window.actNominalCodes,
                       window.actPayments, window.actAccountingPeriods})
        a->trigger();
    // The list is in the order of the triggers above, so it also shows which command opens which
    // form; Verify, for one, opens frmBillingList.
    EXPECT_EQ(m_presenter.Forms, (QStringList{"frmInvoices", "frmBillingList", "frmBrowseSQLExportTemplates",
                                              "frmNominalCodes", "frmPaymentsPosting", "frmAccountingPeriods"}));
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('|').toStdString();
}

// First a target that can only import, then one with an account posting registered, and finally
// the questions asked on the way to that posting.
TEST_F(PostingMainTest, TheClientCommandsFollowTheConfigurationAndReachTheAccountPosting)
{
    auto mnq = NewMNQPostingConfiguration();
    mnq->SetExportDirectory(QStringLiteral("/srv/mnq/out"));
    UseFile(Write(std::move(mnq), "mnq.pc"));
    {
        TfrmPostingMain window;
        window.FormCreate();
        EXPECT_TRUE(window.actAccountsImport->isEnabled());
        // For this configuration the import of all accounts and the export are off, and the second
        // menu entry is off along with them.
        EXPECT_FALSE(window.actAccountsImportAll->isEnabled());
        EXPECT_FALSE(window.actAccountsExport->isEnabled());
        EXPECT_FALSE(window.popClientImport->actions().value(1)->isEnabled());
    }
    // The template's account posting, as the program registers it.
    const TRegistration controllers = TqmPostingManager::RegisterControllers<TTemplatePostingConfiguration>(
        {nullptr, nullptr, [](TPostingConfiguration* AConfiguration) -> std::unique_ptr<TAccountPostingController> {
             return std::make_unique<TTemplateExportAccountPostingController>(nullptr, AConfiguration);
         }});
    UseFile(Write(NewTemplatePostingConfiguration(), "template.pc"));
    TfrmPostingMain window;
    window.FormCreate();
    EXPECT_TRUE(window.actAccountsImportAll->isEnabled());
    EXPECT_TRUE(window.actAccountsExport->isEnabled());
    // Import All asks first; No leaves it there.
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrNo; };
    // Started from the menu here and through the action itself further down; both lead to the same
    // question.
    window.popClientImport->actions().value(1)->trigger();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("This will import all accounts from Sage into QuorVel. Are you sure "
                                                  "you wish to do this?")});
    EXPECT_EQ(m_presenter.Messages[0].Buttons, mbYesNo);
    // No stops the command before the account posting gets to open its dialog.
    EXPECT_TRUE(m_presenter.Forms.isEmpty());
    // Yes reaches the account posting, which asks its own confirmation (cancelled here).
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrYes; };
    m_presenter.OnForm = [](TForm&) { return mrCancel; };
    window.actAccountsImportAll->trigger();
    // The one form so far is the account posting's confirmation. Cancelling it keeps any import
    // from starting.
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmExtendedInformationDlg")});
    // Import asks only the account posting's confirmation.
    m_presenter.Messages.clear();
    window.popClientImport->actions().value(0)->trigger();
    // The messages were cleared before this trigger, so an empty list means that plain Import did
    // not ask the question. The forms were not cleared, so a second confirmation brings their
    // count from 1 to 2.
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('|').toStdString();
    EXPECT_EQ(m_presenter.Forms.size(), 2);
}

// The command reports Completed once the exports are queued as rows in evt_event. The count is
// compared with the one taken before, so rows already there do not matter and the number queued is
// left open.
TEST_F(PostingMainTest, ExportDaySheetsQueuesTheExportsAndSaysCompleted)
{
    UseFile(Write(NewTemplatePostingConfiguration(), "template.pc"));
    const int before = Count(QStringLiteral("SELECT count(*) FROM evt_event WHERE event_type = 22000"));
    TfrmPostingMain window;
    window.FormCreate();
    window.actExportDaySheets->trigger();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Completed")});
    EXPECT_GT(Count(QStringLiteral("SELECT count(*) FROM evt_event WHERE event_type = 22000")), before);
}

TEST_F(PostingMainTest, ShowPostingsOpensTheWindowWithTheLogGrid)
{
    UseFile(Write(NewSagePostingConfiguration(), "sage.pc"));
    SetSunAccounts(true);
    // The row has to be there before the window opens, as the grid is read while it is being
    // shown.
    PostingLogManager()->AddPostingLog(PostingLogManager()->GetNextPostingLogNo(), PostingContexts::SageInvoiceExport,
                                       Now(), Now(), QStringLiteral("3 invoices posted"), 1);
    QString caption;
    // Starts at -1 so that a handler that never ran cannot be mistaken for an empty grid.
    int logRows = -1;
    // ShowPostings creates the window itself, so it can only be looked at from inside this
    // handler. Caption and row count are copied out to locals and checked after the call.
    m_presenter.OnForm = [&caption, &logRows](TForm& AForm) {
        caption = AForm.windowTitle();
        auto* window = qobject_cast<TfrmPostingMain*>(&AForm);
        logRows = window->grdPostingLog->DataSet()->RecordCount();
        AForm.resize(1000, 420);
        // The result of save is not checked, so the test does not depend on the picture being
        // written.
        AForm.grab().save(QStringLiteral("/tmp/s25h/postings.png"));
        return mrCancel;
    };
    // The handler's answer comes back as the function's own result.
    EXPECT_EQ(ShowPostings(), mrCancel);
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmPostingMain")});
    EXPECT_EQ(caption, QStringLiteral("Postings"));
    EXPECT_EQ(logRows, 1);
}

} // namespace

#include "PostingMainTest.moc"
