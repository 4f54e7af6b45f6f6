/*
 * Runs the posting window: a toolbar of commands above a grid of posting log entries and a status
 * line that names the configuration in use. Each toolbar action reaches its Execute method through
 * Run, which turns an exception into a message box. FormCreate and actSetupExecute hand the
 * configured file to the shared posting manager through ApplyConfiguration, while UpdateActions
 * loads a copy of its own to decide which commands fit. The stored file name is read anew each
 * time, so Setup takes effect without reopening the window.
 */
#include "AccountingInterface/fPostingMain.h"

#include "AccountingInterface/UDMDBCON.h"
#include "AccountingInterface/UDMQuorvelDB.h"
#include "AccountingInterface/UNominalList.h"
#include "AccountingInterface/fAccountingPeriods.h"
#include "AccountingInterface/fBrowseSQLExportTemplates.h"
#include "AccountingInterface/fPaymentsPosting.h"
#include "AccountingInterface/fPostingConfiguration.h"
#include "AccountingInterface/FormInvoices.h"
#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uNominalCodesUIManager.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uPostingLog.h"
#include "AccountingInterface/uPostingUIManager.h"
#include "AccountingInterface/uSunAccounts.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmUtils.h"
#include "Common/uSunAccountsConfigGroup.h"
#include "Source/billing/UDMDaySheetFix.h"
#include "Source/billing/uBillingUIManager.h"
#include "memtable/DataSource.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmPostingMain::TfrmPostingMain(QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_dbcon(std::make_unique<TDMDBCON>()), m_quorvelDB(std::make_unique<TDMQuorvelDB>()),
      m_daySheetFix(std::make_unique<TDMDaySheetFix>()), m_nominalList(std::make_unique<TNominalList>()),
      m_log(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmPostingMain"));
    SetCaption(QStringLiteral("Postings"));
    // AToolCaption becomes the icon text, which is what a text-only toolbar button shows. Without
    // it Qt derives the button's text from ACaption, less the mnemonic mark. So actAccountsExport
    // reads "Client Export" on the toolbar while its own text stays "Export".
    const auto action = [this](const char* AName, const char* ACategory, const char* ACaption,
                               const char* AToolCaption = nullptr) {
        auto* a = new QAction(QString::fromLatin1(ACaption), this);
        a->setObjectName(QString::fromLatin1(AName));
        a->setProperty("category", QString::fromLatin1(ACategory));
        if (AToolCaption)
            a->setIconText(QString::fromLatin1(AToolCaption));
        return a;
    };
    actAccountsImportAll = action("actAccountsImportAll", "Clients", "Import &All");
    actAccountsImport = action("actAccountsImport", "Clients", "&Import");
    actAccountsExport = action("actAccountsExport", "Clients", "&Export", "Client &Export");
    actViewInvoices = action("actViewInvoices", "Invoices", "&Invoices");
    actSetup = action("actSetup", "", "&Setup");
    actSQLExport = action("actSQLExport", "SQL", "&Export", "&SQL Export");
    actVerifyInSage = action("actVerifyInSage", "Invoices", "Verify", "&Verify");
    // Hidden until UpdateActions finds a Sage configuration.
    actVerifyInSage->setVisible(false);
    actViewDaySheets = action("actViewDaySheets", "Invoices", "Day Sheets", "&Day Sheets");
    actNominalCodes = action("actNominalCodes", "", "&Nominal Codes");
    actClose = action("actClose", "", "Close", "&Close");
    actPayments = action("actPayments", "", "Payments");
    actAccountingPeriods = action("actAccountingPeriods", "", "Accounting Periods");
    actExportDaySheets = action("actExportDaySheets", "", "Export Day Sheets");
    // This action and the accounting periods stay hidden until showEvent has read the Sun Accounts
    // setting.
    actExportDaySheets->setVisible(false);
    actAccountingPeriods->setVisible(false);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(actViewInvoices);
    ToolBar1->addAction(actViewDaySheets);
    ToolBar1->addAction(actVerifyInSage);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actPayments);
    ToolBar1->addSeparator();
    popClientImport = new QMenu(this);
    popClientImport->setObjectName(QStringLiteral("popClientImport"));
    QAction* import1 = popClientImport->addAction(actAccountsImport->text());
    import1->setObjectName(QStringLiteral("Import1"));
    QAction* importAll1 = popClientImport->addAction(actAccountsImportAll->text());
    importAll1->setObjectName(QStringLiteral("ImportAll1"));
    // The menu gets items of its own that mirror the two import actions. Text and tooltip are
    // copied once, but the enabled state is followed through the changed signal: when
    // UpdateActions disables actAccountsImportAll, ImportAll1 greys too. A click triggers the
    // source action, so it takes the same way through Run as any other command.
    for (auto [item, source] : {std::pair{import1, actAccountsImport}, std::pair{importAll1, actAccountsImportAll}}) {
        item->setEnabled(source->isEnabled());
        item->setToolTip(source->toolTip());
        connect(source, &QAction::changed, item, [item, source] { item->setEnabled(source->isEnabled()); });
        connect(item, &QAction::triggered, source, &QAction::trigger);
    }
    btnClientImport = new QToolButton(ToolBar1);
    btnClientImport->setObjectName(QStringLiteral("btnClientImport"));
    btnClientImport->setText(QStringLiteral("Client I&mport"));
    btnClientImport->setMenu(popClientImport);
    // A click opens the menu at once; the button has no command of its own.
    btnClientImport->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(btnClientImport);
    ToolBar1->addAction(actAccountsExport);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actSQLExport);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actSetup);
    ToolBar1->addAction(actNominalCodes);
    ToolBar1->addAction(actAccountingPeriods);
    ToolBar1->addAction(actExportDaySheets);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actClose);

    grdPostingLog = new TDataGrid(this);
    grdPostingLog->setObjectName(QStringLiteral("grdPostingLog"));
    grdPostingLog->SetEditing(false);
    // The rows come from the log manager's data set; m_log only links it to the grid. The grid is
    // given a plain pointer to m_log, which the destructor has to take back.
    m_log->SetDataSet(PostingLogManager()->GetPostingLogs());
    grdPostingLog->SetDataSource(m_log.get());
    // Rows are grouped by context, and the start date column sorts the latest run first.
    grdPostingLog->AddColumn(QStringLiteral("POSTING_LOG_CONTEXT"), QStringLiteral("Context"), 120, false)
        ->SetGroupIndex(0);
    grdPostingLog->AddColumn(QStringLiteral("POSTING_LOG_NO"), QStringLiteral("Posting Log No."), 110);
    grdPostingLog->AddColumn(QStringLiteral("POSTING_LOG_START_DATE_TIME"), QStringLiteral("Start Date"), 140)
        ->SetSortOrder(soDescending);
    grdPostingLog->AddColumn(QStringLiteral("POSTING_LOG_END_DATE_TIME"), QStringLiteral("End Date"), 140);
    grdPostingLog->AddColumn(QStringLiteral("OUTPUT_REFERENCE_NO"), QStringLiteral("Output Ref. No."), 110);
    grdPostingLog->AddColumn(QStringLiteral("POSTING_LOG_TEXT"), QStringLiteral("Posting Log Text"), 400);
    // Wider than the design's widths, which cut the dates and captions in this font.
    for (int i = 0; i < grdPostingLog->ColumnCount(); ++i)
        grdPostingLog->Column(i)->SetFiltering(false);
    // The whole text of a log row, as its pop-up memo showed it.
    grdPostingLog->SetCellHints(true);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel2"));
    bevel->setFrameShape(QFrame::HLine);
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    // As the layout's menu bar the toolbar sits at the top edge, outside the layout's margins.
    layout->setMenuBar(ToolBar1);
    layout->addWidget(bevel);
    layout->addWidget(grdPostingLog, 1);
    layout->addWidget(StatusBar);
    resize(900, 520);

    // The method pointer is captured by value, because this lambda is gone by the time an action
    // fires. An action connected directly to its method would lose the error handling of Run.
    const auto on = [this](QAction* AAction, void (TfrmPostingMain::*ACommand)()) {
        connect(AAction, &QAction::triggered, this, [this, ACommand] { Run(ACommand); });
    };
    on(actViewInvoices, &TfrmPostingMain::actViewInvoicesExecute);
    on(actViewDaySheets, &TfrmPostingMain::actViewDaySheetsExecute);
    on(actVerifyInSage, &TfrmPostingMain::actVerifyInSageExecute);
    on(actSetup, &TfrmPostingMain::actSetupExecute);
    on(actSQLExport, &TfrmPostingMain::actSQLExportExecute);
    on(actNominalCodes, &TfrmPostingMain::actNominalCodesExecute);
    on(actAccountsImport, &TfrmPostingMain::actAccountsImportExecute);
    on(actAccountsImportAll, &TfrmPostingMain::actAccountsImportAllExecute);
    on(actAccountsExport, &TfrmPostingMain::actAccountsExportExecute);
    on(actPayments, &TfrmPostingMain::actPaymentsExecute);
    on(actAccountingPeriods, &TfrmPostingMain::actAccountingPeriodsExecute);
    on(actExportDaySheets, &TfrmPostingMain::actExportDaySheetsExecute);
    on(actClose, &TfrmPostingMain::actCloseExecute);
}

