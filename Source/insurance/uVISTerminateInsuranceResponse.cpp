/*
 * Wraps an already parsed answer; values are converted only when a getter is called.
 */
#include "uVISTerminateInsuranceResponse.h"

std::unique_ptr<VISTerminateInsuranceResponse::TXMLTerminateInsuranceResponse> GetTerminateInsuranceResponse(
    const QDomDocument& ADocument)
{
    return std::make_unique<VISTerminateInsuranceResponse::TXMLTerminateInsuranceResponse>(ADocument);
}
