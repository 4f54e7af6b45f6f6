/*
 * Loads, filters and edits attribute definitions through the dataset of the business object. The
 * loads by entity type all go through Load and differ only in the SQL condition they add; the
 * filters narrow the loaded rows in memory, and the getters and setters work on the current row.
 * Deleting an attribute that has stored values only notes its key, and the values are deleted
 * together with the definitions when the changes are saved, either by DoApplyUpdates or by a
 * caller's batch through AddToSave.
 */
#include "Source/attributes/uAttributeDefinition.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Common/uResolveBatch.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uInternalSystemAttributeRegistry.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSet.h"
#include "middleware/mwClientQuery.h"

namespace {

// Names the catalogue query; Load uses it both to pick the dataset and to prepare its text, and
// the two must match.
const QString LoadByEntityTypeQuery = QStringLiteral("TAttributeDefinition.LoadByEntityType");

} // namespace

void TAttributeDefinition::LoadAllAttributeDefinitions()
{
    try {
        // A filter left from earlier use would hide rows of the new load.
        ClearFilter();
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds =
            p->SelectDataset(QStringLiteral("TAttributeDefinition.LoadAllAttributeDefinitions"), QString(), false);
        p->OpenWithParams(ds, {});
    } catch (const Exception& e) {
        throw EAttributeManager(QStringLiteral("Unable to load all attribute defintions: %1").arg(e.Message()));
    }
}

// Shared by the loads by entity type. ACondition becomes part of the SQL text, so any value in it
// must already be quoted, while the entity type travels as a parameter. Without AOpen the query is
// prepared but not opened.
void TAttributeDefinition::Load(const QString& AEntityType, const QString& ACondition, bool AOpen)
{
    try {
        ClearFilter();
        TQuorvelDataProvider* p = GetDataProvider();
        // PrepareQuery needs the client query class, so this relies on the provider handing out a
        // TMWClientQuery here.
        auto* q = qobject_cast<TMWClientQuery*>(p->SelectDataset(LoadByEntityTypeQuery, QString(), false));
        // Always from the catalogue text: a reused dataset may still hold an earlier condition.
        p->GetDataLayer()->PrepareQuery(q, LoadByEntityTypeQuery, ACondition);
        if (AOpen)
            p->OpenWithParams(q, {AEntityType});
    } catch (const Exception& e) {
        throw EAttributeManager(
            QStringLiteral("Unable to load Attribute by Entity Type \"%1\": %2").arg(AEntityType, e.Message()));
    }
}

void TAttributeDefinition::LoadByEntityType(const QString& AEntityType, bool AOpen)
{
    Load(AEntityType, QString(), AOpen);
}

// The pairs are matched by position. For the sub type X with id 7 the result is: AND ((both
// columns null) OR (sub type = X and id = 7)). With empty lists only the definitions without a sub
// type remain.
QString TAttributeDefinition::SubTypeCondition(const QStringList& AEntitySubTypes, const QStringList& AEntitySubTypeIDs)
{
    if (AEntitySubTypes.size() != AEntitySubTypeIDs.size())
        throw EAttributeManager(QStringLiteral("EntitySubTypeArray Count <> AEntitySubTypeIDArray Count"));
    // Leaves one parenthesis open, closed at the return. It keeps the OR parts together, so they
    // cannot loosen the conditions that stand before the AND.
    QString condition = QStringLiteral(" AND (((ENTITY_SUB_TYPE is NULL) AND (ENTITY_SUB_TYPE_ID is NULL))");
    for (int i = 0; i < AEntitySubTypes.size(); ++i)
        condition += QStringLiteral(" OR ((ENTITY_SUB_TYPE = ") + TQuorvelDataLayer::SQLQuotedValue(AEntitySubTypes[i])
                     + QStringLiteral(") AND (ENTITY_SUB_TYPE_ID = ")
                     + TQuorvelDataLayer::SQLQuotedValue(AEntitySubTypeIDs[i]) + QStringLiteral("))");
    return condition + u')';
}

void TAttributeDefinition::LoadByEntityTypeAndSubTypes(const QString& AEntityType, const QStringList& AEntitySubTypes,
                                                       const QStringList& AEntitySubTypeIDs, bool AOpen)
{
    // The condition is built before Load is entered, so an error about unequal counts reaches the
    // caller without the "Unable to load" text around it.
    Load(AEntityType, SubTypeCondition(AEntitySubTypes, AEntitySubTypeIDs), AOpen);
}

void TAttributeDefinition::LoadSearchableByEntityType(const QString& AEntityType, bool AOpen)
{
    // Groups come along even when they are not searchable themselves. The flags are compared with
    // -1 exactly, whereas the getters take any value other than 0 as true, so a true flag must be
    // stored as -1 to be found here.
    Load(AEntityType, QStringLiteral("AND ((SEARCHABLE = -1) OR (ATTRIBUTE_GROUP = -1))"), AOpen);
}

