#pragma once

#include "Common/uQVExceptions.h"
#include "vcl/Currency.h"

#include <QString>

#include <functional>

class TDataSet;

// What the booking engine uses of the payments subsystem: its payments window and balance,
// the invoices' paid amounts, the invoice editor and the stored-card cipher. Registered in the
// composition root by invoicing.
class IBookingPayments
{
public:
    virtual ~IBookingPayments() = default;

    struct TPaymentsRequest
    {
        QString InvoiceSite;
        QString ClientEMail;
        QString SiteId;
        QString BookingNo;
        Currency InsuranceAmount;
        Currency RequiredDeposit;
        Currency GrossLessInsurance;
        QString ClientNo;
        // Called each time the window has stored changed payments.
        std::function<void()> PaymentsSaved;
    };
    struct TPaymentsResult
    {
        Currency Payments;
        Currency Deposits;
    };
    // The payments window of the booking; answers the payments and deposits totals it leaves.
    virtual TPaymentsResult ShowPayments(const TPaymentsRequest& ARequest) = 0;
    // The balance of the booking's payment records.
    virtual Currency GetPaymentBalance(const QString& AInvoiceSite, const QString& ABookingNo) = 0;
    // Sets the paid amount of each of the booking's invoices and saves them.
    virtual void UpdateInvoicePaidAmounts(const QString& ABookingNo) = 0;
    // An existing invoice by id, or a new one of the type when the id is empty.
    virtual void ShowInvoice(int AInvoiceType, const QString& AInvoiceId) = 0;
    // The clear text of a stored card number or security code; raises when it cannot.
    virtual QString DecipherCardText(const QString& AStored) = 0;
    // The card number as shown: digits only, the first and last four kept, the rest "x".
    virtual QString MaskCardNumber(const QString& ANumber) = 0;

    // The "Credit Cards" list of the booking over its stored cards, shown modally.
    virtual void ShowCreditCards(const QString& ABookingNo, TDataSet* ACards)
    {
        (void)ABookingNo, (void)ACards;
        throw EQVException(QStringLiteral("The Credit Cards window is not available yet"));
    }
    // A new invoice of AInvoiceType for the booking and client, started in the invoice editor;
    // answers its id, empty when the editor made none. Made for a billing event, the invoice's
    // own save links the event to it.
    virtual QString CreateNewInvoice(int AInvoiceType, const QString& ABookingNo, const QString& AClientNo,
                                     const QString& AScheduledEventID = QString())
    {
        (void)AInvoiceType, (void)ABookingNo, (void)AClientNo, (void)AScheduledEventID;
        throw EQVException(QStringLiteral("The invoice window is not available yet"));
    }
};
