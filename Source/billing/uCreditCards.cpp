/*
 * Stores payment cards with the number enciphered, and makes the masked text that stands in for a
 * number. CreateCreditCard enciphers through EncryptCardField, which gets the key from CardKey and
 * runs Crypt; DecryptCardField takes the same way back. The key is read from its file on first
 * need and cached behind a mutex until UseKeyFile names another file. Masking needs no key and
 * works apart from the cipher.
 */
#include "Source/billing/uCreditCards.h"

#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataProvider.h"
#include "middleware/mwKey.h"
#include "vcl/IniFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QScopeGuard>

#include <openssl/evp.h>
#include <openssl/provider.h>

namespace {

// Blowfish keys of 128 bits, taken from the head of the installation's card key.
constexpr int CardKeyBytes = 16;

// Guards the override path and the cached key as a pair. Hold it for access to either, or a thread
// could use the key of one file after the path has moved to another.
QMutex& KeyMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& KeyFileOverride()
{
    static QString path;
    return path;
}

QByteArray& CachedKey()
{
    static QByteArray key;
    return key;
}

// Blowfish lives in OpenSSL's legacy provider; loaded once beside the default one.
EVP_CIPHER* BlowfishEcb()
{
    // Runs once per process. The default provider is named too, because OpenSSL stops loading it
    // by itself once another provider is loaded explicitly. A failed fetch is kept as null, which
    // Crypt reports on each call.
    static EVP_CIPHER* cipher = [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
        return EVP_CIPHER_fetch(nullptr, "BF-ECB", nullptr);
    }();
    return cipher;
}

QByteArray Crypt(const QByteArray& AKey, const QByteArray& AInput, bool AEncrypt)
{
    EVP_CIPHER* cipher = BlowfishEcb();
    if (!cipher)
        throw ECreditCardManager(QStringLiteral("The card cipher is not available"));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const auto freeCtx = qScopeGuard([ctx] { EVP_CIPHER_CTX_free(ctx); });
    const auto* key = reinterpret_cast<const unsigned char*>(AKey.constData());
    // Blowfish takes keys of varying length, so the order matters: choose the cipher without a
    // key, set the key length, then hand over the key. Giving the key first would have it read at
    // the cipher's default length.
    if (EVP_CipherInit_ex(ctx, cipher, nullptr, nullptr, nullptr, AEncrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_key_length(ctx, AKey.size()) != 1
        || EVP_CipherInit_ex(ctx, nullptr, nullptr, key, nullptr, AEncrypt ? 1 : 0) != 1)
        throw ECreditCardManager(QStringLiteral("The card cipher could not be set up"));
    // Padding adds 1 to 8 bytes to reach a full 8-byte block, so the output can outgrow the input:
    // 16 digits become 24 bytes. The spare 16 bytes cover that, and the resize below cuts to what
    // was written.
    QByteArray out(AInput.size() + 16, '\0');
    int written = 0, last = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx, dst, &written, reinterpret_cast<const unsigned char*>(AInput.constData()), AInput.size())
            != 1
        || EVP_CipherFinal_ex(ctx, dst + written, &last) != 1)
        throw ECreditCardManager(AEncrypt ? QStringLiteral("The card field could not be enciphered")
                                          : QStringLiteral("The card field could not be deciphered"));
    out.resize(written + last);
    return out;
}

} // namespace

void TCreditCard::Load(const QString& ACardId)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TCreditCard.Load"), QString(), false), {ACardId});
    } catch (const Exception& e) {
        throw ECreditCardManager(QStringLiteral("Unable to load CreditCard \"%1\": %2").arg(ACardId, e.Message()));
    }
}

// The key is set as soon as the row is appended, so a new card has its id before it is posted or
// saved.
void TCreditCard::DoAfterAppend()
{
    SetPkey(QuorvelApplication()->GetNextID(QStringLiteral("#")));
}

TCreditCardManager::TCreditCardManager(TComponent* AOwner)
    : TQuorvelBusinessObjectManager(AOwner, staticMetaObject,
                                    [](const QString& AMessage) { throw ECreditCardManager(AMessage); })
{}

TCreditCardManager* TCreditCardManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TCreditCardManager>();
}

std::unique_ptr<TCreditCard> TCreditCardManager::NewCreditCard()
{
    // The cast relies on CreateBusinessObject making a TCreditCard; change the two together.
    return std::unique_ptr<TCreditCard>(static_cast<TCreditCard*>(CreateBusinessObject()));
}

QString TCreditCardManager::DefaultKeyFile()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const TIniFile ini(QDir(folder).filePath(QStringLiteral("QuorvelClient.ini")));
    const QString configured = ini.ReadString(QStringLiteral("Cards"), QStringLiteral("KeyFile"), QString());
    return configured.isEmpty() ? QDir(folder).filePath(QStringLiteral("card.key")) : configured;
}

