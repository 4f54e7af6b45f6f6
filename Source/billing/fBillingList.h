#pragma once

#include "Common/uQVExceptions.h"
#include "Source/security/UfrmBaseFormClass.h"

#include <QList>
#include <QStringList>

#include <memory>

VCL_DECLARE_EXCEPTION(EInvoiceListException, EQVException)

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class TBillingListUIHelper;
class TDataGrid;
class TDataSource;
class TInvoice;
class TScheduleServiceHelper;
class TToolBar;
struct TInitialCriteria;

// "Invoices": the one list window of invoices (kind 0), interim bills (1) and the posting
// invoice list with the posted verification (2).
class TfrmBillingList : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    static constexpr int RowCap = 3000;
    static constexpr int EmailCap = 500;

    explicit TfrmBillingList(int AKind, QWidget* AOwner = nullptr);
    ~TfrmBillingList() override;

    // Presets set in order, the search run when asked, then the modal show.
    // Widens the window, within the screen, until every command of the tool bar shows.
    void FitCommands();
    void ShowList(bool ASearchNow, const QList<TInitialCriteria>& AInitialCriteria);
    void ShowForBooking(const QString& ABookingNo, bool ACentralResBooking);
    // The same without the modal show (the managers and tests show it themselves).
    void PrepareList(bool ASearchNow, const QList<TInitialCriteria>& AInitialCriteria);

    int Kind() const { return m_kind; }
    TBillingListUIHelper* Helper() const { return m_helper.get(); }
    TInvoice* InvoiceRecord() const { return m_invoice.get(); }

    // --- actions
    void actSearchExecute();
    void OpenInvoice();
    void NewInvoice(int AType);
    void ViewBooking();
    void PrintSelected(bool AOriginals);
    void EmailSelected();
    void AcceptSelectedInterimBills();
    void RejectSelectedInterimBills();
    void RejectAllInterimBills();
    void SwitchScreen();
    void SetSearchVisible(bool AVisible);
    void ExportToExcel();
    void VerifySelectedInSage();
    void ViewVerificationResults();

    // The INVOICE_ID of the selected data rows, group rows left out.
    QStringList SelectedInvoiceIDs();
    QList<int> SelectedRows();
    QString RowText(int ARow, const QString& AField);
    void RememberFocus();
    void RestoreFocus();
    QString StatusText() const;

    TDataGrid* grdListView;
    QWidget *pnlSearch, *pnlSearchHost;
    QLabel* StatusBar;
    TToolBar* tbActions;
    QAction *actSageVerification, *actViewVerificationResults, *actNew, *actNewSundrySalesInvoice,
        *actNewSundryCreditNote, *actNewSundryPurchaseInvoice, *actNewSundryPurchaseCreditNote, *actNewSalesInvoice,
        *actNewCreditNote, *actNewPurchaseInvoice, *actNewPurchaseCreditNote, *actAcceptInterimBill,
        *actRejectInterimBill, *actRejectAllInterimBills, *actEdit, *actExportToExcel, *actShowHideSearch,
        *actViewBooking, *actPrint, *actPrintOriginals, *acEmailSelected, *acEmailSelectedOriginals, *actSwitchScreen,
        *actClose, *actSearch;
    QMenu *popInvoiceChoice, *popListGrid, *popPrint;
    QAction* popPrintItem;
    TDataSource* dsList;

private:
    void ReplaceHelper();
    void RemoveSelectedRows();
    void SetControlsEnabled(bool AEnabled);
    bool ConfirmClientsOnStop();

    int m_kind;
    std::unique_ptr<TInvoice> m_invoice;
    std::unique_ptr<TScheduleServiceHelper> m_schedules;
    std::unique_ptr<TBillingListUIHelper> m_helper;
    QString m_focusedID, m_neighbourID;
};
