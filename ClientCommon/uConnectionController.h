#pragma once

#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class TConnectionController;

// The connect thread: up to five attempts, 5 seconds apart, until one connects, one aborts
// or the user cancels.
class TInternalConnectThread : public QThread
{
    Q_OBJECT
public:
    explicit TInternalConnectThread(TConnectionController& AController);

protected:
    void run() override;

private:
    TConnectionController& m_controller;
};

// Runs the connect attempts in a background thread while the main thread keeps the windows
// alive; every attempt hands its status to the status callback in the main thread as it
// starts, and a failed one waits until that status has shown before its pause.
class TConnectionController
{
public:
    static constexpr int MaxAttempts = 5;

    // The text to show; sets ACancel from the "Cancel connect" box. Runs in the main thread.
    using TStatusEvent = std::function<void(TConnectionController& AController, const QString& AText, bool& ACancel)>;
    // One connect attempt. Runs in the connect thread.
    using TAttemptEvent =
        std::function<void(TConnectionController& AController, bool& AConnected, QString& AMessage, bool& AAbort)>;
    // A pause of the given milliseconds: the clock of the waits, replaceable by tests.
    using TSleepEvent = std::function<void(int AMilliseconds)>;

    TConnectionController();
    ~TConnectionController();
    TConnectionController(const TConnectionController&) = delete;
    TConnectionController& operator=(const TConnectionController&) = delete;

    TStatusEvent OnStatus;
    TAttemptEvent OnAttempt;
    // Before each attempt, in the connect thread (the site settings refresh and firewall
    // log-on once that module exists). A failure here does not keep the attempt from running.
    std::function<void()> BeforeAttempt;
    // The connect thread's pauses between attempts, in steps of 250 ms. Empty: a wait that
    // a cancel ends at once.
    TSleepEvent ThreadSleep;

    // Main thread: true when an attempt connected. Keeps the events going and returns as
    // soon as the thread has stopped (connected, five attempts made, aborted or cancelled).
    bool Run();
    // Any thread: no further attempt starts, and the wait between attempts ends at once.
    void RequestCancel();

    bool Connected() const { return m_connected; }
    bool Aborted() const { return m_aborted; }
    bool Cancel() const { return m_cancel; }
    int AttemptsLeft() const { return m_attemptsLeft; }
    QString StatusText() const;

private:
    friend class TInternalConnectThread;
    // One attempt, called by the thread: status in the main thread, then the attempt.
    bool Attempt(QString& AMessage, bool& AAbort);
    void SetStatusText(const QString& AText);
    void Wait(int AMilliseconds);
    bool WaitEnds() const;
    // Connect thread: until the main thread has shown every status handed to it.
    void WaitForStatus();

    std::atomic<bool> m_aborted{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_attemptsLeft{MaxAttempts};
    mutable std::mutex m_textLock;
    QString m_statusText;
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    int m_statusesPosted = 0;
    int m_statusesShown = 0;
    TInternalConnectThread* m_thread = nullptr;
};
