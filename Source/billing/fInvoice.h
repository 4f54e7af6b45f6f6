#pragma once

#include "Common/uQVExceptions.h"
#include "Source/security/UfrmQuorvelForm.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <memory>

VCL_DECLARE_EXCEPTION(EfrmInvoice, EQVException)

class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class QWidget;
class TDataGrid;
class TDataSource;
class TDBEdit;
class TDBDateTimeEdit;
class TframeQuorvelCriteriaSiteMultiSelector;
class TdmInvoice;
class TInvoiceLog;
class TInvoiceUIHelper;
class TPageControl;
class TQuorvelButton;
class TQuorvelCheckBox;

// The window in which one invoice of any type is created, edited, finalised, printed,
// e-mailed, paid and (an interim bill) accepted or rejected. What it shows and allows for the
// invoice's type lives in its helper.
class TfrmInvoice : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    // Registers itself as the module's editor.
    explicit TfrmInvoice(TdmInvoice* AModule, QWidget* AOwner = nullptr);
    ~TfrmInvoice() override;

    // Runs the window modally; the invoice's id when it closes.
    QString ShowEditor();
    TdmInvoice* Module() const { return m_module; }
    TInvoiceUIHelper* Helper() const { return m_helper.get(); }

    // --- what the data module writes and reads
    void ShowOrderNumber(const QString& AText);
    QString OrderNumberText() const;
    bool OrderNumberEnabled() const;
    void ShowPartyName(const QString& AName);
    // After the header was loaded again: captions, fields and buttons of the stored type.
    void InvoiceReloaded();

    // --- actions
    void btnOkClick();
    void btnCancelClick();
    void FinaliseInvoice();
    void PrintInvoice();
    void PrintQuote();
    void EmailInvoice();
    void ViewPayments();
    void RefreshPayments();
    // The payments event: a JSON object whose invoiceId names an invoice.
    void PaymentsChanged(const QString& AData);
    void AcceptInterimBill();
    void RejectInterimBill();
    void RejectSundryInvoice();
    void RejectClick();
    void ViewBooking();
    void ViewComponentInvoice();
    void BookingNoEntered();
    void BookingNoLeft();
    void RegistrationEntered();
    void RegistrationLeft();
    // The site chosen in the selector becomes the invoice's site.
    void SiteSelectionChanged();
    // The selector shows the invoice's site without writing it back.
    void ShowSite();
    void FromDateEntered();
    void FromDateLeft();
    void btnFindBookingClick();
    void btnFindVehicleClick();
    void btnClientDetailsClick();
    void btnSupplierDetailsClick();
    void btnViewNotesClick();
    void btnEditOrderNumberClick();
    void ClientNameReturn();
    void NewPrivateClient();
    void NewCompanyClient();
    void SupplierNameReturn();
    void NewSupplier();
    void AddLine();
    void RemoveLine();
    void PostLine();
    // A line without an item refuses to be left.
    void CheckLineItem();
    // The memo over a line's "Item Description" cell, and writing its text back on leaving it.
    void EditDescription(int ARecord, const QString& ATyped = QString());
    void DescriptionEditorLeft();
    void ApplyInvoiceTemplate(const QString& ATemplatePkey);
    void BuildTemplateMenu();
    void InvoiceTypeChanged();
    void NewNote();
    void CopyRemarkToNote();
    void ShowInvoiceLog();
    void UpdatePrintSecurity();
    // False, after the error box, when two lines of one item carry different rates.
    bool CheckVatRates();
    bool ConfirmClientOnStop();
    bool IsAmendableSumOfBillsInvoice();
    void SaveInvoice();
    // The layout Print uses now: the original when not yet printed or asked for, else the copy.
    QString PrintLayout();

    // --- controls the helper drives
    TDBEdit *edtInvoiceNo, *edtInvoiceID, *edtAccountNo, *edtClientNo, *edtDaysheetID, *edtBookingNo,
        *edtRegistrationNo, *edtCurrentRegNo, *edtMileage;
    // One site, the current one by default.
    TframeQuorvelCriteriaSiteMultiSelector* frSiteList;
    TDBDateTimeEdit *dtFromDate, *dtToDate, *dtInvoiceDate;
    QLineEdit *edtPrinted, *edtOrderNumber, *edtClientName, *edtSupplierName, *edtBalance;
    QLabel *lblClientName, *lblSupplierName, *lblInvoiceNo, *lblInvoiceDate, *lblClientNo, *lblBalance, *lblInfo,
        *lblNet, *lblVat, *lblGross, *lblTotalPayment;
    QLineEdit *edtNet, *edtVat, *edtGross, *edtTotalPayment;
    TQuorvelCheckBox *ckCanBeConsolidated, *chkReprintOriginal;
    QWidget* lciCanBeConsolidated;
    QComboBox* cboInvoiceType;
    QLabel* lblInvoiceType;
    TDataGrid* grdInvoiceItems;
    QPlainTextEdit* memRemarks;
    QPlainTextEdit* memDescriptionEditor;
    QPlainTextEdit* dbmemDurationDescription;
    TPageControl* PageControl1;
    TDataGrid* grdInvoiceLog;
    QLabel *lblCreated, *lblGivenInvoiceNo, *lblEmailed, *lblPosted;
    TQuorvelButton *btnEditOrderNumber, *btnFindBooking, *btnFindVehicle, *btnNP, *btnNC, *btnClientDetails,
        *btnNewSupplier, *btnSupplierDetails, *btnPostInvoiceItem, *btnNew, *btnDelete, *pbGeninvoice,
        *pbCreateNoteFromRemark, *btnPrintInvoice, *btnFinaliseInvoice, *btnViewBooking, *btnAcceptInterimBill,
        *btnReject, *btnPrintQuote, *pbEmailInvoice, *pbViewPayments, *btnOk, *btnCancel, *pbViewNotes, *btnNewNote,
        *btnPlaceOnHold;
    QToolButton* btnPaymentsMenu;
    QMenu* popupInvoiceTemplate;
    class TqmSecurityAction* actNewNote;

    // The sources the window binds: header, lines, party, booking, component invoices.
    TDataSource *dsInvoice, *dsLines, *dsParty, *dsComponents;

private:
    // The window's regions, built in this order by the constructor; each names its controls once.
    QWidget* BuildHeader();
    QLayout* BuildLines();
    void BuildTabs();
    QLayout* BuildTotals();
    QLayout* BuildButtons();
    void LayOut(QWidget* header, QLayout* lines, QLayout* totals, QLayout* buttons);
    void ConnectCommands();
    void SubscribeToPaymentsChanged();
    void RefreshAll();
    // A new invoice is saved first, when the user agrees and its VAT rates are sound.
    bool SavedForNote();
    void ShowTotals();
    void ShowAdditional();
    void WriteRemarks();

    TdmInvoice* m_module;
    std::unique_ptr<TInvoiceUIHelper> m_helper;
    std::unique_ptr<TInvoiceLog> m_log;
    std::unique_ptr<TDataSource> m_logSource;
    QString m_enteredBookingNo;
    QString m_enteredRegistration;
    TDateTime m_enteredFromDate;
    Currency m_paymentBefore;
    bool m_handles998 = false;
    bool m_rejectWasPressed = false;
    bool m_showingSite = false;
};
