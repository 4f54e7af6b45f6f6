/*
 * Edits a rate card: header fields, a grid of daily prices and a grid of prices for specific
 * periods. Open attaches the caller's datasets, loads the card's records and copies them into two
 * in-memory tables, which the grids show. Edits stay in those tables until WriteGridToRecords
 * rebuilds the item and price records from them, which happens before saving and before a dialog
 * that needs current records. m_internal marks writes made by the form itself, so edit rules and
 * totals react to the user alone. Once m_published is set, the card is read-only except for the
 * quote ticks.
 */
#include "Source/tariffs/fKTNTariff.h"

#include "Common/qmSecurityAction.h"
#include "Common/qmSecurityManager.h"
#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Pricing/uKTNTariffPriceAmountInterpreter.h"
#include "Pricing/uKTNTariffPriceCalculator.h"
#include "Source/tariffs/UfrmKTNTariffPeriodList.h"
#include "Source/tariffs/fKTNGroupedItems.h"
#include "Source/tariffs/fKTNTariffQuote.h"
#include "Source/tariffs/uDescItems.h"
#include "Source/tariffs/uKTNItems.h"
#include "Source/tariffs/uKTNTariff.h"
#include "Source/tariffs/uKTNTariffManager.h"
#include "Source/tariffs/uKTNUpload_ServiceHelper.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/DataGridParts.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "vcl/StringList.h"
#include "vcl/Variants.h"

#include <QAction>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Field names of the in-memory tables. The same constants find the grid columns, so table and grid
// must both use them.
const QString fQuote = QStringLiteral("QUOTE");
const QString fGroup = QStringLiteral("KTN_GROUP");
const QString fQuorvelGroups = QStringLiteral("QUORVEL_GROUPS");
const QString fItem = QStringLiteral("TARIFF_ITEM");
const QString fFiveDay = QStringLiteral("FIVE_DAY");
const QString fDefault = QStringLiteral("DEFAULT_ITEM");
const QString fGroupIndex = QStringLiteral("GROUP_INDEX");
// Item references with rules of their own: RENT keeps its default tick as it is, and KTN_ADJ rows
// hold percentages that the user cannot edit.
const QString Rent = QStringLiteral("RENT");
const QString KtnAdj = QStringLiteral("KTN_ADJ");

// Names the hidden amount that belongs to a day cell: day 3 gives "T3".
QString TotalField(int ADay)
{
    return QStringLiteral("T%1").arg(ADay);
}

// Only -1 counts as ticked; null, 0 and 1 do not. Ticks therefore have to be written as -1.
bool IsTrue(TField* AField)
{
    return !AField->IsNull() && AField->AsInteger() == -1;
}

// Rows changed since the dataset was loaded, or an edit under way.
bool HasPendingChanges(TDataSet* ADataSet)
{
    if (!ADataSet || !ADataSet->Active())
        return false;
    if (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert)
        return true;
    // Only a TkbmMemTable can report its change count here; another kind of dataset counts as
    // unchanged unless it is being edited.
    auto* table = dynamic_cast<TkbmMemTable*>(ADataSet);
    return table && table->ChangeCount() > 0;
}

// Posts only in edit or insert state and accepts null, since the specific table does not exist
// until FillSpecificGrid has run.
void PostPending(TDataSet* ADataSet)
{
    if (ADataSet && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert))
        ADataSet->Post();
}

// Delete moves on to a remaining row, so the loop ends when none are left. A caller that means the
// whole table must clear its filters first.
void DeleteAllRows(TDataSet* ADataSet)
{
    ADataSet->First();
    while (!ADataSet->IsEmpty())
        ADataSet->Delete();
}

// Selects a catalogued query as the object's dataset with its parameter set, unopened.
TMWClientQuery* PrepareNamed(TQuorvelBusinessObject* AObject, const QString& AQuery, const QVariant& AParam)
{
    TQuorvelDataProvider* p = AObject->GetDataProvider();
    auto* q = qobject_cast<TMWClientQuery*>(p->SelectDataset(AQuery, QString(), false));
    // Only the first parameter is set. An invalid variant, or a query without parameters, leaves
    // the query as selected.
    if (q && AParam.isValid() && !q->Params().isEmpty())
        q->Params()[0].Value = AParam;
    return q;
}

// One scope in which the form writes grid rows itself: no edit rules, no recalculation.
class TInternalEdit
{
public:
    // A counter rather than a flag lets scopes nest: leaving an inner one goes from 2 to 1, and
    // the form still counts as writing. The destructor also runs when an exception leaves the
    // scope.
    explicit TInternalEdit(int& ADepth) : m_depth(ADepth) { ++m_depth; }
    ~TInternalEdit() { --m_depth; }

private:
    int& m_depth;
};

} // namespace

