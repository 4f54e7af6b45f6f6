/*
 * Typed wrappers over the elements of a batch lookup request. TVehicleLookupBatchRequestDocument
 * owns the DOM and its root node; callers set the subscriber and the chargeable flag on Root(),
 * add vehicles through GetVehiclesRequest(), then take the text from XML().
 */
#pragma once

#include "vcl/XMLDoc.h"

#include <QDomDocument>

#include <memory>

class TXMLVehicleRequest : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    QString GetRegNo() { return ChildText(QStringLiteral("RegNo")); }
    // An integer here, while the VIN of the reply is text, so a value cannot pass between the two
    // without a conversion.
    int GetVIN() { return ChildInteger(QStringLiteral("VIN")); }
    void SetRegNo(const QString& AValue) { SetChildText(QStringLiteral("RegNo"), AValue); }
    void SetVIN(int AValue) { SetChildInteger(QStringLiteral("VIN"), AValue); }
};

class TXMLVehiclesRequest : public TXMLNodeCollection
{
public:
    explicit TXMLVehiclesRequest(const QDomElement& AElement);
    // The cast is unchecked; it holds because the constructor registers TXMLVehicleRequest for the
    // item name.
    TXMLVehicleRequest* GetVehicleRequest(int AIndex) { return static_cast<TXMLVehicleRequest*>(ItemAt(AIndex)); }
    TXMLVehicleRequest* Add() { return static_cast<TXMLVehicleRequest*>(AddItem()); }
    TXMLVehicleRequest* Insert(int AIndex) { return static_cast<TXMLVehicleRequest*>(InsertItem(AIndex)); }
};

class TXMLVehicleLookupBatchRequest : public TXMLNode
{
public:
    explicit TXMLVehicleLookupBatchRequest(const QDomElement& AElement);
    QString GetSubscriberPkey() { return ChildText(QStringLiteral("SubscriberPkey")); }
    TXMLVehiclesRequest* GetVehiclesRequest() { return ChildNode<TXMLVehiclesRequest>(QStringLiteral("VehiclesRequest")); }
    bool GetChargeable() { return ChildBoolean(QStringLiteral("Chargeable")); }
    void SetSubscriberPkey(const QString& AValue) { SetChildText(QStringLiteral("SubscriberPkey"), AValue); }
    void SetChargeable(bool AValue) { SetChildBoolean(QStringLiteral("Chargeable"), AValue); }
    // The root element alone: no declaration, no indentation.
    QString XML() const;
};

// A new document (XML version "1.0") whose root is bound; the document lives as long as it.
class TVehicleLookupBatchRequestDocument
{
public:
    TVehicleLookupBatchRequestDocument();
    TXMLVehicleLookupBatchRequest* Root() { return m_root.get(); }

private:
    QDomDocument m_document;
    // Declared after m_document so that it is destroyed first, while the tree it is bound to still
    // exists.
    std::unique_ptr<TXMLVehicleLookupBatchRequest> m_root;
};

std::unique_ptr<TVehicleLookupBatchRequestDocument> NewVehicleLookupBatchRequest();
