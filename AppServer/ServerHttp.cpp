#include "AppServer/ServerHttp.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

struct TServerHttp::Connection
{
    QTcpSocket* Socket = nullptr;
    QTimer* Timer = nullptr;
    QByteArray Buffer;
    bool Started = false; // the first byte of a request has come
    bool Answered = false;
    QDeadlineTimer HeaderDeadline;
    qsizetype HeaderEnd = -1;
    qint64 BodyLength = 0;
    THttpRequest Request;
};

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    default: return "Status";
    }
}

THttpReply status(int code)
{
    THttpReply r;
    r.Status = code;
    return r;
}

} // namespace

TServerHttp::TServerHttp(const THttpLimits& limits, QObject* parent) : QTcpServer(parent), m_limits(limits)
{
    // Out of descriptors the listener pauses: it tries again shortly instead of staying deaf.
    connect(this, &QTcpServer::acceptError, this, [this] {
        pauseAccepting();
        QTimer::singleShot(100, this, [this] { resumeAccepting(); });
    });
}

TServerHttp::~TServerHttp()
{
    for (Connection* c : std::as_const(m_connections)) {
        c->Socket->disconnect(this);
        delete c->Socket;
        delete c;
    }
    m_connections.clear();
}

void TServerHttp::Route(const QString& prefix, THandler handler, qint64 maxBody)
{
    m_routes.append({prefix, std::move(handler), maxBody});
}

bool TServerHttp::TRoute::Matches(const QString& path) const
{
    return Prefix.endsWith(u'/') ? path.startsWith(Prefix) : path == Prefix;
}

void TServerHttp::incomingConnection(qintptr descriptor)
{
    auto* c = new Connection;
    c->Socket = new QTcpSocket(this);
    if (!c->Socket->setSocketDescriptor(descriptor)) {
        delete c->Socket;
        delete c;
        ::close(int(descriptor));
        return;
    }
    c->Request.Peer = c->Socket->peerAddress().toString();
    c->Request.Local = c->Socket->localAddress().toString();
    // The oldest connection of those given that has no whole request yet, idle ones first.
    auto oldestWaiting = [this](auto&& among) -> Connection* {
        for (Connection* o : std::as_const(m_connections))
            if (among(o) && !o->Started)
                return o;
        for (Connection* o : std::as_const(m_connections))
            if (among(o) && !o->Answered && o->HeaderEnd < 0)
                return o;
        return nullptr;
    };
    auto refuse = [c] {
        c->Socket->abort();
        delete c->Socket;
        delete c;
    };
    qsizetype fromPeer = 0;
    for (const Connection* other : std::as_const(m_connections))
        fromPeer += other->Request.Peer == c->Request.Peer ? 1 : 0;
    if (fromPeer >= m_limits.MaxPerPeer) {
        // A peer at its limit gives way to itself: its holders cannot crowd out others.
        Connection* victim = oldestWaiting([&](const Connection* o) { return o->Request.Peer == c->Request.Peer; });
        if (!victim)
            return refuse();
        Drop(victim);
    } else if (m_connections.size() >= m_limits.MaxConnections) {
        Connection* victim = oldestWaiting([](const Connection*) { return true; });
        if (!victim)
            return refuse();
        Drop(victim);
    }
    c->Socket->setReadBufferSize(qMax<qint64>(m_limits.MaxHeaders, 16 * 1024));
    c->HeaderDeadline = QDeadlineTimer(m_limits.HeaderTimeoutMs);
    c->Timer = new QTimer(c->Socket);
    c->Timer->setSingleShot(true);
    connect(c->Timer, &QTimer::timeout, this, [this, c] {
        if (c->Started && !c->Answered)
            Answer(c, status(408));
        else
            Drop(c);
    });
    connect(c->Socket, &QTcpSocket::readyRead, this, [this, c] { OnReadyRead(c); });
    connect(c->Socket, &QTcpSocket::disconnected, this, [this, c] { Drop(c); });
    m_connections.append(c);
    c->Timer->start(qMin(m_limits.IdleTimeoutMs, m_limits.HeaderTimeoutMs));
}

