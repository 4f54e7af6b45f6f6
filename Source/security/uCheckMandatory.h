#pragma once

#include "Common/uValidationResult.h"

class QObject;
class QWidget;

// The mandatory test of frames: a yellow, enabled bound control with an empty value fails.
class TCheckMandatory
{
public:
    virtual ~TCheckMandatory() = default;

    // False for a yellow, enabled edit, lookup, combo, date edit or memo bound to a field
    // whose text is empty (a date edit without a date).
    static bool CheckControl(QObject* AComponent);
    // Not ok with "Please check mandatory Fields" at the first control that fails.
    static void CheckControls(QWidget* AFrame, TValidationResult& AResult);
    // Paints each bound control yellow when its field is Required and white (a lookup
    // combo: the window colour) otherwise; a plain combo box only ever becomes yellow.
    static void MarkRequiredFields(QWidget* AFrame);
};
