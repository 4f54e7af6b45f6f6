/*
 * Creates a fresh X25519 key pair for each object and derives from it, the peer's hello and the
 * installation key the key of one connection. Each side sends its Hello and passes the one it
 * receives to ConnectionKey. The result has the 32 bytes that TMWFrameSealer::Rekey demands.
 */
#include "middleware/mwHandshake.h"

#include "middleware/mwExceptions.h"
#include "middleware/mwFrame.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>

namespace {

const QByteArray Magic("QVH1", 4);

struct PkeyFree
{
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PctxFree
{
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PctxPtr = std::unique_ptr<EVP_PKEY_CTX, PctxFree>;

const unsigned char* u(const char* p)
{
    return reinterpret_cast<const unsigned char*>(p);
}

} // namespace

// Kept behind a pointer, so the header needs no OpenSSL types.
struct TMWHandshake::Impl
{
    // Its own deleter, not the file-local one: a member of a class with linkage may not use a
    // file-local type.
    struct KeyFree
    {
        void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    };
    std::unique_ptr<EVP_PKEY, KeyFree> key;
    QByteArray publicKey;
};

TMWHandshake::TMWHandshake() : m_impl(new Impl)
{
    PctxPtr ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
        // The destructor does not run for an object whose constructor throws, so m_impl has to be
        // deleted by hand on each failure.
        delete m_impl;
        throw EMWException(QStringLiteral("No key pair for the connection"));
    }
    m_impl->key.reset(raw);
    m_impl->publicKey.resize(32);
    // Holds the buffer size on the way in and the number of bytes written on the way out.
    size_t len = 32;
    if (EVP_PKEY_get_raw_public_key(raw, reinterpret_cast<unsigned char*>(m_impl->publicKey.data()), &len) != 1
        || len != 32) {
        delete m_impl;
        throw EMWException(QStringLiteral("No key pair for the connection"));
    }
}

TMWHandshake::~TMWHandshake()
{
    delete m_impl;
}

// Runs a whole handshake against itself and seals one frame, then discards the results; only the
// loading done inside the library remains.
void TMWHandshake::WarmUp()
{
    try {
        const TMWKey key = TMWKey::FromBytes(QByteArray(TMWKey::Size, '\0'));
        const TMWHandshake pair;
        // The peer's side of the derivation too: a hello of our own stands in for it.
        (void)pair.ConnectionKey(key, pair.Hello(), true);
        TMWFrameSealer sealer(key, TMWFrameSealer::ClientToServer);
        (void)sealer.Seal(pair.Hello());
    } catch (const Exception&) {
        // The first connect meets the same failure and reports it.
    }
}

QByteArray TMWHandshake::Hello() const
{
    return Magic + m_impl->publicKey;
}

QByteArray TMWHandshake::ConnectionKey(const TMWKey& installationKey, const QByteArray& peerHello,
                                       bool weAreClient) const
{
    if (peerHello.size() != HelloSize || !peerHello.startsWith(Magic))
        throw EMWProtocolError(QStringLiteral("Malformed handshake"));
    // The size check above leaves exactly 32 bytes after the 4-byte magic.
    const QByteArray peerPublic = peerHello.mid(4);
    PkeyPtr peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, u(peerPublic.constData()), 32));
    PctxPtr ctx(EVP_PKEY_CTX_new(m_impl->key.get(), nullptr));
    QByteArray shared(32, Qt::Uninitialized);
    size_t len = 32;
    if (!peer || !ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1
        || EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(shared.data()), &len) != 1 || len != 32)
        throw EMWProtocolError(QStringLiteral("Malformed handshake"));
    // Both sides must hash the same bytes, so the order goes by role, not by own and peer. If both
    // sides passed the same weAreClient, their keys would differ and the next frame would not
    // open.
    const QByteArray& clientPublic = weAreClient ? m_impl->publicKey : peerPublic;
    const QByteArray& serverPublic = weAreClient ? peerPublic : m_impl->publicKey;
    const QByteArray data = QByteArray("quorvel connection") + shared + clientPublic + serverPublic;
    const QByteArray ikey = installationKey.Bytes();
    QByteArray out(32, Qt::Uninitialized);
    unsigned int outLen = 32;
    // Keying the HMAC with the installation key means that the shared secret alone does not yield
    // the connection key: a peer without the installation key ends up with another one.
    if (!HMAC(EVP_sha256(), ikey.constData(), int(ikey.size()), u(data.constData()), size_t(data.size()),
              reinterpret_cast<unsigned char*>(out.data()), &outLen)
        || outLen != 32)
        throw EMWException(QStringLiteral("Deriving the connection key failed"));
    return out;
}
