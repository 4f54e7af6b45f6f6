#pragma once

#include "Common/uQuorvelBusinessObject.h"

#include <QStringList>

// Attribute definitions and their groups (ATTRIBUTE_DEFINITION), per entity type and sub type.
class TResolveBatch;
class TAttributeDefinition : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("ATTRIBUTE_DEFINITION_ID"); }

    // EAttributeManager "Unable to load all attribute defintions: %s".
    void LoadAllAttributeDefinitions();
    // EAttributeManager "Unable to load Attribute by Entity Type "%s": %s" for the loads below.
    void LoadByEntityType(const QString& AEntityType, bool AOpen);
    // The definitions without sub type and those of the given (sub type, sub type id) pairs.
    // EAttributeManager "EntitySubTypeArray Count <> AEntitySubTypeIDArray Count" before any
    // query when the arrays differ in length.
    void LoadByEntityTypeAndSubTypes(const QString& AEntityType, const QStringList& AEntitySubTypes,
                                     const QStringList& AEntitySubTypeIDs, bool AOpen);
    // The searchable definitions and every group.
    void LoadSearchableByEntityType(const QString& AEntityType, bool AOpen);

    // The merged condition of LoadByEntityTypeAndSubTypes.
    static QString SubTypeCondition(const QStringList& AEntitySubTypes, const QStringList& AEntitySubTypeIDs);

    // The registration's type for an internal system attribute, else ATTRIBUTE_DATA_TYPE.
    // EAttributeManager "Unable to write internal system field ..." for an unregistered one.
    quint8 GetDataType();
    bool IsInternal();
    int GetAttributeValueCount();
    int GetChildAttributeCount();

    // In-memory filters; a null field counts as the empty text. Setting one clears the other.
    void SetFilter(const QString& AEntityType, const QString& AEntitySubType, const QString& AEntitySubTypeID,
                   const QString& AParentGroupID);
    void SetParentGroupFilter(const QString& AEntityType, const QString& AParentGroupID);
    void ClearFilter();

    QString GetAttributeName();
    quint8 GetAttributeDataType();
    bool GetAttributeGroup();
    QString GetParentGroupID();
    int GetGroupIndex();
    QString GetDefaultValue();
    bool GetMandatory();
    bool GetSearchable();
    bool GetMultiSelect();
    QString GetInternalField();
    QString GetEntityType();
    QString GetEntitySubType();
    QString GetEntitySubTypeID();

    void SetAttributeName(const QString& AValue);
    // 0 stores null (internal system attributes have no data type of their own).
    void SetAttributeDataType(quint8 AValue);
    void SetAttributeGroup(bool AValue);
    // The empty text stores null.
    void SetParentGroupID(const QString& AValue);
    void SetGroupIndex(int AValue);
    void SetDefaultValue(const QString& AValue);
    void SetMandatory(bool AValue);
    void SetSearchable(bool AValue);
    void SetMultiSelect(bool AValue);
    void SetInternalField(const QString& AValue);
    void SetEntityType(const QString& AValue);
    void SetEntitySubType(const QString& AValue);
    void SetEntitySubTypeID(const QString& AValue);

    // The definitions with the stored values of deleted attributes, in one transaction.
    void AddToSave(TResolveBatch& ABatch);

protected:
    void DoAfterAppend() override;
    // A group with children is refused; an attribute's stored values go with its row, when
    // the deletion is stored.
    void DoDelete() override;
    // A plain Save stores the deleted attributes' values with the definitions as well.
    void DoApplyUpdates() override;

private:
    QStringList m_valuesToDelete;
    void Load(const QString& AEntityType, const QString& ACondition, bool AOpen);
    void SetBool(const QString& AField, bool AValue);
};
