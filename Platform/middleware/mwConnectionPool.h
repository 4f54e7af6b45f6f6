#pragma once

#include "middleware/mwClientTransport.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QWaitCondition>

#include <memory>
#include <vector>

// The client's connections to one server: one per concurrent call, opened on demand up to
// MaxConnections and kept for the next call. Activate logs the session on; every call then
// carries that session. A connection that goes away (during a call or while idle) and a
// server that no longer knows the session are reported once through ConnectionLost, which
// the connection module answers with Deactivate, Activate.
class TMWClientConnectionPool : public QObject
{
    Q_OBJECT
public:
    explicit TMWClientConnectionPool(TMWClientTransport* transport, QObject* parent = nullptr);
    ~TMWClientConnectionPool() override;

    TMWClientTransport* Transport() const { return m_transport; }
    int MaxConnections() const { return m_maxConnections; }
    void SetMaxConnections(int n) { m_maxConnections = qMax(1, n); }
    // How long a call waits for a free connection when all are busy; 0 waits until one is.
    int WaitTimeout() const { return m_waitTimeoutMs; }
    void SetWaitTimeout(int ms) { m_waitTimeoutMs = ms; }

    // Opens a first connection and logs the session on. Raises EMWException when the server
    // does not answer or refuses the key.
    void Activate(const QString& clientName = QString());
    // Closes the idle connections and forgets the session; busy ones close when released.
    void Deactivate();
    bool Active() const;

    // One request on a pooled connection. Raises EMWServerError with the server's message,
    // EMWException for transport faults (MWErrConnectionLost after ConnectionLost). A reply
    // of bytes that comes in several frames reaches onPiece piece by piece as it arrives, and
    // the call returns the last piece; without onPiece the call returns all the bytes.
    QVariant Call(const QString& service, const QString& version, const QString& function, const QVariantList& args,
                  const TMWChannel::PieceSink& onPiece = {});

    int OpenConnectionCount() const;

signals:
    void ConnectionLost();

private:
    struct Slot;
    std::unique_ptr<TMWChannel> Acquire(quint64& generation);
    void Release(std::unique_ptr<TMWChannel> channel, quint64 generation);
    void Watch(TMWChannel* channel);
    void OnLost(TMWChannel* channel);
    void Reap();

    TMWClientTransport* m_transport;
    int m_maxConnections = 8;
    int m_waitTimeoutMs = 0;
    mutable QMutex m_mutex;
    QWaitCondition m_freed;
    std::vector<std::unique_ptr<TMWChannel>> m_idle;
    std::vector<std::unique_ptr<TMWChannel>> m_dead;
    int m_busy = 0;
    QString m_session;
    bool m_active = false;
    quint64 m_generation = 0;
    bool m_lostReported = false;
};
