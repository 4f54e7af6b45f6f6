/*
 * Builds an empty termination request whose root element is TerminateInsuranceRequest.
 */
#include "uVISTerminateInsuranceRequest.h"

std::unique_ptr<TXMLTerminateInsuranceRequest> NewTerminateInsuranceRequest()
{
    return std::make_unique<TXMLTerminateInsuranceRequest>(QStringLiteral("TerminateInsuranceRequest"));
}
