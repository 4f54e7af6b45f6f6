#pragma once

#include "middleware/mwChannel.h"
#include "middleware/mwFrame.h"
#include "middleware/mwKey.h"

#include <QObject>
#include <QString>

#include <memory>

// A server reached without a socket: the embedded default and the tests. It speaks the same
// sealed frames as a TCP peer.
class TMWInProcessEndpoint
{
public:
    virtual ~TMWInProcessEndpoint() = default;
    virtual std::unique_ptr<TMWChannel> OpenChannel(const TMWKey& key, qint64 maxFrameSize) = 0;
};

// Where the server is and how to speak to it: address and port (or an in-process endpoint),
// the installation key from the settings, time-outs and the frame-size limit.
class TMWClientTransport : public QObject
{
    Q_OBJECT
public:
    explicit TMWClientTransport(QObject* parent = nullptr);

    QString Host() const { return m_host; }
    void SetHost(const QString& host) { m_host = host; }
    quint16 Port() const { return m_port; }
    void SetPort(quint16 port) { m_port = port; }
    const TMWKey& Key() const { return m_key; }
    void SetKey(const TMWKey& key) { m_key = key; }
    int ConnectTimeout() const { return m_connectTimeoutMs; }
    void SetConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    int RequestTimeout() const { return m_requestTimeoutMs; }
    void SetRequestTimeout(int ms) { m_requestTimeoutMs = ms; }
    qint64 MaxFrameSize() const { return m_maxFrameSize; }
    void SetMaxFrameSize(qint64 bytes) { m_maxFrameSize = bytes; }
    // With an endpoint the address is not used. The endpoint must outlive the transport's use.
    void SetInProcessEndpoint(TMWInProcessEndpoint* endpoint) { m_endpoint = endpoint; }

    // A new open channel. Raises EMWException(MWErrConnectFailed) when no server answers.
    std::unique_ptr<TMWChannel> OpenChannel() const;

private:
    QString m_host = QStringLiteral("localhost");
    quint16 m_port = 3010;
    TMWKey m_key;
    int m_connectTimeoutMs = 5000;
    int m_requestTimeoutMs = 30000;
    qint64 m_maxFrameSize = TMWFrameSealer::DefaultMaxFrameSize;
    TMWInProcessEndpoint* m_endpoint = nullptr;
};
