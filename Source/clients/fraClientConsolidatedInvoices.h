#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class TConsolidatedInvoice;
class TDataGrid;
class TDataSource;

// "Consolidated Invoicing": the client's consolidated invoices, newest first; one opens in the
// invoice screens, and its component invoices can be written to a CSV file.
class TframeClientConsolidatedInvoices : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ConsolidatedInvoiceType = 14;

    explicit TframeClientConsolidatedInvoices(QWidget* AParent = nullptr);
    ~TframeClientConsolidatedInvoices() override;

    void LoadForClient(const QString& AClientNo);
    // The focused invoice in the invoice screens (a row without a type is a consolidated one).
    void ViewInvoice();
    // The focused invoice's components into a CSV file the user names; "File saved in " + name.
    void ExportComponentSummary();
    // The file of the export; the save dialog unless replaced. Empty when cancelled.
    std::function<QString()> AskFileName;

    TDataGrid* grdInvoices = nullptr;
    QPushButton* btnViewInvoice = nullptr;
    QPushButton* btnExport = nullptr;

private:
    void BuildColumns();
    bool HasRow() const;

    std::unique_ptr<TConsolidatedInvoice> m_invoices;
    std::unique_ptr<TDataSource> m_source;
};
