// The booking window's commands that move a central-reservation, cancelled or brokered booking
// along, and the claim and history buttons around them.
#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingMoneyRegion.h"

#include "Source/booking/IBookingAuditHistory.h"
#include "Source/booking/IBookingVISClaim.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/UCSBOOKINGBroker.h"
#include "Source/booking-screens/uBookingDatesRegion.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "ui/PageControl.h"

void TfrmBookingNew::ConnectLifeCycleCommands()
{
    Serve(btnCancelBooking, [this] { CancelBookingClicked(); });
    ServeShowingMessage(btnAccept, [this] { AcceptClicked(); });
    ServeShowingMessage(btnReject, [this] { RejectClicked(); });
    ServeShowingMessage(btnSaveAsBooking, [this] { SaveAsBookingClicked(); });
    Serve(btnCompleteBooking, [this] { CompleteBookingClicked(); });
    // The claim window belongs to the insurance product and the history to security; each is
    // offered where the installation has it.
    if (TUIManagerRegistry::Find<IBookingVISClaim>())
        ServeShowingMessage(btnVISClaim, [this] { m_booking->MakeVISClaim(); });
    if (TUIManagerRegistry::Find<IBookingAuditHistory>())
        ServeShowingMessage(btnViewHistory, [this] { m_booking->ViewAuditHistory(); });
}

void TfrmBookingNew::CancelBookingClicked()
{
    try {
        m_booking->CancelCooking();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
    // Whatever the cancel reached (a supplier let go, a fee charged) is shown.
    if (!m_booking->qryBooking()->Active())
        return;
    m_booking->OpenPayments(true);
    UpdatePaymentsAction();
    UpdateBrokerTab();
    RefreshBalance();
    UpdateInvoicingTab();
    MoneyRegion()->LoadBillingEvents();
}

void TfrmBookingNew::AcceptClicked()
{
    m_booking->AcceptCResBooking();
    DoAllUI();
    RefreshBalance();
}

void TfrmBookingNew::RejectClicked()
{
    m_booking->RejectCResBooking();
}

void TfrmBookingNew::SaveAsBookingClicked()
{
    m_booking->SendToCentralReservations();
    OK();
}

void TfrmBookingNew::CompleteBookingClicked()
{
    try {
        TCSBookingHelperBrokeredBooking(m_booking).CompleteBrokeredBooking();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
    // The run stops at the step it reached; the window shows that step and the invoices.
    if (!m_booking->qryBooking()->Active())
        return;
    DoAllUI();
    m_booking->GetInvoices(true);
    UpdateInvoicingTab();
    pgeMisc->SetActivePage(tsInvoicing);
    // As the invoices' "View": the run's final invoice opens at once.
    MoneyRegion()->ShowSelectedInvoice();
}
