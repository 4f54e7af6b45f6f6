/*
 * Plays the receiving end of a mail delivery so that tests can see what a mailer really sent. The
 * constructor opens a listening socket and starts a thread, which takes one client at a time and
 * answers its commands from a short fixed list. Ended sessions go into a list shared with the
 * test's thread under a mutex, and a wait condition tells those who wait for them.
 */
#include "LocalSmtpServer.h"

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a connection closed by the
// peer into an error result instead of a signal that would end the test process.
bool SendAll(int AFd, const QByteArray& AData)
{
    qsizetype sent = 0;
    while (sent < AData.size()) {
        const ssize_t n = ::send(AFd, AData.constData() + sent, size_t(AData.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// One line without its CR LF; false when the peer is gone or silent for 10 s.
bool ReadLine(int AFd, QByteArray& ABuffer, QByteArray& ALine)
{
    for (;;) {
        // One recv can bring several lines, so the buffer belongs to the caller and keeps what
        // follows the line for the next call.
        const qsizetype eol = ABuffer.indexOf("\r\n");
        if (eol >= 0) {
            ALine = ABuffer.left(eol);
            ABuffer.remove(0, eol + 2);
            return true;
        }
        pollfd p{AFd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = ::recv(AFd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        ABuffer.append(chunk, n);
    }
}

} // namespace

TLocalSmtpServer::TLocalSmtpServer()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listenFd, 8);
    // The port was left at 0, so the system chose a free one, which is read back here. The socket
    // listens before the thread starts, so a client may connect as soon as the constructor
    // returns.
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { Run(); });
}

TLocalSmtpServer::~TLocalSmtpServer()
{
    // Run looks at the flag at least every 50 ms while idle. The thread is joined before the
    // socket is closed, as it still polls it until then.
    m_stop = true;
    m_thread.join();
    ::close(m_listenFd);
}

QList<TLocalSmtpServer::TSession> TLocalSmtpServer::Sessions() const
{
    QMutexLocker lock(&m_mutex);
    return m_sessions;
}

QList<TLocalSmtpServer::TSession> TLocalSmtpServer::WaitForSessions(int ACount) const
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline(10000);
    // The wait releases the mutex so that Serve can add a session, and returns false once the
    // deadline has passed.
    while (m_sessions.size() < ACount && m_sessionEnded.wait(&m_mutex, deadline)) {}
    return m_sessions;
}

void TLocalSmtpServer::Run()
{
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        Serve(fd);
        ::close(fd);
    }
}

void TLocalSmtpServer::Serve(int AFd)
{
    TSession session;
    QByteArray buffer, line;
    // Called after the loop however it ended, so a session that broke off is recorded with what
    // had arrived by then.
    auto keep = [&] {
        QMutexLocker lock(&m_mutex);
        m_sessions << session;
        m_sessionEnded.wakeAll();
    };
    if (!SendAll(AFd, "220 localhost ESMTP test relay\r\n"))
        return;
    while (ReadLine(AFd, buffer, line)) {
        session.Commands << QString::fromUtf8(line);
        const QByteArray verb = line.left(4).toUpper();
        QByteArray reply = "250 OK\r\n";
        if (verb == "EHLO" || verb == "HELO")
            reply = "250-localhost\r\n250 8BITMIME\r\n";
        else if (verb == "RCPT" && line.contains("refused"))
            reply = "550 5.1.1 Mailbox unavailable\r\n";
        else if (verb == "DATA") {
            if (!SendAll(AFd, "354 End data with <CR><LF>.<CR><LF>\r\n"))
                break;
            // The message may already be partly in the buffer, read along with the DATA line, so
            // the buffer is searched before more is received.
            while (!buffer.contains("\r\n.\r\n")) {
                pollfd p{AFd, POLLIN, 0};
                char chunk[4096];
                if (::poll(&p, 1, 10000) <= 0)
                    break;
                const ssize_t n = ::recv(AFd, chunk, sizeof chunk, 0);
                if (n <= 0)
                    break;
                buffer.append(chunk, n);
            }
            const qsizetype end = buffer.indexOf("\r\n.\r\n");
            if (end < 0)
                break;
            // Keeps the CR LF of the last line and drops the five bytes of the end mark: for "Hi"
            // the mark starts at 2, Data takes 4 bytes and 7 leave the buffer.
            session.Data = buffer.left(end + 2);
            buffer.remove(0, end + 5);
        } else if (verb == "QUIT") {
            SendAll(AFd, "221 Bye\r\n");
            break;
        } else if (verb != "MAIL" && verb != "RCPT" && verb != "RSET" && verb != "NOOP") {
            reply = "502 5.5.2 Command not implemented\r\n";
        }
        if (!SendAll(AFd, reply))
            break;
    }
    keep();
}
