#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <QStringList>

#include <memory>

class QAction;
class QIODevice;
class QLabel;
class QProgressBar;
class TDataGrid;
class TDataSource;
class TkbmCustomMemTable;
class TMWClientQuery;
class TToolBar;

// "Payment Posting": the banked payments not yet posted, written to a CSV file or posted
// through the receipt posting of the loaded configuration, and marked posted.
class TfrmPaymentsPosting : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmPaymentsPosting(QWidget* AOwner = nullptr);
    ~TfrmPaymentsPosting() override;

    // Refreshes the list and shows the window modally.
    void ShowPaymentsPosting();
    void Refresh();
    void UpdateActions();
    void actGenerateExportFileExecute();
    void actPostToSageExecute();
    void actViewInvoiceExecute();
    void actViewBookingExecute();

    // The export file's form: a line of field names, then every field of each row, all values
    // in double quotes, booleans "True" and "False", CR LF ends, the workstation's code page.
    static void WritePaymentsCsv(TkbmCustomMemTable& ATable, QIODevice& AFile);

    QString RowText(int ARecord, const QString& AField) const;
    TMWClientQuery* PaymentsQuery();

    TToolBar* ToolBar1;
    TDataGrid* tvPayments;
    TDataSource* dsPayments;
    QWidget* StatusBar1;
    QLabel* pnlCount;
    QLabel* pnlSelected;
    QProgressBar* ProgressBar;
    QAction *actSelectAll, *actUnselectAll, *actViewInvoice, *actViewBooking, *actGenerateExportFile, *actFind,
        *actPostToSage, *actClose, *actRefresh, *actSearch;

private:
    void BuildColumns();
    // The receipt numbers of the selected rows as SQL string literals; group rows have none.
    QStringList SelectedReceipts();
    static void MarkPosted(const QStringList& AQuotedReceipts);

    std::unique_ptr<TMWClientQuery> m_query;
};

// The window made, shown and freed (the Postings window's "Payments").
void ShowPaymentsPosting();
