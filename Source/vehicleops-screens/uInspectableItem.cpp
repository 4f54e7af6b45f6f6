/*
 * Builds, for a vehicle, a model, a category type or the whole system, the list of items to
 * inspect before and after a rental, and writes the ticks back. Loading starts at the level asked
 * for and climbs to the more general ones until one has rows; setup items not yet listed are then
 * added without ticks. The list lives in a memory table that keeps the loaded ticks beside the
 * current ones, and their difference decides whether an inheriting level gets rows of its own.
 * LoadFor has to run before Save, which relies on the entity it remembers.
 */
#include "Source/vehicleops-screens/uInspectableItem.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

namespace {

// These names have to stay above ItemColumns, which copies some of them at start-up; constants of
// one source file are initialised in the order they are written.
const QString Key = QStringLiteral("INSPECTABLE_ITEM_ID");
const QString Pre = QStringLiteral("INSPECTABLE_PRE_RENTAL");
const QString Post = QStringLiteral("INSPECTABLE_POST_RENTAL");
// The two ORIGINAL columns exist only in the memory list. They hold the ticks as last loaded or
// saved and are not among the copied columns.
const QString OriginalPre = QStringLiteral("ORIGINAL_INSPECTION_PRE_RENTAL");
const QString OriginalPost = QStringLiteral("ORIGINAL_INSPECTION_POST_RENTAL");
// The copied columns of a row, in the order of the list.
const QStringList ItemColumns = {Key,
                                 QStringLiteral("ENTITY_NAME"),
                                 QStringLiteral("ENTITY_ID"),
                                 QStringLiteral("INSPECTABLE_ITEM_NAME"),
                                 QStringLiteral("TABLE_NAME"),
                                 QStringLiteral("FIELD_ID"),
                                 Pre,
                                 Post,
                                 QStringLiteral("DELETED")};
constexpr int YesNoAttribute = 5;

bool ticked(TDataSet* ARows, const QString& AField)
{
    // Any value but zero is a tick, so the -1 that Save writes and a 1 read the same.
    return ARows->FieldByName(AField)->AsInteger() != 0;
}

QString newKey()
{
    return CreateGUIDString(false, true);
}

} // namespace

TInspectableItem::TInspectableItem() = default;
TInspectableItem::~TInspectableItem() = default;

