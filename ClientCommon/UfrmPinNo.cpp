#include "UfrmPinNo.h"

#include "uClientUpgrade.h"

#include "Common/quorvel.common.logging.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uVCLApplication.h"
#include "ui/Dialogs.h"
#include "vcl/StrUtils.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

std::function<void()> TfrmPinNo::Halt = [] { std::exit(0); };
std::function<bool(const QString&)> TfrmPinNo::StartProgram = [](const QString& AProgram) {
    return QProcess::startDetached(AProgram, {});
};

TfrmPinNo::TfrmPinNo(QWidget* AParent, const QString& AProgramFolder)
    : TForm(AParent),
      m_programFolder(IncludeTrailingPathDelimiter(AProgramFolder.isEmpty() ? TQuorvelEnvironment::GetExeDirectory()
                                                                            : AProgramFolder)),
      m_settingsRef(new TServerSettings(30000, m_programFolder)),
      m_settings(m_settingsRef.get()),
      m_watchguard(m_programFolder)
{
    setObjectName(QStringLiteral("frmPinNo"));
    SetCaption(QStringLiteral("Pin No"));

    acOK = new QAction(QStringLiteral("OK"), this);
    acOK->setObjectName(QStringLiteral("acOK"));
    acCancel = new QAction(QStringLiteral("Cancel"), this);
    acCancel->setObjectName(QStringLiteral("acCancel"));
    connect(acOK, &QAction::triggered, this, [this] { acOKExecute(); });
    connect(acCancel, &QAction::triggered, this, [this] { acCancelExecute(); });
    btnOK = ButtonFor(acOK, QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = ButtonFor(acCancel, QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    layoutControl = new QWidget(this);
    layoutControl->setObjectName(QStringLiteral("layoutControl"));
    Image1 = new QLabel(layoutControl);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->hide(); // shown once the site's picture is set
    edPinNo = new QLineEdit(layoutControl);
    edPinNo->setObjectName(QStringLiteral("edPinNo"));
    edPinNo->setEchoMode(QLineEdit::Password);
    edPinNo->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'

    QFont font = edPinNo->font();
    font.setPixelSize(16);
    edPinNo->setFont(font);
    connect(edPinNo, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = edPinNo->cursorPosition();
        edPinNo->setText(UpperCase(text));
        edPinNo->setCursorPosition(cursor);
    });
    connect(edPinNo, &QLineEdit::returnPressed, acOK, &QAction::trigger);
    auto* fields = new QFormLayout(layoutControl);
    fields->addRow(Image1);
    fields->addRow(QStringLiteral("Pin No"), edPinNo);

    clProgressBarDC1 = new QProgressBar(this);
    clProgressBarDC1->setObjectName(QStringLiteral("clProgressBarDC1"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setAlignment(Qt::AlignCenter);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StatusBar1->addWidget(StatusPanel0, 1);
    StatusBar1->addPermanentWidget(StatusPanel1);

    timProcess = new QTimer(this);
    timProcess->setObjectName(QStringLiteral("timProcess"));
    timProcess->setInterval(100);
    connect(timProcess, &QTimer::timeout, this, [this] {
        timProcess->stop();
        RunPendingActions();
    });

    clProgressBarDC1->setTextVisible(false);
    clProgressBarDC1->hide(); // shown while downloading

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(layoutControl);
    layout->addLayout(buttons);
    layout->addWidget(clProgressBarDC1);
    layout->addWidget(StatusBar1);
    setMinimumWidth(320);
    edPinNo->setFocus();
}

QPushButton* TfrmPinNo::ButtonFor(QAction* AAction, const QString& AName)
{
    auto* button = new QPushButton(AAction->text(), this);
    button->setObjectName(AName);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, AAction, &QAction::trigger);
    connect(AAction, &QAction::changed, button, [button, AAction] { button->setEnabled(AAction->isEnabled()); });
    return button;
}

TfrmPinNo::~TfrmPinNo() = default;

void TfrmPinNo::showEvent(QShowEvent* AEvent)
{
    TForm::showEvent(AEvent);
    // Shown to ask for a PIN, the form waits for the user; only pending actions run by themselves.
    if (m_pendingFlags != 0)
        timProcess->start();
}

bool TfrmPinNo::TryStoredPin()
{
    const QString pin = m_settings->UsePinFromIni() ? m_settings->GetStoredPin() : QString();
    edPinNo->setText(pin);
    if (pin.isEmpty())
        return false;
    switch (m_settings->LoadByPin(pin)) {
    case TServerSettings::lrEmptyReply:
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("The stored site PIN is not known to the discovery service"));
        return false;
    case TServerSettings::lrRequestFailed:
        if (!HasLastGoodAddress()) {
            TQuorvelLogger::GetLogger()->Info(
                QStringLiteral("The discovery service did not answer and no earlier server address is known"));
            return false;
        }
        TQuorvelLogger::GetLogger()->Info(
            QStringLiteral("The discovery service did not answer: using the last server address"));
        return true;
    default: return !PendingActions();
    }
}

bool TfrmPinNo::HasLastGoodAddress() const
{
    return !m_settings->GetExternalIP().isEmpty() && m_settings->GetPort() > 0;
}

int TfrmPinNo::Execute()
{
    if (TryStoredPin())
        return 1;
    StatusPanel1->setText(TQuorvelApplication::GetVersion());
    if (ShowModal() != mrOk) {
        Terminate();
        return 0;
    }
    return 1;
}

void TfrmPinNo::Terminate()
{
    Application().SetMainForm(nullptr);
    Application().Terminate();
    Halt();
}

bool TfrmPinNo::PendingActions()
{
    m_pendingFlags = 0;
    if (m_settings->IsClientUpdateRequired())
        m_pendingFlags += paClientUpdate;
    if (m_settings->HasFilesToDownload())
        m_pendingFlags += paFilesToDownload;
    if (m_settings->NeedsFirewallLogon())
        m_pendingFlags += paFirewallLogon;
    return m_pendingFlags != 0;
}

void TfrmPinNo::RunPendingActions()
{
    if (m_pendingFlags & (paClientUpdate | paFilesToDownload)) {
        acOK->setEnabled(false);
        layoutControl->setEnabled(false);
        clProgressBarDC1->show();
        if ((m_pendingFlags & paClientUpdate) && UpgradeClient()) {
            Terminate();
            return;
        }
        if (m_pendingFlags & paFilesToDownload)
            DownloadFiles();
    }
    if (m_pendingFlags & paFirewallLogon) {
        acOK->setEnabled(false);
        if (!m_watchguard.Logon(*m_settings, [this](const TWatchguardResponse& r) { FirewallResponse(r); })) {
            ShowMessage(QStringLiteral("Cannot authenticate with Quorvel Firewall."));
            TQuorvelLogger::GetLogger()->Error(QStringLiteral("Cannot authenticate with Quorvel Firewall, False"));
            acOK->setEnabled(true);
        }
    } else {
        SetModalResult(mrOk);
    }
}

void TfrmPinNo::FirewallResponse(const TWatchguardResponse& AResponse)
{
    if (AResponse.Success) {
        SetModalResult(mrOk);
        return;
    }
    ShowMessage(QStringLiteral("Cannot authenticate with Quorvel Firewall."));
    TQuorvelLogger::GetLogger()->Error(QStringLiteral("Cannot authenticate with Quorvel Firewall, Response -")
                                       + AResponse.Text);
    acOK->setEnabled(true);
}

void TfrmPinNo::acOKExecute()
{
    const QString pin = edPinNo->text();
    if (pin.isEmpty()) {
        ShowMessage(QStringLiteral("Please enter your pin no"));
        return;
    }
    switch (m_settings->LoadByPin(pin)) {
    case TServerSettings::lrEmptyReply: ShowMessage(QStringLiteral("Invalid Pin")); return;
    case TServerSettings::lrRequestFailed:
        if (!HasLastGoodAddress()) {
            ShowMessage(QStringLiteral("The site directory cannot be reached. Check the network and try again."));
            return;
        }
        SetModalResult(mrOk);
        return;
    default:
        if (PendingActions())
            RunPendingActions();
        else
            SetModalResult(mrOk);
    }
}

void TfrmPinNo::acCancelExecute()
{
    SetModalResult(mrCancel);
}

TClientUpgrade TfrmPinNo::Upgrade() const
{
    return TClientUpgrade(m_programFolder, QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                          m_settings->GetHTTPTimeOut());
}

bool TfrmPinNo::UpgradeClient()
{
    layoutControl->setEnabled(false);
    StatusPanel0->setText(QStringLiteral("Upgrading Quorvel"));
    clProgressBarDC1->setRange(0, 1);
    const bool started = Upgrade().UpgradeClient(*m_settings, StartProgram);
    clProgressBarDC1->setValue(1);
    return started;
}

void TfrmPinNo::DownloadFiles()
{
    StatusPanel0->setText(QStringLiteral("Updating Files Quorvel"));
    Upgrade().DownloadFiles(*m_settings, [this](int done, int total) {
        clProgressBarDC1->setRange(0, total);
        clProgressBarDC1->setValue(done);
    });
}
