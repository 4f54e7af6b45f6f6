/*
 * Keeps a registry of named criteria sets and turns the values of a set into WHERE conditions
 * merged into an SQL statement. RegisterCriteriaItem records what an item looks like;
 * CreateCriteria copies these records into a run-time set, whose values are then filled in by
 * name. ApplyToSQL passes the items one after another to the builder, which forms a condition from
 * the item's value and leaves the merging to TQuorvelDataLayer. One manager exists at a time, held
 * in a file-level pointer, and its class must be registered before QuorvelCriteriaManager is first
 * called.
 */
#include "Common/uQuorvelCriteria.h"

#include "Common/qmLookupStringList.h"
#include "Common/uQuorvelDataLayer.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/StrUtils.h"
#include "vcl/Variants.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace {

// Set by the manager's constructor and cleared by its destructor or by FreeQuorvelCriteriaManager,
// so it points to a living manager or is nullptr.
TQuorvelCriteriaManager* instance = nullptr;
TComponentClass registeredClass = nullptr;

// Makes an object of a class known only at run time. newInstance finds only constructors marked
// Q_INVOKABLE that take a TComponent*, so a derived class without one gives nullptr here. That
// case, a null class and an object of an unrelated type all end in EInvalidCast; the unrelated
// object is deleted first.
template <class T>
T* NewOf(TComponentClass AClass, TComponent* AOwner)
{
    QObject* object = AClass ? AClass->newInstance(Q_ARG(TComponent*, AOwner)) : nullptr;
    T* typed = qobject_cast<T*>(object);
    if (!typed) {
        delete object;
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    return typed;
}

QString Quoted(const QString& AText)
{
    return TQuorvelDataLayer::SQLQuotedValue(AText);
}

// A date from a date-time, a date text in the process-wide format, or a number of days.
TDateTime DateOf(const QVariant& AValue)
{
    if (AValue.metaType().id() == QMetaType::QString)
        return StrToDateTime(AValue.toString());
    return VarAsDateTime(AValue);
}

// The result already carries its quotes and goes into a condition as it stands.
QString SQLDateTime(TDateTime AValue)
{
    return Quoted(FormatDateTime(TQuorvelDataLayer::GetSQLDateTimeFormat(), AValue));
}

} // namespace

// True for 3, 4 and 5. The date range is among them, so code that treats dates differently has to
// test for it first.
bool IsCriteriaRangeKind(quint8 AValueKind)
{
    for (quint8 kind : CRITERIA_RANGE_KINDS)
        if (kind == AValueKind)
            return true;
    return false;
}

// The kind of list decides what GetValue does later: it translates a value only when the list is a
// TqmLookupStringList. Copying such a list into a plain TStringList would silently switch the
// lookup off.
std::unique_ptr<TStringList> CopyCriteriaLookupList(const TStrings* AList)
{
    if (!AList)
        return nullptr;
    std::unique_ptr<TStringList> copy;
    if (dynamic_cast<const TqmLookupStringList*>(AList))
        copy = std::make_unique<TqmLookupStringList>();
    else
        copy = std::make_unique<TStringList>();
    copy->Assign(*AList);
    return copy;
}

// --- registrations

TQuorvelCriteriaItemRegistration::TQuorvelCriteriaItemRegistration(TComponent* AOwner) : TqmRegistration(AOwner) {}

TQuorvelCriteriaItemRegistration::~TQuorvelCriteriaItemRegistration() = default;

TQuorvelCriteriaRegistration::TQuorvelCriteriaRegistration(TComponent* AOwner)
    : TqmRegistration(AOwner), m_items(new TQuorvelCriteriaItemRegistry(this))
{}

// The cast relies on RegisterCriteriaItem, which puts only objects checked by NewOf into this
// registry.
TQuorvelCriteriaItemRegistration* TQuorvelCriteriaRegistration::Item(int AIndex) const
{
    return static_cast<TQuorvelCriteriaItemRegistration*>(m_items->GetRegistration(AIndex));
}

// --- manager

TQuorvelCriteriaManager::TQuorvelCriteriaManager(TComponent* AOwner) : TComponent(AOwner)
{
    // Thrown before instance is touched. A constructor that throws does not run its own
    // destructor, so the first manager stays the current one.
    if (instance)
        throw EQuorvelCriteriaManager(QStringLiteral("Singleton violation for TQuorvelCriteriaManager"));
    m_registry = new TQuorvelCriteriaRegistry(this);
    instance = this;
}

