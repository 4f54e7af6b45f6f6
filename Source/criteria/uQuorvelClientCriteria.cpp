/*
 * Turns registered search criteria into widgets on a panel, and the values of those widgets into
 * SQL conditions. RegisterItem records how an item is shown, InitItem copies that to the item of a
 * new set, and BuildControls makes and places the widgets through the control manager. Once an
 * item has a widget, its value is read from and written to that widget instead of the stored
 * value. The control type name is the key throughout: it selects the widget, the way GetValue
 * translates what was read, and the condition that BuildSpecialCondition builds.
 */
#include "Source/criteria/uQuorvelClientCriteria.h"

#include "Common/qmLookupStringList.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/criteria/uQuorvelCriteriaControlManager.h"
#include "vcl/StrUtils.h"
#include "vcl/Variants.h"

#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

namespace {

namespace T = CriteriaControlType;

// The two database booleans as number text, put into conditions without quotes.
const QString DBTrue = QString::number(TQuorvelDataLayer::BoolToDBBool(true));
const QString DBFalse = QString::number(TQuorvelDataLayer::BoolToDBBool(false));

// A value the frames write already formatted; anything else would change the statement.
void RequireFormatted(const QString& AValue, const QRegularExpression& AForm, const QString& AField)
{
    // A match anywhere in the text would pass, so the pattern itself has to carry ^ and $ to cover
    // the whole value.
    if (!AForm.match(AValue).hasMatch())
        throw EQuorvelCriteriaManager(QStringLiteral("Invalid criteria value for %1").arg(AField));
}

} // namespace

// --- manager

TComponentClass TQuorvelClientCriteriaManager::CriteriaClass() const
{
    return &TQuorvelClientCriteria::staticMetaObject;
}

TComponentClass TQuorvelClientCriteriaManager::ItemRegistrationClass() const
{
    return &TQuorvelClientCriteriaItemRegistration::staticMetaObject;
}

TQuorvelClientCriteriaItemRegistration* TQuorvelClientCriteriaManager::RegisterItem(
    const QString& ACriteriaName, const QString& AItemName, const QString& ASQLField, const QString& ACaption,
    const QString& AControlType, const QVariant& ADefaultValue, bool AMandatory, bool AExcludeFromSQL,
    const TStrings* ALookupList, bool APartialMatch, bool AVisible, quint8 AValueKind, bool ANullTest, bool ANotIn)
{
    // The cast relies on the base manager making registrations of the class that
    // ItemRegistrationClass names; the three client fields are filled in afterwards because the
    // base call does not take them.
    auto* registration = static_cast<TQuorvelClientCriteriaItemRegistration*>(
        RegisterCriteriaItem(ACriteriaName, AItemName, ASQLField, ADefaultValue, AMandatory, AExcludeFromSQL,
                             ALookupList, APartialMatch, AValueKind, ANullTest, ANotIn));
    registration->Visible = AVisible;
    registration->ControlType = AControlType;
    registration->Caption = ACaption;
    return registration;
}

TQuorvelClientCriteria* TQuorvelClientCriteriaManager::CreateClientCriteria(const QString& AName, TComponent* AOwner)
{
    // Holds as long as CriteriaClass names TQuorvelClientCriteria or a class derived from it.
    return static_cast<TQuorvelClientCriteria*>(CreateCriteria(AName, AOwner));
}

TQuorvelClientCriteriaManager* QuorvelClientCriteriaManager()
{
    // The cast gives nullptr both for a missing manager and for one of another class, so the two
    // cases end in the same exception.
    auto* manager = qobject_cast<TQuorvelClientCriteriaManager*>(QuorvelCriteriaManager());
    if (!manager)
        throw EQuorvelCriteriaManager(QStringLiteral("No QuorvelCriteriaManagerClass registered for Application."));
    return manager;
}

// --- item

TQuorvelClientCriteriaItem::~TQuorvelClientCriteriaItem()
{
    // The parent panel may have destroyed the widgets already. The QPointers are then null and the
    // deletes do nothing.
    delete m_captionLabel.data();
    delete m_control.data();
}

