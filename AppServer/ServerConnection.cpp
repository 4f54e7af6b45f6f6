#include "AppServer/ServerConnection.h"

#include "AppServer/AppServer.h"
#include "AppServer/PeerWatch.h"
#include "AppServer/ReplyStream.h"
#include "AppServer/StatementControl.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwHandshake.h"
#include "middleware/mwMessages.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <unistd.h>
#include <future>
#include <limits>

Q_LOGGING_CATEGORY(lcServer, "quorvel.server")

namespace {

std::atomic<qint64> g_buffered{0};

} // namespace

TServerFrameHandler::TServerFrameHandler(TAppServer& server, qint64 maxFrameSize, const QString& peer)
    : m_server(server), m_sealer(server.Key(), TMWFrameSealer::ServerToClient, maxFrameSize)
{
    m_origin.Connection = TAppServer::NewConnectionId();
    m_origin.Peer = peer;
}

TServerFrameHandler::~TServerFrameHandler()
{
    m_server.Sessions().ConnectionEnded(m_origin.Connection);
    DropDb();
}

QSqlDatabase& TServerFrameHandler::Db()
{
    if (m_dbName.isEmpty()) {
        const QString name = NewConnectionName();
        m_db = m_server.Database().Open(name);
        QMutexLocker lock(&m_nameLock);
        m_dbName = name;
    }
    return m_db;
}

void TServerFrameHandler::DropDb()
{
    if (!m_dbName.isEmpty()) {
        m_db = QSqlDatabase();
        TServerDatabase::Close(m_dbName);
        QMutexLocker lock(&m_nameLock);
        m_dbName.clear();
    }
}

void TServerFrameHandler::CancelStatements()
{
    QMutexLocker lock(&m_nameLock);
    if (!m_dbName.isEmpty())
        TStatementControl::Cancel(m_dbName);
}

qint64 TServerFrameHandler::ReplyTimeLeftMs() const
{
    return m_dbName.isEmpty() ? -1 : TStatementControl::RemainingMs(m_dbName);
}

qsizetype TServerFrameHandler::PieceSize(qint64 maxFrameSize)
{
    return qsizetype(qBound(qint64(64), maxFrameSize / 2, qint64(256 * 1024)));
}

void TServerFrameHandler::Handle(const QByteArray& frame, const FrameSender& send)
{
    if (!m_handshaken) {
        const QByteArray hello = m_sealer.Open(frame);
        const TMWHandshake handshake;
        const QByteArray key = handshake.ConnectionKey(m_server.Key(), hello, false);
        const QByteArray reply = m_sealer.Seal(handshake.Hello());
        m_sealer.Rekey(key);
        m_handshaken = true;
        send(reply);
        return;
    }
    const TMWRequest request = TMWRequest::Decode(m_sealer.Open(frame));
    // The limits and a cancel of this call's statements end with it.
    const auto endLimits = qScopeGuard([this] {
        if (!m_dbName.isEmpty())
            TStatementControl::Reset(m_db);
    });
    TMWReply reply;
    if (request.kind == TMWRequest::LogOn) {
        reply = m_server.Dispatch(request, m_db, m_origin);
    } else {
        try {
            TServerDatabase& database = m_server.Database();
            const quint64 ran = TServerDatabase::StatementsRun();
            const quint64 failed = TServerDatabase::StatementsFailed();
            reply = m_server.Dispatch(request, Db(), m_origin);
            if (reply.status == TMWReply::ServerError && TServerDatabase::StatementsFailed() != failed
                && !database.IsAlive(m_db)) {
                qCWarning(lcServer).noquote() << "The database connection was lost; opening a new one";
                DropDb();
                // Nothing reached the database: the call is made again on the new connection.
                if (TServerDatabase::StatementsRun() == ran)
                    reply = m_server.Dispatch(request, Db(), m_origin);
            }
        } catch (const Exception& e) {
            DropDb();
            reply.status = TMWReply::ServerError;
            reply.value = e.Message().trimmed().isEmpty() ? QStringLiteral("The server could not reach its database")
                                                          : e.Message();
        }
    }
    if (reply.status == TMWReply::Ok && reply.value.metaType() == QMetaType::fromType<TReplyStreamPtr>()) {
        const TReplyStreamPtr stream = reply.value.value<TReplyStreamPtr>();
        reply.value = QVariant();
        const qsizetype pieceSize = PieceSize(m_sealer.MaxFrameSize());
        // Each piece is compressed in a thread of its own while the cursor reads the next.
        std::future<TMWFrameSealer::Prepared> pending;
        auto wait = qScopeGuard([&] {
            if (pending.valid())
                pending.wait();
        });
        try {
            for (;;) {
                bool last = false;
                QByteArray piece = stream->Next(pieceSize, last);
                if (pending.valid() && !send(m_sealer.Seal(pending.get(), true)))
                    return;
                if (last) {
                    reply.value = std::move(piece);
                    break;
                }
                pending = std::async(std::launch::async,
                                     [bytes = std::move(piece)] { return TMWFrameSealer::Prepare(bytes); });
            }
        } catch (const Exception& e) {
            // The client drops the pieces it has and raises the error.
            const QString stopped = m_dbName.isEmpty() ? QString() : TStatementControl::StopReason(m_db);
            reply.status = TMWReply::ServerError;
            reply.value = stopped.isEmpty() ? e.Message() : stopped;
        }
    }
    send(m_sealer.Seal(reply.Encode()));
}

