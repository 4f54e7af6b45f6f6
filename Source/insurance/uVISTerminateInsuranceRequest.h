/*
 * Gives typed access to the termination message, with each property being the text of one child
 * element found by name. A getter called before its setter adds an empty element, so the first
 * touch of a property also fixes its place in the message.
 */
#pragma once

#include "uVISXMLNode.h"

#include <memory>

// The instruction to end the cover of a hire.
class TXMLTerminateInsuranceRequest : public TVISXMLDocumentNode
{
public:
    using TVISXMLDocumentNode::TVISXMLDocumentNode;
    QString CompanyPkey() const { return Text(QStringLiteral("CompanyPkey")); }
    void SetCompanyPkey(const QString& A) const { SetText(QStringLiteral("CompanyPkey"), A); }
    QString BookingNo() const { return Text(QStringLiteral("BookingNo")); }
    void SetBookingNo(const QString& A) const { SetText(QStringLiteral("BookingNo"), A); }
    QString PolicyPkey() const { return Text(QStringLiteral("PolicyPkey")); }
    void SetPolicyPkey(const QString& A) const { SetText(QStringLiteral("PolicyPkey"), A); }
};

std::unique_ptr<TXMLTerminateInsuranceRequest> NewTerminateInsuranceRequest();
