#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariantList>

#include <functional>

// The report server's open dialogs: a run that sent its dialog page waits here for the
// answer of the user who started it, until the time-out. The clock is replaceable so that a
// time-out can be reached without waiting.
class TReportDialogSessions
{
public:
    struct TSession
    {
        QString Id;
        QString Info; // sent with the page; the answer brings it back
        QString User;
        QString Report;
        QVariantList Variables;
        qint64 OpenedMs = 0;
    };
    enum class TFound { Open, Unknown, TimedOut };

    static constexpr qint64 DefaultTimeoutMs = 15 * 60 * 1000;

    TReportDialogSessions();

    TSession Open(const QString& AUser, const QString& AReport, const QVariantList& AVariables);
    // The user's session, taken out of the list (a dialog is answered once). A session of
    // another user, or with other info, is unknown; one older than the time-out is timed out.
    TFound Take(const QString& AId, const QString& AUser, const QString& AInfo, TSession& ASession);
    // Forgets the user's session; false when there was none.
    bool Cancel(const QString& AId, const QString& AUser);
    int OpenCount() const;

    void SetTimeoutMs(qint64 AMs);
    qint64 TimeoutMs() const;
    // Milliseconds of a monotonic clock.
    void SetClock(std::function<qint64()> AClock);

private:
    void DropExpired(qint64 ANow);

    mutable QMutex m_mutex;
    QHash<QString, TSession> m_sessions;
    qint64 m_timeoutMs = DefaultTimeoutMs;
    std::function<qint64()> m_clock;
};