TServerConnection::TServerConnection(TAppServer& server, qintptr descriptor, std::shared_ptr<TConnectionState> state)
    : m_server(server), m_descriptor(descriptor), m_state(std::move(state))
{}

TServerConnection::~TServerConnection()
{
    Hold(-m_held);
}

qint64 TServerConnection::BufferedBytes()
{
    return g_buffered.load();
}

void TServerConnection::Hold(qint64 bytes)
{
    m_held += bytes;
    g_buffered += bytes;
}

void TServerConnection::Start()
{
    m_socket = new QTcpSocket(this);
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        ::close(int(m_descriptor));
        QThread::currentThread()->quit();
        return;
    }
    // Qt buffers no more than this; the rest waits in the network until it is read.
    m_socket->setReadBufferSize(64 * 1024);
    // A reply in pieces must not wait for the peer's delayed acknowledgements.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_peer = QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
    m_handler = std::make_unique<TServerFrameHandler>(m_server, m_server.Options().MaxFrameSize,
                                                      m_socket->peerAddress().toString());
    m_stallTimer = new QTimer(this);
    m_stallTimer->setSingleShot(true);
    connect(m_stallTimer, &QTimer::timeout, this,
            [this] { Close(QStringLiteral("the peer stalled before completing a frame")); });
    m_handshakeTimer = new QTimer(this);
    m_handshakeTimer->setSingleShot(true);
    connect(m_handshakeTimer, &QTimer::timeout, this, [this] {
        if (!m_handler || !m_handler->Handshaken())
            Close(QStringLiteral("the peer did not prove the installation key in time"));
    });
    // A peer that vanished without a word would otherwise keep its thread, its socket and
    // its database connection after its session has timed out.
    m_idleTimer = new QTimer(this);
    m_idleTimer->setSingleShot(true);
    connect(m_idleTimer, &QTimer::timeout, this,
            [this] { Close(QStringLiteral("no call came for as long as a session lives")); });
    m_idleTimer->start(int(qMin<qint64>(m_server.Options().SessionIdleTimeoutMs, std::numeric_limits<int>::max())));
    m_budgetTimer = new QTimer(this);
    m_budgetTimer->setSingleShot(true);
    connect(m_budgetTimer, &QTimer::timeout, this, &TServerConnection::OnReadyRead);
    connect(m_socket, &QTcpSocket::readyRead, this, &TServerConnection::OnReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { Close(QString()); });
    m_handshakeTimer->start(m_server.Options().HandshakeTimeoutMs);
    m_stallTimer->start(m_server.Options().IdleFrameTimeoutMs);
}

