/*
 * Captures a page from a chosen scanner and keeps it in memory until OK writes it to a file. The
 * scanner list is filled by RefreshScanners, which Scan calls itself if that has not happened yet.
 * A later scan replaces the page. Accept sets the file name only after the file is written, and
 * ShowScanner passes that name to its caller.
 */
#include "UfrmScanner.h"

#include "uCaptureSource.h"
#include "uShowErrors.h"

#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmUtils.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

TfrmScanner::TfrmScanner(const QString& AScansFolder, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_scansFolder(AScansFolder)
{
    setObjectName(QStringLiteral("frmScanner"));
    SetCaption(QStringLiteral("Scanner"));
    cbScanners = new QComboBox(this);
    cbScanners->setObjectName(QStringLiteral("cbScanners"));
    btnRefresh = new QPushButton(QStringLiteral("Refresh Scanners"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnScan = new QPushButton(QStringLiteral("Scan"), this);
    btnScan->setObjectName(QStringLiteral("btnScan"));
    btnScanWithDialog = new QPushButton(QStringLiteral("Scan with Dialog"), this);
    btnScanWithDialog->setObjectName(QStringLiteral("btnScanWithDialog"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    imgPreview = new QLabel(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setMinimumSize(300, 400);
    imgPreview->setAlignment(Qt::AlignCenter);
    imgPreview->setFrameShape(QFrame::StyledPanel);
    // Wraps a button's work so that an exception is shown to the user rather than passed into Qt's
    // event loop.
    auto guarded = [](std::function<void()> AWork) { return [AWork = std::move(AWork)] { RunShowingErrors(AWork); }; };
    connect(btnRefresh, &QPushButton::clicked, this, guarded([this] { RefreshScanners(); }));
    connect(btnScan, &QPushButton::clicked, this, guarded([this] { Scan(false); }));
    connect(btnScanWithDialog, &QPushButton::clicked, this, guarded([this] { Scan(true); }));
    connect(btnOK, &QPushButton::clicked, this, guarded([this] { Accept(); }));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmScanner::CancelScan);
    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("List Of Scanners"), this));
    tools->addWidget(cbScanners, 1);
    tools->addWidget(btnRefresh);
    tools->addWidget(btnScan);
    tools->addWidget(btnScanWithDialog);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(imgPreview, 1);
    layout->addLayout(buttons);
}

QString TfrmScanner::DefaultScansFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Scans"));
}

void TfrmScanner::RefreshScanners()
{
    // Set even when scanning is not available, so that Scan does not repeat the message at each
    // click.
    m_refreshed = true;
    cbScanners->clear();
    ICaptureSource* scanners = TCaptureSources::Scanners();
    if (!scanners->Available()) {
        ShowMessage(QStringLiteral("Twain is not installed."));
        return;
    }
    cbScanners->addItems(scanners->DeviceNames());
    const int preferred =
        cbScanners->findText(QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->GetPreferredScanner());
    // findText gives -1 when the stored scanner is not listed; the first one is then taken, or
    // none in an empty list.
    cbScanners->setCurrentIndex(preferred >= 0 ? preferred : (cbScanners->count() > 0 ? 0 : -1));
}

void TfrmScanner::Scan(bool AWithDialog)
{
    // The list is filled on first need, so a choice made in it stands.
    if (!m_refreshed)
        RefreshScanners();
    const QString scanner = cbScanners->currentText();
    if (scanner.isEmpty())
        return;
    // Remembered before the capture, so the choice stands even when no page comes.
    QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->SetPreferredScanner(scanner);
    const QImage page = TCaptureSources::Scanners()->Capture({scanner, QString(), AWithDialog});
    // A capture without a picture keeps the earlier page and its preview.
    if (page.isNull())
        return;
    // The full-size page is kept for saving; only the preview is scaled. In a label of 300 by 400,
    // a page of 1200 by 2000 shows as 240 by 400.
    m_page = page;
    imgPreview->setPixmap(
        QPixmap::fromImage(page.scaled(imgPreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmScanner::Accept()
{
    // OK without a page closes the window too, with no file name, so callers must test the name as
    // well as the result.
    if (!m_page.isNull()) {
        // mkpath also succeeds for a folder that already exists. A failure here or in the save
        // below throws before the form closes, so the scanned page is still there for another try.
        if (!QDir().mkpath(m_scansFolder))
            throw Exception(QStringLiteral("Cannot create the folder %1").arg(m_scansFolder));
        const QString path = QDir(m_scansFolder).filePath(CreateGUIDString(false, true) + QStringLiteral(".jpg"));
        if (!m_page.save(path, "JPG"))
            throw Exception(QStringLiteral("Cannot save the scan as %1").arg(path));
        m_fileName = path;
    }
    SetModalResult(mrOk);
}

void TfrmScanner::CancelScan()
{
    m_fileName.clear();
    SetModalResult(mrCancel);
}

TModalResult ShowScanner(QString& AFileName)
{
    TfrmScanner form;
    const TModalResult result = DialogPresenter().ShowModalForm(form);
    AFileName = result == mrOk ? form.FileName() : QString();
    return result;
}
