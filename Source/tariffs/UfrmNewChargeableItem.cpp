/*
 * Edits one chargeable item through controls bound straight to the current row of the module's
 * qChargeableItems, so the form holds no copy of the data. Three further data sources feed the
 * category, charge method and tax code lookups. When to Bill is the exception: a plain combo box
 * that the constructor fills from BillAllToDate and Ok writes back. Ok closes with mrOk only once
 * the mandatory fields and the reference have passed. Neither Ok nor the Cancel handler posts or
 * cancels the row itself.
 */
#include "Source/tariffs/UfrmNewChargeableItem.h"

#include "Source/billing/uTaxCode.h"
#include "Source/tariffs/IMobileSites.h"
#include "Source/tariffs/UdmTariffs.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "vcl/Graphics.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The wanted row has to be current in qChargeableItems before the form is built, because the
// constructor ends by reading Item_Ref and BillAllToDate from it.
TfrmNewChargeableItem::TfrmNewChargeableItem(TdmTariffs* AModule, bool ANew, QWidget* AParent)
    : TfrmBaseFormClass(AParent),
      m_module(AModule),
      m_item(std::make_unique<TDataSource>()),
      m_categories(std::make_unique<TDataSource>()),
      m_methods(std::make_unique<TDataSource>()),
      m_taxCodes(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmNewChargeableItem"));
    SetCaption(QStringLiteral("Chargeable Item"));
    m_item->SetDataSet(AModule->qChargeableItems());
    m_categories->SetDataSet(AModule->qItemCatList());
    m_methods->SetDataSet(AModule->mtChargeMethod());
    m_taxCodes->SetDataSet(AModule->TaxCodes()->GetDataset());

    // Generic over the control type, so each call hands back the concrete pointer its member
    // needs.
    auto bind = [this](auto* AControl, const char* AName, const char* AField) {
        AControl->setObjectName(QString::fromLatin1(AName));
        AControl->SetDataSource(m_item.get());
        AControl->SetDataField(QString::fromLatin1(AField));
        return AControl;
    };
    edtItemRef = bind(new TDBEdit(this), "edtItemRef", "Item_Ref");
    edtItemRef->SetCharCase(ecUpperCase);
    edtItemRef->SetReadOnly(!ANew);
    edtDescription = bind(new TDBEdit(this), "edtDescription", "Description");
    cbCategory = bind(new TDBLookupComboBox(this), "cbCategory", "Category");
    cbCategory->SetListSource(m_categories.get());
    cbCategory->SetKeyField(QStringLiteral("Category"));
    cbCategory->SetListField(QStringLiteral("Category"));
    cbChargeMethod = bind(new TDBLookupComboBox(this), "cbChargeMethod", "Charge_Category");
    cbChargeMethod->SetListSource(m_methods.get());
    // The stored value and the shown one differ here: Charge_Category receives ChargeMethodID
    // while the user sees ChargeMethod. The category and tax code lookups show the very value they
    // store.
    cbChargeMethod->SetKeyField(QStringLiteral("ChargeMethodID"));
    cbChargeMethod->SetListField(QStringLiteral("ChargeMethod"));
    cbTaxCode = bind(new TDBLookupComboBox(this), "cbTaxCode", "TAX_CODE");
    cbTaxCode->SetListSource(m_taxCodes.get());
    cbTaxCode->SetKeyField(QStringLiteral("TAX_CODE_ID"));
    cbTaxCode->SetListField(QStringLiteral("TAX_CODE_ID"));
    for (TDBControl* mandatory :
         std::initializer_list<TDBControl*>{edtItemRef, edtDescription, cbCategory, cbChargeMethod, cbTaxCode})
        mandatory->SetColor(clYellow);
    cbWhenToBill = new QComboBox(this);
    cbWhenToBill->setObjectName(QStringLiteral("cbWhenToBill"));
    // The order is part of the data: index minus one is what BillAllToDate stores, so First is -1,
    // Reoccuring 0 and Last 1. Moving an entry would change the meaning of rows already stored.
    cbWhenToBill->addItems({QStringLiteral("First"), QStringLiteral("Reoccuring"), QStringLiteral("Last")});
    edtFixedPrice = bind(new TDBEdit(this), "edtFixedPrice", "FIXED_PRICE");
    chkInspectable = bind(new TDBCheckBox(this), "chkInspectable", "INSPECTABLE_ITEM");
    chkInspectable->setText(QStringLiteral("Inspectable"));
    // Inspections come with the mobile service of the signed-in site.
    IMobileSites* mobile = TUIManagerRegistry::Find<IMobileSites>();
    // A null result from Find hides the box too. It stays bound to INSPECTABLE_ITEM even when it
    // is hidden.
    chkInspectable->setVisible(mobile && mobile->IsSiteMobileEnabled(QString()));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmNewChargeableItem::Ok);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelp(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Item Ref"), edtItemRef);
    form->addRow(QStringLiteral("Description"), edtDescription);
    form->addRow(QStringLiteral("Category"), cbCategory);
    form->addRow(QStringLiteral("Charge Method"), cbChargeMethod);
    form->addRow(QStringLiteral("Tax Code (Band 1)"), cbTaxCode);
    form->addRow(QStringLiteral("When to Bill"), cbWhenToBill);
    form->addRow(QStringLiteral("Fixed Price (used for Sundry Invoicing)"), edtFixedPrice);
    form->addRow(QString(), chkInspectable);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    TMWClientQuery* item = AModule->qChargeableItems();
    // Ok compares against this value, so an existing item is not reported as a duplicate of
    // itself.
    m_shownItemRef = ANew ? QString() : item->FieldByName(QStringLiteral("Item_Ref"))->AsString();
    // Turns the stored value back into an index: -1 gives 0, 0 gives 1 and 1 gives 2. Values
    // outside that range land on the nearest end, so a stored 5 shows as Last, and Ok would then
    // write it back as 1.
    cbWhenToBill->setCurrentIndex(qBound(0, item->FieldByName(QStringLiteral("BillAllToDate"))->AsInteger() + 1, 2));
}

TfrmNewChargeableItem::~TfrmNewChargeableItem()
{
    // The controls are child widgets, destroyed by the base class after the unique_ptr members
    // have already freed the data sources. Detaching them here keeps a control from reaching a
    // source that is gone.
    for (TDBControl* control : std::initializer_list<TDBControl*>{
             edtItemRef, edtDescription, cbCategory, cbChargeMethod, cbTaxCode, edtFixedPrice, chkInspectable})
        control->SetDataSource(nullptr);
}

void TfrmNewChargeableItem::Ok()
{
    TMWClientQuery* item = m_module->qChargeableItems();
    // Moves text still pending in a bound control into the row. This has to come before the
    // checks, or a value typed just before OK could be missed by them.
    item->UpdateRecord();
    item->FieldByName(QStringLiteral("BillAllToDate"))->SetAsInteger(cbWhenToBill->currentIndex() - 1);
    if (!CheckMandatoryFields())
        return;
    const QString ref = item->FieldByName(QStringLiteral("Item_Ref"))->AsString();
    // For a new item m_shownItemRef is empty, so any typed reference is looked up; an existing
    // item with its reference unchanged skips the lookup. On a match the form stays open with the
    // focus on the reference.
    if (ref != m_shownItemRef && m_module->ChargeableItemExists(ref)) {
        ShowInformation(QStringLiteral("Item Ref already exist"));
        edtItemRef->setFocus();
        return;
    }
    SetModalResult(mrOk);
}
