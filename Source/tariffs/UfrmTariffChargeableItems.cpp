/*
 * Lists the chargeable items in a read-only grid and leaves all editing to the module. The grid
 * reads qryDescItems, while the item editor works on the separate qChargeableItems, so an edit
 * does not show up in the list by itself. NewItem and ViewItem therefore both call
 * EditChargeableItem and then Reopen. The remaining buttons lead to the item categories, also
 * through the module, and to the nominal codes, through the UI manager registry.
 */
#include "Source/tariffs/UfrmTariffChargeableItems.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/tariffs/INominalCodesUIManager.h"
#include "Source/tariffs/UdmTariffs.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTariffChargeableItems::TfrmTariffChargeableItems(TdmTariffs* AModule, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_module(AModule), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmTariffChargeableItems"));
    SetCaption(QStringLiteral("Chargeable Items"));
    resize(760, 420);
    grdItems = new TDataGrid(this);
    grdItems->setObjectName(QStringLiteral("grdItems"));
    grdItems->SetEditing(false);
    grdItems->AddColumn(QStringLiteral("Item_Ref"), QStringLiteral("Item Ref"));
    grdItems->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"));
    grdItems->AddColumn(QStringLiteral("Category"), QStringLiteral("Category"));
    grdItems->AddColumn(QStringLiteral("Charge_Category"), QStringLiteral("Charge Method"));
    grdItems->AddColumn(QStringLiteral("TAX_CODE"), QStringLiteral("Tax Code (Band 1)"));
    grdItems->AddColumn(QStringLiteral("Upto_NoDays1"), QStringLiteral("Max Days (Band 1)"));
    grdItems->AddColumn(QStringLiteral("BillAllToDate"), QStringLiteral("When To Bill"))->OnGetDisplayText =
        [](TGridColumn*, int, QString& AText) {
            // Only the displayed text is replaced; the field keeps its number. Empty text is left
            // alone because toInt would turn it into 0 and the cell would read Reoccuring.
            if (!AText.isEmpty())
                AText = WhenToBillText(AText.toInt());
        };
    grdItems->AddColumn(QStringLiteral("FIXED_PRICE"), QStringLiteral("Fixed Price"));
    m_source->SetDataSet(AModule->qryDescItems());
    grdItems->SetDataSource(m_source.get());
    connect(grdItems, &TDataGrid::RecordDoubleClicked, this, &TfrmTariffChargeableItems::ViewItem);

    auto button = [this](const char* AName, const char* ACaption) {
        auto* b = new QPushButton(QString::fromLatin1(ACaption), this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    btnNew = button("btnNew", "New");
    btnView = button("btnView", "View");
    btnItemCategory = button("btnItemCategory", "Item Category");
    btnNominalCodes = button("btnNominalCodes", "Nominal Codes");
    btnDone = button("btnDone", "Done");
    connect(btnNew, &QPushButton::clicked, this, &TfrmTariffChargeableItems::NewItem);
    connect(btnView, &QPushButton::clicked, this, &TfrmTariffChargeableItems::ViewItem);
    connect(btnItemCategory, &QPushButton::clicked, this, [this] { m_module->ShowItemCategoriesWindow(); });
    connect(btnNominalCodes, &QPushButton::clicked, this, [] {
        // The registry may have no nominal codes manager, in which case the user gets a message
        // instead of the window.
        if (INominalCodesUIManager* nominal = TUIManagerRegistry::Find<INominalCodesUIManager>())
            nominal->ShowNominalCodes();
        else
            ShowInformation(QStringLiteral("Nominal Codes is not available yet"));
    });
    connect(btnDone, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnNew, btnView, btnItemCategory, btnNominalCodes})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdItems, 1);
    layout->addLayout(buttons);
}

TfrmTariffChargeableItems::~TfrmTariffChargeableItems()
{
    // m_source is freed before the base class deletes the grid, so the grid has to let go of it
    // here.
    grdItems->SetDataSource(nullptr);
}

// The labels match the When to Bill list of the item editor, which stores its index minus one.
// Last is therefore saved as 1, but any other number, such as 7, reads as Last too.
QString TfrmTariffChargeableItems::WhenToBillText(int AValue)
{
    if (AValue == -1)
        return QStringLiteral("First");
    if (AValue == 0)
        return QStringLiteral("Reoccuring");
    return QStringLiteral("Last");
}

void TfrmTariffChargeableItems::NewItem()
{
    // The outcome of the editor is not looked at, so the list is fetched again even after a
    // cancel.
    m_module->EditChargeableItem(TdmTariffs::emNew);
    Reopen();
}

void TfrmTariffChargeableItems::ViewItem()
{
    // Opens the item for editing, despite the name. Only the mode is passed, so the module has to
    // find the item from its own state.
    m_module->EditChargeableItem(TdmTariffs::emEdit);
    Reopen();
}

void TfrmTariffChargeableItems::Reopen()
{
    TMWClientQuery* list = m_module->qryDescItems();
    // Closed first so that OpenQuery fetches the rows afresh. The dataset object stays the same,
    // so the grid needs no new binding.
    list->Close();
    QuorvelDataLayer()->OpenQuery(list, {}, true, rlkFromComment);
}
