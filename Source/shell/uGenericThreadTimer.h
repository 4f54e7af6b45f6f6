#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>

// Calls its callback on a thread of its own, at once and then after every interval, until it is
// stopped. Stop wakes the wait, so it returns without waiting out the interval.
class TGenericThreadTimer : public QThread
{
    Q_OBJECT
public:
    using TCallback = std::function<void()>;

    TGenericThreadTimer(TCallback ACallback, int AIntervalMs, QObject* AParent = nullptr);
    ~TGenericThreadTimer() override;

    void Stop();
    int IntervalMs() const { return m_intervalMs; }

protected:
    void run() override;

private:
    TCallback m_callback;
    int m_intervalMs;
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stopped = false;
};
