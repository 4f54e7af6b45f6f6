#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QLabel;
class QPushButton;
class QSpinBox;
class TDataGrid;
class TDataSource;
class TEdit;
class TdmABICodes;

// "ABI Vehicle Picker": looks a model up by name and year and puts its code into the vehicle.
class TfrmVehicleABI : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmVehicleABI(TdmABICodes* ADataModule, QWidget* AOwner = nullptr);
    ~TfrmVehicleABI() override;

    // The year is the current one less five; the model box takes the focus.
    void Prepare(int ACurrentYear);
    // False, with the warning shown, when the text is too short to search.
    bool Search();
    // Asks, then copies the code of the current row into the vehicle and closes.
    void Select();

    TEdit* edtModel;
    QSpinBox* seYear;
    QPushButton* btnSearch;
    QPushButton* btnSelect;
    QPushButton* btnCancel;
    TDataGrid* grdABI;
    QLabel* lblStatus;
    QLabel* pnlRefine;

private:
    TdmABICodes* m_dm;
    std::unique_ptr<TDataSource> m_source;
};

// Registers the picker as the form of TdmABICodes.
void RegisterVehicleABIForm();