// Builds the controls and the daily table, whose columns are the same for each card. No card is
// attached yet; that is the job of Open. The specific grid gets no columns here, because they
// depend on the card's periods.
TfrmKTNTariff::TfrmKTNTariff(QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_items(TKTNTariffManager::GetInstance()->NewTariffItem()),
      m_prices(TKTNTariffManager::GetInstance()->NewTariffItemPrice()),
      m_groupItems(TKTNTariffManager::GetInstance()->NewTariffGroupItems()),
      m_rateCardPeriods(TKTNTariffManager::GetInstance()->NewTariffSpecificPeriods()),
      m_allPeriods(TKTNTariffManager::GetInstance()->NewSpecificPeriods()),
      m_ktnItems(TKTNItemManager::GetInstance()->NewItem()),
      m_descItems(std::make_unique<TDescItem>()),
      m_acrissGroups(std::make_unique<TQuorvelBusinessObject>()),
      m_dailyRows(std::make_unique<TkbmMemTable>()),
      m_cardSource(std::make_unique<TDataSource>()),
      m_rateSource(std::make_unique<TDataSource>()),
      m_regionSource(std::make_unique<TDataSource>()),
      m_dailySource(std::make_unique<TDataSource>()),
      m_specificSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmKTNTariff"));
    SetCaption(QStringLiteral("Rate Card"));
    resize(1400, 640);

    auto action = [this](const char* AName, const QString& ACaption, const QString& AHint = QString()) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        if (!AHint.isEmpty())
            a->setToolTip(AHint);
        return a;
    };
    actPublishTariff = new TqmSecurityAction(this);
    actPublishTariff->setObjectName(QStringLiteral("actPublishTariff"));
    actPublishTariff->setText(QStringLiteral("&Publish"));
    actPublishTariff->setToolTip(QStringLiteral("Publish and Save Tariff"));
    actPublishTariff->SetForceSecurity(true);
    actPublishTariff->SetForceAudit(true);
    actSave = action("actSave", QStringLiteral("&Save"));
    actCancel = action("actCancel", QStringLiteral("&Cancel"));
    actGroupedItems = action("actGroupedItems", QStringLiteral("Rate Card &Items"), QStringLiteral("Grouped Items"));
    actSpecificPeriods = action("actSpecificPeriods", QStringLiteral("&Specific Periods"));
    actQuote = action("actQuote", QStringLiteral("&Quote"));
    actExpandDailyGroups = action("actExpandDailyGroups", QStringLiteral("&Expand Groups"));
    actCollapseDailyGroups = action("actCollapseDailyGroups", QStringLiteral("&Collapse Groups"));
    actExpandSpecificGroups = action("actExpandSpecificGroups", QStringLiteral("&Expand Groups"));
    actCollapseSpecificGroups = action("actCollapseSpecificGroups", QStringLiteral("&Collapse Groups"));
    // Toolbar clicks trigger the action directly, so the rights check is made here.
    connect(actPublishTariff, &QAction::triggered, this, [this] {
        if (actPublishTariff->CheckSecurity() && !SecurityManager()->HasAccess(actPublishTariff))
            return;
        Publish();
    });
    // If Save throws, CloseEditor is not reached and the editor stays open with the user's input.
    connect(actSave, &QAction::triggered, this, [this] {
        Save();
        CloseEditor(mrOk);
    });
    connect(actCancel, &QAction::triggered, this, [this] { CloseEditor(mrCancel); });
    // The lambda makes the call with its default argument. Connecting the method directly would
    // pass the signal's checked flag, false for this action, as AWriteGrid, and the grids would
    // not be written back.
    connect(actGroupedItems, &QAction::triggered, this, [this] { ShowGroupedItems(); });
    connect(actSpecificPeriods, &QAction::triggered, this, [this] { ShowSpecificPeriods(); });
    connect(actQuote, &QAction::triggered, this, &TfrmKTNTariff::ShowQuote);
    connect(actExpandDailyGroups, &QAction::triggered, this, [this] { ExpandGroups(grdDaily); });
    connect(actCollapseDailyGroups, &QAction::triggered, this, [this] { CollapseGroups(grdDaily); });
    connect(actExpandSpecificGroups, &QAction::triggered, this, [this] { ExpandGroups(grdSpecific); });
    connect(actCollapseSpecificGroups, &QAction::triggered, this, [this] { CollapseGroups(grdSpecific); });

    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    for (QAction* a : {static_cast<QAction*>(actPublishTariff), actSave, actCancel})
        tbActions->AddToolButton(a);
    // Kept in a member so that ApplyState can hide it together with the actions next to it.
    sepActions = tbActions->addSeparator();
    for (QAction* a : {actGroupedItems, actSpecificPeriods, actQuote})
        tbActions->AddToolButton(a);

    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    m_cardSource->SetDataSet(nullptr);
    cboRate = new TDBLookupComboBox(pnlHeader);
    cboRate->setObjectName(QStringLiteral("cboRate"));
    // Each lookup box has two sources: the card's field it writes, and the list it picks from.
    // Both stay without a dataset until Open.
    cboRate->SetDataSource(m_cardSource.get());
    cboRate->SetDataField(QStringLiteral("TARIFF_RATE_PKEY"));
    cboRate->SetListSource(m_rateSource.get());
    cboRate->SetKeyField(QStringLiteral("TARIFF_RATE_PKEY"));
    cboRate->SetListField(QStringLiteral("NAME"));
    cboRegion = new TDBLookupComboBox(pnlHeader);
    cboRegion->setObjectName(QStringLiteral("cboRegion"));
    cboRegion->SetDataSource(m_cardSource.get());
    cboRegion->SetDataField(QStringLiteral("REGION_ID"));
    cboRegion->SetListSource(m_regionSource.get());
    cboRegion->SetKeyField(QStringLiteral("REGION_PKEY"));
    cboRegion->SetListField(QStringLiteral("REGION_NAME"));
    // The name and the start date are not bound to the card. Open fills them, Save writes them
    // back, and HasChanges has to compare them itself.
    edtName = new TEdit(pnlHeader);
    edtName->setObjectName(QStringLiteral("edtName"));
    dtpStartDate = new TDateTimePicker(pnlHeader);
    dtpStartDate->setObjectName(QStringLiteral("dtpStartDate"));
    edtXsNoCdw = new TDBEdit(pnlHeader);
    edtXsNoCdw->setObjectName(QStringLiteral("edtXsNoCdw"));
    edtXsNoCdw->SetDataSource(m_cardSource.get());
    edtXsNoCdw->SetDataField(QStringLiteral("INS_XS_NOCDW"));
    edtXsWithCdw = new TDBEdit(pnlHeader);
    edtXsWithCdw->setObjectName(QStringLiteral("edtXsWithCdw"));
    edtXsWithCdw->SetDataSource(m_cardSource.get());
    edtXsWithCdw->SetDataField(QStringLiteral("INS_XS_WITHCDW"));
    for (QWidget* mandatory : std::initializer_list<QWidget*>{cboRate, cboRegion, edtName})
        SetControlColor(mandatory, clYellow);
    // eventFilter follows the focus of these three to propose a name and to notice when the user
    // types one.
    for (QWidget* watched : std::initializer_list<QWidget*>{cboRate, cboRegion, edtName})
        watched->installEventFilter(this);
    auto* header = new QHBoxLayout(pnlHeader);
    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Rate"), cboRate);
    left->addRow(QStringLiteral("Region"), cboRegion);
    auto* middle = new QFormLayout;
    middle->addRow(QStringLiteral("Name"), edtName);
    middle->addRow(QStringLiteral("Start Date"), dtpStartDate);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("XS No CDW"), edtXsNoCdw);
    right->addRow(QStringLiteral("XS with CDW"), edtXsWithCdw);
    header->addLayout(left);
    header->addLayout(middle);
    header->addLayout(right);
    header->addStretch(1);

    // Daily rows: the fixed columns, the 29 day cells and, hidden, each row's share of the
    // footer totals.
    TkbmMemTable* daily = m_dailyRows.get();
    // The fields must be defined before the table is opened. Day cells are text, so the amounts a
    // footer can add up need fields of their own.
    daily->FieldDefs().Add(fQuote, ftInteger);
    daily->FieldDefs().Add(fGroup, ftString, 38);
    daily->FieldDefs().Add(fQuorvelGroups, ftString, 255);
    daily->FieldDefs().Add(fItem, ftString, 10);
    daily->FieldDefs().Add(fFiveDay, ftInteger);
    daily->FieldDefs().Add(fDefault, ftInteger);
    daily->FieldDefs().Add(fGroupIndex, ftInteger);
    for (int d = 1; d <= MaxDays; ++d)
        daily->FieldDefs().Add(DayField(d), ftString, 20);
    for (int d = 1; d <= MaxDays; ++d)
        daily->FieldDefs().Add(TotalField(d), ftCurrency);
    daily->Open();
    // Text typed into a day cell goes through PriceCellSet, which checks it before storing it.
    for (int d = 1; d <= MaxDays; ++d)
        daily->FieldByName(DayField(d))->OnSetText = [this](TField* AField, const QString& AText) {
            PriceCellSet(m_dailyRows.get(), AField, AText, true);
        };
    for (const QString& name : {fFiveDay, fDefault})
        daily->FieldByName(name)->OnChange = [this](TField*) {
            if (m_internal == 0)
                m_gridEdited = true;
        };
    // A quote tick is only noted here and dealt with once the row is posted. It does not set
    // m_gridEdited, because the tick is not part of the stored card.
    daily->FieldByName(fQuote)->OnChange = [this](TField*) {
        if (m_internal == 0)
            m_quoteChanged = true;
    };
    daily->AfterPost = [this](TDataSet*) { DailyRowPosted(); };
    m_dailySource->SetDataSet(daily);

    // Shades the fixed columns by group block, so neighbouring blocks can be told apart; price
    // cells stay white. The block for all groups has index 1 and is silver, the next has index 2
    // and is white, and so on.
    auto paintBlocks = [](TDataGrid* AGrid, TGridBand* AFixed) {
        AGrid->OnGetCellStyle = [AGrid, AFixed](const TGridCellInfo& ACell, TColor& ABackground, TColor& AText,
                                                QFont&) {
            if (ACell.Record < 0 || !ACell.Column)
                return;
            AText = clBlack;
            ABackground = clWhite;
            if (ACell.Column->Band() != AFixed)
                return;
            const int index = AGrid->CellValue(ACell.Record, AGrid->ColumnForField(fGroupIndex)).toInt();
            if (index % 2 == 1)
                ABackground = clSilver;
        };
    };

    grdDaily = new TDataGrid(this);
    grdDaily->setObjectName(QStringLiteral("grdDaily"));
    grdDaily->SetDataSource(m_dailySource.get());
    grdDaily->SetFooterVisible(true);
    grdDaily->SetFilterRowVisible(false);
    // Header clicks are switched off for both grids; the rows keep the group and item order set up
    // here.
    grdDaily->Header()->setSectionsClickable(false);
    {
        TGridBand* fixed = grdDaily->AddBand(QString());
        TGridBand* days = grdDaily->AddBand(QString());
        TGridColumn* quote = grdDaily->AddColumn(fQuote, QStringLiteral("Quote"), 45);
        quote->SetKind(gckCheckBox);
        TGridColumn* group = grdDaily->AddColumn(fGroup, QStringLiteral("KTN Group"), 80, false);
        group->SetGroupIndex(0);
        grdDaily->AddColumn(fQuorvelGroups, QStringLiteral("Quorvel Groups"), 110)->SetReadOnly(true);
        TGridColumn* item = grdDaily->AddColumn(fItem, QStringLiteral("Tariff Item"), 160);
        item->SetReadOnly(true);
        item->SetSortOrder(soAscending);
        // Replaces the reference by its description for display only. The cell value stays the
        // reference, which CanEditCell compares, and an unknown reference is shown as it is.
        item->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
            const QVariant description = m_descItems->IsActive() ? m_descItems->GetDataset()->Lookup(
                                             QStringLiteral("Item_Ref"), AText, QStringLiteral("Description"))
                                                                 : QVariant();
            if (!VarIsNull(description) && description.isValid())
                AText = description.toString();
        };
        grdDaily->AddColumn(fFiveDay, QStringLiteral("5 day"), 45)->SetKind(gckCheckBox);
        grdDaily->AddColumn(fDefault, QStringLiteral("Default"), 50)->SetKind(gckCheckBox);
        // Never visible; it is there so that the painting code can read the block number through
        // the grid.
        grdDaily->AddColumn(fGroupIndex, QString(), 0, false)->SetReadOnly(true);
        for (TGridColumn* c : {quote, group, item})
            c->SetBand(fixed);
        for (const QString& f : {fQuorvelGroups, fFiveDay, fDefault, fGroupIndex})
            grdDaily->ColumnForField(f)->SetBand(fixed);
        for (int d = 1; d <= MaxDays; ++d) {
            TGridColumn* c = grdDaily->AddColumn(DayField(d), QString::number(d), 30);
            c->SetBand(days);
            // The footer under a day sums the hidden amounts, not the texts shown: day 4 adds up
            // "T4" over the rows.
            grdDaily->AddFooterSummary(c->Name(), TotalField(d), skSum, QStringLiteral("0.##"));
        }
        paintBlocks(grdDaily, fixed);
    }
    // Qt sends mouse events to the viewport and key events to the view, so eventFilter has to
    // watch both.
    grdDaily->View()->viewport()->installEventFilter(this);
    grdDaily->View()->installEventFilter(this);

    grdSpecific = new TDataGrid(this);
    grdSpecific->setObjectName(QStringLiteral("grdSpecific"));
    grdSpecific->SetDataSource(m_specificSource.get());
    grdSpecific->SetFilterRowVisible(false);
    grdSpecific->Header()->setSectionsClickable(false);
    grdSpecific->View()->viewport()->installEventFilter(this);
    grdSpecific->View()->installEventFilter(this);

    auto* dailyBox = new QWidget(this);
    auto* dailyLayout = new QVBoxLayout(dailyBox);
    auto* dailyBar = new TToolBar(dailyBox);
    dailyBar->AddToolButton(actExpandDailyGroups);
    dailyBar->AddToolButton(actCollapseDailyGroups);
    auto* dailyCaption = new QLabel(QStringLiteral("Daily Rates"), dailyBox);
    dailyLayout->addWidget(dailyCaption);
    dailyLayout->addWidget(dailyBar);
    dailyLayout->addWidget(grdDaily, 1);
    auto* specificBox = new QWidget(this);
    auto* specificLayout = new QVBoxLayout(specificBox);
    auto* specificBar = new TToolBar(specificBox);
    specificBar->AddToolButton(actExpandSpecificGroups);
    specificBar->AddToolButton(actCollapseSpecificGroups);
    specificLayout->addWidget(new QLabel(QStringLiteral("Specific Rates"), specificBox));
    specificLayout->addWidget(specificBar);
    specificLayout->addWidget(grdSpecific, 1);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    auto* grids = new QHBoxLayout;
    grids->addWidget(dailyBox, 3);
    grids->addWidget(specificBox, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(pnlHeader);
    layout->addLayout(grids, 1);
    layout->addWidget(lblStatus);
}

