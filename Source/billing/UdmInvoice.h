#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "Common/uQVExceptions.h"
#include "vcl/Currency.h"

#include <memory>

VCL_DECLARE_EXCEPTION(EdmInvoice, EQVException)

class TDataSet;
class TField;
class TfrmInvoice;
class TInvoice;
class TMWClientQuery;

// The arguments the local payments window gets for an invoice.
struct TInvoicePaymentsRequest
{
    QString BookingNo;
    Currency InsuranceCharge;
    QString OwnerBookingNo;
    bool RefundsMode = false;
    Currency AmountDue;
    QString ClientNo;
    QString InvoiceID;
};

// One invoice while a user works on it: a new one (nothing reaches the server until it is
// saved) or a stored one opened for viewing, finalising, printing, payment and e-mail. It owns
// the invoice record and, while it is shown, the editor window.
class TdmInvoice : public TdmBaseDataClass
{
    Q_OBJECT
public:
    enum TState { stNew = 0, stOpened = 1, stSaved = 2, stCancelled = 3 };

    explicit TdmInvoice(int AInvoiceType, TComponent* AOwner = nullptr);
    ~TdmInvoice() override;

    // --- construction and opening
    // A new invoice, not saved; with the editor shown the id the editor closed on.
    QString CreateNewInvoice(const QString& ABookingNo, const QString& AClientNo, const QString& ASupplierID,
                             bool AShowEditor, const QString& ARegistrationNo, const QString& ASiteID,
                             const QString& ACurrentRegNo);
    // Before CreateNewInvoice: the new invoice is made for this billing event, which its own
    // save links to it (RELATED_ITEM_ID, type "INVOICE"); an event not found or linked already
    // to an invoice refuses the invoice.
    void LinkScheduledEventOnSave(const QString& AEventID) { m_linkedEventID = AEventID; }
    // The stored invoice in the editor; the id the editor closed on.
    QString EditInvoice(const QString& AInvoiceID);
    void LoadInvoice(const QString& AInvoiceID);
    // The header again (after an interim bill was accepted), its lines kept.
    void ReloadInvoice();

    // --- saving
    void SaveInvoice();
    void CancelInvoice();
    void ApplyOrderNumber();
    void MarkPrinted();
    // Numbers and saves the invoice as its final invoice (the manual number when given).
    void FinaliseInvoice(const QString& AManualNumber);
    // The invoice has reached the server since the module made or opened it.
    bool WasSaved() const { return m_wasSaved; }

    // --- booking
    bool LoadBooking(const QString& ABookingNo);
    // The booking row and its outstanding balance read again, the editor left alone; false when
    // there is none.
    bool ReadBooking(const QString& ABookingNo);
    void ChooseBooking();
    void OfferBookingClient();

    // --- parties; each returns the party's name
    QString FindClient(const QString& ATypedText);
    QString SetClient(const QString& AClientNo);
    QString NewCompanyClient();
    QString NewPrivateClient();
    void ShowClientDetails();
    QString GetClientName();
    QString GetClientEmail();
    bool IsClientOnStop();
    bool CanBeConsolidated();
    QString FindSupplier(const QString& ATypedText);
    QString SetSupplier(const QString& ASupplierID);
    QString NewSupplier();
    void ShowSupplierDetails();
    QString GetSupplierName();

    // --- vehicle
    bool SetRegistrationNo(const QString& ARegistrationNo);
    void ChooseVehicle();

    // --- lines and totals
    void AddInvoiceLine();
    void DeleteInvoiceLine();
    void RecalculateTotals();
    void ApplyVatRatesForDate();
    // False when two lines of one item carry different VAT rates.
    bool CheckLineVatRates();
    bool HasRequiredDetails();

    // --- the line handlers: only the user's edits run them
    void HookPriceHandlers();
    void UnhookPriceHandlers();
    void HookItemRefHandler();
    void UnhookItemRefHandler();
    void HookVatAmountHandler();
    void UnhookVatAmountHandler();
    bool VatAmountHandlerHooked() const { return m_vatHooked; }

    // --- payments
    void ShowPayments();
    void RefreshTotalPayment();
    // EdmInvoice "Unable to read the insurance charge of invoice "%s": %s" when the query fails.
    Currency GetInsuranceCharge();
    // What the local payments window is given for this invoice.
    TInvoicePaymentsRequest PaymentsRequest();

    // --- output; true when the user wants to print after a reported problem
    bool EmailInvoice();

    // --- notes
    void CreateNoteFromRemark();
    void ShowNotes();

    // --- datasets
    TInvoice* Invoice() const { return m_invoice.get(); }
    TDataSet* GetInvoiceDataset();
    TDataSet* GetInvoiceLinesDataset();
    TDataSet* GetClientDataset();
    TDataSet* GetSupplierDataset();
    TDataSet* GetDescItemsDataset();
    TDataSet* GetRechargeCategories();
    TDataSet* GetBookingDataset();
    TDataSet* GetComponentInvoicesDataset();

    // --- type tests
    int InvoiceType() const { return m_type; }
    int State() const { return m_state; }
    Currency OutstandingBalance() const { return m_outstandingBalance; }
    bool IsPurchaseInvoice() const;
    bool IsSundryInvoice() const;
    bool IsInterimBill() const { return m_type == 1; }
    bool IsConsolidatedInvoice() const { return m_type == 14; }
    bool IsNoVatParty();
    bool UsePortalPayments() const { return m_usePortalPayments; }

    TfrmInvoice* Editor() const { return m_editor; }
    // A new editor on this module, owned by it (replacing one open before).
    TfrmInvoice* CreateEditor();
    void SetEditor(TfrmInvoice* AEditor) { m_editor = AEditor; }

private:
    QString GetNextID();
    QString ShowEditorAndFree();
    // The price handler: the user changed a price, quantity or rate.
    void PriceChanged(TField* ASender);
    void ItemRefChanged(TField* ASender);
    void VatAmountChanged(TField* ASender);
    void SetLineHandler(const char* AField, bool AOn, void (TdmInvoice::*AHandler)(TField*));
    TMWClientQuery* Query(std::unique_ptr<TMWClientQuery>& AHolder, const QString& AName);
    void WriteEditorOrderNumber();

    int m_type;
    int m_state = stNew;
    std::unique_ptr<TInvoice> m_invoice;
    std::unique_ptr<TMWClientQuery> m_booking;
    std::unique_ptr<TMWClientQuery> m_rechargeCategories;
    std::unique_ptr<TMWClientQuery> m_emailAddresses;
    std::unique_ptr<TMWClientQuery> m_insurance;
    Currency m_outstandingBalance;
    bool m_usePortalPayments = false;
    bool m_priceHooked = false;
    bool m_itemHooked = false;
    bool m_vatHooked = false;
    bool m_wasSaved = false;
    QString m_linkedEventID;
    std::unique_ptr<class TScheduledEvent> m_linkedEvent;
    void PrepareEventLink();
    QString m_chosenSupplier;
    TfrmInvoice* m_editor = nullptr;
};
