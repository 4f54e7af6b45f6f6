/*
 * Makes, fills, reads and writes the input widgets of criteria items, looked up by control type
 * name. The constructor fills a registry that gives for each name a widget class and the
 * properties through which its value passes. CreateControl takes its class from there, sets the
 * widget up and ends by handing the start value to WriteValue. ReadValue and WriteValue first
 * check the widget against the registered class. A single manager is in force at a time, kept in a
 * file-wide pointer that the constructor sets and the destructor clears.
 */
#include "Source/criteria/uQuorvelCriteriaControlManager.h"

#include "Common/qmLookupStringList.h"
#include "Source/criteria/fraQuorvelCriteriaDateRange.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/criteria/fraQuorvelCriteriaOptionalDate.h"
#include "Source/criteria/fraQuorvelCriteriaOptionalDateRange.h"
#include "Source/criteria/uYesNoAnyComboBox.h"
#include "ui/ControlColor.h"
#include "ui/StdCtrls.h"
#include "vcl/Variants.h"

#include <QScopeGuard>

namespace {

TQuorvelCriteriaControlManager* instance = nullptr;

bool IsCheckBoxType(const QString& AName)
{
    return AName == CriteriaControlType::CheckBox || AName == CriteriaControlType::InvertedCheckBox
           || AName == CriteriaControlType::CheckBoxTrueAll;
}

// Tells a position from a text in WriteValue: the integer 2 is a position, while the string "2", a
// double or a bool is not.
bool IsIntegerVariant(const QVariant& AValue)
{
    switch (AValue.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
    }
}

} // namespace

TQuorvelCriteriaControlManager::TQuorvelCriteriaControlManager(TComponent* AOwner) : TComponent(AOwner)
{
    // Thrown before anything is set, so the first manager stays in force; a destructor does not
    // run for an object whose constructor threw.
    if (instance)
        throw EQuorvelCriteriaControlManager(QStringLiteral("Singleton violation for TQuorvelCriteriaControlManager"));
    // Has to exist before the first RegisterControl below, which looks names up in it.
    m_registry = new TQuorvelCriteriaControlRegistry(this);
    instance = this;
    namespace T = CriteriaControlType;
    const QString text = QStringLiteral("Text");
    const QString value = QStringLiteral("Value");
    const QString checked = QStringLiteral("Checked");
    // The write property comes first, then the read property.
    RegisterControl(T::Edit, ControlClassOf<TEdit>(), text, text);
    RegisterControl(T::Date, ControlClassOf<TDateTimePicker>(), QStringLiteral("Date"), QStringLiteral("Date"));
    RegisterControl(T::DateRange, ControlClassOf<TframeQuorvelCriteriaDateRange>(), value, value);
    RegisterControl(T::NumericEdit, ControlClassOf<TNumericEdit>(), value, value);
    RegisterControl(T::CurrencyEdit, ControlClassOf<TNumericEdit>(), value, value);
    RegisterControl(T::OptionalDateRange, ControlClassOf<TframeQuorvelCriteriaOptionalDateRange>(), value, value);
    // The three check box types share class and property; they differ only in the condition built
    // from the value.
    RegisterControl(T::CheckBox, ControlClassOf<TCheckBox>(), checked, checked);
    RegisterControl(T::CheckBoxTrueAll, ControlClassOf<TCheckBox>(), checked, checked);
    RegisterControl(T::InvertedCheckBox, ControlClassOf<TCheckBox>(), checked, checked);
    // Set by position but read back as the shown text. WriteValue deals with a TComboBox itself,
    // so ItemIndex is not used as a property there.
    RegisterControl(T::ComboBox, ControlClassOf<TComboBox>(), QStringLiteral("ItemIndex"), text);
    RegisterControl(T::IntegerLookupComboBox, ControlClassOf<TComboBox>(), QStringLiteral("ItemIndex"), text);
    RegisterControl(T::StringLookupComboBox, ControlClassOf<TComboBox>(), QStringLiteral("ItemIndex"), text);
    RegisterControl(T::SiteMultiSelectRange, ControlClassOf<TframeQuorvelCriteriaSiteMultiSelector>(), value, value);
    RegisterControl(T::ComboBoxInControl, ControlClassOf<TComboBox>(), text, text);
    RegisterControl(T::YesNoAnyControl, ControlClassOf<TYesNoAnyComboBox>(), value, value);
    RegisterControl(T::OptionalDate, ControlClassOf<TframeQuorvelCriteriaOptionalDate>(), value, value);
    RegisterControl(T::CheckComboBoxInControl, ControlClassOf<TCheckComboBox>(), QStringLiteral("EditValue"),
                    QStringLiteral("EditValue"));
}

