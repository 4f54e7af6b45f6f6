#pragma once

#include "vcl/Exceptions.h"

#include <QByteArray>
#include <QString>

VCL_DECLARE_EXCEPTION(EBankFieldCipher, Exception)

// Keeps the company's bank fields unreadable without the installation's bank-field key, a
// secret only the server holds: a stored value is the Base64 text of nonce, AES-256-GCM
// cipher text and tag. Every value is enciphered, an empty one too; an empty stored value
// reads as empty.
class TBankFieldCipher
{
public:
    // EBankFieldCipher "The bank details key is not usable" unless the key has 32 bytes.
    explicit TBankFieldCipher(const QByteArray& AKey);

    QString Encipher(const QString& APlain) const;
    // EBankFieldCipher "Stored bank details cannot be read with this installation's key".
    QString Decipher(const QString& AStored) const;

private:
    QByteArray m_key;
};
