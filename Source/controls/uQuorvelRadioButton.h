#pragma once

#include "Source/controls/uSecuredControl.h"

#include <QRadioButton>

// A radio button that is chosen only when the rights check passes.
class TQuorvelRadioButton : public TSecuredControl<QRadioButton>
{
    Q_OBJECT
    QUORVEL_SECURED_PROPERTIES
public:
    explicit TQuorvelRadioButton(QWidget* AParent = nullptr) : TSecuredControl<QRadioButton>(AParent) {}

protected:
    void nextCheckState() override;
};
