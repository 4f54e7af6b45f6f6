/*
 * Models the RiskQuote request as a tree of thin typed wrappers over XML elements. From the root a
 * caller goes to the company, the requote, the booking and the clients; the booking holds its own
 * questions, and a client holds convictions and questions. The wrappers are returned by value and
 * add no fields of their own, so the data lives in the document. The setters are const because
 * they change the element and not the wrapper. Ranges and required values are not checked here, so
 * the code that fills the request must pass final values.
 */
#pragma once

#include "uVISXMLNode.h"

#include <memory>

// The RiskQuote request: one booking, one vehicle, one period and every driver.
namespace VISRiskQuote {

// A booking or driver answer: the question's key and the answer code.
class TXMLQuestionType : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    // The key is text and the response a number, so a key with letters or leading zeros passes
    // unchanged, while an answer must be turned into its code first.
    QString QuestionID() const { return Text(QStringLiteral("QuestionID")); }
    void SetQuestionID(const QString& A) const { SetText(QStringLiteral("QuestionID"), A); }
    int QuestionResponse() const { return Integer(QStringLiteral("QuestionResponse")); }
    void SetQuestionResponse(int A) const { SetInteger(QStringLiteral("QuestionResponse"), A); }
};

class TXMLBookingQuestions : public TVISXMLCollection<TXMLQuestionType>
{
public:
    // Booking answers are tagged BookingQuestion and driver answers Question, though both share
    // one item type; using the other collection class would look for the wrong tag and miss the
    // items.
    explicit TXMLBookingQuestions(const QDomElement& A) : TVISXMLCollection(A, QStringLiteral("BookingQuestion")) {}
};

class TXMLQuestions : public TVISXMLCollection<TXMLQuestionType>
{
public:
    explicit TXMLQuestions(const QDomElement& A) : TVISXMLCollection(A, QStringLiteral("Question")) {}
};

class TXMLConviction : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    QString ID() const { return Text(QStringLiteral("ID")); }
    void SetID(const QString& A) const { SetText(QStringLiteral("ID"), A); }
    QString Code() const { return Text(QStringLiteral("Code")); }
    void SetCode(const QString& A) const { SetText(QStringLiteral("Code"), A); }
    // Uses the same date and time helper as FromDT, as do DateOfBirth and DateOfTest, so a time
    // part in the value is handed on and not cut off here.
    TDateTime ConvictionDate() const { return DateTime(QStringLiteral("ConvictionDate")); }
    void SetConvictionDate(TDateTime A) const { SetDateTime(QStringLiteral("ConvictionDate"), A); }
    int Points() const { return Integer(QStringLiteral("Points")); }
    void SetPoints(int A) const { SetInteger(QStringLiteral("Points"), A); }
    // A bare integer with no unit beside it, so sender and receiver must agree on what it counts;
    // the same holds for Points.
    int Ban() const { return Integer(QStringLiteral("Ban")); }
    void SetBan(int A) const { SetInteger(QStringLiteral("Ban"), A); }
};

class TXMLConvictions : public TVISXMLCollection<TXMLConviction>
{
public:
    explicit TXMLConvictions(const QDomElement& A) : TVISXMLCollection(A, QStringLiteral("Conviction")) {}
};

class TXMLClient : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    QString ClientPkey() const { return Text(QStringLiteral("ClientPkey")); }
    void SetClientPkey(const QString& A) const { SetText(QStringLiteral("ClientPkey"), A); }
    QString Surname() const { return Text(QStringLiteral("Surname")); }
    void SetSurname(const QString& A) const { SetText(QStringLiteral("Surname"), A); }
    QString Forename() const { return Text(QStringLiteral("Forename")); }
    void SetForename(const QString& A) const { SetText(QStringLiteral("Forename"), A); }
    QString OccupationID() const { return Text(QStringLiteral("OccupationID")); }
    void SetOccupationID(const QString& A) const { SetText(QStringLiteral("OccupationID"), A); }
    TDateTime DateOfBirth() const { return DateTime(QStringLiteral("DateOfBirth")); }
    void SetDateOfBirth(TDateTime A) const { SetDateTime(QStringLiteral("DateOfBirth"), A); }
    QString PostCode() const { return Text(QStringLiteral("PostCode")); }
    void SetPostCode(const QString& A) const { SetText(QStringLiteral("PostCode"), A); }
    TDateTime DateOfTest() const { return DateTime(QStringLiteral("DateOfTest")); }
    void SetDateOfTest(TDateTime A) const { SetDateTime(QStringLiteral("DateOfTest"), A); }
    // The type is a numeric code, whereas LicenceNo, LicencingAuthority and ValidityGroups are
    // text; ValidityGroups is one element, so several groups have to be joined into one string by
    // the caller.
    int LicenceType() const { return Integer(QStringLiteral("LicenceType")); }
    void SetLicenceType(int A) const { SetInteger(QStringLiteral("LicenceType"), A); }
    QString LicenceNo() const { return Text(QStringLiteral("LicenceNo")); }
    void SetLicenceNo(const QString& A) const { SetText(QStringLiteral("LicenceNo"), A); }
    QString LicencingAuthority() const { return Text(QStringLiteral("LicencingAuthority")); }
    void SetLicencingAuthority(const QString& A) const { SetText(QStringLiteral("LicencingAuthority"), A); }
    QString ValidityGroups() const { return Text(QStringLiteral("ValidityGroups")); }
    void SetValidityGroups(const QString& A) const { SetText(QStringLiteral("ValidityGroups"), A); }
    // Convictions and Questions hang below their own client, so the entries of two drivers do not
    // mix.
    TXMLConvictions Convictions() const { return TXMLConvictions(Child(QStringLiteral("Convictions"))); }
    TXMLQuestions Questions() const { return TXMLQuestions(Child(QStringLiteral("Questions"))); }
};

