#include "uClientStartupTasks.h"

#include "ClientCommon/UdmBaseDataClass.h"
#include "ClientCommon/UdmDBFuncs.h"
#include "Common/quorvel.common.logging.h"
#include "Eventing/MessagingClientImpl.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "vcl/Exceptions.h"

#include <QUuid>

void TClientStartupTasks::Start()
{
    TMessagingClient* messaging = TMessagingClient::GetInstance();
    TdmDBFuncs* connection = TdmBaseDataClass::ProgramConnection();
    if (!messaging->IsConnected() && connection && !connection->ServerAddress().isEmpty()) {
        try {
            messaging->Connect(connection->ServerAddress(), connection->AlternateAddress(), connection->ConnectionPool());
        } catch (const Exception& e) {
            // The engine still runs; events then stay in this client.
            TQuorvelLogger::GetLogger()->Error(QStringLiteral("The messaging hub is not reachable: ") + e.Message());
        }
    }
    TIntf<IEventEngine> engine = TEventEngine::GetInstance();
    engine->SetMessagingConnector(messaging->GetConnector());
    engine->SetNodeID(QUuid::createUuid().toString());
    engine->Start();
}

void TClientStartupTasks::Stop()
{
    TEventEngine::GetInstance()->Stop();
}
