/*
 * Gives typed access to a ManualReferralRequest document: getter and setter pairs share one
 * element name and leave the conversion to the base class. The setters are const because they
 * change the XML behind the object, not the object itself. NewManualReferralRequest starts an
 * empty document for the caller to fill.
 */
#pragma once

#include "uVISXMLNode.h"

#include <memory>

// The outcome of a manual referral of a risk quote.
class TXMLManualReferralRequest : public TVISXMLDocumentNode
{
public:
    using TVISXMLDocumentNode::TVISXMLDocumentNode;
    QString CompanyPkey() const { return Text(QStringLiteral("CompanyPkey")); }
    void SetCompanyPkey(const QString& A) const { SetText(QStringLiteral("CompanyPkey"), A); }
    QString BookingNo() const { return Text(QStringLiteral("BookingNo")); }
    void SetBookingNo(const QString& A) const { SetText(QStringLiteral("BookingNo"), A); }
    // Handled as text, so letters or leading zeros in a policy number are kept.
    QString PolicyNo() const { return Text(QStringLiteral("PolicyNo")); }
    void SetPolicyNo(const QString& A) const { SetText(QStringLiteral("PolicyNo"), A); }
    QString PolicyPkey() const { return Text(QStringLiteral("PolicyPkey")); }
    void SetPolicyPkey(const QString& A) const { SetText(QStringLiteral("PolicyPkey"), A); }
    int Outcome() const { return Integer(QStringLiteral("Outcome")); }
    void SetOutcome(int A) const { SetInteger(QStringLiteral("Outcome"), A); }
    Currency RatePerDay() const { return Money(QStringLiteral("RatePerDay")); }
    void SetRatePerDay(Currency A) const { SetMoney(QStringLiteral("RatePerDay"), A); }
};

std::unique_ptr<TXMLManualReferralRequest> NewManualReferralRequest();