void TQuorvelClientCriteriaItem::SetControl(QWidget* AControl)
{
    // Setting the control already held must not delete it, hence the comparison. Passing nullptr
    // frees the current one.
    if (m_control != AControl)
        delete m_control.data();
    m_control = AControl;
}

void TQuorvelClientCriteriaItem::SetCaptionLabel(QLabel* ALabel)
{
    if (m_captionLabel != ALabel)
        delete m_captionLabel.data();
    m_captionLabel = ALabel;
}

QVariant TQuorvelClientCriteriaItem::GetValue()
{
    // Before BuildControls, or after the panel has taken the widget down with it, the stored value
    // answers.
    if (!m_control)
        return TQuorvelCriteriaItem::GetValue();
    const QVariant value = QuorvelCriteriaControlManager()->ReadValue(ControlType, m_control);
    auto* lookup = dynamic_cast<TqmLookupStringList*>(LookupList());
    if (ControlType == T::CheckComboBoxInControl) {
        const QString indices = VarToStr(value);
        QString list;
        // The positions stand after a semicolon, separated by commas: of "2;0,3" the part "0,3" is
        // used, giving positions 0 and 3. Without a semicolon indexOf gives -1, so mid starts at 0
        // and the whole text is taken.
        for (const QString& index : indices.mid(indices.indexOf(u';') + 1).split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int position = index.trimmed().toInt(&ok);
            // A part that is not a number, or a position outside the list, is skipped and the rest
            // still count. Without a lookup list the result stays empty.
            if (!ok || !LookupList() || position < 0 || position >= LookupList()->Count())
                continue;
            const QString display = LookupList()->Strings(position);
            const QString item = lookup ? lookup->GetLookupValue(display) : display;
            if (item.isEmpty())
                continue;
            TQuorvelDataLayer::AppendQuotedValue(list, item);
        }
        return list;
    }
    // The widget gives the text shown to the user, while the condition needs the value that the
    // lookup list keeps for it.
    if (lookup)
        return lookup->GetLookupValue(VarToStr(value));
    return value;
}

// --- conditions

