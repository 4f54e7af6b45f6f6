/*
 * Turns a vehicle lookup reply into typed nodes. LoadxmlVehicles parses the text and hands the
 * document to GetxmlVehicles, whose result checks the root name before binding it; both failures
 * surface as EXMLVehicleDetails. The node constructors register the class that stands for each
 * child element name.
 */
#include "Source/vehicleops-screens/VehicleLookup.xml.vehicledetails.h"

TXMLXmlVehicle::TXMLXmlVehicle(const QDomElement& AElement) : TXMLNode(AElement)
{
    RegisterChildNode(QStringLiteral("Vehicle"), NodeClass<TXMLVehicle>());
    RegisterChildNode(QStringLiteral("MakeModel"), NodeClass<TXMLMakeModel>());
    RegisterChildNode(QStringLiteral("Error"), NodeClass<TXMLError>());
}

TXMLXmlVehicles::TXMLXmlVehicles(const QDomElement& AElement) : TXMLNodeCollection(AElement, QStringLiteral("xmlVehicle"))
{
    RegisterChildNode(QStringLiteral("xmlVehicle"), NodeClass<TXMLXmlVehicle>());
}

TVehicleDetailsDocument::TVehicleDetailsDocument(const QDomDocument& ADocument) : m_document(ADocument)
{
    const QDomElement root = m_document.documentElement();
    // An empty document has a null root whose tag name is empty, so it is refused here as well.
    if (root.tagName() != QLatin1String("xmlVehicles"))
        throw EXMLVehicleDetails(QStringLiteral("The vehicle lookup reply is not an xmlVehicles document (root \"%1\")")
                                     .arg(root.tagName()));
    m_root = std::make_unique<TXMLXmlVehicles>(root);
}

std::unique_ptr<TVehicleDetailsDocument> GetxmlVehicles(const QDomDocument& ADocument)
{
    return std::make_unique<TVehicleDetailsDocument>(ADocument);
}

std::unique_ptr<TVehicleDetailsDocument> LoadxmlVehicles(const QString& AText)
{
    QDomDocument document;
    QString message;
    int line = 0, column = 0;
    // The message, line and column serve the failure text; nothing is bound until parsing has
    // succeeded.
    if (!document.setContent(AText, &message, &line, &column))
        throw EXMLVehicleDetails(QStringLiteral("The vehicle lookup reply is not well-formed XML: %1 (line %2, column %3)")
                                     .arg(message)
                                     .arg(line)
                                     .arg(column));
    return GetxmlVehicles(document);
}
