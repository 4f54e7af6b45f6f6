/*
 * Gates both toggling and typed characters on AccessAllowed; a refused toggle leaves the state as
 * it was.
 */
#include "Source/controls/uQuorvelCheckBox.h"

#include "Source/controls/uSecuredKeyPress.h"

void TQuorvelCheckBox::nextCheckState()
{
    if (AccessAllowed())
        TCheckBox::nextCheckState();
}

void TQuorvelCheckBox::keyPressEvent(QKeyEvent* AEvent)
{
    if (RefuseKeyPress(AEvent, [this] { return AccessAllowed(); }))
        return;
    TCheckBox::keyPressEvent(AEvent);
}