quint8 TAttributeDefinition::GetDataType()
{
    if (!IsInternal())
        return GetAttributeDataType();
    // The same internal field name can be registered per entity type, so both are needed to find
    // the type.
    const TInternalSystemAttributeRegistration* r =
        AttributeManager()->InternalSystemAttributes()->Find(GetInternalField(), GetEntityType());
    if (!r)
        throw EAttributeManager(QStringLiteral("Unable to write internal system field \"%1\" for attribute \"%2\", "
                                               "field not found in registry.")
                                    .arg(GetInternalField(), GetPkey()));
    return r->DataType;
}

bool TAttributeDefinition::IsInternal()
{
    // IsActive is tested first, so the field is looked up only in an open dataset. The test is for
    // null, not for empty text, which is why SetInternalField stores an empty text as null.
    return IsActive() && !GetDataset()->FieldByName(QStringLiteral("INTERNAL_FIELD"))->IsNull();
}

int TAttributeDefinition::GetAttributeValueCount()
{
    return AttributeManager()->AttributeValueCount(GetPkey());
}

int TAttributeDefinition::GetChildAttributeCount()
{
    return AttributeManager()->ChildAttributeCount(GetPkey());
}

// All four fields must match exactly. Empty texts select rows whose field is null, so an empty
// AParentGroupID shows the definitions that are in no group.
void TAttributeDefinition::SetFilter(const QString& AEntityType, const QString& AEntitySubType,
                                     const QString& AEntitySubTypeID, const QString& AParentGroupID)
{
    ClearFilter();
    TDataSet* ds = GetDataset();
    // The handler runs long after this call has returned, so it captures copies of the texts, not
    // references.
    ds->SetOnFilterRecord([=](TDataSet* d, bool& accept) {
        accept = FieldText(d, "ENTITY_TYPE") == AEntityType && FieldText(d, "ENTITY_SUB_TYPE") == AEntitySubType
                 && FieldText(d, "ENTITY_SUB_TYPE_ID") == AEntitySubTypeID
                 && FieldText(d, "PARENT_GROUP_ID") == AParentGroupID;
    });
    ds->SetFiltered(true);
}

// Leaves the sub type out of the comparison, so the members of a group show whatever their sub
// type is.
void TAttributeDefinition::SetParentGroupFilter(const QString& AEntityType, const QString& AParentGroupID)
{
    ClearFilter();
    TDataSet* ds = GetDataset();
    ds->SetOnFilterRecord([=](TDataSet* d, bool& accept) {
        accept = FieldText(d, "ENTITY_TYPE") == AEntityType && FieldText(d, "PARENT_GROUP_ID") == AParentGroupID;
    });
    ds->SetFiltered(true);
}

void TAttributeDefinition::ClearFilter()
{
    // The loads call this first, possibly before any dataset is open; then there is nothing to
    // clear.
    if (!IsActive())
        return;
    TDataSet* ds = GetDataset();
    // Filtering is switched off before the handler is taken away, so the dataset is never filtered
    // without one.
    if (ds->Filtered())
        ds->SetFiltered(false);
    ds->SetOnFilterRecord({});
}

QString TAttributeDefinition::GetAttributeName()
{
    return GetFieldAsString(QStringLiteral("ATTRIBUTE_NAME"));
}
quint8 TAttributeDefinition::GetAttributeDataType()
{
    return quint8(GetFieldAsInteger(QStringLiteral("ATTRIBUTE_DATA_TYPE")));
}
bool TAttributeDefinition::GetAttributeGroup()
{
    return GetFieldAsInteger(QStringLiteral("ATTRIBUTE_GROUP")) != 0;
}
QString TAttributeDefinition::GetParentGroupID()
{
    return GetFieldAsString(QStringLiteral("PARENT_GROUP_ID"));
}
int TAttributeDefinition::GetGroupIndex()
{
    return GetFieldAsInteger(QStringLiteral("GROUP_INDEX"));
}
QString TAttributeDefinition::GetDefaultValue()
{
    return GetFieldAsString(QStringLiteral("DEFAULT_VALUE"));
}
bool TAttributeDefinition::GetMandatory()
{
    return GetFieldAsInteger(QStringLiteral("MANDATORY")) != 0;
}
bool TAttributeDefinition::GetSearchable()
{
    return GetFieldAsInteger(QStringLiteral("SEARCHABLE")) != 0;
}
bool TAttributeDefinition::GetMultiSelect()
{
    return GetFieldAsInteger(QStringLiteral("MULTI_SELECT")) != 0;
}
QString TAttributeDefinition::GetInternalField()
{
    return GetFieldAsString(QStringLiteral("INTERNAL_FIELD"));
}
QString TAttributeDefinition::GetEntityType()
{
    return GetFieldAsString(QStringLiteral("ENTITY_TYPE"));
}
QString TAttributeDefinition::GetEntitySubType()
{
    return GetFieldAsString(QStringLiteral("ENTITY_SUB_TYPE"));
}
QString TAttributeDefinition::GetEntitySubTypeID()
{
    return GetFieldAsString(QStringLiteral("ENTITY_SUB_TYPE_ID"));
}

