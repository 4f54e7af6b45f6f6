/*
 * Reads and writes the fields of a termination answer on demand, converting the text at the moment
 * of the call. On a missing element the typed getters raise EConvertError, while PolicyPkey
 * answers an empty string.
 */
#pragma once

#include "uVISXMLNode.h"

#include <memory>

// The scheme's answer to a termination; read by element name, in any order.
namespace VISTerminateInsuranceResponse {

class TXMLInsuranceCost : public TVISXMLNode
{
public:
    using TVISXMLNode::TVISXMLNode;
    Currency Adjustment() const { return Money(QStringLiteral("Adjustment")); }
    void SetAdjustment(Currency A) const { SetMoney(QStringLiteral("Adjustment"), A); }
    Currency Unadjusted() const { return Money(QStringLiteral("Unadjusted")); }
    void SetUnadjusted(Currency A) const { SetMoney(QStringLiteral("Unadjusted"), A); }
};

class TXMLTerminateInsuranceResponse : public TVISXMLDocumentNode
{
public:
    using TVISXMLDocumentNode::TVISXMLDocumentNode;
    QString PolicyPkey() const { return Text(QStringLiteral("PolicyPkey")); }
    void SetPolicyPkey(const QString& A) const { SetText(QStringLiteral("PolicyPkey"), A); }
    // An absent element is added empty here, so this call succeeds and the error comes only when
    // an amount is read.
    TXMLInsuranceCost FinalInsuranceCost() const
    {
        return TXMLInsuranceCost(Child(QStringLiteral("FinalInsuranceCost")));
    }
    // A bare date such as 2024-03-05 reads as midnight of that day.
    TDateTime ToDT() const { return DateTime(QStringLiteral("ToDT")); }
    void SetToDT(TDateTime A) const { SetDateTime(QStringLiteral("ToDT"), A); }
    // Accepts true or false in upper or lower case; 1 or 0 raises EConvertError.
    bool Success() const { return Boolean(QStringLiteral("Success")); }
    void SetSuccess(bool A) const { SetBoolean(QStringLiteral("Success"), A); }
};

} // namespace VISTerminateInsuranceResponse

// The parsed document's root as the response.
std::unique_ptr<VISTerminateInsuranceResponse::TXMLTerminateInsuranceResponse> GetTerminateInsuranceResponse(
    const QDomDocument& ADocument);
