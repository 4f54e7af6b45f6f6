/*
 * Sends a click down one of three paths: a secured action that runs its own check, a plain bound
 * action triggered after this control's check, or the Click signal.
 */
#include "Source/controls/uQuorvelButton.h"

#include "Common/qmSecurityAction.h"
#include "ui/ControlColor.h"

#include <QAction>

TQuorvelButton::TQuorvelButton(QWidget* AParent) : TSecuredControl<QPushButton>(AParent)
{
    connect(this, &QPushButton::clicked, this, &TQuorvelButton::Pressed);
}

void TQuorvelButton::Pressed()
{
    if (auto* securedAction = qobject_cast<TqmSecurityAction*>(m_action.data())) {
        securedAction->Execute();
        return;
    }
    if (!AccessAllowed())
        return;
    if (m_action)
        m_action->trigger();
    else
        emit Click();
}

TColor TQuorvelButton::Color() const
{
    return HasControlColor(this) ? GetControlColor(this) : clBtnFace;
}

void TQuorvelButton::SetColor(TColor AColor)
{
    // The comparison uses the effective colour, so giving clBtnFace to an uncoloured button
    // returns without storing anything.
    if (AColor == Color())
        return;
    m_themeAware = AColor == clBtnFace;
    SetControlColor(this, AColor);
}
