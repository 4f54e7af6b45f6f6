#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDBDateTimeEdit;
class TDBEdit;
class TDBLookupComboBox;
class TDataSource;
class TdmVehicle;
class TframeMileageDB;

// "New Vehicle": the quick entry of a vehicle on the data module's inserted rows. The save
// buttons end with their own result only after the vehicle is saved.
class TfrmNewVehicle : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    static constexpr TModalResult mrNewCancel = 201, mrNewSave = 202, mrNewSaveAndView = 203, mrNewSaveAndNew = 204;

    explicit TfrmNewVehicle(TdmVehicle* ADataModule, QWidget* AOwner = nullptr);
    ~TfrmNewVehicle() override;

    // Marks the required fields, shows the window modally and returns its result.
    TModalResult ShowNewVehicle();
    // Leaving the registration: a registration in use is refused and cleared; a new one
    // without a make and model is looked up.
    void RegistrationExit();
    // The registration lookup; errors worth a retry may schedule one three days ahead.
    void Lookup();
    void SelectMakeModel();
    // The save steps; false (the window open) when a check refuses.
    bool Save(TModalResult AResult);

    TDBEdit* edtRegistrationNo;
    QPushButton* btnLookup;
    TDBLookupComboBox* cbGroup;
    TDBEdit* edtMake;
    QPushButton* btnMakeLookup;
    TDBEdit* edtModel;
    TDBLookupComboBox* cbCurrentSite;
    TDBDateTimeEdit* dtEntryDate;
    TframeMileageDB* frmEntryMileage;
    TDBDateTimeEdit* dtExitDate;
    TframeMileageDB* frmExitMileage;
    QPushButton *btnCancel, *btnSave, *btnSaveAndView, *btnSaveAndNew;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TdmVehicle* m_dm;
    std::unique_ptr<TDataSource> m_vehicle, m_stats, m_groups, m_sites;
};
