#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;
class QTreeWidget;
class QWidget;
class TBookingBillingEvents;
class TBookingInvoicesGrid;
class TCSBOOKING;
class TDataGrid;
class TLayoutGroup;
class TLayoutItem;
class TQuorvelButton;
class TfrmBookingNew;

// The money side of the booking window: the "Payments" region, the "Invoicing && Billing",
// "Split Billing" and "Extensions" tabs. Every action goes to the booking module or to the
// invoicing screens; a failure shows its message and the booking keeps the state the module
// gave it.
class TBookingMoneyRegion : public QObject
{
    Q_OBJECT
public:
    explicit TBookingMoneyRegion(TfrmBookingNew* AWindow);
    ~TBookingMoneyRegion() override;

    // The payments and deposits grids with the "Action Payments" button, into the window's group.
    void BuildPayments(TLayoutGroup* APayments);
    void BuildInvoicingTab(QWidget* ATab);
    void BuildExtensionsTab(QWidget* ATab);
    void BuildSplitBillingTab(QWidget* ATab);

    // "Action Payments" is barred for an account client while DISABLE_PAYMENTS_FOR_ACCOUNT_CUSTOMERS is on.
    void UpdatePaymentsAction();
    // Showing the invoicing tab: the invoices (unless open), the billing events, the "Billing"
    // group (not for portal pricing) and the sales invoice and credit note entries.
    void UpdateInvoicingTab();
    // The split labels and the deferred marker; part of the window's balance refresh.
    void RefreshBalance();
    void RefreshSplitLabels();
    // The marker column shows only for a web booking that has a deferred payment.
    void UpdateDeferredColumn();
    void LoadBillingEvents();

    void ActionPayments();
    void ShowSelectedInvoice();
    // A new invoice of the type for the booking's client in the invoice editor; the invoices
    // are read again when one was made. True when one was made.
    bool NewInvoiceOfType(int AType);
    void ShowAllInvoices();
    void RefreshInvoices();
    void DisplaySundryClicked(bool ATicked);
    void ShowBillingEventInvoice();
    void EditBillingSchedule();
    void ConfigureSplitBilling();

    static const QString DeferredHint;

    // Payments region
    TDataGrid *grdPayments = nullptr, *grdDeposits = nullptr;
    TLayoutItem *liTotalPayments = nullptr, *liTotalDeposits = nullptr;
    QLabel *lblTotalPayments = nullptr, *lblTotalDeposits = nullptr;
    TQuorvelButton *pbActionPayments = nullptr, *btnViewCreditCards = nullptr;
    QToolButton* btnActionPaymentsMenu = nullptr;
    QMenu* mnuActionPayments = nullptr;
    QAction *acViewCreditCards = nullptr, *acRefreshPayments = nullptr;
    // Invoicing && Billing
    TLayoutGroup *lcgInvoice = nullptr, *lcgBilling = nullptr;
    TDataGrid* grdInvoices = nullptr;
    TQuorvelButton *btnViewInvoice = nullptr, *btnNewSundryInvoice = nullptr, *btnShowAllInvoices = nullptr,
                   *btnRefreshInvoices = nullptr;
    QToolButton* btnNewInvoiceMenu = nullptr;
    QAction *acSundrySalesInvoice = nullptr, *acSundryCreditNote = nullptr, *acSalesInvoice = nullptr,
            *acCreditNote = nullptr;
    QCheckBox* chkDisplaySundry = nullptr;
    QTreeWidget* tvBillingEvents = nullptr;
    TQuorvelButton *btnEditBillingSchedule = nullptr, *btnShowAllBilling = nullptr, *btnViewBillingEvent = nullptr;
    TBookingBillingEvents* BillingEvents() const { return m_events; }
    // Extensions
    TDataGrid* grdExtensions = nullptr;
    // Split Billing
    QLabel *lblClientNet = nullptr, *lblClientVAT = nullptr, *lblClientGross = nullptr;
    QLabel *lblThirdPartyNet = nullptr, *lblThirdPartyVAT = nullptr, *lblThirdPartyGross = nullptr;
    TQuorvelButton* btnConfigureSplitBilling = nullptr;

private:
    TQuorvelButton* NewButton(QWidget* AParent, const char* AName, const QString& ACaption,
                              std::function<void()> AAction);
    // Runs an action; its failure is shown and the window stays as it is.
    void Run(const std::function<void()>& AAction);
    bool SalesCreditNotesAllowed() const;

    TfrmBookingNew* m_window;
    TCSBOOKING* m_booking;
    std::unique_ptr<TBookingInvoicesGrid> m_invoiceColumns;
    TBookingBillingEvents* m_events = nullptr;
};