// The controls are children that Qt deletes after this class's own members are gone. They must let
// go of the data sources here, while those still exist. The header sources also release the
// datasets that belong to the caller.
TfrmKTNTariff::~TfrmKTNTariff()
{
    grdDaily->SetDataSource(nullptr);
    grdSpecific->SetDataSource(nullptr);
    for (TDBControl* c : std::initializer_list<TDBControl*>{cboRate, cboRegion, edtXsNoCdw, edtXsWithCdw})
        c->SetDataSource(nullptr);
    m_cardSource->SetDataSet(nullptr);
    m_rateSource->SetDataSet(nullptr);
    m_regionSource->SetDataSet(nullptr);
}

// Runs the editor as a modal dialog and returns its result. The three objects must stay alive
// until it closes.
int TfrmKTNTariff::Execute(TKTNTariff* ATariff, TKTNTariffRate* ARates, TQuorvelBusinessObject* ARegions)
{
    Open(ATariff, ARates, ARegions);
    return ShowModal();
}

// Attaches the card and fills the form. The order counts: records are loaded first, a new card
// gets its first group items next, and only then can the grids be filled, since their rows come
// from those items.
void TfrmKTNTariff::Open(TKTNTariff* ATariff, TKTNTariffRate* ARates, TQuorvelBusinessObject* ARegions)
{
    m_tariff = ATariff;
    m_rates = ARates;
    m_regions = ARegions;
    m_rateSource->SetDataSet(ARates->GetDataset());
    m_regionSource->SetDataSet(ARegions->GetDataset());
    m_cardSource->SetDataSet(ATariff->GetDataset());
    LoadData();
    // A card still being inserted is a new one; its state is what sets the first-time steps below
    // apart.
    const bool isNew = ATariff->GetDataset()->State() == dsInsert;
    if (m_groupItems->IsEmpty() && isNew)
        TKTNTariffManager::GetInstance()->InitGroupItems(ATariff->GetPkey(), m_groupItems.get(), m_descItems.get());
    edtName->setText(ATariff->GetName());
    const QVariant start = ATariff->GetFieldValue(QStringLiteral("START_DATE"));
    // A card without a start date proposes today.
    dtpStartDate->SetDateValue(VarIsNull(start) || !start.isValid() ? Date().Value()
                                                                    : ATariff->GetStartDate().DatePart().Value());
    FillDailyGrid();
    FillSpecificGrid();
    // A new card goes straight to choosing items and periods. The argument is false because there
    // is no user input in the grids to keep yet.
    if (isNew) {
        ShowGroupedItems(false);
        ShowSpecificPeriods(false);
    }
    // Set after the grids are filled; ApplyState then locks the columns of both. Later rebuilds of
    // the specific grid lock their own.
    m_published = ATariff->GetTariffPublished();
    ApplyState();
    CollapseGroups(grdDaily);
    CollapseGroups(grdSpecific);
    // The name of an existing card counts as the user's choice, so AutoName proposes names for new
    // cards only.
    m_userSetName = !isNew;
    m_gridEdited = false;
    CalculateTotals();
}

