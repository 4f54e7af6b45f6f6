/*
 * Connects the booking engine and the card dialog to the billing library through two file-scope
 * objects. Payment and new-invoice calls build their data module on the stack and hand back plain
 * results, so the module is gone when the call returns; other calls pass to shared managers or run
 * a modal list. Registration gives out the addresses of the two objects and adds the shutdown step
 * for the payments' service helper.
 */
#include "uPaymentNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "Common/uQVExceptions.h"
#include "Source/billing/IBillingPostcodes.h"
#include "Source/organisation/UdmPostcodes.h"
#include "Source/billing/UdmPayments.h"
#include "Source/billing/uBillingUIManager.h"
#include "Source/billing/UdmInvoice.h"
#include "Source/billing/UfrmListCreditCards.h"
#include "Source/billing/uCreditCards.h"
#include "Source/billing/uPayments.h"
#include "Source/billing/uPaymentsServiceHelper.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/Dialogs.h"

namespace {

// The booking engine's payments: one payments module per call, freed before it returns.
class TBookingPayments : public IBookingPayments
{
public:
    QString CreateNewInvoice(int AInvoiceType, const QString& ABookingNo, const QString& AClientNo,
                             const QString& AScheduledEventID) override
    {
        TdmInvoice invoice(AInvoiceType);
        // The link must be set before CreateNewInvoice, because the save can happen inside that
        // call. An empty event id leaves the invoice unlinked.
        if (!AScheduledEventID.isEmpty())
            invoice.LinkScheduledEventOnSave(AScheduledEventID);
        const QString id =
            invoice.CreateNewInvoice(ABookingNo, AClientNo, QString(), true, QString(), QString(), QString());
        // Empty when the user left the editor without saving or finalising.
        return invoice.WasSaved() ? id : QString();
    }
    TPaymentsResult ShowPayments(const TPaymentsRequest& ARequest) override
    {
        TdmPayments payments(nullptr, ARequest.InvoiceSite);
        // The e-mail address and the saved callback are set before ShowPayments, since the module
        // is destroyed as soon as this method returns.
        payments.ClientEMail = ARequest.ClientEMail;
        payments.OnApplied = ARequest.PaymentsSaved;
        TPaymentsResult result;
        // The booking number goes in twice, as the second and the fourth argument. The deposit and
        // payment figures come back through the members of result.
        payments.ShowPayments(ARequest.SiteId, ARequest.BookingNo, ARequest.InsuranceAmount, ARequest.BookingNo, false,
                              result.Deposits, result.Payments, ARequest.RequiredDeposit, ARequest.GrossLessInsurance,
                              ARequest.ClientNo, QString());
        return result;
    }
    Currency GetPaymentBalance(const QString& AInvoiceSite, const QString& ABookingNo) override
    {
        TdmPayments payments(nullptr, AInvoiceSite);
        // The figure is the module's total received for the booking; no charges are subtracted
        // here.
        return payments.GetTotalReceived(ABookingNo);
    }
    void UpdateInvoicePaidAmounts(const QString& ABookingNo) override
    {
        TPaymentManager::GetInstance()->UpdateInvoicePaymentTotals(ABookingNo);
    }
    void ShowInvoice(int AInvoiceType, const QString& AInvoiceId) override
    {
        TBillingUIManager::GetInstance()->ShowInvoice(AInvoiceType, AInvoiceId);
    }
    QString DecipherCardText(const QString& AStored) override
    {
        return TCreditCardManager::GetInstance()->DecryptCardField(AStored);
    }
    QString MaskCardNumber(const QString& ANumber) override { return TCreditCardManager::MaskCardNumber(ANumber); }
    void ShowCreditCards(const QString& ABookingNo, TDataSet* ACards) override
    {
        // The list borrows the caller's ACards and is destroyed on return, so the modal call has
        // to finish first.
        TfrmListCreditCards list(ABookingNo, ACards, nullptr);
        DialogPresenter().ShowModalForm(list);
    }
};

// Kept at file scope because the registered lambda returns its address, which must stay valid
// between calls.
TBookingPayments bookingPayments;

// The card dialog's billing-address lookup: the organisation records' postcode module.
class TBillingPostcodes : public IBillingPostcodes
{
public:
    int LookupPostcode(const QString& APostcode, QString& ALine1, QString& ALine2, QString& ATown, QString& ACounty,
                       QString& AFoundPostcode) override
    {
        TDMPostcodes postcodes;
        return postcodes.LookupPostcode(APostcode, ALine1, ALine2, ATown, ACounty, AFoundPostcode);
    }
};

TBillingPostcodes billingPostcodes;

} // namespace

void RegisterPaymentNeighbours(TRegistrations& registrations)
{
    registrations.OnShutdown([] { TPaymentsServiceHelper::FreeInstance(); });
    registrations.Interface<IBookingPayments>([] { return &bookingPayments; });
    registrations.Interface<IBillingPostcodes>([] { return &billingPostcodes; });
}
