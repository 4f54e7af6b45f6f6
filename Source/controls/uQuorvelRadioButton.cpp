#include "Source/controls/uQuorvelRadioButton.h"

void TQuorvelRadioButton::nextCheckState()
{
    // Choosing the button that is already chosen changes nothing and asks nothing.
    if (isChecked() || AccessAllowed())
        QRadioButton::nextCheckState();
}
