/*
 * Speaks the server's framed protocol over a loopback socket: a request is encoded, sealed,
 * written and its reply opened and decoded, all through one sealer. That sealer starts on the
 * constructor's key and Handshake moves it to the connection key, so calls made after Handshake
 * are sealed differently from those made before.
 */
#pragma once

#include "middleware/mwFrame.h"
#include "middleware/mwHandshake.h"
#include "middleware/mwKey.h"
#include "middleware/mwMessages.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include "SealByHand.h"
#include <QtEndian>
#include <openssl/evp.h>

// A peer speaking frames by hand over its own socket, recording every byte it sends.
struct TRawPeer
{
    TMWKey Key;
    QTcpSocket Socket;
    TMWFrameSealer Sealer;
    QByteArray Sent;

    TRawPeer(const TMWKey& key, quint16 port) : Key(key), Sealer(key, TMWFrameSealer::ClientToServer)
    {
        Socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        Socket.waitForConnected(3000);
    }

    // The reply frame to one frame; empty when the server closed the connection instead.
    QByteArray Send(const QByteArray& frame)
    {
        Sent += frame;
        Socket.write(frame);
        Socket.waitForBytesWritten(3000);
        QByteArray reply;
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            reply += Socket.readAll();
            // Complete means four bytes plus the announced length: for a length of 10, reading
            // goes on until 14 bytes are held. The first size test keeps the length from being
            // read too early.
            if (reply.size() >= 4 && reply.size() >= 4 + TMWFrameSealer::AnnouncedLength(reply))
                return reply;
            if (Socket.state() != QAbstractSocket::ConnectedState)
                break;
            Socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        // A time-out ends here too, and a partly received reply is dropped.
        return QByteArray();
    }

    void Handshake()
    {
        const TMWHandshake h;
        // Hello and its answer both use the initial key, so Rekey has to come after the answer is
        // opened.
        ConnectionKey = h.ConnectionKey(Key, Sealer.Open(Send(Sealer.Seal(h.Hello()))), true);
        Sealer.Rekey(ConnectionKey);
    }

    QByteArray ConnectionKey;

    TMWReply Call(const TMWRequest& request)
    {
        return TMWReply::Decode(Sealer.Open(Send(Sealer.Seal(request.Encode()))));
    }

    // True when the server closes the connection within the wait.
    bool ClosedByServer(int waitMs = 5000)
    {
        QDeadlineTimer deadline(waitMs);
        while (Socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            Socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            Socket.readAll();
        }
        return Socket.state() != QAbstractSocket::ConnectedState;
    }
};
