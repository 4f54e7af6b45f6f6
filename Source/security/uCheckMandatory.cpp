#include "Source/security/uCheckMandatory.h"

#include "Source/security/UfrmBaseFormClass.h"
#include "memtable/Field.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"

bool TCheckMandatory::CheckControl(QObject* AComponent)
{
    return TfrmBaseFormClass::IsMandatoryFilled(AComponent);
}

void TCheckMandatory::CheckControls(QWidget* AFrame, TValidationResult& AResult)
{
    AResult = {};
    for (QObject* component : AFrame->findChildren<QObject*>())
        if (!CheckControl(component)) {
            AResult = {false, QStringLiteral("Please check mandatory Fields")};
            return;
        }
}

void TCheckMandatory::MarkRequiredFields(QWidget* AFrame)
{
    for (QWidget* widget : AFrame->findChildren<QWidget*>()) {
        auto* control = dynamic_cast<TDBControl*>(widget);
        if (!control) continue;
        if (!dynamic_cast<TDBEdit*>(widget) && !dynamic_cast<TDBComboBox*>(widget) && !dynamic_cast<TDBLookupComboBox*>(widget))
            continue;
        const TField* field = control->Field();
        SetControlColor(widget, field && field->Required() ? clYellow : clWindow);
    }
}
