/*
 * Hands the caller a new application message that it owns and fills.
 */
#include "uVISGreenCardApplicationXML.h"

std::unique_ptr<VISGreenCardApplication::TXMLGreenCardApplication> NewGreenCardApplication()
{
    return std::make_unique<VISGreenCardApplication::TXMLGreenCardApplication>(
        QStringLiteral("GreenCardApplication"));
}
