/*
 * Ties control type names to widget classes and to the properties that carry their values. An item
 * holds one of the names, and the manager uses it to find the registration that says what to
 * create and how to read it. A new type needs a name here and a RegisterControl call, plus a
 * branch in BuildSpecialCondition if it needs a condition of its own.
 */
#pragma once

#include "Common/qmClasses.h"
#include "Common/qmExceptions.h"
#include "vcl/StringList.h"

#include <QVariant>

class QWidget;

VCL_DECLARE_EXCEPTION(EQuorvelCriteriaControlManager, Exception)
VCL_DECLARE_EXCEPTION(EQuorvelCriteriaControlRegistry, EqmRegistry)

// The control type names of criteria items.
namespace CriteriaControlType {
// The names are compared as whole text including case, so use the constants and not literals when
// registering items.
inline const QString Edit = QStringLiteral("EDIT");
inline const QString Date = QStringLiteral("DATE");
inline const QString DateRange = QStringLiteral("DATE_RANGE");
inline const QString NumericEdit = QStringLiteral("NUMERIC_EDIT");
inline const QString CurrencyEdit = QStringLiteral("CURRENCY_EDIT");
inline const QString OptionalDateRange = QStringLiteral("OPTIONAL_DATE_RANGE");
inline const QString CheckBox = QStringLiteral("CHECKBOX");
inline const QString CheckBoxTrueAll = QStringLiteral("QUORVEL_CRITERIA_CHECKBOX_CONTROL_TRUE_ALL");
inline const QString InvertedCheckBox = QStringLiteral("INVERTED_CHECKBOX");
inline const QString ComboBox = QStringLiteral("COMBOBOX");
inline const QString IntegerLookupComboBox = QStringLiteral("INTEGER_LOOKUP_COMBOBOX");
inline const QString StringLookupComboBox = QStringLiteral("STRING_LOOKUP_COMBOBOX");
inline const QString SiteMultiSelectRange = QStringLiteral("SITE_MULTI_SELECT_RANGE");
inline const QString ComboBoxInControl = QStringLiteral("COMBOBOX_IN_CONTROL");
inline const QString YesNoAnyControl = QStringLiteral("YES_NO_ANY_CONTROL");
inline const QString OptionalDate = QStringLiteral("OPTIONAL_DATE");
// The value read for this type holds list positions, which the client item turns into quoted
// values.
inline const QString CheckComboBoxInControl = QStringLiteral("CHECK_COMBOBOX_IN_CONTROL");
} // namespace CriteriaControlType

// A control class: its meta-object (for the class test) and how to make one.
struct TControlClass
{
    const QMetaObject* MetaObject = nullptr;
    // A plain function pointer, so a lambda given here cannot capture anything.
    QWidget* (*Create)() = nullptr;
    // Both parts are needed, one to create and one to check; RegisterControl refuses a class that
    // lacks either.
    explicit operator bool() const { return MetaObject && Create; }
};

// T needs a default constructor and its own Q_OBJECT. Without the macro, staticMetaObject would be
// the one inherited from its base, and the class test would accept any widget of that base.
template <class T>
TControlClass ControlClassOf()
{
    return {&T::staticMetaObject, []() -> QWidget* { return new T; }};
}

class TQuorvelCriteriaControlRegistration : public TqmClassRegistration
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelCriteriaControlRegistration(TComponent* AOwner = nullptr)
        : TqmClassRegistration(AOwner)
    {}

    TControlClass ControlClass;
    // Names of Qt properties on the widget class, resolved only when a value is read or written.
    QString ReadProperty;
    QString WriteProperty;
};

// Passes on the registration class to create, which the manager's casts to
// TQuorvelCriteriaControlRegistration depend on.
class TQuorvelCriteriaControlRegistry : public TQmRegistry
{
    Q_OBJECT
public:
    explicit TQuorvelCriteriaControlRegistry(TComponent* AOwner = nullptr)
        : TQmRegistry(AOwner, &TQuorvelCriteriaControlRegistration::staticMetaObject)
    {}
};

// Knows for each control type which control to make, how to set it up and through which
// property its value is read and written.
class TQuorvelCriteriaControlManager : public TComponent
{
    Q_OBJECT
public:
    // EQuorvelCriteriaControlManager "Singleton violation for TQuorvelCriteriaControlManager".
    explicit TQuorvelCriteriaControlManager(TComponent* AOwner = nullptr);
    ~TQuorvelCriteriaControlManager() override;

    // An empty write property takes the read property.
    void RegisterControl(const QString& AName, TControlClass AControlClass, const QString& AWriteProperty,
                         const QString& AReadProperty);
    bool IsControlRegistered(const QString& AName) const;

    // Throws for an unknown name or a start value the widget does not take, and then leaves no
    // widget behind on AParent.
    QWidget* CreateControl(const QString& AName, QWidget* AParent, const QString& ACaption,
                           const QString& AComponentName, bool AMandatory, const TStrings* ALookupList,
                           const QVariant& AInitialValue);
    QVariant ReadValue(const QString& AName, QWidget* AControl);
    void WriteValue(const QString& AName, QWidget* AControl, const QVariant& AValue);

private:
    TQuorvelCriteriaControlRegistration* Registration(const QString& AName) const;
    // Like Registration, but also throws if AControl is nullptr or not of the registered class.
    TQuorvelCriteriaControlRegistration* CheckedRegistration(const QString& AName, QWidget* AControl) const;

    // Created with the manager as its owner, so it is not deleted by hand.
    TQuorvelCriteriaControlRegistry* m_registry;
};

// Makes the manager on first use, so the result is not nullptr.
TQuorvelCriteriaControlManager* QuorvelCriteriaControlManager();
// Pointers obtained earlier are invalid after this.
void FreeQuorvelCriteriaControlManager();
