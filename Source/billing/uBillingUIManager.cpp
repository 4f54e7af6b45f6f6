/*
 * Opens the billing screens for the rest of the program: the invoice editor, the billing lists, a
 * booking and the dry-run results. The list calls come down to ShowBillingList with a kind,
 * presets and a search flag, except ShowBookingInvoices, which drives the list form itself. The
 * forms and the invoice module are locals, so each lives only as long as the call that shows it.
 */
#include "Source/billing/uBillingUIManager.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/IInvoiceNeighbours.h"
#include "Source/billing/UdmInvoice.h"
#include "Source/billing/fBillingList.h"
#include "Source/billing/fDryRunResults.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/StrUtils.h"

#include <memory>

void TBillingUIManager::ShowInvoice(int AInvoiceType, const QString& AInvoiceID, const QString& ASiteID,
                                    const QString& ARegistrationNo, const QString& ACurrentRegNo)
{
    // The id decides: a stored invoice is edited, and only an empty id starts a new one. The site
    // and the two registration numbers count for a new invoice only.
    TdmInvoice invoice(AInvoiceType);
    if (!AInvoiceID.isEmpty())
        invoice.EditInvoice(AInvoiceID);
    else
        invoice.CreateNewInvoice(QString(), QString(), QString(), true, ARegistrationNo, ASiteID, ACurrentRegNo);
}

void TBillingUIManager::ViewInvoiceByID(const QString& AInvoiceID)
{
    // The invoice module is built for a type, so the type is read from the stored row first and
    // ShowInvoice then loads the invoice by its id.
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(
        layer->CreateQuery(nullptr, QStringLiteral("TBillingUIManager.ViewInvoiceByID")));
    layer->OpenQuery(query.get(), {AInvoiceID}, true, 0);
    if (query->IsEmpty())
        throw Exception(QStringLiteral("Invoice not found"));
    ShowInvoice(query->FieldByName(QStringLiteral("Type"))->AsInteger(), AInvoiceID);
}

void TBillingUIManager::ViewBooking(const QString& ABookingNo)
{
    if (ABookingNo.isEmpty())
        return;
    TUIManagerRegistry::Require<IInvoiceBookingScreens>()->DisplayBooking(ABookingNo);
}

void TBillingUIManager::ShowBillingList(int AKind, bool ASearchNow, const QList<TInitialCriteria>& AInitialCriteria)
{
    TfrmBillingList list(AKind);
    list.ShowList(ASearchNow, AInitialCriteria);
}

void TBillingUIManager::ShowInvoiceList()
{
    ShowBillingList(blkInvoices, false, {});
}

void TBillingUIManager::ShowInvoiceListOfType(const QString& ATypeName)
{
    ShowBillingList(blkInvoices, true, {{QStringLiteral("Type"), ATypeName}});
}

void TBillingUIManager::ShowPostingInvoiceList(bool ASearchNow)
{
    ShowBillingList(blkPostingInvoices, ASearchNow, {});
}

void TBillingUIManager::ShowOutstandingInterimBills(const QString& ASiteID)
{
    if (ASiteID.isEmpty())
        ShowBillingList(blkInterimBills, false, {});
    else
        ShowBillingList(blkInterimBills, true,
                        {{QStringLiteral("SiteID"), ASiteID}, {QStringLiteral("Finalised"), QStringLiteral("Yes")}});
}

void TBillingUIManager::ShowUnpostedInvoices(const QString& ASiteID)
{
    ShowBillingList(blkInvoices, true,
                    {{QStringLiteral("Posted"), QStringLiteral("No")},
                     {QStringLiteral("SiteID"), QuotedStr(ASiteID)},
                     {QStringLiteral("Finalised"), QStringLiteral("Yes")}});
}

void TBillingUIManager::ShowUnprintedInvoices(const QString& ASiteID)
{
    // Both Printed and Emailed must be No, so an invoice that went out by email does not turn up
    // as unprinted.
    ShowBillingList(blkInvoices, true,
                    {{QStringLiteral("Printed"), QStringLiteral("No")},
                     {QStringLiteral("SiteID"), QuotedStr(ASiteID)},
                     {QStringLiteral("Emailed"), QStringLiteral("No")},
                     {QStringLiteral("Finalised"), QStringLiteral("Yes")}});
}

void TBillingUIManager::ShowBookingInvoices(const QString& ABookingNo, bool ACentralResBooking)
{
    TfrmBillingList list(blkInvoices);
    list.ShowForBooking(ABookingNo, ACentralResBooking);
}

void TBillingUIManager::ShowPostedVerificationResults()
{
    // The results are loaded before ShowModal, which returns only when the window is closed.
    TfrmDryRunResults results;
    results.LoadResults();
    results.ShowModal();
}
