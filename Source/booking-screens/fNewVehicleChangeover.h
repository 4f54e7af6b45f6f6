#pragma once

#include "Source/security/UfrmToolBarForm.h"
#include "vcl/DateTime.h"

class QAction;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;
class TDBEdit;
class TDataSource;
class TEdit;
class TdmChangeover;

// "New Vehicle Changeover": when the vehicle changes (now, in the past, planned for the future),
// the new vehicle by its plate with its check sheet, and the new row's delivery and collection.
class TfrmNewVehicleChangeover : public TfrmToolBarForm
{
    Q_OBJECT
public:
    enum class TWhen { Now, Past, Future };

    explicit TfrmNewVehicleChangeover(TdmChangeover* AChangeover, QWidget* AParent = nullptr);

    // Prepares and shows the window modally: the changeover module's result codes or Cancel.
    int ShowChangeover();
    void Prepare();

    void SetWhen(TWhen AWhen);
    TWhen When() const;
    TDateTime Earliest() const { return m_earliest; }
    TDateTime Latest() const { return m_latest; }
    TDateTime ChosenMoment() const;
    void SetChosenMoment(TDateTime AMoment);
    // "Date must be between %s and %s" for a moment outside the range of the choice.
    void CheckDate();
    // Loads the plate typed in the registration box.
    void LoadTypedVehicle();
    // The vehicle search for this booking; a chosen vehicle is loaded.
    void SearchVehicle();

    void ChangeoverNow();
    void PlanChangeover();
    // A planned changeover at the date handed to a mobile job; done only when a job was made.
    void CreateMobileChangeover();
    // "Changeover Now", then the check sheet's server report for the new vehicle.
    void ChangeoverAndPrintCheckSheet();

    QRadioButton *rbNow, *rbPast, *rbFuture;
    QDateTimeEdit* dtDate;
    QCheckBox* ckFullyCheckIn;
    TEdit* edtRegistrationNo;
    QLabel *lblMake, *lblModel, *lblGroup, *lblStatus;
    QWidget* pnlCheckSheet;
    TDBEdit *edtMileage, *edtFuelLevel, *edtCondition, *edtDamage;
    QCheckBox *ckSpareWheel, *ckTools, *ckOthers, *ckRadio;
    TDBEdit *edtDeliveryLine1, *edtDeliveryLine2, *edtDeliveryTown, *edtDeliveryCounty, *edtDeliveryPostcode,
        *edtDeliveryNotes;
    TDBEdit *edtCollectionLine1, *edtCollectionLine2, *edtCollectionTown, *edtCollectionCounty, *edtCollectionPostcode,
        *edtCollectionNotes;
    QPushButton *btnDeliveryPostcode = nullptr, *btnCollectionPostcode = nullptr;
    QAction *acChangeoverNow, *acCreateMobileChangeover, *acPlanChangeover, *acCancel, *acChangeoverAndPrint;
    TDataSource *dsVehicle, *dsNewRow;

private:
    // A loaded vehicle whose plate is the one in the registration box.
    void CheckVehicleLoaded();
    void ShowVehicle();
    void StoreCheckSheet();
    void RequireCheckSheet();
    void Run(const std::function<void()>& AAction);

    TdmChangeover* m_changeover;
    TDateTime m_earliest, m_latest;
};
