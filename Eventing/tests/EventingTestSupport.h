#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

// Waits for work on another thread (a delivery, a timer tick) to show its result; false when it
// did not within the limit. The limit only bounds a failing test.
inline bool WaitUntil(const std::function<bool()>& ACondition, int ALimitMs = 10000)
{
    QDeadlineTimer deadline(ALimitMs);
    while (!ACondition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::yieldCurrentThread();
    }
    return true;
}
