/*
 * Names the security items that permit credit notes and asks the security manager about them in
 * turn until one is granted; an Exception while fetching the manager counts as no right.
 */
#include "ClientCommon/uCreditNoteRight.h"

#include "Common/qmSecurityManager.h"
#include "vcl/Exceptions.h"

QStringList CreditNoteItems()
{
    return {QStringLiteral("frmInvoice.CreditInvoice"),
            QStringLiteral("frmFrontScreen.acSundryInvoicingCreateSundryCreditNote"),
            QStringLiteral("frmFrontScreen.acSundryInvoicingCreateSundryPurchaseCreditNote")};
}

bool MayMakeCreditNotes()
{
    TqmSecurityManager* manager = nullptr;
    try {
        manager = SecurityManager();
    } catch (const Exception&) {
        return false;
    }
    for (const QString& item : CreditNoteItems())
        if (manager->IsGranted(item))
            return true;
    return false;
}
