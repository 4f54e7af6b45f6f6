/*
 * Colours a frame's edit and combo controls by whether their field is required, and checks the
 * whole widget tree for mandatory controls left unfilled.
 */
#include "Source/security/uQuorvelFrame.h"

#include "Source/security/UfrmBaseFormClass.h"
#include "memtable/Field.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"

void TSetMandatory::SetMandatoryColours(QWidget* AFrame)
{
    for (QWidget* widget : AFrame->findChildren<QWidget*>()) {
        auto* control = dynamic_cast<TDBControl*>(widget);
        if (!control) continue;
        const bool paintable = dynamic_cast<TDBEdit*>(widget) || dynamic_cast<TDBComboBox*>(widget) ||
                               dynamic_cast<TDBLookupComboBox*>(widget);
        if (!paintable) continue;
        const TField* field = control->Field();
        // A control without a field gets the window colour, as does one whose field is no longer
        // required.
        SetControlColor(widget, field && field->Required() ? clYellow : clWindow);
    }
}

TValidationResult TCheckMandatory::CheckControls(QWidget* AFrame)
{
    // The first failure ends the search, so one message stands for however many are unfilled.
    for (QObject* component : AFrame->findChildren<QObject*>())
        if (!TfrmBaseFormClass::IsMandatoryFilled(component))
            return {false, QStringLiteral("Please check mandatory Fields")};
    return {};
}