// The members are destroyed before the base class deletes the child widgets, so the grid outlives
// m_log. Detaching it first keeps it from using a freed data source.
TfrmPostingMain::~TfrmPostingMain()
{
    grdPostingLog->SetDataSource(nullptr);
}

// Exceptions must not travel out through Qt's signal delivery, so the commands' failures end here
// as a message and the window stays usable.
void TfrmPostingMain::Run(void (TfrmPostingMain::*ACommand)())
{
    try {
        (this->*ACommand)();
    } catch (const std::exception& e) {
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
    }
}

// Loads the configured file and gives the result to the posting manager. If loading throws, the
// manager is left with no configuration, so that later commands can't go on with the previous one.
void TfrmPostingMain::ApplyConfiguration()
{
    TqmPostingManager* manager = PostingManager();
    try {
        manager->SetConfiguration(manager->LoadConfiguration());
    } catch (const std::exception& e) {
        // The window stays open, so that Setup can name a valid file.
        manager->SetConfiguration(nullptr);
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
    }
}

// With a file name stored, the configuration is applied and the actions are refreshed. With none,
// the user is asked: Yes goes to Setup, No leaves the window open with the status line asking for
// a configuration.
void TfrmPostingMain::FormCreate()
{
    const QString fileName =
        QuorvelAppClientConfigManager()->PostingConfigGroup()->GetAccountsDefaultPostingConfigFileName();
    if (!fileName.isEmpty()) {
        ApplyConfiguration();
    } else if (MessageDlg(QStringLiteral("No posting configuration specified. Would you like to specify a posting "
                                         "configuration now?"),
                          mtWarning, mbYesNo) == mrYes) {
        Run(&TfrmPostingMain::actSetupExecute);
        // Setup has already refreshed the actions and applied the chosen file, so nothing is left
        // to do.
        return;
    }
    UpdateActions();
}

