#include "ClientCommon/UfrmConnectingDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TfrmConnectingDialog::TfrmConnectingDialog(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmConnectingDialog"));
    setFixedSize(360, 59);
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
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);

    m_cancel = new QCheckBox(QStringLiteral("Cancel connect"), this);
    m_cancel->setObjectName(QStringLiteral("chkCancelConnect"));
    connect(m_cancel, &QCheckBox::toggled, this, &TfrmConnectingDialog::CancelConnectChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    layout->addWidget(m_animation);
    layout->addWidget(m_status);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TfrmConnectingDialog::SetStatus(const QString& AText)
{
    m_status->setText(AText);
    m_animation->setRange(0, 0);   // busy
    show();
    QCoreApplication::processEvents();
}

QString TfrmConnectingDialog::Status() const
{
    return m_status->text();
}

bool TfrmConnectingDialog::CancelConnect() const
{
    return m_cancel->isChecked();
}
