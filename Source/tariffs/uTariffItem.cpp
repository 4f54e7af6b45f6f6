/*
 * Holds a tariff's price cells as rows and shows them as an in-memory grid, with one line per
 * template item and one column per template period. BuildPriceGrid turns the rows into the grid,
 * and ApplyPriceGrid replaces all rows with the grid's filled cells. A period's key serves as its
 * column name, which is how both directions find their way. The grid belongs to one tariff key and
 * is dropped when cells are loaded.
 */
#include "Source/tariffs/uTariffItem.h"

#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/tariffs/uDescItems.h"
#include "Source/tariffs/uTariff.h"
#include "Source/tariffs/uTariffManager.h"
#include "Source/tariffs/uTariffPeriod.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "Source/tariffs/uTariffTemplateItem.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

#include <QScopeGuard>

namespace {
const QString ItemRefField = QStringLiteral("Item_Ref");
const QString DescriptionField = QStringLiteral("Description");
const QString DOWField = QStringLiteral("DOW");
} // namespace

TTariffItem::TTariffItem(TTariff* ATariff) : TQuorvelBusinessObject(ATariff), m_tariff(ATariff) {}

TTariffItem::~TTariffItem() = default;

void TTariffItem::LoadTariffItemByTariffID(const QString& AID, bool AOpen)
{
    // The old grid shows the previous cells, so it is dropped before the load and rebuilt by the
    // next GetPriceGrid.
    m_priceGrid.reset();
    m_gridKey.clear();
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        auto* q = qobject_cast<TMWClientQuery*>(
            p->SelectDataset(QStringLiteral("TTariffItem.LoadTariffItemByTariffID"), QString(), false));
        // Set even when the query is not opened here, because TTariff::LoadTariffByTariffID opens
        // it later in a batch.
        if (q && !q->Params().isEmpty())
            q->Params()[0].Value = AID;
        if (AOpen)
            p->OpenWithParams(q, {AID});
    } catch (const Exception& e) {
        throw ETariffTemplate(QStringLiteral("Unable to load Tariff Item: %1").arg(e.Message()));
    }
}

TDescItem* TTariffItem::GetDescItem()
{
    if (!m_descItem)
        m_descItem = TDescItemManager::GetInstance()->NewDescItem();
    return m_descItem.get();
}

QString TTariffItem::GetItemDescription(const QString& AItemRef)
{
    TDescItem* items = GetDescItem();
    // The item list is loaded on the first lookup and reused for the rest. An unknown item gives
    // an empty description.
    if (!items->GetDataset()->Active())
        items->LoadAllDescItems(true);
    return items->Locate(ItemRefField, AItemRef) ? items->GetDescription() : QString();
}

TkbmMemTable* TTariffItem::GetPriceGrid()
{
    // A rebuild frees the old table, so a grid pointer must not be kept across a change of tariff.
    if (!m_priceGrid || !m_tariff || m_gridKey != m_tariff->GetPkey())
        BuildPriceGrid();
    return m_priceGrid.get();
}

void TTariffItem::BuildPriceGrid()
{
    m_gridKey = m_tariff ? m_tariff->GetPkey() : QString();
    m_priceGrid.reset();
    // Filled in a local variable and moved to the member at the end, so an error midway leaves no
    // half-built grid behind.
    std::unique_ptr<TkbmMemTable> grid(MemTableManager()->NewMemTable(false));
    TKindMemTableDefinition(17).DefineFields(grid.get());

    TTariffTemplate* tmpl = m_tariff->GetTariffTemplate();
    TTariffPeriod* periods = tmpl->GetPeriods();
    // Clears the filter on the shared periods object even when an error leaves the loop early.
    const auto filterOff = qScopeGuard([periods] { periods->SetUnitTypeFilter(false); });
    // The order of this list sets the order of the column groups. Within a group the periods are
    // walked backwards, so A, B, C become columns C, B, A.
    for (int unit : {TTariffManager::utHours, TTariffManager::utDays, TTariffManager::utMonths,
                     TTariffManager::utSpecific, TTariffManager::utExtraDays}) {
        periods->SetUnitTypeFilterIndex(unit);
        periods->SetUnitTypeFilter(true);
        periods->Last();
        while (!periods->Bof()) {
            MemTableManager()->AddFieldDef(grid.get(), periods->GetPkey(), 255, ftString);
            periods->Prior();
        }
        periods->SetUnitTypeFilter(false);
    }
    // The columns must all be defined before the table is opened.
    grid->Open();

    TTariffTemplateItem* items = tmpl->GetItems();
    for (items->First(); !items->Eof(); items->Next()) {
        grid->Append();
        grid->FieldByName(ItemRefField)->SetAsString(items->GetItemRef());
        grid->FieldByName(DescriptionField)->SetAsString(GetItemDescription(items->GetItemRef()));
        grid->FieldByName(DOWField)->SetAsString(QStringLiteral("ALL"));
        grid->Post();
    }

    // Cells whose item or period left the template are not shown.
    for (First(); !Eof(); Next()) {
        TField* period = grid->FindField(GetPeriodRecID());
        if (!period || !grid->Locate(ItemRefField, GetItemRef()))
            continue;
        grid->Edit();
        period->SetAsString(GetPrice1());
        grid->Post();
    }
    // Makes the filled state the unchanged baseline, so that loading the prices does not count as
    // an edit.
    grid->CheckPoint();
    grid->First();
    m_priceGrid = std::move(grid);
}

void TTariffItem::ApplyPriceGrid()
{
    // Fetched before DeleteAll, because a grid that still has to be built reads its prices from
    // the rows about to be deleted.
    TkbmMemTable* grid = GetPriceGrid();
    DeleteAll();
    const TBookmark position = grid->GetBookmark();
    grid->DisableControls();
    // Puts the grid back on its earlier line and turns its controls on again, also when a post
    // below fails.
    const auto restore = qScopeGuard([grid, position] {
        if (grid->BookmarkValid(position))
            grid->GotoBookmark(position);
        grid->CheckPoint();
        grid->EnableControls();
    });
    for (grid->First(); !grid->Eof(); grid->Next()) {
        const QString itemRef = grid->FieldByName(ItemRefField)->AsString();
        const QString dow = grid->FieldByName(DOWField)->AsString();
        for (int i = 0; i < grid->FieldCount(); ++i) {
            TField* f = grid->Fields()[i];
            const QString name = f->FieldName();
            // The three fixed columns hold no price; the name of any other column is stored as the
            // period key.
            if (name == ItemRefField || name == DOWField || name == DescriptionField)
                continue;
            const QString value = f->AsString();
            // An empty price makes no row, so clearing a grid cell removes it. A line with three
            // periods and two prices yields two rows.
            if (value.isEmpty())
                continue;
            Append();
            SetPeriodRecID(name);
            SetItemRef(itemRef);
            SetPrice1(value);
            SetDOW(dow);
            Post();
        }
    }
}

void TTariffItem::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetPkey(key);
    // The link is taken from the tariff's current row, so the tariff must be on the right row
    // while cells are appended.
    if (m_tariff)
        SetFieldAsString(QStringLiteral("Tariff_No"), m_tariff->GetPkey());
}
