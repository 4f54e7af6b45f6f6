#pragma once

#include "middleware/mwChannel.h"
#include "middleware/mwFrame.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <memory>

class QTcpSocket;
class QTimer;
class TAppServer;

Q_DECLARE_LOGGING_CATEGORY(lcServer)

// The server's side of one connection: opens each frame under the installation key,
// answers it and seals the reply. Its database connection belongs to the thread it runs in.
class TServerFrameHandler
{
public:
    TServerFrameHandler(TAppServer& server, qint64 maxFrameSize);
    ~TServerFrameHandler();

    // Takes the sealed frames of a reply in order; false when the peer takes no more (the
    // rest of the reply is then dropped).
    using FrameSender = std::function<bool(const QByteArray& frame)>;

    // Answers one frame through send: one frame, or for a reply made while it is sent a frame
    // per piece and a last frame. Raises EMWProtocolError when the frame does not open; the
    // connection is then closed.
    void Handle(const QByteArray& frame, const FrameSender& send);

    static qint64 MinFrameLength();
    // The bytes of a reply's piece: well inside the frame-size limit.
    static qsizetype PieceSize(qint64 maxFrameSize);

private:
    QSqlDatabase& Db();

    TAppServer& m_server;
    TMWFrameSealer m_sealer;
    QString m_dbName;
    QSqlDatabase m_db;
};

// One TCP peer, in a thread of its own: a slow or stalled peer holds only that thread.
class TServerConnection : public QObject
{
    Q_OBJECT
public:
    TServerConnection(TAppServer& server, qintptr descriptor);
    ~TServerConnection() override;

    void Start();
    void Close(const QString& reason);

private:
    void OnReadyRead();
    bool Send(const QByteArray& frame);

    TAppServer& m_server;
    qintptr m_descriptor;
    QString m_peer;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_stallTimer = nullptr;
    QByteArray m_buffer;
    std::unique_ptr<TServerFrameHandler> m_handler;
    bool m_closed = false;
    bool m_handling = false;           // a reply is being sent: Close waits for its end
    bool m_closeRequested = false;
    QString m_closeReason;
};

class TServerListener : public QTcpServer
{
    Q_OBJECT
public:
    explicit TServerListener(TAppServer& server) : m_server(server) {}
    void CloseAll();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    TAppServer& m_server;
    QList<QPointer<QThread>> m_threads;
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
