/*
 * Edits one posting configuration file at a time on a form whose panels match the three kinds of
 * configuration: template, Sage and MNQ. The constructor builds the widgets and connects them, and
 * from then on the widgets hold the working state, with m_fileName as the target of a plain Save.
 * Opening runs Reset, then Fill copies the loaded configuration into the widgets; saving goes the
 * other way, with WriteToFile building a new configuration object from the widgets. A few Sage
 * settings bypass the file and are read from and written to the client configuration groups.
 * Errors end as message boxes at the outer methods, while the inner ones throw.
 */
#include "AccountingInterface/fPostingConfigEditor.h"

#include "AccountingInterface/ISageConnection.h"
#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmUtils.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each filter is a caption and a file pattern parted by a bar, in the form handed to the file
// dialog request.
const QString ConfigurationFilter = QStringLiteral("Posting Configuration|*.pc");
const QString TemplateFilter = QStringLiteral("Export Template|*.et");

// Swallows the keys typed into the version list: a version is only picked.
class TNoKeysFilter : public QObject
{
public:
    using QObject::QObject;
    // Returning true ends the delivery, so the watched combo box itself sees neither the key press
    // nor the shortcut query Qt sends ahead of it. Mouse events fall through to the base class, so
    // the list can still be opened and picked from.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::ShortcutOverride)
            return true;
        return QObject::eventFilter(AWatched, AEvent);
    }
};

// The outer handlers use this to turn a caught exception into a message, so that it does not
// travel on into Qt's event loop.
void ShowError(const QString& AText)
{
    MessageDlg(AText, mtError, {mbOK});
}

} // namespace