TQuorvelCriteriaManager::~TQuorvelCriteriaManager()
{
    // After FreeQuorvelCriteriaManager the pointer is already nullptr and the test leaves it
    // alone.
    if (instance == this)
        instance = nullptr;
}

TComponentClass TQuorvelCriteriaManager::CriteriaClass() const
{
    return &TQuorvelCriteria::staticMetaObject;
}

TComponentClass TQuorvelCriteriaManager::ItemRegistrationClass() const
{
    return &TQuorvelCriteriaItemRegistration::staticMetaObject;
}

// The name is tested before anything is created, so a duplicate leaves the registry as it was. The
// cast relies on TQuorvelCriteriaRegistry handing the class TQuorvelCriteriaRegistration to its
// base.
TQuorvelCriteriaRegistration* TQuorvelCriteriaManager::RegisterCriteria(const QString& AName)
{
    if (m_registry->IsRegistered(AName))
        throw EqmRegistry(QStringLiteral("Quorvel Criteria \"%1\" already Registered").arg(AName));
    auto* registration = static_cast<TQuorvelCriteriaRegistration*>(m_registry->CreateRegistration());
    registration->SetName(AName);
    registration->SetRegistry(m_registry);
    m_registry->AddRegistration(AName, registration);
    return registration;
}

TQuorvelCriteriaItemRegistration* TQuorvelCriteriaManager::RegisterCriteriaItem(
    const QString& ACriteriaName, const QString& AItemName, const QString& ASQLField, const QVariant& ADefaultValue,
    bool AMandatory, bool AExcludeFromSQL, const TStrings* ALookupList, bool APartialMatch, quint8 AValueKind,
    bool ANullTest, bool ANotIn)
{
    TQuorvelCriteriaRegistration* criteria = FindCriteria(ACriteriaName);
    // An unknown set is registered on the way, so sets need no declaration of their own before
    // their items.
    if (!criteria)
        criteria = RegisterCriteria(ACriteriaName);
    TQuorvelCriteriaItemRegistry* items = criteria->Items();
    if (items->IsRegistered(AItemName))
        throw EQuorvelCriteriaItemRegistry(
            QStringLiteral("Quorvel Criteria Item \"%1\" already Registered").arg(AItemName));
    // The class comes from a virtual method, so a derived manager can supply a richer
    // registration; it must descend from TQuorvelCriteriaItemRegistration or NewOf throws.
    auto* item = NewOf<TQuorvelCriteriaItemRegistration>(ItemRegistrationClass(), items);
    // Until AddRegistration has succeeded the item is not in the registry, and an exception in
    // between must free it.
    auto freeOnFailure = qScopeGuard([item] { delete item; });
    item->SetName(AItemName);
    item->SetRegistry(items);
    item->SQLField = ASQLField;
    item->DefaultValue = ADefaultValue;
    item->Mandatory = AMandatory;
    item->ExcludeFromSQL = AExcludeFromSQL;
    // Stores a copy, so the caller keeps its list and may change or free it afterwards.
    item->SetLookupList(ALookupList);
    item->PartialMatch = APartialMatch;
    item->ValueKind = AValueKind;
    item->NullTest = ANullTest;
    item->NotIn = ANotIn;
    items->AddRegistration(AItemName, item);
    freeOnFailure.dismiss();
    return item;
}

bool TQuorvelCriteriaManager::IsCriteriaRegistered(const QString& AName) const
{
    return m_registry->IsRegistered(AName);
}

bool TQuorvelCriteriaManager::UnregisterCriteria(const QString& AName)
{
    return m_registry->Unregister(AName);
}

// nullptr when the name is not registered; RegisterCriteriaItem and CreateCriteria both rely on
// that.
TQuorvelCriteriaRegistration* TQuorvelCriteriaManager::FindCriteria(const QString& AName) const
{
    return static_cast<TQuorvelCriteriaRegistration*>(m_registry->FindRegistration(AName));
}

TQuorvelCriteria* TQuorvelCriteriaManager::CreateCriteria(const QString& AName, TComponent* AOwner)
{
    TQuorvelCriteriaRegistration* registration = FindCriteria(AName);
    if (!registration)
        throw EQuorvelCriteriaManager(QStringLiteral("Quorvel Criteria \"%1\" not Registered").arg(AName));
    auto* criteria = NewOf<TQuorvelCriteria>(CriteriaClass(), AOwner);
    // Setup can throw halfway, for example when ItemClass returns an unsuitable class. The
    // half-filled set is then deleted and the caller gets the exception.
    auto freeOnFailure = qScopeGuard([criteria] { delete criteria; });
    criteria->Setup(AName, registration);
    freeOnFailure.dismiss();
    return criteria;
}

