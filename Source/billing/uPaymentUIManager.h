#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"

VCL_DECLARE_EXCEPTION(EPaymentUIManager, EQuorvelUIManager)

class TMethodOfPayment;

// Opens the methods-of-payment windows for the setup screens.
class TPaymentUIManager : public TQuorvelUIManagerOf<TPaymentUIManager, EPaymentUIManager>
{
    Q_OBJECT
public:
    explicit TPaymentUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    void ShowMethodsOfPaymentList();
    // The edit dialog over the object's current record (being edited or appended); true on OK.
    bool EditMethodOfPayment(TMethodOfPayment* AMethodOfPayment);
};