void TAttributeDefinition::SetBool(const QString& AField, bool AValue)
{
    SetFieldValue(AField, TQuorvelDataLayer::BoolToDBBool(AValue));
}

void TAttributeDefinition::SetAttributeName(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("ATTRIBUTE_NAME"), AValue);
}
void TAttributeDefinition::SetAttributeDataType(quint8 AValue)
{
    // QVariant::fromValue(nullptr) is the null value here. Other types are widened to int, as a
    // quint8 would otherwise go in as an unsigned char.
    SetFieldValue(QStringLiteral("ATTRIBUTE_DATA_TYPE"),
                  AValue == 0 ? QVariant::fromValue(nullptr) : QVariant(int(AValue)));
}
void TAttributeDefinition::SetAttributeGroup(bool AValue)
{
    SetBool(QStringLiteral("ATTRIBUTE_GROUP"), AValue);
}
void TAttributeDefinition::SetParentGroupID(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("PARENT_GROUP_ID"), AValue, nullptr, true);
}
void TAttributeDefinition::SetGroupIndex(int AValue)
{
    SetFieldValue(QStringLiteral("GROUP_INDEX"), AValue);
}
void TAttributeDefinition::SetDefaultValue(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("DEFAULT_VALUE"), AValue, nullptr, true);
}
void TAttributeDefinition::SetMandatory(bool AValue)
{
    SetBool(QStringLiteral("MANDATORY"), AValue);
}
void TAttributeDefinition::SetSearchable(bool AValue)
{
    SetBool(QStringLiteral("SEARCHABLE"), AValue);
}
void TAttributeDefinition::SetMultiSelect(bool AValue)
{
    SetBool(QStringLiteral("MULTI_SELECT"), AValue);
}
void TAttributeDefinition::SetInternalField(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("INTERNAL_FIELD"), AValue, nullptr, true);
}
void TAttributeDefinition::SetEntityType(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("ENTITY_TYPE"), AValue);
}
void TAttributeDefinition::SetEntitySubType(const QString& AValue)
{
    // Null matters here: SubTypeCondition finds the definitions without a sub type by "is NULL",
    // which an empty text would not meet.
    SetFieldAsString(QStringLiteral("ENTITY_SUB_TYPE"), AValue, nullptr, true);
}
void TAttributeDefinition::SetEntitySubTypeID(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("ENTITY_SUB_TYPE_ID"), AValue, nullptr, true);
}

// A new row gets its key at once, so other rows can refer to it before it is saved. MULTI_SELECT
// is set to false explicitly so that it does not start as null.
void TAttributeDefinition::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    SetPkey(key);
    SetMultiSelect(false);
}

void TAttributeDefinition::DoDelete()
{
    if (IsEmpty())
        return;
    const QString key = GetPkey();
    if (GetAttributeGroup()) {
        // Deleting the group would leave its children with a PARENT_GROUP_ID that points to no
        // row.
        if (AttributeManager()->ChildAttributeCount(key) > 0)
            throw EAttributeManager(
                QStringLiteral("Unable to delete attribute group \"%1\", has dependent child attributes.")
                    .arg(GetAttributeName()));
        TQuorvelBusinessObject::DoDelete();
        return;
    }
    // Key and count are taken before the row goes, as afterwards the cursor no longer stands on
    // it.
    const int values = AttributeManager()->AttributeValueCount(key);
    TQuorvelBusinessObject::DoDelete();
    // The key is noted only once the delete has gone through, so an exception there leaves no
    // values marked. An attribute without values needs no entry, and the save can take the plain
    // path.
    if (values > 0)
        m_valuesToDelete.append(key);
}

void TAttributeDefinition::DoApplyUpdates()
{
    // Without noted keys there is only this object to store, so the inherited save is enough.
    // Otherwise a batch of its own carries the value deletions too.
    if (m_valuesToDelete.isEmpty()) {
        TQuorvelBusinessObject::DoApplyUpdates();
        return;
    }
    TResolveBatch batch;
    AddToSave(batch);
    batch.Resolve();
}

// Only fills the batch; nothing is stored until the batch is resolved, so a caller can add further
// objects to the same save. The value deletions are added ahead of the definitions they belong to.
void TAttributeDefinition::AddToSave(TResolveBatch& ABatch)
{
    for (const QString& key : m_valuesToDelete)
        AttributeManager()->AddValueDeletionToSave(ABatch, key);
    ABatch.AddObject(this);
    // The keys are dropped only after the batch is stored, so a failed save keeps them for the
    // next attempt. The callback holds this object's pointer, so the object must outlive the
    // resolving of the batch.
    ABatch.AfterStored([this] { m_valuesToDelete.clear(); });
}
