#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <QStringList>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class TDataGrid;
class TDataSource;
class TfrmInvoices;
class TMWClientQuery;
class TQuorvelClientCriteria;
class TToolBar;

// The search panel of the invoices to post: the criteria set "InvoicesToPostSearch".
class TInvoicesToPostUIHelper
{
public:
    explicit TInvoicesToPostUIHelper(TfrmInvoices* AForm);
    ~TInvoicesToPostUIHelper();

    void Initialise();
    // The list query prepared again, the criteria applied (a mandatory one left empty raises
    // the criteria's message) and opened.
    void Search();
    TQuorvelClientCriteria* Criteria() const { return m_criteria.get(); }

private:
    TfrmInvoices* m_form;
    std::unique_ptr<TQuorvelClientCriteria> m_criteria;
};

// "Invoice and Credit Note Postings": the invoices and credit notes waiting to be posted,
// posted through the invoice controller of the loaded configuration, or marked posted or not.
class TfrmInvoices : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    static constexpr int MaxRecords = 3000;

    explicit TfrmInvoices(QWidget* AOwner = nullptr);
    ~TfrmInvoices() override;

    void RefreshInvoicesList();
    void UpdateActions();
    void actPostItemsExecute();
    void MarkSelected(bool APosted);
    void actViewInvoiceExecute();
    void actViewBookingExecute();
    void SetSearchVisible(bool AVisible);

    QString RowText(int ARecord, const QString& AField) const;
    TMWClientQuery* ListQuery() const { return m_query.get(); }
    TInvoicesToPostUIHelper* Helper() const { return m_helper.get(); }

    TToolBar* ToolBar1;
    QWidget* pnlSearch;
    QWidget* bvlBottom;
    QPushButton* btnSearch;
    TDataGrid* wwgInvoices;
    TDataSource* dsInvoices;
    QWidget* StatusBar1;
    QLabel* pnlCount;
    QLabel* pnlSelected;
    QProgressBar* ProgressBar;
    QAction *actSelectAll, *actUnselectAll, *actViewInvoice, *actViewBooking, *actPostItems, *actFind, *actSearch,
        *actClose, *actRefresh, *acMarkInvoiceAsPosted, *acMarkInvoiceNotAsPosted;
    QMenu* popGrid;
    // The mark statements sent since the window opened.
    int StatementsSent = 0;

private:
    void BuildColumns();
    void OpenList();

    std::unique_ptr<TMWClientQuery> m_query;
    std::unique_ptr<TInvoicesToPostUIHelper> m_helper;
};

// The window shown modally and freed.
void ShowInvoicesToPost();
