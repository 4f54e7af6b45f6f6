/*
 * Shows a message with detail lines and can offer a log file to open. ShowExtendedInformationDlg
 * fills a dialog on the stack, arranges its buttons according to the arguments and returns the
 * modal result. It also records the dialog in a file-wide pointer, which Instance hands out and
 * the destructor clears.
 */
#include "Source/controls/UfrmExtendedInformationDlg.h"

#include "Source/controls/uQuorvelButton.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Does not own the dialog; it points to a local variable of ShowExtendedInformationDlg.
TfrmExtendedInformationDlg* instance = nullptr;

} // namespace

TfrmExtendedInformationDlg::TfrmExtendedInformationDlg(QWidget* AParent) : TForm(AParent)
{
    setObjectName(QStringLiteral("frmExtendedInformationDlg"));
    SetCaption(QStringLiteral("Information"));
    resize(490, 379);

    imgIcon = new QLabel(this);
    imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    lblInfoString = new QLabel(this);
    lblInfoString->setObjectName(QStringLiteral("lblInfoString"));
    lblInfoString->setWordWrap(true);
    memExtraInfo = new QPlainTextEdit(this);
    memExtraInfo->setObjectName(QStringLiteral("memExtraInfo"));
    memExtraInfo->setReadOnly(true);
    // Without wrapping, each detail stays on one line and long ones are reached by scrolling.
    memExtraInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memExtraInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memExtraInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    SetModalResultOnClick(btnOK, mrOk);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    SetModalResultOnClick(btnCancel, mrCancel);
    btnViewLog = new TSecurityButton(this);
    btnViewLog->setObjectName(QStringLiteral("btnViewLog"));
    btnViewLog->setText(QStringLiteral("View &Log"));
    // Hidden until ShowExtendedInformationDlg has found a log file.
    btnViewLog->setVisible(false);
    connect(btnViewLog, &TQuorvelButton::Click, this, &TfrmExtendedInformationDlg::ViewLog);

    auto* top = new QHBoxLayout;
    top->addWidget(imgIcon, 0, Qt::AlignTop);
    top->addWidget(lblInfoString, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    m_buttons->addWidget(btnOK);
    m_buttons->addWidget(btnCancel);
    m_buttons->addWidget(btnViewLog);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(memExtraInfo, 1);
    layout->addLayout(m_buttons);
}

TfrmExtendedInformationDlg::~TfrmExtendedInformationDlg()
{
    // A dialog that is not the recorded one, such as one constructed directly, must not clear the
    // pointer.
    if (instance == this)
        instance = nullptr;
}

TfrmExtendedInformationDlg* TfrmExtendedInformationDlg::Instance()
{
    return instance;
}

void TfrmExtendedInformationDlg::ViewLog()
{
    // The file is looked for again, since it may have been removed while the dialog was open.
    if (QFileInfo::exists(m_logFilePath))
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_logFilePath));
}

TModalResult ShowExtendedInformationDlg(const QString& AMessage, const QStringList& ADetails, bool AShowCancel,
                                        const QString& ALogFilePath)
{
    TfrmExtendedInformationDlg dialog;
    // Set here and not in the constructor, so creating a dialog does not by itself change what
    // Instance returns.
    instance = &dialog;
    dialog.lblInfoString->setText(AMessage);
    dialog.memExtraInfo->setPlainText(ADetails.join(u'\n'));
    if (!AShowCancel) {
        // "View Log" takes the place of the hidden Cancel button.
        dialog.btnCancel->setVisible(false);
        dialog.m_buttons->removeWidget(dialog.btnViewLog);
        // After the removal the row is stretch, OK, Cancel, so Cancel has index 2. Inserting there
        // gives stretch, OK, View Log, hidden Cancel. The index must be taken after the removal.
        dialog.m_buttons->insertWidget(dialog.m_buttons->indexOf(dialog.btnCancel), dialog.btnViewLog);
    }
    // For an empty path or a missing file the button stays hidden and LogFilePath stays empty.
    if (!ALogFilePath.isEmpty() && QFileInfo::exists(ALogFilePath)) {
        dialog.btnViewLog->setVisible(true);
        dialog.m_logFilePath = ALogFilePath;
    }
    dialog.btnOK->setFocus();
    return dialog.ShowModal();
}