class TXMLClients : public TVISXMLCollection<TXMLClient>
{
public:
    explicit TXMLClients(const QDomElement& A) : TVISXMLCollection(A, QStringLiteral("Client")) {}
};

class TXMLBookingDetails : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    QString BookingNo() const { return Text(QStringLiteral("BookingNo")); }
    void SetBookingNo(const QString& A) const { SetText(QStringLiteral("BookingNo"), A); }
    TDateTime FromDT() const { return DateTime(QStringLiteral("FromDT")); }
    void SetFromDT(TDateTime A) const { SetDateTime(QStringLiteral("FromDT"), A); }
    TDateTime ToDT() const { return DateTime(QStringLiteral("ToDT")); }
    void SetToDT(TDateTime A) const { SetDateTime(QStringLiteral("ToDT"), A); }
    bool COI() const { return Boolean(QStringLiteral("COI")); }
    void SetCOI(bool A) const { SetBoolean(QStringLiteral("COI"), A); }
    int VehicleType() const { return Integer(QStringLiteral("VehicleType")); }
    void SetVehicleType(int A) const { SetInteger(QStringLiteral("VehicleType"), A); }
    // TVISRiskCheck keeps its quote type as a qint16, which widens to int without loss; going the
    // other way, a value above 32767 would not fit.
    int QuoteType() const { return Integer(QStringLiteral("QuoteType")); }
    void SetQuoteType(int A) const { SetInteger(QStringLiteral("QuoteType"), A); }
    int PaymentMethod() const { return Integer(QStringLiteral("PaymentMethod")); }
    void SetPaymentMethod(int A) const { SetInteger(QStringLiteral("PaymentMethod"), A); }
    // Whether a booking needs the count is decided outside this class, by
    // TVISRiskCheck::RequiresNumberOfSeats; the setter passes on whatever number it is given.
    int NumberOfSeats() const { return Integer(QStringLiteral("NumberOfSeats")); }
    void SetNumberOfSeats(int A) const { SetInteger(QStringLiteral("NumberOfSeats"), A); }
    TXMLBookingQuestions BookingQuestions() const
    {
        return TXMLBookingQuestions(Child(QStringLiteral("BookingQuestions")));
    }
};

// In the request the CompanyPkey sits inside CompanyDetails beside the SitePkey; the reply and the
// manual referral request have it on the root object, so the path differs between the documents.
class TXMLCompanyDetails : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    QString CompanyPkey() const { return Text(QStringLiteral("CompanyPkey")); }
    void SetCompanyPkey(const QString& A) const { SetText(QStringLiteral("CompanyPkey"), A); }
    QString SitePkey() const { return Text(QStringLiteral("SitePkey")); }
    void SetSitePkey(const QString& A) const { SetText(QStringLiteral("SitePkey"), A); }
};

// Its OriginalPolicyPkey is separate from the root's PolicyPkey, so one request can carry two
// policy keys; swapping them would refer the scheme to the wrong policy.
class TXMLRequote : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    QString OriginalPolicyPkey() const { return Text(QStringLiteral("OriginalPolicyPkey")); }
    void SetOriginalPolicyPkey(const QString& A) const { SetText(QStringLiteral("OriginalPolicyPkey"), A); }
};

// The root is the one class here that derives from TVISXMLDocumentNode: NewRiskQuote makes it from
// a root name, while the other wrappers are built on an element below it.
class TXMLRiskQuote : public TVISXMLDocumentNode
{
public:
    using TVISXMLDocumentNode::TVISXMLDocumentNode;
    TXMLRequote Requote() const { return TXMLRequote(Child(QStringLiteral("Requote"))); }
    TXMLCompanyDetails CompanyDetails() const { return TXMLCompanyDetails(Child(QStringLiteral("CompanyDetails"))); }
    QString PolicyPkey() const { return Text(QStringLiteral("PolicyPkey")); }
    void SetPolicyPkey(const QString& A) const { SetText(QStringLiteral("PolicyPkey"), A); }
    TXMLBookingDetails BookingDetails() const { return TXMLBookingDetails(Child(QStringLiteral("BookingDetails"))); }
    TXMLClients Clients() const { return TXMLClients(Child(QStringLiteral("Clients"))); }
};

} // namespace VISRiskQuote

// A new document with an empty RiskQuote root.
std::unique_ptr<VISRiskQuote::TXMLRiskQuote> NewRiskQuote();
