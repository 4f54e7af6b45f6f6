/*
 * Keeps waiting report dialogs in a hash guarded by one mutex: Open stores a session and returns a
 * copy, Take or Cancel removes it. The public methods lock the mutex themselves, while DropExpired
 * relies on Open holding it; the mutex is not recursive, so locking there again would deadlock.
 * Ages are differences between readings of m_clock, so sessions and time-out must be measured by
 * the same clock.
 */
#include "AppServer/ReportDialogSessions.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QUuid>

namespace {

qint64 monotonicMs()
{
    // Started once, on the first call, and shared by all instances; readings count from that
    // moment and carry no date.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

TReportDialogSessions::TReportDialogSessions() : m_clock(monotonicMs) {}

TReportDialogSessions::TSession TReportDialogSessions::Open(const QString& AUser, const QString& AReport,
                                                            const QVariantList& AVariables)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock();
    // This is the one place that sweeps, so an abandoned session stays until a later Open.
    DropExpired(now);
    TSession s;
    s.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    s.Info = QUuid::createUuid().toString(QUuid::WithoutBraces);
    s.User = AUser;
    s.Report = AReport;
    s.Variables = AVariables;
    s.OpenedMs = now;
    m_sessions.insert(s.Id, s);
    return s;
}

TReportDialogSessions::TFound TReportDialogSessions::Take(const QString& AId, const QString& AUser,
                                                          const QString& AInfo, TSession& ASession)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(AId);
    // A refused answer leaves the session in the list, so its owner can still answer it.
    if (it == m_sessions.end() || it->User != AUser || it->Info != AInfo)
        return TFound::Unknown;
    // With the default of 900000 ms, a session opened at 1000 is timed out from 901000 on. It is
    // handed over and removed in that case too.
    const bool expired = m_clock() - it->OpenedMs >= m_timeoutMs;
    ASession = *it;
    m_sessions.erase(it);
    return expired ? TFound::TimedOut : TFound::Open;
}

bool TReportDialogSessions::Cancel(const QString& AId, const QString& AUser)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(AId);
    if (it == m_sessions.end() || it->User != AUser)
        return false;
    m_sessions.erase(it);
    return true;
}

int TReportDialogSessions::OpenCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_sessions.size());
}

void TReportDialogSessions::SetTimeoutMs(qint64 AMs)
{
    QMutexLocker lock(&m_mutex);
    m_timeoutMs = AMs;
}

qint64 TReportDialogSessions::TimeoutMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_timeoutMs;
}

void TReportDialogSessions::SetClock(std::function<qint64()> AClock)
{
    QMutexLocker lock(&m_mutex);
    // An empty function brings back the default clock, since calling an empty std::function
    // throws.
    m_clock = AClock ? std::move(AClock) : std::function<qint64()>(monotonicMs);
}

// Sessions nobody answered stay no longer than twice the time-out, so that they do not pile up.
void TReportDialogSessions::DropExpired(qint64 ANow)
{
    // Between one and two time-outs a session is still found, so Take can say TimedOut instead of
    // Unknown. erase returns the next iterator, so the loop header must not advance it.
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = ANow - it->OpenedMs >= 2 * m_timeoutMs ? m_sessions.erase(it) : std::next(it);
}
