#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <QByteArray>
#include <memory>

VCL_DECLARE_EXCEPTION(ECreditCardManager, EQuorvelBusinessObjectManager)

// Rows of "CREDIT_CARD": payment cards stored against a booking, the number and the
// security code enciphered.
class TCreditCard : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("CREDIT_CARD_ID"); }
    // ECreditCardManager "Unable to load CreditCard "%s": %s"; an empty id opens no row.
    void Load(const QString& ACardId);

    void SetCardActive(bool AValue) { SetFieldValue(QStringLiteral("CARD_ACTIVE"), AValue ? -1 : 0); }
    void SetPropayCard(bool AValue) { SetFieldValue(QStringLiteral("PROPAY_CARD"), AValue ? -1 : 0); }
    void SetText(const char* AField, const QString& AValue) { SetFieldValue(QString::fromLatin1(AField), AValue); }

protected:
    void DoAfterAppend() override;
};

// The card fields of the whole system: enciphering under the installation's card key, and
// the masked number that is the only form of a number ever shown or stored in the clear.
class TCreditCardManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TCreditCardManager(TComponent* AOwner = nullptr);

    static TCreditCardManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TCreditCard(); }
    std::unique_ptr<TCreditCard> NewCreditCard();

    // Blowfish (ECB) under the card key, as Base64 text. ECreditCardManager when no key is set up.
    void EncryptCardField(const QString& APlain, QString& AEnciphered);
    QString DecryptCardField(const QString& AEnciphered);

    struct TNewCard
    {
        QString CardType, CardNumber, NameOnCard, StartDate, ExpiryDate, SecurityCode, IssueNumber, BookingNo;
        QString Address1, Address2, Town, County, Postcode, Country, Token, ClientNo;
        bool PropayCard = false;
    };
    // Appended, posted and (with ASave) saved to the server; the caller owns the card.
    std::unique_ptr<TCreditCard> CreateCreditCard(const TNewCard& ACard, bool ASave);

    // 4111 1111 1111 1111 -> 4111xxxxxxxx1111; four characters -> twelve x and them; an
    // already masked text is kept. ANumber receives the masked text too.
    static void MaskCardNumber(QString& ANumber, QString& AMasked);
    static QString MaskCardNumber(const QString& ANumber);

    // Where the card key is read: [Cards] KeyFile of "QuorvelClient.ini" beside the program,
    // else "card.key" beside the program. The file is made (mode 0600) on first use.
    static QString DefaultKeyFile();
    // Another key file (the installation's, or a test's); the next cipher reads it.
    static void UseKeyFile(const QString& APath);

private:
    static QByteArray CardKey();
};
