/*
 * Encrypts and decrypts single passwords with OpenSSL. The constructor derives the object's key
 * once, and Encrypt and Decrypt only read it afterwards. Both methods rely on the same layout of
 * nonce, cipher text and tag. A failing step raises EIniPasswordCipher, so a caller gets either a
 * whole result or an exception.
 */
#include "Common/uIniPasswordCipher.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>

namespace {

// Changing the marker, the purpose text or either size makes passwords that are already stored
// unreadable.
const QString Marker = QStringLiteral("ENC1:");
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
constexpr char Purpose[] = "quorvel ini password v1";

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

// Decrypt uses this one message for malformed text, a wrong key and altered data alike.
[[noreturn]] void unreadable()
{
    throw EIniPasswordCipher(QStringLiteral("A stored password cannot be read with this installation's key"));
}

} // namespace

TIniPasswordCipher::TIniPasswordCipher(const TMWKey& AInstallationKey)
{
    if (!AInstallationKey.IsValid())
        throw EIniPasswordCipher(QStringLiteral("The installation key is not usable"));
    // The frames' key is not reused as it is: this use gets a key of its own.
    unsigned int length = 0;
    // The buffer has room for the largest digest. SHA-256 fills 32 bytes, just the key length
    // AES-256 takes, and the second resize cuts off the rest.
    m_key.resize(EVP_MAX_MD_SIZE);
    if (!HMAC(EVP_sha256(), AInstallationKey.Bytes().constData(), int(AInstallationKey.Bytes().size()), u(Purpose),
              sizeof(Purpose) - 1, u(m_key.data()), &length))
        throw EIniPasswordCipher(QStringLiteral("The installation key is not usable"));
    m_key.resize(int(length));
}

bool TIniPasswordCipher::IsEncrypted(const QString& AStored)
{
    return AStored.startsWith(Marker);
}

QString TIniPasswordCipher::Encrypt(const QString& APassword) const
{
    if (APassword.isEmpty())
        return QString();
    const QByteArray plain = APassword.toUtf8();
    // An 8-byte password needs 12 + 8 + 16 = 36 bytes: the nonce at 0, the cipher text at 12 and
    // the tag at 20.
    QByteArray out(NonceSize + plain.size() + TagSize, '\0');
    // GCM must not see a nonce twice under one key, so each call draws a new one. Encrypting the
    // same password twice therefore gives different texts.
    if (RAND_bytes(u(out.data()), NonceSize) != 1)
        throw EIniPasswordCipher(QStringLiteral("No random nonce for a password"));
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    char* cipher = out.data() + NonceSize;
    // The nonce length has to be set before the nonce is handed over, hence two init calls. The
    // tag can be fetched only after the final step.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(m_key.constData()), u(out.constData())) != 1
        || EVP_EncryptUpdate(ctx.get(), u(cipher), &len, u(plain.constData()), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), u(cipher) + len, &len) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, cipher + plain.size()) != 1)
        throw EIniPasswordCipher(QStringLiteral("A password could not be encrypted"));
    return Marker + QString::fromLatin1(out.toBase64());
}

QString TIniPasswordCipher::Decrypt(const QString& AStored) const
{
    if (AStored.isEmpty())
        return QString();
    if (!IsEncrypted(AStored))
        unreadable();
    const auto decoded =
        QByteArray::fromBase64Encoding(AStored.mid(Marker.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Fewer than 28 bytes cannot hold a nonce and a tag, and would make cipherLen negative.
    if (!decoded || decoded.decoded.size() < NonceSize + TagSize)
        unreadable();
    const QByteArray& data = decoded.decoded;
    const int cipherLen = int(data.size()) - NonceSize - TagSize;
    QByteArray plain(cipherLen, '\0');
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    const char* cipher = data.constData() + NonceSize;
    QByteArray tag = data.right(TagSize);
    // The final step compares the tag, so the tag must be set before it. Until that step succeeds,
    // plain holds unverified bytes and must not be returned.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(m_key.constData()), u(data.constData())) != 1
        || EVP_DecryptUpdate(ctx.get(), u(plain.data()), &len, u(cipher), cipherLen) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, u(tag.data())) != 1
        || EVP_DecryptFinal_ex(ctx.get(), u(plain.data()) + len, &len) != 1)
        unreadable();
    return QString::fromUtf8(plain);
}
