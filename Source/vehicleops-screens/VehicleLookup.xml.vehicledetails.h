/*
 * Gives typed access to the XML reply of the vehicle lookup. TVehicleDetailsDocument holds the
 * parsed DOM and the root collection; each item of the collection leads to a Vehicle, a MakeModel
 * and an Error node. The getters and setters keep no values of their own: they pass an element
 * name to the base class, which reads or writes the child of that name, so the DOM is the single
 * store. Callers start from LoadxmlVehicles for text or GetxmlVehicles for a document already
 * parsed.
 */
#pragma once

#include "vcl/XMLDoc.h"

#include <QDomDocument>

#include <memory>

// The reply of the vehicle lookup: "xmlVehicles", one "xmlVehicle" per answered registration.
// Every getter makes its element when absent; numbers of an empty element fail to convert.
class TXMLVehicle : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    // The name in the literal is the contract with the reply: it has to match the element's
    // spelling and case exactly, as XML names are case-sensitive.
    QString GetRegNo() { return ChildText(QStringLiteral("RegNo")); }
    QString GetBodyStyle() { return ChildText(QStringLiteral("BodyStyle")); }
    // Dates in this class travel as plain text. Nothing here checks or converts them, so a caller
    // that needs a date has to parse the string and deal with an empty one.
    QString GetCherishedTransferDate() { return ChildText(QStringLiteral("CherishedTransferDate")); }
    bool GetCherishedTransferMarker() { return ChildBoolean(QStringLiteral("CherishedTransferMarker")); }
    QString GetColour() { return ChildText(QStringLiteral("Colour")); }
    // A whole number, unlike CO2Manufacture below, which is read as a floating-point value from an
    // element of its own. The two are independent, and neither stands in for the other when it is
    // empty.
    int GetCO2() { return ChildInteger(QStringLiteral("CO2")); }
    QString GetFuelType() { return ChildText(QStringLiteral("FuelType")); }
    int GetGrossWeight() { return ChildInteger(QStringLiteral("GrossWeight")); }
    QString GetIssueDateOfLatestV5() { return ChildText(QStringLiteral("IssueDateOfLatestV5")); }
    // A separate element from DateOfCurrentKeeper further down. Both can be present with different
    // texts, and nothing here picks one over the other.
    QString GetStartDateOfCurrentKeeper() { return ChildText(QStringLiteral("StartDateOfCurrentKeeper")); }
    QString GetAspiration() { return ChildText(QStringLiteral("Aspiration")); }
    QString GetBodyStyleDescription() { return ChildText(QStringLiteral("BodyStyleDescription")); }
    // The MakeModel node carries a similar number under another name, EngineSize. Code that falls
    // back from one node to the other has to change the element name too.
    int GetEngineCapacity() { return ChildInteger(QStringLiteral("EngineCapacity")); }
    int GetGears() { return ChildInteger(QStringLiteral("Gears")); }
    QString GetMake() { return ChildText(QStringLiteral("Make")); }
    QString GetModel() { return ChildText(QStringLiteral("Model")); }
    QString GetTransmission() { return ChildText(QStringLiteral("Transmission")); }
    // Kept as text because a VIN mixes letters and digits, which an integer could not hold.
    QString GetVIN() { return ChildText(QStringLiteral("VIN")); }
    QString GetDriveType() { return ChildText(QStringLiteral("DriveType")); }
    // The three consumption figures go through the floating-point accessors, so a fraction such as
    // 47.9 is kept.
    double GetFuelConsumptionCombinedMPG() { return ChildFloat(QStringLiteral("FuelConsumptionCombinedMPG")); }
    double GetFuelConsumptionExtraUrbanMPG() { return ChildFloat(QStringLiteral("FuelConsumptionExtraUrbanMPG")); }
    double GetFuelConsumptionUrbanColdMPG() { return ChildFloat(QStringLiteral("FuelConsumptionUrbanColdMPG")); }
    int GetHeight() { return ChildInteger(QStringLiteral("Height")); }
    // The minimum and maximum are two unrelated elements to this class. It does not check that the
    // minimum is the smaller one.
    int GetKerbWeightMin() { return ChildInteger(QStringLiteral("KerbWeightMin")); }
    int GetKerbWeightMax() { return ChildInteger(QStringLiteral("KerbWeightMax")); }
    int GetLength() { return ChildInteger(QStringLiteral("Length")); }
    int GetLoadLength() { return ChildInteger(QStringLiteral("LoadLength")); }
    QString GetLeftRightHandDrive() { return ChildText(QStringLiteral("LeftRightHandDrive")); }
    QString GetMarketSegment() { return ChildText(QStringLiteral("MarketSegment")); }
    QString GetMarqueDescription() { return ChildText(QStringLiteral("MarqueDescription")); }
    int GetMaximumTechnicallyPossibleMass() { return ChildInteger(QStringLiteral("MaximumTechnicallyPossibleMass")); }
    QString GetModelRangeDescription() { return ChildText(QStringLiteral("ModelRangeDescription")); }
    // Spelled NumberOfDoors here but NoOfDoors in TXMLMakeModel; the literals are not
    // interchangeable.
    int GetNumberOfDoors() { return ChildInteger(QStringLiteral("NumberOfDoors")); }
    int GetSeats() { return ChildInteger(QStringLiteral("Seats")); }
    int GetMaxTowableBraked() { return ChildInteger(QStringLiteral("MaxTowableBraked")); }
    int GetMaxTowableUnbraked() { return ChildInteger(QStringLiteral("MaxTowableUnbraked")); }
    QString GetCategoryCode() { return ChildText(QStringLiteral("CategoryCode")); }
    QString GetCategoryDescription() { return ChildText(QStringLiteral("CategoryDescription")); }
    int GetWheelbase() { return ChildInteger(QStringLiteral("Wheelbase")); }
    int GetWidth() { return ChildInteger(QStringLiteral("Width")); }
    // The MakeModel node has an element of the same name. They are stored apart, and setting one
    // leaves the other as it was.
    QString GetMakeModelPkey() { return ChildText(QStringLiteral("MakeModelPkey")); }
    QString GetModelYear() { return ChildText(QStringLiteral("ModelYear")); }
    int GetMassInService() { return ChildInteger(QStringLiteral("MassInService")); }
    QString GetCabType() { return ChildText(QStringLiteral("CabType")); }
    QString GetVanRoofConfig() { return ChildText(QStringLiteral("VanRoofConfig")); }
    QString GetDateOfCurrentKeeper() { return ChildText(QStringLiteral("DateOfCurrentKeeper")); }
    // As an int the code loses any leading zeros: 00123 and 123 give the same value, so code that
    // needs the exact digits cannot rebuild them from here.
    int GetABICode() { return ChildInteger(QStringLiteral("ABICode")); }
    double GetCO2Manufacture() { return ChildFloat(QStringLiteral("CO2Manufacture")); }
    QString GetEngineModelCode() { return ChildText(QStringLiteral("EngineModelCode")); }
    QString GetEngineNo() { return ChildText(QStringLiteral("EngineNo")); }
    QString GetRegistrationDate() { return ChildText(QStringLiteral("RegistrationDate")); }
    // A key held as text, like MakeModelPkey, so it is handed on without any numeric conversion.
    QString GetVehicleLookupPkey() { return ChildText(QStringLiteral("VehicleLookupPkey")); }
    // Each setter repeats the literal of its getter. The two have to change together, or a value
    // would be written to one element and read back from another.
    void SetRegNo(const QString& AValue) { SetChildText(QStringLiteral("RegNo"), AValue); }
    void SetBodyStyle(const QString& AValue) { SetChildText(QStringLiteral("BodyStyle"), AValue); }
    void SetCherishedTransferDate(const QString& AValue) { SetChildText(QStringLiteral("CherishedTransferDate"), AValue); }
    // Goes through the boolean accessor of the base class, which settles how true and false are
    // spelled in the XML; writing the text directly could produce a spelling that the getter does
    // not read.
    void SetCherishedTransferMarker(bool AValue) { SetChildBoolean(QStringLiteral("CherishedTransferMarker"), AValue); }
    void SetColour(const QString& AValue) { SetChildText(QStringLiteral("Colour"), AValue); }
    void SetCO2(int AValue) { SetChildInteger(QStringLiteral("CO2"), AValue); }
    void SetFuelType(const QString& AValue) { SetChildText(QStringLiteral("FuelType"), AValue); }
    void SetGrossWeight(int AValue) { SetChildInteger(QStringLiteral("GrossWeight"), AValue); }
    void SetIssueDateOfLatestV5(const QString& AValue) { SetChildText(QStringLiteral("IssueDateOfLatestV5"), AValue); }
    void SetStartDateOfCurrentKeeper(const QString& AValue) { SetChildText(QStringLiteral("StartDateOfCurrentKeeper"), AValue); }
    void SetAspiration(const QString& AValue) { SetChildText(QStringLiteral("Aspiration"), AValue); }
    void SetBodyStyleDescription(const QString& AValue) { SetChildText(QStringLiteral("BodyStyleDescription"), AValue); }
    // The numeric setters take any int, negative values included. Range checks are the caller's
    // business.
    void SetEngineCapacity(int AValue) { SetChildInteger(QStringLiteral("EngineCapacity"), AValue); }
    void SetGears(int AValue) { SetChildInteger(QStringLiteral("Gears"), AValue); }
    void SetMake(const QString& AValue) { SetChildText(QStringLiteral("Make"), AValue); }
    void SetModel(const QString& AValue) { SetChildText(QStringLiteral("Model"), AValue); }
    void SetTransmission(const QString& AValue) { SetChildText(QStringLiteral("Transmission"), AValue); }
    void SetVIN(const QString& AValue) { SetChildText(QStringLiteral("VIN"), AValue); }
    void SetDriveType(const QString& AValue) { SetChildText(QStringLiteral("DriveType"), AValue); }
    // Takes a double to match its getter; the integer accessor would drop the part after the
    // decimal point.
    void SetFuelConsumptionCombinedMPG(double AValue) { SetChildFloat(QStringLiteral("FuelConsumptionCombinedMPG"), AValue); }
    void SetFuelConsumptionExtraUrbanMPG(double AValue) { SetChildFloat(QStringLiteral("FuelConsumptionExtraUrbanMPG"), AValue); }
    void SetFuelConsumptionUrbanColdMPG(double AValue) { SetChildFloat(QStringLiteral("FuelConsumptionUrbanColdMPG"), AValue); }
    void SetHeight(int AValue) { SetChildInteger(QStringLiteral("Height"), AValue); }
    void SetKerbWeightMin(int AValue) { SetChildInteger(QStringLiteral("KerbWeightMin"), AValue); }
    void SetKerbWeightMax(int AValue) { SetChildInteger(QStringLiteral("KerbWeightMax"), AValue); }
    void SetLength(int AValue) { SetChildInteger(QStringLiteral("Length"), AValue); }
    void SetLoadLength(int AValue) { SetChildInteger(QStringLiteral("LoadLength"), AValue); }
    void SetLeftRightHandDrive(const QString& AValue) { SetChildText(QStringLiteral("LeftRightHandDrive"), AValue); }
    void SetMarketSegment(const QString& AValue) { SetChildText(QStringLiteral("MarketSegment"), AValue); }
    void SetMarqueDescription(const QString& AValue) { SetChildText(QStringLiteral("MarqueDescription"), AValue); }
    void SetMaximumTechnicallyPossibleMass(int AValue) { SetChildInteger(QStringLiteral("MaximumTechnicallyPossibleMass"), AValue); }
    void SetModelRangeDescription(const QString& AValue) { SetChildText(QStringLiteral("ModelRangeDescription"), AValue); }
    void SetNumberOfDoors(int AValue) { SetChildInteger(QStringLiteral("NumberOfDoors"), AValue); }
    void SetSeats(int AValue) { SetChildInteger(QStringLiteral("Seats"), AValue); }
    void SetMaxTowableBraked(int AValue) { SetChildInteger(QStringLiteral("MaxTowableBraked"), AValue); }
    void SetMaxTowableUnbraked(int AValue) { SetChildInteger(QStringLiteral("MaxTowableUnbraked"), AValue); }
    void SetCategoryCode(const QString& AValue) { SetChildText(QStringLiteral("CategoryCode"), AValue); }
    void SetCategoryDescription(const QString& AValue) { SetChildText(QStringLiteral("CategoryDescription"), AValue); }
    void SetWheelbase(int AValue) { SetChildInteger(QStringLiteral("Wheelbase"), AValue); }
    void SetWidth(int AValue) { SetChildInteger(QStringLiteral("Width"), AValue); }
    void SetMakeModelPkey(const QString& AValue) { SetChildText(QStringLiteral("MakeModelPkey"), AValue); }
    void SetModelYear(const QString& AValue) { SetChildText(QStringLiteral("ModelYear"), AValue); }
    void SetMassInService(int AValue) { SetChildInteger(QStringLiteral("MassInService"), AValue); }
    void SetCabType(const QString& AValue) { SetChildText(QStringLiteral("CabType"), AValue); }
    void SetVanRoofConfig(const QString& AValue) { SetChildText(QStringLiteral("VanRoofConfig"), AValue); }
    void SetDateOfCurrentKeeper(const QString& AValue) { SetChildText(QStringLiteral("DateOfCurrentKeeper"), AValue); }
    void SetABICode(int AValue) { SetChildInteger(QStringLiteral("ABICode"), AValue); }
    // Floating-point like its getter, in contrast to SetCO2, which takes an int.
    void SetCO2Manufacture(double AValue) { SetChildFloat(QStringLiteral("CO2Manufacture"), AValue); }
    void SetEngineModelCode(const QString& AValue) { SetChildText(QStringLiteral("EngineModelCode"), AValue); }
    void SetEngineNo(const QString& AValue) { SetChildText(QStringLiteral("EngineNo"), AValue); }
    void SetRegistrationDate(const QString& AValue) { SetChildText(QStringLiteral("RegistrationDate"), AValue); }
    void SetVehicleLookupPkey(const QString& AValue) { SetChildText(QStringLiteral("VehicleLookupPkey"), AValue); }
};

