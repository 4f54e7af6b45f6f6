#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QPushButton;
class TDBDateTimeEdit;
class TDataSource;
class TdmVehicle;
class TframeMileageDB;

// "Vehicle Entry Details": the entry date and distance of a new vehicle, typed straight into
// its rows (saved with the vehicle).
class TfrmVehicleEntryDets : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmVehicleEntryDets(TdmVehicle* ADataModule, QWidget* AOwner = nullptr);
    ~TfrmVehicleEntryDets() override;

    // The "OK" step: false, with the message shown, while the date or a distance box is empty.
    bool Accept();

    TDBDateTimeEdit* dtEntryDate;
    TframeMileageDB* frmEntryMileage;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    TdmVehicle* m_dm;
    std::unique_ptr<TDataSource> m_vehicle, m_stats;
};
