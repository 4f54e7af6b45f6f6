#pragma once

#include "vcl/Graphics.h"

class QWidget;

// Every control keeps an explicit colour attribute, because the program reads colour as
// meaning ("yellow is mandatory"). The colour is held on the widget itself, so that any
// control, data-aware or not, answers the same test; a widget whose colour was never set
// answers clWindow.
TColor GetControlColor(const QWidget* control);
// Stores the colour and paints the control's background with it (system colours restore
// the style's own background).
void SetControlColor(QWidget* control, TColor color);
bool HasControlColor(const QWidget* control);