void TServerConnection::Close(const QString& reason)
{
    if (m_closed)
        return;
    if (m_handling) {
        // the handler is still on the stack: close once it returns
        if (!m_closeRequested)
            m_closeReason = reason;
        m_closeRequested = true;
        return;
    }
    m_closed = true;
    if (!reason.isEmpty())
        qCWarning(lcServer).noquote() << "Connection from" << m_peer << "closed:" << reason;
    for (QTimer* t : {m_stallTimer, m_handshakeTimer, m_budgetTimer, m_idleTimer})
        if (t)
            t->stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    m_handler.reset();
    m_buffer.clear();
    Hold(-m_held);
    QThread::currentThread()->quit();
}

bool TServerConnection::Send(const QByteArray& frame)
{
    if (m_closed || m_closeRequested)
        return false;
    m_socket->write(frame);
    m_socket->flush(); // the peer reads a piece while the next is made
    // A long reply waits for the peer to take what is queued, so it is never held whole here.
    constexpr qint64 QueueLimit = 4 * 1024 * 1024;
    while (m_socket->bytesToWrite() > QueueLimit) {
        // A reply read from an open statement must be taken within the statement's limit.
        const qint64 left = m_handler->ReplyTimeLeftMs();
        const int idle = m_server.Options().IdleFrameTimeoutMs;
        const bool limited = left >= 0 && left < idle;
        if (!m_socket->waitForBytesWritten(limited ? int(left) : idle)) {
            Close(limited ? QStringLiteral("the peer did not take the reply within the statement time limit")
                          : QStringLiteral("the peer stopped taking a reply"));
            return false;
        }
    }
    return !m_closeRequested;
}

void TServerConnection::OnReadyRead()
{
    // Bytes that come while a long reply drains are read once it is sent.
    if (m_closed || m_handling)
        return;
    const qint64 available = m_socket->bytesAvailable();
    // Bytes are taken from the budget before they are read, so that the connections together
    // never hold more than it.
    qint64 granted = 0;
    for (qint64 held = g_buffered.load(); available > 0;) {
        granted = qMin(available, m_server.Options().BufferBudget - held);
        if (granted <= 0 || g_buffered.compare_exchange_weak(held, held + granted))
            break;
    }
    if (available > 0 && granted <= 0) {
        m_budgetTimer->start(20);
        return;
    }
    const QByteArray data = m_socket->read(qMax<qint64>(granted, 0));
    m_held += data.size();
    g_buffered -= qMax<qint64>(granted, 0) - data.size();
    m_buffer.append(data);
    if (m_socket->bytesAvailable() > 0)
        m_budgetTimer->start(m_buffer.isEmpty() ? 0 : 20);
    try {
        for (;;) {
            const qint64 length = TMWFrameSealer::AnnouncedLength(m_buffer);
            if (length < 0)
                break;
            // The limits are checked before the body arrives: an oversized frame is never
            // buffered, and before the key is proved only a small one is taken.
            const bool proved = m_handler->Handshaken();
            const qint64 limit = proved ? m_server.Options().MaxFrameSize : m_server.Options().FirstFrameLimit;
            if (length > limit)
                throw EMWProtocolError(
                    QStringLiteral("Oversized frame: %1 bytes announced, the limit is %2").arg(length).arg(limit));
            if (length < TServerFrameHandler::MinFrameLength())
                throw EMWProtocolError(QStringLiteral("Malformed frame: %1 bytes announced").arg(length));
            if (m_buffer.size() < TMWFrameSealer::HeaderSize + length)
                break;
            const QByteArray frame = m_buffer.left(TMWFrameSealer::HeaderSize + length);
            m_buffer.remove(0, frame.size());
            Hold(-frame.size());
            {
                m_handling = true;
                auto done = qScopeGuard([this] { m_handling = false; });
                // A peer that hangs up while its call runs has its statement stopped.
                TServerFrameHandler* handler = m_handler.get();
                const TPeerWatch::TScope watch(proved ? int(m_socket->socketDescriptor()) : -1,
                                               [handler] { handler->CancelStatements(); });
                m_handler->Handle(frame, [this](const QByteArray& f) { return Send(f); });
            }
            m_idleTimer->start();
            if (!proved && m_handler->Handshaken()) {
                m_state->Proved = true;
                m_handshakeTimer->stop();
            }
            if (m_closeRequested) {
                Close(m_closeReason);
                return;
            }
            // Bytes that came while the reply was sent are read within the budget.
            if (m_socket->bytesAvailable() > 0)
                m_budgetTimer->start(0);
        }
    } catch (const EMWException& e) {
        Close(m_closeRequested ? m_closeReason : e.Message());
        return;
    } catch (const Exception& e) {
        Close(m_closeRequested ? m_closeReason : e.Message());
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

TServerListener::TServerListener(TAppServer& server) : m_server(server)
{
    // Out of descriptors Qt pauses the listener: it tries again shortly instead of staying deaf.
    connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        pauseAccepting();
        QTimer::singleShot(100, this, [this] { resumeAccepting(); });
    });
}