// Brings the status line and the actions into line with the stored file name. The configuration
// loaded here is temporary and freed at the end of the try block; the one held by the manager is
// not touched.
void TfrmPostingMain::UpdateActions()
{
    const QString fileName =
        QuorvelAppClientConfigManager()->PostingConfigGroup()->GetAccountsDefaultPostingConfigFileName();
    // A name that is empty, missing on disk or that of a folder counts as no configuration and
    // gives the attention text.
    const bool exists = !fileName.isEmpty() && QFileInfo(fileName).isFile();
    StatusBar->setText(exists ? QStringLiteral("Posting Configuration: ") + fileName
                              : QStringLiteral("Attention: Please specify a valid posting configuration by clicking "
                                               "the setup button."));
    // These defaults hold when there is no file or it fails to load: Verify is then hidden and the
    // invoices command is shown.
    bool sage = false;
    bool daySheets = false;
    if (exists) {
        try {
            std::unique_ptr<TPostingConfiguration> configuration = PostingManager()->LoadConfiguration();
            actAccountsExport->setEnabled(configuration->CanExport());
            actAccountsImport->setEnabled(configuration->CanImport());
            actAccountsImportAll->setEnabled(configuration->CanImportAll());
            // The configuration's class tells whether it is for Sage; there is no flag to ask.
            sage = dynamic_cast<TSagePostingConfiguration*>(configuration.get()) != nullptr;
            daySheets = configuration->GetPostDaySheets();
        } catch (const std::exception& e) {
            MessageDlg(ExceptionMessage(e), mtError, {mbOK});
        }
    }
    actVerifyInSage->setEnabled(sage);
    actVerifyInSage->setVisible(sage);
    // Exactly one of the two is visible. A Sage configuration that posts day sheets, for example,
    // shows Verify and Day Sheets but not Invoices.
    actViewInvoices->setVisible(!daySheets);
    actViewDaySheets->setVisible(daySheets);
}

