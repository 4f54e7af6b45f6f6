#pragma once

#include "Source/booking-screens/uCreditLimitQuestion.h"

// "Confirm Booking Dialog": an enquiry confirmed over its account's credit limit goes on only
// on Yes.
class TfrmConfirmBookingDialog : public TfrmCreditLimitQuestion
{
    Q_OBJECT
public:
    explicit TfrmConfirmBookingDialog(QWidget* AParent = nullptr);
};

// The dialog shown modally with the opener's text: mrYes or mrNo (also when closed otherwise).
int ShowConfirmBookingDialog(const QString& AText);
