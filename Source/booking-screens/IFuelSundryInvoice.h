#pragma once

#include <QString>

class TCSBOOKING;

// The billing screens' "Fuel Sundry Invoice" as the changeover details window opens it, registered
// in the composition root (TUIManagerRegistry) by billing.
class IFuelSundryInvoice
{
public:
    virtual ~IFuelSundryInvoice() = default;
    // An invoice for ALitres of ARegistrationNo's fuel on the booking, VAT by AChargeVat: true when made.
    virtual bool ShowFuelSundryInvoice(TCSBOOKING* ABooking, const QString& ARegistrationNo, bool AChargeVat,
                                       double ALitres) = 0;
};
