#pragma once

#include "Eventing/quorvel.eventing.h"

class TMessagingClient;

// The event engine's view of the messaging client.
class TMessagingClientConnector : public TInterfacedObject, public IMessagingConnector
{
public:
    TMessagingClientConnector(TMessagingClient* AClient, IEventEngine* AEngine) : m_client(AClient), m_engine(AEngine)
    {}

    void Send(const TEventMessage& AMessage, bool AFlag) override;
    void Receive(const TEventMessage& AMessage) override;
    QObject* Transport() override;

private:
    TMessagingClient* m_client; // not owned; the client outlives its connector's use
    IEventEngine* m_engine;
};
