#pragma once

#include "Source/security/UfrmQuorvelForm.h"
#include "vcl/DateTime.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class TDataGrid;
class TDataSource;
class TInvoice;
class TInvoiceServiceHelper;
class TMWClientQuery;
class TScheduleServiceHelper;

// "Consolidated Invoice Detail": one client's invoices to be consolidated and its interim bills
// waiting to be accepted; accepts or rejects those bills and asks the server to consolidate.
class TfrmConsolidatedInvoicing : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmConsolidatedInvoicing(const QString& AClientNo, QWidget* AParent = nullptr);
    ~TfrmConsolidatedInvoicing() override;

    TModalResult Execute();
    // Both tabs, their counts, the Consolidate action and the last consolidated amounts.
    void LoadData();
    void Consolidate();
    void Accept();
    void Reject();
    void ViewInvoice();
    // The dates sent: 0 where the box asks for the invoices' own.
    TDateTime InvoiceDate() const;
    TDateTime FromDate() const;
    TDateTime ToDate() const;
    // The selected rows' invoice ids of a grid, single-quoted, in selection order.
    QStringList SelectedInvoiceIDs(TDataGrid* AGrid, TInvoice* AInvoices) const;

    TInvoice* ToBeConsolidated() const { return m_toBeConsolidated.get(); }
    TInvoice* WaitingBills() const { return m_waiting.get(); }
    QDateEdit *dtInvoiceDate, *dtFromDate, *dtToDate;
    QTimeEdit *dtInvoiceTime, *dtFromTime, *dtToTime;
    QCheckBox *chkUseEarliestInvoiceFromDate, *chkUseLastestInvoiceToDate;
    QTabWidget* tabs;
    TDataGrid *grdToBeConsolidated, *grdPossiblyConsolidated;
    QLabel *lblLastNet, *lblLastVat, *lblLastGross;
    QPushButton *btnConsolidate, *btnViewInvoice, *btnClose;

private:
    void UpdateTabCaptions();
    static TDateTime Combine(QDateEdit* ADate, QTimeEdit* ATime);

    QString m_clientNo;
    std::unique_ptr<TInvoice> m_toBeConsolidated, m_waiting;
    std::unique_ptr<TScheduleServiceHelper> m_scheduleHelper;
    std::unique_ptr<TInvoiceServiceHelper> m_invoiceHelper;
    std::unique_ptr<TMWClientQuery> m_lastConsolidated;
    std::unique_ptr<TDataSource> m_source1, m_source2;
};
