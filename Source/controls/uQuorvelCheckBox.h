#pragma once

#include "Source/controls/uSecuredControl.h"
#include "ui/StdCtrls.h"

// A check box whose toggles and key presses go ahead only when the rights check passes.
class TQuorvelCheckBox : public TSecuredControl<TCheckBox>
{
    Q_OBJECT
    QUORVEL_SECURED_PROPERTIES
public:
    explicit TQuorvelCheckBox(QWidget* AParent = nullptr) : TSecuredControl<TCheckBox>(AParent) {}

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* AEvent) override;
};
