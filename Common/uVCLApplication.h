#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

// The program's application object in the VCL's sense: the main form, the request to
// terminate, the message loop and the route of every exception that escapes an event
// handler of the main thread.
class TVCLApplication
{
public:
    using TExceptionEvent = std::function<void(std::exception_ptr E)>;

    QWidget* MainForm() const { return m_mainForm.data(); }
    void SetMainForm(QWidget* Form) { m_mainForm = Form; }

    // Ends the message loop (at once when it runs, before it starts when it does not).
    void Terminate();
    bool Terminated() const { return m_terminated; }
    void ProcessMessages();
    // Runs the message loop until the main form closes or Terminate; returns at once when
    // terminated already.
    void Run();

    // The unhandled-exception event of the application (one handler, as in the VCL).
    TExceptionEvent OnException;
    // Sees every unhandled exception before OnException: the crash reporter's hook.
    void SetExceptionRecorder(TExceptionEvent Recorder) { m_recorder = std::move(Recorder); }
    // The recorder, then OnException; without a handler the exception is logged.
    void HandleException(std::exception_ptr E);

    // Back to the state before start-up; tests use it.
    void Reset();

private:
    QPointer<QWidget> m_mainForm;
    bool m_terminated = false;
    TExceptionEvent m_recorder;
};

TVCLApplication& Application();

// The Qt application of the client: exceptions that escape an event handler go to
// Application().HandleException instead of ending the process.
class TQtApplication : public QApplication
{
public:
    TQtApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
