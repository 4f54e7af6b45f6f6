/*
 * Tells each container of the claim message which class wraps its child elements, and builds the
 * empty document that those wrappers write into. The registrations in the constructors decide the
 * class of a wrapper, which is what the static casts in the header rely on.
 */
#include "uPersonalInjuryClaimXML.h"

#include "contracts/PersonalInjuryClaimContract.h"

#include <QTextStream>

TXMLAddresses::TXMLAddresses(const QDomElement& AElement) : TXMLNodeCollection(AElement, QStringLiteral("driver_address"))
{
    RegisterChildNode(QStringLiteral("driver_address"), NodeClass<TXMLDriver_address>());
}

TXMLDriver::TXMLDriver(const QDomElement& AElement) : TXMLNode(AElement)
{
    RegisterChildNode(QStringLiteral("Addresses"), NodeClass<TXMLAddresses>());
}

TXMLDrivers::TXMLDrivers(const QDomElement& AElement) : TXMLNodeCollection(AElement, QStringLiteral("driver"))
{
    RegisterChildNode(QStringLiteral("driver"), NodeClass<TXMLDriver>());
}

TXMLVehicles::TXMLVehicles(const QDomElement& AElement) : TXMLNodeCollection(AElement, QStringLiteral("vehicle"))
{
    RegisterChildNode(QStringLiteral("vehicle"), NodeClass<TXMLVehicle>());
}

TXMLPersonalInjuryClaimXML::TXMLPersonalInjuryClaimXML(const QDomElement& AElement) : TXMLNode(AElement)
{
    RegisterChildNode(QStringLiteral("drivers"), NodeClass<TXMLDrivers>());
    RegisterChildNode(QStringLiteral("Vehicles"), NodeClass<TXMLVehicles>());
}

QString TXMLPersonalInjuryClaimXML::XML() const
{
    QString text;
    QTextStream out(&text);
    // An indent of -1 makes Qt save without added whitespace, so no line breaks or padding come
    // between the elements.
    DOMElement().save(out, -1);
    return text;
}

TPersonalInjuryClaimDocument::TPersonalInjuryClaimDocument()
{
    m_document.appendChild(
        m_document.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    QDomElement root = m_document.createElement(QLatin1String(PersonalInjuryClaimContract::RootElement));
    m_document.appendChild(root);
    // A QDomElement is a handle on a shared node, so the wrapper edits the element inside
    // m_document and not a copy.
    m_root = std::make_unique<TXMLPersonalInjuryClaimXML>(root);
}

std::unique_ptr<TPersonalInjuryClaimDocument> NewPersonalInjuryClaimXML()
{
    return std::make_unique<TPersonalInjuryClaimDocument>();
}