// Works in three stages whose order matters: the widgets are made and laid out, then the signals
// are connected, and last the values are filled in. Code that sets values may therefore count on
// every widget being there. It can throw, as the last stage asks the configuration groups and the
// posting manager; ShowPostingConfigEditor catches that.
TfrmPostingConfigEditor::TfrmPostingConfigEditor(QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    setObjectName(QStringLiteral("frmPostingConfigEditor"));
    SetCaption(QStringLiteral("Posting Configuration Editor"));

    // The action, edit and check helpers give each object the name of its member, so it can be
    // found by that name.
    const auto action = [this](const char* AName, const char* ACaption, const char* AHint) {
        auto* a = new QAction(QString::fromLatin1(ACaption), this);
        a->setObjectName(QString::fromLatin1(AName));
        a->setToolTip(QString::fromLatin1(AHint));
        return a;
    };
    actNew = action("actNew", "&New", "New Posting Configuration");
    actOpen = action("actOpen", "&Open", "Open Posting Configuration");
    actSave = action("actSave", "&Save", "Save Posting Configuration");
    actSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    actSaveAs = action("actSaveAs", "Save &As...", "Save Posting Configuration As..");
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : {actNew, actOpen, actSave, actSaveAs})
        toolBar->addAction(a);
    // Adding the action to the form as well ties Ctrl+S to the window itself and not just to the
    // tool bar's button.
    addAction(actSave);

    // Edits start as children of the form and move to another parent when a layout of that parent
    // takes them in. FTPEnabledChanged depends on this move to find the FTP edits inside their
    // group box.
    const auto edit = [this](const char* AName) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        return e;
    };
    const auto check = [this](const char* AName, const char* ACaption) {
        auto* c = new QCheckBox(QString::fromLatin1(ACaption), this);
        c->setObjectName(QString::fromLatin1(AName));
        return c;
    };
    // An edit with its "..." button, named after the edit.
    const auto withButton = [this](QLineEdit* AEdit, std::function<void()> AClicked) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* button = new QToolButton(row);
        // The first three letters of the edit's name are cut and replaced: edtSageDataPath gives
        // btnSageDataPath. An edit passed in here must therefore have a three-letter prefix.
        button->setObjectName(QStringLiteral("btn") + AEdit->objectName().mid(3));
        button->setText(QStringLiteral("..."));
        layout->addWidget(AEdit, 1);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, std::move(AClicked));
        return row;
    };
    // The outer lambda may capture by reference because it is called within the constructor alone.
    // The inner one runs on later clicks, so it holds copies of the edit pointer and the title;
    // references there would dangle once the constructor has returned.
    const auto folderRow = [&](QFormLayout* AForm, const char* ALabel, QLineEdit* AEdit, const QString& ATitle) {
        AForm->addRow(QString::fromLatin1(ALabel), withButton(AEdit, [this, AEdit, ATitle] {
                          BrowseFolder(AEdit, ATitle);
                      }));
    };
    const auto fileRow = [&](QFormLayout* AForm, const char* ALabel, QLineEdit* AEdit, const QString& AFilter) {
        AForm->addRow(QString::fromLatin1(ALabel), withButton(AEdit, [this, AEdit, AFilter] {
                          BrowseFile(AEdit, AFilter);
                      }));
    };

    // The three radio buttons exclude each other because they share the form as parent. Moving one
    // into a container of its own would end that, and both ShowTarget and WriteToFile count on
    // exactly one being checked.
    rbTemplateConfiguration = new QRadioButton(QStringLiteral("&Template Configuration"), this);
    rbTemplateConfiguration->setObjectName(QStringLiteral("rbTemplateConfiguration"));
    rbSageConfiguration = new QRadioButton(QStringLiteral("&Sage Configuration"), this);
    rbSageConfiguration->setObjectName(QStringLiteral("rbSageConfiguration"));
    rbMNQConfiguration = new QRadioButton(QStringLiteral("&MNQ Configuration"), this);
    rbMNQConfiguration->setObjectName(QStringLiteral("rbMNQConfiguration"));
    // The user is not offered this target, but Fill still checks the hidden button when the opened
    // file holds an MNQ configuration, and WriteToFile then saves that kind again.
    rbMNQConfiguration->setVisible(false);
    // Checked before the signals are connected, so no handler runs here; the constructor calls
    // ShowTarget itself at its end.
    rbTemplateConfiguration->setChecked(true);
    cbImportAllData = check("cbImportAllData", "&Import All Data (excluding Credit Limit and Balance)");
    cbImportBalanceAndCreditLimit = check("cbImportBalanceAndCreditLimit", "&Import Balance And Credit Limit Data");
    cbPostDaySheets = check("cbPostDaySheets", "&Post Day Sheets");

    // This group stands outside the three target panels, since the SQL template settings are read
    // and saved for each kind of configuration.
    auto* sqlGroup = new QGroupBox(QStringLiteral("SQL Template Export"), this);
    auto* sqlForm = new QFormLayout(sqlGroup);
    edtSQLTemplatesPath = edit("edtSQLTemplatesPath");
    edtSQLTemplateExportFolderPath = edit("edtSQLTemplateExportFolderPath");
    edtSQLTemplateExportArchiveFolderPath = edit("edtSQLTemplateExportArchiveFolderPath");
    folderRow(sqlForm, "SQL Templates Path:", edtSQLTemplatesPath, QStringLiteral("SQL Templates Path"));
    folderRow(sqlForm, "Export Folder Path:", edtSQLTemplateExportFolderPath, QStringLiteral("SQL Export Folder Path"));
    folderRow(sqlForm, "Export Archive Folder Path:", edtSQLTemplateExportArchiveFolderPath,
              QStringLiteral("SQL Export Archive Folder Path"));

    // --- template panel
    pnlTemplatePostingConfiguration = new QWidget(this);
    pnlTemplatePostingConfiguration->setObjectName(QStringLiteral("pnlTemplatePostingConfiguration"));
    pcTemplatePaths = new QTabWidget(pnlTemplatePostingConfiguration);
    pcTemplatePaths->setObjectName(QStringLiteral("pcTemplatePaths"));
    const QString dateHint = QStringLiteral("Folders may hold the date tag <%date:format%>");
    auto* required = new QWidget(pcTemplatePaths);
    auto* requiredForm = new QFormLayout(required);
    edtTemplateAccountsTemplatePath = edit("edtTemplateAccountsTemplatePath");
    edtTemplateInvoicesTemplatePath = edit("edtTemplateInvoicesTemplatePath");
    edtTemplateImportFolderPath = edit("edtTemplateImportFolderPath");
    edtTemplateExportFolderPath = edit("edtTemplateExportFolderPath");
    edtTemplateExportArchiveFolderPath = edit("edtTemplateExportArchiveFolderPath");
    edtTemplateExportFileManifestPath = edit("edtTemplateExportFileManifestPath");
    fileRow(requiredForm, "Accounts Template Path:", edtTemplateAccountsTemplatePath, TemplateFilter);
    fileRow(requiredForm, "Invoices Template Path:", edtTemplateInvoicesTemplatePath, TemplateFilter);
    folderRow(requiredForm, "Import Folder Path:", edtTemplateImportFolderPath, QStringLiteral("Import Folder Path"));
    folderRow(requiredForm, "Export Folder Path:", edtTemplateExportFolderPath, QStringLiteral("Export Folder Path"));
    folderRow(requiredForm, "Export Archive Folder Path:", edtTemplateExportArchiveFolderPath,
              QStringLiteral("Export Archive Folder Path"));
    fileRow(requiredForm, "Export File Manifest Path:", edtTemplateExportFileManifestPath, QString());
    // Escaping makes the label show the angle brackets of the date tag as text. Unescaped, Qt
    // could take the tag for markup and drop it from view.
    auto* requiredHint = new QLabel(dateHint.toHtmlEscaped(), required);
    requiredHint->setObjectName(QStringLiteral("lblRequiredDateTag"));
    requiredForm->addRow(requiredHint);
    cbExportInvoiceLines = check("cbExportInvoiceLines", "&Export Invoice Lines");
    cbSplitCreditNoteFromInvoice = check("cbSplitCreditNoteFromInvoice", "Split Credit Note From Invoice");
    cbMergeInvoiceNominalCodes = check("cbMergeInvoiceNominalCodes", "Merge Invoice Nominal Codes");
    requiredForm->addRow(cbExportInvoiceLines);
    requiredForm->addRow(cbSplitCreditNoteFromInvoice);
    requiredForm->addRow(cbMergeInvoiceNominalCodes);
    pcTemplatePaths->addTab(required, QStringLiteral("&Required"));
    auto* optional = new QWidget(pcTemplatePaths);
    auto* optionalForm = new QFormLayout(optional);
    edtAccountInvoicesTemplatePath = edit("edtAccountInvoicesTemplatePath");
    edtAccountInvoiceExportFolderPath = edit("edtAccountInvoiceExportFolderPath");
    edtAccountInvoiceExportArchiveFolderPath = edit("edtAccountInvoiceExportArchiveFolderPath");
    edtPaymentsTemplatePath = edit("edtPaymentsTemplatePath");
    edtPaymentsExportFolderPath = edit("edtPaymentsExportFolderPath");
    edtPaymentsExportArchiveFolderPath = edit("edtPaymentsExportArchiveFolderPath");
    fileRow(optionalForm, "Account Invoices Template:", edtAccountInvoicesTemplatePath, TemplateFilter);
    folderRow(optionalForm, "Acc Invoice Export Folder:", edtAccountInvoiceExportFolderPath,
              QStringLiteral("Account Invoice Export Folder Path"));
    folderRow(optionalForm, "Acc Invoice Export Archive:", edtAccountInvoiceExportArchiveFolderPath,
              QStringLiteral("Account Invoice Export Archive Folder Path"));
    fileRow(optionalForm, "Payments Template Path:", edtPaymentsTemplatePath, TemplateFilter);
    folderRow(optionalForm, "Payments Export Folder:", edtPaymentsExportFolderPath,
              QStringLiteral("Payments Export Folder Path"));
    folderRow(optionalForm, "Payments Export Achive:", edtPaymentsExportArchiveFolderPath,
              QStringLiteral("Payments Export Archive Folder Path"));
    auto* optionalHint = new QLabel(dateHint.toHtmlEscaped(), optional);
    optionalHint->setObjectName(QStringLiteral("lblOptionalDateTag"));
    optionalForm->addRow(optionalHint);
    pcTemplatePaths->addTab(optional, QStringLiteral("&Optional"));
    // The box sits beside the FTP group, not in it, because FTPEnabledChanged disables everything
    // inside the group and would otherwise lock the switch that turns it on again.
    cbFTPExportedInvoices = check("cbFTPExportedInvoices", "&FTP Exported Invoices");
    gbInvoiceFTP = new QGroupBox(pnlTemplatePostingConfiguration);
    gbInvoiceFTP->setObjectName(QStringLiteral("gbInvoiceFTP"));
    auto* ftpForm = new QFormLayout(gbInvoiceFTP);
    edtInvoiceFTPHost = edit("edtInvoiceFTPHost");
    edtInvoiceFTPPath = edit("edtInvoiceFTPPath");
    edtInvoiceFTPPort = edit("edtInvoiceFTPPort");
    edtInvoiceFTPPort->setMaxLength(5);
    // The pattern allows zero digits on purpose of the leave handler: QLineEdit holds back
    // editingFinished while its text is not acceptable, so an empty field must pass for PortLeft
    // to turn it into 0. Five digits still admit numbers above the port range, such as 99999,
    // which PortValue brings down to 65535.
    edtInvoiceFTPPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edtInvoiceFTPPort));
    edtInvoiceFTPUserName = edit("edtInvoiceFTPUserName");
    edtInvoiceFTPUserPassword = edit("edtInvoiceFTPUserPassword");
    edtInvoiceFTPUserPassword->setEchoMode(QLineEdit::Password);
    ftpForm->addRow(QStringLiteral("FTP Host:"), edtInvoiceFTPHost);
    ftpForm->addRow(QStringLiteral("FTP Path:"), edtInvoiceFTPPath);
    ftpForm->addRow(QStringLiteral("FTP Port:"), edtInvoiceFTPPort);
    ftpForm->addRow(QStringLiteral("FTP User Name:"), edtInvoiceFTPUserName);
    ftpForm->addRow(QStringLiteral("FTP User Password:"), edtInvoiceFTPUserPassword);
    auto* templateLayout = new QVBoxLayout(pnlTemplatePostingConfiguration);
    templateLayout->setContentsMargins(0, 0, 0, 0);
    templateLayout->addWidget(pcTemplatePaths);
    templateLayout->addWidget(cbFTPExportedInvoices);
    templateLayout->addWidget(gbInvoiceFTP);

    // --- Sage panel
    pnlSagePostingConfiguration = new QWidget(this);
    pnlSagePostingConfiguration->setObjectName(QStringLiteral("pnlSagePostingConfiguration"));
    auto* connection = new QGroupBox(QStringLiteral("Sage Connection Settings"), pnlSagePostingConfiguration);
    auto* connectionForm = new QFormLayout(connection);
    edtSageDataPath = edit("edtSageDataPath");
    edtSageUserName = edit("edtSageUserName");
    edtSagePassword = edit("edtSagePassword");
    edtSagePassword->setEchoMode(QLineEdit::Password);
    cmbSageVersion = new QComboBox(this);
    cmbSageVersion->setObjectName(QStringLiteral("cmbSageVersion"));
    // Fills 23 entries in rising order, so an entry's index is its version less 6: version 18 is
    // at index 12 and version 28 at index 22. Reset takes the last entry as the default, so a
    // newer version belongs at the end.
    for (int v = 6; v <= 28; ++v)
        cmbSageVersion->addItem(QString::number(v));
    // The combo box is the filter's parent and frees it.
    cmbSageVersion->installEventFilter(new TNoKeysFilter(cmbSageVersion));
    // Gets its text at the end of the constructor and is shown only if the database holds an
    // override path.
    lblDataPathOveride = new QLabel(this);
    lblDataPathOveride->setObjectName(QStringLiteral("lblDataPathOveride"));
    lblDataPathOveride->setWordWrap(true);
    btnTestSageConnection = new QPushButton(QStringLiteral("&Test Connection"), this);
    btnTestSageConnection->setObjectName(QStringLiteral("btnTestSageConnection"));
    folderRow(connectionForm, "Data Path", edtSageDataPath, QStringLiteral("Sage Data Path"));
    connectionForm->addRow(QStringLiteral("User Name"), edtSageUserName);
    connectionForm->addRow(QStringLiteral("Password"), edtSagePassword);
    connectionForm->addRow(QStringLiteral("Sage Version"), cmbSageVersion);
    connectionForm->addRow(lblDataPathOveride);
    connectionForm->addRow(btnTestSageConnection);
    auto* general = new QGroupBox(QStringLiteral("General Settings"), pnlSagePostingConfiguration);
    auto* generalForm = new QFormLayout(general);
    // The settings in this group have two homes. ckAutoCreateAccounts and the field name edits are
    // saved in the posting configuration file; the other four boxes and the cash account prefix
    // belong to the client configuration and go through LoadInstallationSettings and
    // WriteInstallationSettings.
    chkSagePerformAfterPostInvoicePostedCheck =
        check("chkSagePerformAfterPostInvoicePostedCheck", "Check Invoice Posted after Post");
    ckMergeNominalsForConsolidateInvoice =
        check("ckMergeNominalsForConsolidateInvoice", "Merge Nominals For Consolidate Invoice");
    ckUseCustomerOrderNo = check("ckUseCustomerOrderNo", "Post to Customer Order No");
    ckUseCustomerOrderNo->setToolTip(QStringLiteral("This will allow an order number upto 60 characters long"));
    ckAutoCreateAccounts = check("ckAutoCreateAccounts", "Auto Create Accounts");
    ckCreateSageAccountForCashCustomers =
        check("ckCreateSageAccountForCashCustomers", "Create Sage Account for Cash Customers");
    edCashAccountPrefix = edit("edCashAccountPrefix");
    // The limit also holds for text set by code, so a stored prefix of more than three characters
    // is shown cut to three.
    edCashAccountPrefix->setMaxLength(3);
    edtSageInvoiceItemDescriptionFields = edit("edtSageInvoiceItemDescriptionFields");
    edtSageInvoiceItemExtOrderRefFields = edit("edtSageInvoiceItemExtOrderRefFields");
    edtSageInvoiceItemDeptNumberFields = edit("edtSageInvoiceItemDeptNumberFields");
    edtSageInvoiceItemTextFields = edit("edtSageInvoiceItemTextFields");
    for (QCheckBox* c : {chkSagePerformAfterPostInvoicePostedCheck, ckMergeNominalsForConsolidateInvoice,
                         ckUseCustomerOrderNo, ckAutoCreateAccounts, ckCreateSageAccountForCashCustomers})
        generalForm->addRow(c);
    generalForm->addRow(QStringLiteral("Cash Account Prefix"), edCashAccountPrefix);
    generalForm->addRow(QStringLiteral("Sage Invoice Item Description Fieldnames"),
                        edtSageInvoiceItemDescriptionFields);
    generalForm->addRow(QStringLiteral("Sage Invoice Item Ext Order Ref Fieldnames"),
                        edtSageInvoiceItemExtOrderRefFields);
    generalForm->addRow(QStringLiteral("Sage Invoice Item Dept Number Fieldnames"), edtSageInvoiceItemDeptNumberFields);
    generalForm->addRow(QStringLiteral("Sage Invoice Item Text Fieldnames"), edtSageInvoiceItemTextFields);
    // Usable only while nominals are not merged for consolidated invoices: the toggle handler and
    // LoadInstallationSettings both set its enabled state to the opposite of that box.
    lcgConsolidated = new QGroupBox(QStringLiteral("Consolidated Invoicing"), general);
    lcgConsolidated->setObjectName(QStringLiteral("lcgConsolidated"));
    auto* consolidatedForm = new QFormLayout(lcgConsolidated);
    edtConsolidatedInvoiceDescriptionFields = edit("edtConsolidatedInvoiceDescriptionFields");
    edtConsolidatedInvoiceItemTextFields = edit("edtConsolidatedInvoiceItemTextFields");
    consolidatedForm->addRow(QStringLiteral("Consolidated Invoice Sage Invoice Description Fieldnames"),
                             edtConsolidatedInvoiceDescriptionFields);
    consolidatedForm->addRow(QStringLiteral("Consolidated Invoice Sage Invoice Item Text Fieldnames"),
                             edtConsolidatedInvoiceItemTextFields);
    generalForm->addRow(lcgConsolidated);
    auto* sageLayout = new QVBoxLayout(pnlSagePostingConfiguration);
    sageLayout->setContentsMargins(0, 0, 0, 0);
    sageLayout->addWidget(connection);
    sageLayout->addWidget(general);

    // --- customer-specific panel
    pnlMNQExport = new QWidget(this);
    pnlMNQExport->setObjectName(QStringLiteral("pnlMNQExport"));
    auto* mnqForm = new QFormLayout(pnlMNQExport);
    edtMNQImportFolderPath = edit("edtMNQImportFolderPath");
    edtMNQExportFolderPath = edit("edtMNQExportFolderPath");
    folderRow(mnqForm, "Import Folder Path:", edtMNQImportFolderPath, QStringLiteral("Import Folder Path"));
    folderRow(mnqForm, "Export Folder Path:", edtMNQExportFolderPath, QStringLiteral("Export Folder Path"));

    auto* targets = new QHBoxLayout;
    targets->addWidget(rbTemplateConfiguration);
    targets->addWidget(rbSageConfiguration);
    targets->addWidget(rbMNQConfiguration);
    targets->addStretch(1);
    // All three panels are stacked in this one box, and ShowTarget leaves just one of them
    // visible, so the box seems to change its content.
    auto* panels = new QGroupBox(this);
    panels->setObjectName(QStringLiteral("gbConfiguration"));
    auto* panelsLayout = new QVBoxLayout(panels);
    panelsLayout->addWidget(pnlTemplatePostingConfiguration);
    panelsLayout->addWidget(pnlSagePostingConfiguration);
    panelsLayout->addWidget(pnlMNQExport);
    auto* layout = new QVBoxLayout(this);
    // Set as the layout's menu bar, the tool bar lies along the top edge, outside the layout's
    // margins.
    layout->setMenuBar(toolBar);
    layout->addLayout(targets);
    layout->addWidget(cbImportAllData);
    layout->addWidget(cbImportBalanceAndCreditLimit);
    layout->addWidget(cbPostDaySheets);
    layout->addWidget(sqlGroup);
    layout->addWidget(panels, 1);
    resize(720, 760);

    connect(actNew, &QAction::triggered, this, [this] { New(); });
    connect(actOpen, &QAction::triggered, this, [this] { Open(); });
    connect(actSave, &QAction::triggered, this, [this] { Save(); });
    connect(actSaveAs, &QAction::triggered, this, [this] { SaveAs(); });
    for (QRadioButton* rb : {rbTemplateConfiguration, rbSageConfiguration, rbMNQConfiguration})
        connect(rb, &QRadioButton::toggled, this, [this](bool AChecked) {
            // A change of target makes two buttons toggle, the one going off and the one coming
            // on. Acting on the checked one alone runs ShowTarget once, when the new choice
            // already stands.
            if (AChecked)
                ShowTarget();
        });
    for (QCheckBox* box : {cbImportAllData, cbImportBalanceAndCreditLimit})
        connect(box, &QCheckBox::toggled, this, [this, box](bool AChecked) {
            // Ticking a box cannot break the rule that one import type is on, so only clearing one
            // needs the check.
            if (!AChecked)
                ImportTypeUnchecked(box);
        });
    connect(cbFTPExportedInvoices, &QCheckBox::toggled, this, [this] { FTPEnabledChanged(); });
    connect(edtInvoiceFTPPort, &QLineEdit::editingFinished, this, [this] { PortLeft(); });
    connect(ckMergeNominalsForConsolidateInvoice, &QCheckBox::toggled, this,
            [this](bool AChecked) { lcgConsolidated->setEnabled(!AChecked); });
    // Only a version the user picks warns, never one an opened file sets.
    connect(cmbSageVersion, &QComboBox::activated, this, [this](int AIndex) {
        if (cmbSageVersion->itemText(AIndex) == QLatin1String("18"))
            MessageDlg(QStringLiteral("Please contact Quorvel Support before posting to Sage 2012 (Sage v18).\n"
                                      "There has been an update to the Sage Software which needs to be installed."),
                       mtWarning, {mbOK});
    });
    connect(btnTestSageConnection, &QPushButton::clicked, this, [this] {
        // TestSageConnection reports failure by throwing, and this click handler is the last place
        // to catch it before Qt's event loop.
        try {
            TestSageConnection();
        } catch (const std::exception& e) {
            ShowError(ExceptionMessage(e));
        }
    });

    // From here the form gets its starting values. The handlers are already connected, so a box
    // that changes state here brings its dependent widgets along.
    Reset();
    ShowTarget();
    LoadInstallationSettings();
    // The path is looked up for the current site and only displayed. The connection test and the
    // saved file both take the path from edtSageDataPath.
    const QString overridePath = PostingManager()->GetAccountsDataPath(QuorvelApplication()->GetCurrentSiteID());
    lblDataPathOveride->setText(
        QStringLiteral("*Please note that the following sage override path has been specified in the database: ") +
        overridePath);
    lblDataPathOveride->setVisible(!overridePath.isEmpty());
}

