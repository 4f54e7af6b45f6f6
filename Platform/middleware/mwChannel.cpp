/*
 * Carries sealed request and reply frames between a client and its server, one call at a time.
 * Exchange runs the handshake before the first payload, which moves the sealer to a key of the
 * connection, then seals, transfers and opens frame by frame. The TCP subclass runs connect,
 * transfer and close as blocking calls in the worker's thread, where the socket lives, so the
 * caller waits while the reply is handled there. A failed exchange marks the channel broken for
 * good, and a lost peer is reported from whichever thread sees it first.
 */
#include "middleware/mwChannel.h"

#include "middleware/mwExceptions.h"
#include "middleware/mwHandshake.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QThread>

TMWChannel::TMWChannel(const TMWKey& key, qint64 maxFrameSize)
    : m_key(key), m_sealer(key, TMWFrameSealer::ClientToServer, maxFrameSize)
{}

void TMWChannel::Handshake(int timeoutMs)
{
    const TMWHandshake handshake;
    QByteArray reply;
    Transfer(m_sealer.Seal(handshake.Hello()), timeoutMs, [&](const QByteArray& frame) {
        reply = frame;
        return false;
    });
    // The reply is opened under the starting key before Rekey replaces it, so the two steps must
    // stay in this order.
    m_sealer.Rekey(handshake.ConnectionKey(m_key, m_sealer.Open(reply), true));
    m_handshaken = true;
}

TMWChannel::~TMWChannel() = default;

void TMWChannel::ReportLost()
{
    // exchange returns the old value, so when the caller's thread and the socket's thread both see
    // the loss, just one of them emits.
    if (!m_lostReported.exchange(true))
        emit Lost();
}

QByteArray TMWChannel::Exchange(const QByteArray& payload, int timeoutMs, const PieceSink& onPiece)
{
    if (m_broken)
        throw EMWException(QStringLiteral("Connection to the server lost"), MWErrConnectionLost);
    // Any failure, including one of onPiece, leaves the rest of a reply unread: the channel
    // cannot serve another call.
    auto broken = qScopeGuard([this] { m_broken = true; });
    try {
        if (!m_handshaken)
            Handshake(timeoutMs);
        QByteArray last;
        Transfer(m_sealer.Seal(payload), timeoutMs, [&](const QByteArray& frame) {
            bool more = false;
            QByteArray opened = m_sealer.Open(frame, onPiece ? &more : nullptr);
            // Of a reply in three frames, the first two go to onPiece and the third becomes the
            // return value.
            if (!more) {
                last = std::move(opened);
                return false;
            }
            onPiece(opened);
            return true;
        });
        broken.dismiss();
        return last;
    } catch (const EMWException& e) {
        // A time-out or protocol error breaks the channel too, but does not emit Lost.
        if (e.ErrorCode() == MWErrConnectionLost)
            ReportLost();
        throw;
    }
}

// The socket's side of a TCP channel, living in the channel's thread.
class TMWTcpWorker : public QObject
{
    Q_OBJECT
public:
    TMWTcpChannel* channel = nullptr;
    QTcpSocket* socket = nullptr;
    bool closing = false;

