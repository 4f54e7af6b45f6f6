/*
 * Creates an empty RiskQuote request and hands it to the caller.
 */
#include "uVISRiskQuoteXML.h"

std::unique_ptr<VISRiskQuote::TXMLRiskQuote> NewRiskQuote()
{
    return std::make_unique<VISRiskQuote::TXMLRiskQuote>(QStringLiteral("RiskQuote"));
}