// The widgets, actions and the key filter are all freed through their Qt parents, so nothing is
// deleted by hand.
TfrmPostingConfigEditor::~TfrmPostingConfigEditor() = default;

// Puts the form into the state of a new, unnamed configuration. The chosen target is left alone,
// so New on the Sage panel stays on the Sage panel. OpenFile calls this first, so these defaults
// are what shows where a file supplies no value.
void TfrmPostingConfigEditor::Reset()
{
    // With no file name, the next Save goes through SaveAs and asks for one.
    m_fileName.clear();
    {
        // The first box is ticked before the second is cleared, so at no moment are both off. The
        // blocked signals keep ImportTypeUnchecked out of a change the user did not make.
        const QSignalBlocker a(cbImportAllData), b(cbImportBalanceAndCreditLimit);
        cbImportAllData->setChecked(true);
        cbImportBalanceAndCreditLimit->setChecked(false);
    }
    cbPostDaySheets->setChecked(false);
    {
        const QSignalBlocker v(cmbSageVersion);
        // The last entry is the highest version in the list, 28.
        cmbSageVersion->setCurrentIndex(cmbSageVersion->count() - 1);
    }
    // edtInvoiceFTPPort is missing from this list because it gets a default of its own below
    // instead of being emptied.
    for (QLineEdit* e : {edtSageDataPath, edtSageUserName, edtSagePassword, edtTemplateAccountsTemplatePath,
                         edtTemplateInvoicesTemplatePath, edtTemplateImportFolderPath, edtTemplateExportFolderPath,
                         edtTemplateExportArchiveFolderPath, edtTemplateExportFileManifestPath,
                         edtAccountInvoicesTemplatePath, edtAccountInvoiceExportFolderPath,
                         edtAccountInvoiceExportArchiveFolderPath, edtPaymentsTemplatePath, edtPaymentsExportFolderPath,
                         edtPaymentsExportArchiveFolderPath, edtInvoiceFTPHost, edtInvoiceFTPPath,
                         edtInvoiceFTPUserName, edtInvoiceFTPUserPassword, edtMNQImportFolderPath,
                         edtMNQExportFolderPath, edtSQLTemplatesPath, edtSQLTemplateExportFolderPath,
                         edtSQLTemplateExportArchiveFolderPath})
        e->clear();
    cbExportInvoiceLines->setChecked(true);
    cbSplitCreditNoteFromInvoice->setChecked(false);
    cbMergeInvoiceNominalCodes->setChecked(false);
    cbFTPExportedInvoices->setChecked(false);
    // Called directly because toggled is sent only on a change of state. On the first run the box
    // is already off, so no signal would come and the FTP edits would stay enabled.
    FTPEnabledChanged();
    // 21 is the standard FTP control port.
    edtInvoiceFTPPort->setText(QStringLiteral("21"));
}