    QString Connect(const QString& host, quint16 port, int timeoutMs)
    {
        socket = new QTcpSocket(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->connectToHost(host, port);
        if (!socket->waitForConnected(timeoutMs))
            return socket->errorString();
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            if (!closing)
                emit PeerClosed();
        });
        return QString();
    }

    // 0 on success; otherwise an error code with the reason in error. What onFrame raises
    // passes through.
    int Transfer(const QByteArray& frame, int timeoutMs, qint64 maxFrame, const TMWChannel::FrameSink& onFrame,
                 QString& error)
    {
        // A timeout of 0 or less becomes -1, no limit; remainingTime then gives -1, which qMin
        // keeps and the socket's waits take as forever.
        QDeadlineTimer deadline(timeoutMs > 0 ? qint64(timeoutMs) : -1);
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            error = QStringLiteral("Connection to the server lost");
            return MWErrConnectionLost;
        }
        socket->write(frame);
        while (socket->bytesToWrite() > 0) {
            if (!socket->waitForBytesWritten(int(qMin<qint64>(deadline.remainingTime(), INT_MAX)))) {
                return fail(deadline, error);
            }
        }
        QByteArray buffer;
        qint64 need = TMWFrameSealer::HeaderSize;
        for (;;) {
            // Reads no more than is missing, so the start of a following frame stays in the
            // socket.
            buffer.append(socket->read(need - buffer.size()));
            if (buffer.size() == need) {
                if (need == TMWFrameSealer::HeaderSize) {
                    const qint64 len = TMWFrameSealer::AnnouncedLength(buffer);
                    // A length of 0 would leave need at HeaderSize, and the loop would take the
                    // same header for a new one without end.
                    if (len > maxFrame || len <= 0) {
                        error = QStringLiteral("The server sent an oversized or malformed frame");
                        return MWErrProtocol;
                    }
                    need += len;
                    continue;
                }
                if (!onFrame(buffer))
                    return 0;
                // the next piece of the reply: the time-out counts from here
                buffer.clear();
                need = TMWFrameSealer::HeaderSize;
                deadline.setRemainingTime(timeoutMs > 0 ? qint64(timeoutMs) : -1);
                continue;
            }
            // waitForReadyRead waits for new data, so bytes already received must be used up
            // first.
            if (socket->bytesAvailable() > 0)
                continue;
            if (!socket->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), INT_MAX))))
                return fail(deadline, error);
        }
    }

    int fail(const QDeadlineTimer& deadline, QString& error)
    {
        // Tested before the deadline, so a peer that is gone when time runs out counts as lost,
        // not as slow.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            error = QStringLiteral("Connection to the server lost: %1").arg(socket->errorString());
            return MWErrConnectionLost;
        }
        if (deadline.hasExpired()) {
            error = QStringLiteral("The server did not answer in time");
            return MWErrTimeout;
        }
        error = QStringLiteral("Connection to the server lost: %1").arg(socket->errorString());
        return MWErrConnectionLost;
    }

    void Close()
    {
        // Set first, because deleting a connected socket can emit disconnected, which would pass
        // for the peer's leaving.
        closing = true;
        delete socket;
        socket = nullptr;
    }

signals:
    void PeerClosed();
};

TMWTcpChannel::TMWTcpChannel(const TMWKey& key, qint64 maxFrameSize) : TMWChannel(key, maxFrameSize)
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("mw-channel"));
    m_worker = new TMWTcpWorker;
    m_worker->channel = this;
    m_worker->moveToThread(m_thread);
    // Direct, so a loss is reported from the socket's thread even if the channel's own thread runs
    // no event loop. A slot run there must not delete the channel: the destructor's blocking call
    // would wait on itself.
    connect(
        m_worker, &TMWTcpWorker::PeerClosed, this, [this] { ReportLost(); }, Qt::DirectConnection);
    m_thread->start();
}

TMWTcpChannel::~TMWTcpChannel()
{
    // The socket is deleted in its own thread while the event loop still runs; after quit this
    // call would find nobody to run it.
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->Close(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

void TMWTcpChannel::Connect(const QString& host, quint16 port, int timeoutMs)
{
    QString error;
    QMetaObject::invokeMethod(
        m_worker, [&] { error = m_worker->Connect(host, port, timeoutMs); }, Qt::BlockingQueuedConnection);
    if (!error.isEmpty())
        throw EMWException(QStringLiteral("Cannot connect to the server at %1:%2: %3").arg(host).arg(port).arg(error),
                           MWErrConnectFailed);
}

void TMWTcpChannel::Transfer(const QByteArray& frame, int timeoutMs, const FrameSink& onFrame)
{
    QString error;
    int code = 0;
    std::exception_ptr raised;
    const qint64 maxFrame = MaxFrameSize();
    // onFrame runs in the socket's thread while this one waits, so it never runs concurrently
    // with the caller; what it raises is carried back here.
    QMetaObject::invokeMethod(
        m_worker,
        [&] {
            // Qt's event loop does not let exceptions pass through it. onFrame must not start
            // another transfer on this channel, as a blocking call to its own thread deadlocks.
            try {
                code = m_worker->Transfer(frame, timeoutMs, maxFrame, onFrame, error);
            } catch (...) {
                raised = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (raised)
        std::rethrow_exception(raised);
    if (code != 0)
        throw EMWException(error, code);
}

#include "mwChannel.moc"
