#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QComboBox;
class QPushButton;
class TDBCheckBox;
class TDBEdit;
class TDBLookupComboBox;
class TDataSource;
class TdmTariffs;

// "Chargeable Item": edits the current row of the module's qChargeableItems.
class TfrmNewChargeableItem : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // ANew: the item reference can be typed; otherwise it is read-only.
    TfrmNewChargeableItem(TdmTariffs* AModule, bool ANew, QWidget* AParent = nullptr);
    ~TfrmNewChargeableItem() override;

    // Writes When to Bill, checks the mandatory fields and a new reference; closes with OK.
    void Ok();

    TDBEdit* edtItemRef = nullptr;
    TDBEdit* edtDescription = nullptr;
    TDBLookupComboBox* cbCategory = nullptr;
    TDBLookupComboBox* cbChargeMethod = nullptr;
    TDBLookupComboBox* cbTaxCode = nullptr;
    QComboBox* cbWhenToBill = nullptr;
    TDBEdit* edtFixedPrice = nullptr;
    TDBCheckBox* chkInspectable = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

private:
    TdmTariffs* m_module;
    QString m_shownItemRef;
    std::unique_ptr<TDataSource> m_item, m_categories, m_methods, m_taxCodes;
};