void TServerListener::incomingConnection(qintptr descriptor)
{
    // The thread object lives in this thread and is freed only here, so a guard on it is
    // safe to read here; the connection lives and dies in its own thread and is never
    // touched from this one.
    m_threads.removeIf([](const Entry& e) { return !e.Thread || e.Thread->isFinished(); });
    qsizetype live = 0;
    for (const Entry& e : std::as_const(m_threads))
        live += e.Evicted ? 0 : 1;
    if (live >= m_server.ConnectionCap()) {
        Entry* victim = nullptr;
        for (Entry& e : m_threads)
            if (!e.Evicted && !e.State->Proved) {
                victim = &e;
                break;
            }
        if (!victim) {
            ::close(int(descriptor));
            return;
        }
        victim->Evicted = true;
        victim->Thread->quit();
    }
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("qv-conn"));
    auto state = std::make_shared<TConnectionState>();
    auto* connection = new TServerConnection(m_server, descriptor, state);
    connection->moveToThread(thread);
    connect(thread, &QThread::started, connection, &TServerConnection::Start);
    connect(thread, &QThread::finished, connection, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_threads.append(Entry{thread, state});
    thread->start();
}

void TServerListener::CloseAll()
{
    close();
    // Ending a connection's thread frees the connection there, which closes its socket.
    for (const Entry& e : std::as_const(m_threads)) {
        if (e.Thread)
            e.Thread->quit();
    }
    for (const Entry& e : std::as_const(m_threads)) {
        if (e.Thread) {
            e.Thread->wait();
            delete e.Thread.data();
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
        m_host,
        [&] {
            m_handler = std::make_unique<TServerFrameHandler>(server, server.Options().MaxFrameSize,
                                                              QStringLiteral("in-process"));
        },
        Qt::BlockingQueuedConnection);
}

TInProcessChannel::~TInProcessChannel()
{
    QMetaObject::invokeMethod(
        m_host, [this] { m_handler.reset(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_host;
    delete m_thread;
}

void TInProcessChannel::Transfer(const QByteArray& frame, int, const FrameSink& onFrame)
{
    if (m_closed)
        throw EMWException(QStringLiteral("Connection to the server lost"), MWErrConnectionLost);
    QString error;
    std::exception_ptr raised;
    // The reply's frames reach onFrame in the handler's thread while this one waits.
    QMetaObject::invokeMethod(
        m_host,
        [&] {
            try {
                m_handler->Handle(frame, [&](const QByteArray& f) {
                    if (raised)
                        return false;
                    try {
                        onFrame(f);
                        return true;
                    } catch (...) {
                        raised = std::current_exception();
                        return false;
                    }
                });
            } catch (const Exception& e) {
                error = e.Message();
            }
        },
        Qt::BlockingQueuedConnection);
    if (raised) {
        // The client gave up in the middle of a reply: the two ends no longer agree.
        m_closed = true;
        std::rethrow_exception(raised);
    }
    if (!error.isEmpty()) {
        // The server closes a connection whose frame does not open, as over TCP.
        qCWarning(lcServer).noquote() << "In-process connection closed:" << error;
        m_closed = true;
        throw EMWException(QStringLiteral("Connection to the server lost: the server closed it"), MWErrConnectionLost);
    }
}