void TCreditCardManager::UseKeyFile(const QString& APath)
{
    // The cached key must go with the old path, or ciphering would carry on with the old file's
    // key. An empty path goes back to DefaultKeyFile.
    QMutexLocker lock(&KeyMutex());
    KeyFileOverride() = APath;
    CachedKey().clear();
}

QByteArray TCreditCardManager::CardKey()
{
    // The lock is held while the file is read or made, so two threads cannot both generate a key.
    // If loading throws, the cache stays empty and the next call tries again. Cards enciphered
    // under one key cannot be read under another, so the file and the bytes taken from it must
    // stay the same.
    QMutexLocker lock(&KeyMutex());
    QByteArray& key = CachedKey();
    if (key.isEmpty()) {
        const QString path = KeyFileOverride().isEmpty() ? DefaultKeyFile() : KeyFileOverride();
        try {
            key = TMWKey::LoadOrGenerate(path).Bytes().left(CardKeyBytes);
        } catch (const Exception& e) {
            // The message names the file, never the key.
            throw ECreditCardManager(QStringLiteral("The card key is not usable: %1").arg(e.Message()));
        }
    }
    return key;
}

void TCreditCardManager::EncryptCardField(const QString& APlain, QString& AEnciphered)
{
    // The text goes in as UTF-8 and comes out as Base64: 16 digits give 24 cipher bytes and so 32
    // characters, which the column must hold.
    AEnciphered = QString::fromLatin1(Crypt(CardKey(), APlain.toUtf8(), true).toBase64());
}

QString TCreditCardManager::DecryptCardField(const QString& AEnciphered)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(AEnciphered.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Even an empty text enciphers to one padded block of 8 bytes, so an empty or uneven length
    // cannot come from EncryptCardField.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 8 != 0)
        throw ECreditCardManager(QStringLiteral("The card field could not be deciphered"));
    return QString::fromUtf8(Crypt(CardKey(), decoded.decoded, false));
}

std::unique_ptr<TCreditCard> TCreditCardManager::CreateCreditCard(const TNewCard& ACard, bool ASave)
{
    std::unique_ptr<TCreditCard> card = NewCreditCard();
    // The empty id opens the dataset without rows, which Append needs before it can add one.
    card->Load(QString());
    card->Append();
    QString number;
    EncryptCardField(ACard.CardNumber, number);
    card->SetText("CARD_TYPE", ACard.CardType);
    card->SetText("CARD_NUMBER", number);
    card->SetText("NAME_ON_CARD", ACard.NameOnCard);
    card->SetText("START_DATE", ACard.StartDate);
    card->SetText("EXPIRY_DATE", ACard.ExpiryDate);
    // The security code is never kept, not even enciphered.
    card->SetText("security_code", QString());
    card->SetText("ISSUE_NUMBER", ACard.IssueNumber);
    card->SetText("BOOKING_NO", ACard.BookingNo);
    card->SetText("billing_address1", ACard.Address1);
    card->SetText("billing_address2", ACard.Address2);
    card->SetText("billing_town", ACard.Town);
    card->SetText("billing_county", ACard.County);
    card->SetText("billing_postcode", ACard.Postcode);
    card->SetText("BILLING_COUNTRY", ACard.Country);
    card->SetText("TOKEN", ACard.Token);
    card->SetFieldValue(QStringLiteral("encrypted"), -1);
    card->SetCardActive(true);
    card->SetPropayCard(ACard.PropayCard);
    if (!ACard.ClientNo.isEmpty())
        card->SetText("CLIENT_NO", ACard.ClientNo);
    card->Post();
    if (ASave)
        card->Save();
    return card;
}

void TCreditCardManager::MaskCardNumber(QString& ANumber, QString& AMasked)
{
    // Any "x" marks a masked text, so that a short number masked once is not masked again.
    if (ANumber.indexOf(u'x') >= 0) {
        AMasked = ANumber;
        return;
    }
    // Four characters are taken as the tail of a 16-digit number, hence the twelve x.
    if (ANumber.size() == 4) {
        AMasked = QString(12, u'x') + ANumber;
    } else {
        QString digits;
        for (QChar c : ANumber)
            if (c.isDigit())
                digits += c;
        AMasked.clear();
        // Nine digits or more keep both ends: 123456789 becomes 1234x6789. Five to eight keep the
        // last four: 1234567 becomes xxx4567. With four digits or fewer, as in "12-34", the result
        // stays empty.
        if (digits.size() > 8) {
            AMasked = digits;
            for (qsizetype i = 4; i < digits.size() - 4; ++i)
                AMasked[i] = u'x';
        } else if (digits.size() > 4) {
            // Too short to show both ends: only the last four show.
            AMasked = QString(digits.size() - 4, u'x') + digits.right(4);
        }
    }
    ANumber = AMasked;
}

QString TCreditCardManager::MaskCardNumber(const QString& ANumber)
{
    // Masks a copy, because the other overload overwrites its input.
    QString number = ANumber, masked;
    MaskCardNumber(number, masked);
    return masked;
}
