/*
 * Makes up to five connect attempts in a worker thread while Run keeps processing events in the
 * calling thread. Each attempt queues its status to the main thread and calls OnAttempt at once;
 * only a failed attempt then waits until that status has shown, so a cancel chosen there is known
 * before the next one. The status text has its own lock, while m_wakeLock and m_wake serve the
 * cancel and the two status counts. Run belongs in the main thread: the worker's wait for a status
 * ends only when that thread processes events.
 */
#include "uConnectionController.h"

#include "uGlobalExceptionHandler.h"

#include "Common/quorvel.common.logging.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QScopeGuard>
#include <chrono>

TInternalConnectThread::TInternalConnectThread(TConnectionController& AController) : m_controller(AController)
{
    // Qt hands the object name to the system when the thread starts, so it is set before that.
    setObjectName(QStringLiteral("qv-connect"));
}

void TInternalConnectThread::run()
{
    TConnectionController& c = m_controller;
    c.m_aborted = false;
    int remaining = TConnectionController::MaxAttempts;
    bool connected = false;
    c.m_connected = false;
    while (!isInterruptionRequested() && !connected && remaining > 0 && !c.m_cancel) {
        try {
            if (c.BeforeAttempt) {
                try {
                    c.BeforeAttempt();
                } catch (const std::exception& e) {
                    TQuorvelLogger::GetLogger()->Info(QStringLiteral("Before the connect attempt: ")
                                                      + QString::fromUtf8(e.what()));
                }
            }
            // The count runs down: 5 remaining gives attempt 1, and 1 remaining gives attempt 5.
            c.SetStatusText(QStringLiteral("Connecting to Quorvel Server,\r\n attempt %1 of %2")
                                .arg(TConnectionController::MaxAttempts + 1 - remaining)
                                .arg(TConnectionController::MaxAttempts));
            bool abort = false;
            QString message;
            connected = c.Attempt(message, abort);
            if (abort) {
                c.SetStatusText(message);
                c.m_cancel = true;
                c.m_aborted = true;
                remaining = 0;
            }
            // After an abort this goes from 0 to -1, which ends the loop just as well.
            if (!connected)
                --remaining;
            // Twenty steps of 250 ms make the 5 seconds. No pause follows the last attempt, so
            // five failures have four pauses.
            for (int waited = 0; waited < 5000 && !connected && remaining > 0 && !c.WaitEnds(); waited += 250)
                c.Wait(250);
        } catch (...) {
            // Whatever went wrong, the pass used an attempt: the loop always ends.
            --remaining;
        }
    }
}

TConnectionController::TConnectionController() = default;

TConnectionController::~TConnectionController()
{
    // A QThread must not be deleted while it runs; Run waits for its end before it returns.
    delete m_thread;
}

QString TConnectionController::StatusText() const
{
    std::lock_guard lock(m_textLock);
    return m_statusText;
}

void TConnectionController::SetStatusText(const QString& AText)
{
    std::lock_guard lock(m_textLock);
    m_statusText = AText;
}

void TConnectionController::RequestCancel()
{
    {
        // Set under the lock, or a cancel that falls between a waiter's check and its sleep would
        // go unnoticed until the time is up.
        std::lock_guard lock(m_wakeLock);
        m_cancel = true;
    }
    m_wake.notify_all();
}

bool TConnectionController::WaitEnds() const
{
    return m_cancel || (m_thread && m_thread->isInterruptionRequested());
}

void TConnectionController::Wait(int AMilliseconds)
{
    if (ThreadSleep) {
        ThreadSleep(AMilliseconds);
        return;
    }
    std::unique_lock lock(m_wakeLock);
    m_wake.wait_for(lock, std::chrono::milliseconds(AMilliseconds), [this] { return WaitEnds(); });
}

bool TConnectionController::Attempt(QString& AMessage, bool& AAbort)
{
    bool result = false;
    try {
        // The status shows while the attempt runs: a first dialog (fonts, window, paint)
        // costs as long as a whole connect on loopback. The cancel it reads is known before
        // the wait after the attempt and before any further attempt.
        const QString text = StatusText();
        {
            std::lock_guard lock(m_wakeLock);
            ++m_statusesPosted;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, text] {
                // Counts the status as shown even when OnStatus throws; otherwise a failed attempt
                // would wait for it forever.
                const auto shown = qScopeGuard([this] {
                    {
                        std::lock_guard lock(m_wakeLock);
                        ++m_statusesShown;
                    }
                    m_wake.notify_all();
                });
                // Starts from a cancel already requested; the callback can add a cancel but not
                // take one back.
                bool cancel = m_cancel;
                if (OnStatus)
                    OnStatus(*this, text, cancel);
                if (cancel)
                    RequestCancel();
            },
            Qt::QueuedConnection);
        // Runs when the try block is left, also by an exception from OnAttempt, and before the
        // catch below.
        const auto waitForStatus = qScopeGuard([this] {
            if (!m_connected)
                WaitForStatus();
        });
        // Still false at this point, as the loop stops after a success; without an OnAttempt the
        // attempt therefore fails.
        bool connected = m_connected;
        if (OnAttempt)
            OnAttempt(*this, connected, AMessage, AAbort);
        // Must be set before the block ends, because the guard above reads it to skip the wait
        // after a success.
        m_connected = connected;
        result = connected;
    } catch (...) {
        result = false;
    }
    --m_attemptsLeft;
    return result;
}

void TConnectionController::WaitForStatus()
{
    std::unique_lock lock(m_wakeLock);
    m_wake.wait(lock, [this] { return m_statusesShown == m_statusesPosted; });
}

bool TConnectionController::Run()
{
    SuppressExceptionDialogs();
    const auto release = qScopeGuard([] { ReleaseExceptionDialogsLater(); });
    // A cancel requested before Run is dropped here; the thread resets the connected and aborted
    // flags itself.
    m_cancel = false;
    m_attemptsLeft = MaxAttempts;
    delete m_thread;
    m_thread = new TInternalConnectThread(*this);
    // The events run (status updates, the dialog's box) until the thread ends; its end
    // wakes this loop at once. Pending events are processed rather than a nested loop run,
    // which a request to quit made before the program's loop started would end at once.
    bool ended = false;
    // Lives in this thread, so the queued slot sets the flag here and needs no lock. It is
    // connected before the start, so even a thread that ends at once is noticed.
    QObject context;
    QObject::connect(
        m_thread, &QThread::finished, &context, [&ended] { ended = true; }, Qt::QueuedConnection);
    m_thread->start();
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // The finished signal comes while the thread is still winding up; after this wait it may be
    // deleted.
    m_thread->wait();
    return m_connected;
}
