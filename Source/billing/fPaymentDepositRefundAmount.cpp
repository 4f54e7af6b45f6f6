/*
 * Asks how much of a deposit to refund, starting from the full amount. OK passes the entered value
 * to TdmPayments::CheckPartRefund, and only an accepted value is kept for RefundAmount. Callers
 * must look at the modal result first: after Cancel, RefundAmount still returns the whole deposit.
 */
#include "Source/billing/fPaymentDepositRefundAmount.h"

#include "Source/billing/UdmPayments.h"
#include "Source/billing/uBillingDialogs.h"
#include "ui/Dialogs.h"
#include "vcl/FormatSettings.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPaymentDepositRefundAmount::TfrmPaymentDepositRefundAmount(Currency ADeposit, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_deposit(ADeposit), m_refund(ADeposit)
{
    setObjectName(QStringLiteral("frmPaymentDepositRefundAmount"));
    SetCaption(QStringLiteral("Refund Amount"));
    edRefundAmount = new QDoubleSpinBox(this);
    edRefundAmount->setObjectName(QStringLiteral("edRefundAmount"));
    edRefundAmount->setPrefix(FormatSettings().CurrencyString);
    edRefundAmount->setDecimals(2);
    // The range must be set before the value. A QDoubleSpinBox stops at 99.99 by default, so a
    // deposit of 250.00 would otherwise be cut to 99.99.
    edRefundAmount->setRange(0, 1e9);
    edRefundAmount->setGroupSeparatorShown(true);
    edRefundAmount->setValue(ADeposit.ToDouble());
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Refund amount"), edRefundAmount);
    QHBoxLayout* buttons =
        DialogButtonRow(this, pbOK, "pbOK", QStringLiteral("OK"), pbCancel, "pbCancel", QStringLiteral("Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(pbOK, &QPushButton::clicked, this, [this] { pbOKClick(); });
    SetModalResultOnClick(pbCancel, mrCancel);
}

void TfrmPaymentDepositRefundAmount::pbOKClick()
{
    const Currency refund(edRefundAmount->value());
    try {
        // The spin box accepts up to 1e9 whatever the deposit is, so the check against the deposit
        // is made here; a refusal arrives as an exception and m_refund stays unchanged.
        TdmPayments::CheckPartRefund(m_deposit, refund);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
        return;
    }
    m_refund = refund;
    SetModalResult(mrOk);
}
