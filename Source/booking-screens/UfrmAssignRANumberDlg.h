#pragma once

#include "Source/booking-screens/uCreditLimitQuestion.h"

// "Assign RA Number Dialog": a booking over its account's credit limit gets its rental
// agreement number only on Yes.
class TfrmAssignRANumberDialog : public TfrmCreditLimitQuestion
{
    Q_OBJECT
public:
    explicit TfrmAssignRANumberDialog(QWidget* AParent = nullptr);
};

// The dialog shown modally with the opener's text: mrYes or mrNo (also when closed otherwise).
int ShowAssignRANumberDialog(const QString& AText);
