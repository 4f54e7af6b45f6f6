#include "middleware/mwChannel.h"

#include "middleware/mwExceptions.h"
#include "middleware/mwHandshake.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>

TMWChannel::TMWChannel(const TMWKey& key, qint64 maxFrameSize)
    : m_key(key), m_sealer(key, TMWFrameSealer::ClientToServer, maxFrameSize)
{
}

void TMWChannel::Handshake(int timeoutMs)
{
    const TMWHandshake handshake;
    const QByteArray reply = Transfer(m_sealer.Seal(handshake.Hello()), timeoutMs);
    m_sealer.Rekey(handshake.ConnectionKey(m_key, m_sealer.Open(reply), true));
    m_handshaken = true;
}

TMWChannel::~TMWChannel() = default;

void TMWChannel::ReportLost()
{
    if (!m_lostReported.exchange(true))
        emit Lost();
}

QByteArray TMWChannel::Exchange(const QByteArray& payload, int timeoutMs)
{
    if (m_broken)
        throw EMWException(QStringLiteral("Connection to the server lost"), MWErrConnectionLost);
    try {
        if (!m_handshaken)
            Handshake(timeoutMs);
        const QByteArray reply = Transfer(m_sealer.Seal(payload), timeoutMs);
        return m_sealer.Open(reply);
    } catch (const EMWException& e) {
        m_broken = true;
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

    // 0 on success; otherwise an error code with the reason in error.
    int Transfer(const QByteArray& frame, int timeoutMs, qint64 maxFrame, QByteArray& reply, QString& error)
    {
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
            buffer.append(socket->read(need - buffer.size()));
            if (buffer.size() == need) {
                if (need == TMWFrameSealer::HeaderSize) {
                    const qint64 len = TMWFrameSealer::AnnouncedLength(buffer);
                    if (len > maxFrame || len <= 0) {
                        error = QStringLiteral("The server sent an oversized or malformed frame");
                        return MWErrProtocol;
                    }
                    need += len;
                    continue;
                }
                reply = buffer;
                return 0;
            }
            if (socket->bytesAvailable() > 0)
                continue;
            if (!socket->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), INT_MAX))))
                return fail(deadline, error);
        }
    }

    int fail(const QDeadlineTimer& deadline, QString& error)
    {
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
        closing = true;
        delete socket;
        socket = nullptr;
    }

signals:
    void PeerClosed();
};

TMWTcpChannel::TMWTcpChannel(const TMWKey& key, qint64 maxFrameSize)
    : TMWChannel(key, maxFrameSize)
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("mw-channel"));
    m_worker = new TMWTcpWorker;
    m_worker->channel = this;
    m_worker->moveToThread(m_thread);
    connect(m_worker, &TMWTcpWorker::PeerClosed, this, [this] { ReportLost(); }, Qt::DirectConnection);
    m_thread->start();
}

TMWTcpChannel::~TMWTcpChannel()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->Close(); }, Qt::BlockingQueuedConnection);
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

QByteArray TMWTcpChannel::Transfer(const QByteArray& frame, int timeoutMs)
{
    QByteArray reply;
    QString error;
    int code = 0;
    const qint64 maxFrame = MaxFrameSize();
    QMetaObject::invokeMethod(
        m_worker, [&] { code = m_worker->Transfer(frame, timeoutMs, maxFrame, reply, error); },
        Qt::BlockingQueuedConnection);
    if (code != 0)
        throw EMWException(error, code);
    return reply;
}

#include "mwChannel.moc"
