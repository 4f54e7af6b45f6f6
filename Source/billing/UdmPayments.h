#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "Common/qmExceptions.h"
#include "Source/billing/uPaymentTotals.h"
#include "vcl/Currency.h"

#include <QStringList>

#include <functional>

class TDataSet;
class TField;
class TkbmMemTable;
class TMWClientQuery;
class TMethodOfPayment;

// The colours of the payments screens: the record being entered, and balances by sign.
namespace TPaymentColours {
constexpr int Highlight = 0xACF7FB;
int BalanceColour(Currency ABalance);
} // namespace TPaymentColours

// The payments, deposits and refunds of one owner (a booking, or an invoice that stands apart
// from a booking) with the owner's stored cards. New and changed rows stay on the client
// until ApplyUpdates sends them, with the cards, in one server transaction. Its questions and
// windows go through the dialog presenter.
class TdmPayments : public TdmBaseDataClass
{
    Q_OBJECT
public:
    // AInvoiceSite: the site whose payments these are; another logged-in site is asked about.
    TdmPayments(TComponent* AOwner, const QString& AInvoiceSite);
    ~TdmPayments() override;

    // Opens the owner's list, runs the payments window and answers the rental and deposit
    // amounts paid once it closes.
    void ShowPayments(const QString& ATakenAtSite, const QString& ABookingNo, Currency AInsuranceCharge,
                      const QString& AOwnerBookingNo, bool ARefundsMode, Currency& ATotalDeposits,
                      Currency& ATotalPayments, Currency ARequiredDeposit, Currency AAmountDue,
                      const QString& AClientNo, const QString& AInvoiceId);
    // The first steps of ShowPayments: the owner, its booking and client rows and the list.
    void OpenForOwner(const QString& ATakenAtSite, const QString& ABookingNo, Currency AInsuranceCharge,
                      const QString& AOwnerBookingNo, bool ARefundsMode, Currency ARequiredDeposit, Currency AAmountDue,
                      const QString& AClientNo, const QString& AInvoiceId);
    // Everything received on the booking, deposits included.
    Currency GetTotalReceived(const QString& ABookingNo);
    // What is still owed on the booking, deposits included.
    Currency GetOutstandingBalance(const QString& ABookingNo);
    // An invoice's total payment: the payments its payments window lists (its own where it
    // takes payments by invoice, else its booking's), refunds counting for a credit note.
    static Currency InvoicePaid(const QString& AInvoiceId, int AType, bool AInterimBilled, const QString& ABookingNo);

    bool IsEditing();
    void NewPayment();
    void NewBankedDeposit();
    void NewHeldDeposit();
    void NewInsurancePayment();
    // True when the user chose a method; ACardChosen when it is a stored card.
    bool RefundPayment(bool AIsInsurance, bool& ACardChosen);
    // Refunds one deposit, a held one first; AAsk asks how much (or whether) first.
    void RefundDeposit(bool AAsk);
    void EditPayment();
    void PostPayment();
    void CancelPayment();
    void ApplyUpdates();

    void RefreshMethodsOfPayment(QStringList& AList, int& ACardCount, int& AUserMethodCount, int& AFixedMethodCount);
    void RefreshUsedMethodsOfPayment(QStringList& AList, int& ACardCount, int& AFixedMethodCount);
    void SetMethodOfPayment(const QString& AMethodText, const QString& ACardId);
    // "Payment", "Authorisation Code", "Method of Payment" as far as missing, joined by ", ".
    QString GetMissingPaymentFields();
    bool CheckPaymentAmount(Currency AMaximum);
    TPaymentTotals GetTotals();
    Currency GetTotalCharge() const { return m_amountDue + m_requiredDeposit + m_insuranceCharge; }
    bool CheckInvoiceSite();
    static bool NeedsAuthorisationCode(const QString& AMethod);
    static QString GetDisplayType(const QString& AType, const QString& AStatus);
    // The id between the first "[" and the next "]"; empty when there is none.
    static QString ExtractCardId(const QString& AEntry);
    // Refuses a part refund that is not above zero or is more than the deposit.
    static void CheckPartRefund(Currency ADeposit, Currency ARefund);
    // Through the registered receipt printer; false when none is registered.
    static bool CanPrintReceipts();
    void PrintReceipt();
    void ShowCreditCards();

