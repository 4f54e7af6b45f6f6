/*
 * Creates a booking's final invoices, folds interim bills back into its charge lines and opens an
 * invoice for viewing. For tariff system 2 the final invoice is built from the charge lines here;
 * otherwise a server call makes it and its reply is copied into the booking row. Refusals arrive
 * as rows in mtErrorBks, which is closed before each reply is loaded. The checks on printed and
 * final invoices walk the shared qInvoices list, so they move its cursor, and GetInvoices(true) is
 * needed wherever that list may have gone stale.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "Common/uQVExceptions.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Source/billing/uInvoiceLine.h"
#include "Source/booking/IBookingChargeLineInvoicing.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/booking/uBooking_ServiceHelper.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "contracts/BookingInvoiceContract.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/ScopeExit.h"

using namespace CheckInSupport;

// Returns 0 when the booking has its final invoice and 1 when the server refused because the sub
// total is zero. Any other refusal is thrown as EBookingUIManager, so a caller has to handle both
// the result and the exception.
int TCSBOOKING::CreateFinalBookingInvoice()
{
    if (GetTariffSystem() == 2) {
        // The invoice is made with the cursor on the last vehicle. The guard puts it back on the
        // first one on every way out, exceptions included.
        GotoLastBookVehicle();
        const auto back = ScopeExit([this] { GotoFirstBookVehicle(); });
        RefreshPortalTotals();
        // A booking already marked as invoiced skips creation and still returns 0, so a repeated
        // call makes no second invoice.
        if (BookingInt(QStringLiteral("FINALINVOICED")) == 0) {
            const QString number =
                TUIManagerRegistry::Require<IBookingChargeLineInvoicing>()->CreateSalesInvoiceFromChargeLines(this);
            EditDataset(qryBooking());
            qryBooking()->FieldByName(QStringLiteral("FINAL_INVOICE_NO"))->SetAsString(number);
            SetFinalInvoicedFlag(true);
        }
        return 0;
    }
    using Reply = BookingInvoiceContract::CreateFinalBookingInvoice::Reply;
    const QVariantList reply =
        BookingServiceHelper()
            ->CreateFinalBookingInvoice(GetBookingNo(), BookingText(QStringLiteral("FINAL_INVOICE_NO")))
            .toList();
    // On success this slot holds the invoice number; on a refusal without an error row it is used
    // as the reason.
    const QString text = At(reply, Reply::InvoiceNo).toString();
    if (At(reply, Reply::Ok).toBool()) {
        GetInvoices(true);
        SetFinalInvoiced(At(reply, Reply::FinalInvoicedOrErrors).toInt());
        EditDataset(qryBooking());
        qryBooking()->FieldByName(QStringLiteral("FINAL_INVOICE_NO"))->SetAsString(text);
        // The server raised the version with its own write; this copy follows it.
        FollowServerBookingVersion();
        return 0;
    }
    // The slot that carried the flag on success carries the error rows on failure. Closing first
    // drops the rows of an earlier attempt.
    mtErrorBks()->Close();
    QuorvelDataLayer()->LoadDatasetFromVariant(mtErrorBks(), At(reply, Reply::FinalInvoicedOrErrors));
    if (!text.isEmpty() && text != BookingText(QStringLiteral("FINAL_INVOICE_NO"))) {
        EditDataset(qryBooking());
        qryBooking()->FieldByName(QStringLiteral("FINAL_INVOICE_NO"))->SetAsString(text);
        SaveBooking();
    }
    // Without an error row the reply's own text is the reason.
    const bool hasRow = mtErrorBks()->Active() && !mtErrorBks()->IsEmpty();
    if (hasRow)
        mtErrorBks()->First();
    const QString reason = hasRow ? mtErrorBks()->FieldByName(QStringLiteral("ErrorMsg"))->AsString() : text;
    // The zero total must come from an error row to give 1; the same words in the reply text alone
    // still throw.
    if (!hasRow || !reason.contains(QLatin1String("Sub Total = 0")))
        throw EBookingUIManager(QStringLiteral("Unable to create Booking Invoice: %1").arg(reason));
    return 1;
}

void TCSBOOKING::CreateSumOfBillsInvoice()
{
    BookingServiceHelper()->CreateBookingInvoiceForSumOfInterimBills(GetBookingNo());
    // The setting decides just whether the user is told; the invoice is requested either way.
    if (ReadBoolSetting("ALLOW_AMEND_SUM_OF_BILLS_FINAL_INVOICE", false))
        MessageDlg(QStringLiteral(
                       "Final invoice/credit note created. This is in an un-finalized state and needs to be finalized"),
                   mtInformation, {mbOK});
}

void TCSBOOKING::TakeChargesFromBills()
{
    TInvoiceLine bills;
    bills.LoadGroupedSummedInvoiceLinesByBookingID(GetBookingNo());
    UpdatingChargeLines = true;
    const auto done = ScopeExit([this] { UpdatingChargeLines = false; });
    OpenChargeLines();
    // The lines are kept and their amounts set to 0, so the sums from the bills are not added on
    // top of what was charged before.
    for (qryCHRGLINE()->First(); !qryCHRGLINE()->Eof(); qryCHRGLINE()->Next()) {
        EditDataset(qryCHRGLINE());
        qryCHRGLINE()->FieldByName(QStringLiteral("Net"))->SetAsFloat(0);
        qryCHRGLINE()->FieldByName(QStringLiteral("VAT"))->SetAsFloat(0);
        qryCHRGLINE()->Post();
    }
    AddInvoiceLinesToChargeLines(&bills);
    // Raised again so that the recalculation runs with the flag set, whatever the merge left in
    // it. The guard above still clears it at the end.
    UpdatingChargeLines = true;
    RecalcTotalsFromChargeLines();
    SetFinalInvoicedFlag(true);
    PostIfEditing(qryBooking());
}

// Runs without a booking number. A failed status is not thrown: the caller finds the reasons in
// mtErrorBks, which stays closed after any other status.
void TCSBOOKING::CreateFinalInvoices()
{
    using Reply = BookingInvoiceContract::CreateFinalInvoices::Reply;
    const QVariantList reply = m_services->Call(BookingInvoiceContract::CreateFinalInvoices::Call, {}).toList();
    mtErrorBks()->Close();
    if (At(reply, Reply::Status).toString() == QLatin1String(BookingInvoiceContract::StatusFailed))
        QuorvelDataLayer()->LoadDatasetFromVariant(mtErrorBks(), At(reply, Reply::Errors));
}

void TCSBOOKING::SetFinalInvoicedFlag(bool AValue)
{
    // True is stored as -1, so readers test the flag against 0 and not against 1.
    SetFinalInvoiced(AValue ? -1 : 0);
}

bool TCSBOOKING::GetChargesEditable()
{
    // Both conditions are needed to lock the charges: an invoiced booking with another status can
    // still be edited.
    return !(BookingFlag(QStringLiteral("FINALINVOICED")) && GetStatus() == QLatin1String("CHECKED IN"));
}

bool TCSBOOKING::GetHasPrintedInvoice()
{
    // Uses the list already open, if there is one. The cursor stays on the printed invoice found,
    // or at the end.
    GetInvoices(false);
    for (qInvoices()->First(); !qInvoices()->Eof(); qInvoices()->Next())
        if (RowText(qInvoices(), QStringLiteral("Printed")) == QLatin1String("P"))
            return true;
    return false;
}

bool TCSBOOKING::GetIsPostedToAccounts()
{
    TField* posted = qryBooking()->FindField(QStringLiteral("Posted to Accounts"));
    // A missing column and a null value both count as not posted.
    return posted && !posted->IsNull() && posted->AsInteger() != 0;
}

void TCSBOOKING::CreateNewInvoiceForBooking(int AInvoiceType, const QString& ABookingNo, QString& AInvoiceId,
                                            const QString& AClientNo, const QString& AScheduledEventID)
{
    IBookingPayments* payments = TUIManagerRegistry::Require<IBookingPayments>();
    // The editor's own payments must not reload this booking underneath it.
    if (m_handles998) {
        TEventEngine::GetInstance()->UnregisterHandler(998);
        m_handles998 = false;
    }
    // Subscribes again even when creating the invoice throws; otherwise the booking would stay
    // deaf to later events.
    const auto listenAgain = ScopeExit([this] { SubscribeToEvents(); });
    AInvoiceId = payments->CreateNewInvoice(AInvoiceType, ABookingNo, AClientNo, AScheduledEventID);
}

void TCSBOOKING::ViewFinalInvoice()
{
    // The list has to be open already; it is not opened here.
    if (!qInvoices()->Active() || RowText(qInvoices(), QStringLiteral("INVOICE_ID")).isEmpty())
        return;
    bool found = false;
    // The step forward is skipped on a match, so the cursor rests on the final invoice for the
    // reads below.
    for (qInvoices()->First(); !found && !qInvoices()->Eof();)
        if (RowInt(qInvoices(), QStringLiteral("FinalPBInv")) != 0)
            found = true;
        else
            qInvoices()->Next();
    if (!found)
        return;
    // Id and type are copied now because the list is reopened after viewing and its cursor is
    // lost.
    const QString id = RowText(qInvoices(), QStringLiteral("INVOICE_ID"));
    const int type = RowInt(qInvoices(), QStringLiteral("Type"));
    const bool notFinalised =
        RowText(qInvoices(), QStringLiteral("InvoiceNo")).trimmed().isEmpty() && GetIsContractBilling();
    if (notFinalised && GetHasChanges()) {
        if (MessageDlg(QStringLiteral("To view this non finalised invoice the booking must be saved. Would you like to "
                                      "save the booking now before "
                                      "viewing the invoice?"),
                       mtConfirmation, mbOKCancel)
            != mrOk)
            return;
        SaveBooking();
    }
    ShowBookingInvoice(type, id);
    GetInvoices(true);
    // The invoice may have received its number while it was on view. If so, the booking held here
    // is out of date and is reloaded.
    if (notFinalised && qInvoices()->Locate(QStringLiteral("INVOICE_ID"), id)
        && !RowText(qInvoices(), QStringLiteral("InvoiceNo")).trimmed().isEmpty()) {
        ReloadBooking();
        GetInvoices(true);
    }
    OpenPayments(true);
}

void TCSBOOKING::CreateFinalBookingInvoicesAction()
{
    throw Exception(QStringLiteral("No longer implemented!"));
}

void TCSBOOKING::GenerateFinalInvoiceForSpecificBooking()
{
    throw Exception(QStringLiteral("xGenerateFinalInvoiceForSpecificBooking no longer implemented"));
}
