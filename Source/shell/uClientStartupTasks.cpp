/*
 * Keeps one list of start and stop functions and runs them around the event engine. Start prepares
 * and starts the engine before it calls any task, and Stop ends the tasks while the engine still
 * runs. The caller has to keep the token it gets for a task, since dropping it takes the task off
 * the list.
 */
#include "uClientStartupTasks.h"

#include "ClientCommon/UdmBaseDataClass.h"
#include "ClientCommon/UdmDBFuncs.h"
#include "Common/quorvel.common.logging.h"
#include "Eventing/MessagingClientImpl.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "vcl/Exceptions.h"

#include <QList>
#include <QUuid>

namespace {

struct TTask
{
    quint64 Id;
    QString Name;
    TClientStartupTasks::TStartTask Start;
    TClientStartupTasks::TStopTask Stop;
};

// Built on first use, so a task can be added even while other files' static objects are being
// initialised.
QList<TTask>& tasks()
{
    static QList<TTask> list;
    return list;
}

} // namespace

TRegistration TClientStartupTasks::AddTask(const QString& AName, TStartTask AStart, TStopTask AStop)
{
    // Ids start at 1 and are not reused, so a token removes its own task even when two share a
    // name.
    static quint64 next = 0;
    const quint64 id = ++next;
    tasks().append({id, AName, std::move(AStart), std::move(AStop)});
    return TRegistration([id] { tasks().removeIf([id](const TTask& t) { return t.Id == id; }); });
}

void TClientStartupTasks::Start()
{
    TMessagingClient* messaging = TMessagingClient::GetInstance();
    TdmDBFuncs* connection = TdmBaseDataClass::ProgramConnection();
    // When messaging is already connected, or no server address is known, this step is skipped and
    // the engine gets the connector as it stands.
    if (!messaging->IsConnected() && connection && !connection->ServerAddress().isEmpty()) {
        try {
            messaging->Connect(connection->ServerAddress(), connection->AlternateAddress(),
                               connection->ConnectionPool());
        } catch (const Exception& e) {
            // The engine still runs; events then stay in this client.
            TQuorvelLogger::GetLogger()->Error(QStringLiteral("The messaging hub is not reachable: ") + e.Message());
        }
    }
    TIntf<IEventEngine> engine = TEventEngine::GetInstance();
    engine->SetMessagingConnector(messaging->GetConnector());
    engine->SetNodeID(QUuid::createUuid().toString());
    engine->Start();
    const QString node = engine->GetNodeID();
    // Loops over a copy, so a task may add or remove tasks while it starts.
    for (const TTask& task : QList<TTask>(tasks())) {
        if (!task.Start)
            continue;
        try {
            task.Start(node);
        } catch (const std::exception& e) {
            // The program runs on without what the task gives.
            TQuorvelLogger::GetLogger()->Error(
                QStringLiteral("The %1 did not start: %2").arg(task.Name, QString::fromUtf8(e.what())));
        }
    }
}

void TClientStartupTasks::Stop()
{
    // This is the list as it is now: a task whose start failed, or one added since, has its stop
    // function called too.
    const QList<TTask> started = tasks();
    for (auto it = started.crbegin(); it != started.crend(); ++it) {
        if (!it->Stop)
            continue;
        try {
            it->Stop();
        } catch (const std::exception& e) {
            TQuorvelLogger::GetLogger()->Error(
                QStringLiteral("The %1 did not stop: %2").arg(it->Name, QString::fromUtf8(e.what())));
        }
    }
    TEventEngine::GetInstance()->Stop();
}
