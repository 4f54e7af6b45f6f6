#pragma once

#include "Common/qmExceptions.h"
#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;
class TDescItem;
class TkbmMemTable;

VCL_DECLARE_EXCEPTION(EfrmTariffCopyTariffItemsIncrease, Exception)

// "Increase Tariff Item Values": a percentage per chargeable item of a rate's tariffs.
class TfrmTariffCopyTariffItemsIncrease : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmTariffCopyTariffItemsIncrease(QWidget* AOwner = nullptr);
    ~TfrmTariffCopyTariffItemsIncrease() override;

    // The items of the rate's tariffs into ATable, then the dialog; its modal result.
    int Execute(const QString& ARateCode, TkbmMemTable* ATable);
    // Empties the table and appends one row per item, PERCENT_INCREASE Null.
    static void FillItems(TDescItem* AItems, TkbmMemTable* ATable);
    // OK keeps the rows with an increase other than Null and 0; Cancel empties the table.
    int ShowIncreases(TkbmMemTable* ATable);
    static void DropUnchangedItems(TkbmMemTable* ATable);

    TDataGrid* grdIncreases = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    std::unique_ptr<TDataSource> m_source;
};
