/*
 * Collects a percentage increase per chargeable item in a memory table owned by the caller.
 * Execute loads the items of a rate, FillItems turns them into rows, and ShowIncreases runs the
 * dialog on them and then trims the table. The table is the real result: after OK it holds just
 * the rows with an increase, and after Cancel it is empty.
 */
#include "Source/tariffs/UfrmTariffCopyTariffItemsIncrease.h"

#include "Source/tariffs/uDescItems.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/Variants.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTariffCopyTariffItemsIncrease::TfrmTariffCopyTariffItemsIncrease(QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmTariffCopyTariffItemsIncrease"));
    SetCaption(QStringLiteral("Increase Tariff Item Values"));
    resize(520, 360);
    grdIncreases = new TDataGrid(this);
    grdIncreases->setObjectName(QStringLiteral("grdIncreases"));
    TGridColumn* ref = grdIncreases->AddColumn(QStringLiteral("ITEM_REF"), QStringLiteral("Item Ref"), 90);
    ref->SetReadOnly(true);
    ref->SetSortOrder(soAscending);
    grdIncreases->AddColumn(QStringLiteral("DESC_ITEM_DESCRIPTION"), QStringLiteral("Description"), 240)
        ->SetReadOnly(true);
    grdIncreases->AddColumn(QStringLiteral("PERCENT_INCREASE"), QStringLiteral("Percent Increase"), 110);
    grdIncreases->SetDataSource(m_source.get());
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    SetModalResultOnClick(btnOK, mrOk);
    SetModalResultOnClick(btnCancel, mrCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdIncreases, 1);
    layout->addLayout(buttons);
}

TfrmTariffCopyTariffItemsIncrease::~TfrmTariffCopyTariffItemsIncrease()
{
    // The grid is deleted after m_source, so it is detached while the source still exists.
    grdIncreases->SetDataSource(nullptr);
}

int TfrmTariffCopyTariffItemsIncrease::Execute(const QString& ARateCode, TkbmMemTable* ATable)
{
    // The items live only for this call, which is enough because FillItems copies the values it
    // needs into the table.
    std::unique_ptr<TDescItem> items = TDescItemManager::GetInstance()->NewDescItem();
    items->LoadDescItemsByTariffRate(ARateCode);
    FillItems(items.get(), ATable);
    return ShowIncreases(ATable);
}

void TfrmTariffCopyTariffItemsIncrease::FillItems(TDescItem* AItems, TkbmMemTable* ATable)
{
    if (!ATable)
        throw EfrmTariffCopyTariffItemsIncrease(QStringLiteral("ATariffCopyTariffItemsValuesMemTable cannot be nil"));
    if (!ATable->Active())
        ATable->Open();
    // Clears rows of an earlier run, so filling the same table twice does not list items twice.
    ATable->EmptyTable();
    for (AItems->First(); !AItems->Eof(); AItems->Next()) {
        ATable->Append();
        ATable->FieldByName(QStringLiteral("ITEM_REF"))->SetAsString(AItems->GetPkey());
        ATable->FieldByName(QStringLiteral("DESC_ITEM_DESCRIPTION"))->SetAsString(AItems->GetDescription());
        // Null marks an item nobody has given a percentage, and DropUnchangedItems treats it like
        // 0.
        ATable->FieldByName(QStringLiteral("PERCENT_INCREASE"))->SetValue(Null());
        ATable->Post();
    }
    ATable->First();
}

int TfrmTariffCopyTariffItemsIncrease::ShowIncreases(TkbmMemTable* ATable)
{
    m_source->SetDataSet(ATable);
    const int result = ShowModal();
    // Detached before the clean-up, so the grid does not follow the deletions and the form keeps
    // no link to the caller's table.
    m_source->SetDataSet(nullptr);
    // The row being typed in may still be in edit or insert state when the dialog closes. OK posts
    // it so that the last percentage counts; otherwise it is discarded.
    if (ATable->State() == dsEdit || ATable->State() == dsInsert) {
        if (result == mrOk)
            ATable->Post();
        else
            ATable->Cancel();
    }
    if (result == mrOk)
        DropUnchangedItems(ATable);
    else
        ATable->EmptyTable();
    return result;
}

void TfrmTariffCopyTariffItemsIncrease::DropUnchangedItems(TkbmMemTable* ATable)
{
    ATable->First();
    while (!ATable->Eof()) {
        TField* increase = ATable->FieldByName(QStringLiteral("PERCENT_INCREASE"));
        // Delete leaves the cursor on the following row, so Next is called only for a row that is
        // kept; calling it after Delete as well would skip one. With 5, Null, 0 and 3, the middle
        // two go and 5 and 3 remain. A negative percentage is kept.
        if (increase->IsNull() || increase->AsFloat() == 0)
            ATable->Delete();
        else
            ATable->Next();
    }
    ATable->First();
}