// Derives all visibility from the radio buttons and keeps no state, so it can be called at any
// time and as often as needed.
void TfrmPostingConfigEditor::ShowTarget()
{
    const bool mnq = rbMNQConfiguration->isChecked();
    pnlTemplatePostingConfiguration->setVisible(rbTemplateConfiguration->isChecked());
    pnlSagePostingConfiguration->setVisible(rbSageConfiguration->isChecked());
    pnlMNQExport->setVisible(mnq);
    // The import boxes are merely hidden for MNQ. They keep their values, and WriteToFile still
    // writes them for that target.
    cbImportAllData->setVisible(!mnq);
    cbImportBalanceAndCreditLimit->setVisible(!mnq);
}

// Reads the settings that belong to the installation and not to a posting file. It runs at start
// and again whenever Fill loads a Sage configuration, so opening such a file replaces any unsaved
// changes to these fields with the stored values.
void TfrmPostingConfigEditor::LoadInstallationSettings()
{
    TPostingConfigGroup* posting = QuorvelAppClientConfigManager()->PostingConfigGroup();
    TClientDetailsSettingsConfigGroup* clients = QuorvelAppClientConfigManager()->ClientDetailsSettingsConfigGroup();
    chkSagePerformAfterPostInvoicePostedCheck->setChecked(posting->GetPostingSageDoAfterPostCheck());
    ckMergeNominalsForConsolidateInvoice->setChecked(posting->GetPostingMergeNominalsForConsoldiatedInvoice());
    ckUseCustomerOrderNo->setChecked(posting->GetSageUseCustomerOrderNo());
    ckCreateSageAccountForCashCustomers->setChecked(clients->GetClientAccountRefEnabled());
    edCashAccountPrefix->setText(clients->GetClientAccountRefPrefix());
    // Set here as well as in the toggle handler, because setChecked sends no signal when the box
    // already has the loaded value.
    lcgConsolidated->setEnabled(!ckMergeNominalsForConsolidateInvoice->isChecked());
}