void TInspectableItem::Load(const QString& AEntityName, const QString& AEntityID)
{
    try {
        // Created on the first call and used again by later ones.
        if (!m_query)
            m_query.reset(QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TInspectableItem.Load")));
        QuorvelDataLayer()->OpenQuery(m_query.get(), {AEntityName, AEntityID}, true, 0);
        // Deleted rows stay in the query but are hidden, so a level with nothing but deleted rows
        // counts as having none and falls back.
        m_query->SetFilter(QStringLiteral("DELETED = 0"));
        m_query->SetFiltered(true);
    } catch (const std::exception&) {
        throw EInspectableItem(QStringLiteral("Unable to load Inspectable Item"));
    }
}

// Load has to come first, as there is no query before it. An edit still open is posted so that it
// is among the changes sent.
void TInspectableItem::Save()
{
    if (m_query->State() != dsBrowse)
        m_query->Post();
    QuorvelDataLayer()->ResolveDatasets({m_query.get()});
}

TInspectableItemSetup::TInspectableItemSetup() = default;
TInspectableItemSetup::~TInspectableItemSetup() = default;

void TInspectableItemSetup::Load(int ALevel, const QString& AEntityID)
{
    try {
        std::unique_ptr<TMWClientQuery> setup(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TInspectableItemSetup.Load")));
        QuorvelDataLayer()->OpenQuery(setup.get(), {}, true, 0);
        // The server's rows are copied into a memory table, so the attributes can be appended
        // below without becoming changes to the query. A new table per call drops the rows of the
        // previous load.
        m_rows = std::make_unique<TkbmMemTable>();
        // The order counts: the attribute rows below are appended by position.
        for (const char* name : {"INSPECTABLE_ITEM_SETUP_ID", "TABLE_NAME", "TABLE_NAME_READABLE", "FIELD_NAME",
                                 "FIELD_NAME_READABLE"})
            m_rows->FieldDefs().Add(QString::fromLatin1(name), ftString, 100);
        m_rows->Open();
        for (setup->First(); !setup->Eof(); setup->Next()) {
            m_rows->Append();
            for (TField* f : m_rows->Fields())
                f->SetValue(setup->FieldByName(f->FieldName())->Value());
            m_rows->Post();
        }
        // The two lists belong together by position: the id at one place is the entity of the sub
        // type at the same place. Level 0 leaves both empty, and level 3 asks for the vehicle's
        // category type and its model together.
        QStringList subTypes, ids;
        bool definitions = true;
        if (ALevel == 1) {
            subTypes = {QStringLiteral("VEHICLE_CATEGORY_TYPE")};
            ids = {AEntityID};
        } else if (ALevel == 2) {
            subTypes = {QStringLiteral("VEHICLE_MODEL")};
            ids = {AEntityID};
        } else if (ALevel == 3) {
            QString categoryType, makeModel;
            definitions = LoadVehicleCategoryType(AEntityID, categoryType, makeModel);
            subTypes = {QStringLiteral("VEHICLE_CATEGORY_TYPE"), QStringLiteral("VEHICLE_MODEL")};
            ids = {categoryType, makeModel};
        }
        // An unknown vehicle has no attributes to look up, so the list ends with the server's
        // fields.
        if (!definitions)
            return;
        std::unique_ptr<TAttributeDefinition> attributes = TAttributeManager::GetInstance()->NewAttributeDefinition();
        attributes->LoadByEntityTypeAndSubTypes(QStringLiteral("VEHICLE"), subTypes, ids, true);
        TDataSet* rows = attributes->GetDataset();
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (attributes->GetDataType() != YesNoAttribute)
                continue;
            const QString key = attributes->GetPkey();
            // The attribute's key serves as both setup id and field name, and ATTRIBUTE stands in
            // for a table name.
            m_rows->AppendRecord({key, QStringLiteral("ATTRIBUTE"), QStringLiteral("ATTRIBUTE - VEHICLE"), key,
                                  attributes->GetAttributeName()});
        }
    } catch (const std::exception&) {
        throw EInspectableItem(QStringLiteral("Unable to load Inspectable Item List"));
    }
}

// The two results are set only when the vehicle is found; otherwise the caller's strings stay as
// they were.
bool LoadVehicleCategoryType(const QString& ARegistrationNo, QString& ACategoryType, QString& AMakeModel)
{
    std::unique_ptr<TMWClientQuery> q(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TInspectableItem.LoadVehicleCategoryType")));
    QuorvelDataLayer()->OpenQuery(q.get(), {ARegistrationNo}, true, 0);
    if (q->IsEmpty())
        return false;
    ACategoryType = q->FieldByName(QStringLiteral("VEHICLE_CATEGORY_TYPE_ID"))->AsString();
    AMakeModel = q->FieldByName(QStringLiteral("MAKE_MODEL_PKEY"))->AsString();
    return true;
}

TInspectableItemDisplay::TInspectableItemDisplay() : m_list(std::make_unique<TkbmMemTable>())
{
    for (const QString& name : ItemColumns) {
        // The ticks and the deleted mark are numbers, which take no size; the other columns are
        // texts of up to 100 characters.
        const bool flag = name == Pre || name == Post || name == QLatin1String("DELETED");
        m_list->FieldDefs().Add(name, flag ? ftInteger : ftString, flag ? 0 : 100);
    }
    m_list->FieldDefs().Add(OriginalPre, ftBoolean);
    m_list->FieldDefs().Add(OriginalPost, ftBoolean);
    // Shown through the system-level setup list.
    m_list->FieldDefs().Add(QStringLiteral("FIELD_NAME_READABLE"), ftString, 100);
    m_list->FieldDefs().Add(QStringLiteral("TABLE_NAME_READABLE"), ftString, 100);
    m_list->Open();
}

TInspectableItemDisplay::~TInspectableItemDisplay() = default;

void TInspectableItemDisplay::Clear()
{
    m_list->EmptyTable();
}

// Copies the level's own rows and takes the ORIGINAL ticks from the same values, so a fresh list
// counts as unchanged. The result looks at the whole list, so the caller has to empty it first;
// rows left over would pass for own rows and stop the fallback.
bool TInspectableItemDisplay::LoadOwn(const QString& AEntityID)
{
    TInspectableItem own;
    own.Load(EntityName(), AEntityID);
    TDataSet* rows = own.GetDataset();
    for (rows->First(); !rows->Eof(); rows->Next()) {
        m_list->Append();
        for (const QString& name : ItemColumns)
            m_list->FieldByName(name)->SetValue(rows->FieldByName(name)->Value());
        m_list->FieldByName(OriginalPre)->SetAsBoolean(ticked(rows, Pre));
        m_list->FieldByName(OriginalPost)->SetAsBoolean(ticked(rows, Post));
        m_list->Post();
    }
    return !m_list->IsEmpty();
}

// Copies by field name, which works because both lists get their columns from the same
// constructor. Keys and entity names come along unchanged, so a copied row still names the level
// it was inherited from.
void TInspectableItemDisplay::CopyFrom(TInspectableItemDisplay& AOther)
{
    TkbmMemTable* from = AOther.GetDataset();
    for (from->First(); !from->Eof(); from->Next()) {
        m_list->Append();
        for (TField* f : m_list->Fields())
            f->SetValue(from->FieldByName(f->FieldName())->Value());
        m_list->Post();
    }
}

// Climbs one level at a time. For a vehicle where only the category type has rows, the vehicle and
// model come up empty, the category type loads its rows, and CopyFrom hands them down to the model
// and then to the vehicle. The system level has no fallback, so the climb ends there, if need be
// with an empty list.
void TInspectableItemDisplay::LoadLevel(const QString& AEntityID)
{
    m_list->EmptyTable();
    // The system level has no entity.
    if (!LoadOwn(Level() == 0 ? QString() : AEntityID))
        LoadFallback(AEntityID);
}

void TInspectableItemVehicleCategoryType::LoadFallback(const QString&)
{
    TInspectableItemSystem system;
    system.LoadLevel(QString());
    CopyFrom(system);
}

void TInspectableItemModel::LoadFallback(const QString&)
{
    // The model's own id does not lead to a category type, so CategoryType has to be set before
    // the model is loaded.
    TInspectableItemVehicleCategoryType categoryType;
    categoryType.LoadLevel(CategoryType);
    CopyFrom(categoryType);
}

void TInspectableItemVehicle::LoadFallback(const QString& AEntityID)
{
    QString categoryType, makeModel;
    LoadVehicleCategoryType(AEntityID, categoryType, makeModel);
    TInspectableItemModel model;
    model.CategoryType = categoryType;
    model.LoadLevel(makeModel);
    CopyFrom(model);
}

// Appends the setup items whose field is not yet listed, then fills in the readable names for the
// whole list. The candidates come from this level's setup, the names from the system level's.
void TInspectableItemDisplay::AddMissingSetupItems()
{
    TInspectableItemSetup setup;
    setup.Load(Level(), m_entityID);
    TkbmMemTable* items = setup.GetDataset();
    TInspectableItemSetup shown;
    shown.Load(0, QString());
    for (items->First(); !items->Eof(); items->Next()) {
        const QString key = items->FieldByName(QStringLiteral("INSPECTABLE_ITEM_SETUP_ID"))->AsString();
        // Matched by field, so an item that was loaded or inherited keeps its ticks and is not
        // listed twice.
        if (m_list->Locate(QStringLiteral("FIELD_ID"), key))
            continue;
        m_list->Append();
        // A new key matches no stored row, so Save treats the item as new and stores it only if it
        // has a tick.
        m_list->FieldByName(Key)->SetAsString(newKey());
        m_list->FieldByName(QStringLiteral("INSPECTABLE_ITEM_NAME"))
            ->SetAsString(items->FieldByName(QStringLiteral("FIELD_NAME_READABLE"))->AsString());
        m_list->FieldByName(QStringLiteral("TABLE_NAME"))->SetAsString(items->FieldByName(QStringLiteral("TABLE_NAME"))->AsString());
        m_list->FieldByName(QStringLiteral("FIELD_ID"))->SetAsString(key);
        for (const QString& flag : {Pre, Post, QStringLiteral("DELETED")})
            m_list->FieldByName(flag)->SetAsInteger(0);
        m_list->FieldByName(OriginalPre)->SetAsBoolean(false);
        m_list->FieldByName(OriginalPost)->SetAsBoolean(false);
        m_list->FieldByName(QStringLiteral("ENTITY_NAME"))->SetAsString(EntityName());
        m_list->FieldByName(QStringLiteral("ENTITY_ID"))->SetAsString(m_entityID);
        m_list->Post();
    }
    // The names the grid shows for each row's field.
    TkbmMemTable* names = shown.GetDataset();
    for (m_list->First(); !m_list->Eof(); m_list->Next()) {
        // A field that the system level's setup does not know gets blank names.
        const bool known =
            names->Locate(QStringLiteral("INSPECTABLE_ITEM_SETUP_ID"), m_list->FieldByName(QStringLiteral("FIELD_ID"))->AsString());
        m_list->Edit();
        for (const char* name : {"FIELD_NAME_READABLE", "TABLE_NAME_READABLE"})
            m_list->FieldByName(QString::fromLatin1(name))
                ->SetAsString(known ? names->FieldByName(QString::fromLatin1(name))->AsString() : QString());
        m_list->Post();
    }
    m_list->First();
}

void TInspectableItemDisplay::LoadFor(const QString& AEntityID)
{
    // Set before the items are added, because AddMissingSetupItems uses it to find the candidates
    // and to stamp the new rows. LoadLevel does not set it.
    m_entityID = AEntityID;
    LoadLevel(AEntityID);
    AddMissingSetupItems();
}

// Compares ticks as booleans, so 1 against -1 is no change. The walk moves the list's cursor and
// stops after the first difference, so callers must not count on the current row.
bool TInspectableItemDisplay::IsChanged() const
{
    bool changed = false;
    for (m_list->First(); !m_list->Eof() && !changed; m_list->Next())
        changed = ticked(m_list.get(), Pre) != m_list->FieldByName(OriginalPre)->AsBoolean()
                  || ticked(m_list.get(), Post) != m_list->FieldByName(OriginalPost)->AsBoolean();
    return changed;
}

void TInspectableItemDisplay::MarkUnmodified()
{
    for (m_list->First(); !m_list->Eof(); m_list->Next()) {
        m_list->Edit();
        m_list->FieldByName(OriginalPre)->SetAsBoolean(ticked(m_list.get(), Pre));
        m_list->FieldByName(OriginalPost)->SetAsBoolean(ticked(m_list.get(), Post));
        m_list->Post();
    }
    m_list->First();
}

void TInspectableItemDisplay::Save()
{
    // An edit still open in the grid has to be posted, or its tick would not be settled when the
    // list is compared and walked.
    if (m_list->State() != dsBrowse)
        m_list->Post();
    TInspectableItem own;
    // Reads the stored rows afresh, so the list is compared with what this level has now and not
    // with inherited rows.
    own.Load(EntityName(), Level() == 0 ? QString() : m_entityID);
    TMWClientQuery* rows = own.GetDataset();
    const bool changed = IsChanged();
    // A level that inherits and was not changed goes on inheriting.
    if (rows->IsEmpty() && !changed)
        return;
    // Once one tick changes, an inheriting level takes over all its ticked rows. With A and B
    // inherited as ticked and C newly ticked, all three are appended as own rows, and the next
    // load finds them and no longer falls back.
    for (m_list->First(); !m_list->Eof(); m_list->Next()) {
        const bool pre = ticked(m_list.get(), Pre), post = ticked(m_list.get(), Post);
        // An inherited row carries the key of another level's row and is not found here. An own
        // row is updated even when both ticks are cleared, so it stays and goes on counting as a
        // row of this level.
        if (rows->Locate(Key, m_list->FieldByName(Key)->AsString())) {
            rows->Edit();
        } else if (!pre && !post) {
            continue;
        } else {
            rows->Append();
            rows->FieldByName(Key)->SetAsString(newKey());
            rows->FieldByName(QStringLiteral("DELETED"))->SetAsInteger(0);
            rows->FieldByName(QStringLiteral("ENTITY_NAME"))->SetAsString(EntityName());
            rows->FieldByName(QStringLiteral("ENTITY_ID"))->SetAsString(Level() == 0 ? QString() : m_entityID);
            for (const char* name : {"INSPECTABLE_ITEM_NAME", "TABLE_NAME", "FIELD_ID"})
                rows->FieldByName(QString::fromLatin1(name))
                    ->SetValue(m_list->FieldByName(QString::fromLatin1(name))->Value());
        }
        // A tick is stored as -1, which ticked reads back as set.
        rows->FieldByName(Pre)->SetAsInteger(pre ? -1 : 0);
        rows->FieldByName(Post)->SetAsInteger(post ? -1 : 0);
        rows->Post();
    }
    own.Save();
    // Comes after the save, so that if saving throws, the list still counts as changed.
    MarkUnmodified();
}

TInspectableItemManager* TInspectableItemManager::GetInstance()
{
    // Made on the first call and kept until the program ends; callers must not delete it.
    static TInspectableItemManager manager;
    return &manager;
}

std::unique_ptr<TInspectableItemDisplay> TInspectableItemManager::NewDisplay(int ALevel)
{
    switch (ALevel) {
    case 1: return std::make_unique<TInspectableItemVehicleCategoryType>();
    case 2: return std::make_unique<TInspectableItemModel>();
    case 3: return std::make_unique<TInspectableItemVehicle>();
    default: return std::make_unique<TInspectableItemSystem>();
    }
}
