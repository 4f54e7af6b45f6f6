/*
 * Puts a 13-byte inner header before the body, encrypts both with AES-256-GCM and returns length,
 * two marker bytes, nonce, ciphertext and tag as one array. The key must hold 32 bytes.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <openssl/evp.h>

// A client frame sealed by hand, so that its header may lie: sequence, announced payload
// length and compressed flag, then the body.
inline QByteArray SealByHand(const QByteArray& key, quint64 seq, quint32 announced, bool compressed,
                             const QByteArray& body)
{
    QByteArray plain(13, Qt::Uninitialized);
    qToBigEndian<quint64>(seq, plain.data());
    qToBigEndian<quint32>(announced, plain.data() + 8);
    plain[12] = compressed ? 1 : 0;
    plain += body;
    QByteArray frame(4 + 2 + 12 + plain.size() + 16, '\0');
    // The length does not count its own four bytes: an empty body gives a frame of 47 bytes and a
    // length of 43.
    qToBigEndian<quint32>(quint32(frame.size() - 4), frame.data());
    frame[4] = 2;
    frame[5] = 'C';
    auto* f = reinterpret_cast<unsigned char*>(frame.data());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()), f + 6);
    // The first six bytes are authenticated but stay readable, so they must be filled in before
    // this call.
    EVP_EncryptUpdate(ctx, nullptr, &n, f, 6);
    EVP_EncryptUpdate(ctx, f + 18, &n, reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
    EVP_EncryptFinal_ex(ctx, f + 18 + n, &n);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, f + 18 + plain.size());
    EVP_CIPHER_CTX_free(ctx);
    return frame;
}
