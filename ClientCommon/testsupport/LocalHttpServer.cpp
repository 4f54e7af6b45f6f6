/*
 * Answers HTTP requests on a thread of its own, so a test can make blocking calls against it. Run
 * passes an accepted connection to Serve, which reads one whole request, records it and turns the
 * handler's reply into bytes. The handler runs on the server thread and outside the mutex, so data
 * it shares with the test needs its own protection. Waits are cut into 20 ms polls, so that the
 * destructor's stop flag is noticed even while a client is silent.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

int ListenOnLoopback(quint16& APort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one; getsockname below reads back which it was.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    APort = ntohs(addr.sin_port);
    return fd;
}

TLocalHttpServer::TLocalHttpServer(Handler AHandler) : m_handler(std::move(AHandler))
{
    // The socket listens before the thread starts, so the port is known when the constructor
    // returns and early connections wait in the backlog.
    m_listenFd = ListenOnLoopback(m_port);
    m_thread = std::thread([this] { Run(); });
}

TLocalHttpServer::~TLocalHttpServer()
{
    m_stop = true;
    // The thread has to end before the descriptors are closed, since it may still be using them.
    // After the join m_heldFds can be read without a lock.
    m_thread.join();
    for (int fd : m_heldFds)
        ::close(fd);
    ::close(m_listenFd);
}

QString TLocalHttpServer::Url(const QString& APath) const
{
    // The slash is added here, so the path is given without a leading one.
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port) + APath;
}

QList<TLocalHttpServer::Request> TLocalHttpServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

TLocalHttpServer::Reply TLocalHttpServer::Text(const QByteArray& ABody, int AStatus)
{
    Reply reply;
    reply.Status = AStatus;
    reply.Body = ABody;
    return reply;
}

void ServeEachConnection(int AListenFd, const std::atomic<bool>& AStop, const std::function<void(int)>& AServe)
{
    while (!AStop) {
        pollfd p{AListenFd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept(AListenFd, nullptr, nullptr);
        if (fd >= 0)
            AServe(fd);
    }
}

void TLocalHttpServer::Run()
{
    ServeEachConnection(m_listenFd, m_stop, [this](int AFd) { Serve(AFd); });
}

void TLocalHttpServer::Serve(int AFd)
{
    QByteArray data;
    char buffer[4096];
    qsizetype headerEnd = -1;
    qsizetype contentLength = 0;
    while (!m_stop) {
        // A request is complete when the headers, their four-byte end mark and the announced body
        // are in: with headerEnd 60 and a length of 5, that is 69 bytes.
        if (headerEnd >= 0 && data.size() >= headerEnd + 4 + contentLength)
            break;
        pollfd p{AFd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(AFd, buffer, sizeof buffer, 0);
        // The client went away before its request was complete, so nothing is recorded and the
        // handler is not called.
        if (n <= 0) {
            ::close(AFd);
            return;
        }
        data.append(buffer, n);
        if (headerEnd < 0 && (headerEnd = data.indexOf("\r\n\r\n")) >= 0) {
            for (const QByteArray& line : data.left(headerEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    contentLength = line.mid(15).trimmed().toLongLong();
        }
    }
    Request request;
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.Method = first.value(0);
    request.Target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.Headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    request.Body = data.mid(headerEnd + 4, contentLength);
    {
        // Recorded before the handler runs, so a test that has its reply finds the request in
        // Requests.
        std::lock_guard lock(m_mutex);
        m_requests.append(request);
    }
    const Reply reply = m_handler(request);
    if (reply.NoReply) {
        // The descriptor is kept open until the destructor, so the client runs into its own
        // timeout instead of seeing a closed connection.
        m_heldFds.append(AFd);
        return;
    }
    if (!reply.DropConnection) {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.Status) + " Status\r\n";
        for (const auto& [name, value] : reply.Headers)
            out += name + ": " + value + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.Body.size()) + "\r\nConnection: close\r\n\r\n";
        out += reply.Body;
        ::send(AFd, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
    }
    ::close(AFd);
}