TQuorvelCriteriaControlManager::~TQuorvelCriteriaControlManager()
{
    // Covers a manager destroyed by its owner: without this the pointer would dangle, whereas now
    // the next QuorvelCriteriaControlManager call makes a new one.
    if (instance == this)
        instance = nullptr;
}

void TQuorvelCriteriaControlManager::RegisterControl(const QString& AName, TControlClass AControlClass,
                                                     const QString& AWriteProperty, const QString& AReadProperty)
{
    // The checks come before anything is created, so a refused call leaves the registry as it was.
    // A name already taken is refused, not replaced.
    if (m_registry->IsRegistered(AName))
        throw EQuorvelCriteriaControlRegistry(QStringLiteral("Control \"%1\" already Registered").arg(AName));
    if (!AControlClass)
        throw EQuorvelCriteriaControlRegistry(QStringLiteral("AControlClass must contain a valid TControlClass"));
    if (AReadProperty.isEmpty())
        throw EQuorvelCriteriaControlRegistry(
            QStringLiteral("AReadValuePropertyName must contain a valid TControl property name"));
    auto* registration = static_cast<TQuorvelCriteriaControlRegistration*>(m_registry->CreateRegistration());
    registration->SetName(AName);
    registration->SetRegistry(m_registry);
    registration->SetClassRef(AControlClass.MetaObject);
    registration->ControlClass = AControlClass;
    registration->ReadProperty = AReadProperty;
    registration->WriteProperty = AWriteProperty.isEmpty() ? AReadProperty : AWriteProperty;
    m_registry->AddRegistration(AName, registration);
}

bool TQuorvelCriteriaControlManager::IsControlRegistered(const QString& AName) const
{
    return m_registry->IsRegistered(AName);
}

TQuorvelCriteriaControlRegistration* TQuorvelCriteriaControlManager::Registration(const QString& AName) const
{
    // The cast holds because the registry was given this registration class as the one to create.
    auto* registration = static_cast<TQuorvelCriteriaControlRegistration*>(m_registry->FindRegistration(AName));
    if (!registration)
        throw EQuorvelCriteriaControlManager(QStringLiteral("Control \"%1\" not registered").arg(AName));
    return registration;
}

TQuorvelCriteriaControlRegistration* TQuorvelCriteriaControlManager::CheckedRegistration(const QString& AName,
                                                                                         QWidget* AControl) const
{
    TQuorvelCriteriaControlRegistration* registration = Registration(AName);
    // QMetaObject::cast also accepts classes derived from the registered one, and gives nullptr
    // for others. An unknown name has already thrown in Registration.
    if (!AControl || !registration->ControlClass.MetaObject->cast(AControl))
        throw EQuorvelCriteriaControlManager(
            QStringLiteral("AControl must be of type \"%1\"")
                .arg(QString::fromLatin1(registration->ControlClass.MetaObject->className())));
    return registration;
}