bool TQuorvelClientCriteriaSQLModifier::BuildSpecialCondition(TQuorvelCriteriaItem* AItem, const QVariant& AValue,
                                                              QString& ACondition)
{
    // True means that ACondition is final, even when it is empty because the value sets no
    // restriction. False leaves the condition to the caller.
    auto* item = qobject_cast<TQuorvelClientCriteriaItem*>(AItem);
    if (!item)
        return TQuorvelCriteriaSQLModifier::BuildSpecialCondition(AItem, AValue, ACondition);
    const QString& type = item->ControlType;
    const QString field = item->SQLField;
    const QString text = VarToStr(AValue);
    // Counts a field that was never filled in as false, since a plain comparison with DBFalse
    // would not find NULL.
    const QString falseOrNull = QStringLiteral("((") + field + QStringLiteral(" = ") + DBFalse
                                + QStringLiteral(") OR (") + field + QStringLiteral(" IS NULL))");

    if (type == T::DateRange || type == T::OptionalDateRange) {
        // The value already holds both quoted dates and the AND, so only the field and BETWEEN go
        // in front. The time on the second date keeps the whole last day in the range.
        static const QRegularExpression range(QStringLiteral("^'[0-9/]+' AND '[0-9/]+ 23:59:59:9999'$"));
        RequireFormatted(text, range, field);
        ACondition = u'(' + field + QStringLiteral(" BETWEEN ") + text + u')';
        return true;
    }
    // The inverted box is flipped first, so leaving it unticked asks for DBTrue. A box that counts
    // as unticked restricts to false or NULL only when the item is mandatory; otherwise it gives
    // no condition.
    if (type == T::CheckBox || type == T::InvertedCheckBox) {
        bool ticked = VarAsBoolean(AValue);
        if (type == T::InvertedCheckBox)
            ticked = !ticked;
        if (ticked)
            ACondition = field + QStringLiteral(" = ") + DBTrue;
        else
            ACondition = item->Mandatory ? falseOrNull : QString();
        return true;
    }
    // Ticked lifts the restriction and unticked keeps the false or NULL rows. Mandatory plays no
    // part here.
    if (type == T::CheckBoxTrueAll) {
        ACondition = VarAsBoolean(AValue) ? QString() : falseOrNull;
        return true;
    }
    if (type == T::Date) {
        ACondition = DateRangeCondition(field, AValue, true);
        return true;
    }
    if (type == T::OptionalDate) {
        // The quotes come with the value, so none are added below.
        static const QRegularExpression date(QStringLiteral("^'[0-9/]+'$"));
        RequireFormatted(text, date, field);
        ACondition = u'(' + field + QStringLiteral(" = ") + text + u')';
        return true;
    }
    if (type == T::NumericEdit || type == T::CurrencyEdit || type == T::IntegerLookupComboBox) {
        bool isNumber = false;
        const double number = text.trimmed().toDouble(&isNumber);
        // Zero stands for no restriction: both "0" and "0.00" clear the condition, while 12 gives
        // a comparison with 12. Text that does not parse as a number goes through NumberOrQuoted
        // instead.
        if (isNumber && number == 0)
            ACondition.clear();
        else
            ACondition = field + QStringLiteral(" = ") + (isNumber ? NumberText(number) : NumberOrQuoted(text));
        return true;
    }
    if (type == T::SiteMultiSelectRange || type == T::ComboBoxInControl) {
        ACondition = u'(' + field + QStringLiteral(" IN (") + QuotedList(text) + QStringLiteral("))");
        return true;
    }
    // The list is the one GetValue put together from the ticked positions. Among the list types
    // handled here, only this one heeds NotIn.
    if (type == T::CheckComboBoxInControl) {
        ACondition = u'(' + field + (item->NotIn ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
                     + QuotedList(text) + QStringLiteral("))");
        return true;
    }
    // Types without a branch above, such as EDIT and COMBOBOX, end here with ACondition untouched.
    return false;
}

// --- criteria set

TComponentClass TQuorvelClientCriteria::ItemClass() const
{
    // An instance can be made from the meta-object alone because the class has a Q_INVOKABLE
    // constructor; a replacement class needs one too.
    return &TQuorvelClientCriteriaItem::staticMetaObject;
}

TComponentClass TQuorvelClientCriteria::SQLModifierClass() const
{
    return &TQuorvelClientCriteriaSQLModifier::staticMetaObject;
}

void TQuorvelClientCriteria::InitItem(TQuorvelCriteriaItem* AItem, TQuorvelCriteriaItemRegistration* ARegistration)
{
    // The base fields come first. If either object is not of the client class, the item keeps its
    // defaults for the display fields.
    TQuorvelCriteria::InitItem(AItem, ARegistration);
    auto* item = qobject_cast<TQuorvelClientCriteriaItem*>(AItem);
    auto* registration = qobject_cast<TQuorvelClientCriteriaItemRegistration*>(ARegistration);
    if (!item || !registration)
        return;
    item->Visible = registration->Visible;
    item->ControlType = registration->ControlType;
    item->Caption = registration->Caption;
}

TQuorvelClientCriteriaItem* TQuorvelClientCriteria::ClientItem(const QString& AItemName) const
{
    return qobject_cast<TQuorvelClientCriteriaItem*>(FindItem(AItemName));
}

void TQuorvelClientCriteria::DisableItemControl(TQuorvelCriteriaItem* AItem)
{
    auto* item = qobject_cast<TQuorvelClientCriteriaItem*>(AItem);
    if (item && item->Control())
        item->Control()->setEnabled(false);
}

void TQuorvelClientCriteria::SetItemValueOf(TQuorvelCriteriaItem* AItem, const QVariant& AValue)
{
    // With a widget present the value goes only there, because GetValue would not look at the
    // stored one. WriteValue ignores an empty or null value, so such a value leaves the widget as
    // it is.
    auto* item = qobject_cast<TQuorvelClientCriteriaItem*>(AItem);
    if (item && item->Control())
        QuorvelCriteriaControlManager()->WriteValue(item->ControlType, item->Control(), AValue);
    else
        TQuorvelCriteria::SetItemValueOf(AItem, AValue);
}

// May be called again: each item's previous widget and label are replaced, and the new widget
// starts from the item's stored value, not from what the old one showed.
void TQuorvelClientCriteria::BuildControls(QWidget* AParent, int ANumberOfColumns)
{
    QWidget* parent = AParent ? AParent : m_parentControl.data();
    if (!parent)
        throw EQuorvelCriteriaManager(QStringLiteral("AParentControl must contain a valid TWinControl"));
    // The count is kept, so a later call without one reuses the last layout width.
    if (ANumberOfColumns >= 1)
        m_numberOfColumns = ANumberOfColumns;
    // Columns remember how far they are filled, so a rebuild needs fresh ones that start at 0.
    qDeleteAll(m_columns);
    m_columns.clear();
    for (int i = 0; i < m_numberOfColumns; ++i)
        m_columns.append(new TCriteriaColumn(this));

    TQuorvelCriteriaControlManager* controls = QuorvelCriteriaControlManager();
    for (TQuorvelCriteriaItem* baseItem : Items()) {
        auto* item = qobject_cast<TQuorvelClientCriteriaItem*>(baseItem);
        if (!item)
            continue;
        QWidget* control = controls->CreateControl(item->ControlType, parent, item->Caption, item->ItemName,
                                                   item->Mandatory, item->LookupList(), item->InitialValue());
        item->SetControl(control);
        // Drops the label of an earlier build even if the item is now hidden or has no caption.
        item->SetCaptionLabel(nullptr);
        // Needed because Qt keeps a child added to an already visible parent hidden until it is
        // shown. A hidden item still gets its widget, so its value can be read, but it takes no
        // room in a column.
        control->setVisible(item->Visible);
        if (!item->Visible)
            continue;

        // Picks the column filled least. The strict comparison gives ties to the leftmost: bottoms
        // of 46, 46 and 0 choose the third, and three equal ones the first.
        TCriteriaColumn* column = m_columns.first();
        int columnIndex = 0;
        for (int c = 1; c < m_columns.size(); ++c)
            if (m_columns.at(c)->Bottom < column->Bottom) {
                column = m_columns.at(c);
                columnIndex = c;
            }
        // The 25 pixels leave room for the label, which sits 16 above the widget. In an empty
        // column the widget stands at 25 and its label at 9; with a height of 21 the bottom
        // becomes 46 and the next widget goes to 71. The second column starts at 1 * 180 + 15 =
        // 195.
        const int top = column->Bottom + 25;
        const int left = columnIndex * 180 + 15;
        control->move(left, top);
        column->Bottom = top + control->height();

        // A check box shows the caption itself, as set in CreateControl.
        if (!item->Caption.isEmpty() && !qobject_cast<QCheckBox*>(control)) {
            auto* label = new QLabel(item->Caption, parent);
            label->setObjectName(QStringLiteral("lbl") + item->ItemName);
            label->move(left, top - 16);
            label->setVisible(true);
            item->SetCaptionLabel(label);
        }
    }
    // The controls stand at fixed places, so a panel in a layout is told how much room they need.
    QRect used;
    // Tests isHidden and not isVisible, because children of a panel that is not on screen yet are
    // not visible either. Other direct children of the panel count as well.
    for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isHidden())
            used |= child->geometry();
    if (!used.isEmpty()) {
        // The minimum only grows, and not past the maximum: with used.bottom() at 120, a minimum
        // of 100 and a maximum of 125, the wanted 130 is cut to 125.
        parent->setMinimumHeight(qMin(parent->maximumHeight(), qMax(parent->minimumHeight(), used.bottom() + 10)));
        parent->setMinimumWidth(qMin(parent->maximumWidth(), qMax(parent->minimumWidth(), used.right() + 15)));
    }
}
