#pragma once

#include "middleware/mwKey.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// One sealed frame on the wire:
//   u32 length of the rest | u8 version | u8 direction | 12-byte nonce | ciphertext | 16-byte tag
// The plaintext is  u64 sequence | u32 payload length | u8 flags | payload (zlib when
// compressed). Flags: 1 compressed, 2 more follows (a reply in several frames: each piece
// sealed and numbered like any frame, the last one without the flag). The length, version and direction bytes are authenticated with the
// ciphertext. Each direction of a connection counts its frames from 1, so a frame replayed,
// dropped, reordered or reflected back to its sender does not open. The first frame of each
// direction is the handshake (TMWHandshake) under the installation key; every later one is
// sealed under the connection's own key (Rekey). A compressed payload may announce at most
// MaxExpansion times its compressed size (and never more than the frame-size limit).
class TMWFrameSealer
{
public:
    enum Direction : quint8 { ClientToServer = 'C', ServerToClient = 'S' };

    static constexpr int HeaderSize = 4;
    static constexpr qint64 DefaultMaxFrameSize = 64 * 1024 * 1024;
    static constexpr qint64 MaxExpansion = 100;

    TMWFrameSealer(const TMWKey& key, Direction sending, qint64 maxFrameSize = DefaultMaxFrameSize);

    // The whole frame, length prefix included. Raises EMWProtocolError when the payload
    // would exceed the frame-size limit. With more, the frame is one piece of a longer message.
    QByteArray Seal(const QByteArray& payload, bool more = false);

    // Sealing in two steps: the payload made ready (compressed when that makes it smaller),
    // which needs no sealer and may run in any thread, then sealed in sending order.
    struct Prepared
    {
        QByteArray body;
        qsizetype payloadSize = 0;
        bool compressed = false;
    };
    static Prepared Prepare(const QByteArray& payload);
    QByteArray Seal(const Prepared& prepared, bool more = false);

    // Opens a whole frame (length prefix included). Raises EMWProtocolError with the reason
    // (malformed, oversized, wrongly sealed, out of sequence); the connection is then closed.
    // A piece of a longer message is refused unless more is given to receive the flag.
    QByteArray Open(const QByteArray& frame, bool* more = nullptr);

    // The length announced by a frame header, or -1 when fewer than HeaderSize bytes are given.
    static qint64 AnnouncedLength(const QByteArray& buffer);
    // Raises EMWProtocolError when an announced length cannot be a frame within the limit.
    void CheckAnnouncedLength(qint64 length) const;

    qint64 MaxFrameSize() const { return m_maxFrameSize; }

    // Seals and opens every later frame under this 32-byte key; the counts go on.
    void Rekey(const QByteArray& key);

private:
    QByteArray m_key;
    Direction m_sending;
    qint64 m_maxFrameSize;
    quint64 m_sendSeq = 0;
    quint64 m_recvSeq = 0;
};
