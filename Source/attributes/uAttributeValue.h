#pragma once

#include "Common/uQuorvelBusinessObject.h"

// The attribute values of records (ATTRIBUTE_VALUES): one text row per definition and record.
class TAttributeValue : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("ATTRIBUTE_VALUE_ID"); }

    // Every value row of one record. EAttributeManager naming the entity on failure.
    void LoadByEntity(const QString& AEntityID, const QString& AEntityType);

    QString GetAttributeDefinitionID();
    QVariant GetAttributeValue();
    QString GetEntityID();
    QString GetEntityType();
    QString GetEntitySubType();
    void SetAttributeDefinitionID(const QString& AValue);
    void SetAttributeValue(const QVariant& AValue);
    void SetEntityID(const QString& AValue);
    void SetEntityType(const QString& AValue);
    void SetEntitySubType(const QString& AValue);

protected:
    void DoAfterAppend() override;
};
