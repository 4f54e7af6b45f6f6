#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TDataSource;
class TdmVehicle;

// "Vehicle List": the vehicles the last search found, to open, create, report, export and
// print, and to start a batch update for a selection. In select mode it hands the chosen
// vehicle back to the data module instead.
class TfrmVehicleList : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmVehicleList(TdmVehicle* ADataModule, QWidget* AOwner = nullptr);
    ~TfrmVehicleList() override;

    void SetSelectMode(bool AValue);
    bool SelectMode() const { return m_selectMode; }
    // "Max records (n) reached - refine Search Criteria." at the row limit, else "n records returned.".
    void UpdateStatusBar();
    QString StatusText() const;
    // The quoted registrations of the selected rows, joined by ", " in selection order.
    QString SelectedRegistrations();
    // The enabled state of "&New Vehicle" and "&View Vehicle": exactly one row selected.
    void UpdateActions();
    // With rows found and none selected, the focused row (the first) is selected.
    void SelectFocusedRow();

    QString GetGridLayoutFileName() override { return QStringLiteral("gl_vehiclelist.vgd"); }
    QString GetGridLayoutFileFilter() override { return QStringLiteral("Vehicle List grid files (*.vgd)|*.VGD"); }
    void SelectAll() override;

    TDataGrid* grdVehicles;
    QLabel* lblStatus;
    QAction *acNewVehicle, *acViewVehicle, *acBatchProcess, *acExportToExcel, *acVehicleReport, *acPrintGrid, *acFind,
        *acClose, *acSelectAll, *acUnselectAll, *acUpdateVehicles, *acCreateMobileJob, *acPreRentalInspection;
    QToolButton* btnBatchProcess;

    void BatchProcess();
    void ViewVehicle();
    void Find();
    void ExportToExcel();
    void PreRentalInspection();

protected:
    void FormShow() override;

private:
    TdmVehicle* m_dm;
    std::unique_ptr<TDataSource> m_source;
    bool m_selectMode = false;
};