QWidget* TQuorvelCriteriaControlManager::CreateControl(const QString& AName, QWidget* AParent, const QString& ACaption,
                                                       const QString& AComponentName, bool AMandatory,
                                                       const TStrings* ALookupList, const QVariant& AInitialValue)
{
    TQuorvelCriteriaControlRegistration* registration = Registration(AName);
    QWidget* control = registration->ControlClass.Create();
    // Until it is dismissed, an exception in the steps below, such as WriteValue refusing the
    // start value, deletes the half-made widget and so also takes it off the parent.
    auto freeOnFailure = qScopeGuard([control] { delete control; });
    control->setParent(AParent);
    control->setObjectName(AComponentName);

    if (AMandatory && !IsCheckBoxType(AName))
        SetControlColor(control, clYellow);
    if (auto* picker = qobject_cast<TDateTimePicker*>(control)) {
        picker->SetLongDateFormat();
        picker->SetTime(0);
    }
    // Both numeric types use TNumericEdit, so the name decides: only CURRENCY_EDIT accepts
    // decimals.
    if (auto* numeric = qobject_cast<TNumericEdit*>(control))
        numeric->SetIntegersOnly(AName != CriteriaControlType::CurrencyEdit);
    if (auto* edit = qobject_cast<TEdit*>(control))
        edit->SetCharCase(ecUpperCase);
    auto* combo = qobject_cast<TComboBox*>(control);
    // The user can only choose from the list, so the text read back is one of its items or empty.
    if (combo)
        combo->SetStyle(csDropDownList);

    // A check combo box gets each shown text together with its lookup value, or the text twice
    // when the list is a plain one. For other widgets the list is not used here.
    if (ALookupList) {
        auto* checkCombo = qobject_cast<TCheckComboBox*>(control);
        const auto* lookup = dynamic_cast<const TqmLookupStringList*>(ALookupList);
        for (int i = 0; i < ALookupList->Count(); ++i) {
            if (combo)
                combo->addItem(ALookupList->Strings(i));
            else if (checkCombo)
                checkCombo->AddCheckItem(ALookupList->Strings(i),
                                         lookup ? lookup->Values().Strings(i) : ALookupList->Strings(i));
        }
    }
    // Has to follow the filling of the list, since a combo box finds its start value by position
    // or text among its items.
    WriteValue(AName, control, AInitialValue);
    auto* checkBox = qobject_cast<TCheckBox*>(control);
    if (checkBox)
        checkBox->setText(ACaption);

    // BuildControls places the next widget by this one's height, so the size must be settled here.
    // A widget whose minimum and maximum size are equal has a fixed size and is left alone.
    if (qobject_cast<TDateTimePicker*>(control))
        control->resize(135, control->sizeHint().height());
    else if (checkBox)
        control->resize(121, control->sizeHint().height());
    else if (control->minimumSize() != control->maximumSize())
        control->resize(control->sizeHint());
    // From here on the parent owns the widget, or the caller if AParent was nullptr.
    freeOnFailure.dismiss();
    return control;
}

QVariant TQuorvelCriteriaControlManager::ReadValue(const QString& AName, QWidget* AControl)
{
    TQuorvelCriteriaControlRegistration* registration = CheckedRegistration(AName, AControl);
    // The property is found by name at run time, so a misspelt name in a registration gives an
    // invalid QVariant and no build error.
    return AControl->property(registration->ReadProperty.toLatin1().constData());
}

void TQuorvelCriteriaControlManager::WriteValue(const QString& AName, QWidget* AControl, const QVariant& AValue)
{
    // Checked even when there is nothing to write, so a wrong widget is reported in any case.
    TQuorvelCriteriaControlRegistration* registration = CheckedRegistration(AName, AControl);
    // Nothing given leaves the control as it was made.
    if (VarIsEmpty(AValue) || VarIsNull(AValue))
        return;
    if (auto* combo = qobject_cast<TComboBox*>(AControl)) {
        if (IsIntegerVariant(AValue)) {
            const int index = AValue.toInt();
            // With three items, 2 selects the last one, while 3 or a negative number gives -1,
            // which selects nothing.
            combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        } else {
            // findText gives -1 for a text not in the list, which clears the selection without an
            // exception.
            combo->setCurrentIndex(combo->findText(VarToStr(AValue), Qt::MatchExactly));
        }
        return;
    }
    // setProperty answers false when the class does not declare the property or the value cannot
    // be converted to its type.
    if (!AControl->setProperty(registration->WriteProperty.toLatin1().constData(), AValue))
        throw EQuorvelCriteriaControlManager(QStringLiteral("Unable to set Initial Value: %1\"")
                                                 .arg(QStringLiteral("the property \"%1\" does not take \"%2\"")
                                                          .arg(registration->WriteProperty, VarToStr(AValue))));
}

TQuorvelCriteriaControlManager* QuorvelCriteriaControlManager()
{
    // The constructor stores the new object in instance, so the result need not be assigned here.
    // It has no owner and lives until FreeQuorvelCriteriaControlManager.
    return instance ? instance : new TQuorvelCriteriaControlManager();
}

void FreeQuorvelCriteriaControlManager()
{
    // The pointer is cleared before the delete, so it does not refer to an object being destroyed.
    // Without a manager the delete does nothing. Controls registered beyond the built-in ones are
    // lost and must be registered again with the next manager.
    TQuorvelCriteriaControlManager* manager = instance;
    instance = nullptr;
    delete manager;
}
