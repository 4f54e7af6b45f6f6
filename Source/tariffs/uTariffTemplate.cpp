/*
 * Holds tariff templates and, for the current one, its items and periods in two child objects. The
 * children are loaded on demand and remembered by the template key they were loaded for, so moving
 * to another template makes the next GetItems or GetPeriods load again. Changes to all three
 * datasets are stored together in DoApplyUpdates, which then renews the tariff cache revision. A
 * new template gets its key before its children are opened, since they are loaded by that key.
 */
#include "Source/tariffs/uTariffTemplate.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/tariffs/uDescItems.h"
#include "Source/tariffs/uTariffManager.h"
#include "Source/tariffs/uTariffPeriod.h"
#include "Source/tariffs/uTariffTemplateItem.h"
#include "memtable/DataSet.h"
#include "middleware/mwClientQuery.h"

TTariffTemplate::TTariffTemplate(TqmBusinessComponent* AParent) : TQuorvelBusinessObject(AParent) {}

TTariffTemplate::~TTariffTemplate() = default;

void TTariffTemplate::LoadAllTariffTemplates()
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TTariffTemplate.LoadAllTariffTemplates"), QString(), false),
                          {});
    } catch (const Exception& e) {
        throw ETariffTemplate(QStringLiteral("Unable to load Tariff Template: %1").arg(e.Message()));
    }
}

void TTariffTemplate::LoadTariffTemplateByID(const QString& AID, bool AOpenTogether)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        auto* header = qobject_cast<TMWClientQuery*>(
            p->SelectDataset(QStringLiteral("TTariffTemplate.LoadTariffTemplateByID"), QString(), false));
        // Only the header is opened; GetItems and GetPeriods fetch the children later if they are
        // asked for.
        if (!AOpenTogether) {
            p->OpenWithParams(header, {AID});
            return;
        }
        if (!header->Params().isEmpty())
            header->Params()[0].Value = AID;
        // Passing false only prepares the two child queries, so that all three can be opened in
        // one call.
        ItemObject()->LoadTariffTemplateItemByTemplateID(AID, false);
        PeriodObject()->LoadTariffPeriodsByTariffTemplateID(AID, false);
        QuorvelDataLayer()->OpenQueries({header, m_items->GetQuery(), m_periods->GetQuery()}, true, rlkFromComment);
        // Recording the key marks the children as loaded, which spares GetItems and GetPeriods a
        // second query for the same template.
        m_itemsKey = AID;
        m_periodsKey = AID;
    } catch (const Exception& e) {
        throw ETariffTemplate(QStringLiteral("Unable to load Tariff Template: %1").arg(e.Message()));
    }
}

TTariffTemplateItem* TTariffTemplate::ItemObject()
{
    if (!m_items)
        m_items = std::make_unique<TTariffTemplateItem>(this);
    return m_items.get();
}

TTariffPeriod* TTariffTemplate::PeriodObject()
{
    if (!m_periods)
        m_periods = std::make_unique<TTariffPeriod>(this);
    return m_periods.get();
}

TTariffTemplateItem* TTariffTemplate::GetItems()
{
    const QString key = GetPkey();
    // The child object is created once and kept, so a pointer obtained earlier stays valid but
    // shows the new template's rows after a reload.
    if (!m_items || m_itemsKey != key) {
        ItemObject()->LoadTariffTemplateItemByTemplateID(key, true);
        m_itemsKey = key;
    }
    return m_items.get();
}

TTariffPeriod* TTariffTemplate::GetPeriods()
{
    const QString key = GetPkey();
    if (!m_periods || m_periodsKey != key) {
        PeriodObject()->LoadTariffPeriodsByTariffTemplateID(key, true);
        m_periodsKey = key;
    }
    return m_periods.get();
}

void TTariffTemplate::ReloadChildren()
{
    // Loads even when the remembered keys match, which is what lets CancelPendingEdits throw away
    // child edits of the same template.
    const QString key = GetPkey();
    ItemObject()->LoadTariffTemplateItemByTemplateID(key, true);
    m_itemsKey = key;
    PeriodObject()->LoadTariffPeriodsByTariffTemplateID(key, true);
    m_periodsKey = key;
}

