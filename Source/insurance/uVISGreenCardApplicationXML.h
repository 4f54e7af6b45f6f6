/*
 * Gives typed access to the XML of a green card application, so that callers set and read values
 * without handling element names or text conversion. The document node hands out small wrappers:
 * some stand for a named child of the root, the lists for repeated items under it. A wrapper keeps
 * no copy of a value, as its accessors pass straight to the helpers of the base classes.
 */
#pragma once

#include "uVISXMLNode.h"

#include <memory>

// The GreenCardApplication message. Vehicles, Hirers and Destinations are items placed
// straight under the root under those plural names.
namespace VISGreenCardApplication {

// The setters here and in the classes below are const because they write into the XML and leave
// the wrapper object itself unchanged, so they can be called on a const wrapper.
class TXMLSource : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    QString CompanyID() const { return Text(QStringLiteral("CompanyID")); }
    void SetCompanyID(const QString& A) const { SetText(QStringLiteral("CompanyID"), A); }
};

class TXMLRental : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    QString BookingNo() const { return Text(QStringLiteral("BookingNo")); }
    void SetBookingNo(const QString& A) const { SetText(QStringLiteral("BookingNo"), A); }
    // Conversion between TDateTime and text is left to the base class, so these dates and the
    // hirer's share one format.
    TDateTime ISOPickupDate() const { return DateTime(QStringLiteral("ISOPickupDate")); }
    void SetISOPickupDate(TDateTime A) const { SetDateTime(QStringLiteral("ISOPickupDate"), A); }
    TDateTime ISOReturnDate() const { return DateTime(QStringLiteral("ISOReturnDate")); }
    void SetISOReturnDate(TDateTime A) const { SetDateTime(QStringLiteral("ISOReturnDate"), A); }
    QString PolicyNo() const { return Text(QStringLiteral("PolicyNo")); }
    void SetPolicyNo(const QString& A) const { SetText(QStringLiteral("PolicyNo"), A); }
};

class TXMLVehicle : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    QString Registration() const { return Text(QStringLiteral("Registration")); }
    void SetRegistration(const QString& A) const { SetText(QStringLiteral("Registration"), A); }
    QString Model() const { return Text(QStringLiteral("Model")); }
    void SetModel(const QString& A) const { SetText(QStringLiteral("Model"), A); }
    // Kept as text, unlike the year below, so no numeric conversion takes place.
    QString GVW() const { return Text(QStringLiteral("GVW")); }
    void SetGVW(const QString& A) const { SetText(QStringLiteral("GVW"), A); }
    int YearOfRegistration() const { return Integer(QStringLiteral("YearOfRegistration")); }
    void SetYearOfRegistration(int A) const { SetInteger(QStringLiteral("YearOfRegistration"), A); }
};

class TXMLHirer : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    QString Name() const { return Text(QStringLiteral("Name")); }
    void SetName(const QString& A) const { SetText(QStringLiteral("Name"), A); }
    TDateTime ISODOB() const { return DateTime(QStringLiteral("ISODOB")); }
    void SetISODOB(TDateTime A) const { SetDateTime(QStringLiteral("ISODOB"), A); }
    TDateTime ISOLicenceIssued() const { return DateTime(QStringLiteral("ISOLicenceIssued")); }
    void SetISOLicenceIssued(TDateTime A) const { SetDateTime(QStringLiteral("ISOLicenceIssued"), A); }
    TDateTime ISOLicenceExpiry() const { return DateTime(QStringLiteral("ISOLicenceExpiry")); }
    void SetISOLicenceExpiry(TDateTime A) const { SetDateTime(QStringLiteral("ISOLicenceExpiry"), A); }
    int LicenceType() const { return Integer(QStringLiteral("LicenceType")); }
    void SetLicenceType(int A) const { SetInteger(QStringLiteral("LicenceType"), A); }
    QString PurposeOfJourney() const { return Text(QStringLiteral("PurposeOfJourney")); }
    void SetPurposeOfJourney(const QString& A) const { SetText(QStringLiteral("PurposeOfJourney"), A); }
};

class TXMLVehicleList : public TVISXMLCollection<TXMLVehicle>
{
public:
    explicit TXMLVehicleList(const QDomElement& A) : TVISXMLCollection(A, QStringLiteral("Vehicles")) {}
};

class TXMLHirerList : public TVISXMLCollection<TXMLHirer>
{
public:
    explicit TXMLHirerList(const QDomElement& A) : TVISXMLCollection(A, QStringLiteral("Hirers")) {}
};

// One country per item: the element's own text.
class TXMLString_List : public TVISXMLCollection<TVISXMLNode>
{
public:
    explicit TXMLString_List(const QDomElement& A) : TVISXMLCollection(A, QStringLiteral("Destinations")) {}
    // Reads the element directly, because an item here has no named child to ask for.
    QString Text(int AIndex) const { return Item(AIndex).Element().text(); }
    void Add(const QString& AText) const
    {
        // The call is qualified because this Add hides the base one. A QDomElement is a handle to
        // a shared node, so changing e changes the document.
        QDomElement e = TVISXMLCollection::Add().Element();
        // An empty text still adds an item, only without a text node, so the number of items
        // matches the number of calls.
        if (!AText.isEmpty())
            e.appendChild(e.ownerDocument().createTextNode(AText));
    }
};

class TXMLGreenCardApplication : public TVISXMLDocumentNode
{
public:
    using TVISXMLDocumentNode::TVISXMLDocumentNode;
    TXMLSource Source() const { return TXMLSource(Child(QStringLiteral("Source"))); }
    TXMLRental Rental() const { return TXMLRental(Child(QStringLiteral("Rental"))); }
    // All three lists get the same root element. Their items are siblings there, and only the item
    // name passed on by each list class tells them apart.
    TXMLVehicleList Vehicles() const { return TXMLVehicleList(m_element); }
    TXMLHirerList Hirers() const { return TXMLHirerList(m_element); }
    TXMLString_List Destinations() const { return TXMLString_List(m_element); }
};

} // namespace VISGreenCardApplication

std::unique_ptr<VISGreenCardApplication::TXMLGreenCardApplication> NewGreenCardApplication();
