/*
 * Builds the hire address and tests the driver-risk start day from stored settings.
 */
#include "Common/uQuorvelNetworkConfigGroup.h"

#include "vcl/NumberFormat.h"

#include <cmath>

QString TQuorvelNetworkConfigGroup::GetInterCompanyHireURL(const QString& AToken) const
{
    return GetQuorvelNetworkVaadinBaseAddress()
           + Format(QuorvelNetworkInterCompanyHireWebAddressSetting.Get(), {AToken});
}

bool TQuorvelNetworkConfigGroup::IsDriverRiskActiveOn(TDateTime ADate) const
{
    // Whole days are compared: commenced on 45000, the date 45000.9 is not active but 45001.0 is.
    return IsDriverRiskEnabled() && GetQuorvelNetworkDriverRiskCommencedOn().Value() < std::floor(ADate.Value());
}
