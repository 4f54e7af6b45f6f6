#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TDataGrid;
class TDataSource;
class TDMDBCON;
class TDMDaySheetFix;
class TDMQuorvelDB;
class TNominalList;

// "Postings": the posting log and every posting command. The installation's posting
// configuration is applied when it opens and again after Setup.
class TfrmPostingMain : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmPostingMain(QWidget* AOwner = nullptr);
    ~TfrmPostingMain() override;

    // Applies the configuration (or asks for one when none is set) and updates the actions.
    void FormCreate();
    void UpdateActions();
    // Reads the installation's configuration into the posting manager; the failure is shown.
    void ApplyConfiguration();

    void actViewInvoicesExecute();
    void actViewDaySheetsExecute();
    void actVerifyInSageExecute();
    void actSetupExecute();
    void actSQLExportExecute();
    void actNominalCodesExecute();
    void actAccountsImportExecute();
    void actAccountsImportAllExecute();
    void actAccountsExportExecute();
    void actPaymentsExecute();
    void actAccountingPeriodsExecute();
    void actExportDaySheetsExecute();
    void actCloseExecute();

    QAction *actAccountsImportAll, *actAccountsImport, *actAccountsExport, *actViewInvoices, *actSetup, *actSQLExport,
        *actVerifyInSage, *actViewDaySheets, *actNominalCodes, *actClose, *actPayments, *actAccountingPeriods,
        *actExportDaySheets;
    QToolBar* ToolBar1;
    QToolButton* btnClientImport;
    QMenu* popClientImport;
    QLabel* StatusBar;
    TDataGrid* grdPostingLog;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    // Each command shows its own failure; the window stays open.
    void Run(void (TfrmPostingMain::*ACommand)());

    std::unique_ptr<TDMDBCON> m_dbcon;
    std::unique_ptr<TDMQuorvelDB> m_quorvelDB;
    std::unique_ptr<TDMDaySheetFix> m_daySheetFix;
    std::unique_ptr<TNominalList> m_nominalList;
    std::unique_ptr<TDataSource> m_log;
};
