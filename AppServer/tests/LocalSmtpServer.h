#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <thread>

// A plain SMTP relay on 127.0.0.1 for the mailer tests: it offers neither TLS nor log-on,
// refuses every recipient whose address contains "refused", and records what it was sent.
class TLocalSmtpServer
{
public:
    struct TSession
    {
        QStringList Commands; // every command line, in order
        QByteArray Data;      // the message after DATA, without the final dot
    };

    TLocalSmtpServer();
    ~TLocalSmtpServer();
    quint16 Port() const { return m_port; }
    QList<TSession> Sessions() const;
    // The sessions once at least ACount have ended (a session is kept when its peer leaves),
    // or what there is after 10 s.
    QList<TSession> WaitForSessions(int ACount) const;

private:
    void Run();
    void Serve(int AFd);

    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_mutex;
    mutable QWaitCondition m_sessionEnded;
    QList<TSession> m_sessions;
    std::thread m_thread;
};