// Prepares eight queries and hands them to one OpenQueries call instead of opening them one by
// one. Code that reads these objects must run after it.
void TfrmKTNTariff::LoadData()
{
    const QString key = m_tariff->GetPkey();
    m_items->LoadTariffItemByTarrifID(key, false);
    m_prices->LoadTariffItemPriceByTarrifID(key, false);
    m_groupItems->LoadKTNTariffGroupItemsForTariffID(key, false);
    m_rateCardPeriods->LoadTariffSpecificPeriodsForTariffID(key, false);
    m_descItems->LoadAllDescItems(false);
    // A published card asks for its groups by its own key; an unpublished one uses the assigned
    // groups, a query that takes no parameter here.
    TMWClientQuery* groups =
        m_tariff->GetTariffPublished()
            ? PrepareNamed(m_acrissGroups.get(), QStringLiteral("TKTNAcrissGroup.LoadAcrissGroupsFromRateCard"), key)
            : PrepareNamed(m_acrissGroups.get(), QStringLiteral("TKTNAcrissGroup.LoadAssignedAcrissGroups"),
                           QVariant());
    m_allPeriods->LoadAllSpecificPeriods(false);
    m_ktnItems->LoadAll(false);
    QuorvelDataLayer()->OpenQueries(
        {m_items->GetQuery(), m_prices->GetQuery(), m_groupItems->GetQuery(), m_rateCardPeriods->GetQuery(),
         m_descItems->GetQuery(), groups, m_allPeriods->GetQuery(), m_ktnItems->GetQuery()},
        true, 0);
}

// Calls AAddRow for each row a grid must show: the ungrouped items once under AllGroups, then the
// grouped items again for each ACRISS group. Two ungrouped items, three grouped ones and four
// groups make 2 + 3 * 4 = 14 rows. Both grids are filled through it and so hold the same item and
// group pairs, which WriteGridToRecords depends on. AAddRow must not move the group items or the
// groups.
template <typename F>
void TfrmKTNTariff::ForEachGridRow(F&& AAddRow)
{
    TDataSet* groupItems = m_groupItems->GetDataset();
    auto block = [&](bool AGrouped, const QString& AGroup, const QString& AQuorvelGroups, int AIndex) {
        for (groupItems->First(); !groupItems->Eof(); groupItems->Next()) {
            if (m_groupItems->GetGrouped() != AGrouped)
                continue;
            const QString itemRef = m_groupItems->GetDescItemID();
            // Besides checking that the item exists, this leaves m_descItems on it, and
            // FillDailyGrid reads the item's default flag from there.
            if (!m_descItems->GetDataset()->Locate(QStringLiteral("Item_Ref"), itemRef))
                throw EfrmKTNTariff(
                    QStringLiteral("Unable to populate tariff items. DescItem \"%1\" not found.").arg(itemRef));
            AAddRow(itemRef, AGroup, AQuorvelGroups, AIndex);
        }
    };
    block(false, AllGroups, QString(), 1);
    TDataSet* groups = m_acrissGroups->GetDataset();
    // Index 1 belongs to the rows for all groups. Counting on from 2 makes the shading alternate
    // from block to block.
    int index = 2;
    for (groups->First(); !groups->Eof(); groups->Next(), ++index)
        block(true, m_acrissGroups->GetFieldAsString(QStringLiteral("ACRISS_GROUP_PKEY")),
              m_acrissGroups->GetFieldAsString(QStringLiteral("ASSIGNED_QUORVEL_GROUP")), index);
}

// Positions the items on the card's item of a group (empty for all groups), if any.
static bool FindCardItem(TKTNTariffItem* AItems, const QString& AGroup, const QString& AItemRef)
{
    // Stored items leave the group empty where the grids show AllGroups. On a match the cursor
    // stays on the item, so the caller can read it directly.
    const QString group = AGroup == TfrmKTNTariff::AllGroups ? QString() : AGroup;
    for (AItems->First(); !AItems->Eof(); AItems->Next())
        if (AItems->GetDescItemPkey() == AItemRef && AItems->GetAcrissGroupPkey() == group)
            return true;
    return false;
}

// Rebuilds the daily rows from the card's item and price records. Changes still in the grid are
// lost unless WriteGridToRecords has run before.
void TfrmKTNTariff::FillDailyGrid()
{
    TkbmMemTable* rows = m_dailyRows.get();
    // Totals are held back until the rows are complete and then calculated once.
    m_totalsEnabled = false;
    {
        TInternalEdit internal(m_internal);
        rows->DisableControls();
        const auto enable = qScopeGuard([rows] { rows->EnableControls(); });
        rows->EmptyTable();
        ForEachGridRow([&](const QString& AItemRef, const QString& AGroup, const QString& AQuorvelGroups, int AIndex) {
            rows->Append();
            rows->FieldByName(fItem)->SetAsString(AItemRef);
            rows->FieldByName(fGroup)->SetAsString(AGroup);
            rows->FieldByName(fQuorvelGroups)->SetAsString(AQuorvelGroups);
            rows->FieldByName(fGroupIndex)->SetAsInteger(AIndex);
            // Quote ticks are not stored with the card, so a refill clears them and the totals
            // start at zero.
            rows->FieldByName(fQuote)->SetAsInteger(0);
            if (FindCardItem(m_items.get(), AGroup, AItemRef)) {
                rows->FieldByName(fFiveDay)->SetAsInteger(m_items->GetFiveDayWeek() ? -1 : 0);
                rows->FieldByName(fDefault)->SetAsInteger(m_items->GetDefaultItem() ? -1 : 0);
                // The filter is cleared again after each row, also when an exception is thrown, so
                // the next search sees the prices unfiltered.
                const auto clear = qScopeGuard([this] { m_prices->ClearFilter(); });
                m_prices->SetFilter(m_items->GetPkey(), TKTNTariffItemPrice::fmDaily);
                for (m_prices->First(); !m_prices->Eof(); m_prices->Next()) {
                    // A price goes into the cell of its first day: one starting on day 4 fills the
                    // cell for day 4, and the cells after it stay empty up to the next price. A
                    // start day without a column is skipped.
                    TField* cell = rows->FindField(DayField(m_prices->GetStartPeriod()));
                    if (!cell)
                        continue;
                    QString text = TKTNTariffPriceAmountInterpreter::FormatAmount(m_prices->GetAmountFixed(),
                                                                                  m_prices->GetAmountPerUnit());
                    if (AItemRef == KtnAdj)
                        text += QLatin1Char('%');
                    cell->SetAsString(text);
                }
            } else {
                rows->FieldByName(fFiveDay)->SetAsInteger(0);
                // An item the card has no record for yet takes its default tick from the
                // chargeable item found by ForEachGridRow.
                rows->FieldByName(fDefault)->SetAsInteger(m_descItems->GetKtnDefaultItem() ? -1 : 0);
            }
            rows->Post();
        });
        rows->First();
    }
    m_totalsEnabled = true;
    CalculateTotals();
}

