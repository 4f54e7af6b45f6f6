#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;
class TdmTariffs;

// "Chargeable Items": the list of chargeable items with the way to their editor, the item
// categories and the nominal codes.
class TfrmTariffChargeableItems : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmTariffChargeableItems(TdmTariffs* AModule, QWidget* AParent = nullptr);
    ~TfrmTariffChargeableItems() override;

    // "First" for -1, "Reoccuring" for 0, "Last" for any other value.
    static QString WhenToBillText(int AValue);

    void NewItem();
    void ViewItem();

    TDataGrid* grdItems = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnView = nullptr;
    QPushButton* btnItemCategory = nullptr;
    QPushButton* btnNominalCodes = nullptr;
    QPushButton* btnDone = nullptr;

private:
    void Reopen();

    TdmTariffs* m_module;
    std::unique_ptr<TDataSource> m_source;
};
