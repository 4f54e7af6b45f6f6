/*
 * Wraps the scheme's reply in typed accessors, so that callers work with numbers, money and flags
 * instead of XML. The root object hands out small wrappers by value for the drivers, the amounts
 * and the errors, and these read or write the element they were built on. The setters are const
 * because they change the XML and not the wrapper; with them the same classes can build a reply as
 * well as read one.
 */
#pragma once

#include "uVISXMLNode.h"

#include <memory>

// The scheme's RiskQuoteResponse; every element is found by name.
namespace VISRiskQuoteResponse {

class TXMLDriver : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    // The reply speaks of drivers where the request has clients; both use the element name
    // ClientPkey, which lets an outcome be matched to its client.
    QString ClientPkey() const { return Text(QStringLiteral("ClientPkey")); }
    void SetClientPkey(const QString& A) const { SetText(QStringLiteral("ClientPkey"), A); }
    int ClientOutcome() const { return Integer(QStringLiteral("ClientOutcome")); }
    void SetClientOutcome(int A) const { SetInteger(QStringLiteral("ClientOutcome"), A); }
};

class TXMLDrivers : public TVISXMLCollection<TXMLDriver>
{
public:
    // The tag must match the item element's name exactly, since XML names are case-sensitive; the
    // container around the items is the plural Drivers.
    explicit TXMLDrivers(const QDomElement& A) : TVISXMLCollection(A, QStringLiteral("Driver")) {}
};

// An amount after and before the scheme's adjustment.
class TXMLInsuranceCost : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    Currency Adjustment() const { return Money(QStringLiteral("Adjustment")); }
    void SetAdjustment(Currency A) const { SetMoney(QStringLiteral("Adjustment"), A); }
    Currency Unadjusted() const { return Money(QStringLiteral("Unadjusted")); }
    void SetUnadjusted(Currency A) const { SetMoney(QStringLiteral("Unadjusted"), A); }
};

class TXMLError : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    QString ErrorCode() const { return Text(QStringLiteral("ErrorCode")); }
    void SetErrorCode(const QString& A) const { SetText(QStringLiteral("ErrorCode"), A); }
    QString ErrorText() const { return Text(QStringLiteral("ErrorText")); }
    void SetErrorText(const QString& A) const { SetText(QStringLiteral("ErrorText"), A); }
};

class TXMLErrors : public TVISXMLCollection<TXMLError>
{
public:
    explicit TXMLErrors(const QDomElement& A) : TVISXMLCollection(A, QStringLiteral("Error")) {}
};

class TXMLOriginalInsurance : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    // Here the cost sits in InsuranceCost, while the root's own cost sits in Insurance; the
    // wrapper type is the same, the path is not.
    TXMLInsuranceCost InsuranceCost() const { return TXMLInsuranceCost(Child(QStringLiteral("InsuranceCost"))); }
    TXMLInsuranceCost Excess() const { return TXMLInsuranceCost(Child(QStringLiteral("Excess"))); }
};

class TXMLRiskQuoteResponse : public TVISXMLDocumentNode
{
public:
    using TVISXMLDocumentNode::TVISXMLDocumentNode;
    TXMLDrivers Drivers() const { return TXMLDrivers(Child(QStringLiteral("Drivers"))); }
    // An int here, but TVISValidateInsuranceResult::Outcome is a quint8: 235 fits, while 256 would
    // become 0 if copied across.
    int Outcome() const { return Integer(QStringLiteral("Outcome")); }
    void SetOutcome(int A) const { SetInteger(QStringLiteral("Outcome"), A); }
    QString CompanyPkey() const { return Text(QStringLiteral("CompanyPkey")); }
    void SetCompanyPkey(const QString& A) const { SetText(QStringLiteral("CompanyPkey"), A); }
    QString BookingNo() const { return Text(QStringLiteral("BookingNo")); }
    void SetBookingNo(const QString& A) const { SetText(QStringLiteral("BookingNo"), A); }
    TXMLInsuranceCost Insurance() const { return TXMLInsuranceCost(Child(QStringLiteral("Insurance"))); }
    TXMLInsuranceCost Excess() const { return TXMLInsuranceCost(Child(QStringLiteral("Excess"))); }
    // Wraps a single Errors element; ErrorTexts also covers a reply in which Errors itself occurs
    // more than once.
    TXMLErrors Errors() const { return TXMLErrors(Child(QStringLiteral("Errors"))); }
    bool Success() const { return Boolean(QStringLiteral("Success")); }
    void SetSuccess(bool A) const { SetBoolean(QStringLiteral("Success"), A); }
    // A number, whereas TVISValidateInsuranceResult::Requote is a bool; plain assignment would
    // turn a nonzero value into true.
    int Requote() const { return Integer(QStringLiteral("Requote")); }
    void SetRequote(int A) const { SetInteger(QStringLiteral("Requote"), A); }
    TXMLOriginalInsurance OriginalInsurance() const
    {
        return TXMLOriginalInsurance(Child(QStringLiteral("OriginalInsurance")));
    }
    // Every Errors/Error's ErrorText in document order; reads without adding elements.
    QStringList ErrorTexts() const;
};

} // namespace VISRiskQuoteResponse

// The root of the parsed reply; EConvertError when the text is no XML.
std::unique_ptr<VISRiskQuoteResponse::TXMLRiskQuoteResponse> GetRiskQuoteResponse(const QString& AText);
// A new, empty response (the built-in insurer writes its answers with it).
std::unique_ptr<VISRiskQuoteResponse::TXMLRiskQuoteResponse> NewRiskQuoteResponse();