// The counterpart of LoadInstallationSettings; a setting added to one must be added to the other.
// WriteToFile calls it for a Sage configuration only, so saving a template or MNQ file leaves
// these settings as they are.
void TfrmPostingConfigEditor::WriteInstallationSettings()
{
    TPostingConfigGroup* posting = QuorvelAppClientConfigManager()->PostingConfigGroup();
    TClientDetailsSettingsConfigGroup* clients = QuorvelAppClientConfigManager()->ClientDetailsSettingsConfigGroup();
    posting->SetPostingSageDoAfterPostCheck(chkSagePerformAfterPostInvoicePostedCheck->isChecked());
    posting->SetPostingMergeNominalsForConsoldiatedInvoice(ckMergeNominalsForConsolidateInvoice->isChecked());
    posting->SetSageUseCustomerOrderNo(ckUseCustomerOrderNo->isChecked());
    clients->SetClientAccountRefEnabled(ckCreateSageAccountForCashCustomers->isChecked());
    clients->SetClientAccountRefPrefix(edCashAccountPrefix->text());
}

// Enables or disables each widget inside the group, labels included, and not the group box itself.
// The search covers all levels, so a new FTP row added to the group's form is handled without any
// change here.
void TfrmPostingConfigEditor::FTPEnabledChanged()
{
    const bool enabled = cbFTPExportedInvoices->isChecked();
    for (QWidget* w : gbInvoiceFTP->findChildren<QWidget*>())
        w->setEnabled(enabled);
}

