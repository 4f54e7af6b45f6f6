#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>

class TResolveBatch;
class TAttributeDefinition;
class TAttributeValue;
class TAttributeValueReadWriter;
class TInternalSystemAttributeRegistry;

VCL_DECLARE_EXCEPTION(EAttributeManager, EQuorvelBusinessObject)

// The data types an attribute may have: the codes of the field-type enumeration.
namespace AttributeDataType {
constexpr quint8 String = 1;
constexpr quint8 Number = 3;
constexpr quint8 YesNo = 5;
constexpr quint8 Decimal = 6;
constexpr quint8 Currency = 7;
constexpr quint8 Date = 9;
constexpr quint8 Time = 10;
constexpr quint8 List = 27;
} // namespace AttributeDataType

// The attribute model's manager: makes its objects, answers the allowed data types and owns
// the registry of internal system attributes, filled with the built-in fields on creation.
class TAttributeManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TAttributeManager(TComponent* AOwner = nullptr);
    ~TAttributeManager() override;

    static TAttributeManager* GetInstance();

    TQuorvelBusinessObject* CreateBusinessObject() override;
    std::unique_ptr<TAttributeDefinition> NewAttributeDefinition();
    std::unique_ptr<TAttributeValue> NewAttributeValue();
    std::unique_ptr<TAttributeValueReadWriter> NewValueReadWriter();

    // The code at position 0..7 (String, Number, Yes/No, Decimal, Currency, Date, Time, List).
    static quint8 GetAllowedDataType(int AIndex);
    static int GetAllowedDataTypeCount() { return 8; }
    // The name the data layer gives the type ("String", "Number", "Yes/No" ...).
    static QString DataTypeName(quint8 ADataType);

    bool IsInternalSystemAttribute(TAttributeDefinition* ADefinition);
    bool IsInternalFieldRegistered(const QString& AName, const QString& AEntityType);
    void RegisterInternalSystemAttribute(const QString& AName, const QString& ACaption, const QString& AFieldName,
                                         quint8 ADataType, const QString& AEntityType);
    TInternalSystemAttributeRegistry* InternalSystemAttributes() const { return m_registry; }

    int AttributeValueCount(const QString& ADefinitionID);
    int ChildAttributeCount(const QString& ADefinitionID);
    // Deletes the value rows of a definition on the server at once.
    void DeleteAttributeValuesForAttribute(const QString& ADefinitionID);
    // The same deletion as a statement of a save of several parts.
    void AddValueDeletionToSave(TResolveBatch& ABatch, const QString& ADefinitionID);

private:
    int Count(const QString& AQueryName, const QString& AKey);

    TInternalSystemAttributeRegistry* m_registry;
};

// The singleton.
TAttributeManager* AttributeManager();
