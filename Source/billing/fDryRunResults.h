#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QAction;
class QLabel;
class TDataGrid;
class TDataSource;
class TMWClientQuery;
class TToolBar;

// "Sage Invoice Posted Verification": the stored results of the last dry-run postings, one per
// verified invoice.
class TfrmDryRunResults : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmDryRunResults(QWidget* AOwner = nullptr);
    ~TfrmDryRunResults() override;

    void LoadResults();
    void actDeleteAllExecute();
    void actExportExecute();
    void actViewInvoiceExecute();
    void actViewBookingExecute();
    // "No" for 0, "Yes" for -1; a group row's text likewise after the caption.
    static QString AccountingPackageText(const QString& AText);

    TDataGrid* grdDryRunResultsView;
    QLabel* StatusBar;
    QAction *actDeleteAll, *actExport, *actViewInvoice, *actViewBooking, *actClose;
    TToolBar* tbActions;

private:
    std::unique_ptr<TMWClientQuery> m_results;
    TDataSource* m_source;
};
