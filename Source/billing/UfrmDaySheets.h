#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataGrid;
class TDataSource;
class TDMDaySheetFix;
class TdmDaySheets;
class TframeQuorvelCriteriaSiteMultiSelector;

// "Day Sheet": the site's day sheets from a cut-off date, the build of the next sheet and the
// three day sheet reports.
class TfrmDaySheets : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmDaySheets(TdmDaySheets* ADaySheets, QWidget* AParent = nullptr);
    ~TfrmDaySheets() override;

    void btnRefreshClick();
    void acGenerateDaySheetExecute();
    void chkSearchFromDateClick();
    void UpdatePrintButtons();
    void FormShow();
    // The accounts journal export of the site's unposted day sheets into a chosen folder.
    void btnExportDaySheetsClick();
    // The sites chosen in the site selector ("All" for every site).
    QString SelectedSites() const;

    QLineEdit* edtDaySheetNo;
    TframeQuorvelCriteriaSiteMultiSelector* frameSites;
    QCheckBox* chkSearchFromDate;
    QDateEdit* dtSearchFromDate;
    QPushButton *btnRefresh, *btnGenerateDaySheet, *btnPrintPaymentReport, *btnPrintInvoiceReport,
        *btnPrintHeldDepositReport, *btnClose, *btnExportDaySheets;
    TDataGrid* grdDaySheets;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    TDateTime CutOffDate() const;

    TdmDaySheets* m_daySheets;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TDMDaySheetFix> m_fix;
};
