/*
 * Runs the payment-method windows as local objects, destroyed when the call returns; any edit
 * result but OK gives false.
 */
#include "Source/billing/uPaymentUIManager.h"

#include "Source/billing/fMethodOfPayment.h"
#include "Source/billing/fMethodsOfPaymentList.h"

void TPaymentUIManager::ShowMethodsOfPaymentList()
{
    TfrmMethodsOfPaymentList list;
    list.ShowList();
}

bool TPaymentUIManager::EditMethodOfPayment(TMethodOfPayment* AMethodOfPayment)
{
    TfrmMethodOfPayment dialog;
    return dialog.EditMethod(AMethodOfPayment) == mrOk;
}
