#pragma once

#include "Eventing/quorvel.eventing.h"
#include "Eventing/quorvel.timers.h"
#include "vcl/Classes.h"

#include <QMutex>

#include <memory>

class TMWClientConnectionPool;
class TMWNatsConnection;

// The push connection to the messaging hub: every message under "MSG." goes to the event
// engine, global events of the engine go out through it, a keep-alive every 10 seconds
// reconnects a dropped connection.
class TMessagingClient : public TComponent
{
    Q_OBJECT
public:
    // AEngine: the engine served (the process-wide one when none is given).
    explicit TMessagingClient(const TIntf<IEventEngine>& AEngine = TIntf<IEventEngine>(), TComponent* AOwner = nullptr);
    ~TMessagingClient() override;

    static TMessagingClient* GetInstance(); // made on first use
    static void FreeInstance();

    // Asks the server for the hub's port ("messaging_service"/"GetConnectionSettings") and
    // connects; the settings call's failure raises to the caller.
    bool Connect(const QString& AHost, const QString& AAlternateHost, TMWClientConnectionPool* APool);
    // Connects to the hub on the given port.
    bool Connect(const QString& AHost, const QString& AAlternateHost, int APort);
    // Switches to the alternate host once per run when not connected; true when connected
    // afterwards.
    bool TryAlternateHost();
    TIntf<IMessagingConnector> GetConnector() const { return m_connector; }
    QString NodeID() const { return m_nodeID; }
    QString CurrentHost() const;
    int MessagingPort() const;
    bool IsConnected() const;

    // One keep-alive tick: sends "Keep Alive" and reconnects a connection that is not up.
    // Raises when the reconnection fails (the timer drops it).
    void KeepAlive();
    TIntf<ICallbackTimer> KeepAliveTimer() const { return m_keepAliveTimer; }

    // Publishes a message as it stands (the connector's send).
    void Send(const TEventMessage& AMessage);

private:
    bool ConnectTransport();
    void DisconnectTransport();

    TIntf<IEventEngine> m_engine;
    std::unique_ptr<TMWNatsConnection> m_transport;
    mutable QMutex m_mutex; // host, port, flag and the transport's (re)connection
    int m_messagingPort = 0;
    QString m_currentHost;
    QString m_alternateHost;
    bool m_alternateHostTried = false;
    QString m_nodeID;
    TIntf<IMessagingConnector> m_connector;
    TIntf<ICallbackTimer> m_keepAliveTimer;
};
