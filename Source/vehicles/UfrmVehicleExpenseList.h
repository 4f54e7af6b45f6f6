#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDataSource;
class TdmVehicle;

// "Vehicle Expenses": the maintenance jobs of one vehicle, to view, add and export.
class TfrmVehicleExpenses : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmVehicleExpenses(TdmVehicle* ADataModule, QWidget* AOwner = nullptr);
    ~TfrmVehicleExpenses() override;

    // "View" only while the list has rows.
    void UpdateView();
    void NewJob();
    void ViewJob();
    QString ExportToExcel();

    TDataGrid* grdExpenses;
    QPushButton *btnView, *btnNew, *btnDone, *btnExport;

protected:
    void FormShow() override;

private:
    TdmVehicle* m_dm;
    std::unique_ptr<TDataSource> m_source;
};