void TServerHttp::Drop(Connection* c)
{
    if (!m_connections.removeOne(c))
        return;
    c->Socket->disconnect(this);
    c->Socket->abort();
    c->Socket->deleteLater();
    delete c;
}

void TServerHttp::Answer(Connection* c, const THttpReply& reply)
{
    c->Answered = true;
    c->Timer->stop();
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.Status) + ' ' + reason(reply.Status) + "\r\n";
    out += "Content-Type: " + reply.ContentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.Body.size()) + "\r\n";
    for (const auto& h : reply.Headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.Body;
    // A peer that does not take its answer is cut off too.
    c->Timer->start(m_limits.ReadTimeoutMs);
    c->Socket->write(out);
    c->Socket->disconnectFromHost(); // may end the connection at once: c is not used after
}

void TServerHttp::OnReadyRead(Connection* c)
{
    if (c->Answered) {
        c->Socket->readAll();
        return;
    }
    c->Buffer.append(c->Socket->readAll());
    if (!c->Started && !c->Buffer.isEmpty()) {
        // The headers' time runs from the accept: bytes that trickle in do not extend it.
        c->Started = true;
        c->Timer->start(int(qMax<qint64>(0, c->HeaderDeadline.remainingTime())));
    }
    if (c->HeaderEnd < 0) {
        const qsizetype end = c->Buffer.indexOf("\r\n\r\n");
        const qsizetype lineEnd = c->Buffer.indexOf("\r\n");
        const qsizetype lineLength = lineEnd < 0 ? c->Buffer.size() : lineEnd;
        if (lineLength > m_limits.MaxUrl + 32)
            return Answer(c, status(414));
        if (end < 0) {
            if (c->Buffer.size() > m_limits.MaxHeaders)
                return Answer(c, status(431));
            return;
        }
        if (end > m_limits.MaxHeaders)
            return Answer(c, status(431));
        c->HeaderEnd = end + 4;
        c->Timer->start(m_limits.ReadTimeoutMs);
        const QList<QByteArray> lines = c->Buffer.left(end).split('\n');
        const QList<QByteArray> parts = lines[0].trimmed().split(' ');
        if (parts.size() != 3 || !parts[2].startsWith("HTTP/1."))
            return Answer(c, status(400));
        if (parts[1].size() > m_limits.MaxUrl)
            return Answer(c, status(414));
        c->Request.Method = parts[0];
        c->Request.Url = QUrl::fromEncoded(parts[1]);
        c->Request.Path = c->Request.Url.path(QUrl::FullyDecoded);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0)
                return Answer(c, status(400));
            c->Request.Headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        if (c->Request.Headers.contains("transfer-encoding"))
            return Answer(c, status(501));
        bool ok = true;
        const QByteArray length = c->Request.Headers.value("content-length", "0");
        c->BodyLength = length.toLongLong(&ok);
        if (!ok || c->BodyLength < 0)
            return Answer(c, status(400));
        qint64 maxBody = m_limits.MaxBody;
        for (const TRoute& route : std::as_const(m_routes))
            if (route.Matches(c->Request.Path)) {
                if (route.MaxBody > 0)
                    maxBody = route.MaxBody;
                break;
            }
        if (c->BodyLength > maxBody)
            return Answer(c, status(413));
    }
    if (c->Buffer.size() - c->HeaderEnd < c->BodyLength)
        return;
    c->Request.Body = c->Buffer.mid(c->HeaderEnd, c->BodyLength);
    c->Buffer.clear();
    for (const TRoute& route : std::as_const(m_routes))
        if (route.Matches(c->Request.Path))
            return Answer(c, route.Handler(c->Request));
    Answer(c, status(404));
}
