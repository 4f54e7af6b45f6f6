#pragma once

#include <QFile>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

class QAbstractButton;
class QAction;
class QMessageBox;

// GCC 12 may destroy a temporary of a co_await expression twice. Every wait is therefore made
// as a named awaitable in a statement of its own, then awaited:
//   ROAD_AWAIT(d.Click(button));
//   ROAD_AWAIT_INTO(window, d.Window(QStringLiteral("frmLogin")));   // declares window
#define ROAD_AWAIT(AWAITABLE)               \
    do {                                    \
        auto road_awaitable_ = (AWAITABLE); \
        co_await road_awaitable_;           \
    } while (0)
#define ROAD_AWAIT_INTO(AVARIABLE, AWAITABLE)      \
    auto road_awaitable_##AVARIABLE = (AWAITABLE); \
    auto AVARIABLE = co_await road_awaitable_##AVARIABLE

// What ends a step: the reason, in the words of what was (not) seen.
struct TStepFailed
{
    QString Reason;
};

// A step of the road as a coroutine. It runs until it waits for the program and is resumed by
// the driver's poll tick, inside whatever window's event loop runs then; so a window that runs
// its own modal loop never holds the road up. Awaiting a task runs it and raises what it raised.
class TRoadTask
{
public:
    struct promise_type
    {
        std::coroutine_handle<> Continuation;
        std::exception_ptr Error;

        TRoadTask get_return_object() { return TRoadTask(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct TFinal
        {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> AHandle) noexcept
            {
                const std::coroutine_handle<> next = AHandle.promise().Continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        TFinal final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { Error = std::current_exception(); }
    };

    TRoadTask(TRoadTask&& AOther) noexcept : m_handle(std::exchange(AOther.m_handle, {})) {}
    TRoadTask(const TRoadTask&) = delete;
    ~TRoadTask()
    {
        if (m_handle)
            m_handle.destroy();
    }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> AContinuation)
    {
        m_handle.promise().Continuation = AContinuation;
        return m_handle;
    }
    void await_resume() const
    {
        if (m_handle.promise().Error)
            std::rethrow_exception(m_handle.promise().Error);
    }

    // Starts a task nobody awaits (the walk itself).
    void Start() { m_handle.resume(); }
    bool Done() const { return m_handle.done(); }

private:
    explicit TRoadTask(std::coroutine_handle<promise_type> AHandle) : m_handle(AHandle) {}
    std::coroutine_handle<promise_type> m_handle;
};

class TRoadDriver;

// One wait of a step: suspends it until the probe finds what it looks for, and gives that back.
// The probe runs on every tick; the wait fails when the deadline passes first, or at once when a
// message box the step does not wait for is on the screen (its text is the reason).
template <typename T>
struct TWaitFor
{
    TRoadDriver& Driver;
    std::function<T()> Probe;
    QString What;
    int TimeoutMs;
    T Found{};

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> AHandle);
    T await_resume();
};

// The road's mechanism: it finds windows and controls as a person sees them (by their names and
// texts), acts on them through QTest from the event loop, photographs each step's window and
// writes one line per step.
class TRoadDriver : public QObject
{
public:
    struct TStep
    {
        QString Name;
        std::function<TRoadTask()> Run;
    };

    // AShotFolder receives NN-step.png; AResultFile one line per step: name, verdict, what was seen.
    TRoadDriver(const QString& AShotFolder, const QString& AResultFile);
    ~TRoadDriver() override;

    // Walks ASteps from the event loop; a step named in APending is not walked but reported as
    // "pending: <reason>", and so is every step after it (they need it). The program ends afterwards.
    void Walk(QList<TStep> ASteps, QMap<QString, QString> APending);

    static constexpr int DefaultTimeoutMs = 20000;

