#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/Currency.h"

class QDoubleSpinBox;
class QPushButton;

// "Refund Amount": how much of a deposit goes back, preset with the whole deposit.
class TfrmPaymentDepositRefundAmount : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmPaymentDepositRefundAmount(Currency ADeposit, QWidget* AOwner = nullptr);

    Currency RefundAmount() const { return m_refund; }

    QDoubleSpinBox* edRefundAmount;
    QPushButton *pbOK, *pbCancel;

private:
    void pbOKClick();

    Currency m_deposit;
    Currency m_refund;
};
