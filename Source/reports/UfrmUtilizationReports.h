#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TDataGrid;
class TDataSource;
class TDateTimePicker;
class TPageControl;
class TSecurityButton;
class TdmUtilizationReports;
class TframeQuorvelCriteriaSiteMultiSelector;

// "Utilization Reports": the period and sites on top, the vehicles' statistics with their
// group filter, reports and spreadsheet export on one tab, the accounts' on the other.
class TfrmUtilizationReports : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmUtilizationReports(TdmUtilizationReports* ADataModule, QWidget* AParent = nullptr);

    TSecurityButton* pbClose;
    TDateTimePicker *dtpStartDate, *dtpEndDate;
    TframeQuorvelCriteriaSiteMultiSelector* fraSites;
    TPageControl* pcStats;
    // Vehicles.
    TSecurityButton* btnGenerateVehicleData;
    QLineEdit* FilterGroup;
    QCheckBox *cbIncludeVirtualSite, *cbUsePlannedExit, *cbApplyGraceDaysVehicles;
    QComboBox* cmbHoldingCost;
    TSecurityButton *btnVehicleProfReport, *btnVehicleProfSumReport, *btnFleetSummary, *btnByModel, *btnSumByModel,
        *btnByGroup, *btnByGroupSummary, *pbExportToExcel;
    TDataGrid* grdVehicles;
    // Accounts.
    QCheckBox* cbApplyGraceDaysAccounts;
    TSecurityButton *btnGenerateAccountStats, *btnPrintAccountStats;
    TDataGrid* grdAccounts;

    void edtGroupFilterChange();
    void pbExportToExcelClick();

    // The form of TdmUtilizationReports for TFormManager.
    static void RegisterForm();
    // The front screen's "Run Utilization Reports": a data module shown through the form manager.
    static void ShowUtilizationReports();

private:
    TSecurityButton* AddButton(QWidget* AParent, const char* AName, const QString& ACaption, std::function<void()> AClick);
    TDateTime StartDate() const;
    TDateTime EndDate() const;

    TdmUtilizationReports* m_dm;
    TDataSource *m_vehicles, *m_accounts;
};
