/*
 * Gives typed access to the value rows of a record and loads them by entity id and type. The
 * getters and setters work on the current row, so a caller first positions the dataset or appends
 * a row, then sets the fields and posts. New rows receive their primary key on append, which
 * leaves callers to fill in the rest.
 */
#include "Source/attributes/uAttributeValue.h"

#include "Common/uQuorvelDataProvider.h"
#include "Source/attributes/uAttributeManager.h"

void TAttributeValue::LoadByEntity(const QString& AEntityID, const QString& AEntityType)
{
    // Failures are rethrown as EAttributeManager with the entity type, the id and the original
    // message, so callers handle one exception class and can tell which record failed.
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TAttributeValue.LoadByEntity"), QString(), false);
        // The parameters go by position: id first, then type. The error text below names them the
        // other way round.
        p->OpenWithParams(ds, {AEntityID, AEntityType});
    } catch (const Exception& e) {
        throw EAttributeManager(QStringLiteral("Unable to load attribute values for entity type \"%1\", entity id "
                                               "\"%2\": %3")
                                    .arg(AEntityType, AEntityID, e.Message()));
    }
}

QString TAttributeValue::GetAttributeDefinitionID()
{
    return GetFieldAsString(QStringLiteral("ATTRIBUTE_DEFINITION_ID"));
}
QVariant TAttributeValue::GetAttributeValue()
{
    return GetFieldValue(QStringLiteral("ATTRIBUTE_VALUE"));
}
QString TAttributeValue::GetEntityID()
{
    return GetFieldAsString(QStringLiteral("ENTITY_ID"));
}
QString TAttributeValue::GetEntityType()
{
    return GetFieldAsString(QStringLiteral("ENTITY_TYPE"));
}
QString TAttributeValue::GetEntitySubType()
{
    return GetFieldAsString(QStringLiteral("ENTITY_SUB_TYPE"));
}

void TAttributeValue::SetAttributeDefinitionID(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("ATTRIBUTE_DEFINITION_ID"), AValue);
}
void TAttributeValue::SetAttributeValue(const QVariant& AValue)
{
    SetFieldValue(QStringLiteral("ATTRIBUTE_VALUE"), AValue);
}
void TAttributeValue::SetEntityID(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("ENTITY_ID"), AValue);
}
void TAttributeValue::SetEntityType(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("ENTITY_TYPE"), AValue);
}
void TAttributeValue::SetEntitySubType(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("ENTITY_SUB_TYPE"), AValue, nullptr, true);
}

void TAttributeValue::DoAfterAppend()
{
    // The base class does its own work first, then the key is set. It has to be there before the
    // row is posted, and TAttributeValueReadWriter::WriteValue relies on this, since it sets every
    // other field of a new row but not the key.
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    SetPkey(key);
}
