#pragma once

#include "middleware/mwKey.h"

#include <QByteArray>

// The first exchange of every connection, sealed under the installation key: each side sends
// "QVH1" and an ephemeral X25519 public key. Both then seal every later frame under a key of
// that connection alone (HMAC-SHA256 under the installation key of the shared secret and both
// public keys), so frames recorded on one connection do not open on another, and a peer that
// holds the installation key but only listens cannot read them.
class TMWHandshake
{
public:
    static constexpr int HelloSize = 4 + 32;

    TMWHandshake();
    ~TMWHandshake();
    TMWHandshake(const TMWHandshake&) = delete;
    TMWHandshake& operator=(const TMWHandshake&) = delete;

    // Loads the crypto library's configuration and the algorithms of a handshake, which
    // otherwise the first connect of a process waits for. Any thread, any number of times.
    static void WarmUp();

    // This side's hello payload.
    QByteArray Hello() const;
    // The connection key from the peer's hello (weAreClient: which side this one is).
    // Raises EMWProtocolError for a malformed hello.
    QByteArray ConnectionKey(const TMWKey& installationKey, const QByteArray& peerHello, bool weAreClient) const;

private:
    struct Impl;
    Impl* m_impl;
};
