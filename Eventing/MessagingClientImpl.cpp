/*
 * Connects the event engine to a NATS hub and keeps that connection alive. Outgoing messages are
 * encoded in Send and published; incoming ones are decoded in the subscription's handler and
 * passed to the connector, which the engine was given at construction. Host, port and transport
 * are shared with the timer's KeepAlive, so they are used under m_mutex. Connect must have stored
 * a host and port before ConnectTransport can work; KeepAlive and TryAlternateHost then reuse them
 * to reconnect.
 */
#include "Eventing/MessagingClientImpl.h"

#include "Common/qmUtils.h"
#include "Common/uMessagingServices.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Eventing/quorvel.eventing.messaging.clientconnector.h"
#include "contracts/MessagingServiceContract.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwNats.h"
#include "middleware/mwPooledSimpleClient.h"

namespace {

TMessagingClient* instance = nullptr;

QString hubUrl(const QString& AHost, int APort)
{
    return QStringLiteral("nats://%1:%2").arg(AHost).arg(APort);
}

} // namespace

TMessagingClient::TMessagingClient(const TIntf<IEventEngine>& AEngine, TComponent* AOwner)
    : TComponent(AOwner),
      m_engine(AEngine ? AEngine : TEventEngine::GetInstance()),
      m_transport(std::make_unique<TMWNatsConnection>())
{
    m_connector = TIntf<IMessagingConnector>(new TMessagingClientConnector(this, m_engine.get()));
    m_nodeID = CreateGUIDString(false, false);
    // The node ID and the connector are set before Start, so the engine starts with both in place.
    // The timer comes last, once everything its callback uses exists.
    m_engine->SetNodeID(m_nodeID);
    m_engine->SetMessagingConnector(m_connector);
    m_engine->Start();
    m_keepAliveTimer = TTimerManager::GetInstance()->CreateTimer();
    m_keepAliveTimer->SetCallback([this](ICallbackTimer*) { KeepAlive(); });
    m_keepAliveTimer->SetInterval(MESSAGING_KEEP_ALIVE_INTERVAL_MS);
    m_keepAliveTimer->Start();
}

TMessagingClient::~TMessagingClient()
{
    m_keepAliveTimer->Stop();
    // Waits for a running KeepAlive before the members go away. The mutex must not be held here:
    // KeepAlive takes it, and each side would wait for the other.
    m_keepAliveTimer->WaitForCallback();
    m_keepAliveTimer->SetCallback(nullptr);
    m_engine->Stop();
    // Withdraws the connector only if it is still this client's own, so one set by someone else
    // stays.
    if (m_engine->GetMessagingConnector() == m_connector)
        m_engine->SetMessagingConnector(TIntf<IMessagingConnector>());
    QMutexLocker lock(&m_mutex);
    m_transport->Close();
}

TMessagingClient* TMessagingClient::GetInstance()
{
    if (!instance)
        instance = new TMessagingClient;
    return instance;
}

void TMessagingClient::FreeInstance()
{
    delete instance;
    // Cleared so that the next GetInstance builds a new client instead of returning the deleted
    // one.
    instance = nullptr;
}

bool TMessagingClient::Connect(const QString& AHost, const QString& AAlternateHost, TMWClientConnectionPool* APool)
{
    // The old connection is closed before the server is asked for the port. If that request fails,
    // the earlier host and port remain stored.
    DisconnectTransport();
    namespace Settings = MessagingServiceContract::GetConnectionSettings;
    const TMWPooledSimpleClient client(APool);
    const QVariantList reply =
        client.Request(Settings::Call.Service(), Settings::Call.Version(), Settings::Call.Function()).toList();
    bool ok = false;
    const int port = At(reply, Settings::Reply::MessagingPort).toInt(&ok);
    // Accepts 1 to 65535; a text that is no number, 0 or 70000 raises before any stored setting
    // changes.
    if (!ok || port <= 0 || port > 65535)
        throw EMWException(QStringLiteral("The server named no messaging port"), MWErrConnectFailed);
    return Connect(AHost, AAlternateHost, port);
}

