#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QLabel;
class QPushButton;
class QWidget;
class TClient;
class TDataGrid;
class TDataSource;
class TQuorvelClientCriteria;

// "Consolidated Invoicing Clients": the clients consolidated invoicing applies to, with the date
// of their last consolidation; a client's detail window consolidates its invoices.
class TfrmConsolidatedInvoicingList : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmConsolidatedInvoicingList(QWidget* AParent = nullptr);
    ~TfrmConsolidatedInvoicingList() override;

    TModalResult Execute();
    void Search();
    // The detail window of the current row's client, then the list again.
    void OpenClient();
    void ViewClient();
    QString CurrentClientNo();
    QString StatusText() const;

    TClient* Clients() const { return m_client.get(); }
    QWidget* pnlSearch;
    QPushButton *btnSearch, *btnOpen, *btnViewClient, *btnFind, *btnClose;
    TDataGrid* grdClients;
    QLabel* StatusBar;

private:
    std::unique_ptr<TClient> m_client;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TQuorvelClientCriteria> m_criteria;
};