// Has no effect on a manager that already exists; the new class is used once that one has been
// freed.
void RegisterQuorvelCriteriaManagerClass(TComponentClass AClass)
{
    registeredClass = AClass;
}

// The result of NewOf is not stored here because the constructor itself sets instance.
TQuorvelCriteriaManager* QuorvelCriteriaManager()
{
    if (instance)
        return instance;
    if (!registeredClass)
        throw EQuorvelCriteriaManager(QStringLiteral("No QuorvelCriteriaManagerClass registered for Application."));
    return NewOf<TQuorvelCriteriaManager>(registeredClass, nullptr);
}

// The pointer is cleared before the delete, so code that runs during the destruction does not get
// the dying manager from QuorvelCriteriaManager. Without a manager the delete does nothing.
void FreeQuorvelCriteriaManager()
{
    TQuorvelCriteriaManager* manager = instance;
    instance = nullptr;
    delete manager;
}

// --- items

TQuorvelCriteriaItem::TQuorvelCriteriaItem(TComponent* AOwner) : TComponent(AOwner) {}

TQuorvelCriteriaItem::~TQuorvelCriteriaItem() = default;

// Only an unassigned Value falls back to the default. An empty text that was set on purpose counts
// as a value and hides the default.
QVariant TQuorvelCriteriaItem::RawValue() const
{
    return VarIsEmpty(Value) ? DefaultValue : Value;
}

// The lookup is applied to the default as well, so with a lookup list DefaultValue has to be a
// display text, not the value behind it.
QVariant TQuorvelCriteriaItem::GetValue()
{
    QVariant value = RawValue();
    if (auto* lookup = dynamic_cast<TqmLookupStringList*>(m_lookupList.get()))
        value = lookup->GetLookupValue(VarToStr(value));
    return value;
}

// --- builder

QString TQuorvelCriteriaBuilder::NumberText(double AValue)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3. The decimal
    // separator is a point whatever the locale, as SQL needs it.
    return QString::number(AValue, 'g', 15);
}

// " 12.50 " becomes 12.50, while "1e5", "+3" and ".5" do not match the pattern and are written as
// quoted texts.
QString TQuorvelCriteriaBuilder::NumberOrQuoted(const QString& AText)
{
    static const QRegularExpression number(QStringLiteral("^\\s*-?\\d+(\\.\\d+)?\\s*$"));
    return number.match(AText).hasMatch() ? AText.trimmed() : Quoted(AText);
}

// 'A','B' passes unchanged, whereas A,B becomes the single literal 'A,B'. Text before, between or
// after the literals breaks the match, so it cannot reach the statement as SQL.
QString TQuorvelCriteriaBuilder::QuotedList(const QString& AList)
{
    static const QRegularExpression literals(QStringLiteral("^\\s*'(?:[^']|'')*'\\s*(?:,\\s*'(?:[^']|'')*'\\s*)*$"));
    return literals.match(AList).hasMatch() ? AList : Quoted(AList);
}

// Covers whole days from the first date to the last. A list gives both bounds, and a list of one
// date means that single day. AOpenStart matters only for a single date, which then becomes the
// end of the range.
QString TQuorvelCriteriaBuilder::DateRangeCondition(const QString& AField, const QVariant& AValue, bool AOpenStart)
{
    TDateTime first;
    TDateTime last;
    if (VarIsArray(AValue) && AValue.metaType().id() == QMetaType::QVariantList) {
        const QVariantList bounds = AValue.toList();
        first = DateOf(bounds.value(0));
        last = bounds.size() > 1 ? DateOf(bounds.at(1)) : first;
    } else {
        first = last = DateOf(AValue);
        if (AOpenStart) {
            first = TDateTime(0);
            // In the open-start form, day number 1 as the end stands for no end: the range runs to
            // 99 years from now.
            if (int(last) == 1)
                last = IncYear(Now(), 99);
        }
    }
    // Cutting the fraction drops the time of day: 45000.75 becomes 45000. The first bound is thus
    // midnight and the last one 23:59:59 of its day, so rows with a time on the last day are
    // included.
    const TDateTime d1 = TDateTime(double(qint64(first.Value())));
    const TDateTime d2 = TDateTime(double(qint64(last.Value()))) + EncodeTime(23, 59, 59, 0);
    return u'(' + AField + QStringLiteral(" BETWEEN ") + SQLDateTime(d1) + QStringLiteral(" AND ") + SQLDateTime(d2)
           + u')';
}

