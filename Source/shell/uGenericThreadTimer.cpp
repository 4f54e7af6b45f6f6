/*
 * Repeats a callback on a worker thread, pausing on a wait condition that shares its mutex with
 * the stop flag.
 */
#include "uGenericThreadTimer.h"

#include "Common/quorvel.common.logging.h"

#include <exception>

TGenericThreadTimer::TGenericThreadTimer(TCallback ACallback, int AIntervalMs, QObject* AParent)
    : QThread(AParent), m_callback(std::move(ACallback)), m_intervalMs(AIntervalMs)
{}

TGenericThreadTimer::~TGenericThreadTimer()
{
    // Stop only asks; wait then blocks until a running callback has finished, because the thread
    // uses this object's members.
    Stop();
    wait();
}

void TGenericThreadTimer::Stop()
{
    QMutexLocker lock(&m_mutex);
    m_stopped = true;
    m_wake.wakeAll();
}

void TGenericThreadTimer::run()
{
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            if (m_stopped)
                return;
        }
        try {
            m_callback();
        } catch (const std::exception& e) {
            // A failed tick waits for the next one.
            TQuorvelLogger::GetLogger()->Error(QStringLiteral("Display timer: ") + QString::fromUtf8(e.what()));
        }
        QMutexLocker lock(&m_mutex);
        // Checked again under the lock: a Stop during the callback has already sent its wake-up,
        // and waiting now would sleep the whole interval.
        if (!m_stopped)
            m_wake.wait(&m_mutex, m_intervalMs);
    }
}
