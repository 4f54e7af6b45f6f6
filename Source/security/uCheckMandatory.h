#pragma once

#include "Common/uValidationResult.h"

class QObject;
class QWidget;

// The mandatory-field check and marking of a frame.
class TCheckMandatory
{
public:
    static bool CheckControl(QObject* AComponent);
    // Not ok with "Please check mandatory Fields" at the first empty, enabled, yellow control.
    static void CheckControls(QWidget* AFrame, TValidationResult& AResult);
    // Data controls bound to a Required field become yellow, the others the window colour.
    static void MarkRequiredFields(QWidget* AFrame);
};
