/*
 * Creates an empty manual referral request, owned by the caller.
 */
#include "uVISRiskManualReferralUpdateRequestXML.h"

std::unique_ptr<TXMLManualReferralRequest> NewManualReferralRequest()
{
    return std::make_unique<TXMLManualReferralRequest>(QStringLiteral("ManualReferralRequest"));
}
