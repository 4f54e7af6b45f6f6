/*
 * Gives typed access to one accident-claim message held in a DOM document. The getters and setters
 * keep no values of their own: they read and write the text of a child element, so what is set
 * through a wrapper shows in the text that XML() returns. A caller makes the document with
 * NewPersonalInjuryClaimXML, goes from Root() to the lists of drivers and vehicles, adds items,
 * fills them and then takes the text. Wrappers come out as plain pointers, and Root() stays valid
 * as long as the document object does.
 */
#pragma once

#include "vcl/XMLDoc.h"

#include <QDomDocument>
#include <QString>

#include <memory>

// The typed binding of the accident-claim message "PersonalInjuryClaimXML": elements only,
// children made in the order they are first read or written.

class TXMLDriver_address : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    // XML names are case-sensitive, so the mixed spellings in these classes ("address_pkey",
    // "DriverPkey", "Addresses") are part of the message. A getter and its setter must use the
    // same one, or a written value would not be read back.
    QString GetAddress_pkey() { return ChildText(QStringLiteral("address_pkey")); }
    void SetAddress_pkey(const QString& AValue) { SetChildText(QStringLiteral("address_pkey"), AValue); }
    QString GetLine1() { return ChildText(QStringLiteral("line1")); }
    void SetLine1(const QString& AValue) { SetChildText(QStringLiteral("line1"), AValue); }
    QString GetLine2() { return ChildText(QStringLiteral("line2")); }
    void SetLine2(const QString& AValue) { SetChildText(QStringLiteral("line2"), AValue); }
    QString GetLine3() { return ChildText(QStringLiteral("line3")); }
    void SetLine3(const QString& AValue) { SetChildText(QStringLiteral("line3"), AValue); }
    QString GetTown() { return ChildText(QStringLiteral("town")); }
    void SetTown(const QString& AValue) { SetChildText(QStringLiteral("town"), AValue); }
    QString GetCounty() { return ChildText(QStringLiteral("county")); }
    void SetCounty(const QString& AValue) { SetChildText(QStringLiteral("county"), AValue); }
    QString GetPostcode() { return ChildText(QStringLiteral("postcode")); }
    void SetPostcode(const QString& AValue) { SetChildText(QStringLiteral("postcode"), AValue); }
    QString GetPhone() { return ChildText(QStringLiteral("phone")); }
    void SetPhone(const QString& AValue) { SetChildText(QStringLiteral("phone"), AValue); }
    QString GetEmail() { return ChildText(QStringLiteral("email")); }
    void SetEmail(const QString& AValue) { SetChildText(QStringLiteral("email"), AValue); }
};

class TXMLAddresses : public TXMLNodeCollection
{
public:
    explicit TXMLAddresses(const QDomElement& AElement);
    // The cast holds because the constructor registers TXMLDriver_address for the item tag of this
    // collection. Change one without the other and the pointer has the wrong type. The same
    // pairing holds for the drivers and the vehicles.
    TXMLDriver_address* GetDriver_address(int AIndex) { return static_cast<TXMLDriver_address*>(ItemAt(AIndex)); }
    // Add puts the new address after the existing ones and Insert puts it at the given position,
    // so the calls decide the order of the addresses in the message.
    TXMLDriver_address* Add() { return static_cast<TXMLDriver_address*>(AddItem()); }
    TXMLDriver_address* Insert(int AIndex) { return static_cast<TXMLDriver_address*>(InsertItem(AIndex)); }
};

