/*
 * Offers the payment methods the module reports as used and returns the chosen text, with a card
 * id if the choice is a card. The count of cards taken at construction is what later separates
 * cards from other methods.
 */
#include "Source/billing/UfrmViewPaymentMethods.h"

#include "Source/billing/UdmPayments.h"
#include "ui/ControlColor.h"

#include "Source/billing/uBillingDialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmViewPaymentMethods::TfrmViewPaymentMethods(TdmPayments* AModule, QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    setObjectName(QStringLiteral("frmViewPaymentMethods"));
    SetCaption(QStringLiteral("Choose Refund Method"));
    cmbMethodsOfPayment = new QComboBox(this);
    cmbMethodsOfPayment->setObjectName(QStringLiteral("cmbMethodsOfPayment"));
    cmbMethodsOfPayment->setMinimumWidth(260);
    SetControlColor(cmbMethodsOfPayment, TPaymentColours::Highlight);
    QStringList methods;
    int fixed = 0;
    // The order of this list matters: ChosenCardId relies on the cards standing first, so it must
    // not be sorted.
    AModule->RefreshUsedMethodsOfPayment(methods, m_cardCount, fixed);
    cmbMethodsOfPayment->addItems(methods);
    cmbMethodsOfPayment->setCurrentIndex(methods.isEmpty() ? -1 : 0);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Method of payment"), cmbMethodsOfPayment);
    QHBoxLayout* buttons =
        DialogButtonRow(this, btnOK, "btnOK", QStringLiteral("&OK"), btnCancel, "btnCancel", QStringLiteral("&Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    SetModalResultOnClick(btnOK, mrOk);
    SetModalResultOnClick(btnCancel, mrCancel);
}

QString TfrmViewPaymentMethods::ChosenText() const
{
    return cmbMethodsOfPayment->currentText();
}

QString TfrmViewPaymentMethods::ChosenCardId() const
{
    const int index = cmbMethodsOfPayment->currentIndex();
    // With two cards, indexes 0 and 1 give an id, while 2 and above give an empty string. So does
    // an empty list, whose index is -1.
    return index >= 0 && index < m_cardCount ? TdmPayments::ExtractCardId(ChosenText()) : QString();
}