void TTariffTemplate::CancelPendingEdits()
{
    // An edit in progress is cancelled first; rows already posted but not stored are then dropped
    // by reopening the query.
    TDataSet* header = GetDataset();
    if (header->State() == dsEdit || header->State() == dsInsert)
        Cancel();
    if (GetQuery() && GetQuery()->HasChanges()) {
        // Read before Close, while there is still a current row, so that the cursor can return to
        // it after the reopening.
        const QString key = GetPkey();
        TMWClientQuery* query = GetQuery();
        query->Close();
        try {
            query->Open();
        } catch (const Exception& e) {
            throw ETariffTemplate(QStringLiteral("Unable to load Tariff Template: %1").arg(e.Message()));
        }
        if (!key.isEmpty())
            Locate(GetKeyFieldName(), key);
    }
    // Comes last because the children are loaded for whichever header row is current by now.
    ReloadChildren();
}

void TTariffTemplate::AddItem(const QString& AItemRef, bool ADefaultRequired)
{
    TTariffTemplateItem* items = GetItems();
    items->Append();
    items->SetItemRef(AItemRef);
    items->SetDefaultRequired(ADefaultRequired);
    items->Post();
}

void TTariffTemplate::AddDefaultItems()
{
    // Goes through the description items and adds those marked as default template items, each as
    // required by default.
    std::unique_ptr<TDescItem> descItems = TDescItemManager::GetInstance()->NewDescItem();
    descItems->LoadAllDescItems(true);
    for (descItems->First(); !descItems->Eof(); descItems->Next())
        if (descItems->IsDefaultTemplateItem())
            AddItem(descItems->GetPkey(), true);
}

namespace {

// An edit in progress, or rows posted but not yet stored.
bool HasUnsavedChanges(TQuorvelBusinessObject* AObject)
{
    if (!AObject || !AObject->IsActive())
        return false;
    if (AObject->IsModified())
        return true;
    TMWClientQuery* query = AObject->GetQuery();
    return query && query->HasChanges();
}

} // namespace

bool TTariffTemplate::IsModified()
{
    return HasUnsavedChanges(this) || HasUnsavedChanges(m_items.get()) || HasUnsavedChanges(m_periods.get());
}

bool TTariffTemplate::IsAssignedToBookings()
{
    // A separate object runs the query, so that this template's own dataset and position are left
    // alone. One returned row is enough to count as assigned.
    TQuorvelBusinessObject probe;
    TQuorvelDataProvider* p = probe.GetDataProvider();
    p->OpenWithParams(
        p->SelectDataset(QStringLiteral("TTariffTemplate.TariffTemplateAssignedToBookings"), QString(), false),
        {GetPkey()});
    return !probe.IsEmpty();
}

void TTariffTemplate::DoApplyUpdates()
{
    try {
        TQuorvelDataLayer* dl = QuorvelDataLayer();
        TResolveArray resolve;
        // The header is listed before its items and periods; children that were never created or
        // opened have nothing to store and are skipped.
        dl->AddToResolveArray(GetDataset(), resolve);
        if (m_items && m_items->IsActive())
            dl->AddToResolveArray(m_items->GetDataset(), resolve);
        if (m_periods && m_periods->IsActive())
            dl->AddToResolveArray(m_periods->GetDataset(), resolve);
        if (!resolve.isEmpty())
            dl->ResolveDatasetArray(resolve);
        // Reached only when the resolve did not throw, so a failed save leaves the revision as it
        // was.
        TTariffManager::GetInstance()->UpdateTariffCacheRevision();
    } catch (const Exception& e) {
        // The cause goes to the log, while the exception thrown next carries only the general
        // text.
        TQuorvelDataLayer::LogError(QStringLiteral("Unable to commit Tariff Template and Tariff Template Items"), &e);
        throw ETariffTemplate(QStringLiteral("Unable to commit Tariff Template and Tariff Template Items"));
    }
}

void TTariffTemplate::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    // Must precede GetItems and GetPeriods: they load by this key, find no stored rows and leave
    // open, empty datasets to which AddDefaultItems can append.
    SetPkey(key);
    GetItems();
    GetPeriods();
    AddDefaultItems();
}
