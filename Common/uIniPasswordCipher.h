#pragma once

#include "middleware/mwKey.h"
#include "vcl/Exceptions.h"

#include <QByteArray>
#include <QString>

VCL_DECLARE_EXCEPTION(EIniPasswordCipher, Exception)

// Keeps passwords in ini files unreadable without the installation key (its key file lives
// outside the ini). A stored password is "ENC1:" and the base64 of nonce, AES-256-GCM cipher
// text and tag, under a key derived from the installation key for this use only. An empty
// password stays empty. Messages never carry a password.
class TIniPasswordCipher
{
public:
    // EIniPasswordCipher "The installation key is not usable" for an invalid key.
    explicit TIniPasswordCipher(const TMWKey& AInstallationKey);

    QString Encrypt(const QString& APassword) const;
    // EIniPasswordCipher "A stored password cannot be read with this installation's key"
    // for a text that is not encrypted, altered, or encrypted under another key.
    QString Decrypt(const QString& AStored) const;
    static bool IsEncrypted(const QString& AStored);

private:
    QByteArray m_key;
};
