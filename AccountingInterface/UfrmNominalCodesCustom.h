#pragma once

#include "Source/security/UfrmToolBarForm.h"

#include <QHash>

#include <memory>

class QAction;
class QPushButton;
class TDataSource;
class TDescItem;
class TNominalCodeCustom;

// "Custom Nominal Codes": the rental items' codes by site, contract type and vehicle category.
class TfrmNominalCodesCustom : public TfrmToolBarForm
{
    Q_OBJECT
public:
    TfrmNominalCodesCustom(TNominalCodeCustom* AMapping, QWidget* AParent = nullptr);
    ~TfrmNominalCodesCustom() override;

    // Saves the mapping in one transaction and closes with OK.
    void OK();
    // The chargeable-item selector over the focused row's item refs.
    void EditDescItems();
    QString ContractTypeName(int AID) const { return m_contractTypes.value(AID); }

    TDataGrid* grdMapping;
    QAction *acOK, *acCancel;
    QPushButton* btnDescItems;

private:
    TNominalCodeCustom* m_mapping;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TDescItem> m_items;
    QHash<int, QString> m_contractTypes;
};
