/*
 * Edits a custom nominal code mapping in a grid whose rows are grouped by site. Stored IDs are
 * turned into names for display alone, through callbacks on the columns, so the dataset keeps the
 * IDs. Cell edits and the item selector both change the dataset in memory; OK sends it on through
 * the data layer, while Cancel closes without doing so. The mapping belongs to the caller and has
 * to outlive the window.
 */
#include "AccountingInterface/UfrmNominalCodesCustom.h"

#include "AccountingInterface/uNominalCodeCustom.h"
#include "ClientCommon/uGlobalCC.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/tariffs/UfrmDescItemSelector.h"
#include "Source/tariffs/uDescItems.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QPushButton>
#include <QVBoxLayout>

TfrmNominalCodesCustom::TfrmNominalCodesCustom(TNominalCodeCustom* AMapping, QWidget* AParent)
    : TfrmToolBarForm(AParent), m_mapping(AMapping), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmNominalCodesCustom"));
    SetCaption(QStringLiteral("Custom Nominal Codes"));
    acOK = new QAction(QStringLiteral("OK"), this);
    acOK->setObjectName(QStringLiteral("acOK"));
    acCancel = new QAction(QStringLiteral("Cancel"), this);
    acCancel->setObjectName(QStringLiteral("acCancel"));
    ToolBar1->AddToolButton(acOK);
    ToolBar1->AddToolButton(acCancel);

    // Contract type names are read once into a hash, so drawing a cell costs a lookup and no
    // query. The query object is local and is freed when the constructor ends.
    std::unique_ptr<TMWClientQuery> types(QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("ContractType.LoadAll")));
    QuorvelDataLayer()->OpenQuery(types.get(), {}, true, rlkFromComment);
    for (types->First(); !types->Eof(); types->Next())
        m_contractTypes.insert(types->FieldByName(QStringLiteral("ID"))->AsInteger(),
                               types->FieldByName(QStringLiteral("CONTRACT_TYPE_NAME"))->AsString());

    grdMapping = new TDataGrid(this);
    grdMapping->setObjectName(QStringLiteral("grdMapping"));
    // The site is hidden as a column and used as the first grouping level, so its name heads a
    // group instead of repeating in the rows.
    TGridColumn* site = grdMapping->AddColumn(QStringLiteral("SITE_ID"), QStringLiteral("Site"), 120, false);
    site->OnGetDisplayText = [](TGridColumn*, int, QString& AText) { AText = GlobalCC()->GetSiteName(AText); };
    site->SetGroupIndex(0);
    TGridColumn* contract =
        grdMapping->AddColumn(QStringLiteral("CONTRACT_TYPE_ID"), QStringLiteral("Contract Type"), 190);
    contract->SetReadOnly(true);
    contract->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // An ID that is not in the hash gives an empty text. Text that is not a number is looked up as
    // 0.
    contract->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
        AText = m_contractTypes.value(AText.toInt());
    };
    grdMapping->AddColumn(QStringLiteral("DESC_ITEMS"), QStringLiteral("Desc Items"), 150)->SetReadOnly(true);
    TGridColumn* category =
        grdMapping->AddColumn(QStringLiteral("VEHICLE_CATEGORY_TYPE_ID"), QStringLiteral("Vehicle Category"), 120);
    category->SetReadOnly(true);
    // The raw category code stays on view when the lookup table is not open, has no such code or
    // lacks a DESCRIPTION field. The description is read from the record that Locate has just
    // found.
    category->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        TkbmMemTable* types = GlobalCC()->mtVehCategoryType;
        if (types->Active() && types->Locate(QStringLiteral("CATEGORY_TYPE"), AText))
            if (TField* description = types->FindField(QStringLiteral("DESCRIPTION")))
                AText = description->AsString();
    };
    grdMapping->AddColumn(QStringLiteral("NOMINAL_CODE"), QStringLiteral("Nominal Code Sales"), 150);
    grdMapping->AddColumn(QStringLiteral("NOMINAL_CODE_PURCHASE"), QStringLiteral("Nominal Code Purchase"), 150);
    grdMapping->AddColumn(QStringLiteral("TAX_CODE_CASH"), QStringLiteral("Zero Rated VAT Sales Tax Code"), 210);
    grdMapping->AddColumn(QStringLiteral("TAX_CODE_PURCHASE"), QStringLiteral("Zero Rated VAT Purchase Tax Code"), 210);
    grdMapping->AddColumn(QStringLiteral("VAT_TAX_CODE_SALES"), QStringLiteral("VAT Sales Tax Code"), 210);
    grdMapping->AddColumn(QStringLiteral("VAT_TAX_CODE_PURCHASE"), QStringLiteral("VAT Purchase Tax Code"), 210);
    grdMapping->SetEditing(true);
    m_source->SetDataSet(AMapping->GetDataset());
    grdMapping->SetDataSource(m_source.get());
    grdMapping->FullExpand();
    btnDescItems = new QPushButton(QStringLiteral("Desc Items..."), this);
    btnDescItems->setObjectName(QStringLiteral("btnDescItems"));
    auto* layout = new QVBoxLayout(this);
    // The base keeps the room of the tool bar above the layout.
    layout->setContentsMargins(9, 9, 9, 9);
    layout->addWidget(grdMapping, 1);
    layout->addWidget(btnDescItems, 0, Qt::AlignLeft);
    resize(1100, 560);
    connect(acOK, &QAction::triggered, this, [this] { OK(); });
    connect(acCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    connect(btnDescItems, &QPushButton::clicked, this, [this] { EditDescItems(); });
    connect(grdMapping, &TDataGrid::RecordDoubleClicked, this, [this] { EditDescItems(); });
}

TfrmNominalCodesCustom::~TfrmNominalCodesCustom()
{
    // Detached here because m_source is destroyed before the base deletes the grid.
    grdMapping->SetDataSource(nullptr);
}

void TfrmNominalCodesCustom::OK()
{
    try {
        // A row still being edited is posted first, because its values are not yet part of the
        // dataset's records. A failure is reported and leaves the window open, so the user can
        // correct the codes and press OK again.
        TDataSet* mapping = m_mapping->GetDataset();
        if (mapping->State() == dsEdit || mapping->State() == dsInsert)
            mapping->Post();
        QuorvelDataLayer()->ResolveDatasets({mapping});
    } catch (const std::exception& e) {
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
        return;
    }
    SetModalResult(mrOk);
}

void TfrmNominalCodesCustom::EditDescItems()
{
    TDataSet* mapping = m_mapping->GetDataset();
    if (!mapping->Active() || mapping->RecordCount() == 0)
        return;
    // The item list is loaded on first use and kept for the life of the window, so later calls
    // skip the load.
    if (!m_items) {
        m_items = TDescItemManager::GetInstance()->NewDescItem();
        m_items->LoadAllDescItems(true);
    }
    const QString chosen = SelectDescItem(m_items.get(), m_mapping->GetDescItems());
    // An unchanged choice leaves the row alone, so it does not enter edit state for nothing.
    if (chosen == m_mapping->GetDescItems())
        return;
    m_mapping->Edit();
    m_mapping->SetDescItems(chosen);
    m_mapping->Post();
}
