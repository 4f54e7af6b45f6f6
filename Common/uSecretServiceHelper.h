#pragma once

#include "Common/uQuorvelServiceHelper.h"

#include <QStringList>

// The server's "QuorvelSecretService": the work the secret settings guard, which the client
// asks for instead of reading the secrets. The checks answer only yes or no.
class TSecretServiceHelper : public TQuorvelServiceHelper
{
public:
    explicit TSecretServiceHelper(TComponent* AOwner = nullptr) : TQuorvelServiceHelper(AOwner) {}

    bool CheckOnStopOverridePassword(const QString& AEntry);
    bool CheckAccountsUpdatePassword(const QString& AEntry);
    bool CheckRivalScoringAccessCode(const QString& AEntry);
    // The stored forms of the company's bank fields, in order, and back.
    QStringList EncipherBankFields(const QStringList& APlain);
    QStringList DecipherBankFields(const QStringList& AStored);
};
