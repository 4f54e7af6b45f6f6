#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <QList>
#include <QPair>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TDBEdit;
class TDBLookupComboBox;
class TDBMemo;
class TDBSpinEdit;
class TDBDateTimeEdit;
class TDataSource;
class TEdit;
class TkbmMemTable;
class TdmVehicle;
class TframeMileageDB;
class QPlainTextEdit;

// Opens the supplier and job-type windows of later subsystems for a new maintenance job.
class IMaintenanceJobSetup
{
public:
    virtual ~IMaintenanceJobSetup() = default;
    // A new supplier ("NoVATSupplier" false) in the supplier window.
    virtual void NewSupplier() = 0;
    // A new VAT-able job type in the job type window, saved with the job types on OK.
    virtual void NewJobType() = 0;
};

// "Vehicle Maintenance": one maintenance job of the data module, with its supplier, job type
// and schedule, assignee, hours, notes and totals.
class TfrmVehicleMaintenance : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmVehicleMaintenance(TdmVehicle* ADataModule, QWidget* AOwner = nullptr);
    ~TfrmVehicleMaintenance() override;

    // The company's users not archived, as (key, full name); the portal's list unless replaced.
    using TUsersSource = std::function<QList<QPair<QString, QString>>()>;
    static TUsersSource& UsersSource();

    bool OK();
    void PrintSchedule();
    // The job's VAT and Gross after a change.
    void RefreshTotals();

    TkbmMemTable* mtUsers;
    TEdit *edtJobNo, *edtRegNo, *edtUserName, *edtSite, *edtAccountNo, *edtVAT;
    TDBLookupComboBox *cbSupplier, *cbJobType, *cbAssignedTo;
    QPlainTextEdit* memJobTypeNotes;
    TDataGrid* grdSchedule;
    TDBEdit *edtSupplierInvNo, *edtTime, *edtNet, *edtGross;
    TDBDateTimeEdit* dtDate;
    TframeMileageDB* frmMileage;
    TDBSpinEdit* edtJobHours;
    TDBMemo* memNotes;
    QPushButton *btnOK, *btnCancel, *btnPrintSchedule, *btnNewSupplier, *btnNewJobType;

protected:
    void FormShow() override;

private:
    void RefreshHeader();
    TdmVehicle* m_dm;
    std::unique_ptr<TDataSource> m_job, m_suppliers, m_types, m_lines, m_users;
};
