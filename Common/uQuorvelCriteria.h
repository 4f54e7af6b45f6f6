#pragma once

#include "Common/qmClasses.h"
#include "Common/qmExceptions.h"
#include "vcl/StringList.h"

#include <QVariant>

#include <memory>

VCL_DECLARE_EXCEPTION(EQuorvelCriteriaManager, Exception)
VCL_DECLARE_EXCEPTION(EQuorvelCriteriaItemRegistry, EqmRegistry)

class TQuorvelCriteria;
class TQuorvelCriteriaItem;
class TQuorvelCriteriaSQLModifier;

// Value kinds: 0 is a text (quoted); the others are written unquoted. 3 and 4 are numeric
// ranges, 5 a date range.
inline constexpr quint8 CRITERIA_VALUE_KIND_TEXT = 0;
inline constexpr quint8 CRITERIA_RANGE_KINDS[] = {3, 4, 5};
inline constexpr quint8 CRITERIA_VALUE_KIND_DATE_RANGE = 5;
bool IsCriteriaRangeKind(quint8 AValueKind);

// A copy of a lookup list that keeps its kind: a TqmLookupStringList stays one, with its
// values; nullptr for none.
std::unique_ptr<TStringList> CopyCriteriaLookupList(const TStrings* AList);

// What a set declares for one item.
class TQuorvelCriteriaItemRegistration : public TqmRegistration
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelCriteriaItemRegistration(TComponent* AOwner = nullptr);
    ~TQuorvelCriteriaItemRegistration() override;

    QString SQLField;
    bool ExcludeFromSQL = false;
    QVariant DefaultValue;
    bool Mandatory = false;
    bool PartialMatch = false;
    quint8 ValueKind = CRITERIA_VALUE_KIND_TEXT;
    bool NullTest = false;
    bool NotIn = false;

    TStringList* LookupList() const { return m_lookupList.get(); }
    // Keeps its own copy.
    void SetLookupList(const TStrings* AList) { m_lookupList = CopyCriteriaLookupList(AList); }

private:
    std::unique_ptr<TStringList> m_lookupList;
};

class TQuorvelCriteriaItemRegistry : public TQmRegistry
{
    Q_OBJECT
public:
    explicit TQuorvelCriteriaItemRegistry(TComponent* AOwner = nullptr) : TQmRegistry(AOwner) {}
};

// One criteria set, named; its items in registration order.
class TQuorvelCriteriaRegistration : public TqmRegistration
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelCriteriaRegistration(TComponent* AOwner = nullptr);

    TQuorvelCriteriaItemRegistry* Items() const { return m_items; }
    TQuorvelCriteriaItemRegistration* Item(int AIndex) const;

private:
    TQuorvelCriteriaItemRegistry* m_items;
};

class TQuorvelCriteriaRegistry : public TQmRegistry
{
    Q_OBJECT
public:
    explicit TQuorvelCriteriaRegistry(TComponent* AOwner = nullptr)
        : TQmRegistry(AOwner, &TQuorvelCriteriaRegistration::staticMetaObject)
    {}
};

// The one criteria manager: the registered sets, and the criteria objects made from them.
class TQuorvelCriteriaManager : public TComponent
{
    Q_OBJECT
public:
    // EQuorvelCriteriaManager "Singleton violation for TQuorvelCriteriaManager" for a second one.
    Q_INVOKABLE explicit TQuorvelCriteriaManager(TComponent* AOwner = nullptr);
    ~TQuorvelCriteriaManager() override;

    virtual TComponentClass CriteriaClass() const;
    virtual TComponentClass ItemRegistrationClass() const;

    TQuorvelCriteriaRegistry* Registry() const { return m_registry; }
    // EqmRegistry "Quorvel Criteria "%s" already Registered".
    TQuorvelCriteriaRegistration* RegisterCriteria(const QString& AName);
    // Registers the set when it is not registered yet, then the item in it.
    // EQuorvelCriteriaItemRegistry "Quorvel Criteria Item "%s" already Registered".
    TQuorvelCriteriaItemRegistration* RegisterCriteriaItem(const QString& ACriteriaName, const QString& AItemName,
                                                           const QString& ASQLField, const QVariant& ADefaultValue,
                                                           bool AMandatory, bool AExcludeFromSQL,
                                                           const TStrings* ALookupList, bool APartialMatch,
                                                           quint8 AValueKind, bool ANullTest, bool ANotIn);
    bool IsCriteriaRegistered(const QString& AName) const;
    bool UnregisterCriteria(const QString& AName);
    TQuorvelCriteriaRegistration* FindCriteria(const QString& AName) const;

    // A new set of CriteriaClass with one item per registered item; the caller owns it.
    // EQuorvelCriteriaManager "Quorvel Criteria "%s" not Registered".
    TQuorvelCriteria* CreateCriteria(const QString& AName, TComponent* AOwner = nullptr);

private:
    TQuorvelCriteriaRegistry* m_registry;
};