class TXMLDriver : public TXMLNode
{
public:
    explicit TXMLDriver(const QDomElement& AElement);
    QString GetDriverPkey() { return ChildText(QStringLiteral("DriverPkey")); }
    void SetDriverPkey(const QString& AValue) { SetChildText(QStringLiteral("DriverPkey"), AValue); }
    QString GetExternalID() { return ChildText(QStringLiteral("ExternalID")); }
    void SetExternalID(const QString& AValue) { SetChildText(QStringLiteral("ExternalID"), AValue); }
    QString GetFirstName() { return ChildText(QStringLiteral("FirstName")); }
    void SetFirstName(const QString& AValue) { SetChildText(QStringLiteral("FirstName"), AValue); }
    QString GetSurname() { return ChildText(QStringLiteral("Surname")); }
    void SetSurname(const QString& AValue) { SetChildText(QStringLiteral("Surname"), AValue); }
    // Dates travel as the text the caller passes. Nothing here formats or checks them, so the
    // caller must supply the form the receiver expects.
    QString GetDate_of_birth() { return ChildText(QStringLiteral("date_of_birth")); }
    void SetDate_of_birth(const QString& AValue) { SetChildText(QStringLiteral("date_of_birth"), AValue); }
    QString GetTel_no() { return ChildText(QStringLiteral("tel_no")); }
    void SetTel_no(const QString& AValue) { SetChildText(QStringLiteral("tel_no"), AValue); }
    QString GetMobile_no() { return ChildText(QStringLiteral("mobile_no")); }
    void SetMobile_no(const QString& AValue) { SetChildText(QStringLiteral("mobile_no"), AValue); }
    QString GetEmail() { return ChildText(QStringLiteral("email")); }
    void SetEmail(const QString& AValue) { SetChildText(QStringLiteral("email"), AValue); }
    QString GetInjuries() { return ChildText(QStringLiteral("injuries")); }
    void SetInjuries(const QString& AValue) { SetChildText(QStringLiteral("injuries"), AValue); }
    // Addresses sit one level below the driver: the town of the first one is
    // GetAddresses()->GetDriver_address(0)->GetTown(). The tag must match the one registered in
    // the constructor.
    TXMLAddresses* GetAddresses() { return ChildNode<TXMLAddresses>(QStringLiteral("Addresses")); }
};

class TXMLDrivers : public TXMLNodeCollection
{
public:
    explicit TXMLDrivers(const QDomElement& AElement);
    TXMLDriver* GetDriver(int AIndex) { return static_cast<TXMLDriver*>(ItemAt(AIndex)); }
    TXMLDriver* Add() { return static_cast<TXMLDriver*>(AddItem()); }
    TXMLDriver* Insert(int AIndex) { return static_cast<TXMLDriver*>(InsertItem(AIndex)); }
};

// Holds text children and no nested nodes, so it has no child class to register and inherits the
// plain node constructor.
class TXMLVehicle : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    QString GetVehiclePkey() { return ChildText(QStringLiteral("VehiclePkey")); }
    void SetVehiclePkey(const QString& AValue) { SetChildText(QStringLiteral("VehiclePkey"), AValue); }
    QString GetVehicle_make() { return ChildText(QStringLiteral("vehicle_make")); }
    void SetVehicle_make(const QString& AValue) { SetChildText(QStringLiteral("vehicle_make"), AValue); }
    QString GetVehicle_model() { return ChildText(QStringLiteral("vehicle_model")); }
    void SetVehicle_model(const QString& AValue) { SetChildText(QStringLiteral("vehicle_model"), AValue); }
    QString GetVehicle_reg_no() { return ChildText(QStringLiteral("vehicle_reg_no")); }
    void SetVehicle_reg_no(const QString& AValue) { SetChildText(QStringLiteral("vehicle_reg_no"), AValue); }
    QString GetVehicle_damage_details() { return ChildText(QStringLiteral("vehicle_damage_details")); }
    void SetVehicle_damage_details(const QString& AValue)
    {
        SetChildText(QStringLiteral("vehicle_damage_details"), AValue);
    }
    QString GetContext() { return ChildText(QStringLiteral("Context")); }
    void SetContext(const QString& AValue) { SetChildText(QStringLiteral("Context"), AValue); }
};

class TXMLVehicles : public TXMLNodeCollection
{
public:
    explicit TXMLVehicles(const QDomElement& AElement);
    TXMLVehicle* GetVehicle(int AIndex) { return static_cast<TXMLVehicle*>(ItemAt(AIndex)); }
    TXMLVehicle* Add() { return static_cast<TXMLVehicle*>(AddItem()); }
    TXMLVehicle* Insert(int AIndex) { return static_cast<TXMLVehicle*>(InsertItem(AIndex)); }
};