// Rebuilds table, bands and columns from scratch, because the number of price columns follows the
// card's periods. As with the daily grid, unsaved prices must be written to the records first.
void TfrmKTNTariff::FillSpecificGrid()
{
    // Grid and source let go of the old table first, because it is destroyed when m_specificRows
    // is replaced further down.
    grdSpecific->SetDataSource(nullptr);
    m_specificSource->SetDataSet(nullptr);
    grdSpecific->ClearSummaries();
    grdSpecific->ClearColumns();
    grdSpecific->ClearBands();
    m_periodFields.clear();
    auto rows = std::make_unique<TkbmMemTable>();
    rows->FieldDefs().Add(fGroup, ftString, 38);
    rows->FieldDefs().Add(fQuorvelGroups, ftString, 255);
    rows->FieldDefs().Add(fItem, ftString, 10);
    rows->FieldDefs().Add(fGroupIndex, ftInteger);
    TGridBand* fixed = grdSpecific->AddBand(QString());
    TGridBand* periods = grdSpecific->AddBand(QString());
    TGridColumn* group = grdSpecific->AddColumn(fGroup, QStringLiteral("KTN Group"), 80, false);
    group->SetGroupIndex(0);
    grdSpecific->AddColumn(fQuorvelGroups, QStringLiteral("Quorvel Groups"), 110)->SetReadOnly(true);
    TGridColumn* item = grdSpecific->AddColumn(fItem, QStringLiteral("Tariff Item"), 160);
    item->SetReadOnly(true);
    item->SetSortOrder(soAscending);
    item->OnGetDisplayText = grdDaily->ColumnForField(fItem)->OnGetDisplayText;
    grdSpecific->AddColumn(fGroupIndex, QString(), 0, false)->SetReadOnly(true);
    for (const QString& f : {fGroup, fQuorvelGroups, fItem, fGroupIndex})
        grdSpecific->ColumnForField(f)->SetBand(fixed);
    TDataSet* cardPeriods = m_rateCardPeriods->GetDataset();
    QList<std::pair<QString, QString>> columns; // field, caption
    for (cardPeriods->First(); !cardPeriods->Eof(); cardPeriods->Next()) {
        const QString key = m_rateCardPeriods->GetTariffItemSpecificPkey();
        if (!m_allPeriods->GetDataset()->Locate(QStringLiteral("TARIFF_ITEM_SPECIFIC_PKEY"), key))
            throw EfrmKTNTariff(
                QStringLiteral("Unable to populate specific period columns. specific period \"%1\" not found.")
                    .arg(key));
        // Columns are numbered in the order of the card's periods, so the third is "S3".
        // m_periodFields keeps which period key belongs to which field, for filling here and for
        // writing back.
        const QString field = QStringLiteral("S%1").arg(columns.size() + 1);
        m_periodFields.insert(key, field);
        columns.append({field, m_allPeriods->GetTitle()});
        rows->FieldDefs().Add(field, ftString, 20);
    }
    // The table can be opened only when all period fields are defined, which is why the columns
    // are added in a second loop.
    rows->Open();
    for (const auto& [field, caption] : columns) {
        TGridColumn* c = grdSpecific->AddColumn(field, caption, 80);
        c->SetBand(periods);
        // Uses the member, not the local pointer: by the time the user types, the local one has
        // been moved from.
        rows->FieldByName(field)->OnSetText = [this](TField* AField, const QString& AText) {
            PriceCellSet(m_specificRows.get(), AField, AText, false);
        };
    }
    {
        TInternalEdit internal(m_internal);
        ForEachGridRow([&](const QString& AItemRef, const QString& AGroup, const QString& AQuorvelGroups, int AIndex) {
            rows->Append();
            rows->FieldByName(fItem)->SetAsString(AItemRef);
            rows->FieldByName(fGroup)->SetAsString(AGroup);
            rows->FieldByName(fQuorvelGroups)->SetAsString(AQuorvelGroups);
            rows->FieldByName(fGroupIndex)->SetAsInteger(AIndex);
            if (FindCardItem(m_items.get(), AGroup, AItemRef)) {
                const auto clear = qScopeGuard([this] { m_prices->ClearFilter(); });
                m_prices->SetFilter(m_items->GetPkey(), TKTNTariffItemPrice::fmSpecific);
                for (m_prices->First(); !m_prices->Eof(); m_prices->Next()) {
                    const QString field = m_periodFields.value(m_prices->GetTariffItemSpecificPkey());
                    // Prices for a period that is not among the card's periods have no column and
                    // are left out.
                    if (field.isEmpty())
                        continue;
                    // The fixed flag is passed as false, so specific prices are shown without the
                    // distinction the daily cells make.
                    QString text = TKTNTariffPriceAmountInterpreter::FormatAmount(false, m_prices->GetAmountPerUnit());
                    if (AItemRef == KtnAdj)
                        text += QLatin1Char('%');
                    rows->FieldByName(field)->SetAsString(text);
                }
            }
            rows->Post();
        });
        rows->First();
    }
    // Frees the previous table and keeps the new one alive for the grid. The source is attached
    // only after this.
    m_specificRows = std::move(rows);
    m_specificSource->SetDataSet(m_specificRows.get());
    grdSpecific->SetDataSource(m_specificSource.get());
    TGridBand* fixedBand = fixed;
    grdSpecific->OnGetCellStyle = [this, fixedBand](const TGridCellInfo& ACell, TColor& ABackground, TColor& AText,
                                                    QFont&) {
        if (ACell.Record < 0 || !ACell.Column)
            return;
        AText = clBlack;
        ABackground = clWhite;
        if (ACell.Column->Band() != fixedBand)
            return;
        if (grdSpecific->CellValue(ACell.Record, grdSpecific->ColumnForField(fGroupIndex)).toInt() % 2 == 1)
            ABackground = clSilver;
    };
    // New columns start out editable, so a rebuild for a published card has to lock them again.
    if (m_published)
        for (int i = 0; i < grdSpecific->ColumnCount(); ++i)
            grdSpecific->Column(i)->SetReadOnly(true);
    ExpandGroups(grdSpecific);
    CollapseGroups(grdSpecific);
}

QString TfrmKTNTariff::ItemOfRow(TkbmMemTable* ARows) const
{
    return ARows->FieldByName(fItem)->AsString();
}

// Decides whether a cell takes input, beyond what its column allows. Cells of KTN_ADJ are closed
// in both grids, the quote tick included. For RENT just the default tick in the daily grid is
// closed. A negative record or a missing column counts as closed.
bool TfrmKTNTariff::CanEditCell(TDataGrid* AGrid, int ARecord, const TGridColumn* AColumn)
{
    if (!AColumn || ARecord < 0 || AColumn->ReadOnly())
        return false;
    const QString item = AGrid->CellValue(ARecord, AGrid->ColumnForField(fItem)).toString();
    if (item == KtnAdj)
        return false;
    if (AGrid == grdDaily && AColumn->FieldName() == fDefault)
        return item != Rent;
    return true;
}

// Stores a typed price in upper case after checking it. Input for a KTN_ADJ row is dropped without
// a message unless the form itself is writing.
void TfrmKTNTariff::PriceCellSet(TkbmMemTable* ARows, TField* AField, const QString& AText, bool ADaily)
{
    if (m_internal == 0 && ItemOfRow(ARows) == KtnAdj)
        return;
    QString text = AText.toUpper();
    TKTNTariffPriceAmountInterpreter* interpreter = TKTNTariffPriceAmountInterpreter::GetInstance();
    // The item decides first: KTN_ADJ takes a percentage in either grid. For other items the daily
    // grid uses the check for fixed amounts and the specific grid the one for plain amounts. If a
    // check throws, neither the cell nor m_gridEdited has been touched.
    if (ItemOfRow(ARows) == KtnAdj)
        interpreter->IsValidPercentage(text);
    else if (ADaily)
        interpreter->IsValidFixedAmount(text);
    else
        interpreter->IsValidAmount(text);
    if (m_internal == 0)
        m_gridEdited = true;
    if (AField->IsNull() || AField->AsString() != text)
        AField->SetAsString(text);
}