// Describes the catalogue entry beside the vehicle itself. Several elements, such as Make, Model,
// BodyStyle and FuelType, have the same names as in TXMLVehicle, but they hang under another
// parent, so the two sets of values may differ and are read separately.
class TXMLMakeModel : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    QString GetMakeModelPkey() { return ChildText(QStringLiteral("MakeModelPkey")); }
    QString GetMake() { return ChildText(QStringLiteral("Make")); }
    QString GetModel() { return ChildText(QStringLiteral("Model")); }
    QString GetBodyStyle() { return ChildText(QStringLiteral("BodyStyle")); }
    QString GetTransmission() { return ChildText(QStringLiteral("Transmission")); }
    QString GetDriveType() { return ChildText(QStringLiteral("DriveType")); }
    QString GetCategoryDescription() { return ChildText(QStringLiteral("CategoryDescription")); }
    // Counterpart of EngineCapacity in TXMLVehicle, under its own element name and likewise an
    // int.
    int GetEngineSize() { return ChildInteger(QStringLiteral("EngineSize")); }
    int GetNoOfDoors() { return ChildInteger(QStringLiteral("NoOfDoors")); }
    QString GetModelSeries() { return ChildText(QStringLiteral("ModelSeries")); }
    QString GetFuelType() { return ChildText(QStringLiteral("FuelType")); }
    void SetMakeModelPkey(const QString& AValue) { SetChildText(QStringLiteral("MakeModelPkey"), AValue); }
    void SetMake(const QString& AValue) { SetChildText(QStringLiteral("Make"), AValue); }
    void SetModel(const QString& AValue) { SetChildText(QStringLiteral("Model"), AValue); }
    void SetBodyStyle(const QString& AValue) { SetChildText(QStringLiteral("BodyStyle"), AValue); }
    void SetTransmission(const QString& AValue) { SetChildText(QStringLiteral("Transmission"), AValue); }
    void SetDriveType(const QString& AValue) { SetChildText(QStringLiteral("DriveType"), AValue); }
    void SetCategoryDescription(const QString& AValue) { SetChildText(QStringLiteral("CategoryDescription"), AValue); }
    void SetEngineSize(int AValue) { SetChildInteger(QStringLiteral("EngineSize"), AValue); }
    // Writes NoOfDoors, the spelling of this node, and leaves NumberOfDoors of the vehicle node
    // untouched.
    void SetNoOfDoors(int AValue) { SetChildInteger(QStringLiteral("NoOfDoors"), AValue); }
    void SetModelSeries(const QString& AValue) { SetChildText(QStringLiteral("ModelSeries"), AValue); }
    void SetFuelType(const QString& AValue) { SetChildText(QStringLiteral("FuelType"), AValue); }
};

