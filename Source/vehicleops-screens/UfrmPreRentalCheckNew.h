#pragma once

#include "Source/security/UfrmToolBarForm.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TDataSet;
class TPreRentalCheck;
class TdmVehicle;
class TframeDisplayDBData;

// "Pre Rental Check": the vehicle at a glance and its check sheet. "Proceed" validates the
// sheet and saves it with the vehicle and its statistics in one transaction; a refused save
// leaves the window open with the error and the rows as they were.
class TfrmPreRentalCheckNew : public TfrmToolBarForm
{
    Q_OBJECT
public:
    // AApplyToStatistics: the readings also raise the statistics (the vehicle module's
    // CompletePreRentalCheck); the module's "Vehicle" and "Vehicle Stats" rows are edited.
    TfrmPreRentalCheckNew(bool AApplyToStatistics, const QString& ABookVehicleID, TdmVehicle* ADataModule,
                          QWidget* AParent = nullptr);
    ~TfrmPreRentalCheckNew() override;

    // Shows the sheet modally: OK when the check was saved.
    int ShowCheck();

    TPreRentalCheck* Check() const { return m_check.get(); }
    TframeDisplayDBData* framePreRentalCheck = nullptr;
    QTabWidget* pcChecks = nullptr;
    QWidget* tsManualPreRentalCheck = nullptr;
    QAction *acOK = nullptr, *acCancel = nullptr, *acPrintCheckSheet = nullptr;
    // Offered once another page than the manual check has been shown.
    QAction *acDisplayManualCheck = nullptr, *acDisplayMobileJob = nullptr;
    QToolButton* btnOK = nullptr;
    QLineEdit *edtRegistrationNo = nullptr, *edtGroup = nullptr, *edtStatus = nullptr, *edtMakeModel = nullptr,
              *edtTrackerDistance = nullptr;
    QLabel* lblTrackerNotFitted = nullptr;

    void acOKExecute();
    // Saves like "Proceed", then prints the check sheet through the report server.
    void acPrintCheckSheetExecute();

private:
    void PageChanged();
    // Validates and saves the sheet with the vehicle; false, with the reason shown, when not.
    bool SaveCheck();
    void BuildView();
    void ShowVehicle();
    // The vehicle and statistics rows as the window found them, and back.
    void Remember();
    void Restore();

    bool m_apply;
    QString m_bookVehicleID;
    TdmVehicle* m_dm;
    std::unique_ptr<TPreRentalCheck> m_check;
    QList<QVariant> m_vehicleValues, m_statsValues;
    bool m_wrote = false;
    bool m_saved = false;
};
