#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/Currency.h"

#include <memory>

class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class TDataGrid;
class TDataSource;
class TdmPayments;
struct TPaymentTotals;

// "Payments" ("Refunds" for a credit note): the payments, deposits and refunds of one booking
// or invoice. Every action is the data module's; the window keeps the others disabled and
// refuses to close while a record is being entered.
class TfrmPayments : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmPayments(TdmPayments* AModule, QWidget* AOwner = nullptr);
    ~TfrmPayments() override;

    void acNewPaymentExecute();
    void acNewBankedDepositExecute();
    void acNewHeldDepositExecute();
    void acNewInsurancePaymentExecute();
    void acRefundDepositExecute();
    void acRefundPaymentExecute();
    void acRefundInsurancePaymentExecute();
    void acSaveExecute();
    void acCancelExecute();
    void acPrintReceiptExecute();
    void acViewEditCreditCardsExecute();
    // The chosen entry of the method list becomes the record's method.
    void cmbMethodsOfPaymentChanged();
    void RefreshState();

    TDataGrid* grdPayments;
    QGroupBox *grpPaymentDetails, *grpTotals;
    QDateTimeEdit* dbTakenOn;
    QLineEdit *dbMethod, *dbReference, *dbPayment;
    QComboBox* cmbMethodsOfPayment;
    QPushButton *btnNewPayment, *btnNewBankedDeposit, *btnNewHeldDeposit, *btnRefundDeposit, *btnRefundPayment,
        *btnNewInsurancePayment, *btnRefundInsurancePayment, *btnSave, *btnCancel, *btnEdit, *btnPrintReceipt,
        *btnViewEditCreditCards, *btnPrintSummary, *btnDone;
    // Rows Rental, Deposit, Insurance, Total; columns Charge, Paid, Balance.
    QLabel* lblTotals[4][3];
    QLabel* StatusBar;

    // Refused while a record is being entered; sends what is pending first.
    void done(int AResult) override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void NewRecord(void (TdmPayments::*ANew)());
    void RefundPayment(bool AInsurance);
    void RefreshMethodList();
    void ShowDetails();
    void ShowTotals(const TPaymentTotals& ATotals);
    void WriteDetail();
    void HighlightReference(bool AOn);

    TdmPayments* m_module;
    std::unique_ptr<TDataSource> m_source;
    // The method's text, or the method list while a record is being entered.
    QStackedLayout* m_methodStack;
    int m_cardCount = 0;
    int m_fixedCount = 0;
    int m_userCount = 0;
    bool m_quiet = false;
};
