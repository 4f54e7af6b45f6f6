/*
 * Paints required data controls yellow and later refuses a frame in which a yellow control is
 * empty. The colour is the link between the two halves: MarkRequiredFields sets it from the
 * field's Required flag, and CheckControl reads it back without looking at the field. Marking
 * therefore has to run before the check, unless the colour is set elsewhere.
 */
#include "uCheckMandatory.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"

namespace {

TField* BoundField(const TDBControl* AControl)
{
    // The control's own field comes first; otherwise the name is looked up in the dataset, and a
    // missing source or dataset gives null.
    if (TField* field = AControl->Field())
        return field;
    if (!AControl->DataSource() || !AControl->DataSource()->DataSet())
        return nullptr;
    return AControl->DataSource()->DataSet()->FindField(AControl->DataField());
}

// Whether the control is of a checked kind, and then whether it holds no value.
bool IsEmptyControl(QWidget* AWidget, bool& AChecked)
{
    AChecked = true;
    // A date below 1 has no whole day, so 0 counts as empty; a time may well be below 1 (noon is
    // 0.5), so other kinds are judged by their text.
    if (auto* date = dynamic_cast<TDBDateTimeEdit*>(AWidget))
        return date->Kind() == dtkDate ? date->Value() < 1 : date->text().trimmed().isEmpty();
    if (auto* edit = dynamic_cast<TDBEdit*>(AWidget))
        return edit->text().trimmed().isEmpty();
    if (auto* combo = dynamic_cast<TDBComboBox*>(AWidget))
        return combo->currentText().trimmed().isEmpty();
    if (auto* lookup = dynamic_cast<TDBLookupComboBox*>(AWidget))
        return lookup->currentText().trimmed().isEmpty();
    if (auto* memo = dynamic_cast<TDBMemo*>(AWidget))
        return memo->toPlainText().trimmed().isEmpty();
    AChecked = false;
    return false;
}

} // namespace

bool TCheckMandatory::CheckControl(QObject* AComponent)
{
    auto* widget = qobject_cast<QWidget*>(AComponent);
    if (!widget || GetControlColor(widget) != clYellow || !widget->isEnabled())
        return true;
    bool checked = false;
    const bool empty = IsEmptyControl(widget, checked);
    return !(checked && empty);
}

void TCheckMandatory::CheckControls(QWidget* AFrame, TValidationResult& AResult)
{
    // The caller's result may hold an earlier failure, so it is reset first.
    AResult.Ok = true;
    AResult.Message.clear();
    for (QObject* component : AFrame->findChildren<QObject*>())
        if (!CheckControl(component)) {
            AResult.Ok = false;
            AResult.Message = QStringLiteral("Please check mandatory Fields");
            return;
        }
}

void TCheckMandatory::MarkRequiredFields(QWidget* AFrame)
{
    for (QWidget* widget : AFrame->findChildren<QWidget*>()) {
        auto* control = dynamic_cast<TDBControl*>(widget);
        if (!control || control->DataField().isEmpty())
            continue;
        TField* field = BoundField(control);
        const bool required = field && field->Required();
        if (dynamic_cast<TDBLookupComboBox*>(widget))
            SetControlColor(widget, required ? clYellow : clWindow);
        else if (dynamic_cast<TDBComboBox*>(widget)) {
            // A plain combo box that is not required keeps the colour it has.
            if (required)
                SetControlColor(widget, clYellow);
        } else if (dynamic_cast<TDBEdit*>(widget) || dynamic_cast<TDBMemo*>(widget))
            SetControlColor(widget, required ? clYellow : clWhite);
    }
}