// Top of the message: the claim's own fields, with the drivers and the vehicles as nested lists.
// The tags "drivers" and "Vehicles" differ in the case of their first letter, and the
// registrations in the constructor use the same spellings.
class TXMLPersonalInjuryClaimXML : public TXMLNode
{
public:
    explicit TXMLPersonalInjuryClaimXML(const QDomElement& AElement);
    QString GetPkey() { return ChildText(QStringLiteral("Pkey")); }
    void SetPkey(const QString& AValue) { SetChildText(QStringLiteral("Pkey"), AValue); }
    QString GetAccident_location() { return ChildText(QStringLiteral("accident_location")); }
    void SetAccident_location(const QString& AValue) { SetChildText(QStringLiteral("accident_location"), AValue); }
    QString GetCompanyPkey() { return ChildText(QStringLiteral("CompanyPkey")); }
    void SetCompanyPkey(const QString& AValue) { SetChildText(QStringLiteral("CompanyPkey"), AValue); }
    QString GetClaim_date() { return ChildText(QStringLiteral("claim_date")); }
    void SetClaim_date(const QString& AValue) { SetChildText(QStringLiteral("claim_date"), AValue); }
    QString GetAccident_date() { return ChildText(QStringLiteral("accident_date")); }
    void SetAccident_date(const QString& AValue) { SetChildText(QStringLiteral("accident_date"), AValue); }
    QString GetAccident_circumstances() { return ChildText(QStringLiteral("accident_circumstances")); }
    void SetAccident_circumstances(const QString& AValue)
    {
        SetChildText(QStringLiteral("accident_circumstances"), AValue);
    }
    // The one field of this class that is not text to the caller. ChildBoolean and SetChildBoolean
    // turn it into element text and back, so the stored spelling is decided there and must not be
    // written by hand.
    bool GetPassengers_in_vehicle() { return ChildBoolean(QStringLiteral("passengers_in_vehicle")); }
    void SetPassengers_in_vehicle(bool AValue) { SetChildBoolean(QStringLiteral("passengers_in_vehicle"), AValue); }
    QString GetBooking_no() { return ChildText(QStringLiteral("booking_no")); }
    void SetBooking_no(const QString& AValue) { SetChildText(QStringLiteral("booking_no"), AValue); }
    QString GetReportingSite() { return ChildText(QStringLiteral("ReportingSite")); }
    void SetReportingSite(const QString& AValue) { SetChildText(QStringLiteral("ReportingSite"), AValue); }
    QString GetSalesPersonName() { return ChildText(QStringLiteral("SalesPersonName")); }
    void SetSalesPersonName(const QString& AValue) { SetChildText(QStringLiteral("SalesPersonName"), AValue); }
    TXMLDrivers* GetDrivers() { return ChildNode<TXMLDrivers>(QStringLiteral("drivers")); }
    TXMLVehicles* GetVehicles() { return ChildNode<TXMLVehicles>(QStringLiteral("Vehicles")); }

    // The element's text, without a declaration.
    QString XML() const;
};

// A document of XML version "1.0" whose element is bound as the message's root; it holds the
// document.
class TPersonalInjuryClaimDocument
{
public:
    TPersonalInjuryClaimDocument();
    // The document keeps ownership of the returned pointer, so hold on to the document for as long
    // as the tree is used.
    TXMLPersonalInjuryClaimXML* Root() { return m_root.get(); }

private:
    // Declared before m_root, so it is built first and destroyed last, and the root wrapper does
    // not outlive the document it refers to.
    QDomDocument m_document;
    std::unique_ptr<TXMLPersonalInjuryClaimXML> m_root;
};

// The caller owns the result, a new document with an empty root. Text taken with Root()->XML()
// lacks the processing instruction, because that method saves the element and not the document.
std::unique_ptr<TPersonalInjuryClaimDocument> NewPersonalInjuryClaimXML();
