#include "Source/booking-screens/uBookingWindow.h"

#include "ClientCommon/UdmSecurity.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uVCLApplication.h"
#include "Source/booking-screens/uBookingDatesRegion.h"
#include "Source/booking/UCSBOOKING.h"
#include "ui/Dialogs.h"

TBookingWindow::TBookingWindow(TCSBOOKING* ABooking, QWidget* AParent) : TfrmBaseFormClass(ABooking, AParent), m_bookingModule(ABooking) {}

bool TBookingWindow::PastRivalBackUpDay(TCSBOOKING* ABooking, TDateTime AMoment)
{
    const int rival = ABooking->GetRivalInsurance();
    return (rival == 1 || rival == -1) && ABooking->Clock().Value() - AMoment.Value() > 1.0;
}

bool TBookingWindow::ValidateAndSaveBooking()
{
    TCSBOOKING* booking = m_bookingModule;
    try {
        booking->StampBookedBy();
        booking->CheckAdditionalDriverCharge();
        if (booking->GetClientNo().trimmed().isEmpty())
            throw EQVException(QStringLiteral("This booking cannot proceed without valid client."));
        if (booking->GetStatusIsCentral()) booking->CheckCreditLimit(false, false, TDateTime());
        if (booking->GetStatusIsEnquiry()
            && MessageDlg(QStringLiteral("This booking is currently an Enquiry and as such will NOT show on the allocation chart. \r\n"
                                         "Do you wish to continue saving as an Enquiry ?"),
                          mtConfirmation, {mbYes, mbNo})
                   != mrYes)
            throw EQVException(QStringLiteral("Press the 'Confirm' button to Confirm this booking."));
        if (booking->GetIsRecalcPending()) booking->RecalcQuote(false, false, false, TDateTime());
        return booking->SaveBooking();
    } catch (const Exception& e) {
        // The rights dialog has already said so.
        if (e.Message() != u"Password not recognised") SaveRefused(e.Message());
        return false;
    }
}

void TBookingWindow::SaveRefused(const QString& AMessage) { MessageDlg(AMessage, mtError, {mbOK}); }

void TBookingWindow::UpdateInvoicingTab() { m_bookingModule->GetInvoices(false); }

void TBookingWindow::BackClicked()
{
    TCSBOOKING* booking = m_bookingModule;
    // Failures are the application's error handler's to show.
    try {
        if (booking->GetStatusIsTransfer()) throw EQVException(QStringLiteral("You cannot back up a transfer booking."));
        const QString item = QStringLiteral("frmBooking.btnBack");
        if (TdmSecurity* security = GetSecurity(); security && !security->IsAuditedOrPassworded(item))
            security->AuditAction(item, QuorvelApplication()->GetCurrentSiteID(), QStringLiteral("Booking/Back"), booking->GetBookingNo(),
                                  QStringLiteral("Back button auto logged"));
        UpdateInvoicingTab();
        booking->BackUpBooking(true);
        RefreshBalance();
        booking->CalculateSplitTotals();
    } catch (...) {
        Application().HandleException(std::current_exception());
    }
}

void TBookingWindow::PrintClicked()
{
    TCSBOOKING* booking = m_bookingModule;
    if (!booking->EnsureBookingSaved()) return;
    DatesRegion()->RecalcIfPending();
    booking->CheckAdditionalDriverCharge();
    booking->PrintRentalAgreement();
    booking->CalculateSplitTotals();
}