// The Sun Accounts setting is read at each show, not once in the constructor, and it governs two
// commands independently of the posting configuration.
void TfrmPostingMain::showEvent(QShowEvent* AEvent)
{
    const bool sun = QuorvelAppClientConfigManager()->SunAccountsConfigGroup()->GetSunAccountsEnabled();
    actExportDaySheets->setVisible(sun);
    actAccountingPeriods->setVisible(sun);
    TfrmQuorvelForm::showEvent(AEvent);
    // Every context's runs are seen at once.
    grdPostingLog->FullExpand();
}

void TfrmPostingMain::actViewInvoicesExecute()
{
    ShowInvoicesToPost();
}

void TfrmPostingMain::actViewDaySheetsExecute()
{
    PostingUIManager()->ShowDaySheetsPost();
}

void TfrmPostingMain::actVerifyInSageExecute()
{
    TBillingUIManager::GetInstance()->ShowPostingInvoiceList(false);
}

// The chooser's result is ignored on purpose of the refresh: its editor can save the configuration
// file even if the chooser is then cancelled, so the file is read again either way. An empty name
// skips the loading, and UpdateActions has by then put the attention text in the status line.
void TfrmPostingMain::actSetupExecute()
{
    ShowPostingConfigurationChooser();
    UpdateActions();
    if (!QuorvelAppClientConfigManager()->PostingConfigGroup()->GetAccountsDefaultPostingConfigFileName().isEmpty())
        ApplyConfiguration();
}

void TfrmPostingMain::actSQLExportExecute()
{
    ShowBrowseSQLExportTemplates();
}

void TfrmPostingMain::actNominalCodesExecute()
{
    NominalCodesUIManager()->ShowNominalCodes();
}

void TfrmPostingMain::actAccountsImportExecute()
{
    // False asks for the ordinary import; actAccountsImportAllExecute passes true for all
    // accounts.
    PostingManager()->ImportClients(false);
}

// Nothing is imported unless the user answers Yes; closing the question counts as No.
void TfrmPostingMain::actAccountsImportAllExecute()
{
    if (MessageDlg(QStringLiteral("This will import all accounts from Sage into QuorVel. Are you sure you wish to do "
                                  "this?"),
                   mtConfirmation, mbYesNo) == mrYes)
        PostingManager()->ImportClients(true);
}

void TfrmPostingMain::actAccountsExportExecute()
{
    PostingManager()->ExportClients();
}

void TfrmPostingMain::actPaymentsExecute()
{
    ShowPaymentsPosting();
}

void TfrmPostingMain::actAccountingPeriodsExecute()
{
    ShowAccountingPeriods();
}

// Queues one export per VAT number for the server; nothing is exported here.
void TfrmPostingMain::actExportDaySheetsExecute()
{
    // If queueing throws, Run shows the error and the message below is skipped. "Completed"
    // therefore means that the exports were queued, not that they have run.
    TSunAccounts::QueueDaySheetExports();
    MessageDlg(QStringLiteral("Completed"), mtInformation, {mbOK});
}

void TfrmPostingMain::actCloseExecute()
{
    // The window closes by its modal result, so code that shows it modally gets mrClose.
    SetModalResult(mrClose);
}
