#pragma once

#include "Source/controls/uSecuredControl.h"
#include "ui/DBCtrls.h"

// A data-aware check box whose toggles and key presses go ahead only when the rights check
// passes.
class TQuorvelDBCheckBox : public TSecuredControl<TDBCheckBox>
{
    Q_OBJECT
    QUORVEL_SECURED_PROPERTIES
public:
    explicit TQuorvelDBCheckBox(QWidget* AParent = nullptr) : TSecuredControl<TDBCheckBox>(AParent) {}

protected:
    bool AllowToggle() override { return AccessAllowed(); }
    void keyPressEvent(QKeyEvent* AEvent) override;
};