    // --- stored cards
    // A new card of the type through the card dialog; its id, or empty when cancelled.
    QString NewCreditCard(const QString& ACardType);
    bool EditCreditCard();
    // The card being entered, checked with its clear number and notes as typed.
    QString GetMissingCardFields(const QString& ANumber, const QString& ANotes);
    // The "Validate Card" answer for the current card and the typed number.
    QString ValidateCard(const QString& ANumber);
    bool IsExpiryDateValid();
    bool IsCardNumberValid(const QString& ANumber);
    // A stored text of the current card ("CARD_NUMBER", "security_code") in the clear, for the
    // card dialog to hold while it is open; empty when it cannot be deciphered. Not kept here.
    QString DecipherCurrentCardText(const QString& AStoredField);
    QStringList FillCardTypes();
    // The card's billing address from its postcode, when a lookup is registered and finds it.
    static bool CanLookupPostcodes();
    void LookupBillingPostcode();

    // --- what the windows show
    TkbmMemTable* PaymentsList() const { return m_list; }
    TMWClientQuery* Payment() const { return m_payment; }
    TMWClientQuery* PaymentAssignment() const { return m_assignment; }
    TMWClientQuery* CreditCards();
    TMWClientQuery* Booking() const { return m_booking; }
    bool RefundsMode() const { return m_refundsMode; }
    bool BookingMode() const { return m_bookingMode; }
    QString OwnerKey() const { return m_ownerKey; }
    Currency AmountDue() const { return m_amountDue; }
    Currency RequiredDeposit() const { return m_requiredDeposit; }
    Currency InsuranceCharge() const { return m_insuranceCharge; }
    // Handed to the receipt printer; set by the booking engine before ShowPayments.
    QString ClientEMail;
    // After ApplyUpdates has stored changed rows: the owner's screens follow at once.
    std::function<void()> OnApplied;

private:
    void OpenList();
    void NewRecordPair(const QString& AType, const QString& AStatus);
    void LoadPaymentRecord(const QString& AAssignmentNo, const QString& AReceiptNo);
    void RechargeRemainder(const QString& AMethod, const QString& ACardNo, const QString& ACardId, Currency ARemainder);
    void OpenMethodsOfPayment();
    void PrepareCards();
    // The current card row takes the clear texts enciphered, and is posted.
    void StoreCardTexts(const QString& ANumber, const QString& ANotes);
    void CalcCardFields(TDataSet* ADataSet);
    // The card row's number deciphered only to be masked.
    static QString MaskedCardNumber(TDataSet* ACards);
    void AppendCardEntries(QStringList& AList, int& ACardCount);
    void AppendFixedMethods(QStringList& AList, int& AFixedMethodCount);
    QString InsuranceCategory() const;

    QString m_invoiceSite;
    QString m_ownerKey;
    QString m_cardOwnerKey;
    QString m_cardInvoiceKey;
    QString m_invoiceId;
    bool m_bookingMode = false;
    bool m_refundsMode = false;
    QString m_takenAtSite;
    QString m_clientNo;
    Currency m_amountDue;
    Currency m_requiredDeposit;
    Currency m_insuranceCharge;

    TkbmMemTable* m_list = nullptr;
    TMWClientQuery* m_payment = nullptr;
    TMWClientQuery* m_assignment = nullptr;
    TMWClientQuery* m_cards = nullptr;
    TMWClientQuery* m_booking = nullptr;
    TMWClientQuery* m_client = nullptr;
    TMethodOfPayment* m_methods = nullptr;
    bool m_cardsPrepared = false;
};