// Carries a numeric code and a text for one answered item. It hangs inside the item rather than at
// the root, so one registration can report an error while its neighbours hold data.
class TXMLError : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    // By the getter rule noted above TXMLVehicle, reading the code of an item without an error
    // fails to convert, so establish first that there is an error to read.
    int GetErrorCode() { return ChildInteger(QStringLiteral("ErrorCode")); }
    QString GetErrorText() { return ChildText(QStringLiteral("ErrorText")); }
    void SetErrorCode(int AValue) { SetChildInteger(QStringLiteral("ErrorCode"), AValue); }
    void SetErrorText(const QString& AValue) { SetChildText(QStringLiteral("ErrorText"), AValue); }
};

// One item of the reply. Its three branches are siblings, and the class does not enforce that an
// item holds either data or an error.
class TXMLXmlVehicle : public TXMLNode
{
public:
    // Registers the node classes for the three child names. The getters below ask for the same
    // names and types, so a renamed element has to change in both places.
    explicit TXMLXmlVehicle(const QDomElement& AElement);
    TXMLVehicle* GetVehicle() { return ChildNode<TXMLVehicle>(QStringLiteral("Vehicle")); }
    TXMLMakeModel* GetMakeModel() { return ChildNode<TXMLMakeModel>(QStringLiteral("MakeModel")); }
    // The getter rule above applies here too: a pointer that is not null is no proof that the
    // reply contained an Error element.
    TXMLError* GetError() { return ChildNode<TXMLError>(QStringLiteral("Error")); }
};

