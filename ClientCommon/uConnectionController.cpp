#include "uConnectionController.h"

#include "uGlobalExceptionHandler.h"

#include <QCoreApplication>
#include <QMetaObject>

TInternalConnectThread::TInternalConnectThread(TConnectionController& AController)
    : m_controller(AController)
{
    setObjectName(QStringLiteral("qv-connect"));
}

void TInternalConnectThread::run()
{
    TConnectionController& c = m_controller;
    c.m_aborted = false;
    int remaining = TConnectionController::MaxAttempts;
    bool connected = false;
    c.m_connected = false;
    while (!isInterruptionRequested() && !connected && remaining > 0) {
        try {
            if (c.BeforeAttempt)
                c.BeforeAttempt();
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
            if (!connected)
                --remaining;
            for (int waited = 0; waited < 5000 && !connected && remaining > 0 && !isInterruptionRequested() &&
                                 !c.m_cancel;
                 waited += 250)
                c.ThreadSleep(250);
        } catch (...) {
            // A failed pass counts only through the attempt's own result.
        }
    }
}

TConnectionController::TConnectionController()
    : ThreadSleep([](int ms) { QThread::msleep(ulong(ms)); }),
      MainSleep([](int ms) { QThread::msleep(ulong(ms)); })
{
}

TConnectionController::~TConnectionController()
{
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

bool TConnectionController::Attempt(QString& AMessage, bool& AAbort)
{
    bool result = false;
    try {
        const QString text = StatusText();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, text] {
                bool cancel = m_cancel;
                if (OnStatus)
                    OnStatus(*this, text, cancel);
                m_cancel = cancel;
            },
            Qt::BlockingQueuedConnection);
        bool connected = m_connected;
        if (OnAttempt)
            OnAttempt(*this, connected, AMessage, AAbort);
        m_connected = connected;
        result = connected;
    } catch (...) {
        result = false;
    }
    --m_attemptsLeft;
    return result;
}

bool TConnectionController::Run()
{
    SuppressExceptionDialogs();
    m_cancel = false;
    m_attemptsLeft = MaxAttempts;
    delete m_thread;
    m_thread = new TInternalConnectThread(*this);
    m_thread->start();
    while (!m_connected && m_attemptsLeft > 0 && !m_aborted) {
        QCoreApplication::processEvents();
        MainSleep(500);
    }
    if (!m_connected)
        m_thread->requestInterruption();
    // The thread may still be inside an attempt (or waiting for its status in this thread):
    // keep the events going until it has stopped, so that nothing outlives the controller.
    while (!m_thread->wait(10))
        QCoreApplication::processEvents();
    ReleaseExceptionDialogsLater();
    return m_connected;
}
