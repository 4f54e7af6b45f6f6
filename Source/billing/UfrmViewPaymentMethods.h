#pragma once

#include "Source/security/UfrmQuorvelForm.h"

class QComboBox;
class QPushButton;
class TdmPayments;

// "Choose Refund Method": the stored cards and fixed methods a refund may go back by.
class TfrmViewPaymentMethods : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmViewPaymentMethods(TdmPayments* AModule, QWidget* AOwner = nullptr);

    QString ChosenText() const;
    // The card id when a card entry is chosen, else empty.
    QString ChosenCardId() const;

    QComboBox* cmbMethodsOfPayment;
    QPushButton *btnOK, *btnCancel;

private:
    int m_cardCount = 0;
};
