/*
 * Asks the server for the right to send a claim, naming this program run as the sender, so that
 * two clients do not post the same claim.
 */
#include "uPersonalInjuryClaimServiceHelper.h"

#include "contracts/PersonalInjuryClaimContract.h"

#include <QUuid>

TPersonalInjuryClaimServiceHelper::TPersonalInjuryClaimServiceHelper()
{
    Claim(this);
}

TPersonalInjuryClaimServiceHelper::~TPersonalInjuryClaimServiceHelper()
{
    Release(this);
}

bool TPersonalInjuryClaimServiceHelper::TakeForSending(const QString& AClaimKey)
{
    namespace T = PersonalInjuryClaimContract::TakeForSending;
    return At(Call(T::Call, T::Args(AClaimKey, SenderKey())).toList(), T::Reply::Taken).toBool();
}

QString TPersonalInjuryClaimServiceHelper::SenderKey()
{
    // Random and made once per process, so repeated requests from one run carry the same key.
    static const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return key;
}