bool TMessagingClient::Connect(const QString& AHost, const QString& AAlternateHost, int APort)
{
    {
        QMutexLocker lock(&m_mutex);
        m_messagingPort = APort;
        m_currentHost = AHost;
        m_alternateHost = AAlternateHost;
    }
    // Called after the block above has released the lock, since ConnectTransport takes it itself.
    return ConnectTransport();
}

bool TMessagingClient::ConnectTransport()
{
    QMutexLocker lock(&m_mutex);
    // Closes any earlier connection first, so each call starts afresh and subscribes anew. A
    // missing host or port therefore raises with the transport already closed.
    m_transport->Close();
    if (m_currentHost.isEmpty() || m_messagingPort <= 0)
        throw EMWException(QStringLiteral("No messaging hub to connect to"), MWErrNoConnection);
    m_transport->Connect(hubUrl(m_currentHost, m_messagingPort));
    // The handler captures its own copy of this reference rather than the client.
    const TIntf<IMessagingConnector> connector = m_connector;
    m_transport->Subscribe(QString::fromLatin1(MESSAGING_SUBSCRIBE_ALL_SUBJECT),
                           [connector](const QString& subject, const QByteArray& data) {
                               TEventMessage message;
                               try {
                                   message = TEventMessage::Decode(data);
                               } catch (const std::exception&) {
                                   return; // not a message of ours
                               }
                               // Set after decoding, because the decoded message replaces the
                               // whole variable, subject included.
                               message.Subject = subject;
                               connector->Receive(message);
                           });
    // The hub knows the subscription before anyone is told the connection is up.
    m_transport->Flush();
    return m_transport->IsConnected();
}

void TMessagingClient::DisconnectTransport()
{
    QMutexLocker lock(&m_mutex);
    m_transport->Close();
}

bool TMessagingClient::IsConnected() const
{
    QMutexLocker lock(&m_mutex);
    return m_transport->IsConnected();
}

QString TMessagingClient::CurrentHost() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentHost;
}

int TMessagingClient::MessagingPort() const
{
    QMutexLocker lock(&m_mutex);
    return m_messagingPort;
}

void TMessagingClient::Send(const TEventMessage& AMessage)
{
    // Held while publishing, so a reconnect on another thread cannot close the transport midway.
    QMutexLocker lock(&m_mutex);
    m_transport->Publish(AMessage.Subject, AMessage.Encode());
}

void TMessagingClient::KeepAlive()
{
    try {
        TEventMessage message;
        message.Subject = QString::fromLatin1(MESSAGING_KEEP_ALIVE_SUBJECT);
        message.Args = QVariantList{QStringLiteral("Test")};
        Send(message);
    } catch (const std::exception&) {
        // A keep-alive that cannot be sent shows as a connection that is not up, below.
    }
    // Reconnects to the current host, which is the alternate one after a successful switch.
    if (!IsConnected())
        ConnectTransport();
}

// Moves to the alternate host on the same port and returns whether a connection is up. If hub A is
// down and hub B fails too, A becomes current again and gets one more attempt.
bool TMessagingClient::TryAlternateHost()
{
    QString previous;
    {
        QMutexLocker lock(&m_mutex);
        if (m_transport->IsConnected() || m_alternateHostTried || m_alternateHost.isEmpty())
            return m_transport->IsConnected();
        // Set before the attempt, so a failed switch counts as tried and later calls return at the
        // check above.
        m_alternateHostTried = true;
        previous = m_currentHost;
        m_currentHost = m_alternateHost;
    }
    DisconnectTransport();
    bool connected = false;
    try {
        connected = ConnectTransport();
    } catch (const std::exception&) {
        connected = false;
    }
    if (!connected) {
        {
            QMutexLocker lock(&m_mutex);
            // Restored before the retry, so that KeepAlive also goes on trying the previous host.
            m_currentHost = previous;
        }
        DisconnectTransport();
        try {
            connected = ConnectTransport();
        } catch (const std::exception&) {
            connected = false;
        }
    }
    return connected;
}
