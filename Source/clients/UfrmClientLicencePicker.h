#pragma once

#include "UfrmClientListPicker.h"

// "Licence Picker": picks a licence type of the data module's list.
class TfrmClientLicencePicker : public TfrmClientListPicker
{
    Q_OBJECT
public:
    explicit TfrmClientLicencePicker(TdmClient* ADataModule, QWidget* AParent = nullptr);

    // The search box is shown as on the other pickers; it does not search.
    TDataGrid* grdLicenceTypes = nullptr;
};
