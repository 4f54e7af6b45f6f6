#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QLineEdit;
class TDataGrid;
class TDataSource;
class TdmClient;

// "Occupation": picks an occupation of the data module's list; each change of the search
// text moves to the first occupation that begins with it.
class TfrmClientOccuaptionPicker : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmClientOccuaptionPicker(TdmClient* ADataModule, QWidget* AParent = nullptr);
    ~TfrmClientOccuaptionPicker() override;

    QLineEdit* edtSearch = nullptr;
    TDataGrid* grdOccupations = nullptr;

private:
    std::unique_ptr<TDataSource> m_source;
};
