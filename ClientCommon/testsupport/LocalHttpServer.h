#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A listening socket on 127.0.0.1 at a free port (given back in APort); raises
// std::runtime_error when none can be had.
int ListenOnLoopback(quint16& APort);
// Accepts the connections of the listening socket one at a time and hands each to AServe,
// until AStop is set.
void ServeEachConnection(int AListenFd, const std::atomic<bool>& AStop, const std::function<void(int)>& AServe);

// A small HTTP/1.1 server on 127.0.0.1 for the tests, on its own thread: one connection at
// a time, each closed after its reply. It records every request it reads.
class TLocalHttpServer
{
public:
    struct Request
    {
        QByteArray Method;
        QByteArray Target;                    // as sent: a path, or an absolute URL to a proxy
        QMap<QByteArray, QByteArray> Headers; // names in lower case
        QByteArray Body;
    };
    struct Reply
    {
        int Status = 200;
        QByteArray Body;
        QList<QPair<QByteArray, QByteArray>> Headers;
        bool NoReply = false;        // hold the connection open and never answer
        bool DropConnection = false; // close without answering
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit TLocalHttpServer(Handler AHandler);
    ~TLocalHttpServer();

    quint16 Port() const { return m_port; }
    QString Url(const QString& APath = QString()) const;
    QList<Request> Requests() const;

    static Reply Text(const QByteArray& ABody, int AStatus = 200);

private:
    void Run();
    void Serve(int AFd);

    Handler m_handler;
    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
    QList<int> m_heldFds;
    std::thread m_thread;
};