// The class the manager is made of (a TQuorvelCriteriaManager class with an invokable
// owner constructor); a later registration replaces an earlier one.
void RegisterQuorvelCriteriaManagerClass(TComponentClass AClass);
// The manager, made on first use. EQuorvelCriteriaManager "No QuorvelCriteriaManagerClass
// registered for Application." without a registered class.
TQuorvelCriteriaManager* QuorvelCriteriaManager();
void FreeQuorvelCriteriaManager();

// One item of a criteria set at run time.
class TQuorvelCriteriaItem : public TComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelCriteriaItem(TComponent* AOwner = nullptr);
    ~TQuorvelCriteriaItem() override;

    QString ItemName;
    bool ExcludeFromSQL = false;
    QString SQLField;
    QVariant DefaultValue;
    bool Mandatory = false;
    bool PartialMatch = false;
    quint8 ValueKind = CRITERIA_VALUE_KIND_TEXT;
    bool NullTest = false;
    bool NotIn = false;
    QVariant Value;

    TStringList* LookupList() const { return m_lookupList.get(); }
    void SetLookupList(const TStrings* AList) { m_lookupList = CopyCriteriaLookupList(AList); }

    // Value when set, else DefaultValue; a lookup list of display texts and values turns
    // the text into its value (empty when the text is not listed).
    virtual QVariant GetValue();
    virtual QString GetCaption() const { return SQLField; }

protected:
    // Value or DefaultValue, before any lookup.
    QVariant RawValue() const;

private:
    std::unique_ptr<TStringList> m_lookupList;
};

// Turns one item into a WHERE condition and merges it into a statement.
class TQuorvelCriteriaBuilder : public TComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelCriteriaBuilder(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    virtual void ApplyItem(QString& ASQL, TQuorvelCriteriaItem* AItem);
    // The item's condition for AValue, empty for none.
    QString BuildCondition(TQuorvelCriteriaItem* AItem, const QVariant& AValue);
    virtual bool BuildSpecialCondition(TQuorvelCriteriaItem* AItem, const QVariant& AValue, QString& ACondition);

    // Condition forms shared with the client's special conditions. Every value written
    // into a condition is a literal: texts quoted with inner quotes doubled, numbers and
    // dates formatted by the builder.
    static QString DateRangeCondition(const QString& AField, const QVariant& AValue, bool AOpenStart);
    static QString NumericRangeCondition(const QString& AField, const QVariant& AValue);
    // AText when it is a plain number, else AText as a quoted literal.
    static QString NumberOrQuoted(const QString& AText);
    static QString NumberText(double AValue);
    // AList when it is a comma-separated list of quoted literals (blanks allowed around
    // them), else the whole text as one literal.
    static QString QuotedList(const QString& AList);
};

class TQuorvelCriteriaSQLModifier : public TQuorvelCriteriaBuilder
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelCriteriaSQLModifier(TComponent* AOwner = nullptr) : TQuorvelCriteriaBuilder(AOwner) {}
};

// A criteria set at run time: its items in registration order and its SQL modifier.
class TQuorvelCriteria : public TComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelCriteria(TComponent* AOwner = nullptr);

    QString CriteriaName() const { return m_name; }
    TQuorvelCriteriaSQLModifier* SQLModifier() const { return m_sqlModifier; }
    const QList<TQuorvelCriteriaItem*>& Items() const { return m_items; }
    TQuorvelCriteriaItem* FindItem(const QString& AItemName) const;

    // Makes the modifier and one item per registered item; what was made is freed when a
    // step fails.
    void Setup(const QString& AName, TQuorvelCriteriaRegistration* ARegistration);

    // Names that are not in the set are ignored.
    void SetItemValue(const QString& AItemName, const QVariant& AValue);
    void DisableItem(const QString& AItemName);
    // An empty text for a name that is not in the set.
    QVariant GetItemValue(const QString& AItemName);
    // EQuorvelCriteriaManager ""%s" is mandatory" for the first mandatory item without a value.
    void CheckMandatoryItems();
    void ApplyToSQL(QString& ASQL);

protected:
    virtual void InitItem(TQuorvelCriteriaItem* AItem, TQuorvelCriteriaItemRegistration* ARegistration);
    virtual TComponentClass ItemClass() const;
    virtual TComponentClass SQLModifierClass() const;
    virtual void DisableItemControl(TQuorvelCriteriaItem*) {}
    virtual void SetItemValueOf(TQuorvelCriteriaItem* AItem, const QVariant& AValue);

private:
    QString m_name;
    TQuorvelCriteriaSQLModifier* m_sqlModifier = nullptr;
    QList<TQuorvelCriteriaItem*> m_items;
};