    // --- waits
    TWaitFor<QWidget*> Window(const QString& AObjectName, int ATimeoutMs = DefaultTimeoutMs);
    TWaitFor<bool> Until(std::function<bool()> AReady, const QString& AWhat, int ATimeoutMs = DefaultTimeoutMs);
    // A message box whose text holds AText.
    TWaitFor<QMessageBox*> Message(const QString& AText, int ATimeoutMs = DefaultTimeoutMs);
    // Runs AAction from the event loop (it may open a window with a loop of its own) and resumes
    // once it has begun.
    TWaitFor<bool> Act(std::function<void()> AAction, const QString& AWhat);

    // --- acts of a person
    TWaitFor<bool> Click(QWidget* AWidget);
    TWaitFor<bool> Type(QWidget* AWidget, const QString& AText);
    TWaitFor<bool> Key(QWidget* AWidget, int AKey);
    // Chooses AItems in turn from the menu bar of AWindow ("View", "Clients").
    TRoadTask Menu(QWidget* AWindow, QStringList AItems);
    // Clicks the tab captioned AText (accelerator marks ignored) of the page control ATabs.
    TWaitFor<bool> Tab(QWidget* ATabs, const QString& AText);
    // Chooses the entry of combo box ABox whose text holds AText.
    TWaitFor<bool> Choose(QWidget* ABox, const QString& AText);

    // --- what a person sees
    static QWidget* TopWindow(const QString& AObjectName);
    static QMessageBox* OpenMessage();
    // The visible window, last opened first, that is none of AOthers.
    static QWidget* OpenWindowOtherThan(const QStringList& AOthers);
    template <typename T>
    T* Child(QWidget* ARoot, const QString& AObjectName) const
    {
        T* found = ARoot ? ARoot->findChild<T*>(AObjectName) : nullptr;
        if (!found)
            Fail(QStringLiteral("%1 has no %2").arg(Name(ARoot), AObjectName));
        return found;
    }
    // The visible button of ARoot captioned AText (accelerator marks ignored).
    QAbstractButton* Button(QWidget* ARoot, const QString& AText) const;
    // The visible text of a label, edit, button or combo box.
    static QString Text(const QWidget* AWidget);
    static QString Name(const QWidget* AWidget);
    // The menu entry of AWindow's menu bar at the path AItems, or nullptr.
    static QAction* MenuAction(QWidget* AWindow, const QStringList& AItems);

    // Notes what the step saw; the notes go into its line.
    void See(const QString& AWhat, const QString& AValue);
    // Ends the step when ACondition is false, with AWhat and what was seen.
    void Expect(bool ACondition, const QString& AWhat) const;
    [[noreturn]] void Fail(const QString& AReason) const;
    // The window the step is working in (photographed at its end).
    void Working(QWidget* AWindow) { m_window = AWindow; }

    // --- the tick's side of a wait
    void Park(std::coroutine_handle<> AHandle, std::function<bool()> AReady, const QString& AWhat, int ATimeoutMs);
    void RaiseIfFailed();

private:
    TRoadTask WalkSteps(QList<TStep> ASteps, QMap<QString, QString> APending);
    void Tick();
    void Report(const QString& AStep, const QString& AVerdict, const QString& ADetails);
    void Shot(const QString& AStep);
    void Finish();

    QString m_shotFolder;
    QFile m_results;
    QTimer m_tick;
    std::unique_ptr<TRoadTask> m_walk;
    QStringList m_seen;
    QPointer<QWidget> m_window;

    // The parked wait.
    std::coroutine_handle<> m_parked;
    std::function<bool()> m_ready;
    QString m_waitingFor;
    qint64 m_deadline = 0;
    QString m_waitFailure;
};

template <typename T>
void TWaitFor<T>::await_suspend(std::coroutine_handle<> AHandle)
{
    Driver.Park(
        AHandle,
        [this] {
            Found = Probe();
            return bool(Found);
        },
        What, TimeoutMs);
}

template <typename T>
T TWaitFor<T>::await_resume()
{
    Driver.RaiseIfFailed();
    return Found;
}
