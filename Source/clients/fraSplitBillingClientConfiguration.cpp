/*
 * Shows the description items with a "Will Pay" box for one client and keeps the client's
 * split-billing rows in step with the ticks. The grid edits a table in memory, which LoadForClient
 * fills with one row per item, ticked where the configuration has a row for it. Posting a change
 * runs ItemChanged, which adds or deletes the matching configuration row. Storing waits for Save,
 * or for AddToSave when several parts are saved together.
 */
#include "fraSplitBillingClientConfiguration.h"

#include "Common/uResolveBatch.h"

#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/billing/uSplitBillingConfiguration.h"
#include "Source/tariffs/uDescItems.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"

#include <QVBoxLayout>

namespace {

// The configuration's field for the item; the table in memory holds the same value as Item_Ref.
const QString ItemKey = QStringLiteral("DESC_ITEM_ID");
const QString Selected = QStringLiteral("SELECTED");

} // namespace

TframeSplitBillingClientConfiguration::TframeSplitBillingClientConfiguration(QWidget* AParent)
    : QWidget(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameSplitBillingClientConfiguration"));
    TMemTableManager tables;
    m_items = tables.NewMemTable(false);
    // The table manager is a local, so the frame is made the table's parent and deletes it.
    m_items->setParent(this);
    tables.AddFieldDef(m_items, QStringLiteral("Item_Ref"), 50, ftString);
    tables.AddFieldDef(m_items, QStringLiteral("Description"), 100, ftString);
    tables.AddFieldDef(m_items, Selected, 0, ftBoolean);
    m_items->Open();
    // Runs after posts from the grid and from SetWillPay alike, so both update the configuration
    // the same way.
    m_items->AfterPost = [this](TDataSet*) { ItemChanged(); };
    m_source->SetDataSet(m_items);
    m_source->SetAutoEdit(true);
    grdItems = new TDataGrid(this);
    grdItems->setObjectName(QStringLiteral("grdSplitBillingItems"));
    grdItems->SetFilterRowVisible(false);
    grdItems->AddColumn(Selected, QStringLiteral("Will Pay"), 70)->SetKind(gckCheckBox);
    grdItems->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"), 300)->SetReadOnly(true);
    grdItems->SetDataSource(m_source.get());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdItems);
}

TframeSplitBillingClientConfiguration::~TframeSplitBillingClientConfiguration()
{
    grdItems->SetDataSource(nullptr);
    // The table is a child and is deleted after the frame's members, so its handler must not be
    // left pointing into the frame.
    m_items->AfterPost = nullptr;
}

void TframeSplitBillingClientConfiguration::LoadForClient(const QString& AClientNo)
{
    m_clientNo = AClientNo;
    m_configuration = std::make_unique<TSplitBillingClientConfiguration>();
    TQuorvelDataProvider* provider = m_configuration->GetDataProvider();
    provider->OpenWithParams(
        provider->SelectDataset(QStringLiteral("TSplitBillingClientConfiguration.LoadByClientID"), QString(), false),
        {AClientNo});
    std::unique_ptr<TDescItem> items = TDescItemManager::GetInstance()->NewDescItem();
    items->LoadAllDescItems(true);
    // Each Post below triggers ItemChanged. The flag stops it from treating the ticks being loaded
    // as changes by the user.
    m_filling = true;
    m_items->EmptyTable();
    for (items->First(); !items->Eof(); items->Next()) {
        const QString ref = items->GetFieldAsString(QStringLiteral("Item_Ref"));
        m_items->Append();
        m_items->FieldByName(QStringLiteral("Item_Ref"))->SetAsString(ref);
        m_items->FieldByName(QStringLiteral("Description"))->SetAsString(items->GetDescription());
        // Locate's result is the tick: true when the client has a row for this item.
        m_items->FieldByName(Selected)->SetAsBoolean(m_configuration->Locate(ItemKey, ref));
        m_items->Post();
    }
    m_items->First();
    m_filling = false;
}

void TframeSplitBillingClientConfiguration::SetWillPay(const QString& AItemRef, bool AWillPay)
{
    // An unknown reference is ignored.
    if (!m_items->Locate(QStringLiteral("Item_Ref"), AItemRef))
        return;
    m_items->Edit();
    m_items->FieldByName(Selected)->SetAsBoolean(AWillPay);
    m_items->Post();
}

void TframeSplitBillingClientConfiguration::ItemChanged()
{
    if (m_filling || !m_configuration)
        return;
    const QString ref = m_items->FieldByName(QStringLiteral("Item_Ref"))->AsString();
    const bool found = m_configuration->Locate(ItemKey, ref);
    // Tick and row are made to agree. A ticked item without a row gets one and an unticked item
    // with a row loses it; in the other two cases nothing changes, so posting a tick twice adds no
    // duplicate.
    if (m_items->FieldByName(Selected)->AsBoolean()) {
        if (found)
            return;
        QString key;
        TQuorvelDataLayer::NewGuidKey(key);
        m_configuration->Append();
        m_configuration->SetFieldValue(QStringLiteral("ID"), key);
        m_configuration->SetFieldValue(QStringLiteral("CLIENT_ID"), m_clientNo);
        m_configuration->SetFieldValue(ItemKey, ref);
        m_configuration->Post();
    } else if (found) {
        // Locate above has put the cursor on this item's row.
        m_configuration->Delete();
    }
}

void TframeSplitBillingClientConfiguration::Save()
{
    // Without a client number the rows would belong to no client, so nothing is stored. AddToSave
    // keeps the same rule.
    if (m_configuration && !m_clientNo.isEmpty())
        m_configuration->Save();
}

void TframeSplitBillingClientConfiguration::AddToSave(TResolveBatch& ABatch)
{
    if (m_configuration && !m_clientNo.isEmpty())
        ABatch.AddObject(m_configuration.get());
}
