#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;
class QTimer;

struct THttpRequest
{
    QByteArray Method;
    QUrl Url;
    QString Path;                          // decoded
    QHash<QByteArray, QByteArray> Headers; // names in lower case
    QByteArray Body;
    QString Peer;  // the peer's address
    QString Local; // the address the request arrived on
};

struct THttpReply
{
    int Status = 200;
    QByteArray ContentType = "text/plain";
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers;
};

struct THttpLimits
{
    int MaxUrl = 2048;          // longer: 414
    int MaxHeaders = 8 * 1024;  // request line and headers together; more: 431
    qint64 MaxBody = 64 * 1024; // more: 413
    int IdleTimeoutMs = 10000;  // a connection that starts no request is closed
    int HeaderTimeoutMs = 3000; // the request line and headers must have come by then (from the accept)
    int ReadTimeoutMs = 10000;  // the body must arrive whole within this time after the headers
    int MaxConnections = 256;   // beyond: the oldest connection without a whole request gives way
    int MaxPerPeer =
        16; // connections of one peer address at once; beyond: its oldest without a whole request gives way
};

// The server's small HTTP/1.1 endpoint (load balancer, site discovery): one request per
// connection, answered with "Connection: close". Requests over the limits are answered
// 414, 431 or 413 before their rest is read; slow and idle peers are cut off, and one peer
// address holds only a few connections at once, so that peers holding partial requests
// leave room for the others.
class TServerHttp : public QTcpServer
{
    Q_OBJECT
public:
    using THandler = std::function<THttpReply(const THttpRequest&)>;

    explicit TServerHttp(const THttpLimits& limits = {}, QObject* parent = nullptr);
    ~TServerHttp() override;

    // A path that equals prefix, or starts with it when prefix ends with '/'. maxBody, when
    // positive, replaces the limits' MaxBody for the route's requests.
    void Route(const QString& prefix, THandler handler, qint64 maxBody = 0);
    int ConnectionCount() const { return int(m_connections.size()); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection;
    void OnReadyRead(Connection* c);
    void Answer(Connection* c, const THttpReply& reply);
    void Drop(Connection* c);

    THttpLimits m_limits;
    struct TRoute
    {
        QString Prefix;
        THandler Handler;
        qint64 MaxBody = 0;
        bool Matches(const QString& path) const;
    };
    QList<TRoute> m_routes;
    QList<Connection*> m_connections; // oldest first
};
