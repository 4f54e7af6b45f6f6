#include "ClientCommon/UfrmConnectingDialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmConnectingDialog::TfrmConnectingDialog(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmConnectingDialog"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setWindowOpacity(0.5);

    m_animation = new QProgressBar(this);
    m_animation->setObjectName(QStringLiteral("aniConnecting"));
    m_animation->setTextVisible(false);
    m_animation->setMaximumHeight(8);
    m_animation->setRange(0, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);

    m_cancel = new QPushButton(QStringLiteral("Cancel connect"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancelConnect"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &TfrmConnectingDialog::RequestCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    layout->addWidget(m_animation);
    layout->addWidget(m_status);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    setMinimumWidth(360);
}

void TfrmConnectingDialog::SetStatus(const QString& AText)
{
    // The status texts break their lines with CR LF.
    m_text = AText;
    m_status->setText(QString(AText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_animation->setRange(0, 0); // busy
    // The box grows with its text instead of cutting it.
    adjustSize();
    if (!isVisible())
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - rect().center());
    show();
    QCoreApplication::processEvents();
}

QString TfrmConnectingDialog::Status() const
{
    return m_text;
}

void TfrmConnectingDialog::RequestCancel()
{
    if (m_cancelRequested)
        return;
    m_cancelRequested = true;
    m_cancel->setEnabled(false);
    emit CancelRequested();
}
