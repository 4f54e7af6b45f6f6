#pragma once

#include <QString>

// The booking screens' yes/no windows of the credit-limit check ("Account Limit Warning",
// "Confirm Booking Dialog", "Assign RA Number Dialog"), each showing the given text and
// answering 6 for Yes and 7 for No. Registered in the composition root by the booking screens.
class IAccountLimitDialogs
{
public:
    virtual ~IAccountLimitDialogs() = default;

    virtual int ShowAccountLimitWarning(const QString& AText) = 0;
    virtual int ShowConfirmBookingDialog(const QString& AText) = 0;
    virtual int ShowAssignRANumberDialog(const QString& AText) = 0;
};
