/*
 * Shows how far a tariff copy has got and records the user's wish to stop it. The copying loop
 * drives it: SetTotal gives the maximum, Step counts each tariff, and MarkFinished ends the run.
 * Nothing here interrupts the loop, which has to poll Cancelled itself.
 */
#include "Source/tariffs/UfrmTariffCopyProgress.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTariffCopyProgress::TfrmTariffCopyProgress(QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    setObjectName(QStringLiteral("frmTariffCopyProgress"));
    SetCaption(QStringLiteral("Copying Tariffs..."));
    // Above the list while the copy runs, without taking the focus.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    // An empty range makes Qt draw a busy indicator until SetTotal supplies a maximum; a total of
    // 0 leaves it busy.
    pbProgress->setRange(0, 0);
    lblCopying = new QLabel(QStringLiteral("Copying"), this);
    lblCount = new QLabel(QStringLiteral("0"), this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblOf = new QLabel(QStringLiteral("/"), this);
    lblTotal = new QLabel(QStringLiteral("0"), this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmTariffCopyProgress::CancelClicked);
    auto* status = new QHBoxLayout;
    for (QLabel* panel : {lblCopying, lblCount, lblOf, lblTotal})
        status->addWidget(panel);
    status->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pbProgress);
    layout->addWidget(btnCancel, 0, Qt::AlignRight);
    layout->addLayout(status);
}

void TfrmTariffCopyProgress::SetTotal(int ATotal)
{
    m_total = ATotal;
    pbProgress->setRange(0, ATotal);
    lblTotal->setText(QString::number(ATotal));
}

void TfrmTariffCopyProgress::Step()
{
    ++m_count;
    // The bar stops at the total while the label shows the true count: an eleventh step of 10
    // leaves the bar at 10 and the label at 11.
    pbProgress->setValue(qMin(m_count, m_total));
    lblCount->setText(QString::number(m_count));
    // A waiting click on Cancel is handled inside this call, so Cancelled can change before Step
    // returns.
    QCoreApplication::processEvents();
    emit Stepped(m_count);
}

void TfrmTariffCopyProgress::MarkFinished()
{
    SetCaption(QStringLiteral("Tariff Copy Finished"));
    btnCancel->setText(QStringLiteral("&Close"));
    m_finished = true;
}

void TfrmTariffCopyProgress::MarkCancelled()
{
    SetCaption(QStringLiteral("Tariff Copy Cancelled"));
    btnCancel->setText(QStringLiteral("&Close"));
    m_cancelled = true;
}

void TfrmTariffCopyProgress::CancelClicked()
{
    // The first press during a copy only marks it cancelled; once the copy is finished or
    // cancelled, the same button closes the window.
    if (m_finished || m_cancelled) {
        SetModalResult(mrOk);
        hide();
        return;
    }
    MarkCancelled();
}
