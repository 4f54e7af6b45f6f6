#include "Source/reports/UfrmBulkReportPrinter.h"

#include "Source/reports/uBulkReportPrinter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TfrmBulkReportPrinter::TfrmBulkReportPrinter(TBulkReportPrinter* APrinter, QWidget* AParent)
    : TForm(AParent), m_printer(APrinter)
{
    setObjectName(QStringLiteral("frmBulkReportPrinter"));
    SetCaption(QStringLiteral("Printing..."));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 0);
    pbProgress->setValue(0);
    layout->addWidget(pbProgress);
    auto* buttons = new QHBoxLayout;
    btnPause = new QPushButton(QStringLiteral("&Pause"), this);
    btnPause->setObjectName(QStringLiteral("btnPause"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(btnPause);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    m_printed = new QLabel(this);
    m_total = new QLabel(this);
    status->addWidget(new QLabel(QStringLiteral("Printing"), this));
    status->addWidget(m_printed);
    status->addWidget(new QLabel(QStringLiteral("/"), this));
    status->addWidget(m_total);
    layout->addWidget(status);
    connect(btnPause, &QPushButton::clicked, this, &TfrmBulkReportPrinter::PauseClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmBulkReportPrinter::CancelClick);
    ShowCounts();
}

void TfrmBulkReportPrinter::SetMaximum(int AMaximum)
{
    pbProgress->setRange(0, AMaximum);
    ShowCounts();
}

void TfrmBulkReportPrinter::StepIt()
{
    if (pbProgress->value() < pbProgress->maximum())
        pbProgress->setValue(pbProgress->value() + 1);
    ShowCounts();
}

int TfrmBulkReportPrinter::Position() const
{
    return pbProgress->value();
}

void TfrmBulkReportPrinter::ShowOnTop()
{
    show();
    raise();
}

void TfrmBulkReportPrinter::PauseClick()
{
    if (m_printer->Paused() && !m_printer->Cancelled()) {
        btnPause->setText(QStringLiteral("&Pause"));
        SetCaption(QStringLiteral("Printing..."));
        m_printer->Resume();
    } else if (!m_printer->Paused()) {
        btnPause->setText(QStringLiteral("&Resume"));
        SetCaption(QStringLiteral("Paused"));
        m_printer->Pause();
    }
}

void TfrmBulkReportPrinter::CancelClick()
{
    SetCaption(QStringLiteral("Cancelling..."));
    btnPause->setEnabled(false);
    btnCancel->setEnabled(false);
    m_printer->Cancel();
}

void TfrmBulkReportPrinter::ShowCounts()
{
    m_printed->setText(QString::number(pbProgress->value()));
    m_total->setText(QString::number(pbProgress->maximum()));
}