// Keeps the rule that at least one import type is on; both together are allowed. If both are off,
// AChanged is ticked again before the exception leaves, so whoever catches it finds the form in a
// valid state. AChanged should be the box just cleared, as that is the one restored.
void TfrmPostingConfigEditor::CheckImportTypes(QCheckBox* AChanged)
{
    if (cbImportAllData->isChecked() || cbImportBalanceAndCreditLimit->isChecked())
        return;
    {
        // Without the blocker, ticking the box again would send toggled to the connected handlers
        // in the middle of the check.
        const QSignalBlocker blocker(AChanged);
        AChanged->setChecked(true);
    }
    throw EPostingConfigEditorException(QStringLiteral("At least one data export type must be selected."));
}

// The form of the check used by the signal handler. If the user clears cbImportAllData while
// cbImportBalanceAndCreditLimit is off, the first box comes back ticked and the message is shown.
void TfrmPostingConfigEditor::ImportTypeUnchecked(QCheckBox* AChanged)
{
    try {
        CheckImportTypes(AChanged);
    } catch (const std::exception& e) {
        ShowError(ExceptionMessage(e));
    }
}

void TfrmPostingConfigEditor::New()
{
    Reset();
}

void TfrmPostingConfigEditor::Open()
{
    TFileDialogRequest request;
    request.Filter = ConfigurationFilter;
    request.DefaultExt = QStringLiteral("pc");
    const QString fileName = PromptForFileName(request);
    // An empty name means the dialog was left without a choice, and the form stays untouched.
    if (!fileName.isEmpty())
        OpenFile(fileName);
}

// Shows any error itself and returns false, so callers need not catch anything. Reset runs before
// the file is read, so values of the configuration open before do not mix with those of the new
// one, and m_fileName stays empty until Fill has finished.
bool TfrmPostingConfigEditor::OpenFile(const QString& AFileName)
{
    Reset();
    try {
        Fill(AFileName);
    } catch (const EPostingConfigEditorException& e) {
        // The import rule leaves the boxes as it set them; nothing more of the file is shown.
        ShowError(ExceptionMessage(e));
        // Fill stopped before it set m_fileName, so a Save after this asks for a name and does not
        // overwrite the file that broke the rule.
        return false;
    } catch (const std::exception& e) {
        ShowError(ExceptionMessage(e));
        // The failure may have come with part of the file already in the widgets, so the form goes
        // back to its defaults.
        Reset();
        return false;
    }
    return true;
}

// Copies a loaded configuration into the widgets. The concrete class of the loaded object, not the
// current radio button, decides which target is selected and which fields are filled. It throws on
// failure and leaves the clean-up to OpenFile, which must have called Reset before.
void TfrmPostingConfigEditor::Fill(const QString& AFileName)
{
    std::unique_ptr<TPostingConfiguration> configuration = OpenPostingConfiguration(AFileName);
    // Sets a box with its signals blocked and then checks the rule directly, so that a breach
    // comes out as an exception that stops the loading. Through the signal, ImportTypeUnchecked
    // would show the message and the loading would carry on.
    const auto setImport = [this](QCheckBox* ABox, bool AValue) {
        {
            const QSignalBlocker blocker(ABox);
            ABox->setChecked(AValue);
        }
        CheckImportTypes(ABox);
    };
    // Ticked first as a placeholder, because the rule is checked after each single step. Take a
    // file with all data off and balance on: Reset left all data on and balance off, so clearing
    // the first would throw although the file is valid. With the placeholder it passes. If the
    // file has both off, the last step throws and leaves the balance box ticked.
    setImport(cbImportBalanceAndCreditLimit, true);
    setImport(cbImportAllData, configuration->GetImportAllDataExceptBalanceAndCreditLimit());
    setImport(cbImportBalanceAndCreditLimit, configuration->GetImportOnlyBalanceAndCreditLimit());
    cbPostDaySheets->setChecked(configuration->GetPostDaySheets());
    TSQLTemplatePostingConfiguration* sql = configuration->GetSQLTemplateConfiguration();
    edtSQLTemplatesPath->setText(sql->GetSQLTemplatesPath());
    edtSQLTemplateExportFolderPath->setText(sql->GetExportDirectory());
    edtSQLTemplateExportArchiveFolderPath->setText(sql->GetExportDirectoryArchive());
    // Each cast gives null unless the object is of that class, so one branch at most runs.
    // Selecting the radio button also triggers ShowTarget if the target changes.
    if (auto* sage = dynamic_cast<TSagePostingConfiguration*>(configuration.get())) {
        rbSageConfiguration->setChecked(true);
        edtSageUserName->setText(sage->GetSageUserName());
        edtSagePassword->setText(sage->GetSagePassword());
        edtSageDataPath->setText(sage->GetSageDataPath());
        const int index = cmbSageVersion->findText(QString::number(sage->GetSageVersion()));
        const QSignalBlocker v(cmbSageVersion);
        // A version outside the list gives index -1 and is passed over, which leaves the default
        // of 28 set by Reset.
        if (index >= 0)
            cmbSageVersion->setCurrentIndex(index);
        edtSageInvoiceItemDescriptionFields->setText(sage->GetSageInvoiceItemDescriptionFields());
        edtSageInvoiceItemExtOrderRefFields->setText(sage->GetSageInvoiceItemExtOrderRefFields());
        edtSageInvoiceItemDeptNumberFields->setText(sage->GetSageInvoiceItemDeptCodeFields());
        edtSageInvoiceItemTextFields->setText(sage->GetSageInvoiceItemTextFields());
        edtConsolidatedInvoiceDescriptionFields->setText(sage->GetConsolidatedInvoiceSageInvoiceItemDescriptionFields());
        edtConsolidatedInvoiceItemTextFields->setText(sage->GetConsolidatedInvoiceSageInvoiceItemTextFields());
        ckAutoCreateAccounts->setChecked(sage->GetAutoCreateAccounts());
        // These values are not in the file, so they are read afresh from the client configuration.
        LoadInstallationSettings();
    } else if (auto* templ = dynamic_cast<TTemplatePostingConfiguration*>(configuration.get())) {
        rbTemplateConfiguration->setChecked(true);
        edtTemplateAccountsTemplatePath->setText(templ->GetTemplateAccountsTemplatePath());
        edtTemplateInvoicesTemplatePath->setText(templ->GetTemplateInvoicesTemplatePath());
        edtTemplateImportFolderPath->setText(templ->GetImportDirectory());
        edtTemplateExportFolderPath->setText(templ->GetExportDirectory());
        edtTemplateExportArchiveFolderPath->setText(templ->GetExportDirectoryArchive());
        edtTemplateExportFileManifestPath->setText(templ->GetTemplateExportFileManifestPath());
        cbExportInvoiceLines->setChecked(templ->GetExportInvoiceLines());
        cbSplitCreditNoteFromInvoice->setChecked(templ->GetSplitInvoiceCreditNote());
        cbMergeInvoiceNominalCodes->setChecked(templ->GetMergeNominalCodes());
        edtAccountInvoicesTemplatePath->setText(templ->GetInvoiceAccountClientsTemplatePath());
        edtAccountInvoiceExportFolderPath->setText(templ->GetAccountInvoiceExportPath());
        edtAccountInvoiceExportArchiveFolderPath->setText(templ->GetAccountInvoiceExportArchivePath());
        edtPaymentsTemplatePath->setText(templ->GetPaymentsTemplatePath());
        edtPaymentsExportFolderPath->setText(templ->GetPaymentExportPath());
        edtPaymentsExportArchiveFolderPath->setText(templ->GetPaymentExportArchivePath());
        TFTPSettings* ftp = templ->GetFTPSettings();
        edtInvoiceFTPHost->setText(ftp->GetFTPHost());
        edtInvoiceFTPPath->setText(ftp->GetFTPHostPath());
        edtInvoiceFTPPort->setText(QString::number(ftp->GetFTPPort()));
        edtInvoiceFTPUserName->setText(ftp->GetFTPUserID());
        edtInvoiceFTPUserPassword->setText(ftp->GetFTPPassword());
        cbFTPExportedInvoices->setChecked(ftp->GetFTPEnabled());
        FTPEnabledChanged();
    } else if (auto* mnq = dynamic_cast<TMNQPostingConfiguration*>(configuration.get())) {
        rbMNQConfiguration->setChecked(true);
        edtMNQExportFolderPath->setText(mnq->GetExportDirectory());
        edtMNQImportFolderPath->setText(mnq->GetImportDirectory());
    }
    // Called even if the target did not change, since a radio button that was already checked
    // sends no signal.
    ShowTarget();
    // Set last, so that only a file read to its end becomes the target of Save.
    m_fileName = AFileName;
}

