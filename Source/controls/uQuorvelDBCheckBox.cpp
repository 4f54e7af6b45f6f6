/*
 * Filters typed characters through the rights check before the data-aware box handles them.
 */
#include "Source/controls/uQuorvelDBCheckBox.h"

#include "Source/controls/uSecuredKeyPress.h"

void TQuorvelDBCheckBox::keyPressEvent(QKeyEvent* AEvent)
{
    if (RefuseKeyPress(AEvent, [this] { return AccessAllowed(); }))
        return;
    TDBCheckBox::keyPressEvent(AEvent);
}
