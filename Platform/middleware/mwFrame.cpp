/*
 * Turns payloads into encrypted, numbered frames and back, using AES-256-GCM and zlib. Seal
 * compresses through Prepare, puts the sequence number, size and flags in front and encrypts the
 * result; Open undoes this and refuses whatever does not fit. One sealer serves one side of one
 * connection, as it holds separate counters for sending and receiving. Frames must therefore be
 * sent in the order they were sealed and opened in the order they arrived.
 */
#include "middleware/mwFrame.h"

#include "middleware/mwExceptions.h"

#include <QtEndian>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <memory>

namespace {

constexpr quint8 FrameVersion = 2;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
// Sequence (8), payload length (4) and flags (1): 13 bytes at the start of the plaintext.
constexpr int PlainHeaderSize = 8 + 4 + 1;
constexpr int SealedOverhead = 2 + NonceSize + TagSize; // version, direction, nonce, tag
// 30 bytes of overhead plus the 13-byte header make 43, the length of a frame with an empty
// payload.
constexpr int MinBodySize = SealedOverhead + PlainHeaderSize;
constexpr quint8 FlagCompressed = 1;
constexpr quint8 FlagMore = 2;

struct CtxFree
{
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

const unsigned char* u(const char* p)
{
    return reinterpret_cast<const unsigned char*>(p);
}
unsigned char* u(char* p)
{
    return reinterpret_cast<unsigned char*>(p);
}

QByteArray compress(const QByteArray& data)
{
    // compress2 takes the buffer's capacity in this variable and leaves the size really used, to
    // which the buffer is then cut. Level 1 is zlib's fastest.
    uLongf bound = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(bound), Qt::Uninitialized);
    if (::compress2(u(out.data()), &bound, u(data.constData()), uLong(data.size()), 1) != Z_OK)
        throw EMWProtocolError(QStringLiteral("Compression failed"));
    out.resize(qsizetype(bound));
    return out;
}

QByteArray uncompress(const char* data, qsizetype size, qsizetype expected)
{
    QByteArray out(expected, Qt::Uninitialized);
    uLongf len = uLongf(expected);
    // Both directions of a wrong size are caught: a longer stream does not fit the buffer and
    // makes zlib fail, a shorter one leaves len below the announced size.
    if (::uncompress(u(out.data()), &len, u(data), uLong(size)) != Z_OK || qsizetype(len) != expected)
        throw EMWProtocolError(QStringLiteral("Malformed frame: payload does not uncompress"));
    return out;
}

} // namespace

TMWFrameSealer::TMWFrameSealer(const TMWKey& key, Direction sending, qint64 maxFrameSize)
    : m_key(key.Bytes()), m_sending(sending), m_maxFrameSize(maxFrameSize)
{
    if (!key.IsValid())
        throw EMWException(QStringLiteral("No installation key"));
}

TMWFrameSealer::Prepared TMWFrameSealer::Prepare(const QByteArray& payload)
{
    Prepared p;
    p.body = payload;
    p.payloadSize = payload.size();
    // Payloads of up to 64 bytes are not worth compressing and go as they are.
    if (payload.size() > 64) {
        QByteArray z = compress(payload);
        // A payload that shrinks beyond what the peer accepts goes as it is.
        if (z.size() < payload.size() && payload.size() <= z.size() * TMWFrameSealer::MaxExpansion) {
            // With MaxExpansion at 100, 10,000 bytes that shrink to 120 are sent compressed (120 *
            // 100 = 12,000), while 10,000 that shrink to 50 stay plain (5,000), because Open would
            // refuse them.
            p.body = std::move(z);
            p.compressed = true;
        }
    }
    return p;
}

QByteArray TMWFrameSealer::Seal(const QByteArray& payload, bool more)
{
    return Seal(Prepare(payload), more);
}

QByteArray TMWFrameSealer::Seal(const Prepared& prepared, bool more)
{
    const QByteArray& body = prepared.body;
    const bool compressed = prepared.compressed;
    // Counts everything after the 4-byte prefix: a 10-byte body gives 30 + 13 + 10 = 53, in a
    // frame of 57 bytes.
    const qint64 length = SealedOverhead + PlainHeaderSize + body.size();
    // The unpacked size is limited as well as the sealed one, since Open applies the limit to
    // both. Throwing here, before the counter moves, leaves the sequence without a gap.
    if (length > m_maxFrameSize || prepared.payloadSize > m_maxFrameSize)
        throw EMWProtocolError(QStringLiteral("Message of %1 bytes exceeds the frame-size limit of %2")
                                   .arg(prepared.payloadSize)
                                   .arg(m_maxFrameSize));

    QByteArray plain(PlainHeaderSize, Qt::Uninitialized);
    // Incremented first, so the first frame carries 1, which is what a receiver whose count is
    // still 0 expects.
    qToBigEndian<quint64>(++m_sendSeq, plain.data());
    qToBigEndian<quint32>(quint32(prepared.payloadSize), plain.data() + 8);
    plain[12] = char((compressed ? FlagCompressed : 0) | (more ? FlagMore : 0));
    plain.append(body);

    QByteArray frame(HeaderSize + 2 + NonceSize + plain.size() + TagSize, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(length), frame.data());
    frame[4] = char(FrameVersion);
    frame[5] = char(m_sending);
    char* nonce = frame.data() + 6;
    // GCM must not use a nonce twice under one key, so each frame draws a new one and sends it in
    // clear for the receiver.
    if (RAND_bytes(u(nonce), NonceSize) != 1)
        throw EMWException(QStringLiteral("No random bytes for a nonce"));

    CtxPtr ctx(EVP_CIPHER_CTX_new());
    int outLen = 0;
    char* cipher = nonce + NonceSize;
    // The order matters: cipher, nonce length, then key and nonce, then the data. The update
    // without an output buffer feeds in the six clear bytes, which are authenticated but not
    // encrypted. GCM does not pad, so the ciphertext is as long as the plaintext and the tag
    // follows directly; it can be fetched only after the final step.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(m_key.constData()), u(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &outLen, u(frame.constData()), HeaderSize + 2) != 1
        || EVP_EncryptUpdate(ctx.get(), u(cipher), &outLen, u(plain.constData()), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), u(cipher) + outLen, &outLen) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, cipher + plain.size()) != 1)
        throw EMWException(QStringLiteral("Sealing a frame failed"));
    return frame;
}

