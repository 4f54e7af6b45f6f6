#include "Common/uVCLApplication.h"

#include "Common/qmUtils.h"
#include "Common/quorvel.common.logging.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

TVCLApplication& Application()
{
    static TVCLApplication application;
    return application;
}

void TVCLApplication::Terminate()
{
    m_terminated = true;
    // Before any loop runs, Run() is told not to start: exit() then would leave Qt's quit flag
    // set, and every modal loop after it (a form, a message box) would end at once.
    if (QCoreApplication::instance() && QCoreApplication::instance()->thread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void TVCLApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TVCLApplication::Run()
{
    if (m_terminated || !QCoreApplication::instance())
        return;
    QCoreApplication::exec();
}

void TVCLApplication::HandleException(std::exception_ptr E)
{
    if (m_recorder)
        m_recorder(E);
    if (OnException) {
        OnException(E);
        return;
    }
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& e) {
        TQuorvelLogger::GetLogger()->Error(ExceptionClassName(e) + QStringLiteral(": ") + ExceptionMessage(e));
    } catch (...) {
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("Unknown exception"));
    }
}

void TVCLApplication::Reset()
{
    m_mainForm = nullptr;
    m_terminated = false;
    m_recorder = nullptr;
    OnException = nullptr;
}

TQtApplication::TQtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQtApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Application().HandleException(std::current_exception());
        return false;
    }
}
