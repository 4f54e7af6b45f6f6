/*
 * Turns a text into the Base64 of nonce, cipher text and tag under one AES-256-GCM key, and back
 * again. Both directions rely on the same three sizes and their order, so changing one makes every
 * value already stored unreadable. Encipher names the step that failed, while Decipher raises one
 * message alike for damaged text, a changed value and a different key.
 */
#include "AppServer/BankFieldCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;

// Lets the smart pointer free the context on the throwing paths too.
struct TCtxFree
{
    void operator()(EVP_CIPHER_CTX* ACtx) const { EVP_CIPHER_CTX_free(ACtx); }
};
using TCtx = std::unique_ptr<EVP_CIPHER_CTX, TCtxFree>;

unsigned char* u(char* p)
{
    return reinterpret_cast<unsigned char*>(p);
}
const unsigned char* u(const char* p)
{
    return reinterpret_cast<const unsigned char*>(p);
}

[[noreturn]] void unreadable()
{
    throw EBankFieldCipher(QStringLiteral("Stored bank details cannot be read with this installation's key"));
}

} // namespace

TBankFieldCipher::TBankFieldCipher(const QByteArray& AKey) : m_key(AKey)
{
    if (m_key.size() != KeySize)
        throw EBankFieldCipher(QStringLiteral("The bank details key is not usable"));
}

QString TBankFieldCipher::Encipher(const QString& APlain) const
{
    const QByteArray plain = APlain.toUtf8();
    // GCM adds no padding, so the size is known beforehand: 5 bytes of text take 12 + 5 + 16 = 33
    // bytes, or 44 Base64 characters.
    QByteArray out(NonceSize + plain.size() + TagSize, '\0');
    // GCM must not see a nonce twice under one key. A fresh one also means that equal texts are
    // stored differently, so stored values cannot be compared.
    if (RAND_bytes(u(out.data()), NonceSize) != 1)
        throw EBankFieldCipher(QStringLiteral("No random nonce for bank details"));
    TCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    char* cipher = out.data() + NonceSize;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(m_key.constData()), u(out.constData())) != 1
        || EVP_EncryptUpdate(ctx.get(), u(cipher), &len, u(plain.constData()), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), u(cipher) + len, &len) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, cipher + plain.size()) != 1)
        throw EBankFieldCipher(QStringLiteral("Bank details could not be enciphered"));
    return QString::fromLatin1(out.toBase64());
}

QString TBankFieldCipher::Decipher(const QString& AStored) const
{
    if (AStored.isEmpty())
        return QString();
    const auto decoded = QByteArray::fromBase64Encoding(AStored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Exactly 28 bytes is valid: it is an enciphered empty text.
    if (!decoded || decoded.decoded.size() < NonceSize + TagSize)
        unreadable();
    const QByteArray& data = decoded.decoded;
    const int cipherLen = int(data.size()) - NonceSize - TagSize;
    QByteArray plain(cipherLen, '\0');
    QByteArray tag = data.right(TagSize);
    TCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The tag has to be set before the final call, which checks it; until that succeeds the
    // deciphered bytes must not be used.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(m_key.constData()), u(data.constData())) != 1
        || EVP_DecryptUpdate(ctx.get(), u(plain.data()), &len, u(data.constData() + NonceSize), cipherLen) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, u(tag.data())) != 1
        || EVP_DecryptFinal_ex(ctx.get(), u(plain.data()) + len, &len) != 1)
        unreadable();
    return QString::fromUtf8(plain);
}
