#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// An HTTPS/1.1 server on 127.0.0.1 for the tests that demands a client certificate of its own
// test authority. At construction it makes the authority, its server certificate (for
// 127.0.0.1) and a client certificate with its key, and writes them as PEM files into the
// folder given (the key readable by its owner only). One connection at a time, each closed
// after its reply; a peer without a certificate of the authority fails the hand-shake.
class TLocalTlsServer
{
public:
    struct Request
    {
        QByteArray Method;
        QByteArray Target;
        QByteArray Body;
        QString ClientSubject; // the common name of the certificate the client offered
    };
    struct Reply
    {
        int Status = 200;
        QByteArray Body;
    };
    using Handler = std::function<Reply(const Request&)>;

    TLocalTlsServer(const QString& AFolder, Handler AHandler);
    ~TLocalTlsServer();
    TLocalTlsServer(const TLocalTlsServer&) = delete;
    TLocalTlsServer& operator=(const TLocalTlsServer&) = delete;

    quint16 Port() const { return m_port; }
    QString Url(const QString& APath) const;
    QList<Request> Requests() const;
    // Hand-shakes that failed (a client without an acceptable certificate among them).
    int FailedHandshakes() const { return m_failedHandshakes; }

    QString AuthorityFile() const { return m_authorityFile; }
    QString ClientCertificateFile() const { return m_clientCertFile; }
    QString ClientKeyFile() const { return m_clientKeyFile; }

private:
    void Run();
    void Serve(int AFd);

    Handler m_handler;
    void* m_ctx = nullptr;
    int m_listenFd = -1;
    quint16 m_port = 0;
    QString m_authorityFile, m_clientCertFile, m_clientKeyFile;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_failedHandshakes{0};
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
    std::thread m_thread;
};