// Runs after each post of a daily row. Posts made by the form are ignored; otherwise the rows
// CalculateTotals posts would start it again.
void TfrmKTNTariff::DailyRowPosted()
{
    if (m_internal > 0)
        return;
    if (m_quoteChanged) {
        // Cleared before the work starts, so one tick is handled once.
        m_quoteChanged = false;
        if (!m_inQuote) {
            m_inQuote = true;
            const auto done = qScopeGuard([this] { m_inQuote = false; });
            QuoteChanged(m_dailyRows->FieldByName(fGroup)->AsString(), m_dailyRows->RecNo());
        }
    }
    // Comes after the quote ticks are settled, so the totals count the rows that are really left
    // ticked.
    CalculateTotals();
}

// Keeps the quote to one ACRISS group at a time. A change in group B clears the ticks of group A
// and leaves those of B and of AllGroups, whose items apply to each group. A change in an
// AllGroups row clears nothing.
void TfrmKTNTariff::QuoteChanged(const QString& AGroup, int ARecNo)
{
    if (AGroup == AllGroups)
        return;
    TkbmMemTable* rows = m_dailyRows.get();
    TInternalEdit internal(m_internal);
    rows->DisableControls();
    // The guard is released before the internal scope ends, so the return to the user's row still
    // counts as the form's own move. The record is restored before the controls are switched on
    // again.
    const auto restore = qScopeGuard([rows, ARecNo] {
        rows->SetRecNo(ARecNo);
        rows->EnableControls();
    });
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString group = rows->FieldByName(fGroup)->AsString();
        if (group == AllGroups || group == AGroup || !IsTrue(rows->FieldByName(fQuote)))
            continue;
        rows->Edit();
        rows->FieldByName(fQuote)->SetAsInteger(0);
        rows->Post();
    }
}

// Works out, for each rental length from 1 to MaxDays, what the quoted rows cost together. Each
// row's share goes into its hidden fields for the footer, and the sums go into m_totals.
void TfrmKTNTariff::CalculateTotals()
{
    if (!m_totalsEnabled)
        return;
    TkbmMemTable* rows = m_dailyRows.get();
    // Done before the internal scope opens, so a quote tick in the row being edited still reaches
    // DailyRowPosted.
    PostPending(rows);
    m_totals.fill(Currency(0));
    TInternalEdit internal(m_internal);
    const int recNo = rows->IsEmpty() ? 0 : rows->RecNo();
    rows->DisableControls();
    const auto restore = qScopeGuard([rows, recNo] {
        if (recNo > 0)
            rows->SetRecNo(recNo);
        rows->EnableControls();
    });
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const bool quoted = IsTrue(rows->FieldByName(fQuote));
        // A ticked five-day row is priced with a week of 5 days, others with 7.
        const int daysInWeek = IsTrue(rows->FieldByName(fFiveDay)) ? 5 : 7;
        // Shares start at zero, and an unquoted row keeps them so. With cells filled for days 1, 4
        // and 7, a rental of 5 days finds cell 5 empty and uses cell 4, calculated for 5 days. If
        // day 4 is the first filled cell, days 1 to 3 stay at zero.
        std::array<Currency, MaxDays> share{};
        if (quoted)
            for (int d = 1; d <= MaxDays; ++d) {
                // The band covering d days: the first filled cell from d leftwards.
                for (int n = d; n >= 1; --n) {
                    TField* cell = rows->FieldByName(DayField(n));
                    if (cell->IsNull())
                        continue;
                    share[size_t(d - 1)] =
                        TKTNTariffPriceCalculator::CalculatePriceFromAmount(d, cell->AsString(), daysInWeek);
                    break;
                }
                m_totals[size_t(d - 1)] += share[size_t(d - 1)];
            }
        bool changed = false;
        // Rows whose amounts are already right are not posted again. The null test is needed for
        // new rows, where an empty field could pass for a zero share and would never be written.
        for (int d = 1; d <= MaxDays && !changed; ++d)
            changed = rows->FieldByName(TotalField(d))->AsCurrency() != share[size_t(d - 1)]
                      || rows->FieldByName(TotalField(d))->IsNull();
        if (!changed)
            continue;
        rows->Edit();
        for (int d = 1; d <= MaxDays; ++d)
            rows->FieldByName(TotalField(d))->SetAsCurrency(share[size_t(d - 1)]);
        rows->Post();
    }
}

// Builds a proposed name from the rate and region texts, so "Weekly" and "North" give "Weekly /
// North"; with one of them empty the other stands alone. It stops once the user has set a name.
void TfrmKTNTariff::AutoName()
{
    if (m_userSetName)
        return;
    QString name = cboRate->currentText();
    const QString region = cboRegion->currentText();
    if (!region.isEmpty())
        name = name.isEmpty() ? region : name + QStringLiteral(" / ") + region;
    edtName->setText(name);
}

// Remembers the text on entry, so NameLeft can tell typing from merely passing through the field.
// Names set by AutoName do not count as the user's.
void TfrmKTNTariff::NameEntered()
{
    m_nameOnEnter = edtName->text();
}

void TfrmKTNTariff::NameLeft()
{
    if (edtName->text() != m_nameOnEnter)
        m_userSetName = true;
}

// Follows the focus of the header controls and holds back input to closed cells. Focus events are
// only observed and go on to the base class; a click or key on a closed cell is swallowed by
// returning true.
bool TfrmKTNTariff::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::FocusOut && (AWatched == cboRate || AWatched == cboRegion))
        AutoName();
    if (AWatched == edtName) {
        if (AEvent->type() == QEvent::FocusIn)
            NameEntered();
        if (AEvent->type() == QEvent::FocusOut)
            NameLeft();
    }
    // Cells the rules keep read-only take neither clicks nor typing.
    for (TDataGrid* grid : {grdDaily, grdSpecific}) {
        // The header controls are watched before the grids are created, so events can arrive while
        // these pointers are still null.
        if (!grid)
            continue;
        QTableView* view = grid->View();
        QModelIndex index;
        if (AWatched == view->viewport()
            && (AEvent->type() == QEvent::MouseButtonRelease || AEvent->type() == QEvent::MouseButtonDblClick))
            index = view->indexAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
        else if (AWatched == view && AEvent->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(AEvent);
            // Keys that would change a cell or open its editor: F2, Delete, Backspace and
            // printable characters, the space bar among them. Arrow keys and Tab have no printable
            // text and pass, so closed cells can still be walked through.
            const bool edits = key->key() == Qt::Key_F2 || key->key() == Qt::Key_Delete
                               || key->key() == Qt::Key_Backspace
                               || (!key->text().isEmpty() && key->text().at(0).isPrint());
            if (edits)
                index = view->currentIndex();
        } else
            continue;
        if (!index.isValid())
            continue;
        // Group rows take up display rows too, so the row must be translated to a record. A
        // negative record is let through, so group rows still react to the mouse and keyboard.
        const int record = grid->DisplayRowRecord(index.row());
        if (record >= 0 && !CanEditCell(grid, record, grid->Column(index.column())))
            return true;
    }
    return TfrmBaseFormClass::eventFilter(AWatched, AEvent);
}

void TfrmKTNTariff::PostGrids()
{
    PostPending(m_dailyRows.get());
    PostPending(m_specificRows.get());
}

