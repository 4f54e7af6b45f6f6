/*
 * Makes the objects of the attribute model, holds the registry of record fields that can act as
 * attributes, and runs the count and delete queries on definitions. The constructor fills the
 * registry with three vehicle fields, and later additions go through the same Register call. Both
 * counts share one helper that differs only by query name. Value rows can be deleted in two ways
 * with the same named query: executed at once, or prepared as a statement that runs with the rest
 * of a TResolveBatch.
 */
#include "Source/attributes/uAttributeManager.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uResolveBatch.h"
#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeValue.h"
#include "Source/attributes/uAttributeValueReadWriter.h"
#include "Source/attributes/uInternalSystemAttributeRegistry.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

// The registry gets this manager as its owner, so the destructor has no delete for it. Register
// throws on a repeated pair of name and entity type, so two built-in entries must not share both.
TAttributeManager::TAttributeManager(TComponent* AOwner)
    : TQuorvelBusinessObjectManager(AOwner, staticMetaObject), m_registry(new TInternalSystemAttributeRegistry(this))
{
    // The vehicle row names its pool-car and cross-hire flags "Pool Car" and "Cross Hire".
    m_registry->Register(QStringLiteral("MILEAGE"), QStringLiteral("Mileage"), QStringLiteral("Miles to Date"),
                         AttributeDataType::Number, QStringLiteral("VEHICLE"));
    m_registry->Register(QStringLiteral("POOL_HIRE"), QStringLiteral("Marker / Pool Hire"), QStringLiteral("Pool Car"),
                         AttributeDataType::YesNo, QStringLiteral("VEHICLE"));
    m_registry->Register(QStringLiteral("CROSS_HIRE"), QStringLiteral("Cross Hire"), QStringLiteral("Cross Hire"),
                         AttributeDataType::YesNo, QStringLiteral("VEHICLE"));
}

TAttributeManager::~TAttributeManager() = default;

TAttributeManager* TAttributeManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TAttributeManager>();
}

TAttributeManager* AttributeManager()
{
    return TAttributeManager::GetInstance();
}

// The result is a bare pointer with no owner set here; NewAttributeDefinition makes the same
// object but hands over ownership through a unique_ptr.
TQuorvelBusinessObject* TAttributeManager::CreateBusinessObject()
{
    return new TAttributeDefinition();
}

std::unique_ptr<TAttributeDefinition> TAttributeManager::NewAttributeDefinition()
{
    return std::make_unique<TAttributeDefinition>();
}

std::unique_ptr<TAttributeValue> TAttributeManager::NewAttributeValue()
{
    return std::make_unique<TAttributeValue>();
}

std::unique_ptr<TAttributeValueReadWriter> TAttributeManager::NewValueReadWriter()
{
    return std::make_unique<TAttributeValueReadWriter>();
}

quint8 TAttributeManager::GetAllowedDataType(int AIndex)
{
    // The order is the position callers ask for, so index 3 gives Decimal, code 6.
    // GetAllowedDataTypeCount returns a fixed 8 and is the bound checked below, so the table and
    // that number must change together.
    static const quint8 types[] = {AttributeDataType::String,  AttributeDataType::Number,   AttributeDataType::YesNo,
                                   AttributeDataType::Decimal, AttributeDataType::Currency, AttributeDataType::Date,
                                   AttributeDataType::Time,    AttributeDataType::List};
    if (AIndex < 0 || AIndex >= GetAllowedDataTypeCount())
        throw EAttributeManager(QStringLiteral("Data type index %1 out of range").arg(AIndex));
    return types[AIndex];
}

QString TAttributeManager::DataTypeName(quint8 ADataType)
{
    // The code is cast straight to TFieldType, which is why the AttributeDataType constants must
    // equal the values of that enumeration.
    return TQuorvelDataLayer::GetFieldTypeName(TFieldType(ADataType));
}

bool TAttributeManager::IsInternalSystemAttribute(TAttributeDefinition* ADefinition)
{
    // Being marked internal is not enough: the field must also be registered for the definition's
    // own entity type. A definition that names an unregistered field gives false.
    return ADefinition->IsInternal()
           && m_registry->IsRegistered(ADefinition->GetInternalField(), ADefinition->GetEntityType());
}

bool TAttributeManager::IsInternalFieldRegistered(const QString& AName, const QString& AEntityType)
{
    return m_registry->IsRegistered(AName, AEntityType);
}

void TAttributeManager::RegisterInternalSystemAttribute(const QString& AName, const QString& ACaption,
                                                        const QString& AFieldName, quint8 ADataType,
                                                        const QString& AEntityType)
{
    // A pair that is already known, the built-in ones included, ends in the exception thrown by
    // Register.
    m_registry->Register(AName, ACaption, AFieldName, ADataType, AEntityType);
}

int TAttributeManager::Count(const QString& AQueryName, const QString& AKey)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> q(dl->CreateQuery(nullptr, AQueryName));
    dl->OpenQuery(q.get(), {AKey}, true, rlkFromComment);
    // No row and no column both count as 0, which also keeps Fields()[0] from being read when it
    // does not exist. Otherwise the first column of the first row is the count.
    if (q->IsEmpty() || q->FieldCount() == 0)
        return 0;
    return q->Fields()[0]->AsInteger();
}

int TAttributeManager::AttributeValueCount(const QString& ADefinitionID)
{
    return Count(QStringLiteral("TAttributeManager.AttributeValueCount"), ADefinitionID);
}

int TAttributeManager::ChildAttributeCount(const QString& ADefinitionID)
{
    return Count(QStringLiteral("TAttributeManager.ChildAttributeCount"), ADefinitionID);
}

void TAttributeManager::DeleteAttributeValuesForAttribute(const QString& ADefinitionID)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> q(
        dl->CreateQuery(nullptr, QStringLiteral("TAttributeManager.DeleteAttributeValuesForAttribute")));
    dl->ExecQuery(q.get(), {ADefinitionID}, true, rlkFromComment);
}

void TAttributeManager::AddValueDeletionToSave(TResolveBatch& ABatch, const QString& ADefinitionID)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::shared_ptr<TMWClientQuery> q(
        dl->CreateQuery(nullptr, QStringLiteral("TAttributeManager.DeleteAttributeValuesForAttribute")));
    // The query is only given its parameter and marked for execution here; nothing is deleted
    // until the batch is run.
    dl->SetQueryParams({ADefinitionID}, q.get());
    q->SetTransactionOperation(TMWClientQuery::mwtoExecute);
    // The resolver asks every item for key fields; a statement resolves no rows.
    dl->SetKeyFields(q.get(), QStringLiteral("ATTRIBUTE_DEFINITION_ID"));
    ABatch.AddStatement(q.get());
    // AddStatement receives a bare pointer, while the local shared pointer ends with this
    // function. Keep is given a share so that the query is still there when the batch runs.
    ABatch.Keep(q);
}
