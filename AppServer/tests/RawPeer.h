#pragma once

#include "middleware/mwFrame.h"
#include "middleware/mwHandshake.h"
#include "middleware/mwKey.h"
#include "middleware/mwMessages.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QtEndian>
#include <openssl/evp.h>

// A client frame sealed by hand, so that its header may lie: sequence, announced payload
// length and compressed flag, then the body.
inline QByteArray SealByHand(const QByteArray& key, quint64 seq, quint32 announced, bool compressed, const QByteArray& body)
{
    QByteArray plain(13, Qt::Uninitialized);
    qToBigEndian<quint64>(seq, plain.data());
    qToBigEndian<quint32>(announced, plain.data() + 8);
    plain[12] = compressed ? 1 : 0;
    plain += body;
    QByteArray frame(4 + 2 + 12 + plain.size() + 16, '\0');
    qToBigEndian<quint32>(quint32(frame.size() - 4), frame.data());
    frame[4] = 2;
    frame[5] = 'C';
    auto* f = reinterpret_cast<unsigned char*>(frame.data());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()), f + 6);
    EVP_EncryptUpdate(ctx, nullptr, &n, f, 6);
    EVP_EncryptUpdate(ctx, f + 18, &n, reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
    EVP_EncryptFinal_ex(ctx, f + 18 + n, &n);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, f + 18 + plain.size());
    EVP_CIPHER_CTX_free(ctx);
    return frame;
}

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
            if (reply.size() >= 4 && reply.size() >= 4 + TMWFrameSealer::AnnouncedLength(reply))
                return reply;
            if (Socket.state() != QAbstractSocket::ConnectedState)
                break;
            Socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        return QByteArray();
    }

    void Handshake()
    {
        const TMWHandshake h;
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
