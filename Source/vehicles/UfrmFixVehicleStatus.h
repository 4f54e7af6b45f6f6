#pragma once

#include "UdmFixVehicleStatus.h"

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;
class TSecurityButton;

// "Fix Vehicle Status": the two checks, each with its own list and repair button.
class TfrmFixVehicleStatus : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmFixVehicleStatus(TdmFixVehicleStatus* ADataModule, QWidget* AOwner = nullptr);
    ~TfrmFixVehicleStatus() override;

    // The module for the window's run; the window on it, modal.
    static void ShowFixVehicleStatus();
    void CheckVehicles(TdmFixVehicleStatus::TCheck ACheck);

    TDataGrid* grdOnHire;
    TSecurityButton* btnCheckOnHire;
    TSecurityButton* btnSetAvailable;
    TDataGrid* grdAvailable;
    TSecurityButton* btnCheckAvailable;
    TSecurityButton* btnSetOnHire;
    QPushButton* btnDone;

private:
    TdmFixVehicleStatus* m_dm;
    std::unique_ptr<TDataSource> m_onHire, m_available;
};
