/*
 * Builds the XML request for a batch vehicle lookup: the factory makes a document with a
 * declaration and a root element, and binds a node to that root. What is set through the node
 * lands in the document, and XML() turns the root into text.
 */
#include "Source/vehicleops-screens/VehicleLookup.xml.vehicledetails.batch.request.h"

#include <QTextStream>

TXMLVehiclesRequest::TXMLVehiclesRequest(const QDomElement& AElement)
    : TXMLNodeCollection(AElement, QStringLiteral("VehicleRequest"))
{
    // Items get this class, which the casts in the header rely on.
    RegisterChildNode(QStringLiteral("VehicleRequest"), NodeClass<TXMLVehicleRequest>());
}

TXMLVehicleLookupBatchRequest::TXMLVehicleLookupBatchRequest(const QDomElement& AElement) : TXMLNode(AElement)
{
    RegisterChildNode(QStringLiteral("VehiclesRequest"), NodeClass<TXMLVehiclesRequest>());
}

QString TXMLVehicleLookupBatchRequest::XML() const
{
    QString text;
    QTextStream out(&text);
    DOMElement().save(out, -1);
    return text;
}

TVehicleLookupBatchRequestDocument::TVehicleLookupBatchRequestDocument()
{
    m_document.appendChild(m_document.createProcessingInstruction(QStringLiteral("xml"),
                                                                  QStringLiteral("version=\"1.0\"")));
    QDomElement root = m_document.createElement(QStringLiteral("VehicleLookupBatchRequest"));
    m_document.appendChild(root);
    // The root joins the document first, so the node binds to an element already in the tree.
    m_root = std::make_unique<TXMLVehicleLookupBatchRequest>(root);
}

std::unique_ptr<TVehicleLookupBatchRequestDocument> NewVehicleLookupBatchRequest()
{
    return std::make_unique<TVehicleLookupBatchRequestDocument>();
}