// Either bound may be missing. Bounds 10 and 20 give ((F >= 10) AND (F <= 20)), 10 alone gives (F
// >= 10), and no bounds give an empty text, which ApplyItem takes as no condition.
QString TQuorvelCriteriaBuilder::NumericRangeCondition(const QString& AField, const QVariant& AValue)
{
    const QVariantList bounds = AValue.toList();
    const QVariant low = bounds.value(0);
    const QVariant high = bounds.value(1);
    const bool hasLow = !VarIsNull(low) && !VarIsEmpty(low);
    const bool hasHigh = !VarIsNull(high) && !VarIsEmpty(high);
    const QString lowCondition =
        hasLow ? u'(' + AField + QStringLiteral(" >= ") + NumberText(VarAsDouble(low)) + u')' : QString();
    const QString highCondition =
        hasHigh ? u'(' + AField + QStringLiteral(" <= ") + NumberText(VarAsDouble(high)) + u')' : QString();
    if (hasLow && hasHigh)
        return u'(' + lowCondition + QStringLiteral(" AND ") + highCondition + u')';
    if (hasLow)
        return lowCondition;
    if (hasHigh)
        return highCondition;
    return QString();
}

// Returns true when the item's kind is handled here, even if the condition comes out empty;
// BuildCondition then looks no further. The date kind is tested first because IsCriteriaRangeKind
// accepts it too and would send it to the numeric form. Derived builders add their own forms by
// overriding this.
bool TQuorvelCriteriaBuilder::BuildSpecialCondition(TQuorvelCriteriaItem* AItem, const QVariant& AValue,
                                                    QString& ACondition)
{
    if (AItem->ValueKind == CRITERIA_VALUE_KIND_DATE_RANGE) {
        ACondition = DateRangeCondition(AItem->SQLField, AValue, false);
        return true;
    }
    if (IsCriteriaRangeKind(AItem->ValueKind)) {
        ACondition = NumericRangeCondition(AItem->SQLField, AValue);
        return true;
    }
    return false;
}

