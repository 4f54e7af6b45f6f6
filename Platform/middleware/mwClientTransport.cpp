/*
 * Opens channels for the connection pool, through the in-process endpoint when one is set and over
 * TCP otherwise, with the same key and frame-size limit either way.
 */
#include "middleware/mwClientTransport.h"

#include "middleware/mwExceptions.h"

TMWClientTransport::TMWClientTransport(QObject* parent) : QObject(parent) {}

std::unique_ptr<TMWChannel> TMWClientTransport::OpenChannel() const
{
    if (!m_key.IsValid())
        throw EMWException(QStringLiteral("No installation key is set for the server connection"), MWErrConnectFailed);
    if (m_endpoint)
        return m_endpoint->OpenChannel(m_key, m_maxFrameSize);
    auto channel = std::make_unique<TMWTcpChannel>(m_key, m_maxFrameSize);
    channel->Connect(m_host, m_port, m_connectTimeoutMs);
    return channel;
}
