/*
 * Passes outgoing event messages to the messaging client and posts received ones into the engine
 * through its internal interface, reached by a cast.
 */
#include "Eventing/quorvel.eventing.messaging.clientconnector.h"

#include "Eventing/MessagingClientImpl.h"

void TMessagingClientConnector::Send(const TEventMessage& AMessage, bool)
{
    m_client->Send(AMessage);
}

void TMessagingClientConnector::Receive(const TEventMessage& AMessage)
{
    TIntf<IEventEngine>(m_engine).As<IEventEngineInternal>()->PostInbound(AMessage);
}

QObject* TMessagingClientConnector::Transport()
{
    return m_client;
}