// The first form that fits wins, in this order: special condition, null test, partial match, the
// null marker, equality.
QString TQuorvelCriteriaBuilder::BuildCondition(TQuorvelCriteriaItem* AItem, const QVariant& AValue)
{
    QString condition;
    if (BuildSpecialCondition(AItem, AValue, condition))
        return condition;
    const QString field = AItem->SQLField;
    const QString text = VarToStr(AValue);
    // The value is a switch here and is not compared with the field: 0 or 0.0 asks for IS NULL,
    // any other number or text for IS NOT NULL.
    if (AItem->NullTest) {
        bool isNumber = false;
        const double number = text.toDouble(&isNumber);
        const bool nonZero = !isNumber || number != 0;
        return field + (nonZero ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    }
    // A prefix search: both AB and AB* give LIKE 'AB%'.
    if (AItem->PartialMatch) {
        QString pattern = text;
        const qsizetype star = pattern.indexOf(u'*');
        if (star >= 0)
            pattern.remove(star, 1);
        return field + QStringLiteral(" LIKE ") + Quoted(pattern + u'%');
    }
    // An empty value means no condition at all, so a search for rows without a value needs this
    // marker text.
    if (text == QLatin1String("$$NULL$$"))
        return field + QStringLiteral(" IS NULL ");
    // A text item keeps 007 as '007'. For the other kinds it is written as the number 007, and a
    // value that is not a number is quoted after all.
    const QString value = AItem->ValueKind == CRITERIA_VALUE_KIND_TEXT ? Quoted(text) : NumberOrQuoted(text);
    return field + QStringLiteral(" = ") + value;
}

// Leaves ASQL untouched for an excluded item, an empty value or an empty condition. An array skips
// the test for empty text, since its emptiness is judged by the range conditions.
void TQuorvelCriteriaBuilder::ApplyItem(QString& ASQL, TQuorvelCriteriaItem* AItem)
{
    if (AItem->ExcludeFromSQL)
        return;
    const QVariant value = AItem->GetValue();
    if (!VarIsArray(value) && VarToStr(value).isEmpty())
        return;
    const QString condition = BuildCondition(AItem, value);
    if (condition.isEmpty())
        return;
    ASQL = TQuorvelDataLayer::ApplyCriteriaToUnionParts(ASQL, condition);
}

// --- criteria set

TQuorvelCriteria::TQuorvelCriteria(TComponent* AOwner) : TComponent(AOwner) {}

// A derived set overrides this to get its own items; the class must descend from
// TQuorvelCriteriaItem, or Setup fails with EInvalidCast.
TComponentClass TQuorvelCriteria::ItemClass() const
{
    return &TQuorvelCriteriaItem::staticMetaObject;
}

TComponentClass TQuorvelCriteria::SQLModifierClass() const
{
    return &TQuorvelCriteriaSQLModifier::staticMetaObject;
}

// Meant to run once per object, as CreateCriteria does: a second call would append the items
// again.
void TQuorvelCriteria::Setup(const QString& AName, TQuorvelCriteriaRegistration* ARegistration)
{
    m_name = AName;
    m_sqlModifier = NewOf<TQuorvelCriteriaSQLModifier>(SQLModifierClass(), this);
    for (int i = 0; i < ARegistration->Items()->GetCount(); ++i) {
        TQuorvelCriteriaItemRegistration* registration = ARegistration->Item(i);
        auto* item = NewOf<TQuorvelCriteriaItem>(ItemClass(), this);
        auto freeOnFailure = qScopeGuard([item] { delete item; });
        InitItem(item, registration);
        freeOnFailure.dismiss();
        m_items.append(item);
    }
}

// Copies the settings, lookup list included, so later changes to the registration do not reach
// sets already made. Value stays unassigned, which makes the default count until a value is set.
void TQuorvelCriteria::InitItem(TQuorvelCriteriaItem* AItem, TQuorvelCriteriaItemRegistration* ARegistration)
{
    AItem->ItemName = ARegistration->Name();
    AItem->ExcludeFromSQL = ARegistration->ExcludeFromSQL;
    AItem->SQLField = ARegistration->SQLField;
    AItem->DefaultValue = ARegistration->DefaultValue;
    AItem->Mandatory = ARegistration->Mandatory;
    AItem->PartialMatch = ARegistration->PartialMatch;
    AItem->ValueKind = ARegistration->ValueKind;
    AItem->NullTest = ARegistration->NullTest;
    AItem->NotIn = ARegistration->NotIn;
    AItem->SetLookupList(ARegistration->LookupList());
}

// Ignores case and returns nullptr for an unknown name, which the setters turn into doing nothing.
TQuorvelCriteriaItem* TQuorvelCriteria::FindItem(const QString& AItemName) const
{
    for (TQuorvelCriteriaItem* item : m_items)
        if (item->ItemName.compare(AItemName, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

// SetItemValue comes through here, so a derived set with visible controls can override this to
// update them as well.
void TQuorvelCriteria::SetItemValueOf(TQuorvelCriteriaItem* AItem, const QVariant& AValue)
{
    AItem->Value = AValue;
}

void TQuorvelCriteria::SetItemValue(const QString& AItemName, const QVariant& AValue)
{
    if (TQuorvelCriteriaItem* item = FindItem(AItemName))
        SetItemValueOf(item, AValue);
}

void TQuorvelCriteria::DisableItem(const QString& AItemName)
{
    if (TQuorvelCriteriaItem* item = FindItem(AItemName))
        DisableItemControl(item);
}

QVariant TQuorvelCriteria::GetItemValue(const QString& AItemName)
{
    TQuorvelCriteriaItem* item = FindItem(AItemName);
    return item ? item->GetValue() : QVariant(QString());
}

// Tests the final value: a default satisfies the rule, while a text missing from the lookup list
// counts as no value. The message shows GetCaption, which is the SQL field name unless overridden.
void TQuorvelCriteria::CheckMandatoryItems()
{
    for (TQuorvelCriteriaItem* item : m_items)
        if (item->Mandatory && VarToStr(item->GetValue()).isEmpty())
            throw EQuorvelCriteriaManager(QStringLiteral("\"%1\" is mandatory").arg(item->GetCaption()));
}

// Each item works on the statement left by the one before, so the conditions add up with AND.
// Mandatory items are not tested here; callers who need that call CheckMandatoryItems first.
void TQuorvelCriteria::ApplyToSQL(QString& ASQL)
{
    for (TQuorvelCriteriaItem* item : m_items)
        m_sqlModifier->ApplyItem(ASQL, item);
}