// Replaces the card's item and price records in memory by what the two grids show; Save is what
// stores them. The items get new records each time, so keys read before this call must not be used
// after it.
void TfrmKTNTariff::WriteGridToRecords()
{
    // Without this a cell still being edited would be missing from the records.
    PostGrids();
    const QString cardKey = m_tariff->GetPkey();
    // A filter left on would hide rows from the deletion below, and they would survive beside the
    // new ones.
    m_items->ClearFilter();
    m_prices->ClearFilter();
    DeleteAllRows(m_items->GetDataset());
    DeleteAllRows(m_prices->GetDataset());
    TkbmMemTable* rows = m_dailyRows.get();
    TkbmMemTable* specific = m_specificRows.get();
    auto filled = [](TField* ACell) { return !ACell->IsNull() && !ACell->AsString().isEmpty(); };
    TInternalEdit internal(m_internal);
    const int recNo = rows->IsEmpty() ? 0 : rows->RecNo();
    const auto restore = qScopeGuard([rows, recNo] {
        if (recNo > 0)
            rows->SetRecNo(recNo);
    });
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString group = rows->FieldByName(fGroup)->AsString();
        const QString itemRef = rows->FieldByName(fItem)->AsString();
        // Each daily row gets an item record, even without a price, so its default and five-day
        // ticks are kept.
        m_items->Append();
        m_items->SetTariffRateCardPkey(cardKey);
        m_items->SetAcrissGroupPkey(group == AllGroups ? QString() : group);
        m_items->SetDescItemPkey(itemRef);
        m_items->SetDefaultItem(IsTrue(rows->FieldByName(fDefault)));
        m_items->SetFiveDayWeek(IsTrue(rows->FieldByName(fFiveDay)));
        m_items->Post();
        // The prices below refer to this key, so the item is posted first.
        const QString itemKey = m_items->GetPkey();
        // Walking from the last day down gives each price its end: the day before the next filled
        // cell, and 999 for the last one. Cells on days 1, 4 and 7 become 7 to 999, 4 to 6 and 1
        // to 3.
        int next = 1000;
        for (int n = MaxDays; n >= 1; --n) {
            TField* cell = rows->FieldByName(DayField(n));
            if (!filled(cell))
                continue;
            m_prices->Append();
            m_prices->SetTariffItemPkey(itemKey);
            m_prices->SetStartPeriod(n);
            m_prices->SetEndPeriod(next - 1);
            m_prices->SetAmountPerUnit(TKTNTariffPriceAmountInterpreter::GetValue(cell->AsString()));
            m_prices->SetAmountFixed(TKTNTariffPriceAmountInterpreter::IsFixed(cell->AsString()));
            m_prices->Post();
            next = n;
        }
        // The specific row is found by item and group rather than by position, so the two tables
        // need not be in the same order. Both were filled through ForEachGridRow, so a miss means
        // they no longer match.
        bool found = false;
        for (specific->First(); !specific->Eof(); specific->Next())
            if (specific->FieldByName(fItem)->AsString() == itemRef
                && specific->FieldByName(fGroup)->AsString() == group) {
                found = true;
                break;
            }
        if (!found)
            throw EfrmKTNTariff(
                QStringLiteral("Cannot save Tariff Items Specific Prices. Unable to find tariff item for "
                               "descitem \"%1\" and Group \"%2\"")
                    .arg(itemRef, group));
        TDataSet* cardPeriods = m_rateCardPeriods->GetDataset();
        for (cardPeriods->First(); !cardPeriods->Eof(); cardPeriods->Next()) {
            const QString periodKey = m_rateCardPeriods->GetTariffItemSpecificPkey();
            TField* cell = specific->FindField(m_periodFields.value(periodKey));
            // A period without a column, or with an empty cell, gets no price record.
            if (!cell || !filled(cell))
                continue;
            m_prices->Append();
            m_prices->SetTariffItemPkey(itemKey);
            m_prices->SetAmountPerUnit(TKTNTariffPriceAmountInterpreter::GetValue(cell->AsString()));
            // A specific price is stored as fixed and carries its period's key in place of the
            // start and end days.
            m_prices->SetAmountFixed(true);
            m_prices->SetTariffItemSpecificPkey(periodKey);
            m_prices->Post();
        }
    }
}

// Checks the header, posts the card, rebuilds its records from the grids and sends everything to
// the data layer. Problems are reported by exception, which keeps the callers from closing the
// editor.
void TfrmKTNTariff::Save()
{
    PostGrids();
    // Leaving the control makes it hand over what was typed before the fields are checked. It also
    // lets AutoName fill in the name when the focus is still on the rate or region.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    if (edtName->text().trimmed().isEmpty())
        throw EfrmKTNTariff(QStringLiteral("Name required"));
    if (m_tariff->GetTariffRatePkey().isEmpty())
        throw EfrmKTNTariff(QStringLiteral("Rate required"));
    if (m_tariff->GetRegionID().isEmpty())
        throw EfrmKTNTariff(QStringLiteral("Region required"));
    TDataSet* card = m_tariff->GetDataset();
    // A new card is already in insert state and must stay there; only a card at rest is put into
    // edit.
    if (card->State() == dsBrowse)
        m_tariff->Edit();
    m_tariff->SetName(edtName->text());
    m_tariff->SetStartDate(TDateTime(dtpStartDate->DateValue()));
    m_tariff->Post();
    WriteGridToRecords();
    // The five datasets go out in one call, with the card ahead of the records that refer to it.
    // HasChanges looks at the same five.
    QuorvelDataLayer()->ResolveDatasets({card, m_items->GetDataset(), m_prices->GetDataset(),
                                         m_groupItems->GetDataset(), m_rateCardPeriods->GetDataset()});
    m_gridEdited = false;
}

// Checks the card, asks the user, stores it marked as published and only then uploads it. A failed
// check or upload ends in an exception, with the editor still open and the card unpublished.
void TfrmKTNTariff::Publish()
{
    PostGrids();
    TKTNTariffManager* manager = TKTNTariffManager::GetInstance();
    if (!manager->VerifyTariffStartDate(m_tariff->GetTariffRatePkey(), m_tariff->GetRegionID(),
                                        TDateTime(dtpStartDate->DateValue())))
        throw EfrmKTNTariff(
            QStringLiteral("Unable to publish tariff to KTN. A tariff with the same rate and region already "
                           "exists for the chosen start date."));
    TkbmMemTable* rows = m_dailyRows.get();
    TDataSet* mapped = m_ktnItems->GetDataset();
    // Collects the groups with gaps. dupIgnore works only on a sorted list, and together they name
    // a group once even if three of its items are blank.
    TStringList blank;
    blank.SetSorted(true);
    blank.SetDuplicates(dupIgnore);
    {
        TInternalEdit internal(m_internal);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // Only default items must be mapped to a KTN item and priced; the others are not
            // looked at.
            if (!IsTrue(rows->FieldByName(fDefault)))
                continue;
            if (!mapped->Locate(QStringLiteral("DESCITEM_PKEY"), rows->FieldByName(fItem)->AsString()))
                throw EfrmKTNTariff(QStringLiteral(
                    "Unable to publish tariff to KTN. One or more default items have not been assigned KTN items."));
            // A price runs from its cell to later days, so an empty first day leaves the shortest
            // rentals without one. This leads to a question below, not to a refusal.
            TField* first = rows->FieldByName(DayField(1));
            if (first->IsNull() || first->AsString().isEmpty())
                blank.Add(rows->FieldByName(fGroup)->AsString());
        }
    }
    if (blank.Count() > 0) {
        const QString text =
            (blank.Count() == 1
                 ? QStringLiteral("This group ") + blank.CommaText() + QStringLiteral(" - does not have values ")
                 : QStringLiteral("These groups ") + blank.CommaText() + QStringLiteral(" - do not have values "))
            + QStringLiteral("\nDo you still wish to publish?");
        if (MessageDlg(text, mtWarning, mbYesNo) == mrNo)
            throw EfrmKTNTariff(QStringLiteral("Not publishing to KTN because of blank values for default items"));
    }
    // Up to here the card is unchanged, so answering No simply returns to the editor.
    if (MessageDlg(
            QStringLiteral("Once a tariff is published it will no longer be editable, would you like to continue?"),
            mtConfirmation, mbYesNo)
        != mrYes)
        return;
    // Changes the flag in memory only; the Save that follows stores it.
    auto setPublished = [this](bool AValue) {
        if (m_tariff->GetDataset()->State() == dsBrowse)
            m_tariff->Edit();
        m_tariff->SetTariffPublished(AValue);
    };
    setPublished(true);
    {
        // A card that could not be stored must not stay marked as published in memory.
        auto unmark = qScopeGuard([&] {
            // The guard runs while the exception from Save is on its way out. A second exception
            // escaping from here would end the program, so it is swallowed and the user sees the
            // first.
            try {
                setPublished(false);
            } catch (...) {}
        });
        Save();
        unmark.dismiss();
    }
    // Reached only when the card has been stored with its new state.
    manager->MarkTariffCacheChanged();
    bool uploaded = false;
    // Used when the upload returns false without an exception; otherwise the exception's message
    // takes its place.
    QString reason = QStringLiteral("The network did not accept the upload.");
    try {
        // Only the key is passed, so the card must have been stored before.
        uploaded = TKTNUploadServiceHelper::GetInstance()->UploadTariffs(m_tariff->GetPkey());
    } catch (const Exception& e) {
        reason = e.Message();
    }
    if (!uploaded) {
        // The network never got the card: it stays editable.
        setPublished(false);
        Save();
        throw EfrmKTNTariff(QStringLiteral("Unable to publish tariff to KTN. ") + reason);
    }
    m_published = true;
    CloseEditor(mrOk);
}

