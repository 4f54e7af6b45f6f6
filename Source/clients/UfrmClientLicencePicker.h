#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QLineEdit;
class TDataGrid;
class TDataSource;
class TdmClient;

// "Licence Picker": picks a licence type of the data module's list.
class TfrmClientLicencePicker : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmClientLicencePicker(TdmClient* ADataModule, QWidget* AParent = nullptr);
    ~TfrmClientLicencePicker() override;

    // Shown as on the other pickers; it does not search.
    QLineEdit* edtSearch = nullptr;
    TDataGrid* grdLicenceTypes = nullptr;

private:
    std::unique_ptr<TDataSource> m_source;
};
