/*
 * Keeps a failure count and an earliest next time per key under one mutex, so threads can share an
 * instance. A caller asks WaitMs before an attempt and reports the outcome through Failed or
 * Succeeded.
 */
#include "AppServer/FailureThrottle.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

TFailureThrottle::TFailureThrottle() : m_clock([] { return QDeadlineTimer::current().deadline(); }) {}

qint64 TFailureThrottle::WaitMs(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return 0;
    return qMax<qint64>(0, it->NotBefore - m_clock());
}

void TFailureThrottle::Failed(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock();
    if (m_entries.size() >= MaxKeys && !m_entries.contains(key)) {
        // Keys whose wait is over and whose delay has lapsed twice over are forgotten first.
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (now - it->NotBefore > MaxDelayMs)
                it = m_entries.erase(it);
            else
                ++it;
        }
        if (m_entries.size() >= MaxKeys)
            m_entries.erase(m_entries.begin());
    }
    Entry& e = m_entries[key];
    ++e.Failures;
    if (e.Failures > FreeFailures) {
        // The 4th failure gives step 0 and 1 s, the 5th 2 s, the 12th 256 s, and the 13th reaches
        // the 300 s cap. Limiting the steps to 20 keeps the shift from overflowing.
        const int steps = qMin(e.Failures - FreeFailures - 1, 20);
        e.NotBefore = now + qMin(MaxDelayMs, FirstDelayMs << steps);
    }
}

void TFailureThrottle::Succeeded(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    m_entries.remove(key);
}