// The result of WriteToFile is not needed here, as it has already shown any error and the file
// name stays the same either way.
void TfrmPostingConfigEditor::Save()
{
    if (m_fileName.isEmpty())
        SaveAs();
    else
        WriteToFile(m_fileName);
}

void TfrmPostingConfigEditor::SaveAs()
{
    TFileDialogRequest request;
    request.Save = true;
    request.Filter = ConfigurationFilter;
    request.DefaultExt = QStringLiteral("pc");
    // Offers the current name as the starting point; for a new configuration it is empty.
    request.FileName = m_fileName;
    const QString fileName = PromptForFileName(request);
    // The new name is taken over only after the file has been written. After a cancel or a failed
    // write, Save still goes to the former file.
    if (!fileName.isEmpty() && WriteToFile(fileName))
        m_fileName = fileName;
}

// Turns the port text into a number from 0 to 65535 for the digits the validator lets through: an
// empty field gives 0, 021 gives 21 and 70000 gives 65535. Text that is no number at all also ends
// at 65535.
int TfrmPostingConfigEditor::PortValue() const
{
    const QString text = edtInvoiceFTPPort->text().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int port = text.toInt(&ok);
    return !ok || port > 65535 ? 65535 : port;
}

void TfrmPostingConfigEditor::PortLeft()
{
    // Shows the user the value that will be saved, so 00080 becomes 80 and an empty field becomes
    // 0. Setting the text by code does not send editingFinished, so the handler does not call
    // itself.
    edtInvoiceFTPPort->setText(QString::number(PortValue()));
}