// Opens the item dialog and rebuilds both grids when it ends with OK, since the items decide the
// rows of each. On Cancel the grids stay as they are.
void TfrmKTNTariff::ShowGroupedItems(bool AWriteGrid)
{
    // The refill below reads the records, so prices typed but not yet written would be lost
    // without this.
    if (AWriteGrid)
        WriteGridToRecords();
    if (TfrmKTNGroupedItems::ShowGroupedItems(m_tariff->GetPkey(), m_groupItems.get(), m_descItems.get()) != mrOk)
        return;
    FillDailyGrid();
    FillSpecificGrid();
}

void TfrmKTNTariff::ShowSpecificPeriods(bool AWriteGrid)
{
    if (AWriteGrid)
        WriteGridToRecords();
    if (TfrmKTNTariffSpecificPeriods::ShowSpecificPeriods(m_tariff->GetPkey(), m_rateCardPeriods.get(),
                                                          m_allPeriods.get())
        != mrOk)
        return;
    // Periods are columns of the specific grid alone, so the daily grid and its quote ticks stay
    // as they are.
    FillSpecificGrid();
}

// The quote window gets the records, not the grids, so an editable card is written back first. The
// records of a published card are left untouched.
void TfrmKTNTariff::ShowQuote()
{
    if (!m_published)
        WriteGridToRecords();
    TfrmKTNTariffQuote::ShowQuote(m_items.get(), m_prices.get(), m_allPeriods.get(), m_descItems.get(),
                                  m_acrissGroups.get(), m_rateCardPeriods.get());
}

void TfrmKTNTariff::ExpandGroups(TDataGrid* AGrid)
{
    AGrid->FullExpand();
}

// Closes the groups except the one for all groups, which is opened again. Opening it adds rows, so
// the row count is read anew on each pass.
void TfrmKTNTariff::CollapseGroups(TDataGrid* AGrid)
{
    AGrid->FullCollapse();
    for (int row = 0; row < AGrid->DisplayRowCount(); ++row)
        if (AGrid->IsGroupRow(row) && AGrid->GroupRowText(row).contains(AllGroups))
            AGrid->SetGroupExpanded(row, true);
}

// Fits the window to m_published. Columns are only locked here, never unlocked, so it suits a form
// that opens one card.
void TfrmKTNTariff::ApplyState()
{
    const bool published = m_published;
    for (QAction* a :
         {static_cast<QAction*>(actPublishTariff), actSave, actGroupedItems, actSpecificPeriods, sepActions})
        a->setVisible(!published);
    actCancel->setText(published ? QStringLiteral("&Close") : QStringLiteral("&Cancel"));
    pnlHeader->setEnabled(!published);
    if (published) {
        // The quote column stays open, so prices can still be tried out on a published card.
        for (int i = 0; i < grdDaily->ColumnCount(); ++i)
            if (grdDaily->Column(i)->FieldName() != fQuote)
                grdDaily->Column(i)->SetReadOnly(true);
        for (int i = 0; i < grdSpecific->ColumnCount(); ++i)
            grdSpecific->Column(i)->SetReadOnly(true);
    }
    lblStatus->setText(published ? QStringLiteral("This tariff has been published.")
                                 : QStringLiteral("This tariff has NOT been published."));
    lblStatus->setStyleSheet(published ? QStringLiteral("font-weight: bold; color: red;")
                                       : QStringLiteral("font-weight: bold; color: green;"));
    // Without the title bar's close button the user leaves through the toolbar or Escape, and both
    // lead to CloseEditor. Qt hides a visible window when its flags change, so this belongs before
    // ShowModal.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}

// Posts pending rows first, then looks at three places: the edit flag of the grids, the unbound
// name and date, and the datasets that Save stores. Quote ticks do not count.
bool TfrmKTNTariff::HasChanges()
{
    PostGrids();
    if (m_gridEdited)
        return true;
    // Only the date part is compared, because a time stored with the start date is not a user
    // change. Published cards skip this, as their header is disabled.
    if (!m_published && m_tariff->IsActive() && !m_tariff->IsEmpty()
        && (edtName->text() != m_tariff->GetName()
            || TDateTime(dtpStartDate->DateValue()).DatePart() != m_tariff->GetStartDate().DatePart()))
        return true;
    for (TDataSet* ds : {m_tariff->GetDataset(), m_items->GetDataset(), m_prices->GetDataset(),
                         m_groupItems->GetDataset(), m_rateCardPeriods->GetDataset()})
        if (HasPendingChanges(ds))
            return true;
    return false;
}

// The way out for the toolbar and for reject. It offers to save first; answering No closes with
// the result passed in and without storing anything.
void TfrmKTNTariff::CloseEditor(int AResult)
{
    if (m_closing)
        return;
    if (HasChanges() && MessageDlg(QStringLiteral("Do you wish save changes?"), mtConfirmation, mbYesNo) == mrYes)
        Save(); // a failing save keeps the window open with its message
    // Drops a card edit still under way, so the caller's dataset is not left in edit or insert
    // state. After a successful save there is none left to drop.
    if (AResult == mrCancel && m_tariff)
        if (m_tariff->GetDataset()->State() == dsEdit || m_tariff->GetDataset()->State() == dsInsert)
            m_tariff->Cancel();
    // Set before the modal result, so a reject that follows goes straight to the base class and
    // the question is not asked twice.
    m_closing = true;
    SetModalResult(TModalResult(AResult));
}

// Qt calls this when a dialog is dismissed, for example with Escape. It is sent through
// CloseEditor so that changes are not lost without a question.
void TfrmKTNTariff::reject()
{
    if (m_closing) {
        TfrmBaseFormClass::reject();
        return;
    }
    CloseEditor(mrCancel);
}
