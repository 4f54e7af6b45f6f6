#include "AppServer/ServerConnection.h"

#include "AppServer/AppServer.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwMessages.h"

#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

Q_LOGGING_CATEGORY(lcServer, "quorvel.server")

TServerFrameHandler::TServerFrameHandler(TAppServer& server, qint64 maxFrameSize)
    : m_server(server), m_sealer(server.Key(), TMWFrameSealer::ServerToClient, maxFrameSize)
{
}

TServerFrameHandler::~TServerFrameHandler()
{
    if (!m_dbName.isEmpty()) {
        m_db = QSqlDatabase();
        TServerDatabase::Close(m_dbName);
    }
}

QSqlDatabase& TServerFrameHandler::Db()
{
    if (m_dbName.isEmpty()) {
        const QString name = NewConnectionName();
        m_db = m_server.Database().Open(name);
        m_dbName = name;
    }
    return m_db;
}

QByteArray TServerFrameHandler::Handle(const QByteArray& frame)
{
    const TMWRequest request = TMWRequest::Decode(m_sealer.Open(frame));
    TMWReply reply;
    if (request.kind == TMWRequest::LogOn) {
        reply = m_server.Dispatch(request, m_db);
    } else {
        try {
            reply = m_server.Dispatch(request, Db());
        } catch (const Exception& e) {
            reply.status = TMWReply::ServerError;
            reply.value = e.Message();
        }
    }
    return m_sealer.Seal(reply.Encode());
}

TServerConnection::TServerConnection(TAppServer& server, qintptr descriptor)
    : m_server(server), m_descriptor(descriptor)
{
}

TServerConnection::~TServerConnection() = default;

void TServerConnection::Start()
{
    m_socket = new QTcpSocket(this);
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        QThread::currentThread()->quit();
        return;
    }
    m_peer = QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
    m_handler = std::make_unique<TServerFrameHandler>(m_server, m_server.Options().MaxFrameSize);
    m_stallTimer = new QTimer(this);
    m_stallTimer->setSingleShot(true);
    connect(m_stallTimer, &QTimer::timeout, this, [this] {
        Close(QStringLiteral("the peer stalled before completing a frame"));
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &TServerConnection::OnReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { Close(QString()); });
    m_stallTimer->start(m_server.Options().IdleFrameTimeoutMs);
}

void TServerConnection::Close(const QString& reason)
{
    if (m_closed)
        return;
    m_closed = true;
    if (!reason.isEmpty())
        qCWarning(lcServer).noquote() << "Connection from" << m_peer << "closed:" << reason;
    if (m_stallTimer)
        m_stallTimer->stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    m_handler.reset();
    QThread::currentThread()->quit();
}

void TServerConnection::OnReadyRead()
{
    if (m_closed)
        return;
    m_buffer.append(m_socket->readAll());
    try {
        for (;;) {
            const qint64 length = TMWFrameSealer::AnnouncedLength(m_buffer);
            if (length < 0)
                break;
            // The limit is checked before the body arrives: an oversized frame is never buffered.
            if (length > m_server.Options().MaxFrameSize)
                throw EMWProtocolError(QStringLiteral("Oversized frame: %1 bytes announced, the limit is %2")
                                           .arg(length).arg(m_server.Options().MaxFrameSize));
            if (length < TServerFrameHandler::MinFrameLength())
                throw EMWProtocolError(QStringLiteral("Malformed frame: %1 bytes announced").arg(length));
            if (m_buffer.size() < TMWFrameSealer::HeaderSize + length)
                break;
            const QByteArray frame = m_buffer.left(TMWFrameSealer::HeaderSize + length);
            m_buffer.remove(0, frame.size());
            m_socket->write(m_handler->Handle(frame));
        }
    } catch (const EMWException& e) {
        Close(e.Message());
        return;
    } catch (const Exception& e) {
        Close(e.Message());
        return;
    }
    if (m_buffer.isEmpty())
        m_stallTimer->stop();
    else if (!m_stallTimer->isActive())
        m_stallTimer->start(m_server.Options().IdleFrameTimeoutMs);
}

qint64 TServerFrameHandler::MinFrameLength()
{
    return 2 + 12 + 16 + 13;
}

void TServerListener::incomingConnection(qintptr descriptor)
{
    // The thread object lives in this thread and is freed only here, so a guard on it is
    // safe to read here; the connection lives and dies in its own thread and is never
    // touched from this one.
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("qv-conn"));
    auto* connection = new TServerConnection(m_server, descriptor);
    connection->moveToThread(thread);
    connect(thread, &QThread::started, connection, &TServerConnection::Start);
    connect(thread, &QThread::finished, connection, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_threads.removeAll(nullptr);
    m_threads.append(thread);
    thread->start();
}

void TServerListener::CloseAll()
{
    close();
    // Ending a connection's thread frees the connection there, which closes its socket.
    for (const QPointer<QThread>& thread : std::as_const(m_threads)) {
        if (thread)
            thread->quit();
    }
    for (const QPointer<QThread>& thread : std::as_const(m_threads)) {
        if (thread) {
            thread->wait();
            delete thread.data();
        }
    }
    m_threads.clear();
}

TInProcessChannel::TInProcessChannel(TAppServer& server, const TMWKey& key, qint64 maxFrameSize)
    : TMWChannel(key, maxFrameSize), m_thread(new QThread), m_host(new QObject)
{
    m_thread->setObjectName(QStringLiteral("qv-inproc"));
    m_host->moveToThread(m_thread);
    m_thread->start();
    QMetaObject::invokeMethod(
        m_host, [&] { m_handler = std::make_unique<TServerFrameHandler>(server, server.Options().MaxFrameSize); },
        Qt::BlockingQueuedConnection);
}

TInProcessChannel::~TInProcessChannel()
{
    QMetaObject::invokeMethod(m_host, [this] { m_handler.reset(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_host;
    delete m_thread;
}

QByteArray TInProcessChannel::Transfer(const QByteArray& frame, int)
{
    if (m_closed)
        throw EMWException(QStringLiteral("Connection to the server lost"), MWErrConnectionLost);
    QByteArray reply;
    QString error;
    QMetaObject::invokeMethod(
        m_host,
        [&] {
            try {
                reply = m_handler->Handle(frame);
            } catch (const Exception& e) {
                error = e.Message();
            }
        },
        Qt::BlockingQueuedConnection);
    if (!error.isEmpty()) {
        // The server closes a connection whose frame does not open, as over TCP.
        qCWarning(lcServer).noquote() << "In-process connection closed:" << error;
        m_closed = true;
        throw EMWException(QStringLiteral("Connection to the server lost: the server closed it"), MWErrConnectionLost);
    }
    return reply;
}