// Both peers must change keys at the same point in each direction, or the next frame fails to
// open. As the counters go on, the first frame after a single handshake frame is number 2.
void TMWFrameSealer::Rekey(const QByteArray& key)
{
    if (key.size() != 32)
        throw EMWException(QStringLiteral("A connection key has 32 bytes"));
    m_key = key;
}

// Lets a reader learn how many bytes to wait for. The value is not checked here; as a qint64, even
// the largest 32-bit length stays positive and distinct from -1.
qint64 TMWFrameSealer::AnnouncedLength(const QByteArray& buffer)
{
    if (buffer.size() < HeaderSize)
        return -1;
    return qint64(qFromBigEndian<quint32>(buffer.constData()));
}

// The lower bound also protects the arithmetic in Open: with at least 43 bytes, the plaintext has
// its full 13-byte header to read.
void TMWFrameSealer::CheckAnnouncedLength(qint64 length) const
{
    if (length > m_maxFrameSize)
        throw EMWProtocolError(
            QStringLiteral("Oversized frame: %1 bytes announced, the limit is %2").arg(length).arg(m_maxFrameSize));
    if (length < MinBodySize)
        throw EMWProtocolError(QStringLiteral("Malformed frame: %1 bytes announced").arg(length));
}

// Checks the clear bytes first, then decrypts, and reads the inner header only after the tag has
// matched.
QByteArray TMWFrameSealer::Open(const QByteArray& frame, bool* more)
{
    const qint64 length = AnnouncedLength(frame);
    if (length < 0)
        throw EMWProtocolError(QStringLiteral("Truncated frame header"));
    CheckAnnouncedLength(length);
    if (frame.size() != HeaderSize + length)
        throw EMWProtocolError(
            QStringLiteral("Truncated frame: %1 of %2 bytes").arg(frame.size() - HeaderSize).arg(length));
    if (quint8(frame[4]) != FrameVersion)
        throw EMWProtocolError(QStringLiteral("Malformed frame: unknown version %1").arg(quint8(frame[4])));
    // A frame sealed by this same side carries its own direction byte and is refused.
    const Direction expected = m_sending == ClientToServer ? ServerToClient : ClientToServer;
    if (quint8(frame[5]) != expected)
        throw EMWProtocolError(QStringLiteral("Malformed frame: wrong direction"));

    const char* nonce = frame.constData() + 6;
    const char* cipher = nonce + NonceSize;
    // For a length of 53 this is 23: the 13-byte header and a 10-byte body.
    const int cipherLen = int(length - SealedOverhead);
    const char* tag = cipher + cipherLen;
    QByteArray plain(cipherLen, Qt::Uninitialized);

    CtxPtr ctx(EVP_CIPHER_CTX_new());
    int outLen = 0;
    // Mirrors the calls in Seal, with the same six clear bytes. The tag has to be set before the
    // final step, which compares it; until that succeeds the decrypted bytes must not be used.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(m_key.constData()), u(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &outLen, u(frame.constData()), HeaderSize + 2) != 1
        || EVP_DecryptUpdate(ctx.get(), u(plain.data()), &outLen, u(cipher), cipherLen) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, const_cast<char*>(tag)) != 1
        || EVP_DecryptFinal_ex(ctx.get(), u(plain.data()) + outLen, &outLen) != 1)
        throw EMWProtocolError(QStringLiteral("Frame does not open under the installation key"));

    const quint64 seq = qFromBigEndian<quint64>(plain.constData());
    // Only the direct successor is accepted: after frame 4, both a second 4 and a 6 are refused.
    if (seq != m_recvSeq + 1)
        throw EMWProtocolError(QStringLiteral("Frame out of sequence (%1 after %2)").arg(seq).arg(m_recvSeq));
    m_recvSeq = seq;
    const qint64 payloadLen = qint64(qFromBigEndian<quint32>(plain.constData() + 8));
    const quint8 flags = quint8(plain[12]);
    // Unknown flag bits are refused. So is a piece of a longer message when the caller passed no
    // more pointer, as it would otherwise be taken for the whole.
    if (payloadLen > m_maxFrameSize || (flags & ~(FlagCompressed | FlagMore)) != 0 || ((flags & FlagMore) && !more))
        throw EMWProtocolError(QStringLiteral("Malformed frame: bad payload header"));
    if (more)
        *more = flags & FlagMore;
    const bool compressed = flags & FlagCompressed;
    const char* body = plain.constData() + PlainHeaderSize;
    const qsizetype bodyLen = plain.size() - PlainHeaderSize;
    // Checked before anything is allocated: a small frame never unpacks into a huge buffer.
    if (compressed && payloadLen > qint64(bodyLen) * MaxExpansion)
        throw EMWProtocolError(
            QStringLiteral("Malformed frame: payload of %1 bytes from %2 compressed").arg(payloadLen).arg(bodyLen));
    if (!compressed) {
        if (bodyLen != payloadLen)
            throw EMWProtocolError(QStringLiteral("Malformed frame: payload length"));
        return QByteArray(body, bodyLen);
    }
    return uncompress(body, bodyLen, qsizetype(payloadLen));
}
