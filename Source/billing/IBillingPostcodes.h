#pragma once

#include <QString>

// What the card dialog uses of the organisation records: the postcode lookup of a billing
// address. Registered in the composition root.
class IBillingPostcodes
{
public:
    virtual ~IBillingPostcodes() = default;
    // 0 on success, when the out values hold the address found; another code otherwise.
    virtual int LookupPostcode(const QString& APostcode, QString& ALine1, QString& ALine2, QString& ATown,
                               QString& ACounty, QString& AFoundPostcode) = 0;
};
