/*
 * Runs rounds of sending unsent claims from a timer, one at a time. Start queues a first round and
 * starts the interval; both lead to SendUnsent, which either runs a whole round or counts a
 * skipped one.
 */
#include "uPersonalInjuryClaimResender.h"

#include "uPersonalInjuryClaim.h"

#include "Common/qmUtils.h"
#include "Common/quorvel.common.logging.h"

#include <QTimer>

TPersonalInjuryClaimResender::TPersonalInjuryClaimResender(int AIntervalMs, QObject* AParent)
    : QObject(AParent), m_timer(new QTimer(this))
{
    m_timer->setInterval(AIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TPersonalInjuryClaimResender::SendUnsent);
}

TPersonalInjuryClaimResender::~TPersonalInjuryClaimResender() = default;

void TPersonalInjuryClaimResender::Start()
{
    m_timer->start();
    // The first round after the window that started it is shown.
    QTimer::singleShot(0, this, &TPersonalInjuryClaimResender::SendUnsent);
}

void TPersonalInjuryClaimResender::Stop()
{
    m_timer->stop();
}

void TPersonalInjuryClaimResender::SendUnsent()
{
    // A timeout can arrive inside a running round, because its POST turns the event loop.
    // m_running covers the whole round, SendingUnderWay a POST begun by a report window.
    if (m_running || TPersonalInjuryClaim::SendingUnderWay()) {
        ++m_skipped;
        return;
    }
    m_running = true;
    ++m_rounds;
    try {
        std::unique_ptr<TPersonalInjuryClaimSendUnsent> resender = PersonalInjuryClaimManager()->NewSendUnsent();
        resender->SendAll();
    } catch (const std::exception& e) {
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("The unsent claims were not sent: ") + ExceptionMessage(e));
    }
    // Reached after a logged failure too; otherwise each later round would be skipped.
    m_running = false;
}
