/*
 * Shows the report server's list as a tree of folders and runs the chosen report there, for
 * preview or for saving to disk. LoadReportList, called on the first show, asks the server for the
 * list and creates one TReportNode beside each tree item; m_nodes owns these nodes and links a
 * tree item back to its report. The click handlers find the node through SelectedNode and send its
 * path to the server. RunReport depends neither on the tree nor on the list, so it also works on a
 * form that was never shown.
 */
#include "Source/reports/UfrmQuorvelReportViewerkbmMWClientMain.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelAppClientDataLayer.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uReportConfigGroup.h"
#include "Source/reports/kbmMWFastReportsServerClient.h"
#include "Source/reports/uPreparedPages.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmQuorvelReportViewerkbmMWClientMain::TfrmQuorvelReportViewerkbmMWClientMain(QWidget* AParent)
    : TfrmQuorvelForm(AParent)
{
    setObjectName(QStringLiteral("frmQuorvelReportViewerkbmMWClientMain"));
    SetCaption(QStringLiteral("Quorvel Report Viewer Client"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Reports"), this));
    tvReports = new QTreeWidget(this);
    tvReports->setObjectName(QStringLiteral("tvReports"));
    tvReports->setHeaderHidden(true);
    layout->addWidget(tvReports, 1);
    layout->addWidget(new QLabel(QStringLiteral("Description"), this));
    mmDescription = new QPlainTextEdit(this);
    mmDescription->setObjectName(QStringLiteral("mmDescription"));
    mmDescription->setReadOnly(true);
    mmDescription->setMaximumHeight(80);
    layout->addWidget(mmDescription);
    auto* buttons = new QHBoxLayout;
    btnShowReport = new QPushButton(QStringLiteral("&Show Report"), this);
    btnShowReport->setObjectName(QStringLiteral("btnShowReport"));
    btnShowReport->setToolTip(QStringLiteral("Click for show selected report"));
    btnExportPDF = new QPushButton(QStringLiteral("&Export to PDF"), this);
    btnExportPDF->setObjectName(QStringLiteral("btnExportPDF"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnShowReport);
    buttons->addWidget(btnExportPDF);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    lblVersion = new QLabel(QStringLiteral("Version: ") + TQuorvelApplication::GetVersion(), this);
    status->addWidget(lblVersion);
    layout->addWidget(status);
    resize(420, 520);

    // Nothing is selected yet. SelectionChanged enables both buttons once a report, not a folder,
    // becomes current.
    btnShowReport->setEnabled(false);
    btnExportPDF->setEnabled(false);
    connect(tvReports, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
    connect(tvReports, &QTreeWidget::itemDoubleClicked, this, [this] {
        // A double click on a folder is left to the tree's own expanding and collapsing.
        if (TReportNode* node = SelectedNode(); node && node->IsReport)
            ShowReportClick();
    });
    connect(btnShowReport, &QPushButton::clicked, this, &TfrmQuorvelReportViewerkbmMWClientMain::ShowReportClick);
    connect(btnExportPDF, &QPushButton::clicked, this, &TfrmQuorvelReportViewerkbmMWClientMain::ExportToPdfClick);
    SetModalResultOnClick(btnClose, mrCancel);
}

TfrmQuorvelReportViewerkbmMWClientMain::~TfrmQuorvelReportViewerkbmMWClientMain()
{
    // The nodes are plain structs that no Qt parent deletes. The tree widget still exists here,
    // because child widgets are destroyed after this body has run.
    ClearNodes();
}

// Gives each request its own client, so the variables and errors of one report do not carry over
// into the next. The connection pool is shared.
std::unique_ptr<TfrxkbmMWReportClient> TfrmQuorvelReportViewerkbmMWClientMain::NewReportClient() const
{
    auto report = std::make_unique<TfrxkbmMWReportClient>();
    report->SetConnectionPool(AppClientConnectionPool());
    report->PreviewEditable = QuorvelConfigManager()->ReportConfigGroup()->GetReportAllowEdit();
    return report;
}

void TfrmQuorvelReportViewerkbmMWClientMain::RunReport(const QString& AReportName, const QStringList& AVariableNames,
                                                       const QStringList& AVariableValues,
                                                       const QString& AEmailRecipient)
{
    // Tested before a client is created, since the loop below uses one index for both lists.
    if (AVariableNames.size() != AVariableValues.size())
        throw EfrmQuorvelReportViewerkbmMWClientMain(QStringLiteral("Parameter arrays lengths do not match."));
    const std::unique_ptr<TfrxkbmMWReportClient> report = NewReportClient();
    report->ReportName = AReportName;
    for (qsizetype i = 0; i < AVariableNames.size(); ++i)
        report->AddVariable(AVariableNames[i], AVariableValues[i]);
    // A result of 1 opens the preview and 0 throws with the collected errors; any other value
    // returns quietly with neither. ExportToPdfClick is stricter and takes everything except 1 as
    // a failure.
    const int result = report->RunOnServer();
    if (result == 1)
        PreparedPagesOutput().Preview(report->PreparedPages(), AReportName, report->PreviewEditable, AEmailRecipient);
    else if (result == 0)
        throw EfrmQuorvelReportViewerkbmMWClientMain(QStringLiteral("Unable to open report : ")
                                                     + report->Errors.join(u'\n'));
}

void TfrmQuorvelReportViewerkbmMWClientMain::ClearNodes()
{
    // The tree is cleared before the nodes are deleted. Clearing can change the current item,
    // which runs SelectionChanged and so a search through m_nodes, and the nodes must still be
    // alive for that.
    tvReports->clear();
    qDeleteAll(m_nodes);
    m_nodes.clear();
}

// Creates the node and its tree item as a pair. A null parent puts the item at the top level;
// otherwise the parent must already have its TreeNode. The tree owns the item and m_nodes the
// node, and ClearNodes ends both together.
TReportNode* TfrmQuorvelReportViewerkbmMWClientMain::AddNode(TReportNode* AParent, bool AIsReport,
                                                             const QString& ACaption, const QString& APath,
                                                             const QString& ADescription)
{
    auto* node = new TReportNode;
    node->IsReport = AIsReport;
    node->NodeCaption = ACaption;
    node->ReportPath = APath;
    node->NodeDescription = ADescription;
    node->Parent = AParent;
    node->TreeNode = AParent ? new QTreeWidgetItem(AParent->TreeNode) : new QTreeWidgetItem(tvReports);
    node->TreeNode->setText(0, ACaption);
    node->TreeNode->setIcon(0, style()->standardIcon(AIsReport ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
    m_nodes.append(node);
    return node;
}

// Returns the folder with this exact caption under this very parent, or adds it. The parent is
// part of the match, so "Monthly" under "Fleet" and "Monthly" under "Clients" stay two folders,
// while reports that share a path share one.
TReportNode* TfrmQuorvelReportViewerkbmMWClientMain::FolderNode(TReportNode* AParent, const QString& ACaption)
{
    for (TReportNode* node : m_nodes)
        if (!node->IsReport && node->Parent == AParent && node->NodeCaption == ACaption)
            return node;
    return AddNode(AParent, false, ACaption, QString(), ACaption);
}

bool TfrmQuorvelReportViewerkbmMWClientMain::LoadReportList()
{
    ClearNodes();
    const std::unique_ptr<TfrxkbmMWReportClient> report = NewReportClient();
    QStringList lines;
    try {
        // Asks for a small variable first, to learn from LastErrorCode whether the server answers
        // at all; the list is requested only after a 200.
        report->GetServerVariable(QStringLiteral("SERVER_NAME"));
        if (report->LastErrorCode != 200)
            return false;
        lines = report->GetServerVariable(QStringLiteral("SERVER_REPORTS_LIST")).split(u'\n');
    } catch (const std::exception& e) {
        report->Errors << ExceptionMessage(e);
        return false;
    }
    // The list comes as groups of three lines: caption, path, description. The test on i + 2 drops
    // an incomplete group at the end: with 7 lines the groups at 0 and 3 are read and the single
    // line at 6 is ignored.
    for (qsizetype i = 0; i + 2 < lines.size(); i += 3) {
        const QString path = lines[i + 1];
        QStringList folders = path.split(u'\\', Qt::SkipEmptyParts);
        // The last part of the path is the report itself, so a path of Fleet\Monthly\Turnover
        // makes the folders "Fleet" and "Monthly". The node keeps the whole path, as that is the
        // name later sent to the server. A path without a backslash puts the report at the top
        // level.
        if (!folders.isEmpty())
            folders.removeLast();
        TReportNode* parent = nullptr;
        for (const QString& folder : folders)
            parent = FolderNode(parent, folder);
        AddNode(parent, true, lines[i], path, lines[i + 2]);
    }
    // Runs after the whole tree is built, because a folder's child count is not final before that.
    for (TReportNode* node : m_nodes) {
        QFont font = node->TreeNode->font(0);
        font.setBold(node->TreeNode->childCount() > 0);
        node->TreeNode->setFont(0, font);
    }
    if (tvReports->topLevelItemCount() > 0) {
        tvReports->scrollToTop();
        // Making the first item current also runs SelectionChanged, which fills the description
        // and sets the buttons.
        tvReports->setCurrentItem(tvReports->topLevelItem(0));
    }
    // Errors collected on the way make this false even though the tree has been filled.
    return report->Errors.isEmpty();
}

// Matches on the tree item's address. With no current item the search finds nothing and gives
// null, which the callers test for.
TReportNode* TfrmQuorvelReportViewerkbmMWClientMain::SelectedNode() const
{
    QTreeWidgetItem* item = tvReports->currentItem();
    for (TReportNode* node : m_nodes)
        if (node->TreeNode == item)
            return node;
    return nullptr;
}

void TfrmQuorvelReportViewerkbmMWClientMain::SelectionChanged()
{
    TReportNode* node = SelectedNode();
    // A folder has no description of its own to show, so its caption stands in.
    mmDescription->setPlainText(node ? (node->IsReport ? node->NodeDescription : node->NodeCaption) : QString());
    const bool report = node && node->IsReport;
    btnShowReport->setEnabled(report);
    btnExportPDF->setEnabled(report);
}

void TfrmQuorvelReportViewerkbmMWClientMain::ShowReportClick()
{
    TReportNode* node = SelectedNode();
    if (!node || !node->IsReport)
        return;
    // Exceptions end here in a message, since Qt does not support letting them pass out of a slot
    // into its event loop.
    try {
        RunReport(node->ReportPath, {}, {}, QString());
    } catch (const std::exception& e) {
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
    }
}

// The prepared pages are PDF already: they are saved where the user says.
void TfrmQuorvelReportViewerkbmMWClientMain::ExportToPdfClick()
{
    TReportNode* node = SelectedNode();
    if (!node || !node->IsReport)
        return;
    try {
        // The report is prepared before the file name is asked for, so a failure on the server is
        // told before the user has to choose anything.
        const std::unique_ptr<TfrxkbmMWReportClient> report = NewReportClient();
        report->ReportName = node->ReportPath;
        if (report->RunOnServer() != 1)
            throw EfrmQuorvelReportViewerkbmMWClientMain(QStringLiteral("Unable to open report : ")
                                                         + report->Errors.join(u'\n'));
        TFileDialogRequest request;
        request.Save = true;
        request.Title = QStringLiteral("Export to PDF");
        request.Filter = QStringLiteral("PDF files (*.pdf)|*.pdf");
        request.DefaultExt = QStringLiteral("pdf");
        request.FileName = node->NodeCaption + QStringLiteral(".pdf");
        const QString fileName = PromptForFileName(request);
        // An empty name means no file was chosen; the prepared pages are dropped and nothing is
        // written.
        if (fileName.isEmpty())
            return;
        QFile file(fileName);
        // Opening for writing empties a file that already exists. A write shorter than the
        // prepared pages counts as a failure, just like a file that will not open.
        if (!file.open(QIODevice::WriteOnly) || file.write(report->PreparedPages()) != report->PreparedPages().size())
            throw EfrmQuorvelReportViewerkbmMWClientMain(
                QStringLiteral("Unable to write \"%1\": %2").arg(fileName, file.errorString()));
    } catch (const std::exception& e) {
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
    }
}

void TfrmQuorvelReportViewerkbmMWClientMain::showEvent(QShowEvent* AEvent)
{
    TfrmQuorvelForm::showEvent(AEvent);
    if (m_shownOnce)
        return;
    // Set before the list is loaded, so a show event that arrives while the message below is open
    // does not start a second load.
    m_shownOnce = true;
    if (!LoadReportList()) {
        MessageDlg(QStringLiteral("Unable to connect to quorvel report server, please check connection settings."),
                   mtError, {mbOK});
        SetModalResult(mrCancel);
        close();
    }
}