// Builds a new configuration of the selected kind and does not start from the file on disk. A
// property that Fill reads must therefore also be set here, or it is lost on the next save.
// Returns false after showing the error, which SaveAs uses to keep the old file name.
bool TfrmPostingConfigEditor::WriteToFile(const QString& AFileName)
{
    try {
        std::unique_ptr<TPostingConfiguration> configuration;
        // The radio buttons pick the class created here, and the casts further down then find that
        // same class, so the fields written belong to the selected panel. Entries left in the
        // other panels are not saved.
        if (rbSageConfiguration->isChecked())
            configuration = NewSagePostingConfiguration();
        else if (rbTemplateConfiguration->isChecked())
            configuration = NewTemplatePostingConfiguration();
        else
            configuration = NewMNQPostingConfiguration();
        configuration->SetImportAllDataExceptBalanceAndCreditLimit(cbImportAllData->isChecked());
        configuration->SetImportOnlyBalanceAndCreditLimit(cbImportBalanceAndCreditLimit->isChecked());
        configuration->SetPostDaySheets(cbPostDaySheets->isChecked());
        TSQLTemplatePostingConfiguration* sql = configuration->GetSQLTemplateConfiguration();
        sql->SetSQLTemplatesPath(edtSQLTemplatesPath->text());
        sql->SetExportDirectory(edtSQLTemplateExportFolderPath->text());
        sql->SetExportDirectoryArchive(edtSQLTemplateExportArchiveFolderPath->text());
        if (auto* sage = dynamic_cast<TSagePostingConfiguration*>(configuration.get())) {
            sage->SetSageUserName(edtSageUserName->text());
            sage->SetSagePassword(edtSagePassword->text());
            sage->SetSageDataPath(edtSageDataPath->text());
            // Taken from the entry's text and not its index, which is lower by 6.
            sage->SetSageVersion(cmbSageVersion->currentText().toInt());
            sage->SetSageInvoiceItemDescriptionFields(edtSageInvoiceItemDescriptionFields->text());
            sage->SetSageInvoiceItemExtOrderRefFields(edtSageInvoiceItemExtOrderRefFields->text());
            sage->SetSageInvoiceItemDeptCodeFields(edtSageInvoiceItemDeptNumberFields->text());
            sage->SetSageInvoiceItemTextFields(edtSageInvoiceItemTextFields->text());
            sage->SetConsolidatedInvoiceSageInvoiceItemTextFields(edtConsolidatedInvoiceItemTextFields->text());
            sage->SetConsolidatedInvoiceSageInvoiceItemDescriptionFields(
                edtConsolidatedInvoiceDescriptionFields->text());
            sage->SetAutoCreateAccounts(ckAutoCreateAccounts->isChecked());
            // The settings kept outside the file are stored along with a Sage configuration.
            WriteInstallationSettings();
        } else if (auto* templ = dynamic_cast<TTemplatePostingConfiguration*>(configuration.get())) {
            templ->SetTemplateAccountsTemplatePath(edtTemplateAccountsTemplatePath->text());
            templ->SetTemplateInvoicesTemplatePath(edtTemplateInvoicesTemplatePath->text());
            templ->SetImportDirectory(edtTemplateImportFolderPath->text());
            templ->SetExportDirectory(edtTemplateExportFolderPath->text());
            templ->SetExportDirectoryArchive(edtTemplateExportArchiveFolderPath->text());
            TFTPSettings* ftp = templ->GetFTPSettings();
            ftp->SetFTPHost(edtInvoiceFTPHost->text());
            ftp->SetFTPHostPath(edtInvoiceFTPPath->text());
            // Uses the checked number instead of the raw text, because Ctrl+S can save while the
            // port field still has the focus, before PortLeft has corrected what it shows.
            ftp->SetFTPPort(PortValue());
            ftp->SetFTPUserID(edtInvoiceFTPUserName->text());
            ftp->SetFTPPassword(edtInvoiceFTPUserPassword->text());
            ftp->SetFTPEnabled(cbFTPExportedInvoices->isChecked());
            templ->SetInvoiceAccountClientsTemplatePath(edtAccountInvoicesTemplatePath->text());
            templ->SetPaymentsTemplatePath(edtPaymentsTemplatePath->text());
            templ->SetPaymentExportPath(edtPaymentsExportFolderPath->text());
            templ->SetPaymentExportArchivePath(edtPaymentsExportArchiveFolderPath->text());
            templ->SetAccountInvoiceExportPath(edtAccountInvoiceExportFolderPath->text());
            templ->SetAccountInvoiceExportArchivePath(edtAccountInvoiceExportArchiveFolderPath->text());
            templ->SetExportInvoiceLines(cbExportInvoiceLines->isChecked());
            templ->SetSplitInvoiceCreditNote(cbSplitCreditNoteFromInvoice->isChecked());
            templ->SetMergeNominalCodes(cbMergeInvoiceNominalCodes->isChecked());
            templ->SetTemplateExportFileManifestPath(edtTemplateExportFileManifestPath->text());
        } else if (auto* mnq = dynamic_cast<TMNQPostingConfiguration*>(configuration.get())) {
            mnq->SetExportDirectory(edtMNQExportFolderPath->text());
            mnq->SetImportDirectory(edtMNQImportFolderPath->text());
        }
        // Comes after all setters, so an exception in any of them leaves the file on disk
        // unwritten.
        configuration->SaveToFile(AFileName);
    } catch (const std::exception& e) {
        ShowError(ExceptionMessage(e));
        return false;
    }
    return true;
}

void TfrmPostingConfigEditor::BrowseFolder(QLineEdit* AEdit, const QString& ATitle)
{
    // The variable goes in with the current folder and comes back with the chosen one. The edit is
    // changed only if the call returns true, so a cancel keeps the old entry.
    QString path = AEdit->text();
    if (BrowseForFolder(ATitle, path))
        AEdit->setText(path);
}

void TfrmPostingConfigEditor::BrowseFile(QLineEdit* AEdit, const QString& AFilter)
{
    TFileDialogRequest request;
    request.Filter = AFilter;
    request.FileName = AEdit->text();
    const QString fileName = PromptForFileName(request);
    // An empty result means nothing was chosen; writing it to the edit would wipe the existing
    // path.
    if (!fileName.isEmpty())
        AEdit->setText(fileName);
}

// Tries the values now on the form, saved or not, by connecting and at once disconnecting.
// Returning normally means success; any failure leaves as one exception type with a common
// opening, for the click handler to show.
void TfrmPostingConfigEditor::TestSageConnection()
{
    try {
        ISageConnection* sage = TUIManagerRegistry::Find<ISageConnection>();
        // Thrown inside the try on purpose, so the handler below puts its opening in front and the
        // user reads one sentence: unable to connect, followed by this reason.
        if (!sage)
            throw Exception(QStringLiteral("the connection to Sage is not available on this workstation"));
        sage->ConnectSage(edtSageUserName->text(), edtSagePassword->text(), edtSageDataPath->text(),
                          cmbSageVersion->currentText().toInt());
        sage->DisconnectSage();
    } catch (const std::exception& e) {
        throw EPostingConfigEditorException(QStringLiteral("Unable to connect to sage: ") + ExceptionMessage(e));
    }
    // Stands after the try block, so it is reached only when both connecting and disconnecting
    // went through.
    MessageDlg(QStringLiteral("Connection to sage successfull"), mtInformation, {mbOK});
}

// Creates the editor without an owner and holds it in a local pointer, which frees it on return.
// With an empty file name the editor starts with a new configuration.
void ShowPostingConfigEditor(const QString& AFileName)
{
    // Declared ahead of the try block so that the editor outlives it, while a failing constructor
    // is still caught and reported, and no form is shown.
    std::unique_ptr<TfrmPostingConfigEditor> editor;
    try {
        editor = std::make_unique<TfrmPostingConfigEditor>();
    } catch (const std::exception& e) {
        ShowError(ExceptionMessage(e));
        return;
    }
    // The result is ignored: OpenFile has already told the user about a failure, and the editor
    // then opens without a file name.
    if (!AFileName.isEmpty())
        editor->OpenFile(AFileName);
    // The editor is destroyed as soon as this function ends, so this call has to last until the
    // user closes the form.
    DialogPresenter().ShowModalForm(*editor);
}
