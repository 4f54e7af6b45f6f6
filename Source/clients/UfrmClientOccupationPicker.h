#pragma once

#include "UfrmClientListPicker.h"

// "Occupation": picks an occupation of the data module's list; each change of the search
// text moves to the first occupation that begins with it.
class TfrmClientOccuaptionPicker : public TfrmClientListPicker
{
    Q_OBJECT
public:
    explicit TfrmClientOccuaptionPicker(TdmClient* ADataModule, QWidget* AParent = nullptr);

    TDataGrid* grdOccupations = nullptr;
};
