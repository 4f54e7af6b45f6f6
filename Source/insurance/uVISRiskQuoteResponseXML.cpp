/*
 * Creates response objects, either from received text or empty, and gathers the error texts of a
 * reply. Parsing finishes before the object is built, so a failing parse yields no half-made
 * response.
 */
#include "uVISRiskQuoteResponseXML.h"

#include <QStringList>

namespace VISRiskQuoteResponse {

QStringList TXMLRiskQuoteResponse::ErrorTexts() const
{
    QStringList texts;
    // Both levels are walked because Errors may repeat: blocks holding two and one Error give
    // three texts. An Error without ErrorText still adds an empty string.
    for (QDomElement errors = m_element.firstChildElement(QStringLiteral("Errors")); !errors.isNull();
         errors = errors.nextSiblingElement(QStringLiteral("Errors")))
        for (QDomElement error = errors.firstChildElement(QStringLiteral("Error")); !error.isNull();
             error = error.nextSiblingElement(QStringLiteral("Error")))
            texts << error.firstChildElement(QStringLiteral("ErrorText")).text();
    return texts;
}

} // namespace VISRiskQuoteResponse

std::unique_ptr<VISRiskQuoteResponse::TXMLRiskQuoteResponse> GetRiskQuoteResponse(const QString& AText)
{
    return std::make_unique<VISRiskQuoteResponse::TXMLRiskQuoteResponse>(TVISXMLDocumentNode::Parse(AText));
}

std::unique_ptr<VISRiskQuoteResponse::TXMLRiskQuoteResponse> NewRiskQuoteResponse()
{
    return std::make_unique<VISRiskQuoteResponse::TXMLRiskQuoteResponse>(QStringLiteral("RiskQuoteResponse"));
}
