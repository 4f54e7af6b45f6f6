/*
 * Declares a dialog that shows rows in a grid through a data source it owns, working on a module
 * supplied by its caller.
 */
#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;
class TdmTariffs;

// "Item Category": the list of item categories.
class TfrmTariffItemCat : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmTariffItemCat(TdmTariffs* AModule, QWidget* AParent = nullptr);
    // Defined in the source file, because deleting m_source needs the complete TDataSource type.
    ~TfrmTariffItemCat() override;

    TDataGrid* grdCategories = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnDone = nullptr;

private:
    TdmTariffs* m_module;
    std::unique_ptr<TDataSource> m_source;
};
