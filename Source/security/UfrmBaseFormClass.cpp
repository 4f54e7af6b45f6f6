#include "UfrmBaseFormClass.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QPlainTextEdit>

namespace {

bool HasOpenDataSet(const TDBControl* AControl)
{
    return AControl->DataSource() && AControl->DataSource()->DataSet() && AControl->DataSource()->DataSet()->Active();
}

} // namespace

TfrmBaseFormClass::TfrmBaseFormClass(QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    SetKeyPreview(true);
}

bool TfrmBaseFormClass::IsMandatoryFilled(QObject* AComponent)
{
    auto* widget = qobject_cast<QWidget*>(AComponent);
    if (!widget || GetControlColor(widget) != clYellow || !widget->isEnabled())
        return true;
    // Visible means the control's own flag, as a hidden page's controls still count.
    const bool visible = !widget->isHidden();
    if (auto* edit = dynamic_cast<TDBEdit*>(widget))
        return !(edit->text().trimmed().isEmpty() && visible && HasOpenDataSet(edit));
    if (auto* combo = dynamic_cast<TDBComboBox*>(widget))
        return !(combo->currentText().trimmed().isEmpty() && visible && HasOpenDataSet(combo));
    if (auto* lookup = dynamic_cast<TDBLookupComboBox*>(widget))
        return !(lookup->currentText().trimmed().isEmpty() && visible && HasOpenDataSet(lookup));
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget); memo && !dynamic_cast<TDBControl*>(widget))
        return !(memo->toPlainText().trimmed().isEmpty() && visible);
    return true;
}

bool TfrmBaseFormClass::CheckMandatoryFields()
{
    for (QObject* component : findChildren<QObject*>())
        if (!IsMandatoryFilled(component)) {
            ShowMessage(QStringLiteral("Check Mandatory Fields"));
            return false;
        }
    return true;
}
