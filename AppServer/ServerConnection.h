#pragma once

#include "AppServer/AppServer.h"
#include "middleware/mwChannel.h"
#include "middleware/mwFrame.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QMutex>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QTcpServer>

#include <atomic>
#include <functional>
#include <memory>

class QTcpSocket;
class QTimer;
class TAppServer;

Q_DECLARE_LOGGING_CATEGORY(lcServer)

// The server's side of one connection: answers the handshake under the installation key,
// then opens each frame under the connection's key, answers it and seals the reply. Its
// database connection belongs to the thread it runs in; a database connection found dead
// after a failed call is opened anew, and a call that reached nothing is made again on it.
// The sessions the connection carries end with it.
class TServerFrameHandler
{
public:
    TServerFrameHandler(TAppServer& server, qint64 maxFrameSize, const QString& peer);
    ~TServerFrameHandler();

    // Takes the sealed frames of a reply in order; false when the peer takes no more (the
    // rest of the reply is then dropped).
    using FrameSender = std::function<bool(const QByteArray& frame)>;

    // Answers one frame through send: one frame, or for a reply made while it is sent a frame
    // per piece and a last frame. Raises EMWProtocolError when the frame does not open; the
    // connection is then closed.
    void Handle(const QByteArray& frame, const FrameSender& send);
    // The peer has proved the installation key.
    bool Handshaken() const { return m_handshaken; }
    // Stops the statement running for the call (the peer has gone); any thread.
    void CancelStatements();
    // Milliseconds left for the reply being sent while its statement holds the database; -1:
    // no limit.
    qint64 ReplyTimeLeftMs() const;

    static qint64 MinFrameLength();
    // The bytes of a reply's piece: well inside the frame-size limit.
    static qsizetype PieceSize(qint64 maxFrameSize);

private:
    QSqlDatabase& Db();
    void DropDb();

    TAppServer& m_server;
    TMWFrameSealer m_sealer;
    TAppServer::TOrigin m_origin;
    bool m_handshaken = false;
    QMutex m_nameLock; // m_dbName, for CancelStatements
    QString m_dbName;
    QSqlDatabase m_db;
};

// What the listener may know of a connection that runs in its own thread.
struct TConnectionState
{
    std::atomic_bool Proved{false}; // the handshake is done
};

// One TCP peer, in a thread of its own: a slow or stalled peer holds only that thread. A
// peer must prove the key within the handshake time-out, with a first frame of at most
// FirstFrameLimit bytes; when all connections together hold the buffer budget, reading
// waits (the peers' data stays in the network).
class TServerConnection : public QObject
{
    Q_OBJECT
public:
    TServerConnection(TAppServer& server, qintptr descriptor, std::shared_ptr<TConnectionState> state);
    ~TServerConnection() override;

    void Start();
    void Close(const QString& reason);

    // Bytes held in unread frames by all connections together.
    static qint64 BufferedBytes();

private:
    void OnReadyRead();
    void Hold(qint64 bytes);
    bool Send(const QByteArray& frame);

    TAppServer& m_server;
    qintptr m_descriptor;
    std::shared_ptr<TConnectionState> m_state;
    QString m_peer;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_stallTimer = nullptr;
    QTimer* m_handshakeTimer = nullptr;
    QTimer* m_budgetTimer = nullptr;
    QTimer* m_idleTimer = nullptr; // no call for as long as a session lives: the connection ends
    QByteArray m_buffer;
    qint64 m_held = 0;
    std::unique_ptr<TServerFrameHandler> m_handler;
    bool m_closed = false;
    bool m_handling = false; // a reply is being sent: Close waits for its end
    bool m_closeRequested = false;
    QString m_closeReason;
};

// Accepts peers up to the server's connection cap. At the cap the oldest peer that has not
// proved the key yet gives way to the new one; when every peer has proved it, the new peer is
// refused. After an accept error (out of descriptors) the listener tries again shortly.
class TServerListener : public QTcpServer
{
    Q_OBJECT
public:
    explicit TServerListener(TAppServer& server);
    void CloseAll();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Entry
    {
        QPointer<QThread> Thread;
        std::shared_ptr<TConnectionState> State;
        bool Evicted = false;
    };

    TAppServer& m_server;
    QList<Entry> m_threads; // oldest first
};

// A connection without a socket: the frames go to a handler in a thread of its own.
class TInProcessChannel : public TMWChannel
{
    Q_OBJECT
public:
    TInProcessChannel(TAppServer& server, const TMWKey& key, qint64 maxFrameSize);
    ~TInProcessChannel() override;

protected:
    void Transfer(const QByteArray& frame, int timeoutMs, const FrameSink& onFrame) override;

private:
    QThread* m_thread;
    QObject* m_host;
    std::unique_ptr<TServerFrameHandler> m_handler;
    bool m_closed = false;
};