// The root collection. Its items are the xmlVehicle elements, the name its constructor passes to
// the base class and registers for TXMLXmlVehicle.
class TXMLXmlVehicles : public TXMLNodeCollection
{
public:
    explicit TXMLXmlVehicles(const QDomElement& AElement);
    // The cast is unchecked and relies on that registration. The index goes to ItemAt unchanged,
    // so its range is not tested here.
    TXMLXmlVehicle* GetXmlVehicle(int AIndex) { return static_cast<TXMLXmlVehicle*>(ItemAt(AIndex)); }
    TXMLXmlVehicle* Add() { return static_cast<TXMLXmlVehicle*>(AddItem()); }
    // Like Add, but the position is given by the caller; it may shift the items after it, so
    // indexes taken earlier should not be reused.
    TXMLXmlVehicle* Insert(int AIndex) { return static_cast<TXMLXmlVehicle*>(InsertItem(AIndex)); }
};

// The binding of a parsed document's root "xmlVehicles"; it holds the document. Another root
// raises EXMLDocError naming it.
class TVehicleDetailsDocument
{
public:
    // Throws EXMLVehicleDetails when the root tag differs from xmlVehicles. Copying a QDomDocument
    // shares the tree rather than cloning it, so edits made through the nodes also show in the
    // caller's document.
    explicit TVehicleDetailsDocument(const QDomDocument& ADocument);
    // The pointer belongs to this object and dies with it; keep the document object for as long as
    // any node reached from the root is in use.
    TXMLXmlVehicles* Root() { return m_root.get(); }

private:
    QDomDocument m_document;
    // Declared after m_document, so it is destroyed before the document that it is bound to.
    std::unique_ptr<TXMLXmlVehicles> m_root;
};

// Raised both for text that does not parse and for a wrong root, so a caller of LoadxmlVehicles
// can catch one type for an unusable reply.
VCL_DECLARE_EXCEPTION(EXMLVehicleDetails, Exception)

std::unique_ptr<TVehicleDetailsDocument> GetxmlVehicles(const QDomDocument& ADocument);
// Parses the text; a text that is not well-formed raises the parser's message.
std::unique_ptr<TVehicleDetailsDocument> LoadxmlVehicles(const QString& AText);
