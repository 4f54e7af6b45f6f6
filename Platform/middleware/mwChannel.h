#pragma once

#include "middleware/mwFrame.h"
#include "middleware/mwKey.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class TMWTcpWorker;

// One connection to a server: a request payload goes out sealed, its reply comes back.
// A channel serves one call at a time; the pool gives each concurrent call its own.
class TMWChannel : public QObject
{
    Q_OBJECT
public:
    TMWChannel(const TMWKey& key, qint64 maxFrameSize);
    ~TMWChannel() override;

    // Receives the pieces of a reply in several frames as they arrive, in order.
    using PieceSink = std::function<void(const QByteArray& piece)>;
    // Takes each whole frame of a reply; false once the reply is complete.
    using FrameSink = std::function<bool(const QByteArray& frame)>;

    // Seals the payload, sends it and opens the reply. A reply in several frames hands its
    // pieces to onPiece and returns the last frame's payload; without onPiece such a reply is
    // a protocol error. Raises EMWException: MWErrConnectionLost when the peer went away,
    // MWErrTimeout, or MWErrProtocol for a reply that does not open; what onPiece raises
    // passes through. After any failure the channel is unusable. The first exchange of a
    // channel is preceded by the handshake that gives it its own key.
    QByteArray Exchange(const QByteArray& payload, int timeoutMs, const PieceSink& onPiece = {});

    bool IsBroken() const { return m_broken; }

signals:
    // The peer went away (also while idle). Emitted once, from any thread.
    void Lost();

protected:
    // Moves one whole frame out and hands each whole reply frame to onFrame, in order, until
    // onFrame returns false (the reply is complete). What onFrame raises ends the transfer
    // and passes to the caller.
    virtual void Transfer(const QByteArray& frame, int timeoutMs, const FrameSink& onFrame) = 0;
    void ReportLost();
    qint64 MaxFrameSize() const { return m_sealer.MaxFrameSize(); }
    TMWFrameSealer& Sealer() { return m_sealer; }

private:
    void Handshake(int timeoutMs);

    TMWKey m_key;
    TMWFrameSealer m_sealer;
    bool m_handshaken = false;
    bool m_broken = false;
    std::atomic_bool m_lostReported{false};
};

// A channel over TCP. Its socket lives in a thread of its own, so the channel can be used
// from any thread and notices a peer that closes while the channel is idle.
class TMWTcpChannel : public TMWChannel
{
    Q_OBJECT
public:
    TMWTcpChannel(const TMWKey& key, qint64 maxFrameSize);
    ~TMWTcpChannel() override;

    // Raises EMWException(MWErrConnectFailed) when the server does not answer in time.
    void Connect(const QString& host, quint16 port, int timeoutMs);

protected:
    void Transfer(const QByteArray& frame, int timeoutMs, const FrameSink& onFrame) override;

private:
    QThread* m_thread = nullptr;
    TMWTcpWorker* m_worker = nullptr;
};
