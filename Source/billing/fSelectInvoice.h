#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include "middleware/mwClientQuery.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;

// "Select Invoice": one of a booking's invoices, sales or purchase, grouped by type.
class TfrmSelectInvoice : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    TfrmSelectInvoice(bool APurchase, const QString& ABookingNo, QWidget* AParent = nullptr);
    ~TfrmSelectInvoice() override;

    // The INVOICE_ID of the focused row, empty when there is none.
    QString SelectedInvoiceID();
    // The condition on "Type" of the sales (3, 11, 10, 12) or purchase (15, 16, 17, 18) types.
    static QString TypeCondition(bool APurchase);

    TMWClientQuery* Query() const { return m_query.get(); }
    TDataGrid* grdInvoiceListView;
    QPushButton *btnSelect, *btnCancel;

private:
    std::unique_ptr<TMWClientQuery> m_query;
    std::unique_ptr<TDataSource> m_source;
};

// Runs the dialog: the chosen INVOICE_ID or empty.
QString SelectInvoice(bool APurchase, const QString& ABookingNo);
